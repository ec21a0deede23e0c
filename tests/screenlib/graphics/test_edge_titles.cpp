// Titles in hardware characters whose cells reach past the edge of the
// graphics area, as the fit display's turned Y title does at 1.5 % of the
// width: every character the screen shows reaches every paper device, at
// every window size, and each device cuts it at the area's edge.
#include <sstream>
#include <string>
#include <vector>

#include "hcfixture.h"
#include "screenlib/graphics/zgrhpgl.h"
#include "screenlib/graphics/zgrpostscript.h"
#include "screenlib/text/zstate.h"

namespace {

const char kYTitle[] = "Absorption [%]";
const char kMain[] = "Fit of sample A";
const char kDate[] = "December 13, 2026 12:00";

// The fit display's titles in the area (X1, 0) .. (1, 1) of a window W x H:
// the Y title turned a quarter, one character at a time from 1.5 % of the
// width in, a main title at the top left, the date at the bottom right.
void drawTitles(float x1) {
    ZGrArea(x1, 0.0f, 1.0f, 1.0f);
    ZGrUserUnits(0, 0, 1, 1);
    ZGrCharSet("H");
    ZGrCharSize(1.0f, 1.0f);
    ZGrCharJustify("Left");
    ZGrCharAngle(90.0f);
    ZGrMoveAbs(0.015f, 0.3f);
    for (const char* c = kYTitle; *c; ++c) ZGrCharOutCurrent(std::string_view(c, 1));
    ZGrCharAngle(0.0f);
    ZGrCharSize(0.8f, 0.8f);
    ZGrCharOut(0.1f, 0.95f, kMain);
    ZGrCharJustify("Right");
    ZGrCharOut(1.0f, 0.02f, kDate);
    // Wholly outside the area: nothing of it reaches any device.
    ZGrCharJustify("Left");
    ZGrCharOut(-0.5f, 0.5f, "gone");
}

struct WindowSize {
    int w, h;
};
const WindowSize kSizes[] = {{640, 480},  {800, 600},   {1020, 810}, {1024, 768},
                             {1280, 1024}, {1920, 1080}, {600, 800},  {333, 777}};

// The text the plot file labels, in the order written: LB labels of HP-GL
// (up to the terminator), shown strings of PostScript (lines "(...) sh").
std::string labelled(const std::string& file, bool hpgl) {
    std::string all;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (hpgl) {
            if (line.rfind("LB", 0) == 0) all += line.substr(2, line.find('\x04') - 2);
        } else if (line.size() >= 5 && line[0] == '(' && line.compare(line.size() - 4, 4, ") sh") == 0) {
            all += line.substr(1, line.size() - 5);
        }
    }
    return all;
}

}  // namespace

