// The PostScript driver through the device channel: a test plot written as
// EPSF and as a full page, rendered by Ghostscript and compared with what was
// drawn; the driver's line rules.
#include <cmath>

#include "hcfixture.h"

namespace {

class PsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGraphics();
        IPRNMODEL = GrPrinterModel{};
        IHCTEXT = GrHardcopyTexts{};
        ZGrHardcopySelect(0, 0, 0);
        ZGrHardcopyTempName();
        ZGrSetHardcopyDispatch(ZGrPostScriptDriver);
        ZGrInit("H");  // hardcopy only: a 756 x 540 device grid
        ZGrArea(0, 0, 1, 1);
        ZGrPaletteRgb(31, 255, 0, 0);
        ZGrPaletteRgb(159, 0, 0, 255);
        ZGrPaletteRgb(224, 0, 0, 0);
    }
    void TearDown() override {
        ZGrHardcopy("S");
        resetGraphics();
    }
    fs::path plot(const char* name) const { return env.dir() / name; }

    // Frame, red square, blue disc, a polyline and a text.
    void drawTestPlot() {
        ZGrUserUnits(0, 0, 1, 1);
        ZGrColourN(224);
        ZGrMoveAbs(0.05f, 0.05f);
        ZGrLineAbs(0.95f, 0.05f);
        ZGrLineAbs(0.95f, 0.95f);
        ZGrLineAbs(0.05f, 0.95f);
        ZGrLineAbs(0.05f, 0.05f);
        ZGrFillStyle(4);
        ZGrColourN(31);
        ZGrRectangle(0.1f, 0.1f, 0.3f, 0.3f);
        ZGrColourN(159);
        ZGrCircle(0.7f, 0.3f, 0.1f);
        ZGrColourN(224);
        const real xs[4] = {0.4f, 0.5f, 0.6f, 0.9f}, ys[4] = {0.6f, 0.8f, 0.6f, 0.9f};
        ZGrPolyline(xs, ys, 4, 0);
        ZGrCharOut(0.1f, 0.7f, "HELLO (1)");
    }

    TempDirEnv env;
};

// Renders FILE with Ghostscript at 72 dpi; the pixmap comes back.
bool render(const fs::path& file, const fs::path& ppm, bool eps, std::string* log) {
    std::string crop = eps ? " -dEPSCrop" : " -sPAPERSIZE=letter";
    std::string png = ppm.string() + ".png";
    std::string out;
    int rc = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72" + crop +
                            " -sOutputFile=" + shq(png) + " " + shq(file.string()),
                        &out);
    if (log) *log = out;
    if (rc != 0 || !out.empty()) return false;
    rc = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72" + crop +
                    " -sOutputFile=" + shq(ppm.string()) + " " + shq(file.string()));
    return rc == 0;
}

// The ink bounding box Ghostscript finds.
bool inkBox(const fs::path& file, bool eps, double box[4]) {
    std::string out;
    std::string crop = eps ? " -dEPSCrop" : " -sPAPERSIZE=letter";
    if (runCommand(
            "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox" + crop + " " + shq(file.string()),
            &out) != 0)
        return false;
    auto at = out.find("%%HiResBoundingBox:");
    if (at == std::string::npos) return false;
    std::istringstream in(out.substr(at + 19));
    return bool(in >> box[0] >> box[1] >> box[2] >> box[3]);
}

}  // namespace

