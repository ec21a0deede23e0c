// Drawing at the edges on the screen and on every hardcopy driver: shapes
// with huge, far and non-finite corners in every fill style finish and leave
// files their independent readers take (Ghostscript, hp2xx, the raster
// printer decoder); points print as points; label and string bytes that
// would end a label or a job are kept out; the spool command's file name.
#include <cmath>
#include <functional>

#include "hcfixture.h"
#include "screenlib/graphics/zgrraster.h"

namespace {

constexpr float kHuge = 1e30f, kFar = 1e10f;
const float kNaN = std::nanf("");

// Every shape and line of the library with far, huge and non-finite corners,
// in every fill style, hatch angle and density.
void drawExtremes() {
    ZGrUserUnits(0, 0, 1, 1);
    const float v[] = {kHuge, -kHuge, kFar, -kFar, kNaN, 0.5f};
    // every style, and every hatch angle of the hatched ones
    const int styles[][2] = {{-2, 1}, {-1, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3},
                             {1, 4},  {2, 1},  {2, 4}, {3, 2}, {4, 3}};
    for (const auto& sa : styles) {
        const int style = sa[0], angle = sa[1];
        {
            ZGrFillStyle(style, 1 + (angle + style + 2) % 5, angle);
            ZGrColourN(32 * ((style + 2) % 7));
            ZGrRectangle(-kHuge, -kHuge, kHuge, kHuge);
            ZGrRectangle(kFar, -kFar, 0.5f, 0.5f);
            ZGrRectangle(-kHuge, 0.2f, 0.3f, kNaN);
            ZGrTriangle(-kHuge, 0.0f, kHuge, 0.5f, 0.5f, kHuge);
            ZGrTriangle(0.1f, 0.1f, kFar, 0.2f, 0.3f, -kFar);
            ZGrTriangle(0.1f, kNaN, 0.4f, 0.2f, 0.3f, 0.9f);
            ZGrCircle(0.5f, 0.5f, kHuge);
            ZGrCircle(0.5f, 0.5f, 3e7f);
            ZGrCircle(kFar, 0.5f, kFar);
            ZGrEllipse(0.5f, 0.5f, 0.3f, 1e-30f);
            ZGrEllipse(0.5f, 0.5f, 1e-3f, 1e30f);
            const real px[5] = {-kHuge, kHuge, 0.5f, kFar, 0.2f};
            const real py[5] = {-kHuge, 0.1f, kHuge, -kFar, 0.6f};
            ZGrPolygonComplex(px, py, 5, 0);
            ZGrPolygonComplex(px, py, 5, 1);
        }
    }
    for (float a : v)
        for (float b : v) {
            ZGrLineSegment(a, b, -b, a);
            ZGrMoveAbs(a, b);
            ZGrPointRel(0, 0);
            ZGrMarker(a, b, 1 + int(std::fabs(std::fmod(a + b, 20.0f))) % 20);
            ZGrMarker(0.5f, 0.5f, 13 + (int(b) & 7));
        }
    const real lx[6] = {0.1f, kHuge, kNaN, 0.5f, -kFar, 0.9f};
    const real ly[6] = {0.1f, 0.5f, 0.2f, kHuge, 0.4f, 0.9f};
    ZGrPolyline(lx, ly, 6, 0);
    ZGrPolyline(lx, ly, 6, 1);
    ZGrCharSize(1e9f, 1e9f);
    ZGrCharOut(0.5f, 0.5f, "AB");
    ZGrCharSize(1, 1);
    ZGrCharOut(kFar, 0.5f, "far");
    ZGrFillStyle(4);
}

// A solid quarter reaching from far below and left up to the middle.
void drawQuarter() {
    ZGrUserUnits(0, 0, 1, 1);
    ZGrColourN(224);
    ZGrFillStyle(4);
    ZGrRectangle(-kHuge, -kHuge, 0.5f, 0.5f);
}

std::string gsRun(const std::string& args, const fs::path& file) {
    std::string out;
    const int rc =
        runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE " + args + " " + shq(file.string()), &out);
    return rc == 0 ? out : "exit " + std::to_string(rc) + ": " + out;
}

class EdgeHc : public ::testing::Test {
protected:
    void SetUp() override {
        resetGraphics();
        IPRNMODEL = GrPrinterModel{};
        IHCTEXT = GrHardcopyTexts{};
        ZGrHardcopySelect(0, 0, 0);
        ZGrHardcopyTempName();
        ZRasterSetWordLimit(1LL << 26);
    }
    void TearDown() override {
        ZGrHardcopy("S");
        resetGraphics();
    }
    void postscript(bool eps) {
        ZGrSetHardcopyDispatch(ZGrPostScriptDriver);
        ZGrInit("H");
        ZGrArea(0, 0, 1, 1);
        ZGrPaletteRgb(224, 0, 0, 0);
        ZGrHardcopyOption(22, eps ? 1 : 0);
        ZGrHardcopyOption(5, 0);  // portrait: page points = device units
        ZGrHardcopyOption(6, 0);
        ZGrHardcopyOption(7, 0);
    }
    void hpgl(int driver, bool native) {
        ZGrHardcopyDriver(driver);
        ZGrSetHardcopyDispatch(ZGrHpglDriver);
        ZGrInit("H");
        ZGrArea(0, 0, 1, 1);
        ZGrHardcopyOption(25, native ? 1 : 0);
    }
    // The PCL laser printer at 150 dpi on a small page.
    void laser() {
        IDEVSEL.HCMODEL = 11;
        GrPrinterModel& p = IPRNMODEL;
        p.resClass = 7;
        p.resCount = 4;
        const int res[4] = {300, 150, 100, 75};
        for (int i = 0; i < 4; ++i) p.res(i + 1) = res[i];
        p.planes = 1;
        p.coding = 0;
        p.compression = 2;
        p.rasterA = 23;
        p.rasterB = 1;
        ZGrSetHardcopyDispatch(ZGrRasterDriver);
        ZGrInit("H");
        ZGrArea(0, 0, 1, 1);
        ZGrHardcopyOption(1, 144);
        ZGrHardcopyOption(2, 108);
        ZGrHardcopyOption(13, 2);
        ZGrHardcopyOption(24, 2);
        ZGrPaletteRgb(224, 255, 255, 255);  // white, the screen's ink: full ink on paper
    }
    fs::path plot(const std::string& name) const { return env.dir() / name; }
    // Fraction of inked dots of the laser page in each box (fractions of the
    // page, y up), decoded from the plot file alone; empty when it does not
    // decode.
    std::vector<double> laserInk(const fs::path& f, int w, int h,
                                 const std::vector<std::array<double, 4>>& boxes) {
        std::ostringstream b;
        for (auto& x : boxes) b << x[0] << " " << x[1] << " " << x[2] << " " << x[3] << "\n";
        writeFile(plot("boxes.txt"), b.str());
        std::string out;
        const int left = std::min(150 * 70 / 72, 32759);
        runCommand("/usr/bin/python3 " + shq(sourceDir() + "/tests/screenlib/graphics/rp_ref.py") + " page " +
                       shq(f.string()) + " 7 1 0 " + std::to_string(left) + " " +
                       std::to_string(w) + " " + std::to_string(h) + " 1 1 " +
                       shq(plot("boxes.txt").string()),
                   &out);
        std::vector<double> r;
        std::istringstream in(out);
        double v;
        while (in >> v) r.push_back(v);
        if (r.size() != boxes.size()) ADD_FAILURE() << out;
        return r;
    }
    TempDirEnv env;
};

bool noAsterisks(const std::string& text) { return text.find('*') == std::string::npos; }

}  // namespace