TEST(EdgeTitles, EveryTitleCharacterReachesEveryPaperDeviceAtEveryWindowSize) {
    TempDirEnv env;
    const std::string expect = std::string(kYTitle) + kMain + kDate;
    for (const WindowSize& ws : kSizes) {
        for (int device = 0; device < 3; ++device) {  // HP-GL, PostScript page, EPSF
            const std::string what = std::to_string(ws.w) + "x" + std::to_string(ws.h) +
                                     (device == 0 ? " HP-GL" : device == 1 ? " PostScript" : " EPSF");
            HeadlessHost host(ws.w, ws.h);
            setHost(&host);
            resetGraphics();
            IPRNMODEL = GrPrinterModel{};
            IHCTEXT = GrHardcopyTexts{};
            ZGrHardcopySelect(0, 0, 0);
            ZGrHardcopyTempName();
            ZGrSetHardcopyDispatch(device == 0 ? ZGrHpglDriver : ZGrPostScriptDriver);
            gZGeo.mode(2, 2) = 80;
            gZGeo.mode(3, 2) = 25;
            gZGeo.mode(4, 2) = gZGeo.mode(7, 2) = ws.w;
            gZGeo.mode(5, 2) = gZGeo.mode(8, 2) = ws.h;
            ZGrInit("G");
            ZGrHardcopyOption(14, 1);  // the device's own characters, as the program prints
            if (device == 2) ZGrHardcopyOption(22, 1);
            const fs::path file = env.dir() / (device == 0 ? "titles.plt" : "titles.ps");
            ZGrHardcopy(file.string());
            ASSERT_EQ(IDEVSEL.IHCON, 1) << what;
            drawTitles(0.0f);
            ZGrHardcopy("S");
            const std::string text = readFile(file);
            EXPECT_EQ(labelled(text, device == 0), expect) << what;
            if (ws.w == 1020 && device == 0) {
                std::error_code ec;
                fs::copy_file(file, fs::path(ZORVA_BINARY_DIR) / "edge_titles_1020x810.plt",
                              fs::copy_options::overwrite_existing, ec);
            }
            // The turned title's first cell reaches past the area's left
            // edge when 1.5 % of the width is less than half a character
            // height (a 25th of the height).
            if (device == 2 && 0.015 * ws.w < ws.h / 50.0) {
                // The turned title's first character is cut by a clip path of its own.
                const std::size_t show = text.find("(A) sh");
                ASSERT_NE(show, std::string::npos) << what;
                const std::size_t save = text.rfind("gsave", show);
                ASSERT_NE(save, std::string::npos) << what;
                EXPECT_NE(text.substr(save, show - save).find("clip"), std::string::npos) << what;
                EXPECT_NE(text.find("grestore", show), std::string::npos) << what;
            }
            resetGraphics();
            setHost(nullptr);
        }
    }
}

// On the screen a hardware character partly outside the area is cut at the
// area's edge: its inside part shows, nothing lands beyond the edge.
TEST_F(ScreenTest, HardwareTextIsCutAtTheAreaEdgeOnTheScreen) {
    for (const WindowSize& ws : kSizes) {
        HeadlessHost sized(ws.w, ws.h);
        setHost(&sized);
        resetGraphics();
        gZGeo.mode(2, 2) = 80;
        gZGeo.mode(3, 2) = 25;
        gZGeo.mode(4, 2) = gZGeo.mode(7, 2) = ws.w;
        gZGeo.mode(5, 2) = gZGeo.mode(8, 2) = ws.h;
        ZGrInit("G");
        Framebuffer& f = sized.framebuffer();
        const std::uint32_t bg = f.at(0, 0);
        drawTitles(0.2f);
        const int edge = IGRSTAT.ICLPX1;
        long left = 0, column = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                if (f.at(x, y) == bg) continue;
                if (x < edge) ++left;
                // The title's column: up to a character height beyond 1.5 %
                // of the width, from 30 % to 90 % of the height up.
                if (x >= edge && x < edge + int(0.015f * IGRSTAT.AREADW) + f.height / 25 &&
                    y > f.height / 10 && y < f.height * 7 / 10)
                    ++column;
            }
        const std::string what = std::to_string(ws.w) + "x" + std::to_string(ws.h);
        EXPECT_EQ(left, 0) << what << ": ink left of the area";
        EXPECT_GT(column, 30) << what << ": the turned title does not show";
        resetGraphics();
        setHost(&host);
    }
}

namespace {
// The screen driver, with the place of each hardware text run noted: the
// middle of its left end and its advance, as the core sends them to every
// device.
struct TextRun {
    double mx, my, ax, ay;
};
std::vector<TextRun>& textRuns() {
    static std::vector<TextRun> r;
    return r;
}
void screenNotingText(int op) {
    if (op == GrOpText)
        textRuns().push_back({IGROPND.RX(1), IGROPND.RY(1), IGRTEXT.TXADVX, IGRTEXT.TXADVY});
    ZGrScreenDriver(op);
}
}  // namespace

