// The host window: opening, failure, sizes, titles, timed waits.
#include "screenlib/text/zgraphics_seam.h"
#include "screenlib/text/ztextdriver.h"
#include "ztext_fixture.h"

TEST_F(ZTextTest, TextWindowOpensAtItsFirstPositionWithCellsByScreenWidth) {
    // 1280-pixel screen, no TEXTFONT: 12 x 16 cells, 80 x 25 cells.
    EXPECT_EQ(gHostHandles.cell_w, 12);
    EXPECT_EQ(gHostHandles.cell_h, 16);
    EXPECT_EQ(host().framebuffer().width, 960);
    EXPECT_EQ(host().framebuffer().height, 400);
    EXPECT_EQ(host().win_x, 40);
    EXPECT_EQ(host().win_y, 40);
    ASSERT_FALSE(host().titles.empty());
    EXPECT_EQ(host().titles.back(), "ZSCREEN Text window");
    EXPECT_EQ(gHostWin.window_state, 2);
}

TEST(ZHostWindow, CellSizeByScreenWidthAndAcceptedSizes) {
    struct Case {
        int screen_w, want_w, want_h, got_w, got_h;
    } cases[] = {
        {800, 9, 15, 8, 12},  // not an accepted size: by the screen width
        {640, 0, 0, 6, 8},   {1024, 0, 0, 12, 16}, {1024, 10, 18, 10, 18},  // accepted sizes stay
        {1024, 4, 6, 4, 6},
    };
    for (const Case& c : cases) {
        ScopedHeadlessHost s(c.screen_w, 1024);
        ZStateReset();
        int w = 80, h = 25, cw = c.want_w, ch = c.want_h;
        ZHostOpenWindow(0, w, h, cw, ch, 80, 25, 40, 40, 256, 1, 0, 0);
        EXPECT_EQ(cw, c.got_w);
        EXPECT_EQ(ch, c.got_h);
        EXPECT_EQ(s.host.framebuffer().width, std::min(80 * c.got_w, c.screen_w));
        ZStateReset();
    }
}

TEST(ZHostWindow, FailedCreationEndsWithAMessageAndNonZeroCode) {
    ScopedHeadlessHost s;
    ZStateReset();
    s.host.fail_create = true;
    int w = 80, h = 25, cw = 0, ch = 0;
    try {
        ZHostOpenWindow(0, w, h, cw, ch, 80, 25, 40, 40, 256, 1, 0, 0);
        FAIL() << "no process end";
    } catch (const HostExit& e) {
        EXPECT_NE(e.code, 0);
    }
    ASSERT_EQ(s.host.message_boxes.size(), 1u);
    EXPECT_EQ(s.host.message_boxes[0], "ZSCREEN Window: Failed to create window - aborting.");
    ZStateReset();
}

TEST(ZHostWindow, TinyGraphicsWindowGetsCellsOfAtLeastOnePixel) {
    ScopedHeadlessHost s;
    ZStateReset();
    // A configured 40 x 20 pixel window for an 80 x 30 text grid.
    int w = 40, h = 20, cw = 0, ch = 0;
    ZHostOpenWindow(1, w, h, cw, ch, 80, 30, -1, -1, 256, 1, 0, 0);
    EXPECT_GE(cw, 1);
    EXPECT_GE(ch, 1);
    EXPECT_GE(gHostHandles.host_cols, 80);
    EXPECT_GE(gHostHandles.host_rows, 30);
    EXPECT_EQ(s.host.framebuffer().width, w);
    EXPECT_EQ(w, gHostHandles.host_cols * cw);
    // Writing into the last cell stays inside the framebuffer.
    const unsigned char x = 'X';
    ZHostDrawText(80, 30, &x, 1);
    ZStateReset();
}

TEST_F(ZTextTest, GraphicsWindowCellsAndResize) {
    gHostRequest.pixelh = -800;
    gHostRequest.pixelv = -600;
    ZTextDriverCall(1);
    ZScreenModeN(2);
    EXPECT_EQ(gZGeo.cols, 80);
    EXPECT_EQ(gZGeo.rows, 30);
    EXPECT_EQ(gHostHandles.cell_w, 10);
    EXPECT_EQ(gHostHandles.cell_h, 20);
    EXPECT_EQ(host().framebuffer().width, 800);
    EXPECT_EQ(host().titles.back(), "ZSCREEN Graphics window");
    // The user makes the window larger: cells grow, the program gets 259.
    gZIn.event_flags |= 32;
    ZMouseDriverCall(9);
    HostEvent r;
    r.kind = HostEvent::Resize;
    r.x = 965;
    r.y = 605;
    host().push(r);
    EXPECT_EQ(readKey(), 259);
    EXPECT_EQ(gHostHandles.cell_w, 12);
    EXPECT_EQ(gHostHandles.cell_h, 20);
    EXPECT_EQ(host().framebuffer().width, 960);
    EXPECT_EQ(ZScreenQuery(4), 960);
    EXPECT_EQ(ZScreenQuery(2), 80);
}

TEST_F(ZTextTest, TextWindowKeepsItsSizeWhenDragged) {
    const int w0 = host().framebuffer().width, h0 = host().framebuffer().height;
    HostEvent r;
    r.kind = HostEvent::Resize;
    r.x = w0 + 100;
    r.y = h0 - 50;
    host().push(r);
    int code = 0;
    ZHostEventPoll(code);
    EXPECT_EQ(host().framebuffer().width, w0);
    EXPECT_EQ(host().framebuffer().height, h0);
}