TEST_F(EdgeHc, ExtremeShapesOnTheScreenFinishAndTheWindowShowsTheirVisiblePart) {
    HeadlessHost host;
    setHost(&host);
    resetGraphics();
    ZGrInit("G");
    drawExtremes();
    // A circle of a huge radius covers the window: a saturated radius must
    // not wrap round and draw nothing.
    ZGrAreaClear();
    ZGrUserUnits(0, 0, 1, 1);
    ZGrColourN(100);
    ZGrFillStyle(4);
    ZGrCircle(0.5f, 0.5f, 1e12f);
    const Framebuffer& fb = host.framebuffer();
    const std::uint32_t ink = fb.at(fb.width / 2, fb.height / 2);
    EXPECT_NE(ink, fb.at(0, 0) == ink ? 0xDEADu : 0u);
    int covered = 0;
    for (std::uint32_t p : fb.px) covered += p == ink;
    EXPECT_EQ(covered, fb.width * fb.height);
    // The solid quarter from far away to the middle.
    ZGrAreaClear();
    drawQuarter();
    const std::uint32_t q = fb.at(fb.width / 4, 3 * fb.height / 4);
    EXPECT_NE(q, fb.at(3 * fb.width / 4, fb.height / 4));
    EXPECT_EQ(q, fb.at(2, fb.height - 3));
    resetGraphics();
    setHost(nullptr);
}

