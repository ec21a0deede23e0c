// Locator and rubber band driven by scripted keys and mouse on a headless window.
#include "grfixture.h"
#include "screenlib/text/zmouse.h"

class LocatorTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
        ZGrUserUnits(0, 0, 600, 400);  // one unit per pixel, near enough
        ZGrLocatorDevice("K");
        ZGrColourN(95);
        ZGrLineType(2);
        // Something on the screen for the cross-hair to pass over.
        ZGrFillStyle(4);
        ZGrRectangle(100, 100, 300, 200);
        before = fb().px;
    }
    // A key as the host delivers it: Return and Esc come with their characters.
    void key(int vk, unsigned mods = 0) {
        const int ch = vk == VK::Return ? 13 : vk == VK::Escape ? 27 : 0;
        host.pressKey(vk, ch, mods);
    }
    void expectRestored() {
        EXPECT_EQ(fb().px, before);
        EXPECT_EQ(IGRSTAT.IDRMOD, 0);
        EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 95);
        EXPECT_EQ(IGRSTAT.ILTYPE, 2);
        EXPECT_EQ(IDEVSEL.IHCON, 0);
    }
    std::vector<std::uint32_t> before;
};

TEST_F(LocatorTest, ArrowKeysMoveAndEnterConfirms) {
    key(VK::Up);
    key(VK::Up);
    key(VK::Left);
    key(VK::Return);
    float x = 200, y = 150;
    ZGrLocate(x, y);
    EXPECT_EQ(IGRLOC.exitClass, 21);
    EXPECT_NEAR(x, 199, 0.01);
    EXPECT_NEAR(y, 152, 0.01);
    expectRestored();
}

TEST_F(LocatorTest, CtrlRightGoesToTheRightEdgeOfTheArea) {
    key(VK::Right, kModCtrl);
    key(VK::Prior);  // one step of height / 25 up
    key(VK::Return);
    float x = 200, y = 150;
    ZGrLocate(x, y);
    EXPECT_NEAR(x, 600, 0.02);
    EXPECT_NEAR(y, 150 + 800 / 25, 0.05);
    expectRestored();
}

TEST_F(LocatorTest, EscAndCloseEndTheLocator) {
    key(VK::Down);
    key(VK::Escape);
    float x = 50, y = 60;
    ZGrLocate(x, y);
    EXPECT_EQ(IGRLOC.exitClass, 23);
    EXPECT_NEAR(y, 59, 0.01);
    expectRestored();
    key(VK::F1);
    ZGrLocate(x, y);
    EXPECT_EQ(IGRLOC.exitClass, 22);
    host.pressKey('Q', 'q');  // other keys are ignored
    // The window's close button, for a caller that asked for close events.
    gZIn.event_flags |= 64;
    ZMouseDriverCall(9);
    host.requestClose();
    ZGrLocate(x, y);
    EXPECT_EQ(IGRLOC.exitClass, 260);
    expectRestored();
}

TEST_F(LocatorTest, RubberBoxFromTheAnchor) {
    for (int i = 0; i < 3; ++i) key(VK::Right);
    key(VK::Up);
    key(VK::Up);
    key(VK::Return);
    float x = 100, y = 100, w = 0, h = 0;  // starts as a point at the anchor
    ZGrRubberBand(x, y, w, h, 1);
    EXPECT_EQ(IGRLOC.exitClass, 21);
    EXPECT_NEAR(w, 3, 0.01);
    EXPECT_NEAR(h, 2, 0.01);
    EXPECT_FLOAT_EQ(x, 100);
    expectRestored();
}

TEST_F(LocatorTest, AnchorPickedFirstAbandonedWithEsc) {
    key(VK::Escape);
    float x = 100, y = 100, w = 7, h = 9;
    ZGrRubberBand(x, y, w, h, 3);
    EXPECT_EQ(IGRLOC.exitClass, 23);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    expectRestored();
}

TEST_F(LocatorTest, AnchorPickedFirstThenStretched) {
    key(VK::Right);
    key(VK::Return);  // anchor at 101, 100
    key(VK::Right);
    key(VK::Down);
    key(VK::Return);
    float x = 100, y = 100, w = 0, h = 0;
    ZGrRubberBand(x, y, w, h, 3);
    EXPECT_EQ(IGRLOC.exitClass, 21);
    EXPECT_NEAR(x, 101, 0.01);
    EXPECT_NEAR(w, 1, 0.01);
    EXPECT_NEAR(h, -1, 0.01);
    expectRestored();
}

TEST_F(LocatorTest, MovingBoxKeepsItsSize) {
    key(VK::Left);
    key(VK::Left);
    key(VK::Down);
    key(VK::Return);
    float x = 200, y = 200, w = 50, h = 40;
    ZGrRubberBand(x, y, w, h, 2);
    EXPECT_NEAR(x, 198, 0.01);
    EXPECT_NEAR(y, 199, 0.01);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 40);
    expectRestored();
}

TEST_F(LocatorTest, MouseMovesAndClicksInsideTheArea) {
    ZGrLocatorDevice(" ");
    ASSERT_EQ(IDEVSEL.ILOCDV, 2);
    host.moveMouse(10, 10);    // outside the area: ignored
    host.moveMouse(520, 380);  // inside
    host.click(520, 380, 3);   // read as key code 253 after the move
    float x = 100, y = 100;
    ZGrLocate(x, y);
    EXPECT_EQ(IGRLOC.exitClass, 23);
    float ex, ey;
    // The mouse driver of the text side counts pixel rows from the window's
    // height (y = height - row), one above the row the screen driver draws
    // device y on (height - 1 - row).
    ZGrDeviceToUnits(520.0f, float(fb().height - 380), ex, ey);
    EXPECT_NEAR(x, ex, 0.01);
    EXPECT_NEAR(y, ey, 0.01);
    EXPECT_EQ(host.pointer_shape, 0);
    expectRestored();
}
