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