TEST_F(EdgeHc, PostScriptOfExtremeShapesIsReadByGhostscriptAndShowsTheQuarter) {
    for (bool eps : {true, false}) {
        SCOPED_TRACE(eps ? "EPSF" : "page");
        postscript(eps);
        const fs::path f = plot(eps ? "far.eps" : "far.ps");
        ZGrHardcopy(f.string());
        ASSERT_EQ(IDEVSEL.IHCON, 1);
        drawExtremes();
        ZGrHardcopy("S");
        const std::string ps = readFile(f);
        EXPECT_TRUE(noAsterisks(ps));
        const std::string crop = eps ? "-dEPSCrop" : "-sPAPERSIZE=letter";
        EXPECT_EQ(gsRun("-sDEVICE=png16m -r36 " + crop + " -sOutputFile=" +
                            shq(plot("far.png").string()),
                        f),
                  "");
        EXPECT_NE(gsRun("-sDEVICE=bbox " + crop, f).find("%%HiResBoundingBox:"), std::string::npos);

        const fs::path g = plot(eps ? "quarter.eps" : "quarter.ps");
        ZGrHardcopy(g.string());
        drawQuarter();
        ZGrHardcopy("S");
        ASSERT_EQ(gsRun("-sDEVICE=ppmraw -r72 " + crop + " -sOutputFile=" +
                            shq(plot("quarter.ppm").string()),
                        g),
                  "");
        Pixmap pm;
        ASSERT_TRUE(readPpm(plot("quarter.ppm"), pm));
        if (eps) {
            ASSERT_EQ(pm.w, 756);
            EXPECT_TRUE(pm.dark(189, 135));
            EXPECT_TRUE(pm.dark(5, 5));
            EXPECT_FALSE(pm.dark(567, 405));
        } else {
            // the page's margins move the picture 42 points right and 20
            // down: the quarter is cut by the page's bottom edge
            int dark = 0;
            for (int y = 0; y < pm.h; ++y)
                for (int x = 0; x < pm.w; ++x) dark += pm.dark(x, y);
            EXPECT_NEAR(double(dark), 378.0 * 250.0, 378.0 * 2.0);
            EXPECT_TRUE(pm.dark(42 + 189, 100));
            EXPECT_FALSE(pm.dark(42 + 567, 385));
        }
    }
}

