// Raster printer driver: page geometry, the page bitmap against an
// independent rasterisation, patterns, line types, and the printer byte
// streams of every model decoded back into the page (rp_ref.py).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "grfixture.h"
#include "screenlib/graphics/zgrhardcopy.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/graphics/zplotfile.h"
#include "tests/shellquote.h"

namespace fs = std::filesystem;

namespace {

// The printer models as the hardcopy side decodes them.
const char* const kModelCodes[38] = {
    "   1MA0 ", "IM 1MI0 ", "IF 1MI0 ", "IF 1MI0 ", "EF 1MA0 ", "EF11MA0 ", "EM 1MA0 ", "EM11MA0 ",
    "SS 1MS0 ", "HL 1MA0 ", "HLL1MA0 ", "IM11MI0 ", "HP 3RI1 ", "HD 1MI2 ", "IM 1MI0 ", "IM11MI0 ",
    "EQ 1MI0 ", "EQ11MI0 ", "IX 1MI0 ", "IX11MI0 ", "HDL3RI2 ", "HDL1MI2 ", "EF 3CI0 ", "EF13CI0 ",
    "EQ 3CI0 ", "EQ13CI0 ", "D  1MD0 ", "HLL1MI22", "H4L1MI22", "H3 3RI1 ", "HDL3CI2 ", "HDL3CI22",
    "H5L1MI2 ", "H5L3CI2 ", "HLL3CI22", "E2 1MI1 ", "E2 3CI1 ", "H4L3CI22"};

// Turns a code string into the model's values. NUMBER runs from 1 to 38. Model 11 is "HLL1MA0 ":
// the L in second place is the seventh class letter, so class 7 with 300, 150, 100 and 75 dpi;
// then one plane, coding 0 for M, and compression limit 0.
RasterModel decodeModel(int number) {
    const std::string code = kModelCodes[number - 1];
    RasterModel m;
    m.number = number;
    const std::string classes = "MFSXQ2LDP345";
    // A letter that is not in the list, such as the blank of models 1 and 27, gives class 0. That
    // has no row in the table, so the model ends up with no resolutions.
    std::size_t k = classes.find(code[1]);
    int cls = k == std::string::npos ? 0 : int(k) + 1;
    struct Res {
        int n, r[4];
    };
    // Each entry holds the number of resolutions and then the values, finest first, filled up with
    // zeros.
    const std::map<int, Res> table = {
        {1, {3, {240, 120, 60, 0}}},     {2, {4, {240, 120, 90, 80}}},
        {3, {2, {160, 80, 0, 0}}},       {4, {4, {360, 180, 120, 60}}},
        {5, {4, {360, 180, 120, 90}}},   {6, {3, {720, 360, 180, 0}}},
        {7, {4, {300, 150, 100, 75}}},   {8, {4, {300, 150, 100, 75}}},
        {9, {2, {180, 90, 0, 0}}},       {10, {4, {300, 150, 100, 75}}},
        {11, {4, {600, 300, 200, 150}}}, {12, {3, {300, 150, 75, 0}}}};
    m.nres = 0;
    for (int& r : m.res) r = 0;
    if (table.count(cls)) {
        const Res& r = table.at(cls);
        m.nres = r.n;
        for (int i = 0; i < 4; ++i) m.res[i] = r.r[i];
    }
    m.lfstep = 23;
    // Classes up to 5 print with pins, eight unless set otherwise below; the page printers above
    // them count as one.
    m.pins = cls <= 5 ? 8 : 1;
    if (cls == 3) m.lfstep = 22;
    if (cls == 4) m.lfstep = 29, m.pins = 24;
    if (cls == 5) m.lfstep = 24, m.pins = 24;
    // Classes 11 and 12 exist only to pick their own resolutions and are then treated as 7 and 8.
    // This has to stay after the table lookup: folded earlier, class 11 would lose its 600 dpi.
    if (cls == 11) cls = 7;
    if (cls == 12) cls = 8;
    m.cls = cls;
    m.planes = code[3] - '0';
    m.coding = code[4] == 'R' ? 1 : code[4] == 'C' ? 2 : 0;
    m.complimit = code[6] - '0';
    return m;
}

// Puts model M where the driver reads it (the hardcopy side's decoded model).
void setModel(const RasterModel& m) {
    // The driver reads these globals when it is called, so this must run before the driver's init
    // call. The model's resolutions are numbered from 1 there and from 0 in RasterModel.
    IDEVSEL.HCMODEL = m.number;
    GrPrinterModel& p = IPRNMODEL;
    p.resClass = m.cls;
    p.resCount = m.nres;
    for (int i = 0; i < 4; ++i) p.res(i + 1) = m.res[i];
    p.planes = m.planes;
    p.coding = m.coding;
    p.compression = m.complimit;
    p.rasterA = m.lfstep;
    p.rasterB = m.pins;
}

// Returns what the command wrote to its standard output. If it cannot be started the result is
// empty, and callers notice that because the numbers or lines they expect are absent.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

}  // namespace

