#include <algorithm>
#include <cmath>
#include <csignal>
#include <utility>

#include "screenlib/text/zscreenmode.h"
#include "shell/topmnu.h"
#include "plotscreen.h"
#include "screenlib/text/zstate.h"
#include "shell_fixture.h"
#include "tests/signalset.h"

class GraphicsShellTest : public ShellKeys {
protected:
    std::uint32_t px(int x, int y) { return host().framebuffer().at(x, y) & 0xFFFFFFu; }
    // A black pixel in column X between rows Y1 and Y2, or in row Y between columns.
    bool blackInColumn(int x, int y1, int y2) {
        for (int y = y1; y <= y2; ++y) {
            if (px(x, y) == 0) return true;
        }
        return false;
    }
    bool blackInRow(int y, int x1, int x2) {
        for (int x = x1; x <= x2; ++x) {
            if (px(x, y) == 0) return true;
        }
        return false;
    }
};

TEST_F(GraphicsShellTest, OpensGraphicsWithTheLayoutSize) {
    startScreens(true);
    EXPECT_TRUE(SWITCH.GROPEN);
    // The size the library gave (the layout asks 1200 x 800; the window fits the screen).
    EXPECT_EQ(TXTSCR.XPIXELS, host().framebuffer().width);
    EXPECT_EQ(TXTSCR.YPIXELS, host().framebuffer().height);
    EXPECT_GT(TXTSCR.XPIXELS, 1);
    EXPECT_EQ(TXTSCR.ROWS, ZScreenQuery(3));
    EXPECT_EQ(TXTSCR.COLUMNS, ZScreenQuery(2));
    EXPECT_EQ(TXTSCR.LSTBOT, TXTSCR.ROWS - 1);
    EXPECT_EQ(TXTSCR.LSTCOL, static_cast<int>(std::lround(TXTSCR.COLUMNS * 0.83f)) + 2);
    EXPECT_EQ(PLTFNT.IFONT, 4);
    EXPECT_EQ(PLTFNT.FONTS(4).trimmed(), "complexg.chr");
    EXPECT_FLOAT_EQ(PLTFNT.CHWID, 0.7f);
    // The light grey background.
    EXPECT_EQ(px(600, 500), 0xBFBFBFu);
    // Leaving graphics for a text dialog, once.
    ENDGR();
    EXPECT_FALSE(SWITCH.GROPEN);
    EXPECT_EQ(ZScreenQuery(2), 80);
    EXPECT_EQ(ZScreenQuery(3), 25);
    ENDGR();
    EXPECT_EQ(ZScreenQuery(3), 25);
    INTGRA();
    EXPECT_TRUE(SWITCH.GROPEN);
}

TEST_F(GraphicsShellTest, LineUnderTheBarAndOutlineOfADropDown) {
    ZStateReset();
    resetAll();
    startScreens(true);
    press({'f'});
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    const int h = TXTSCR.YPIXELS, w = TXTSCR.XPIXELS;
    const double cellW = double(w) / TXTSCR.COLUMNS, cellH = double(h) / TXTSCR.ROWS;
    // The line under row 1, right of the bar's items.
    const int yLine = static_cast<int>(1.01 * cellH);
    EXPECT_TRUE(blackInColumn(w - 20, yLine - 2, yLine + 2));
    // The drop-down's left edge, beside the third item.
    const int xLeft = static_cast<int>((10 - 1) * cellW);
    const int yItem = static_cast<int>(3.5 * cellH);
    EXPECT_TRUE(blackInRow(yItem, xLeft - 4, xLeft + 2));
    // Nothing drawn there before the drop-down opened: the same place on a fresh screen is grey.
    ZStateReset();
    resetAll();
    startScreens(true);
    EXPECT_FALSE(blackInRow(yItem, xLeft - 4, xLeft + 2));
    // In the UNIX mode neither line is drawn.
    ZStateReset();
    resetAll();
    startScreens(true);
    SWITCH.SYSTEM = true;
    press({'f'});
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    EXPECT_FALSE(blackInColumn(w - 20, yLine - 2, yLine + 2));
    EXPECT_FALSE(blackInRow(yItem, xLeft - 4, xLeft + 2));
}

TEST_F(GraphicsShellTest, WholeRunWithGraphics) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    enter();
    type("fxy");
    EXPECT_EQ(ZORVA4(), 0);
}