TEST_F(EdgeHc, HpglOfExtremeShapesIsReadByHp2xx) {
    struct Case {
        int driver;
        bool native;
    } cases[] = {{1, false}, {6, true}, {5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        hpgl(c.driver, c.native);
        const fs::path f = plot("far.plt");
        ZGrHardcopy(f.string());
        ASSERT_EQ(IDEVSEL.IHCON, 1);
        drawExtremes();
        ZGrHardcopy("S");
        const std::string plt = readFile(f);
        EXPECT_TRUE(noAsterisks(plt));
        // every co-ordinate of a pen move is a number hp2xx can place
        std::istringstream in(plt);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("PU", 0) == 0 || line.rfind("PD", 0) == 0) {
                std::istringstream nums(line.substr(2));
                long v;
                while (nums >> v) EXPECT_LT(std::labs(v), 100000L) << line;
            }
        std::string log;
        EXPECT_EQ(runCommand("cd " + shq(env.dir().string()) + " && hp2xx -q -m pbm -f far.pbm " +
                                 shq(f.string()),
                             &log),
                  0)
            << log;
        EXPECT_TRUE(fs::exists(env.dir() / "far.pbm"));
        fs::remove(env.dir() / "far.pbm");
    }
}

TEST_F(EdgeHc, LaserPageOfExtremeShapesDecodesAndShowsTheQuarter) {
    laser();
    const fs::path f = plot("far.prn");
    ZGrHardcopy(f.string());
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    const int w = IRASTER.width, h = IRASTER.height;
    drawExtremes();
    ZGrHardcopy("S");
    const auto any = laserInk(f, w, h, {{0.0, 0.0, 1.0, 1.0}});
    ASSERT_EQ(any.size(), 1u);
    EXPECT_GT(any[0], 0.0);

    const fs::path g = plot("quarter.prn");
    ZGrHardcopy(g.string());
    drawQuarter();
    ZGrHardcopy("S");
    const auto ink = laserInk(g, w, h, {{0.05, 0.05, 0.45, 0.45}, {0.55, 0.55, 0.95, 0.95}});
    ASSERT_EQ(ink.size(), 2u);
    EXPECT_GT(ink[0], 0.95);
    EXPECT_LT(ink[1], 0.01);
}

