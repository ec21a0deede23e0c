// The graphics side joined to the started text side of the library: mode
// switches, frames over graphics, key and mouse input, error reporting.
#include "grfixture.h"
#include "screenlib/text/zgraphics_seam.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zwin.h"

// Each test runs the graphics library against an in-memory host and checks three places: the
// library's global state, the host's framebuffer and the values handed back to the caller. Set-up
// installs the host and opens graphics on it, so a test body starts in graphics mode. Input tests
// queue their key or mouse events first and then call the locator, which reads them through the
// host. User units there equal device pixels, so expected coordinates can be counted in steps.
class JoinedTest : public ::testing::Test {
protected:
    void SetUp() override {
        setHost(&host);
        resetGraphics();
        ZGrInit("G");
    }
    void TearDown() override {
        resetGraphics();
        // The host is a member that dies with the fixture after this method, so the library's
        // pointer to it is dropped here, once the graphics reset is done.
        setHost(nullptr);
    }
    // Compares whole 32-bit pixel values over the entire framebuffer; with c = 0 it gives the
    // number of pixels that differ from the cleared background.
    int countNot(std::uint32_t c) {
        int n = 0;
        for (std::uint32_t p : host.framebuffer().px) n += p != c;
        return n;
    }
    HeadlessHost host;
};

TEST_F(JoinedTest, InitSwitchesToTheGraphicsModeAndEndBack) {
    EXPECT_TRUE(ZGrJoined());
    EXPECT_EQ(gZGeo.cur_mode, 2);
    EXPECT_NE(gZGeo.kind, 1);
    EXPECT_EQ(IDEVSEL.ISCRON, 1);
    EXPECT_EQ(IGRSTAT.IDEVW, gZGeo.px_w);
    EXPECT_EQ(IGRSTAT.IDEVW, host.framebuffer().width);
    EXPECT_EQ(IGRSTAT.IDEVH, host.framebuffer().height);
    EXPECT_NEAR(IGRSTAT.DEVW, gZGeo.gr_ext_w, 1e-3);
    EXPECT_EQ(IGRSTAT.IDEVH, gZGeo.px_h);
    EXPECT_EQ(host.titles.back(), "ZSCREEN Graphics window");
    ZGrColourN(31);
    ZGrLineSegment(0.1f, 0.5f, 0.9f, 0.5f);
    EXPECT_GT(countNot(0), 100);
    ZGrEnd();
    EXPECT_EQ(gZGeo.kind, 1);
    EXPECT_EQ(IDEVSEL.ISCRON, 0);
    EXPECT_EQ(gZGeo.screen_device, 0);
    EXPECT_FALSE(IGRKEPT.graphicsOpen);
    // A second start after the end must bring the mode back and also wipe the line drawn above,
    // which the zero count below proves.
    ZGrInit("G");
    EXPECT_NE(gZGeo.kind, 1);
    EXPECT_EQ(IDEVSEL.ISCRON, 1);
    EXPECT_EQ(countNot(0), 0);  // cleared to colour 0
}

TEST_F(JoinedTest, ErrorsGoToTheLibraryReporter) {
    ZGrColourN(300);
    EXPECT_EQ(ZLibErrorQuery(1), 42);
    // Both x bounds are 1, so the range has no width and is refused with a different code from the
    // colour error above.
    ZGrUserUnits(1, 0, 1, 1);
    EXPECT_EQ(ZLibErrorQuery(1), 16);
}

TEST_F(JoinedTest, FramesOverGraphicsKeepTheDrawingState) {
    ZGrColourN(95);
    ZGrLineType(3);
    ZGrDrawMode("E");
    ZGrArea(0.2f, 0.2f, 0.6f, 0.6f);
    const int before = countNot(0);
    ZWinOpenTitled(10, 5, 30, 8, "Frame");
    EXPECT_GT(countNot(0), before);  // frame lines and the window's cells
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 95);
    EXPECT_EQ(IGRSTAT.ILTYPE, 3);
    EXPECT_EQ(IGRSTAT.IDRMOD, 3);
    EXPECT_EQ(zgdiState.rop, RasterOp::Xor);
    EXPECT_EQ(zgdiState.penStyle, PenStyle::DashDot);
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPX1, 0.2f * IGRSTAT.DEVW);
    ZWinClose(1);
}

