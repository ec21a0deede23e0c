// Graphics text: hardware characters, stroke sets and their files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "grfixture.h"
#include "screenlib/graphics/zpgchart.h"
#include "tests/shellquote.h"

namespace fs = std::filesystem;

namespace {

std::vector<char> readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

void writeFile(const fs::path& p, const std::vector<char>& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(b.data(), std::streamsize(b.size()));
}

fs::path tempDir(const char* tag) {
    fs::path d = fs::temp_directory_path() /
                 (std::string("zorva_gr_") + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

fs::path dataFile(const char* name) { return fs::path(sourceDir()) / "data" / name; }

void putI32(std::vector<char>& b, std::size_t at, std::int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = char((std::uint32_t(v) >> (8 * k)) & 0xFF);
}

}  // namespace

TEST_F(RecordingTest, HardwareTextGoesAsOneTextOpToEachDevice) {
    hardcopyOn();
    ZGrCharSet("H");
    ZGrCharJustify("L");
    ZGrCharOut(0.5f, 0.5f, "Hello");
    auto s = opsOf(1, GrOpText), h = opsOf(2, GrOpText);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(s[0].text, "Hello");
    EXPECT_EQ(s[0].IX[0], 5);
    EXPECT_NEAR(s[0].RX[1], IGRSTAT.DEVW / IGRTEXT.CHCOLS, 1e-3);
    EXPECT_NEAR(h[0].RX[1], IGRSTAT.AREADW / 75, 1e-3);
    EXPECT_NEAR(h[0].RY[1], IGRSTAT.AREADH / 25, 1e-3);
    EXPECT_NEAR(s[0].RX[0], 0.5f * IGRSTAT.DEVW, 1e-2);
}

TEST_F(RecordingTest, CentredTextStartAndCurrentPointAfterwards) {
    hardcopyOn();
    IDEVSEL.ISCRON = 0;  // the hardcopy pass uses the character box itself
    ZGrCharJustify("C");
    const float w = IGRSTAT.AREADW / 75;
    ZGrCharOut(0.5f, 0.5f, "abcd");
    auto h = opsOf(2, GrOpText);
    ASSERT_EQ(h.size(), 1u);
    float x0 = 0.5f * IGRSTAT.CLIPDW;
    EXPECT_NEAR(h[0].RX[0], x0 - 0.5f * 4 * w, 1e-2);
    float dx, dy;
    ZGrUnitsToDevice(IGRSTAT.UXCUR, IGRSTAT.UYCUR, dx, dy);
    EXPECT_NEAR(dx, x0 + (4 * w + w) / 2, 1e-2);
}

TEST_F(RecordingTest, TextAngleIsKeptInZeroTo360) {
    const std::pair<float, float> cases[] = {
        {-90, 270}, {720, 0}, {30, 30}, {-450, 270}, {359.5f, 359.5f}};
    for (auto [in, out] : cases) {
        ZGrCharAngle(in);
        EXPECT_NEAR(IGRTEXT.TXANG, out, 1e-3) << in;
    }
    ZGrCharAngle(90);
    EXPECT_NEAR(IGRTEXT.TXCOS, 0.0f, 1e-6);
    EXPECT_NEAR(IGRTEXT.TXSINX, 1.0f, 1e-5);  // full area on a 3:2 window of 3:2 pixels: q = 1
}

TEST_F(RecordingTest, StrokeGlyphMatchesTheHersheySource) {
    // The letter A of the Roman simplex font: strokes (0,-12)-(-8,9),
    // (0,-12)-(8,9), (-5,2)-(5,2) in Hershey units (y down, baseline 9).
    ZGrCharSet("simplexr.chr");
    ASSERT_EQ(IGRTEXT.ICHSET, 1);
    ZGrCharJustify("L");
    ZGrCharOut(0.5f, 0.5f, "A");
    auto l = opsOf(1, GrOpLine);
    ASSERT_EQ(l.size(), 3u);
    const float w = IGRSTAT.AREADW / 75, h = IGRSTAT.AREADH / 25;
    const float xs = w / 24, ys = h / 32;
    const float ox = 0.5f * IGRSTAT.CLIPDW + (w - 32 * xs) / 2, oy = 0.5f * IGRSTAT.CLIPDH - h / 2;
    auto dev = [&](int hx, int hy, float& x, float& y) {
        x = ox + float(hx + 16) * xs;
        y = oy + float(16 - hy) * ys;
    };
    const int strokes[3][4] = {{0, -12, -8, 9}, {0, -12, 8, 9}, {-5, 2, 5, 2}};
    for (int k = 0; k < 3; ++k) {
        float x1, y1, x2, y2;
        dev(strokes[k][0], strokes[k][1], x1, y1);
        dev(strokes[k][2], strokes[k][3], x2, y2);
        EXPECT_NEAR(l[std::size_t(k)].RX[0], x1, 1e-3) << k;
        EXPECT_NEAR(l[std::size_t(k)].RY[0], y1, 1e-3) << k;
        EXPECT_NEAR(l[std::size_t(k)].RX[1], x2, 1e-3) << k;
        EXPECT_NEAR(l[std::size_t(k)].RY[1], y2, 1e-3) << k;
    }
    // The caps height is 21 of the 32 grid units of the box height.
    EXPECT_NEAR(l[0].RY[0] - l[0].RY[1], 21 * ys, 1e-3);
}

TEST_F(RecordingTest, CodesWithoutGlyphsDrawNothing) {
    ZGrCharSet("simplexr.chr");
    ASSERT_EQ(IGRTEXT.ICHUPR, 7);
    ZGrCharOut(0.5f, 0.5f, "A");
    std::size_t a = opLog().size();
    opLog().clear();
    ZGrCharOut(0.5f, 0.5f, std::string("A\x7f\x80\xa0\xa1\xff ", 7));
    std::size_t b = 0;
    for (const LoggedOp& e : opLog())
        if (e.op == GrOpLine || e.op == GrOpPolyline) ++b;
    EXPECT_EQ(a, b);
}

TEST_F(RecordingTest, EachFontLoadsAndDrawsEveryPrintableCode) {
    for (const char* name : {"simplexr.chr", "simplexg.chr", "duplexr.chr", "complexg.chr"}) {
        ZGrCharSet(name);
        ASSERT_EQ(IGRTEXT.ICHSET, 1) << name;
        EXPECT_FLOAT_EQ(IGRTEXT.CHGRDW, 24.0f);
        EXPECT_FLOAT_EQ(IGRTEXT.CHCELW, 32.0f);
        std::string all;
        for (int c = 33; c <= 126; ++c) all.push_back(char(c));
        ZGrCharJustify("L");
        ZGrCharSize(0.5f, 0.5f);
        opLog().clear();
        ZGrCharOut(0.01f, 0.5f, all);
        // Every glyph has at least one stroke.
        EXPECT_GE(opLog().size(), 94u) << name;
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(RecordingTest, SetsComeBackFromTheCacheWithoutReadingTheFile) {
    fs::path d = tempDir("cache");
    fs::copy_file(dataFile("simplexr.chr"), d / "a.chr");
    fs::copy_file(dataFile("duplexr.chr"), d / "b.chr");
    ZGrCharSet((d / "a.chr").string());
    ZGrCharOut(0.5f, 0.5f, "AB");
    auto first = opLog();
    ZGrCharSet((d / "b.chr").string());
    // The file of the first set is now unreadable as a set; it must still exist.
    writeFile(d / "a.chr", std::vector<char>(10, 'x'));
    ZGrCharSet((d / "a.chr").string());
    EXPECT_EQ(IGRTEXT.ICHSET, 1);
    opLog().clear();
    ZGrCharOut(0.5f, 0.5f, "AB");
    EXPECT_EQ(opLog().size(), first.size());
    EXPECT_EQ(errors(), 0);
    fs::remove(d / "a.chr");
    ZGrCharSet((d / "b.chr").string());
    ZGrCharSet((d / "a.chr").string());
    EXPECT_EQ(lastError(), 1);  // not found: the previous set stays
    EXPECT_EQ(IGRTEXT.name, (d / "b.chr").string());
    fs::remove_all(d);
}

TEST_F(RecordingTest, MalformedSetFilesAreRefused) {
    fs::path d = tempDir("bad");
    const std::vector<char> good = readFile(dataFile("simplexr.chr"));
    ASSERT_GT(good.size(), 400u);
    const std::int32_t nlow = std::int32_t(good.size()) - 400;
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
    } cases[] = {
        {"NLOW 17001", 0, 17001},
        {"NLOW negative", 0, -1},
        {"index 0", 12, 0},
        {"index past the data", 12 + 4 * 50, nlow + 2},
        {"index decreasing", 12 + 4 * 60, 1},
        {"grid width NaN", 4, 0x7FC00000},
        {"grid height 0", 8, 0},
    };
    for (const Case& c : cases) {
        std::vector<char> b = good;
        putI32(b, c.at, c.value);
        writeFile(d / "bad.chr", b);
        ZGrCharSet("simplexr.chr");
        int e0 = errors();
        ZGrCharSet((d / "bad.chr").string());
        EXPECT_EQ(errors() - e0, 1) << c.what;
        EXPECT_EQ(lastError(), 2) << c.what;
        EXPECT_EQ(IGRTEXT.ICHSET, 0) << c.what;
        EXPECT_EQ(IGRTEXT.name, "H") << c.what;
        ZGrCharCacheClear();
    }
    // Every truncation: complete lower part loads, anything shorter is refused.
    for (std::size_t len = 0; len < good.size(); len += 7) {
        writeFile(d / "cut.chr", std::vector<char>(good.begin(), good.begin() + long(len)));
        ZGrCharCacheClear();
        ZGrCharSet("H");
        ZGrCharSet((d / "cut.chr").string());
        bool complete_lower = len >= 392 + std::size_t(nlow);
        EXPECT_EQ(IGRTEXT.ICHSET, complete_lower ? 1 : 0) << len;
        if (complete_lower) ZGrCharOut(0.5f, 0.5f, "AZaz09");
    }
    // Upper halves whose count or entries break the layout: entries past
    // the data, and counts so large that count plus NLOW leaves 32 bits.
    struct Upper {
        const char* what;
        std::int32_t count, lastEntry;
    } uppers[] = {
        {"entries past the data", 10, nlow + 100},
        {"count near 2^31", 2147483640, nlow + 1},
        {"count 2^31 - 1", 2147483647, nlow + 1},
    };
    for (const Upper& u : uppers) {
        std::vector<char> up = good;
        const std::size_t base = up.size();
        up.resize(base + 4 + 384 + 10, 'u');
        putI32(up, base, u.count);
        for (int k = 0; k < 96; ++k)
            putI32(up, base + 4 + 4 * std::size_t(k), k < 95 ? nlow + 1 : u.lastEntry);
        writeFile(d / "up.chr", up);
        ZGrCharCacheClear();
        ZGrCharSet("H");
        ZGrCharSet((d / "up.chr").string());
        EXPECT_EQ(lastError(), 2) << u.what;
        EXPECT_EQ(IGRTEXT.ICHSET, 0) << u.what;
    }
    fs::remove_all(d);
}

TEST_F(RecordingTest, RandomlyDamagedSetFilesNeverBreakTheLoader) {
    fs::path d = tempDir("fuzz");
    const std::vector<char> good = readFile(dataFile("complexg.chr"));
    std::mt19937 rng(7);
    int loaded = 0;
    for (int n = 0; n < 300; ++n) {
        std::vector<char> b = good;
        int flips = 1 + int(rng() % 6);
        for (int k = 0; k < flips; ++k) b[rng() % b.size()] = char(rng());
        if (rng() % 4 == 0) b.resize(rng() % b.size());
        writeFile(d / "f.chr", b);
        ZGrCharCacheClear();
        ZGrCharSet("H");
        ZGrCharSet((d / "f.chr").string());
        if (IGRTEXT.ICHSET != 0) {
            ++loaded;
            std::string all;
            for (int c = 1; c <= 255; ++c) all.push_back(char(c));
            ZGrCharOut(0.5f, 0.5f, all);
        }
    }
    EXPECT_GT(loaded, 0);
    fs::remove_all(d);
}

TEST_F(RecordingTest, RasterPrinterAngleStepUsesTheSubstituteFont) {
    // A directory with "fixed.chr", probed at the first start of graphics.
    fs::path d = tempDir("fixed");
    fs::copy_file(dataFile("simplexr.chr"), d / "fixed.chr");
    resetGraphics();
    ZGrSetScreenDriver(recordScreen);
    gZConfig.chardir = d.string() + "/";
    describeGraphicsMode();
    ZGrInit("G");
    EXPECT_EQ(IGRTEXT.ICHAVL(5), 1);
    EXPECT_EQ(IGRTEXT.ICHAVL(6), 0);
    hardcopyOn();
    IDEVSEL.ISCRON = 0;
    IDEVSEL.angleStep(2) = 4;
    ZGrCharAngle(30);
    opLog().clear();
    ZGrCharOut(0.5f, 0.5f, "Ab");
    EXPECT_TRUE(opsOf(2, GrOpText).empty());
    EXPECT_FALSE(opsOf(2, GrOpLine).empty());
    EXPECT_EQ(IGRTEXT.ICHSET, 0);  // hardware characters selected again
    // Bold style: "fixedbld.chr" is missing: hardware text at 0 degrees and error 53.
    IGRTEXT.IHWFNT = 3;
    opLog().clear();
    ZGrCharOut(0.5f, 0.5f, "Ab");
    EXPECT_EQ(lastError(), 53);
    auto t = opsOf(2, GrOpText);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(IGRTEXT.TXADVY, 0.0f, 1e-6);
    ZGrCharAngle(45);
    opLog().clear();
    ZGrCharOut(0.5f, 0.5f, "Ab");
    ASSERT_EQ(opsOf(2, GrOpText).size(), 1u);
    EXPECT_NEAR(IGRTEXT.TXADVX, 0.0f, 1e-5);  // shown at 90 degrees
    fs::remove_all(d);
}

TEST(StrokeFonts, ConverterReproducesTheShippedFiles) {
    if (!fs::exists("/usr/share/hershey-fonts/rowmans.jhf"))
        GTEST_SKIP() << "hershey-fonts-data missing";
    fs::path d = tempDir("conv");
    std::string cmd = "/usr/bin/python3 " + shq(sourceDir() + "/scripts/hershey2chr.py") +
                      " /usr/share/hershey-fonts " + shq(d.string()) + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* name :
         {"simplexr.chr", "simplexg.chr", "duplexr.chr", "complexg.chr", "swiss.chr",
          "swissbld.chr", "roman.chr", "romanbld.chr", "fixed.chr", "fixedbld.chr"})
        EXPECT_EQ(readFile(d / name), readFile(dataFile(name))) << name;
    fs::remove_all(d);
}

TEST_F(RecordingTest, HardwareTextDropsCharactersOutsideTheClip) {
    ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
    ZGrUserUnits(0, 0, 1, 1);
    ZGrCharSet("H");
    ZGrCharJustify("L");
    const float wa = IGRSTAT.DEVW / IGRTEXT.CHCOLS;
    // Starts two and a half characters left of the area: the two wholly
    // outside are left out, the third, half inside, is sent (the device
    // cuts it at the area's edge).
    const float x = -2.5f * wa / IGRSTAT.UXSCAL;
    ZGrCharOut(x, 0.5f, "abcdefgh");
    auto t = opsOf(1, GrOpText);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "cdefgh");
    EXPECT_NEAR(t[0].RX[0], IGRSTAT.CLIPX1 - 0.5f * wa, 1e-2);
    opLog().clear();
    ZGrCharOut(2.0f, 0.5f, "gone");
    EXPECT_TRUE(opsOf(1, GrOpText).empty());
}

TEST(GraphicsInit, ReverseVideoSwapsTheStartColours) {
    resetGraphics();
    ZGrSetScreenDriver(recordScreen);
    gZConfig.reverse = 1;
    describeGraphicsMode();
    ZGrInit("G");
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 223);
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 2), 0);
    EXPECT_EQ(IGRSTAT.IGRCOL(1, 2), 16777215);
    int r, g, b;
    ZGrPaletteRgbGet(223, r, g, b);
    EXPECT_EQ(r + g + b, 0);
    resetGraphics();
}