// A line from a point to itself, and the point op, print as dots where
// they were drawn: Ghostscript's bounding box device finds them.
TEST_F(EdgeHc, PostScriptPointsPrintAsPoints) {
    struct Case {
        const char* what;
        std::function<void()> draw;
    } cases[] = {
        {"point op",
         [] {
             ZGrMoveAbs(0.25f, 0.5f);
             ZGrPointRel(0, 0);
         }},
        {"line from a point to itself", [] { ZGrLineSegment(0.25f, 0.5f, 0.25f, 0.5f); }},
        {"polyline of one place", [] {
             const real x[2] = {0.25f, 0.25f}, y[2] = {0.5f, 0.5f};
             ZGrPolyline(x, y, 2, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int cap : {0, 1, 2}) {
            SCOPED_TRACE(cap);
            postscript(true);
            ZGrHardcopyOption(11, cap);
            const fs::path f = plot("point.eps");
            ZGrHardcopy(f.string());
            ZGrUserUnits(0, 0, 1, 1);
            ZGrColourN(224);
            c.draw();
            ZGrHardcopy("S");
            const std::string out = gsRun("-sDEVICE=bbox -dEPSCrop", f);
            const auto at = out.find("%%HiResBoundingBox:");
            ASSERT_NE(at, std::string::npos) << out;
            std::istringstream in(out.substr(at + 19));
            double b[4];
            ASSERT_TRUE(bool(in >> b[0] >> b[1] >> b[2] >> b[3])) << out;
            EXPECT_GT(b[2], b[0]) << out;
            EXPECT_GT(b[3], b[1]) << out;
            EXPECT_NEAR(0.5 * (b[0] + b[2]), 0.25 * IGRSTAT.DEVW, 1.5) << out;
            EXPECT_NEAR(0.5 * (b[1] + b[3]), 0.5 * IGRSTAT.DEVH, 1.5) << out;
        }
    }
}

// No ink of an EPSF file falls outside its declared BoundingBox: ellipse
// outlines reaching past the page, and wide strokes along the page's edges.
TEST_F(EdgeHc, EpsfInkStaysInsideTheBoundingBox) {
    struct Case {
        const char* what;
        std::function<void()> draw;
    } cases[] = {
        {"ellipse outline across the corner", [] { ZGrEllipse(0.0f, 0.0f, 0.3f, 1.0f); }},
        {"ellipse outline across the right edge", [] { ZGrEllipse(1.0f, 0.5f, 0.2f, 2.0f); }},
        {"strokes along the four edges", [] {
             ZGrLineSegment(0, 0, 1, 0);
             ZGrLineSegment(1, 0, 1, 1);
             ZGrLineSegment(1, 1, 0, 1);
             ZGrLineSegment(0, 1, 0, 0);
         }},
        {"points in the corners", [] {
             for (float x : {0.0f, 1.0f})
                 for (float y : {0.0f, 1.0f}) {
                     ZGrMoveAbs(x, y);
                     ZGrPointRel(0, 0);
                 }
         }},
    };
    for (bool landscape : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (landscape ? ", landscape" : ""));
            postscript(true);
            ZGrHardcopyOption(5, landscape ? 1 : 0);
            ZGrHardcopyOption(9, 60);  // lines 6 points wide
            const fs::path f = plot("edge.eps");
            ZGrHardcopy(f.string());
            ZGrUserUnits(0, 0, 1, 1);
            ZGrColourN(224);
            ZGrFillStyle(0);
            c.draw();
            ZGrHardcopy("S");
            const std::string text = readFile(f);
            const auto d = text.find("%%BoundingBox:");
            ASSERT_NE(d, std::string::npos);
            std::istringstream decl(text.substr(d + 14));
            double box[4];
            ASSERT_TRUE(bool(decl >> box[0] >> box[1] >> box[2] >> box[3]));
            const std::string out = gsRun("-sDEVICE=bbox", f);
            const auto at = out.find("%%HiResBoundingBox:");
            ASSERT_NE(at, std::string::npos) << out;
            std::istringstream in(out.substr(at + 19));
            double b[4];
            ASSERT_TRUE(bool(in >> b[0] >> b[1] >> b[2] >> b[3])) << out;
            EXPECT_GT(b[2], b[0]) << out;  // something was drawn
            EXPECT_GE(b[0], box[0] - 0.01) << out;
            EXPECT_GE(b[1], box[1] - 0.01) << out;
            EXPECT_LE(b[2], box[2] + 0.01) << out;
            EXPECT_LE(b[3], box[3] + 0.01) << out;
        }
    }
}

// Byte 4 ends an HP-GL label (and a PostScript job on a printer line),
// escape starts a plotter control sequence: neither reaches the file raw.
TEST_F(EdgeHc, LabelAndStringBytesThatEndALabelOrAJobAreKeptOut) {
    const std::string name = std::string("ab\x04PD9999,9999;cd\x1b.Ze(f)");
    hpgl(1, false);
    const fs::path f = plot("label.plt");
    ZGrHardcopy(f.string());
    ZGrUserUnits(0, 0, 1, 1);
    ZGrCharOut(0.2f, 0.5f, name);
    ZGrHardcopy("S");
    const std::string plt = readFile(f);
    const auto lb = plt.find("LB");
    ASSERT_NE(lb, std::string::npos);
    EXPECT_EQ(plt.substr(lb, 22), "LBabPD9999,9999;cd.Ze(");
    std::size_t terminators = 0, labels = 0;
    for (char ch : plt) terminators += ch == '\x04';
    for (auto p = plt.find("LB"); p != std::string::npos; p = plt.find("LB", p + 1)) ++labels;
    EXPECT_EQ(terminators, labels + 1);  // the DT line and one per label
    EXPECT_EQ(plt.find('\x1b'), std::string::npos);
    std::string log;
    EXPECT_EQ(runCommand("cd " + shq(env.dir().string()) + " && hp2xx -q -m pbm -f l.pbm " +
                             shq(f.string()),
                         &log),
              0)
        << log;

    postscript(true);
    const fs::path g = plot("label.eps");
    ZGrHardcopy(g.string());
    ZGrUserUnits(0, 0, 1, 1);
    ZGrCharOut(0.2f, 0.5f, name);
    ZGrHardcopy("S");
    const std::string ps = readFile(g);
    EXPECT_EQ(ps.find('\x04'), std::string::npos);
    EXPECT_EQ(ps.find('\x1b'), std::string::npos);
    EXPECT_NE(ps.find("(ab\\004PD9999,9999;cd\\033.Ze\\(f\\)) sh"), std::string::npos);
    EXPECT_EQ(gsRun("-sDEVICE=bbox -dEPSCrop", g).find("Error"), std::string::npos);
}

