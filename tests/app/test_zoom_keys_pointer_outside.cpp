// Keyboard zoom in the real window with the mouse pointer left outside the
// window: a spectrum is plotted in an SDL window on a private X server
// (Xvfb), xdotool parks the pointer in a corner of the screen away from the
// window, and then only keys are typed: F8's box is placed and confirmed with
// the arrow keys and Enter.  The locator limits hold the pointer inside the
// plot's axis box while the zoom runs, so the keys act; afterwards the zoom
// limits are set and the pointer lies inside the window.  The window session
// runs in a child process that writes what it saw to a report; screenshots
// (artefacts/zoom_keys_outside_*.png) show the box half-way and the result.
// Skipped without DISPLAY, Xvfb or xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/own_display.h"
#include "app/plot_window.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"
#include "platform/sdl/sdl_host.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "shell/plotscreen.h"  // tests/shell: spectra with known values
#include "shellkit/shodat.h"
#include "shellkit/zoom.h"
#include "tests/shellquote.h"
#include "tests/fontdir.h"

namespace {
namespace fs = std::filesystem;


[[noreturn]] void session(const fs::path& report) {
    alarm(40);  // keys that are dropped leave the zoom waiting: the test fails, never hangs
    std::ofstream rep(report);
    const fs::path home = report.parent_path() / ("zoomkeys_home_" + std::to_string(getpid()));
    SdlHost host;
    startPlotWindow(host, rep, home);
    SHOACT(false);
    ZGrLocatorDevice(" ");
    rep << "locator " << IDEVSEL.ILOCDV << "\n";
    const std::string id = std::to_string(host.nativeWindowId());
    const fs::path dir = report.parent_path();
    // The pointer far from the window, then keys only: the first corner moved
    // right and down and confirmed, the box opened right and down and
    // confirmed.  A screenshot while the box stands.
    runServing(host, "xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool mousemove 1275 1019");
    std::string where = sh("xdotool getmouselocation --shell");
    rep << "before " << (where.find("X=1275") != std::string::npos ? "outside" : "elsewhere") << "\n";
    const std::string cmd =
        "sleep 0.5; xdotool key --delay 5 --repeat 40 Right; xdotool key --delay 5 --repeat 30 Down;"
        " xdotool key Return; sleep 0.3; xdotool key --delay 5 --repeat 120 Right;"
        " xdotool key --delay 5 --repeat 90 Down; sleep 0.5;"
        " command -v import >/dev/null && import -window " + id + " " +
        shq((dir / "zoom_keys_outside_box.png").string()) + "; xdotool key Return";
    pid_t pid;
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(cmd.c_str()), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) std::_Exit(3);
    const real x0 = PLTLAY.AXUNITS(1), x1 = PLTLAY.AXUNITS(3);
    ZOOM();
    int status;
    waitpid(pid, &status, 0);
    rep << "exit " << IGRLOC.exitClass << "\n";
    rep << "zoomed " << (SWITCH.NOTZOOMED ? 0 : 1) << "\n";
    rep << "inside " << (PLTLAY.ZOOMXMIN > x0 && PLTLAY.ZOOMXMAX < x1 ? 1 : 0) << "\n";
    rep << "pointer_in_window " << (host.pointerInWindow() ? 1 : 0) << "\n";
    rep.flush();
    SHOACT(false);
    host.presentNow();
    host.sleepMs(100);
    if (!sh("command -v import").empty())
        runServing(host, "import -window " + id + " " + shq((dir / "zoom_keys_outside_zoomed.png").string()));
    fs::current_path(dir);
    fs::remove_all(home);
    std::_Exit(0);
}
}  // namespace

TEST(ZoomKeys, ActWithThePointerLeftOutsideTheWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
    for (const char* tool : {"xdotool", "Xvfb"})
        if (sh(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is missing";
    OwnDisplay x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    const fs::path dir = fs::path(ZORVA_BINARY_DIR) / "artefacts";
    fs::create_directories(dir);
    const fs::path report = dir / "zoom_keys_outside.txt";
    fs::remove(report);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) session(report);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::ifstream in(report);
    std::string line, all;
    int exitClass = -1, zoomed = -1, inside = -1, locator = -1, inWindow = -1;
    std::string before;
    while (std::getline(in, line)) {
        all += line + "\n";
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "exit") s >> exitClass;
        if (tag == "zoomed") s >> zoomed;
        if (tag == "inside") s >> inside;
        if (tag == "locator") s >> locator;
        if (tag == "before") s >> before;
        if (tag == "pointer_in_window") s >> inWindow;
    }
    SCOPED_TRACE(all);
    ASSERT_TRUE(WIFEXITED(status)) << "the zoom did not end on its keys (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(locator, 2) << "the mouse is the locator";
    EXPECT_EQ(before, "outside");
    EXPECT_EQ(exitClass, 21);
    EXPECT_EQ(zoomed, 1);
    EXPECT_EQ(inside, 1) << "the zoom limits lie inside the plotted range";
    EXPECT_EQ(inWindow, 1) << "the pointer was brought into the window";
}
