// Raster printers through the whole hard copy: the model chosen by the
// library configuration, the driver on the hardcopy channel, a plot drawn
// with the screen on, the hard copy finished to a file, and the printer's
// byte stream decoded on its own (rp_ref.py) back into the page.
#include <sstream>

#include "hcfixture.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"

namespace {

// Boxes of the test plot in fractions of the page (y from the bottom) and
// the share of inked dots each must have.
struct Box {
    const char* what;
    double x0, y0, x1, y1;
    double lo, hi;
};
const Box kBoxes[] = {
    {"inside the filled rectangle", 0.12, 0.12, 0.38, 0.38, 0.98, 1.0},
    {"inside the filled triangle", 0.70, 0.60, 0.80, 0.70, 0.98, 1.0},
    {"band around the line", 0.15, 0.77, 0.35, 0.83, 0.01, 0.6},
    {"empty right half, bottom", 0.55, 0.05, 0.95, 0.45, 0.0, 0.0},
    {"empty left, between the shapes", 0.05, 0.50, 0.45, 0.70, 0.0, 0.0},
};

class HcRasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGraphics();
        IPRNMODEL = GrPrinterModel{};
        ZGrSetScreenDriver(recordScreen);
        describeGraphicsMode();
    }
    void TearDown() override {
        ZGrHardcopy("S");
        resetGraphics();
        ZStateReset();
    }
    // The configuration names the printer; the library start-up's device
    // selection decodes it; graphics start with the raster driver.
    void choosePrinter(int model) {
        ZLibConfigText("PRINTER=" + std::to_string(model) + "\n");
        ASSERT_NE(gZLibGraphicsHooks.hardcopy_select, nullptr);
        gZLibGraphicsHooks.hardcopy_select();
        ZGrSetHardcopyDispatch(ZGrRasterDriver);
        ZGrInit("G");
    }
    static void plot() {
        ZGrUserUnits(0, 0, 100, 100);
        ZGrColourN(223);
        ZGrFillStyle(4);
        ZGrRectangle(10, 10, 40, 40);
        ZGrTriangle(55, 55, 95, 55, 75, 95);
        ZGrLineSegment(10, 80, 40, 80);
    }
    // Shares of ink in kBoxes of the decoded plot file, or the decoder's error.
    std::vector<std::string> decode(const fs::path& file, int cls, int pins, int w, int h,
                                    bool rotated) {
        const fs::path boxes = env.dir() / "boxes.txt";
        std::ostringstream b;
        for (const Box& x : kBoxes) b << x.x0 << " " << x.y0 << " " << x.x1 << " " << x.y1 << "\n";
        writeFile(boxes, b.str());
        std::string out;
        runCommand("/usr/bin/python3 " + shq(sourceDir() + "/tests/screenlib/graphics/rp_ref.py") +
                       " page " + shq(file.string()) + " " + std::to_string(cls) + " " +
                       std::to_string(pins) + " 0 0 " + std::to_string(w) + " " +
                       std::to_string(h) + " 1 " + (rotated ? "1 " : "0 ") + shq(boxes.string()),
                   &out);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    void expectThePlot(const std::vector<std::string>& lines, const std::string& label) {
        ASSERT_EQ(lines.size(), std::size(kBoxes)) << label << ": " << (lines.empty() ? "" : lines[0]);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double share = std::stod(lines[i]);
            EXPECT_GE(share, kBoxes[i].lo) << label << ": " << kBoxes[i].what;
            EXPECT_LE(share, kBoxes[i].hi) << label << ": " << kBoxes[i].what;
        }
    }
    TempDirEnv env;
};

}  // namespace