TEST_F(PsTest, EpsfTestPlotRendersWhereItWasDrawn) {
    ZGrHardcopyOption(22, 1);  // EPSF
    ZGrHardcopyOption(5, 0);   // portrait: page points = device units
    ZGrHardcopyOption(7, 0);   // colours kept ...
    ZGrHardcopyOption(6, 0);   // ... and not inverted
    const fs::path f = plot("test.eps");
    ZGrHardcopy(f.string());
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    drawTestPlot();
    ZGrHardcopy("S");
    EXPECT_EQ(IDEVSEL.IHCON, 0);

    const std::string ps = readFile(f);
    if (std::getenv("ZORVA_HC_KEEP")) writeFile("/tmp/hc/test.eps", ps);
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 756 540\r\n", 0), 0u);
    EXPECT_NE(ps.find("%%Creator: Q.V.X. PostScript driver\r\n"), std::string::npos);
    for (const char* absent : {"initclip", "showpage", "initgraphics", "\x04"})
        EXPECT_EQ(ps.find(absent), std::string::npos) << absent;
    EXPECT_NE(ps.find("(HELLO \\(1\\)) sh"), std::string::npos);

    std::string log;
    const fs::path ppm = plot("test.ppm");
    ASSERT_TRUE(render(f, ppm, true, &log)) << log;
    Pixmap pm;
    ASSERT_TRUE(readPpm(ppm, pm));
    ASSERT_EQ(pm.w, 756);
    ASSERT_EQ(pm.h, 540);
    int r, g, b;
    pm.at(151, 108, r, g, b);  // inside the red square
    EXPECT_GT(r, 200);
    EXPECT_LT(g + b, 60);
    pm.at(529, 162, r, g, b);  // inside the blue disc
    EXPECT_GT(b, 200);
    EXPECT_LT(r + g, 60);
    pm.at(378, 243, r, g, b);  // empty paper
    EXPECT_EQ(r + g + b, 3 * 255);
    // Outside the disc's radius (0.1 x 756 across, the same length up) but
    // inside its bounding square: white.
    pm.at(529 + 70, 162 + 70, r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    // The frame's left side.
    EXPECT_TRUE(pm.dark(37, 270) || pm.dark(38, 270));

    double box[4];
    ASSERT_TRUE(inkBox(f, true, box));
    EXPECT_NEAR(box[0], 0.05 * 756, 1.5);
    EXPECT_NEAR(box[1], 0.05 * 540, 1.5);
    EXPECT_NEAR(box[2], 0.95 * 756, 1.5);
    EXPECT_NEAR(box[3], 0.95 * 540, 1.5);
}

TEST_F(PsTest, TextSitsOnItsMiddleLine) {
    ZGrHardcopyOption(22, 1);
    ZGrHardcopyOption(5, 0);
    const fs::path f = plot("text.eps");
    ZGrHardcopy(f.string());
    ZGrUserUnits(0, 0, 1, 1);
    ZGrColourN(224);
    ZGrCharOut(0.3f, 0.5f, "EEEEEEEE");
    ZGrHardcopy("S");
    const fs::path ppm = plot("text.ppm");
    std::string log;
    ASSERT_TRUE(render(f, ppm, true, &log)) << log;
    Pixmap pm;
    ASSERT_TRUE(readPpm(ppm, pm));
    // Capitals of a character height h = 540 / 25 points stand around the
    // middle line y = 270, starting at x = 0.3 x 756.
    double sum = 0, count = 0;
    int xmin = 9999;
    for (int y = 0; y < pm.h; ++y)
        for (int x = 0; x < pm.w; ++x)
            if (pm.dark(x, y)) {
                sum += y;
                ++count;
                xmin = std::min(xmin, x);
            }
    ASSERT_GT(count, 50);
    const double h = 540.0 / 25.0;
    EXPECT_NEAR(sum / count, 270.0, 0.2 * h);
    EXPECT_NEAR(xmin, 0.3 * 756, 0.25 * h);
}

TEST_F(PsTest, FullPageLandscapeRendersWithOnePage) {
    const fs::path f = plot("page.ps");
    ZGrHardcopy(f.string());
    drawTestPlot();
    ZGrHardcopy("S");
    const std::string ps = readFile(f);
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
    EXPECT_NE(ps.find("\r\n90.0 ro\r\n42.0 -560.0 translate\r\n"), std::string::npos);
    EXPECT_NE(ps.find("/#copies 1 def\r\ngsave showpage grestore\r\n"), std::string::npos);
    EXPECT_NE(ps.find("%%EOF\r\ninitgraphics\r\n \x04"), std::string::npos);
    EXPECT_EQ(ps.substr(ps.size() - 2), std::string(" \x04"));
    std::string log;
    ASSERT_TRUE(render(f, plot("page.ppm"), false, &log)) << log;
    // Rotated by 90 and moved by (42, -560): (x, y) -> (560 - y, 42 + x).
    double box[4];
    ASSERT_TRUE(inkBox(f, false, box));
    EXPECT_NEAR(box[0], 560 - 0.95 * 540, 1.5);
    EXPECT_NEAR(box[1], 42 + 0.05 * 756, 1.5);
    EXPECT_NEAR(box[2], 560 - 0.05 * 540, 1.5);
    EXPECT_NEAR(box[3], 42 + 0.95 * 756, 1.5);
}

TEST(PsNumber, TwoDecimalsOneDroppedWhenZero) {
    struct {
        float v;
        const char* text;
    } cases[] = {{12.0f, "    12.0"},  {0.5f, "     0.50"}, {100.0f, "   100.0"},
                 {99.5f, "    99.50"}, {-3.0f, "    -3.0"}, {0.004f, "     0.0"}};
    for (auto& c : cases) EXPECT_EQ(ZPsNumber(c.v), c.text) << c.v;
}

TEST_F(PsTest, PathLengthStrokesAndContinuesAtTheLastPoint) {
    const fs::path f = plot("long.ps");
    ZGrHardcopy(f.string());
    ZGrHardcopyOption(16, 255);
    ZGrColourN(224);
    // 600 points straight to the driver.
    IGROPND.I2 = 600;
    for (int i = 1; i <= 600; ++i) {
        IGRPOINTS.PX(i) = real(i);
        IGRPOINTS.PY(i) = real(i % 7);
    }
    ZGrHardcopyDriverCall(GrOpPolyline);
    ZGrHardcopy("S");
    const std::string ps = readFile(f);
    // Strokes after segments 255 and 510 and at the end, each restart a moveto.
    size_t strokes = 0, movetos = 0, linetos = 0;
    std::istringstream in(ps);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    size_t first = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > 2 && lines[i].substr(lines[i].size() - 3) == " m\r" && !first)
            first = i;
    for (size_t i = first; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l == "s\r") ++strokes;
        if (l.size() > 2 && l.substr(l.size() - 3) == " m\r") ++movetos;
        if (l.size() > 2 && l.substr(l.size() - 3) == " l\r") ++linetos;
    }
    // The clip path of the start: one moveto, three linetos.
    EXPECT_EQ(linetos, 3u + 599u);
    EXPECT_GE(strokes, 3u);
    EXPECT_EQ(movetos, 1u + 3u);
}