// A title's runs of blanks are part of its text: PostScript shows them as
// the screen does (the file's line rule joins blanks only between the
// words of the language), also after escaped parentheses and backslashes.
TEST_F(EdgeHc, PostScriptStringsKeepTheirRunsOfBlanks) {
    postscript(true);
    const fs::path g = plot("blanks.eps");
    ZGrHardcopy(g.string());
    ZGrUserUnits(0, 0, 1, 1);
    ZGrCharOut(0.2f, 0.5f, "Fe   sextet  (B)   \\  x");
    ZGrHardcopy("S");
    const std::string ps = readFile(g);
    EXPECT_NE(ps.find("(Fe   sextet  \\(B\\)   \\\\  x) sh"), std::string::npos) << ps;
    EXPECT_EQ(gsRun("-sDEVICE=bbox -dEPSCrop", g).find("Error"), std::string::npos);
}

// The plot file name goes where " @ " asked for spooling; an "@" in a queue
// or host name before it stays as it is.
TEST_F(EdgeHc, SpoolCommandTakesTheFileNameAtTheSpacedAt) {
    postscript(false);
    const fs::path out = env.dir() / "printed.ps", args = env.dir() / "queue.txt";
    // The queue file's name reaches the spool command through the environment.
    ::setenv("ZORVA_TEST_QUEUE", args.c_str(), 1);
    ZGrHardcopy("sh -c 'echo \"$0\" > \"$ZORVA_TEST_QUEUE\"; cp \"$1\" \"$2\"' q@host @ " +
                out.string());
    ASSERT_EQ(IDEVSEL.IHCON, 1);
    ZGrLineSegment(0.1f, 0.1f, 0.5f, 0.5f);
    ZGrHardcopy("S");
    EXPECT_EQ(readFile(args), "q@host\n");
    EXPECT_EQ(readFile(out).rfind("%!PS-Adobe-3.0", 0), 0u);
}

// The hatch of a triangle with a corner far away is worked out from the
// near corners: in single precision from the far one, the scan line through
// the top corner lost its right end and ran to the left edge of the window.
TEST_F(RecordingTest, HatchOfATriangleReachingFarAwayStaysInsideIt) {
    // user units = device units, so that a scan line passes through the top
    // corner exactly (the screen's spacing at density 5 is 4 units)
    ZGrUserUnits(0, 0, IGRSTAT.DEVW, IGRSTAT.DEVH);
    const float ax = 450, ay = 80, cx = 530, cy = 360;
    for (float far : {1e30f, 1e20f, 1e12f}) {
        SCOPED_TRACE(far);
        opLog().clear();
        ZGrFillStyle(-1, 5, 3);  // horizontal hatch, no border
        ZGrTriangle(ax, ay, far, 160.0f, cx, cy);
        const auto lines = opsOf(1, GrOpLine);
        ASSERT_GT(lines.size(), 5u);
        bool top = false;
        for (const LoggedOp& l : lines) {
            const float y = l.RY[0];
            EXPECT_FLOAT_EQ(l.RY[1], y);
            // right of the edge from A to C, but for the truncation to pixels
            const float edge = ax + (y - ay) * (cx - ax) / (cy - ay);
            EXPECT_GE(std::min(l.RX[0], l.RX[1]), edge - 1.5f) << y;
            top = top || y == cy;
        }
        EXPECT_TRUE(top);
    }
}