TEST_F(HcRasterTest, ChosenPrinterModelsWriteTheDrawnPage) {
    struct Case {
        int model;
        std::vector<std::pair<int, int>> options;  // set after the graphics start
        int cls, pins;                             // as the printer's codes say
        int w, h;                                  // page in dots, worked by hand
        bool rotated;
    };
    const Case cases[] = {
        // PCL, class D: 8 x 6 inches at 150 dpi (resolution 2), turned, packed rows
        {22, {{24, 2}}, 8, 1, 1200, 900, true},
        // PCL, class L: resolution 3 is 100 dpi
        {11, {{13, 3}}, 7, 1, 800, 600, true},
        // 24-pin dot matrix, class Q: 4 x 3 inches at 180 x 180 dpi, upright
        {17, {{1, 288}, {2, 216}}, 5, 24, 720, 540, false},
        // 8-pin dot matrix, class M: 240 dpi across, 8 * 216 / 23 * 2 = 150 down
        {7, {{1, 144}, {2, 108}, {13, 1}}, 1, 8, 480, 225, false},
    };
    for (const Case& c : cases) {
        const std::string label = "model " + std::to_string(c.model);
        choosePrinter(c.model);
        EXPECT_EQ(IDEVSEL.HCMODEL, c.model);
        // What the driver answered at its initialisation.
        EXPECT_EQ(IGRSTAT.HCKIND, 4) << label;
        EXPECT_TRUE(IGRSTAT.HCSPOOL) << label;
        EXPECT_EQ(IDEVSEL.hcColours, 2) << label;
        EXPECT_EQ(IDEVSEL.hcColours2, 8) << label;
        EXPECT_EQ(IDEVSEL.hcCapDigits.trimmed(), "00000111111111110010011011000") << label;
        EXPECT_EQ(ZGrHcOpt(5), c.rotated ? 1 : 0) << label;
        for (auto [n, v] : c.options) ZGrHardcopyOption(n, v);
        for (auto [n, v] : c.options) EXPECT_EQ(ZGrHcOpt(n), v) << label << " option " << n;
        const fs::path file = env.dir() / ("model" + std::to_string(c.model) + ".prn");
        ZGrHardcopy(file.string());
        ASSERT_EQ(IDEVSEL.IHCON, 1) << label;
        EXPECT_EQ(IRASTER.width, c.w) << label;
        EXPECT_EQ(IRASTER.height, c.h) << label;
        plot();
        EXPECT_TRUE(IGRSTAT.HCPAGE) << label;
        ZGrHardcopy("S");
        EXPECT_FALSE(IGRSTAT.HCPAGE) << label;
        EXPECT_EQ(IDEVSEL.IHCON, 0) << label;
        ASSERT_GT(fs::file_size(file), 0u) << label;
        expectThePlot(decode(file, c.cls, c.pins, c.w, c.h, c.rotated), label);
    }
}

TEST_F(HcRasterTest, SpooledThroughACommandLikeTheOtherFileDrivers) {
    choosePrinter(22);
    ZGrHardcopyTempName();
    const fs::path out = env.dir() / "spooled.prn";
    ZGrHardcopy("cp @ " + out.string());
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    plot();
    ZGrHardcopy("S");
    expectThePlot(decode(out, 8, 1, 1200, 900, true), "spooled");
    EXPECT_FALSE(fs::exists(IHCTEXT.tempName.trimmed()));
}

TEST_F(HcRasterTest, FailuresOfThePlotFileAreReported) {
    choosePrinter(11);
    // A file that cannot be made: error 1, the hard copy off, the screen goes on.
    ZLibErrorQuery(1);
    ZGrHardcopy((env.dir() / "no such dir" / "x.prn").string());
    EXPECT_EQ(ZLibErrorQuery(1), 1);
    EXPECT_EQ(IDEVSEL.IHCON, 0);
    opLog().clear();
    plot();
    EXPECT_FALSE(opLog().empty());
    // A device that takes nothing: the page written at the stop fails, error 2.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ZLibErrorQuery(1);
    const std::size_t before = reportedErrors().size();
    ZGrHardcopy("/dev/full");
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    plot();
    ZGrHardcopy("S");
    EXPECT_EQ(ZLibErrorQuery(1), 2);
    const std::vector<int> shown = reportedErrors();
    ASSERT_GE(shown.size(), before + 1);
    EXPECT_EQ(shown.back(), 2);
    EXPECT_EQ(gZPlotIo.status, -1);
    EXPECT_TRUE(gZPlotIo.writeFailed[1]);
}