TEST_F(PsTest, ColourWrittenOnlyBeforeThePathThatUsesIt) {
    const fs::path f = plot("colour.ps");
    ZGrHardcopyOption(7, 0);
    ZGrHardcopyOption(6, 0);
    ZGrHardcopy(f.string());
    ZGrUserUnits(0, 0, 1, 1);
    ZGrColourN(31);
    ZGrColourN(159);  // no path open: nothing written yet
    ZGrMoveAbs(0.1f, 0.1f);
    ZGrLineAbs(0.2f, 0.2f);
    ZGrLineAbs(0.3f, 0.1f);  // joins: only its lineto
    ZGrHardcopy("S");
    const std::string ps = readFile(f);
    EXPECT_EQ(ps.find("1.0 0.0 0.0 g"), std::string::npos);
    const size_t blue = ps.find("0.0 0.0 1.0 g\r\ns\r\n");
    EXPECT_NE(blue, std::string::npos);
    size_t mcount = 0, pos = ps.find("newpath\r\n%%Page");
    for (std::istringstream in(ps.substr(pos)); !in.eof();) {
        std::string l;
        std::getline(in, l);
        if (l.size() > 2 && l.substr(l.size() - 3) == " m\r") ++mcount;
    }
    EXPECT_EQ(mcount, 2u);  // the clip path and the start of the line
}

