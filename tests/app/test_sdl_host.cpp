// The SDL host apart from the full window session: a window that cannot be
// made, and when the framebuffer is presented.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/sdl/sdl_host.h"

// No X server at that display: openWindow reports failure instead of ending
// the process (the screen library then ends with its message).  Runs in a
// child, since SDL reads DISPLAY once.
TEST(SdlHost, WindowThatCannotBeMadeIsReported) {
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("DISPLAY", ":4711", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        std::freopen("/dev/null", "w", stderr);
        SdlHost host;
        bool opened = host.openWindow(320, 200, -1, -1);
        HostEvent ev;
        bool polled = host.pollEvent(ev);
        host.sleepMs(1);
        std::_Exit(opened ? 1 : polled ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a window opened, 2: an event from nowhere";
}

// Key polls never present; waits and presentNow present what is pending, once.
TEST(SdlHost, PresentsOnWaitsNeverOnPolls) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
    SdlHost host;
    ASSERT_TRUE(host.openWindow(160, 120, -1, -1));
    EXPECT_EQ(host.framebuffer().width, 160);
    EXPECT_EQ(host.framebuffer().height, 120);
    host.presentNow();
    long p0 = host.presents();
    host.setClientSize(200, 100);  // a new size: pending, not yet shown
    EXPECT_EQ(host.framebuffer().width, 200);
    EXPECT_EQ(host.framebuffer().height, 100);
    HostEvent ev;
    for (int k = 0; k < 100000; ++k) host.pollEvent(ev);
    EXPECT_EQ(host.presents(), p0);
    host.sleepMs(1);
    EXPECT_GT(host.presents(), p0);
    host.presentNow();
    long p1 = host.presents();
    host.presentNow();  // nothing pending now
    EXPECT_EQ(host.presents(), p1);
    host.hideWindow();
    EXPECT_FALSE(host.windowShown());
    ASSERT_TRUE(host.openWindow(160, 120, -1, -1));  // shows the hidden window again
    EXPECT_TRUE(host.windowShown());
    EXPECT_NE(host.nativeWindowId(), 0u);
    int w = 0, h = 0;
    host.screenSize(w, h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
}
