// Raster hard copy from the shell: the LaserJet and Epson kinds of INTPRN
// choose their printer models, the shell's dispatch drives the raster
// driver, CLSPRN finishes the page, and the printer's bytes, decoded on
// their own (rp_ref.py), give back the drawn page.
#include <sys/stat.h>

#include <sstream>
#include <string_view>

#include "screenlib/graphics/hcfixture.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/text/zstate.h"
#include "shellkit/intprn.h"
#include "blocks/shellblk.h"

namespace {

// Filled through keepMessage while the fixture has it set as gHardcopyMessage. SetUp empties it,
// so an empty list after CLSPRN means that this test's own print gave no message.
std::vector<std::string> g_messages;
void keepMessage(std::string_view t) { g_messages.emplace_back(t); }

// Boxes of the test plot in fractions of the page (y from the bottom) and
// the share of inked dots each must have.
struct Box {
    const char* what;
    double x0, y0, x1, y1;
    double lo, hi;
};
// The order is part of the contract: decode writes the boxes in this order and expectThePlot
// compares output line i with box i. The limits follow the shapes in plot: the rectangle runs from
// 10 to 40 of 100, so 0.12 to 0.38 stays clear of its edges. A lower limit of 0.005 proves that
// the line is there, the 0.6 that its band is not filled, and 0.0 for both limits fails on a
// single inked dot.
const Box kBoxes[] = {
    {"inside the filled rectangle", 0.12, 0.12, 0.38, 0.38, 0.98, 1.0},
    {"inside the filled triangle", 0.70, 0.60, 0.80, 0.70, 0.98, 1.0},
    {"band around the line", 0.15, 0.77, 0.35, 0.83, 0.005, 0.6},
    {"empty right half, bottom", 0.55, 0.05, 0.95, 0.45, 0.0, 0.0},
    {"empty left, between the shapes", 0.05, 0.50, 0.45, 0.70, 0.0, 0.0},
};

class HcShellRaster : public ::testing::Test {
protected:
    // The shared state is reset before the dispatch and the message hook are installed, so that
    // nothing set by an earlier test decides which driver runs.
    void SetUp() override {
        resetGraphics();
        resetSwitch();
        resetCfgpth();
        resetPltfnt();
        IPRNMODEL = GrPrinterModel{};
        IHCTEXT = GrHardcopyTexts{};
        installHardcopyDispatch();
        gHardcopyMessage = keepMessage;
        g_messages.clear();
        ZGrHardcopySelect(0, 0, 0);
        ZGrHardcopyTempName();
        GHCSEL(1, 1);
        ZGrInit("H");
        ZGrArea(0, 0, 1, 1);
        const std::string data = sourceDir() + "/data/";
        const char* fonts[4] = {"simplexr.chr", "simplexg.chr", "duplexr.chr", "complexg.chr"};
        // FONTS counts from 1 and the C array from 0, so slot 1 takes fonts[0], simplexr.chr.
        for (int i = 1; i <= 4; ++i) PLTFNT.FONTS(i) = data + fonts[i - 1];
        PLTFNT.IFONT = 1;
        ZGrCharSet(PLTFNT.FONTS(1).trimmed());
    }
    void TearDown() override {
        ZGrHardcopy("S");
        gHardcopyMessage = nullptr;
        resetGraphics();
    }
    // User units run from 0 to 100 on both axes, so a coordinate of 40 here is 0.40 in kBoxes.
    // Moving a shape means moving its box too.
    static void plot() {
        ZGrUserUnits(0, 0, 100, 100);
        ZGrColourN(223);
        ZGrFillStyle(4);
        ZGrRectangle(10, 10, 40, 40);
        ZGrTriangle(55, 55, 95, 55, 75, 95);
        ZGrLineSegment(10, 80, 40, 80);
    }
    // Writes each box as one line "x0 y0 x1 y1", lets the script measure the printer file and
    // returns its output line by line. The exit status is not looked at here; output of the wrong
    // length is caught by the count in expectThePlot.
    std::vector<std::string> decode(const fs::path& file, int cls, int pins, int w, int h) {
        const fs::path boxes = env.dir() / "boxes.txt";
        std::ostringstream b;
        for (const Box& x : kBoxes) b << x.x0 << " " << x.y0 << " " << x.x1 << " " << x.y1 << "\n";
        writeFile(boxes, b.str());
        std::string out;
        // Both kinds print the page turned (option 5 = 1).
        runCommand("/usr/bin/python3 " + shq(sourceDir() + "/tests/screenlib/graphics/rp_ref.py") +
                       " page " + shq(file.string()) + " " + std::to_string(cls) + " " +
                       std::to_string(pins) + " 0 0 " + std::to_string(w) + " " +
                       std::to_string(h) + " 1 1 " + shq(boxes.string()),
                   &out);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    void expectThePlot(const std::vector<std::string>& lines, const std::string& label) {
        // Guards the indexing of kBoxes below. The first line goes into the message because a
        // script that fails may print its reason there. A failing ASSERT leaves only this
        // function, not the test that called it.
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

TEST_F(HcShellRaster, LaserJetAndEpsonKindsPrintTheDrawnPage) {
    struct Case {
        int kind;
        FText<kDevLen>* device;
        int model, cls, pins;
        // The 8 inch side runs down the paper. LaserJet: 8 * 300 = 2400 and 6 * 300 = 1800. Epson:
        // 8 * 150 = 1200 and 6 * 240 = 1440.
        int w, h;  // page in dots: 8 x 6 inches turned, at the best resolution
    };
    const Case cases[] = {
        // PCL class L at 300 dpi
        {2, &CFGPTH.LASERJET, 11, 7, 1, 2400, 1800},
        // 8-pin class M: 240 dpi across the paper, 8 * 216 / 23 * 2 = 150 down it
        {4, &CFGPTH.EPSON, 7, 1, 8, 1200, 1440},
    };
    for (const Case& c : cases) {
        const std::string label = "kind " + std::to_string(c.kind);
        const fs::path out = env.dir() / ("kind" + std::to_string(c.kind) + ".prn");
        // Kind and device name have to be in place before INTPRN, which chooses the model and
        // opens the output.
        SWITCH.SCDUMP = c.kind;
        *c.device = out.string();
        INTPRN();
        EXPECT_EQ(GHCDriverNumber(), 4) << label;
        EXPECT_EQ(IDEVSEL.HCMODEL, c.model) << label;
        EXPECT_EQ(IGRSTAT.HCKIND, 4) << label;
        ASSERT_EQ(IDEVSEL.IHCON, 1) << label;
        EXPECT_EQ(IRASTER.width, c.w) << label;
        EXPECT_EQ(IRASTER.height, c.h) << label;
        plot();
        // The file is decoded only after CLSPRN, since the page is not complete before it.
        CLSPRN();
        EXPECT_EQ(IDEVSEL.IHCON, 0) << label;
        EXPECT_TRUE(g_messages.empty()) << label;
        expectThePlot(decode(out, c.cls, c.pins, c.w, c.h), label);
    }
}

// In UNIX mode the page ends without the form feed (Epson) or the printer
// reset (PCL) that otherwise ejects it; the start of the page is the same.
TEST_F(HcShellRaster, UnixModeEndsThePageWithoutFormFeed) {
    struct Case {
        int kind;
        FText<kDevLen>* device;
        bool unix;
        // The literals are split before E and 2 because both are hex digits and would otherwise be
        // read as part of the \x1b escape. The UNIX tails are shorter, yet they cannot match the
        // ordinary output, whose last byte is E or the form feed.
        std::string tail;
    } cases[] = {
        {2, &CFGPTH.LASERJET, false, "\x1b*rB\x1b" "E"},
        {2, &CFGPTH.LASERJET, true, "\x1b*rB"},
        {4, &CFGPTH.EPSON, false, "\x1b" "2\x0c"},
        {4, &CFGPTH.EPSON, true, "\x1b" "2"},
    };
    // The UNIX command true succeeds and does nothing, so the output file is left for the test to
    // read.
    CFGPTH.UNIXGRAPHCMD = "true";
    for (const Case& c : cases) {
        const std::string label = "kind " + std::to_string(c.kind) + (c.unix ? " unix" : "");
        // Each case has its own file, such as tail2.prn and tail2u.prn, so no case can pass on the
        // bytes of another.
        const fs::path out = env.dir() / ("tail" + std::to_string(c.kind) + (c.unix ? "u" : "") + ".prn");
        SWITCH.SCDUMP = c.kind;
        SWITCH.SYSTEM = c.unix;
        *c.device = out.string();
        INTPRN();
        ASSERT_EQ(IDEVSEL.IHCON, 1) << label;
        plot();
        CLSPRN();
        const std::string bytes = readFile(out);
        // Without this check the unsigned subtraction below would wrap around on a file shorter
        // than the tail.
        ASSERT_GE(bytes.size(), c.tail.size()) << label;
        EXPECT_EQ(bytes.substr(bytes.size() - c.tail.size()), c.tail) << label;
        if (c.kind == 2) {
            EXPECT_EQ(bytes.substr(0, 2), "\x1b" "E") << label;  // the reset before the page stays
        }
    }
    SWITCH.SYSTEM = false;
}

TEST_F(HcShellRaster, PrinterPortGoesToTheDefaultPrinter) {
    const fs::path bin = env.dir() / "bin";
    fs::create_directory(bin);
    // A fake lp, found first through PATH. It records its arguments, then the empty loop walks
    // over them and leaves f at the last one, the file to print, which is copied so that the test
    // can decode it.
    writeFile(bin / "lp",
              "#!/bin/sh\n"
              "echo \"$@\" > \"$ZORVA_LP_LOG/args\"\n"
              "for f; do :; done\n"
              "cp \"$f\" \"$ZORVA_LP_LOG/printed\"\n");
    ::chmod((bin / "lp").c_str(), 0755);
    ::setenv("ZORVA_LP_LOG", env.dir().c_str(), 1);
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    SWITCH.SCDUMP = 2;
    CFGPTH.LASERJET = "LPT1";
    INTPRN();
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    plot();
    CLSPRN();
    ::unsetenv("ZORVA_LP_LOG");
    EXPECT_FALSE(fs::exists(env.dir() / "LPT1"));
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(readFile(env.dir() / "args").rfind("-o raw ", 0), 0u);
    expectThePlot(decode(env.dir() / "printed", 7, 1, 2400, 1800), "printer port");
}

TEST_F(HcShellRaster, FailedWriteIsReported) {
    // On Linux /dev/full opens normally and fails every write as if the disk were full.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    SWITCH.SCDUMP = 4;
    CFGPTH.EPSON = "/dev/full";
    ZLibErrorQuery(1);
    INTPRN();
    // Opening must still succeed, so the error can come only from the writing that follows.
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    plot();
    CLSPRN();
    EXPECT_EQ(ZLibErrorQuery(1), 2);
    EXPECT_EQ(gZPlotIo.status, -1);
    EXPECT_TRUE(gZPlotIo.writeFailed[1]);
    EXPECT_FALSE(SWITCH.HCOPYON);
}