TEST_F(PsTest, EllipseFillDoesNotLeaveAWrongColourBehind) {
    // The fill colour is written inside gsave ... grestore; the next path in
    // that colour must write it again.
    const fs::path f = plot("ellipse.eps");
    ZGrHardcopyOption(22, 1);
    ZGrHardcopyOption(5, 0);
    ZGrHardcopyOption(7, 0);
    ZGrHardcopyOption(6, 0);
    ZGrHardcopy(f.string());
    ZGrUserUnits(0, 0, 1, 1);
    ZGrColourN(224);
    ZGrMoveAbs(0.1f, 0.9f);
    ZGrLineAbs(0.2f, 0.9f);
    ZGrColourN(31);
    ZGrFillStyle(4);
    ZGrCircle(0.5f, 0.5f, 0.05f);
    ZGrMoveAbs(0.1f, 0.2f);
    ZGrLineAbs(0.9f, 0.2f);
    ZGrHardcopy("S");
    Pixmap pm;
    std::string log;
    ASSERT_TRUE(render(f, plot("ellipse.ppm"), true, &log)) << log;
    ASSERT_TRUE(readPpm(plot("ellipse.ppm"), pm));
    int r, g, b;
    pm.at(378, 108, r, g, b);  // on the second line, drawn in red
    if (r + g + b == 765) pm.at(378, 107, r, g, b);
    EXPECT_GT(r, 150);
    EXPECT_LT(g, 100);
}

TEST_F(PsTest, FileThatCannotBeCreatedSwitchesTheHardcopyOff) {
    ZGrHardcopy((env.dir() / "no such dir" / "x.ps").string());
    EXPECT_EQ(IDEVSEL.IHCON, 0);
    EXPECT_EQ(ZLibErrorQuery(1), 1);
    ZGrLineSegment(0, 0, 1, 1);  // screen only, nothing breaks
}

TEST_F(PsTest, FailedWriteIsReportedNotPassedAsSuccess) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ZLibErrorQuery(1);
    ZGrHardcopy("/dev/full");
    EXPECT_EQ(ZLibErrorQuery(1), 2);
    EXPECT_EQ(gZPlotIo.status, -1);
    ZGrHardcopy("S");
}

TEST_F(PsTest, LongTextOfParenthesesIsCutWithoutBreakingTheFile) {
    const fs::path f = plot("paren.ps");
    ZGrHardcopy(f.string());
    // 200 characters straight to the driver: escaped they pass 247.
    std::string text(200, ')');
    text[0] = 'A';
    text[1] = 'B';  // an odd limit would end in a lone backslash
    IPATHBF.buf = text;
    IGROPND.IX(1) = 200;
    IGROPND.RX(1) = 10.0f;
    IGROPND.RY(1) = 100.0f;
    ZGrHardcopyDriverCall(GrOpText);
    ZGrHardcopy("S");
    const std::string ps = readFile(f);
    const size_t show = ps.find("(AB\\)");
    ASSERT_NE(show, std::string::npos);
    const size_t end = ps.find(") sh\r\n", show);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - show - 1, 247u);
    std::string log;
    EXPECT_TRUE(render(f, plot("paren.ppm"), false, &log)) << log;
}

// After ZGrPostScriptReset the driver writes a plot as it writes the first
// one: nothing of a plot in between (colour and font in force) is carried
// over.
TEST_F(PsTest, ResetWritesThePlotAsTheFirstOne) {
    auto draw = [&](const char* name, bool other) {
        const fs::path f = plot(name);
        ZGrColourN(224);  // the drawing state each plot starts from
        ZGrCharSize(0.03f, 0.03f);
        ZGrHardcopy(f.string());
        if (other) {
            ZGrUserUnits(0, 0, 1, 1);
            ZGrCharSize(0.1f, 0.1f);
            ZGrColourN(159);
            ZGrCharOut(0.1f, 0.5f, "other");
        } else {
            drawTestPlot();
        }
        ZGrHardcopy("S");
        return readFile(f);
    };
    ZGrPostScriptReset();
    const std::string first = draw("a.ps", false);
    ASSERT_FALSE(first.empty());
    draw("b.ps", true);
    ZGrPostScriptReset();
    EXPECT_EQ(draw("c.ps", false), first);
}

