// Text screen driver ops seen in the framebuffer.
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/zwin.h"
#include "ztext_fixture.h"

namespace {

// True when the cell shows ink (the placeholder glyph's middle row differs from the background).
bool inked(HeadlessHost& h, int c, int r) {
    const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
    const Framebuffer& f = h.framebuffer();
    const std::uint32_t bg = f.at((c - 1) * cw, (r - 1) * ch);
    for (int y = (r - 1) * ch; y < r * ch; ++y)
        for (int x = (c - 1) * cw; x < c * cw; ++x)
            if (f.at(x, y) != bg) return true;
    return false;
}

}  // namespace

TEST_F(ZTextTest, WriteDownAndNegativeCounts) {
    gZTx.work = "ABC";
    gZTx.cur_col = 5;
    gZTx.cur_row = 3;
    gZTx.a(5) = 3;
    ZTextDriverCall(17);
    EXPECT_TRUE(inked(host(), 5, 3));
    EXPECT_TRUE(inked(host(), 5, 4));
    EXPECT_TRUE(inked(host(), 5, 5));
    EXPECT_FALSE(inked(host(), 6, 3));
    EXPECT_FALSE(inked(host(), 5, 6));
    const std::vector<std::uint32_t> px = host().framebuffer().px;
    gZTx.cur_col = 20;
    gZTx.a(5) = -4;
    ZTextDriverCall(18);
    EXPECT_EQ(host().framebuffer().px, px);
}

TEST_F(ZTextTest, WindowAreaRestoreAfterAResizeKeepsCellsButNotPixels) {
    gHostRequest.pixelh = -800;
    gHostRequest.pixelv = -600;
    ZTextDriverCall(1);
    ZScreenModeSet("G", 800, 600, 256);
    ZTextWriteAt(12, 7, "under");
    ZWinOptions("FPC");
    ZWinOpen(10, 6, 20, 4);
    ZWinWriteAt(1, 1, "window");
    // The window is resized while the pop-up is open.
    gZIn.event_flags |= 32;
    ZMouseDriverCall(9);
    HostEvent r;
    r.kind = HostEvent::Resize;
    r.x = 960;
    r.y = 600;
    host().push(r);
    EXPECT_EQ(readKey(), 259);
    const std::vector<std::uint32_t> px = host().framebuffer().px;
    ZWinClose(1);
    EXPECT_EQ(row(7, 12, 16), "under");      // cells restored
    EXPECT_EQ(host().framebuffer().px, px);  // pixels left for the caller to redraw
}

TEST_F(ZTextTest, HighlightStyles) {
    ZTextColourNames("WHITE", "BLACK");
    ZTextHighlightColours("BOLD", "YELLOW");
    ZTextHighlightOn();
    EXPECT_EQ(gZScr.cur_colour & 15, 6);
    EXPECT_EQ(gZScr.cur_attr & 2, 2);
    EXPECT_EQ(gHostText.fg, 14);  // bold yellow shows bright
    ZTextHighlightOff();
    EXPECT_EQ(gZScr.cur_colour, 7);
    EXPECT_EQ(gZScr.cur_attr, 0);
    ZTextHighlightColours(" ", " ");
    ZTextHighlightOn();
    EXPECT_EQ(gZScr.cur_attr & 16, 16);
    ZTextHighlightOff();
    ZTextHighlightColours("WHITE", "RED");
    ZTextHighlightOn();
    EXPECT_EQ(gZScr.cur_colour, 7 + 16 * 4);
    ZTextHighlightOff();
    EXPECT_EQ(gZScr.cur_colour, 7);
}

TEST_F(ZTextTest, CursorDrawnTwiceIsRemoved) {
    ZTextWriteAt(4, 4, "A");
    const std::vector<std::uint32_t> px = host().framebuffer().px;
    ZTextCursorMove(4, 4);
    ZTextDriverCall(22);
    EXPECT_NE(host().framebuffer().px, px);
    EXPECT_EQ(gHostText.cursor_visible, 1);
    ZTextDriverCall(22);
    EXPECT_EQ(host().framebuffer().px, px);
    EXPECT_EQ(gHostText.cursor_visible, 0);
}

// The area save slot (op 15) keeps the cells from the save to the restore;
// ZStateReset empties it, so that a restore after a fresh start puts back
// nothing from before it.
TEST_F(ZTextTest, AreaSaveSlotKeepsCellsUntilTheReset) {
    auto area = [](int restore) {
        gZTx.a(1) = 3;
        gZTx.a(2) = 2;
        gZTx.a(3) = 9;
        gZTx.a(4) = 3;
        gZTx.a(5) = restore;
        ZTextDriverCall(15);
    };
    ZTextWriteAt(3, 2, "before");
    area(0);
    ZTextWriteAt(3, 2, "AFTER!");
    area(1);
    EXPECT_EQ(row(2, 3, 8), "before");
    area(0);
    ZStateReset();
    ZLibTerminalSetup(0);
    ZScreenTextMode(2);
    ZTextWriteAt(3, 2, "fresh!");
    area(1);
    EXPECT_EQ(row(2, 3, 8), "fresh!");
}