TEST_F(JoinedTest, LocatorByKeysThroughTheKeyReaders) {
    ZGrUserUnits(0, 0, float(IGRSTAT.IDEVW), float(IGRSTAT.IDEVH));
    ZGrLocatorDevice("K");
    // Kept to prove at the end that the locator leaves no trace of its cursor on the picture.
    const auto before = host.framebuffer().px;
    // One Up and two Rights from (100, 100) end at (102, 101); Return, sent with character 13,
    // ends the input.
    host.pressKey(VK::Up);
    host.pressKey(VK::Right);
    host.pressKey(VK::Right);
    host.pressKey(VK::Return, 13);
    float x = 100, y = 100;
    ZGrLocate(x, y);
    EXPECT_EQ(IGRLOC.exitClass, 21);
    EXPECT_NEAR(x, 102, 0.01);
    EXPECT_NEAR(y, 101, 0.01);
    EXPECT_EQ(host.framebuffer().px, before);
}

TEST_F(JoinedTest, LocatorByMouseThroughTheMouseDriver) {
    ZGrUserUnits(0, 0, float(IGRSTAT.IDEVW), float(IGRSTAT.IDEVH));
    ZGrLocatorDevice(" ");
    if (IDEVSEL.ILOCDV != 2) GTEST_SKIP() << "no mouse configured";
    const int h = host.framebuffer().height;
    // Host rows count from the top and user y from the bottom, so row h - 1 - 200 stands for y =
    // 200.
    host.moveMouse(300, h - 1 - 200);
    host.click(300, h - 1 - 200, 1);
    float x = 100, y = 100;
    ZGrLocate(x, y);
    EXPECT_EQ(IGRLOC.exitClass, 21);
    EXPECT_NEAR(x, 300, 1.01);
    EXPECT_NEAR(y, 200, 1.01);
}

// The pointer limits hold the pointer: wherever the mouse was left (outside
// the limits, outside the window), the keys of the locator act, the pointer
// is inside the limits while they hold, and a press outside them is taken
// at their edge.  After the input the pointer is free again.
TEST_F(JoinedTest, LocatorKeysActWhereverThePointerWasLeft) {
    const float W = float(IGRSTAT.IDEVW), H = float(IGRSTAT.IDEVH);
    ZGrUserUnits(0, 0, W, H);
    ZGrLocatorDevice(" ");
    if (IDEVSEL.ILOCDV != 2) GTEST_SKIP() << "no mouse configured";
    ZGrLocatorLimits(0.25f, 0.25f, 0.75f, 0.75f);
    // A reference, not a copy: the limits and exit class are read as each ZGrLocate call leaves
    // them.
    const GrLocator& l = IGRLOC;
    const int fw = host.framebuffer().width, fh = host.framebuffer().height;
    auto insideLimits = [&] {
        int mx = 0, my = 0;
        host.mousePosition(mx, my);
        // Flips the host row to count from the bottom; the conversion can be a pixel off, hence
        // the margin of one in y below.
        const int fy = fh - my;
        return mx >= l.ilx1 && mx <= l.ilx2 && fy >= l.ily1 - 1 && fy <= l.ily2 + 1;
    };
    struct Case {
        int x, y;
        bool in_window;
    };
    for (const Case& c : {Case{5, 5, true}, Case{5, 5, false}, Case{fw - 2, fh / 2, true},
                          Case{fw / 2, fh - 3, false}, Case{fw / 2, fh / 2, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.in_window ? " in" : " out"));
        host.warpMouse(c.x, c.y);
        // Set after the warp, so the case's own value is what the locator finds.
        host.pointer_in_window = c.in_window;
        host.pressKey(VK::Right);
        host.pressKey(VK::Up);
        host.pressKey(VK::Return, 13);
        float x = W / 2, y = H / 2;
        ZGrLocate(x, y);
        EXPECT_EQ(l.exitClass, 21);
        // The keys step from the start value passed in, the centre, and not from where the mouse
        // was left: one Right and one Up add 1 to each coordinate.
        EXPECT_NEAR(x, W / 2 + 1, 0.01);
        EXPECT_NEAR(y, H / 2 + 1, 0.01);
        EXPECT_TRUE(host.pointer_in_window);
        EXPECT_TRUE(insideLimits());
        EXPECT_EQ(gHostWin.confined, 0);
        HostEvent rest;
        // Empties the queue so that no leftover event is taken as input by the next case.
        while (host.pollEvent(rest)) {
        }
    }
    // A press at the window's corner, outside the limits, is taken at the
    // corner of the limits.
    host.warpMouse(fw / 2, fh / 2);
    // Host (0, 0) is the top left, so the expected point pairs the lower x limit with the upper y
    // limit.
    host.click(0, 0);
    float x = W / 2, y = H / 2;
    ZGrLocate(x, y);
    EXPECT_EQ(l.exitClass, 21);
    EXPECT_NEAR(x, float(l.ilx1), 1.01);
    EXPECT_NEAR(y, float(l.ily2), 1.01);
    EXPECT_EQ(gHostWin.confined, 0);
}