TEST_F(RecordingTest, FilledSetGlyphsAreSolidPolygons) {
    // A set with one glyph, "A": a square, then a triangle, "v" between them.
    fs::path d = tempDir("filled");
    const std::string data = "00W0WW0WvA0MAIA";
    std::vector<char> b(12 + 380);
    putI32(b, 0, std::int32_t(data.size()));
    const float grid = 32.0f;
    std::uint32_t g;
    std::memcpy(&g, &grid, 4);
    putI32(b, 4, std::int32_t(g));
    putI32(b, 8, std::int32_t(g));
    for (int c = 33; c <= 127; ++c)
        putI32(b, 12 + 4 * std::size_t(c - 33), c <= 'A' ? 1 : std::int32_t(data.size()) + 1);
    b.insert(b.end(), data.begin(), data.end());
    writeFile(d / "fill.chr", b);
    ZGrFillStyle(1, 2, 3);
    ZGrCharSet((d / "fill.chr").string());
    ASSERT_EQ(IGRTEXT.ICHSET, 2);
    ZGrCharOut(0.5f, 0.5f, "AB");
    auto p = opsOf(1, GrOpPolygonSolid);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].I2, 4);
    EXPECT_EQ(p[1].I2, 3);
    EXPECT_EQ(IGRSTAT.IFSTYL, 1);  // the fill style is put back
    EXPECT_EQ(IGRSTAT.ITXFIL, 0);
    fs::remove_all(d);
}

