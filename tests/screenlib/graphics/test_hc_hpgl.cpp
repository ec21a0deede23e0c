// The HP-GL driver through the device channel: the test plot written for
// plotter type 1, rendered by hp2xx and read back by a small HP-GL parser in
// Python; the driver's command lines.
#include <cmath>

#include "hcfixture.h"

namespace {

// Opens a plot file through the hardcopy channel, draws a few shapes, closes the file and then
// checks the HP-GL text left on disk. SetUp puts the shared graphics and printer globals into a
// known state and starts the "H" device, so tests that want another plotter type select it and
// initialise again before opening a plot. ZGrHardcopy with a file name opens a plot and "S" ends
// it; the file is read only after that. Most checks work on the lines that lines() returns, the
// others on the raw bytes or on what a separate parser and hp2xx make of them.
class HpglTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGraphics();
        IPRNMODEL = GrPrinterModel{};
        IHCTEXT = GrHardcopyTexts{};
        ZGrHardcopySelect(0, 0, 0);
        ZGrHardcopyTempName();
        ZGrSetHardcopyDispatch(ZGrHpglDriver);
        ZGrInit("H");
        ZGrArea(0, 0, 1, 1);
        ZGrPaletteRgb(31, 255, 0, 0);
        ZGrPaletteRgb(224, 0, 0, 0);
    }
    // Runs after a failed ASSERT too, so a plot that a test left open is ended before the graphics
    // state is reset.
    void TearDown() override {
        ZGrHardcopy("S");
        resetGraphics();
    }
    fs::path plot(const char* name) const { return env.dir() / name; }
    // Splitting at LF leaves the CR on each line; it is checked and then stripped, so the tests
    // compare plain text. The check is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    std::vector<std::string> lines(const fs::path& f) const {
        std::vector<std::string> out;
        std::istringstream in(readFile(f));
        std::string l;
        while (std::getline(in, l)) {
            EXPECT_TRUE(!l.empty() && l.back() == '\r') << "line without CR LF: " << l;
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
        }
        return out;
    }
    static bool has(const std::vector<std::string>& ls, const std::string& l) {
        return std::find(ls.begin(), ls.end(), l) != ls.end();
    }
    TempDirEnv env;
};

// Scaled plotter co-ordinate of a device co-ordinate.
int scaled(real v, real dev) { return int(v * (32760.0f / dev)); }

}  // namespace

TEST_F(HpglTest, HeaderOfPlotterTypeOneInLandscape) {
    const fs::path f = plot("head.plt");
    ZGrHardcopy(f.string());
    // Nothing is drawn between opening and closing, so the file begins with the header records at
    // fixed positions.
    ZGrHardcopy("S");
    auto ls = lines(f);
    ASSERT_GE(ls.size(), 6u);
    // Offsets and extents in plotter units: 1016 per inch, 1016 / 72 per point.
    const double u = 1016.0 / 72.0;
    // The offsets are cut to whole points first and converted back afterwards, so the truncation
    // happens twice. With u = 14.11, o3 = 28, o1 = 742 and o2 = 530, which give x1 = 395, x2 =
    // 10865 and y2 = 7478.
    const int o3 = int(400 / u), o1 = int(10870 / u - o3), o2 = int(7480 / u);
    const int x1 = int(o3 * u), x2 = int((o1 + o3) * u), y2 = int(o2 * u);
    const std::string p =
        " " + std::to_string(x1) + " 0 " + std::to_string(x2) + " " + std::to_string(y2);
    // The same four window values must appear both before and after the rotation command.
    EXPECT_EQ(ls[0], "IN; IP" + p);
    EXPECT_EQ(ls[1], "RO90; IP" + p);
    EXPECT_EQ(ls[2], "DT\x04");
    EXPECT_EQ(ls[3], "DI1. 0.");
    EXPECT_EQ(ls[4], "SC-2 6 0 32760");
    EXPECT_EQ(ls[5], "SC-13 1 0 32760");
    EXPECT_EQ(ls[6], "SC0 32760 0 32760");
    // The plotter window spans the type's extent, apart from truncation.
    EXPECT_NEAR(x2, 10870, u);
    EXPECT_NEAR(y2, 7480, u);
}

