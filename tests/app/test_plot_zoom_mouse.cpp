// Zoom by mouse in the real window: a 512-channel spectrum is plotted in an SDL window on
// a private X server (Xvfb), xdotool presses button 1 at one corner of a box
// and at the other, and ZOOM stores the box as the zoom limits.  The window
// session runs in a child process that writes what it saw to a report, and
// screenshots of the spectrum, the box half-way through the drag (its edges
// must show), the zoomed spectrum and a fit display.
// Skipped without DISPLAY, Xvfb or xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/own_display.h"
#include "app/plot_window.h"
#include "platform/sdl/sdl_host.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "shellkit/curcat.h"
#include "shell/plotscreen.h"  // tests/shell: spectra and fit data with known values
#include "blocks/pltlay.h"
#include "shellkit/repplt.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/zoom.h"
#include "blocks/spclst.h"
#include "tests/shellquote.h"
#include "tests/fontdir.h"

namespace {
namespace fs = std::filesystem;

// Window pixel (x right, y down) of a point given in fractions of the axis box.
void boxPixel(const Framebuffer& fb, real fx, real fy, int& px, int& py) {
    const auto& a = PLTLAY.AXAREA;
    const real dx = (a(1) + fx * (a(3) - a(1))) * real(fb.width);
    const real dy = (a(2) + fy * (a(4) - a(2))) * real(fb.height);
    px = int(dx);
    py = fb.height - 1 - int(dy);
}

// A screenshot of the window (when ImageMagick's import is there).
void screenshot(SdlHost& host, const fs::path& png) {
    host.presentNow();
    host.sleepMs(100);
    if (sh("command -v import").empty()) return;
    runServing(host, "import -window " + std::to_string(host.nativeWindowId()) + " " +
                         shq(png.string()));
}

// The window session: plot, zoom with the pointer that xdotool drives, report.
[[noreturn]] void session(const fs::path& report) {
    alarm(60);  // a lost click must not leave the test waiting for ever
    std::ofstream rep(report);
    const fs::path home = report.parent_path() / ("zoom_home_" + std::to_string(getpid()));
    SdlHost host;
    startPlotWindow(host, rep, home);
    // Colour 192 and the plot box's margins as the screen layout has them.
    ZGrPaletteRgb(192, 180, 180, 180);
    PLTLAY.XTMARG = 0.04f;
    PLTLAY.YTMARG = 0.03f;
    SHOACT(false);
    screenshot(host, report.parent_path() / "plot_xvfb_spectrum.png");
    ZGrLocatorDevice(" ");
    rep << "locator " << IDEVSEL.ILOCDV << "\n";
    const Framebuffer& fb = host.framebuffer();
    int x1, y1, x2, y2;
    boxPixel(fb, 0.25f, 0.8f, x1, y1);
    boxPixel(fb, 0.6f, 0.3f, x2, y2);
    // Expected limits: the two corners in plot units.
    auto units = [&](int px, int py, real& ux, real& uy) {
        const auto& a = PLTLAY.AXAREA;
        const auto& u = PLTLAY.AXUNITS;
        const real fx = (real(px) / real(fb.width) - a(1)) / (a(3) - a(1));
        const real fy = (real(fb.height - 1 - py) / real(fb.height) - a(2)) / (a(4) - a(2));
        ux = u(1) + fx * (u(3) - u(1));
        uy = u(2) + fy * (u(4) - u(2));
    };
    real ux1, uy1, ux2, uy2;
    units(x1, y1, ux1, uy1);
    units(x2, y2, ux2, uy2);
    rep << "expect " << std::min(ux1, ux2) << ' ' << std::max(ux1, ux2) << ' ' << std::min(uy1, uy2)
        << ' ' << std::max(uy1, uy2) << "\n";
    rep << "pixel " << (std::fabs(PLTLAY.AXUNITS(3) - PLTLAY.AXUNITS(1)) / real(fb.width)) << ' '
        << (std::fabs(PLTLAY.AXUNITS(4) - PLTLAY.AXUNITS(2)) / real(fb.height)) << "\n";
    const std::string id = std::to_string(host.nativeWindowId());
    // Half-way through the drag a screenshot shows the box as it stands.
    const int xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
    const fs::path mid = report.parent_path() / "plot_xvfb_zoom_middrag.png";
    fs::remove(mid);
    rep << "size " << fb.width << ' ' << fb.height << "\n";
    rep << "box " << x1 << ' ' << y1 << ' ' << xm << ' ' << ym << "\n";
    const std::string cmd = "sleep 0.5; xdotool mousemove --window " + id + " " +
                            std::to_string(x1) + " " + std::to_string(y1) +
                            " sleep 0.2 click 1 sleep 0.2 mousemove --window " + id + " " +
                            std::to_string((x1 + xm) / 2) + " " + std::to_string((y1 + ym) / 2) +
                            " sleep 0.2 mousemove --window " + id + " " + std::to_string(xm) + " " +
                            std::to_string(ym) + " sleep 0.5; " +
                            "command -v import >/dev/null && import -window " + id + " " + shq(mid.string()) +
                            "; xdotool mousemove --window " + id + " " + std::to_string(x2) + " " +
                            std::to_string(y2) + " sleep 0.3 click 1";
    pid_t pid;
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(cmd.c_str()), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) std::_Exit(3);
    ZOOM();
    int status;
    waitpid(pid, &status, 0);
    rep << "exit " << IGRLOC.exitClass << "\n";
    rep << "zoomed " << (SWITCH.NOTZOOMED ? 0 : 1) << "\n";
    rep << "limits " << PLTLAY.ZOOMXMIN << ' ' << PLTLAY.ZOOMXMAX << ' ' << PLTLAY.ZOOMYMIN << ' '
        << PLTLAY.ZOOMYMAX << "\n";
    rep.flush();
    SHOACT(false);
    screenshot(host, report.parent_path() / "plot_xvfb_zoomed.png");
    // The fit display: data, model, residual and three subspectra.
    plotscreen::fillFit(1, 1, 3);
    SWITCH.NOTZOOMED = true;
    SWITCH.FITRUN = SWITCH.DIFFSPEC = SWITCH.PLOTSUBS = true;
    REPPLT(false);
    SIMPLT(0, false);
    screenshot(host, report.parent_path() / "plot_xvfb_fit.png");
    fs::current_path(report.parent_path());
    fs::remove_all(home);
    std::_Exit(0);
}
}  // namespace