namespace {
// Extent of the lines sent to the screen since the log was cleared.
struct Extent {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    int lines = 0;
};
Extent screenLines() {
    Extent e;
    for (const LoggedOp& o : opsOf(1, GrOpLine))
        for (int k = 0; k < 2; ++k) {
            e.x0 = std::min(e.x0, o.RX[k]);
            e.x1 = std::max(e.x1, o.RX[k]);
            e.y0 = std::min(e.y0, o.RY[k]);
            e.y1 = std::max(e.y1, o.RY[k]);
            ++e.lines;
        }
    return e;
}
}  // namespace

TEST_F(RecordingTest, VerticalStrokeTextStandsOneCharacterBelowTheOther) {
    ZGrCharSet("simplexr.chr");
    ZGrUserUnits(0, 0, 1, 1);
    const float w = IGRTEXT.CHWFAC * IGRSTAT.AREADW / IGRTEXT.CHNX;
    const float h = IGRTEXT.CHHFAC * IGRSTAT.AREADH / IGRTEXT.CHNY;
    float px, py;
    ZGrUnitsToDevice(0.5f, 0.5f, px, py);
    // Justification along the column: left begins at the point, centre
    // straddles it, right ends there.
    struct Case {
        const char* how;
        float top;  // where the column's top lies, in character heights above P0
    } cases[] = {{"L", 0.0f}, {"C", 2.0f}, {"R", 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ZGrCharJustify(c.how);
        IGRTEXT.ITXVRT = 1;
        opLog().clear();
        ZGrCharOut(0.5f, 0.5f, "IIII");
        IGRTEXT.ITXVRT = 0;
        const Extent e = screenLines();
        ASSERT_GT(e.lines, 0);
        // A column one character wide around P0 and four characters high.
        EXPECT_LT(e.x1 - e.x0, w);
        EXPECT_NEAR(0.5f * (e.x0 + e.x1), px, 0.25f * w);
        EXPECT_GT(e.y1 - e.y0, 3.0f * h);
        EXPECT_LE(e.y1, py + c.top * h + 0.01f);
        EXPECT_GE(e.y0, py + (c.top - 4.0f) * h - 0.01f);
        // each "I" is a single vertical stroke, one below the other
        const auto lines = opsOf(1, GrOpLine);
        ASSERT_EQ(lines.size(), 4u);
        for (std::size_t k = 1; k < lines.size(); ++k)
            EXPECT_LT(std::max(lines[k].RY[0], lines[k].RY[1]),
                      std::min(lines[k - 1].RY[0], lines[k - 1].RY[1]));
    }
}

TEST_F(RecordingTest, ChartYTitleInStrokeTextStaysInTheLeftMargin) {
    ZGrCharSet("simplexr.chr");
    ZPgDataUnits(0, 0, 1, 1);
    float x0, y0, x1, y1;
    ZGrUnitsToDevice(ZPgMapX(0), ZPgMapY(0), x0, y0);
    ZGrUnitsToDevice(ZPgMapX(1), ZPgMapY(1), x1, y1);
    opLog().clear();
    ZPgTitleY("Fraction", "CV");
    const Extent e = screenLines();
    ASSERT_GT(e.lines, 0);
    // Every stroke lies between the window's left edge and the chart frame,
    // and the title runs up the chart's height rather than across.
    EXPECT_GE(e.x0, 0.0f);
    EXPECT_LT(e.x1, x0);
    EXPECT_GT(e.y1 - e.y0, 4.0f * (e.x1 - e.x0));
    EXPECT_GE(e.y0, y0 - 1.0f);
    EXPECT_LE(e.y1, y1 + 1.0f);
    EXPECT_EQ(IGRTEXT.ITXVRT, 0);
}

// ZGrCharSetForget leaves no stroke set in the work buffer, as at the start:
// stroke text then draws nothing, and naming the set again loads it (from the
// cache) and draws what it drew before.
TEST_F(RecordingTest, ForgettingTheLoadedSetGivesTheStart) {
    ZGrCharSet("simplexr.chr");
    ASSERT_EQ(IGRTEXT.ICHSET, 1);
    opLog().clear();
    ZGrCharOut(0.5f, 0.5f, "AB");
    const std::size_t drawn = opLog().size();
    ASSERT_GT(drawn, 0u);
    ZGrCharSetForget();
    opLog().clear();
    ZGrCharOut(0.5f, 0.5f, "AB");
    std::size_t strokes = 0;
    for (const LoggedOp& e : opLog())
        if (e.op == GrOpLine || e.op == GrOpPolyline) ++strokes;
    EXPECT_EQ(strokes, 0u);
    ZGrCharSet("simplexr.chr");
    EXPECT_EQ(IGRTEXT.ICHSET, 1);
    opLog().clear();
    ZGrCharOut(0.5f, 0.5f, "AB");
    EXPECT_EQ(opLog().size(), drawn);
    EXPECT_EQ(errors(), 0);
}
