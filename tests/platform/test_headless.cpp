#include <gtest/gtest.h>

#include "platform/headless.h"

TEST(HeadlessHost, ScriptedKeysFakeTimeAndExit) {
    ScopedHeadlessHost s;
    Host& h = hostInstance();
    ASSERT_TRUE(h.openWindow(640, 480, 0, 0));
    EXPECT_EQ(h.framebuffer().width, 640);
    EXPECT_EQ(s.host.win_x, (1280 - 640) / 2);
    s.host.pressKey('A', 'a');
    HostEvent ev;
    ASSERT_TRUE(h.pollEvent(ev));
    EXPECT_EQ(ev.kind, HostEvent::KeyDown);
    EXPECT_TRUE(h.keyDown('A'));
    ASSERT_TRUE(h.pollEvent(ev));
    EXPECT_EQ(ev.kind, HostEvent::Char);
    EXPECT_EQ(ev.ch, 'a');
    ASSERT_TRUE(h.pollEvent(ev));
    EXPECT_FALSE(h.keyDown('A'));
    EXPECT_FALSE(h.pollEvent(ev));
    std::uint32_t t0 = h.ticks();
    h.sleepMs(1500);
    EXPECT_EQ(h.ticks() - t0, 1500u);
    EXPECT_FALSE(h.waitEvent(ev, 20));
    EXPECT_EQ(h.ticks() - t0, 1520u);
    EXPECT_THROW(h.waitEvent(ev, -1), std::runtime_error);
    try {
        h.exitProcess(3);
        FAIL();
    } catch (const HostExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    EXPECT_EQ(s.host.exit_code, 3);
    s.host.fail_create = true;
    EXPECT_FALSE(h.openWindow(10, 10, -1, -1));
}

// Keys as the SDL host delivers them: Alt keys and F10 are system keys, the
// character of an Alt key is a system character.
TEST(HeadlessHost, SystemKeysLikeTheWindowHost) {
    ScopedHeadlessHost s;
    s.host.pressKey(VK::F1 + 9);
    s.host.pressKey('R', 'r', kModAlt);
    s.host.pressKey(VK::F1 + 8);
    HostEvent ev;
    ASSERT_TRUE(s.host.pollEvent(ev));
    EXPECT_TRUE(ev.system);  // F10 down
    ASSERT_TRUE(s.host.pollEvent(ev));
    EXPECT_EQ(ev.kind, HostEvent::KeyUp);
    ASSERT_TRUE(s.host.pollEvent(ev));
    EXPECT_TRUE(ev.system);  // Alt+R down
    ASSERT_TRUE(s.host.pollEvent(ev));
    EXPECT_EQ(ev.kind, HostEvent::Char);
    EXPECT_EQ(ev.ch, 'r');
    EXPECT_TRUE(ev.system);
    ASSERT_TRUE(s.host.pollEvent(ev));
    ASSERT_TRUE(s.host.pollEvent(ev));
    EXPECT_EQ(ev.vk, VK::F1 + 8);
    EXPECT_FALSE(ev.system);  // F9: a plain key
}

// Scripted clock: an event queued for a later time is not seen before it;
// a wait that reaches it moves the clock to the event's time, a shorter wait
// moves it by its timeout.
TEST(HeadlessHost, EventsArriveAtTheirScriptedTime) {
    ScopedHeadlessHost s;
    Host& h = hostInstance();
    const std::uint32_t t0 = h.ticks();
    s.host.pushAt(t0 + 150, HeadlessHost::mouse(HostEvent::MouseUp, 30, 40));
    s.host.pushAt(t0 + 150, HeadlessHost::mouse(HostEvent::MouseMove, 31, 40));
    HostEvent ev;
    EXPECT_FALSE(h.pollEvent(ev));
    EXPECT_FALSE(h.waitEvent(ev, 100));
    EXPECT_EQ(h.ticks() - t0, 100u);
    EXPECT_FALSE(h.pollEvent(ev));
    ASSERT_TRUE(h.waitEvent(ev, 100));
    EXPECT_EQ(h.ticks() - t0, 150u);
    EXPECT_EQ(ev.kind, HostEvent::MouseUp);
    EXPECT_EQ(ev.time_ms, t0 + 150);
    EXPECT_EQ(ev.button, 1);
    ASSERT_TRUE(h.pollEvent(ev));  // the second one arrived at the same time
    EXPECT_EQ(ev.kind, HostEvent::MouseMove);
    int x = 0, y = 0;
    h.mousePosition(x, y);
    EXPECT_EQ(x, 31);
    // An infinite wait goes straight to the next event's time.
    s.host.pushAt(t0 + 5000, HeadlessHost::mouse(HostEvent::MouseDown, 1, 2, 3));
    ASSERT_TRUE(h.waitEvent(ev, -1));
    EXPECT_EQ(h.ticks() - t0, 5000u);
    EXPECT_EQ(ev.button, 3);
    // Events pushed now arrive at once, as before.
    s.host.click(5, 5);
    EXPECT_TRUE(h.pollEvent(ev));
    EXPECT_TRUE(h.pollEvent(ev));
    EXPECT_EQ(s.host.pending(), 0u);
}