TEST_F(HpglTest, PenMovesWhereTheLinesWereDrawn) {
    const fs::path f = plot("lines.plt");
    ZGrHardcopy(f.string());
    ZGrUserUnits(0, 0, 1, 1);
    ZGrColourN(224);
    ZGrMoveAbs(0.1f, 0.1f);
    ZGrLineAbs(0.9f, 0.1f);
    ZGrLineAbs(0.9f, 0.8f);  // joins: only its PD
    ZGrMoveAbs(0.2f, 0.5f);
    ZGrLineAbs(0.4f, 0.5f);
    ZGrHardcopy("S");

    // An independent reading of the file: pen state and the segments drawn,
    // in the scaled units of the last "SC" with four values.
    const fs::path py = plot("parse.py");
    // The parser skips label text up to the terminator set by DT, so letters inside a label are
    // not taken for commands. A segment is recorded only when the pen is down and an earlier
    // position is known; arguments of other commands are read and dropped.
    writeFile(py, R"PY(
import re, sys
data = open(sys.argv[1], 'rb').read().decode('latin-1')
term = '\x04'
i, pen_down, pos, segs = 0, False, None, []
while i < len(data):
    c = data[i]
    if c in ' \r\n;':
        i += 1; continue
    mn = data[i:i+2].upper(); i += 2
    if mn == 'LB':
        j = data.index(term, i); i = j + 1; continue
    if mn == 'DT':
        term = data[i]; i += 1; continue
    m = re.match(r'[-0-9., ]*', data[i:]); args = m.group(0); i += len(args)
    nums = [float(x) for x in re.findall(r'-?[0-9]*\.?[0-9]+', args)]
    if mn in ('PU', 'PD'):
        pen_down = mn == 'PD'
        for k in range(0, len(nums) - 1, 2):
            p = (nums[k], nums[k + 1])
            if pen_down and pos is not None: segs.append(pos + p)
            pos = p
for s in segs: print('%d %d %d %d' % s)
)PY");
    std::string out;
    ASSERT_EQ(runCommand("/usr/bin/python3 " + shq(py.string()) + " " + shq(f.string()), &out), 0)
        << out;
    const real W = IGRSTAT.DEVW, H = IGRSTAT.DEVH;
    // User units run from 0 to 1 here, so the device size cancels out: 0.1 becomes about 3276 and
    // 0.9 about 29484.
    auto sx = [&](real x) { return scaled(x * W, W); };
    auto sy = [&](real y) { return scaled(y * H, H); };
    std::ostringstream want;
    want << sx(0.1f) << ' ' << sy(0.1f) << ' ' << sx(0.9f) << ' ' << sy(0.1f) << '\n'
         << sx(0.9f) << ' ' << sy(0.1f) << ' ' << sx(0.9f) << ' ' << sy(0.8f) << '\n'
         << sx(0.2f) << ' ' << sy(0.5f) << ' ' << sx(0.4f) << ' ' << sy(0.5f) << '\n';
    // Device points come from the user units in 32-bit float; allow one unit.
    std::istringstream got(out), exp(want.str());
    // Three segments of four numbers each. Reading past them must fail, which shows that the
    // pen-up move between the two figures drew nothing.
    for (int k = 0; k < 12; ++k) {
        int a = 0, b = 0;
        ASSERT_TRUE(bool(got >> a)) << out;
        exp >> b;
        EXPECT_NEAR(a, b, 1) << "value " << k;
    }
    int extra;
    EXPECT_FALSE(bool(got >> extra)) << out;

    // hp2xx reads and renders the file without complaint.
    std::string log;
    EXPECT_EQ(runCommand("cd " + shq(env.dir().string()) + " && hp2xx -q -m pbm -f out.pbm " +
                             shq(f.string()),
                         &log),
              0)
        << log;
    EXPECT_TRUE(fs::exists(env.dir() / "out.pbm"));
}

TEST_F(HpglTest, PenSelectionFromThePaletteIndex) {
    ZGrHardcopyDriver(2);  // six pens
    ZGrInit("H");
    ZGrArea(0, 0, 1, 1);
    const fs::path f = plot("pens.plt");
    ZGrHardcopy(f.string());
    ZGrColourN(40);  // band 1, table value 2: pen 3
    ZGrColourN(0);   // band 0: pen 1
    ZGrColourN(0);   // the same pen: only its colour record
    ZGrHardcopy("S");
    auto ls = lines(f);
    std::vector<std::string> sp;
    for (auto& l : ls)
        if (l.rfind("PU;SP", 0) == 0) sp.push_back(l);
    ASSERT_GE(sp.size(), 2u);
    // Only the last two selections are compared, since the plot may select a pen before the first
    // colour call. If the repeated colour 0 selected its pen again, both would be SP1.
    EXPECT_EQ(sp[sp.size() - 2], "PU;SP3");
    EXPECT_EQ(sp.back(), "PU;SP1");
    size_t colour_records = 0;
    // The blank after SC-1 matters: without it the header's SC-13 record would be counted as well.
    for (auto& l : ls)
        if (l.rfind("SC-1 ", 0) == 0) ++colour_records;
    EXPECT_GE(colour_records, 3u);
}

TEST_F(HpglTest, WithoutInformationRecordsOnlyStandardScalingStays) {
    const fs::path f = plot("norec.plt");
    // Set before the plot is opened, so the header is written without its records too.
    ZGrHardcopyOption(18, 0);
    ZGrHardcopy(f.string());
    ZGrFillStyle(1);
    ZGrRectangle(0.1f, 0.1f, 0.3f, 0.3f);
    ZGrHardcopy("S");
    auto ls = lines(f);
    for (auto& l : ls) {
        // Information records are SC commands with a negative first value, so this prefix catches
        // them all and leaves SC0 alone.
        EXPECT_NE(l.rfind("SC-", 0), 0u) << l;
        EXPECT_NE(l.rfind("PW", 0), 0u) << l;
    }
    EXPECT_TRUE(has(ls, "SC0 32760 0 32760"));
}