// A test calls start, draws through the ordinary graphics calls, and then calls finish. While
// IHCON is 1 the drawing goes to the raster driver, which collects it in IRASTER.bitmap; the file
// at path is complete only after finish. Each test works in its own directory.
class RasterPrinter : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // The limit is global and one test lowers it, so every test begins by setting it again.
        ZRasterSetWordLimit(1LL << 26);
        // Process number and test name together keep parallel runs and other tests out of this
        // directory.
        dir = fs::temp_directory_path() /
              ("zorva_rp_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        IDEVSEL.IHCON = 0;
        ZRasterRender(19);
        RecordingTest::TearDown();
        // With an error code, a directory that cannot be removed does not throw out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Driver defaults for model M, then OVERRIDES, then the plot begins.
    bool start(const RasterModel& m, const std::map<int, int>& overrides = {},
               const std::string& name = "page.prn") {
        setModel(m);
        ZGrSetHardcopyDispatch(ZGrRasterDriver);
        // The first init call, with I2 at -999, is answered with 4 in I2; the second, with I2 at
        // 0, comes before the options are changed, so that the defaults cannot overwrite the
        // overrides.
        IGROPND.I2 = -999;
        GHCDRV(GrOpInit);
        EXPECT_EQ(IGROPND.I2, 4);
        IGROPND.I2 = 0;
        GHCDRV(GrOpInit);
        for (auto [n, v] : overrides) ZGrHcOpt(n) = v;
        // The override was stored straight into the option table, so the driver's own copy of the
        // resolution number has to follow it.
        if (overrides.count(13)) IRASTER.resNumber = overrides.at(13);
        path = (dir / name).string();
        IPATHBF.buf = path;
        // Hardcopy is switched on before the begin call. A driver that cannot begin sets IHCON
        // back to 0, and that is how start learns of the failure.
        IDEVSEL.IHCON = 1;
        IGROPND.I1 = 1;
        GHCDRV(GrOpBegin);
        if (IDEVSEL.IHCON == 0) return false;
        // Hands the current pen, clip, text and colour settings to the driver before anything is
        // drawn.
        for (int op : {GrOpLineWidth, GrOpLineStyle, GrOpClip, GrOpCharSize, GrOpFont, GrOpColour})
            ZGrHardcopyDriverCall(op);
        return true;
    }
    // Sends out the page and then ends the plot, in that order. Switching IHCON off afterwards
    // returns later drawing to the screen and lets the next start begin cleanly.
    void finish() {
        IGROPND.I1 = 32;
        IGROPND.I2 = 1;
        ZGrHardcopyDriverCall(GrOpPage);
        ZGrHardcopyDriverCall(GrOpEnd);
        IDEVSEL.IHCON = 0;
    }
    // Writes a text line with six numbers and then the raw bitmap words in this machine's byte
    // order. The reader needs the words per row and the plane size to find a pixel. The last
    // number tells whether the page is turned.
    void dumpBitmap(const std::string& file) {
        const RasterState& R = IRASTER;
        std::ofstream f(file, std::ios::binary);
        f << R.width << " " << R.height << " " << R.planes << " " << R.wordsPerRow << " "
          << R.planeSize << " " << (ZGrHcOpt(5) != 0 ? 1 : 0) << "\n";
        f.write(reinterpret_cast<const char*>(R.bitmap.data()),
                std::streamsize(R.bitmap.size() * sizeof(std::uint32_t)));
    }
    // ARGS goes to the shell as it stands, so callers must quote each path with shq.
    std::string python(const std::string& args) {
        return run("/usr/bin/python3 " + shq(sourceDir() + "/tests/screenlib/graphics/rp_ref.py") + " " +
                   args);
    }
    // Counts the set pixels of one plane; the planes are separate bitmaps, so a mixed colour
    // counts in more than one.
    int inked(int plane = 0) {
        int n = 0;
        for (int y = 0; y < IRASTER.height; ++y)
            for (int x = 0; x < IRASTER.width; ++x) n += ZRasterBit(plane, x, y);
        return n;
    }
    fs::path dir;
    std::string path;
};