TEST(PlotZoomMouse, BoxDraggedWithTheMouseSetsTheZoomLimits) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
    for (const char* tool : {"xdotool", "Xvfb"})
        if (sh(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is missing";
    OwnDisplay x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    const fs::path dir = fs::path(ZORVA_BINARY_DIR) / "artefacts";
    fs::create_directories(dir);
    const fs::path report = dir / "plot_zoom_mouse.txt";
    fs::remove(report);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) session(report);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(report);
    std::string line, all;
    double ex[4] = {0, 0, 0, 0}, got[4] = {0, 0, 0, 0}, px = 0, py = 0;
    int exitClass = -1, zoomed = -1, locator = -1, size[2] = {0, 0}, box[4] = {0, 0, 0, 0};
    while (std::getline(in, line)) {
        all += line + "\n";
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "expect") s >> ex[0] >> ex[1] >> ex[2] >> ex[3];
        if (tag == "limits") s >> got[0] >> got[1] >> got[2] >> got[3];
        if (tag == "pixel") s >> px >> py;
        if (tag == "exit") s >> exitClass;
        if (tag == "zoomed") s >> zoomed;
        if (tag == "locator") s >> locator;
        if (tag == "size") s >> size[0] >> size[1];
        if (tag == "box") s >> box[0] >> box[1] >> box[2] >> box[3];
    }
    SCOPED_TRACE(all);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(locator, 2) << "the mouse is the locator";
    EXPECT_EQ(exitClass, 21);
    EXPECT_EQ(zoomed, 1);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(got[k], ex[k], 2.5 * px) << k;
    for (int k = 2; k < 4; ++k) EXPECT_NEAR(got[k], ex[k], 2.5 * py) << k;

    // The screenshot taken half-way through the drag shows the box from the
    // first corner to the pointer: against the plot before the zoom, the
    // pixels of its edges have changed.
    const fs::path before = dir / "plot_xvfb_spectrum.png", mid = dir / "plot_xvfb_zoom_middrag.png";
    if (sh("command -v import").empty() || sh("command -v convert").empty()) return;
    ASSERT_TRUE(fs::exists(mid)) << "no screenshot half-way through the drag";
    auto pixels = [&](const fs::path& png) {
        const fs::path raw = dir / (png.stem().string() + ".rgb");
        sh("convert " + shq(png.string()) + " -depth 8 " + shq("rgb:" + raw.string()));
        std::ifstream f(raw, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        fs::remove(raw);
        return b;
    };
    const std::string a = pixels(before), b = pixels(mid);
    const int w = size[0], h = size[1];
    ASSERT_EQ(a.size(), std::size_t(w) * std::size_t(h) * 3);
    ASSERT_EQ(b.size(), a.size());
    auto changed = [&](int x, int y) {
        const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
        return a.compare(i, 3, b, i, 3) != 0;
    };
    // Each edge lies on its row or column or on the next one (pixel rows are
    // counted from the top on the screen, from the bottom in the plot).
    auto edge = [&](bool horizontal, int at, int from, int to) {
        int best = 0;
        for (int d = -1; d <= 1; ++d) {
            int n = 0;
            for (int t = std::min(from, to) + 2; t <= std::max(from, to) - 2; ++t)
                n += horizontal ? changed(t, at + d) : changed(at + d, t);
            best = std::max(best, n);
        }
        return double(best) / double(std::max(1, std::abs(to - from) - 3));
    };
    const int x1 = box[0], y1 = box[1], xm = box[2], ym = box[3];
    ASSERT_GT(std::abs(xm - x1), 20);
    ASSERT_GT(std::abs(ym - y1), 20);
    EXPECT_GT(edge(true, y1, x1, xm), 0.9) << "top edge";
    EXPECT_GT(edge(true, ym, x1, xm), 0.9) << "bottom edge";
    EXPECT_GT(edge(false, x1, y1, ym), 0.9) << "left edge";
    EXPECT_GT(edge(false, xm, y1, ym), 0.9) << "right edge";
}