TEST_F(ZTextTest, TimedWaitRunsOnTheHostClockAndQueuesKeys) {
    const std::uint32_t t0 = host().ticks();
    host().typeText("a");
    ZHostTimerWait(150);  // 1.5 s
    EXPECT_GE(host().ticks() - t0, 1500u);
    EXPECT_EQ(readKey(), 'a');
}

TEST_F(ZTextTest, PollWithAKeyWaitingLeavesItQueued) {
    host().typeText("k");
    int code = 1;
    ZHostEventPoll(code);
    EXPECT_EQ(code, 0);
    ZHostEventPoll(code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readKey(), 'k');
}

// A configured position never puts the window off the screen: it is moved
// so that the whole client area is on the screen; 0 (centred) stays.
TEST(ZHostWindow, ConfiguredPositionKeepsTheWindowOnTheScreen) {
    struct Case {
        int x, y;          // WINPOS
        int want_x, want_y;  // where the window goes (640 x 300 on 1280 x 1024)
    } cases[] = {
        {-5000, 99999, 1, 1024 - 300}, {99999, -5000, 1280 - 640, 1},
        {100, 200, 100, 200},          {700, 800, 1280 - 640, 1024 - 300},
        {100, 0, 100, (1024 - 300) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        ScopedHeadlessHost s(1280, 1024);
        ZStateReset();
        gHostRequest.winpos_x = c.x;
        gHostRequest.winpos_y = c.y;
        gHostRequest.font_w = 8;
        gHostRequest.font_h = 12;
        ZLibTerminalSetup(0);
        EXPECT_EQ(s.host.framebuffer().width, 640);
        EXPECT_EQ(s.host.framebuffer().height, 300);
        EXPECT_EQ(s.host.win_x, c.want_x);
        EXPECT_EQ(s.host.win_y, c.want_y);
        ZStateReset();
    }
}

TEST(ZHostWindow, ConfiguredPositionAndCellSize) {
    ScopedHeadlessHost s(1280, 1024);
    ZStateReset();
    gHostRequest.winpos_x = 100;
    gHostRequest.winpos_y = 0;  // a WINPOS line with one value: centred vertically
    gHostRequest.font_w = 8;
    gHostRequest.font_h = 12;
    ZLibTerminalSetup(0);
    EXPECT_EQ(s.host.win_x, 100);
    EXPECT_EQ(s.host.win_y, (1024 - 25 * 12) / 2);
    EXPECT_EQ(gHostHandles.cell_w, 8);
    EXPECT_EQ(s.host.framebuffer().width, 640);
    // Later openings keep the place.
    s.host.moveWindow(300, 200);
    ZScreenModeSet("T", 132, 25, 16);
    EXPECT_EQ(s.host.win_x, 300);
    EXPECT_EQ(s.host.framebuffer().width, 132 * 8);
    ZStateReset();
}

// Pointer limits (mouse op 7 sets them through ZHostConfinePointer): a move
// out of them is taken at their edge and the pointer is put back there; a
// press or release out of them is taken at their edge; what lies inside
// passes unchanged, and without limits nothing is held.
TEST_F(ZTextTest, ConfinedPointerMovesAndPressesStayInsideTheLimits) {
    gHostWin.event_mask = kMaskPress | kMaskRelease | kMaskMove;
    struct Case {
        HostEvent::Kind kind;
        int x, y;
        bool confined;
        int code, want_x, want_y;
        bool warped;
    };
    const Case cases[] = {
        {HostEvent::MouseMove, 10, 20, true, kEvMove, 100, 50, true},
        {HostEvent::MouseMove, 900, 399, true, kEvMove, 400, 300, true},
        {HostEvent::MouseMove, 250, 5, true, kEvMove, 250, 50, true},
        {HostEvent::MouseMove, 200, 100, true, kEvMove, 200, 100, false},
        {HostEvent::MouseDown, 5, 350, true, kEvPress1, 100, 300, false},
        {HostEvent::MouseUp, 950, 10, true, kEvRelease1, 400, 50, false},
        {HostEvent::MouseDown, 250, 200, true, kEvPress1, 250, 200, false},
        {HostEvent::MouseMove, 10, 20, false, kEvMove, 10, 20, false},
        {HostEvent::MouseDown, 5, 350, false, kEvPress1, 5, 350, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y) + (c.confined ? " confined" : " free"));
        if (c.confined)
            ZHostConfinePointer(100, 50, 400, 300);
        else
            ZHostConfineOff();
        host().warpMouse(300, 200);
        host().push(HeadlessHost::mouse(c.kind, c.x, c.y));
        int code = 0, x = -1, y = -1;
        std::uint32_t t = 0;
        ZHostEventWait(code, x, y, t);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(x, c.want_x);
        EXPECT_EQ(y, c.want_y);
        int px = 0, py = 0;
        host().mousePosition(px, py);
        // Held moves put the pointer back at the edge; the rest leave it where
        // the event was.
        EXPECT_EQ(px, c.warped ? c.want_x : c.x);
        EXPECT_EQ(py, c.warped ? c.want_y : c.y);
    }
    ZHostConfineOff();
}