TEST_F(HpglTest, PortraitRotatesByZeroAndDriversSevenAndEightEndPagesWithPG) {
    ZGrHardcopyDriver(7);
    ZGrInit("H");
    ZGrArea(0, 0, 1, 1);
    ZGrHardcopyOption(5, 0);
    const fs::path f = plot("page.plt");
    ZGrHardcopy(f.string());
    ZGrLineSegment(0.1f, 0.1f, 0.2f, 0.2f);
    ZGrHardcopy("S");
    auto ls = lines(f);
    EXPECT_EQ(ls[1].rfind("RO0; IP", 0), 0u) << ls[1];
    EXPECT_TRUE(has(ls, "PU;SP0 ;PG;"));
}

TEST_F(HpglTest, LongCommandLinesAreCutAtFiftyCharacters) {
    const fs::path f = plot("cut.plt");
    ZGrHardcopy(f.string());
    ZGrCharOut(0.1f, 0.5f, "A label longer than fifty characters is written unchanged here");
    ZGrHardcopy("S");
    // Labels are exempt because an HP-GL label runs up to its terminator, so a line break put
    // inside would become part of the text.
    for (auto& l : lines(f))
        if (l.rfind("LB", 0) != 0) {
            EXPECT_LE(l.size(), 50u) << l;
        }
    // The 62 characters must be followed directly by the terminator, which shows the label was
    // neither split nor shortened.
    EXPECT_NE(
        readFile(f).find("LBA label longer than fifty characters is written unchanged here\x04"),
        std::string::npos);
}

TEST_F(HpglTest, NativeFillsOnlyWhereThePlotterTypeHasThem) {
    struct {
        int driver;
        bool rect, polygon;
    } cases[] = {{1, false, false}, {5, true, false}, {6, true, true}};
    for (auto& c : cases) {
        ZGrHardcopyDriver(c.driver);
        ZGrInit("H");
        ZGrArea(0, 0, 1, 1);
        // Native fills are requested for all three types, so any difference in the output comes
        // from the plotter type alone.
        ZGrHardcopyOption(25, 1);
        const fs::path f = plot("fill.plt");
        ZGrHardcopy(f.string());
        ZGrFillStyle(4);
        ZGrRectangle(0.1f, 0.1f, 0.3f, 0.3f);
        real xs[3] = {0.5f, 0.9f, 0.7f}, ys[3] = {0.1f, 0.1f, 0.5f};
        ZGrPolygonComplex(xs, ys, 3, 0);
        ZGrHardcopy("S");
        const std::string plt = readFile(f);
        SCOPED_TRACE(c.driver);
        // Each comparison works both ways. Type 5 must write RA and no SC-6 record for the
        // rectangle, but still an SC-11 record and no PM2;FP for the polygon; type 1 must show the
        // records and neither native command.
        EXPECT_EQ(plt.find("\r\nRA") != std::string::npos, c.rect);
        EXPECT_EQ(plt.find("\r\nSC-6 ") == std::string::npos, c.rect);
        EXPECT_EQ(plt.find("\r\nSC-11 ") == std::string::npos, c.polygon);
        EXPECT_EQ(plt.find("PM2;FP") != std::string::npos, c.polygon);
    }
}

// After ZGrHpglReset the driver writes a plot as it writes the first one:
// nothing of a plot in between (other pens, text sizes) is carried over.
TEST_F(HpglTest, ResetWritesThePlotAsTheFirstOne) {
    // Colour and text size are set before opening because they belong to the drawing state, which
    // outlasts a plot; otherwise the previous call's values could alter the start of the next
    // file.
    auto draw = [&](const char* name, int colour, real size) {
        const fs::path f = plot(name);
        ZGrColourN(224);  // the drawing state each plot starts from
        ZGrCharSize(0.05f, 0.05f);
        ZGrHardcopy(f.string());
        ZGrUserUnits(0, 0, 1, 1);
        ZGrColourN(colour);
        ZGrCharSize(size, size);
        ZGrMoveAbs(0.1f, 0.1f);
        ZGrLineAbs(0.8f, 0.6f);
        ZGrCharOut(0.2f, 0.7f, "AB");
        ZGrHardcopy("S");
        return readFile(f);
    };
    ZGrHpglReset();
    const std::string first = draw("a.plt", 31, 0.05f);
    ASSERT_FALSE(first.empty());
    // Uses another colour and twice the text size, so anything the driver kept from this plot
    // would show up in the third one.
    draw("b.plt", 224, 0.1f);
    ZGrHpglReset();
    // Compares the whole files, so a single differing byte fails the test.
    EXPECT_EQ(draw("c.plt", 31, 0.05f), first);
}
