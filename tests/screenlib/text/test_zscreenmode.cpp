// Display modes, screen queries and titles; text, frames and menus over the
// graphics display.
#include "screenlib/text/zmenu.h"
#include "screenlib/text/zmouse.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/zwin.h"
#include "ztext_fixture.h"

TEST_F(ZTextTest, ChoosingATextMode) {
    struct Case {
        int cols, rows, colours, mode, got_cols;
    } cases[] = {
        {80, 30, 16, 0, 80},                           // mode 0 meets the column target exactly
        {132, 25, 16, 1, 132}, {100, 25, 16, 1, 132},  // both miss; only the larger reaches it
        {80, 25, 16, 0, 80},   {40, 25, 16, 0, 80},    // both reach: the smaller wins
    };
    for (const Case& c : cases) {
        ZScreenModeSet("T", c.cols, c.rows, c.colours);
        EXPECT_EQ(ZScreenQuery(1), c.mode) << c.cols;
        EXPECT_EQ(ZScreenQuery(2), c.got_cols);
        EXPECT_EQ(ZScreenQuery(3), 25);
    }
    ZScreenModeSet("T");
    EXPECT_EQ(ZScreenQuery(1), 0);
    EXPECT_EQ(ZScreenQuery(6), 2);
    EXPECT_EQ(ZScreenQuery(7), 1280);
    EXPECT_EQ(ZScreenQuery(8), 1024);
    EXPECT_EQ(ZScreenQuery(55), 0);
}

TEST_F(ZTextTest, SwitchClearsTheScreenAndUnknownModesReportError41) {
    ZTextWriteAt(5, 5, "text");
    ZTextCursorMove(9, 9);
    gZError.last = 0;
    ZScreenModeN(3);
    EXPECT_EQ(gZError.last, 41);
    EXPECT_EQ(ZScreenQuery(1), 0);
    EXPECT_EQ(row(5, 5, 8), "    ");
    EXPECT_EQ(ZTextCursorQuery(1), 1);
    EXPECT_EQ(ZTextCursorQuery(2), 1);
    // A text mode with a table option: options 10 and 11 resize mode 1.
    gZOptTab.cur(10) = 100;
    gZOptTab.cur(11) = 40;
    ZTextDriverCall(1);
    ZScreenModeN(1);
    EXPECT_EQ(ZScreenQuery(2), 100);
    EXPECT_EQ(ZScreenQuery(3), 40);
}

TEST_F(ZTextTest, TitlesWaitForTheirDisplay) {
    ZScreenModeSet("G", 800, 600, 256);
    EXPECT_EQ(ZScreenQuery(1), 2);
    const std::size_t n = host().titles.size();
    ZScreenTitle("T", "My text title");
    EXPECT_EQ(host().titles.size(), n);
    ZScreenTitle("g", "My plot");
    EXPECT_EQ(host().titles.back(), "My plot");
    ZScreenModeSet("T", 80, 25, 16);
    EXPECT_EQ(host().titles.back(), "My text title");
}

TEST_F(ZTextTest, TextAndFramesOverTheGraphicsDisplay) {
    gHostRequest.pixelh = -800;
    gHostRequest.pixelv = -600;
    ZTextDriverCall(1);
    ZScreenModeSet("G", 800, 600, 256);
    ASSERT_EQ(gZGeo.kind, 3);
    EXPECT_EQ(ZScreenQuery(3), 30);
    EXPECT_EQ(ZScreenQuery(4), 800);
    EXPECT_EQ(ZScreenQuery(5), 600);
    // A plot pixel that the frame's pop-up covers.
    Framebuffer& f = host().framebuffer();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) f.at(x, y) = 0x102030u + std::uint32_t(x % 7);
    const std::vector<std::uint32_t> plot = f.px;
    ZWinOptions("FPC");
    ZWinOpenTitled(11, 6, 20, 5, "Over");
    // The frame is a line along the cell edges: left edge of column 10 is pixel 90.
    EXPECT_EQ(f.at(90, 6 * 20 - 20 + 30), 0xFFFFFFu);
    EXPECT_EQ(ZTextRowText(5, 10, 31).find("Over") != std::string::npos, true);
    ZWinClose(1);
    EXPECT_EQ(f.px, plot);

    // A menu over graphics saves and restores the pixels it covers.
    ZWinMode("On");
    std::vector<FText<6>> items = {FText<6>("one"), FText<6>("two")};
    host().pressKey(VK::Down);
    host().pressKey(VK::Return, 13);
    EXPECT_EQ(ZMenuSelect(items.data(), 2, 30, 10, "M", 2, 1, 1), 2);
    EXPECT_EQ(f.px, plot);
}