// The default page is 576 by 432 points. Option 13 is 2 and picks the second resolution of class
// 7, 150 dpi, which gives 576 * 150 / 72 = 1200 by 900 pixels.
TEST_F(RasterPrinter, LaserPageGeometry) {
    ASSERT_TRUE(start(decodeModel(11)));
    const RasterState& R = IRASTER;
    EXPECT_EQ(ZGrHcOpt(1), 576);
    EXPECT_EQ(ZGrHcOpt(2), 432);
    EXPECT_EQ(ZGrHcOpt(5), 1);
    EXPECT_EQ(ZGrHcOpt(13), 2);
    EXPECT_EQ(ZGrHcOpt(19), 3);
    EXPECT_EQ(R.hres, 150);
    EXPECT_EQ(R.width, 1200);
    EXPECT_EQ(R.height, 900);
    // 1200 pixels need 37.5 words of 32 bits, rounded up to 38 a row.
    EXPECT_EQ(R.wordsPerRow, 38);
    // Option 5 is 1 and turns the page on output, so width and height change places.
    EXPECT_EQ(R.outW, 900);
    EXPECT_EQ(R.outH, 1200);
    // One spare word follows the last row; other tests check that drawing leaves it alone.
    EXPECT_EQ(R.bitmap.size(), std::size_t(38 * 900 + 1));
    EXPECT_FLOAT_EQ(IDEVSEL.hcScale(1), 1200.0f / float(IGRSTAT.IDEVW));
    EXPECT_EQ(IDEVSEL.angleStep(2), 4);
    // a page with nothing drawn is not written
    finish();
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(RasterPrinter, DotMatrixGeometry) {
    RasterModel m = decodeModel(2);  // 8 pins, 240/120/60, line-feed step 23
    ASSERT_TRUE(start(m));
    EXPECT_EQ(ZGrHcOpt(5), 0);
    EXPECT_EQ(IRASTER.hres, 120);
    // Integer arithmetic: 8 * 216 / 23 is 75, and two passes make 150. The height is then 432 *
    // 150 / 72 = 900 rows.
    EXPECT_EQ(IRASTER.vres, 8 * 216 / 23 * 2);
    EXPECT_EQ(IRASTER.width, 576 * 120 / 72);
    EXPECT_EQ(IRASTER.height, 432 * IRASTER.vres / 72);
}

TEST_F(RasterPrinter, CoarserResolutionWhenTheBitmapDoesNotFit) {
    RasterModel m = decodeModel(11);
    struct Case {
        long long limit;
        int res;
    };
    // words at 300, 150, 100 and 75 dpi: 135001, 34201, 15001, 8551
    for (Case c : {Case{1LL << 26, 300}, Case{100000, 150}, Case{20000, 100}, Case{10000, 75}}) {
        ZRasterSetWordLimit(c.limit);
        // Option 13 asks for the finest resolution, and the driver steps down from there. With a
        // limit of 100000 the 135001 words of 300 dpi are too many, and the 34201 of 150 dpi fit.
        ASSERT_TRUE(start(m, {{13, 1}}));
        EXPECT_EQ(IRASTER.hres, c.res);
        EXPECT_LE((long long)IRASTER.bitmap.size(), c.limit);
        finish();
    }
    // Below even the 8551 words of the coarsest resolution, so the plot must be refused with a
    // single error and no bitmap left behind.
    ZRasterSetWordLimit(5000);
    int before = errors();
    EXPECT_FALSE(start(m, {{13, 1}}));
    EXPECT_EQ(errors(), before + 1);
    EXPECT_EQ(lastError(), 34);
    EXPECT_EQ(IDEVSEL.IHCON, 0);
    EXPECT_TRUE(IRASTER.bitmap.empty());
}

TEST_F(RasterPrinter, ConfiguredSizesAreCheckedBeforeUse) {
    RasterModel m = decodeModel(11);
    // A zero, a negative and a huge size. The last would overflow an int as soon as it is
    // multiplied by the resolution.
    for (auto [o1, o2] : {std::pair{0, 432}, std::pair{576, -5}, std::pair{2000000000, 432}}) {
        int before = errors();
        EXPECT_FALSE(start(m, {{1, o1}, {2, o2}}));
        EXPECT_EQ(errors(), before + 1);
        EXPECT_EQ(lastError(), 34);
        EXPECT_TRUE(IRASTER.bitmap.empty());
    }
    // a model without resolutions
    int before = errors();
    // The blank class letter of model 27 leaves it without resolutions, which is reported as error
    // 5 and not as the size error 34.
    EXPECT_FALSE(start(decodeModel(27)));
    EXPECT_EQ(errors(), before + 1);
    EXPECT_EQ(lastError(), 5);
    // dot-matrix values of no size
    m = decodeModel(1);
    m.lfstep = 0;
    EXPECT_FALSE(start(m));
    EXPECT_EQ(lastError(), 5);
}

TEST_F(RasterPrinter, PlotFileThatDoesNotOpen) {
    setModel(decodeModel(11));
    int before = errors();
    // The open fails inside the begin call, is reported once as error 1, and hardcopy is switched
    // off again.
    EXPECT_FALSE(start(decodeModel(11), {}, "no/such/dir/page.prn"));
    EXPECT_EQ(errors(), before + 1);
    EXPECT_EQ(lastError(), 1);
    EXPECT_EQ(IDEVSEL.IHCON, 0);
}

TEST_F(RasterPrinter, FailedWriteIsReportedAndStopsThePage) {
    // This Linux device opens normally but fails every write for lack of space, so the error comes
    // from the writing and not from the opening.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(start(decodeModel(11)));
    IPATHBF.buf = "/dev/full";
    // reopen on the full device
    ZPlotFileClose(2);
    // The plot has already begun on an ordinary file; closing and opening unit 2 again moves the
    // rest of the output to the name now in IPATHBF.
    ZPlotFileOpen(2);
    ASSERT_EQ(gZPlotIo.status, 0);
    ZGrFillStyle(4);
    // Something must be drawn, because a blank page is not written at all and then no write could
    // fail.
    ZGrRectangle(0.1f, 0.1f, 0.9f, 0.9f);
    int before = errors();
    finish();
    EXPECT_GE(errors(), before + 1);
    EXPECT_EQ(lastError(), 2);
}

TEST_F(RasterPrinter, PageBitmapMatchesAnIndependentRasterisation) {
    ASSERT_TRUE(start(decodeModel(11)));
    ZGrUserUnits(0, 0, 100, 100);
    ZGrFillStyle(4);
    // The driver's own scale factors are used, so the reference shapes get the same coordinates
    // and any difference lies in the filling.
    const float sx = IRASTER.scalex, sy = IRASTER.scaley;
    std::ostringstream shapes;
    auto dev = [&](float ux, float uy, float& bx, float& by) {
        float dx, dy;
        ZGrUnitsToDevice(ux, uy, dx, dy);
        bx = dx * sx;
        by = dy * sy;
    };
    // rectangle
    ZGrRectangle(5.3f, 6.1f, 30.7f, 40.2f);
    {
        float x1, y1, x2, y2;
        dev(5.3f, 6.1f, x1, y1);
        dev(30.7f, 40.2f, x2, y2);
        shapes << "poly 4 " << x1 << " " << y1 << " " << x2 << " " << y1 << " " << x2 << " " << y2
               << " " << x1 << " " << y2 << "\n";
    }
    // triangle
    ZGrTriangle(40, 5, 70, 12, 52, 45);
    {
        float a[6];
        dev(40, 5, a[0], a[1]);
        dev(70, 12, a[2], a[3]);
        dev(52, 45, a[4], a[5]);
        shapes << "poly 3";
        for (float v : a) shapes << " " << v;
        shapes << "\n";
    }
    // concave polygon
    const float px[6] = {10, 35, 22, 35, 10, 18}, py[6] = {55, 55, 70, 90, 90, 72};
    ZGrPolygonComplex(px, py, 6, 0);
    shapes << "poly 6";
    for (int i = 0; i < 6; ++i) {
        float bx, by;
        dev(px[i], py[i], bx, by);
        shapes << " " << bx << " " << by;
    }
    shapes << "\n";
    // circle
    ZGrCircle(75, 70, 15);
    // centre and radii as the core sent them (device units); the core fills
    // the paper's circle with the paper's aspect in place of the screen's
    const float ry = IGROPND.RY(2) / IGRSTAT.ASPECT * IDEVSEL.hcPaperAspect;
    // The operands still hold the circle's values because no other graphics call has been made
    // since.
    shapes << "ellipse " << IGROPND.RX(1) * sx << " " << IGROPND.RY(1) * sy << " "
           << IGROPND.RX(2) * sx << " " << ry * sy << "\n";
    const std::string bm = (dir / "bitmap.bin").string(), sh = (dir / "shapes.txt").string();
    dumpBitmap(bm);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script starts.
    std::ofstream(sh) << shapes.str();
    std::istringstream res(python("shapes " + shq(bm) + " " + shq(sh)));
    // If the script prints nothing, the failed reads leave values that cannot pass both checks
    // below.
    long inked_ref = -1, bad = -1;
    res >> inked_ref >> bad;
    EXPECT_GT(inked_ref, 50000);
    EXPECT_EQ(bad, 0);
}

TEST_F(RasterPrinter, DottedLinePatternFollowsTheTravel) {
    RasterModel m = decodeModel(11);
    ASSERT_TRUE(start(m, {{5, 0}, {13, 2}}));  // 150 dpi, unrotated: 2 pixels a point
    // One user unit is one device unit, so multiplying by the driver's scale gives the bitmap
    // column directly.
    ZGrUserUnits(0, 0, float(IGRSTAT.IDEVW), float(IGRSTAT.IDEVH));
    ZGrLineType(1);  // mask 260: bits 2 and 8
    const float y = 100.7f;
    ZGrMoveAbs(10.2f, y);
    ZGrLineAbs(300.2f, y + 30.0f);  // flat: x is the longer axis
    ZGrLineAbs(600.2f, y + 60.0f);  // joined: the pattern goes on
    const int seg = IRASTER.segX;
    // Each bit of the mask covers 2 pixels along x, so the 12 bits repeat every 24 columns.
    EXPECT_EQ(seg, 2);
    const int x0 = int(10.2f * IRASTER.scalex), x1 = int(600.2f * IRASTER.scalex);
    // one pixel per column along the line; a column is inked when its bit is set
    int wrong = 0, on = 0;
    for (int x = x0; x <= x1; ++x) {
        const int step = x - x0;
        // Step 4 gives bit 2 and is inked, step 16 gives bit 8; step 28 gives 14 % 12 = 2 and is
        // inked again. Counting from x0 across the joint shows that the second segment does not
        // restart the pattern.
        const int bit = (step / seg) % 12;
        const bool want = bit == 2 || bit == 8;
        bool got = false;
        // The line climbs as it goes, so the whole column is searched instead of working out its
        // row.
        for (int yy = 0; yy < IRASTER.height; ++yy) got = got || ZRasterBit(0, x, yy);
        // the joint pixel belongs to the first segment only
        wrong += got != want;
        on += got;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(on, 50);
}

TEST_F(RasterPrinter, MixedFillsAndGreys) {
    // three planes, colour coding R: two colours alternate in a checker
    RasterModel m = decodeModel(21);
    ASSERT_TRUE(start(m));
    ASSERT_EQ(IRASTER.planes, 3);
    ZGrUserUnits(0, 0, 100, 100);
    ZGrPaletteRgb(100, 255, 0, 0);
    ZGrPaletteRgb(101, 0, 0, 255);
    // The order matters: fill style 3 mixes the current colour with the one selected before it,
    // here red with blue.
    ZGrColourN(101);
    ZGrColourN(100);
    ZGrFillStyle(3);
    ZGrRectangle(10, 10, 40, 40);
    float dx, dy;
    ZGrUnitsToDevice(25, 25, dx, dy);
    const int cx = int(dx * IRASTER.scalex), cy = int(dy * IRASTER.scaley);
    auto value = [](int x, int y) {
        // Puts the three planes into one number: red alone is 1 and blue alone is 4.
        return int(ZRasterBit(0, x, y)) | int(ZRasterBit(1, x, y)) << 1 |
               int(ZRasterBit(2, x, y)) << 2;
    };
    // red over the whole 4 x 8 cell where x + row is even, blue where odd
    int reds = 0, blues = 0, others = 0;
    // The 8 by 8 patch holds 64 pixels, 32 with an even sum of x and y and 32 with an odd one. Any
    // other value, white included, counts as wrong.
    for (int y = cy; y < cy + 8; ++y)
        for (int x = cx; x < cx + 8; ++x) {
            int v = value(x, y);
            if ((x + y) % 2 == 0)
                reds += v == 1;
            else
                blues += v == 4;
            others += v != 1 && v != 4;
        }
    EXPECT_EQ(reds, 32);
    EXPECT_EQ(blues, 32);
    EXPECT_EQ(others, 0);
    // a grey: the same dots in all three planes
    ZGrPaletteRgb(102, 128, 128, 128);
    ZGrColourN(102);
    ZGrFillStyle(4);
    ZGrRectangle(60, 60, 90, 90);
    ZGrUnitsToDevice(75, 75, dx, dy);
    int same = 0, set = 0;
    for (int y = int(dy * IRASTER.scaley); y < int(dy * IRASTER.scaley) + 8; ++y)
        for (int x = int(dx * IRASTER.scalex); x < int(dx * IRASTER.scalex) + 8; ++x) {
            // Equal bits in all planes mean that no pixel of the grey is tinted.
            same += ZRasterBit(0, x, y) == ZRasterBit(1, x, y) &&
                    ZRasterBit(1, x, y) == ZRasterBit(2, x, y);
            set += ZRasterBit(0, x, y);
        }
    EXPECT_EQ(same, 64);
    // A level of 128 should set about half of the 64 dots; the bounds leave room for the pattern.
    EXPECT_GT(set, 16);
    EXPECT_LT(set, 48);
    finish();
}

TEST_F(RasterPrinter, MixedFillOnOnePlaneAlternatesColumns) {
    ASSERT_TRUE(start(decodeModel(11)));
    ZGrUserUnits(0, 0, 100, 100);
    // black and white exchanged: the screen's black is paper, its white ink
    ZGrPaletteRgb(100, 0, 0, 0);
    ZGrPaletteRgb(101, 255, 255, 255);
    // White is selected first and black last, so black is the current colour and white the
    // previous one. After the exchange the even columns are paper and the odd ones ink.
    ZGrColourN(101);
    ZGrColourN(100);
    ZGrFillStyle(3);
    ZGrRectangle(10, 10, 40, 40);
    float dx, dy;
    ZGrUnitsToDevice(25, 25, dx, dy);
    const int cx = int(dx * IRASTER.scalex) / 8 * 8, cy = int(dy * IRASTER.scaley);
    // columns alternate: even bit positions from the current colour, odd from the previous
    for (int x = cx; x < cx + 8; ++x) EXPECT_EQ(ZRasterBit(0, x, cy), x % 2 == 1) << x;
    // one colour: a plain pattern fill
    ZGrColourN(101);
    // Selecting the same entry twice makes it both the current and the previous colour, so the mix
    // has nothing to alternate.
    ZGrColourN(101);
    ZGrRectangle(50, 10, 80, 40);
    ZGrUnitsToDevice(65, 25, dx, dy);
    for (int x = int(dx * IRASTER.scalex); x < int(dx * IRASTER.scalex) + 8; ++x)
        EXPECT_TRUE(ZRasterBit(0, x, int(dy * IRASTER.scaley)));
}

TEST_F(RasterPrinter, ExchangeKeepsMiddleGreys) {
    ASSERT_TRUE(start(decodeModel(11)));  // option 6 = 2 by default
    EXPECT_EQ(ZGrHcOpt(6), 2);
    struct Case {
        int r, g, b;
        int lo, hi;  // inked bits of the 32-bit cell
    };
    // The exchange turns white into a full cell and black into an empty one, while middle grey
    // stays near half, 16 of 32 bits give or take two.
    for (Case c : {Case{255, 255, 255, 32, 32}, Case{0, 0, 0, 0, 0}, Case{128, 128, 128, 14, 18}}) {
        ZGrPaletteRgb(100, c.r, c.g, c.b);
        ZGrColourN(100);
        // One word of the pattern is the whole 4 by 8 cell, so its set bits measure the grey
        // level.
        int n = __builtin_popcount(IRASTER.pat[0]);
        EXPECT_GE(n, c.lo) << c.r;
        EXPECT_LE(n, c.hi) << c.r;
    }
}

TEST_F(RasterPrinter, NothingIsWrittenOutsideTheBitmap) {
    ASSERT_TRUE(start(decodeModel(11), {{9, 40}}));  // a wide pen
    ZGrUserUnits(0, 0, 100, 100);
    ZGrArea(0, 0, 1, 1);
    // Passes the area just set on to the driver, which otherwise would still have the clip sent by
    // start.
    ZGrHardcopyDriverCall(GrOpClip);
    // operands far outside the page, sent straight to the driver
    IGROPND.RX(1) = -5000;
    IGROPND.RY(1) = -4000;
    IGROPND.RX(2) = 90000;
    IGROPND.RY(2) = 70000;
    for (int op : {GrOpLine, GrOpRectFill, GrOpPoint}) {
        // I1 is set again for each call, so no operation depends on what the one before left
        // there.
        IGROPND.I1 = 1;
        ZGrHardcopyDriverCall(op);
    }
    IGROPND.RX(3) = 1e9f;
    IGROPND.RY(3) = -1e9f;
    IGROPND.I1 = 1;
    ZGrHardcopyDriverCall(GrOpTriangleFill);
    IGRPOINTS.PX(1) = -1e6f;
    IGRPOINTS.PY(1) = 3;
    IGRPOINTS.PX(2) = 1e6f;
    IGRPOINTS.PY(2) = 1e6f;
    IGROPND.I2 = 2;
    ZGrHardcopyDriverCall(GrOpPolyline);
    IGROPND.RX(1) = 1195;
    IGROPND.RY(1) = 795;
    IGROPND.RX(2) = 400;
    IGROPND.RY(2) = 400;
    IGROPND.IX(1) = 3;
    IPATHBF.buf = "ABC";
    ZGrHardcopyDriverCall(GrOpText);
    // The spare word lies directly behind the last row, so a write running past the end of the
    // page would show here.
    EXPECT_EQ(IRASTER.bitmap.back(), 0u);  // the spare word is untouched
    EXPECT_GT(inked(), 0);
}

TEST_F(RasterPrinter, HardwareTextReadsTheGlyphs) {
    ASSERT_TRUE(start(decodeModel(11), {{5, 0}}));
    ZGrUserUnits(0, 0, 100, 100);
    // an 8 x 8 glyph at one bitmap pixel per glyph pixel
    IGROPND.RX(1) = 100;
    IGROPND.RY(1) = 100;
    // The text size is given in device units; dividing by the scale makes the cell exactly 8
    // bitmap pixels wide and, on the next line, 8 high.
    IGROPND.RX(2) = 8 / IRASTER.scalex;
    IGROPND.RY(2) = 8 / IRASTER.scaley;
    IGROPND.IX(1) = 1;
    IPATHBF.buf = "H";
    ZGrHardcopyDriverCall(GrOpText);
    // The text position is the middle of the cell's height, so its lowest row lies 4 pixels below.
    const int x0 = int(100 * IRASTER.scalex), y0 = int(100 * IRASTER.scaley) - 4;
    int diff = 0, ink = 0;
    for (int w = 0; w < 2; ++w) {
        // A glyph is two words of four rows each, one byte a row, with the leftmost column in the
        // highest bit.
        std::uint32_t word = ZRasterGlyphLow(w, 'H', 1);
        for (int b = 0; b < 4; ++b)
            for (int col = 0; col < 8; ++col) {
                bool want = (word >> (8 * b + 7 - col)) & 1u;
                int row = w * 4 + b;
                // Glyph rows count from the top and bitmap rows from the foot of the page. Word 1,
                // byte 2 is glyph row 6 and lands on y0 + 1.
                bool got = ZRasterBit(0, x0 + col, y0 + 7 - row);
                diff += want != got;
                ink += want;
            }
    }
    // A blank glyph would match a blank page, so the letter itself must have some ink.
    EXPECT_GT(ink, 8);
    EXPECT_EQ(diff, 0);
}

// Each model prints the same small picture to its own file. The bitmap is saved beside it, and the
// script decodes the printer bytes and compares the two. The list tells it the class, pins, coding
// and left margin that it needs for decoding.
TEST_F(RasterPrinter, EveryModelsByteStreamDecodesBackToThePage) {
    std::ostringstream list;
    std::map<std::string, int> expected_inked;
    for (int number = 1; number <= 38; ++number) {
        if (number == 1 || number == 27) continue;  // no resolutions
        RasterModel m = decodeModel(number);
        // a small page keeps the stream short: 2 x 1.5 inches
        const std::string name = "model" + std::to_string(number) + ".prn";
        std::map<int, int> o = {{1, 144}, {2, 108}};
        // Even model numbers take method 1 and odd ones method 2; models whose limit is 0 keep
        // their default.
        if (m.complimit > 0) o[24] = (number % 2) + 1;  // both compression methods
        ASSERT_TRUE(start(m, o, name)) << number;
        ZGrUserUnits(0, 0, 100, 100);
        ZGrPaletteRgb(100, 255, 0, 0);
        ZGrPaletteRgb(101, 0, 200, 255);
        ZGrColourN(223);
        ZGrFillStyle(4);
        ZGrRectangle(5, 5, 45, 40);
        ZGrColourN(100);
        ZGrTriangle(55, 10, 95, 20, 70, 60);
        ZGrColourN(101);
        ZGrFillStyle(1);
        ZGrCircle(30, 70, 20);
        ZGrColourN(223);
        ZGrLineType(3);
        ZGrLineSegment(2, 95, 98, 52);
        ZGrLineType(0);
        const std::string bm = (dir / (name + ".bm")).string();
        // The bitmap is saved before finish, so it is the page as drawn that the decoded bytes are
        // held against.
        dumpBitmap(bm);
        finish();
        // Only the page printers have a left margin in their data: 70 points, at 150 dpi 150 * 70
        // / 72 = 145 pixels, and never more than 32759.
        const int left = std::min(IRASTER.hres * (m.cls > 5 ? 70 : 0) / 72, 32759);
        list << (dir / name).string() << "\t" << bm << "\t" << m.cls << "\t" << m.pins << "\t"
             << m.coding << "\t" << left << "\n";
    }
    const std::string lf = (dir / "list.txt").string();
    std::ofstream(lf) << list.str();
    std::istringstream res(python("decode " + shq(lf)));
    std::string line;
    int lines = 0;
    while (std::getline(res, line)) {
        ++lines;
        std::istringstream ls(line);
        std::string name, a, b;
        ls >> name >> a >> b;
        EXPECT_NE(a, "ERROR") << line;
        // A decoding error has text where the count should be, and std::stol would throw on it.
        if (a == "ERROR") continue;
        EXPECT_GT(std::stol(a), 100) << line;
        EXPECT_EQ(b, "0") << line;
    }
    // 38 models less the two without resolutions. A script that died halfway would print fewer
    // lines.
    EXPECT_EQ(lines, 36);
}

namespace {
// Binary mode keeps the control bytes as written. A file that cannot be read gives an empty
// string.
std::string readAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

TEST_F(RasterPrinter, ControlStrings) {
    // Escape is kept as a string of its own because a hex escape takes in every hex digit after
    // it: "\x1bE" would be read as one number, 0x1BE.
    const std::string E = "\x1b";
    // PCL, one plane, no compression: reset, margins in decipoints, resolution
    ASSERT_TRUE(start(decodeModel(11)));
    ZGrUserUnits(0, 0, 100, 100);
    ZGrFillStyle(4);
    ZGrRectangle(40, 40, 60, 60);
    finish();
    std::string s = readAll(path);
    const std::string begin = E + "E" + E + "&a0700h1000V" + E + "*t150R" + E + "*r1A";
    EXPECT_EQ(s.substr(0, begin.size()), begin);
    const std::string end = E + "&l01X" + E + "*rB" + E + "E";
    ASSERT_GE(s.size(), end.size());
    EXPECT_EQ(s.substr(s.size() - end.size()), end);
    // The first row lies above the rectangle and is blank, so it is sent with a byte count of 000.
    EXPECT_EQ(s.substr(begin.size(), 7), E + "*b000W");  // a blank row: no data
    // PCL, three planes, colour coding C: "-3u", planes 0 and 1 with V, 2 with W
    ASSERT_TRUE(start(decodeModel(31), {{24, 0}}, "colour.prn"));
    ZGrUserUnits(0, 0, 100, 100);
    ZGrFillStyle(4);
    ZGrRectangle(40, 40, 60, 60);
    finish();
    s = readAll(path);
    // The turned page is 900 pixels wide, which takes 113 bytes, and the width sent is 113 * 8 =
    // 904.
    EXPECT_NE(s.find(E + "*r" + "0904s" + "-3u1A"), std::string::npos) << "width 113 bytes";
    const std::size_t row = s.find(E + "*b");
    ASSERT_NE(row, std::string::npos);
    // A blank row still sends all three planes. The V keeps the printer on the same row and the W
    // of the last plane ends it, so leaving one out would shift the colours.
    EXPECT_EQ(s.substr(row, 7), E + "*b000V");
    EXPECT_EQ(s.substr(row + 7, 7), E + "*b000V");
    EXPECT_EQ(s.substr(row + 14, 7), E + "*b000W");
    // 8-pin dot matrix at 120 dpi: two passes with their line spacings
    ASSERT_TRUE(start(decodeModel(2), {}, "dots.prn"));
    ZGrUserUnits(0, 0, 100, 100);
    ZGrFillStyle(4);
    ZGrRectangle(40, 40, 60, 60);
    finish();
    s = readAll(path);
    EXPECT_EQ(s.substr(0, 3), E + "U\x01");
    EXPECT_EQ(s.substr(3, 3), E + "3\x01");
    // The short step of 1 between the two passes and this one of 22 add up to the model's full
    // line-feed step of 23.
    EXPECT_NE(s.find(E + "3\x16"), std::string::npos);  // 23 - 1
    // The stream ends by restoring the line spacing and ejecting the page with a form feed.
    EXPECT_EQ(s.substr(s.size() - 3), E + "2\x0c");
}

TEST_F(RasterPrinter, CompressionAndCounts) {
    // The output buffer is more than twice the input, enough for the worst case of two bytes
    // written for each byte read.
    unsigned char in[300], out[700];
    for (int i = 0; i < 257; ++i) in[i] = 0xAA;
    // a run of 257: 128 + 127 + 2, no single byte left over
    int n = ZRasterCompressEsc(257, in, out);
    // Each run takes a count byte and the value. The count is 1 minus the length in two's
    // complement: 1 - 128 = -127, which is 0x81.
    ASSERT_EQ(n, 6);
    EXPECT_EQ(out[0], 0x81);  // 1 - 128
    EXPECT_EQ(out[2], 0x82);  // 1 - 127
    EXPECT_EQ(out[4], 0xFF);  // 1 - 2
    // method 1: pairs of (count - 1, byte), at most 256 a pair
    n = ZRasterCompressRow(257, 1, in, out);
    // The 257 bytes split into 256 and 1, stored as the counts 255 and 0.
    ASSERT_EQ(n, 4);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 0);
    // literals end where two equal bytes begin
    const unsigned char mixed[6] = {1, 2, 3, 3, 3, 4};
    n = ZRasterCompressRow(6, 2, mixed, out);
    // Count 1 announces two literal bytes, 1 and 2; 0xFE is -2 and repeats the 3 three times;
    // count 0 announces the single 4.
    const unsigned char want[7] = {1, 1, 2, 0xFE, 3, 0, 4};
    ASSERT_EQ(n, 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], want[i]) << i;
    // a 24-pin row of 10 bytes goes as 12, counted as 4 columns
    setModel(decodeModel(25));  // class 5, 24 pins
    int bytes = 10;
    // The byte count is passed by reference and rounded up to whole columns of three bytes: 10
    // becomes 12, and 12 / 3 = 4.
    EXPECT_EQ(ZRasterCountBytes(bytes), 4);
    EXPECT_EQ(bytes, 12);
    setModel(decodeModel(2));
    bytes = 10;
    EXPECT_EQ(ZRasterCountBytes(bytes), 10);
    setModel(decodeModel(19));  // class 4
    bytes = 9;
    // Class 4 also has 24 pins but is counted differently: its 9 bytes give 10, one more than
    // their number.
    EXPECT_EQ(ZRasterCountBytes(bytes), 10);
}

// Calls the driver directly with random operations, operands, clip limits and attributes, past all
// checks of the graphics core, and looks for damage behind the bitmap.
TEST_F(RasterPrinter, RandomOperandsStayInsideThePage) {
    // Operands as a faulty caller might send them: huge, negative, not finite.
    const float values[] = {0.0f, -1.0f, 5.5f, 1199.0f, 1200.0f, 1e9f, -1e9f, NAN, INFINITY, 3e38f};
    // These cover a one-plane and a three-plane page printer, an 8-pin dot matrix and class 6.
    for (int model : {11, 21, 2, 36}) {
        ASSERT_TRUE(start(decodeModel(model), {{9, 30}}));
        unsigned seed = 12345u + unsigned(model);
        auto next = [&] {
            // A plain linear generator with a seed fixed for each model, so a failure repeats
            // exactly. Unsigned overflow wraps and is part of the method.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7FFF;
        };
        const std::uint32_t spare = IRASTER.bitmap.back();
        for (int k = 0; k < 3000; ++k) {
            for (int i = 1; i <= 4; ++i) {
                IGROPND.RX(i) = values[next() % 10];
                IGROPND.RY(i) = values[next() % 10];
                // Ranges from -20 to 279, so values below 0 and above a byte both occur.
                IGROPND.IX(i) = int(next() % 300) - 20;
            }
            IGRSTAT.CLIPX1 = values[next() % 10];
            IGRSTAT.CLIPX2 = values[next() % 10];
            IGRSTAT.CLIPY1 = values[next() % 10];
            IGRSTAT.CLIPY2 = values[next() % 10];
            for (int i = 1; i <= 8; ++i) {
                IGRPOINTS.PX(i) = values[next() % 10];
                IGRPOINTS.PY(i) = values[next() % 10];
            }
            IGROPND.I2 = int(next() % 10);
            IGROPND.I1 = int(next() % 3) - 1;
            IGRSTAT.IFSTYL = int(next() % 5);
            IGRSTAT.ILTYPE = int(next() % 9) - 1;
            IGRTEXT.TXANG = values[next() % 10];
            const int ops[] = {2, 3, 5, 7, 9, 11, 13, 15, 22, 24, 26, 29, 30, 32};
            // The 14 is the length of the list above and must change with it.
            const int op = ops[next() % 14];
            IGRSTAT.IFLREQ(2) = int(next() % 2);
            if (op != 18 && op != 19 && op != 20) ZGrRasterDriver(op);
        }
        EXPECT_EQ(IRASTER.bitmap.back(), spare) << model;
        // The random loop may leave this flag set; it is cleared so that finish and the next model
        // start from a known state.
        IGRSTAT.IFLREQ(2) = 0;
        finish();
    }
}

#include "chartpicture.h"

TEST_F(RasterPrinter, ChartOnPaperIsWrittenForViewing) {
    ASSERT_TRUE(start(decodeModel(11), {{5, 0}}));
    drawChartPicture();
    EXPECT_GT(inked(), 20000);
    const std::string bm = (dir / "chart.bm").string();
    dumpBitmap(bm);
    finish();
    // The inline script turns the rows over, since the bitmap begins at the foot of the page, and
    // inverts the bits so that ink comes out black on white.
    const std::string png = std::string(ZORVA_BINARY_DIR) + "/chart_page.png";
    std::string out = run("/usr/bin/python3 -c \"import sys; sys.path.insert(0, sys.argv[1]); "
                          "import rp_ref, numpy as np; "
                          "p, r = rp_ref.read_bitmap(sys.argv[2]); "
                          "img = (~p[0][::-1]).astype(np.uint8) * 255; "
                          "open(sys.argv[2] + '.pgm', 'wb').write(b'P5 %d %d 255\\n' % (img.shape[1], "
                          "img.shape[0]) + img.tobytes())\" " +
                          shq(sourceDir() + "/tests/screenlib/graphics") + " " + shq(bm));
    // Where convert is not installed the picture is left out and the test can still pass.
    if (std::system("command -v convert > /dev/null 2>&1") == 0) {
        std::string cmd = "convert " + shq(bm + ".pgm") + " " + shq(png);
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

#include "spacepicture.h"

TEST_F(RasterPrinter, DepthAndAnglePicturesOnPaper) {
    ASSERT_TRUE(start(decodeModel(11), {{5, 0}}));
    ZGrCharSet("simplexr.chr");
    const float sx = IDEVSEL.hcScale(1), sy = IDEVSEL.hcScale(2);
    // colours come out as dot patterns: any dot of a 5 x 5 patch
    auto inked_at = [&](DevPt p) {
        // Looks at the 25 pixels around the probe, because a light pattern can leave the very
        // pixel unset. For a probe that must be empty, this makes the check stricter: none of the
        // 25 may be inked.
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (ZRasterBit(0, int(p.x * sx) + dx, int(p.y * sy) + dy)) return true;
        return false;
    };
    drawBarPanel();
    const BarProbes bars = barProbes();
    EXPECT_TRUE(inked_at(bars.front));
    EXPECT_TRUE(inked_at(bars.side));
    EXPECT_TRUE(inked_at(bars.top));
    EXPECT_FALSE(inked_at(bars.empty));
    drawPolarPanel();
    // The probes get the paper's aspect, since the driver draws circles with that and not with the
    // screen's.
    const PolarProbes polar = polarProbes(IDEVSEL.hcPaperAspect);
    // the circle crosses the line to the left of the centre at radius 1
    int first = -1;
    // Starts at 0.8 of the radius left of the centre and goes outwards to 1.2, so that the first
    // dot met is the circle and not something nearer the centre. If nothing is found, first stays
    // -1 and the comparison fails.
    for (int x = int((polar.centre.x - 0.8f * polar.rx) * sx);
         x > int((polar.centre.x - 1.2f * polar.rx) * sx); --x)
        if (ZRasterBit(0, x, int(polar.centre.y * sy))) {
            first = x;
            break;
        }
    EXPECT_NEAR(float(first), (polar.centre.x - polar.rx) * sx, 2.0f);
    drawSpacePanel();
    EXPECT_GT(inked(), 20000);
    const std::string bm = (dir / "space.bm").string();
    dumpBitmap(bm);
    std::error_code ec;
    // The copy is only for viewing; its error code is not looked at, so a failed copy does not
    // fail the test.
    fs::copy_file(bm, fs::path(ZORVA_BINARY_DIR) / "chart_space_page.bm",
                  fs::copy_options::overwrite_existing, ec);
    finish();
}