// A hardware character turned 0, 90, 180 or 270 degrees, in the middle of
// the area and across each of its edges: its cell on the screen (unturned
// glyphs) is centred where the paper's turned cell is, half an advance
// along the baseline from the middle of the run's left end.  The ink the
// screen shows is the unturned character's ink around that centre, cut at
// the area: a character across any edge shows its inside part there, as
// paper shows it.
TEST_F(ScreenTest, TurnedHardwareTextSitsWhereThePaperPutsIt) {
    ZGrSetScreenDriver(screenNotingText);
    ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
    ZGrUserUnits(0, 0, 1, 1);
    ZGrCharSet("H");
    ZGrCharSize(2.0f, 2.0f);
    ZGrCharJustify("Left");
    const GrState& s = IGRSTAT;
    Framebuffer& f = fb();
    // Ink of the character drawn, as a box in pixels counted from the bottom.
    struct Box {
        int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
        bool empty() const { return x2 < 0; }
    };
    auto draw = [&](float angle, float x, float y, double& cx, double& cy) {
        const std::uint32_t bg = f.at(0, 0);
        std::fill(f.px.begin(), f.px.end(), bg);
        textRuns().clear();
        ZGrCharAngle(angle);
        ZGrCharOut(x, y, "H");
        Box b;
        for (int yy = 0; yy < f.height; ++yy)
            for (int xx = 0; xx < f.width; ++xx)
                if (at(xx, yy) != bg) {
                    b.x1 = std::min(b.x1, xx), b.x2 = std::max(b.x2, xx);
                    b.y1 = std::min(b.y1, yy), b.y2 = std::max(b.y2, yy);
                }
        cx = cy = 0;
        if (!textRuns().empty()) {
            const TextRun& r = textRuns().back();
            cx = r.mx + 0.5 * r.ax;
            cy = r.my + 0.5 * r.ay;
        }
        return b;
    };
    // The glyph's ink around its cell centre, unturned, in the middle.
    double c0x, c0y;
    const Box mid = draw(0.0f, 0.5f, 0.5f, c0x, c0y);
    ASSERT_FALSE(mid.empty());
    const double l = mid.x1 - c0x, r = mid.x2 + 1 - c0x, b = mid.y1 - c0y, t = mid.y2 + 1 - c0y;
    for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
        // Positions that put the cell's centre in the middle, on each edge.
        for (int where = 0; where < 5; ++where) {
            const std::string what =
                std::to_string(int(angle)) + " degrees, " +
                (where == 0 ? "middle" : where == 1 ? "right" : where == 2 ? "top" : where == 3 ? "left" : "bottom");
            // First find where the core puts the cell for a trial position,
            // then shift the position so that the centre lands there.
            double cx, cy;
            draw(angle, 0.5f, 0.5f, cx, cy);
            const double want_x = where == 1 ? s.CLIPX2 : where == 3 ? s.CLIPX1 : 0.5 * (s.CLIPX1 + s.CLIPX2);
            const double want_y = where == 2 ? s.CLIPY2 : where == 4 ? s.CLIPY1 : 0.5 * (s.CLIPY1 + s.CLIPY2);
            const float ux = float(0.5 + (want_x - cx) / s.UXSCAL), uy = float(0.5 + (want_y - cy) / s.UYSCAL);
            const Box got = draw(angle, ux, uy, cx, cy);
            ASSERT_NEAR(cx, want_x, 0.01) << what;
            // The ink expected: the unturned glyph's ink around the centre,
            // cut to the clip rectangle's pixels.
            const int ex1 = std::max(int(std::floor(cx + l + 0.5)), s.ICLPX1);
            const int ex2 = std::min(int(std::floor(cx + r - 0.5)), s.ICLPX2);
            const int ey1 = std::max(int(std::floor(cy + b + 0.5)), s.ICLPY1);
            const int ey2 = std::min(int(std::floor(cy + t - 0.5)), s.ICLPY2);
            ASSERT_FALSE(got.empty()) << what << ": nothing shows";
            EXPECT_NEAR(got.x1, ex1, 1) << what;
            EXPECT_NEAR(got.x2, ex2, 1) << what;
            EXPECT_NEAR(got.y1, ey1, 1) << what;
            EXPECT_NEAR(got.y2, ey2, 1) << what;
        }
    }
    ZGrSetScreenDriver(nullptr);
}