TEST_F(ZTextTest, LocatorWait) {
    // Cell locator with limits columns 10-20, rows 5-8.
    gZIn.locator_kind = 0;
    gZIn.loc_c1 = 10;
    gZIn.loc_c2 = 20;
    gZIn.loc_r1 = 5;
    gZIn.loc_r2 = 8;
    gZIn.event_flags |= 1 | 64;
    ZMouseDriverCall(9);
    const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
    auto at = [&](int c, int r) { return std::pair<int, int>{(c - 1) * cw + 1, (r - 1) * ch + 1}; };

    gZIn.pos_col = 15;
    gZIn.pos_row = 6;
    auto [ox, oy] = at(40, 20);
    host().click(ox, oy, 1);  // left press outside: result 0, old position
    ZMouseDriverCall(5);
    EXPECT_EQ(gZIn.wait_result, 0);
    EXPECT_EQ(gZIn.pos_col, 15);
    EXPECT_EQ(gZIn.pos_row, 6);

    host().click(ox, oy, 2);  // middle press outside: result 2, new position
    ZMouseDriverCall(5);
    EXPECT_EQ(gZIn.wait_result, 2);
    EXPECT_EQ(gZIn.pos_col, 40);
    EXPECT_EQ(gZIn.pos_row, 20);

    auto [ix, iy] = at(12, 7);
    host().moveMouse(ix, iy);
    host().pressKey(VK::Escape, 27);  // Esc with the pointer inside
    ZMouseDriverCall(5);
    EXPECT_EQ(gZIn.wait_result, -27);
    EXPECT_EQ(gZIn.pos_col, 12);

    host().click(ix, iy, 1);  // a press inside
    ZMouseDriverCall(5);
    EXPECT_EQ(gZIn.wait_result, 1);

    host().requestClose();
    ZMouseDriverCall(5);
    EXPECT_EQ(gZIn.wait_result, -260);

    // Op 13 acts as op 1: the host mask returns to the mask of op 9.
    gHostWin.event_mask = 0;
    ZMouseDriverCall(13);
    EXPECT_EQ(gHostWin.event_mask, gZIn.driver_mask);
}

TEST_F(ZTextTest, NoMouseLeavesTheEventMaskAtZero) {
    ZStateReset();
    gZConfig.mouse = 1;
    ZLibTerminalSetup(0);
    EXPECT_EQ(gHostWin.event_mask, 0);
    host().click(5, 5);
    int k = 0;
    ZKeyPoll(k);
    EXPECT_EQ(k, kZEventNone);
}

TEST_F(ZTextTest, ScrollMarksOverGraphicsAreDrawnWithLines) {
    gHostRequest.pixelh = -800;
    gHostRequest.pixelv = -600;
    ZTextDriverCall(1);
    ZScreenModeSet("G", 800, 600, 256);
    ZWinMode("Off");
    std::vector<FText<6>> items;
    for (int i = 1; i <= 10; ++i) items.emplace_back("it" + std::to_string(i));
    auto inkIn = [&](int row) {
        const Framebuffer& f = host().framebuffer();
        for (int y = (row - 1) * 20 + 2; y < row * 20 - 2; ++y)
            for (int x = 372; x <= 377; ++x)  // inside the mark cell, column 38
                if (f.at(x, y) == 0xFFFFFFu) return true;
        return false;
    };
    host().pressKey(VK::Return, 13);
    EXPECT_EQ(ZMenuSelect(items.data(), 10, 30, 10, " ", 3, 1, 1), 1);
    EXPECT_FALSE(inkIn(10));  // nothing above
    EXPECT_TRUE(inkIn(12));   // more below
    host().pressKey(VK::End);
    host().pressKey(VK::Return, 13);
    EXPECT_EQ(ZMenuSelect(items.data(), 10, 30, 10, " ", 3, 1, 1), 10);
    EXPECT_TRUE(inkIn(10));
    EXPECT_FALSE(inkIn(12));
}