// Every printable byte of code page 1252 in the device's own characters, on
// both kinds of page, read back by Ghostscript's text output: each shows the
// character the code page gives it (Python's codec, independently), the
// 0x80-0x9F range (dashes, quotes, euro...) included, which ISO Latin 1
// alone printed as accents; the positions the code page leaves undefined
// have no glyph (Ghostscript reports such a character by its code, a C1
// control).  (0x27, 0x2D and 0x60 are left out: the page's encoding gives
// them the typographic quotes and the minus sign.)
TEST_F(PsTest, CodePage1252TextPrintsItsOwnCharacters) {
    std::vector<int> bytes;
    for (int b = 0x21; b <= 0xFF; ++b)
        if (b != 0x7F && b != '|' && b != 0x27 && b != 0x2D && b != 0x60 && b != 0xA0 && b != 0xAD) bytes.push_back(b);
    // The characters the code page gives them, as UTF-8, one a line (empty
    // for undefined positions).
    std::string list;
    for (int b : bytes) list += std::to_string(b) + " ";
    std::string want;
    ASSERT_EQ(runCommand("/usr/bin/python3 -c " +
                             shq("import sys\nfor w in sys.argv[1:]:\n"
                                 "    print(bytes([int(w)]).decode('cp1252', errors='ignore'))") +
                             " " + list,
                         &want),
              0)
        << want;
    std::vector<std::string> expect;
    {
        std::istringstream in(want);
        for (std::string l; std::getline(in, l);) expect.push_back(l);
    }
    ASSERT_EQ(expect.size(), bytes.size());
    for (int eps = 0; eps <= 1; ++eps) {
        SCOPED_TRACE(eps ? "EPSF" : "page");
        ZGrHardcopyOption(22, eps);
        ZGrHardcopyOption(5, 0);
        ZGrHardcopyOption(14, 1);  // the device's own characters
        const fs::path f = plot(eps ? "cp1252.eps" : "cp1252.ps");
        ZGrHardcopy(f.string());
        ASSERT_EQ(IDEVSEL.IHCON, 1);
        ZGrUserUnits(0, 0, 1, 1);
        ZGrCharSet("H");
        ZGrCharSize(0.5f, 0.5f);
        // Rows of twelve, each character between bars.
        const std::size_t per = 12;
        for (std::size_t r = 0; r * per < bytes.size(); ++r) {
            std::string row = "|";
            for (std::size_t k = r * per; k < std::min(bytes.size(), (r + 1) * per); ++k) {
                row += char(bytes[k]);
                row += '|';
            }
            ZGrCharOut(0.05f, 0.95f - 0.045f * float(r), row);
        }
        ZGrHardcopy("S");
        std::string out;
        const fs::path txt = plot("cp1252.txt");
        ASSERT_EQ(runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite " +
                                 std::string(eps ? "-dEPSCrop" : "-sPAPERSIZE=letter") +
                                 " -sOutputFile=" + shq(txt.string()) + " " + shq(f.string()),
                             &out),
                  0)
            << out;
        // The text between the bars, row by row.
        std::vector<std::string> got;
        std::istringstream in(readFile(txt));
        for (std::string l; std::getline(in, l);) {
            const std::size_t a = l.find('|'), z = l.rfind('|');
            if (a == std::string::npos || z == a) continue;
            std::string cell;
            for (std::size_t i = a + 1; i <= z; ++i) {
                if (l[i] == '|') {
                    got.push_back(cell);
                    cell.clear();
                } else {
                    cell += l[i];
                }
            }
        }
        ASSERT_EQ(got.size(), bytes.size()) << readFile(txt);
        int wrong = 0;
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            const std::string& g = got[k];
            const bool control = g.size() == 2 && (unsigned char)g[0] == 0xC2 &&
                                 (unsigned char)g[1] >= 0x80 && (unsigned char)g[1] <= 0x9F;
            if (expect[k].empty() ? !(g.empty() || control) : g != expect[k]) {
                ++wrong;
                if (wrong <= 8)
                    ADD_FAILURE() << "byte 0x" << std::hex << bytes[k] << std::dec << ": \"" << got[k]
                                  << "\" printed, \"" << expect[k] << "\" meant";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
