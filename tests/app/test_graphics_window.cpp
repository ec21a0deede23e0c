// The graphics side in a real SDL window on a private X server: the test
// picture is drawn and captured with ImageMagick (build/<type>/artefacts/
// graphics_window.png, to be looked at), then the locator and the rubber band
// are driven with real pointer moves and clicks from xdotool.  The window
// session runs in a child process and writes what it got to a report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/own_display.h"
#include "platform/sdl/sdl_host.h"
#include "screenlib/graphics/grfixture.h"
#include "screenlib/graphics/grpicture.h"
#include "tests/shellquote.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Lines of the report that start with KEY (waits up to timeout_ms for one).
std::string waitLine(const fs::path& report, const std::string& key, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream f(report);
        std::string line;
        while (std::getline(f, line))
            if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// The window session: picture, then a locate and a rubber band by mouse.
[[noreturn]] void session(const fs::path& report) {
    alarm(60);  // never outlive a test that went wrong
    std::ofstream rep(report);
    SdlHost host;
    setHost(&host);
    resetGraphics();
    describeGraphicsMode();      // 1200 x 800
    gHostRequest.winpos_x = 20;  // the configured window position
    gHostRequest.winpos_y = 20;
    ZGrInit("G");
    if (!IGRKEPT.graphicsOpen || host.framebuffer().width != 1200) std::_Exit(2);
    drawTestPicture();
    host.presentNow();
    ZGrUserUnits(0, 0, 1200, 800);
    ZGrLocatorDevice(" ");
    rep << "ready " << host.nativeWindowId() << " " << IDEVSEL.ILOCDV << std::endl;
    float x = 600, y = 400;
    ZGrLocate(x, y);
    rep << "locate " << IGRLOC.exitClass << " " << x << " " << y << std::endl;
    float ax = 200, ay = 200, w = 0, h = 0;
    ZGrRubberBand(ax, ay, w, h, 1);
    rep << "band " << IGRLOC.exitClass << " " << w << " " << h << std::endl;
    host.presentNow();
    std::_Exit(0);
}

}  // namespace

TEST(GraphicsWindow, PictureLocatorAndRubberBandByMouse) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (sh(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is missing";
    OwnDisplay x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    const fs::path dir = fs::path(ZORVA_BINARY_DIR) / "artefacts";
    fs::create_directories(dir);
    const fs::path report = dir / "graphics_window_report.txt";
    fs::remove(report);
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) session(report);

    std::istringstream ready(waitLine(report, "ready", 20000));
    unsigned long id = 0;
    int locator_device = 0;
    ready >> id >> locator_device;
    ASSERT_NE(id, 0u) << "no window";
    EXPECT_EQ(locator_device, 2);
    const std::string win = std::to_string(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sh("import -window " + win + " " + shq((dir / "graphics_window.png").string()));
    // Locate: move to window pixel (600, 300) and press the left button.
    sh("xdotool mousemove --window " + win + " 600 300 sleep 0.2 click 1");
    std::istringstream loc(waitLine(report, "locate", 10000));
    int exit_class = 0;
    float lx = 0, ly = 0;
    loc >> exit_class >> lx >> ly;
    EXPECT_EQ(exit_class, 21);
    EXPECT_NEAR(lx, 600, 1.5);
    EXPECT_NEAR(ly, 799 - 300, 1.5);
    // Rubber band from (200, 200): stretch to window pixel (500, 400), press.
    sh("xdotool mousemove --window " + win + " 400 500 sleep 0.2 mousemove --window " + win +
          " 500 400 sleep 0.2 click 1");
    std::istringstream band(waitLine(report, "band", 10000));
    float w = 0, h = 0;
    band >> exit_class >> w >> h;
    EXPECT_EQ(exit_class, 21);
    EXPECT_NEAR(w, 500 - 200, 1.5);
    EXPECT_NEAR(h, (799 - 400) - 200, 1.5);

    int status = 0;
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "window session did not end";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(dir / "graphics_window.png"));
}