// The graphics window resized by the user: the menu loop draws the plot and
// the list again at the new size (no black window until Alt+R).
TEST_F(GraphicsShellTest, ResizedWindowIsDrawnAgain) {
    ZStateReset();
    resetAll();
    startScreens(true);
    SPCLST.NSPEC = 1;
    SPCLST.SPNAME(1) = "one.b";
    SPCLST.ICUR = 1;
    HostEvent r;
    r.kind = HostEvent::Resize;
    r.x = 1000;
    r.y = 600;
    host().push(r);
    EXPECT_TRUE(runDry([] { TOPMNU(); }));
    const Framebuffer& fb = host().framebuffer();
    ASSERT_LE(fb.width, 1000);  // whole cells of the new size
    ASSERT_LE(fb.height, 600);
    ASSERT_GT(fb.height, 500);
    int grey = 0;
    for (std::uint32_t p : fb.px) grey += (p & 0xFFFFFFu) == 0xBFBFBFu;
    EXPECT_GT(grey, int(fb.px.size()) / 2) << "the background is drawn again";
    EXPECT_EQ(trimmed(row(TXTSCR.LSTTOP + 1, TXTSCR.LSTCOL, TXTSCR.COLUMNS)), "@one.b");
}

// A window resized smaller and larger, and Alt+R after it: the text rows and
// columns, the list panel's column and the graphics device follow the new
// size before the redraw, so that the list starts right of the plot box, the
// information panel lies below the X-axis title and the box's right frame
// line is drawn whole.
TEST_F(GraphicsShellTest, ResizeRecountsRowsColumnsListAndPlotArea) {
    ZStateReset();
    resetAll();
    startScreens(true);
    plotscreen::fillEntry(1, 512);
    SPCLST.SPNAME(1) = "one.b";
    SPCLST.NSPEC = 1;
    SPCLST.ICUR = 1;
    SWITCH.SHOPAN = true;
    for (auto [w, h] : {std::pair{640, 500}, std::pair{800, 600}, std::pair{1500, 1000},
                        std::pair{1024, 768}}) {
        for (bool altR : {false, true}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (altR ? " Alt+R" : ""));
            if (altR) {
                key('R', 0, kModAlt);
            } else {
                HostEvent r;
                r.kind = HostEvent::Resize;
                r.x = w;
                r.y = h;
                host().push(r);
            }
            EXPECT_TRUE(runDry([] { TOPMNU(); }));
            const Framebuffer& fb = host().framebuffer();
            const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
            ASSERT_GT(cw, 0);
            EXPECT_EQ(TXTSCR.COLUMNS, fb.width / cw);
            EXPECT_EQ(TXTSCR.ROWS, fb.height / ch);
            EXPECT_EQ(IGRSTAT.IDEVW, fb.width);
            EXPECT_EQ(IGRSTAT.IDEVH, fb.height);
            // The list's first column lies right of the plot box.
            EXPECT_GE((TXTSCR.LSTCOL - 1) * cw, int(PLTLAY.BOX_URX * real(fb.width)));
            EXPECT_EQ(trimmed(row(TXTSCR.LSTTOP + 1, TXTSCR.LSTCOL, TXTSCR.COLUMNS)), "@one.b");
            // The axis box's right frame line, whole from its bottom to its top.
            const int xr = int(std::lround(PLTLAY.AXAREA(3) * real(fb.width)));
            const int ytop = fb.height - 1 - int(PLTLAY.AXAREA(4) * real(fb.height));
            const int ybot = fb.height - 1 - int(PLTLAY.AXAREA(2) * real(fb.height));
            int whole = 0;
            for (int x = xr - 2; x <= xr + 2; ++x) {
                int n = 0;
                for (int y = ytop + 2; y <= ybot - 2; ++y) n += px(x, y) == 0;
                whole = std::max(whole, n);
            }
            EXPECT_GE(whole, ybot - ytop - 4) << "right frame line at x " << xr;
            // The information panel's rows lie below the plot box (and so
            // below the X-axis title in it).
            EXPECT_GE((TXTSCR.ROWS - 3) * ch, fb.height - 1 - int(PLTLAY.BOX_LLY * real(fb.height)));
        }
    }
}
