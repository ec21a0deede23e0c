// The program in its real window on an X server of the test's own (Xvfb),
// driven with real keys (xdotool): the window is resized while the Options
// window, the Files/Exit question and Data Load (F2) wait for a
// key.  Each time the window shows its picture at the new size (not black),
// and the keys typed afterwards go where they went before (Esc closes the
// Options window, Y answers the question and the program ends with code 0).
// Screenshots are left in the build directory's artefacts/
// (zorva_resize_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/zorva_started.h"

namespace {

namespace fs = std::filesystem;

// Share of black pixels in the rectangle of a binary PPM screenshot.
double blackShare(const fs::path& p, int x0, int y0, int w, int h) {
    std::ifstream f(p, std::ios::binary);
    std::string magic;
    int pw = 0, ph = 0, maxv = 0;
    if (!(f >> magic >> pw >> ph >> maxv) || magic != "P6" || maxv != 255) return 1.0;
    f.get();
    std::vector<unsigned char> rgb(std::size_t(pw) * std::size_t(ph) * 3);
    if (!f.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) return 1.0;
    std::size_t black = 0, all = 0;
    for (int y = std::max(y0, 0); y < std::min(y0 + h, ph); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + w, pw); ++x) {
            const std::size_t k = (std::size_t(y) * std::size_t(pw) + std::size_t(x)) * 3;
            ++all;
            black += rgb[k] < 16 && rgb[k + 1] < 16 && rgb[k + 2] < 16;
        }
    return all == 0 ? 1.0 : double(black) / double(all);
}

}  // namespace

TEST(ZorvaResize, ResizeWhileWaitingRedrawsAndKeysGoOn) {
    const std::string missing = zorvaWindowMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    OwnDisplay x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    StartedZorva z(x, "zorva_resize_");
    ASSERT_TRUE(z.failure.empty()) << z.failure;
    // Installed as the run command installs, started, its window found.
    EXPECT_TRUE(fs::exists(z.datadir / "zorva.cfg"));
    EXPECT_TRUE(fs::exists(z.home / "TAV/zscreen.ini"));
    EXPECT_GT(z.pid, 0);
    EXPECT_FALSE(z.window.empty());
    const fs::path shots = fs::path(ZORVA_BINARY_DIR) / "artefacts";
    fs::create_directories(shots);
    auto keys = [&](const std::string& k) {
        sh(z.env + "xdotool key --delay 150 " + k);
        zorvaPause(700);
    };
    // The window resized to w x h, then a screenshot (PNG to look at, PPM to
    // check): the share of black pixels in the window's area.
    auto resized = [&](const std::string& name, int w, int h) {
        sh(z.env + "xdotool windowsize --sync " + z.window + " " + std::to_string(w) + " " +
           std::to_string(h) + " 2>/dev/null");
        zorvaPause(1200);
        const fs::path png = shots / ("zorva_resize_" + name + ".png");
        const fs::path ppm = shots / ("zorva_resize_" + name + ".ppm");
        sh(z.env + "import -window root " + shq("png:" + png.string()) + " 2>/dev/null");
        sh(z.env + "import -window root -depth 8 " + shq("ppm:" + ppm.string()) + " 2>/dev/null");
        std::istringstream g(sh(z.env + "xdotool getwindowgeometry --shell " + z.window));
        int x = 0, y = 0, ww = 0, hh = 0;
        for (std::string line; std::getline(g, line);) {
            if (line.rfind("X=", 0) == 0) x = std::atoi(line.c_str() + 2);
            if (line.rfind("Y=", 0) == 0) y = std::atoi(line.c_str() + 2);
            if (line.rfind("WIDTH=", 0) == 0) ww = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) hh = std::atoi(line.c_str() + 7);
        }
        EXPECT_GT(ww, 0) << name;
        const double black = blackShare(ppm, x, y, ww, hh);
        fs::remove(ppm);
        return black;
    };
    keys("Return");  // past the banner: the menu bar
    keys("o");       // the Options window
    EXPECT_LT(resized("options_smaller", 900, 640), 0.3) << "the Options window after a resize";
    EXPECT_LT(resized("options_larger", 1180, 900), 0.3);
    keys("Escape F2");  // the Options window closes on Esc; Data Load
    EXPECT_LT(resized("data_load", 1000, 720), 0.3) << "Data Load after a resize";
    keys("Escape Escape Escape f x");  // Files, Exit: the question
    EXPECT_LT(resized("question", 1100, 800), 0.3) << "the question after a resize";
    keys("y");
    const int status = z.waitForEnd();
    if (status == -1) {
        ADD_FAILURE() << "the program did not end: the keys after the resizes went elsewhere";
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
