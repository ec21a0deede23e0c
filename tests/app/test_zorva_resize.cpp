// The program in its real window on an X server of the test's own (Xvfb),
// driven with real keys (xdotool): the window is resized while the Options
// window, the Files/Exit question and Data Load (F2) wait for a
// key.  Each time the window shows its picture at the new size (not black),
// and the keys typed afterwards go where they went before (Esc closes the
// Options window, Y answers the question and the program ends with code 0).
// Screenshots are left in the build directory's artefacts/
// (zorva_resize_*.png).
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
#include <vector>

#include "app/own_display.h"
#include "tests/shellquote.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
        if (sh(std::string("command -v ") + tool).empty())
            GTEST_SKIP() << tool << " is not installed";
    }
    const fs::path src = ZORVA_SOURCE_DIR;
    const fs::path bin = fs::path(ZORVA_BINARY_DIR) / "zorva";
    ASSERT_TRUE(fs::exists(bin));
    if (sh("ldd " + shq(bin.string()) + " | grep libSDL2").empty()) GTEST_SKIP() << "zorva built without its window";
    OwnDisplay x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    const fs::path home = fs::temp_directory_path() / ("zorva_resize_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // The run command's installation of the supplied files.
    ASSERT_EQ(std::system(("HOME=" + shq(home.string()) + " " +
                           shq((src / "scripts/install-data.sh").string()))
                              .c_str()),
              0);
    const fs::path datadir = home / "TAV/QOR";
    ASSERT_TRUE(fs::exists(datadir / "zorva.cfg"));
    ASSERT_TRUE(fs::exists(home / "TAV/zscreen.ini"));

    // Start it as the run command does: in the data directory.
    const std::string env = "HOME=" + shq(home.string()) + " DISPLAY=" + x.display + " ";
    pid_t pid = -1;
    {
        std::string h = "HOME=" + home.string(), d = "DISPLAY=" + x.display;
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) {
            std::string_view v(*e);
            if (v.rfind("HOME=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 ||
                v.rfind("ZORVACFG=", 0) == 0)
                continue;
            envp.push_back(*e);
        }
        envp.push_back(h.data());
        envp.push_back(d.data());
        // Leaks reported at exit come from the system's display libraries, not from the program.
        std::string lsan = "ASAN_OPTIONS=detect_leaks=0";
        if (!std::getenv("ASAN_OPTIONS")) envp.push_back(lsan.data());
        envp.push_back(nullptr);
        std::string exe = bin.string();
        char* argv[] = {exe.data(), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, datadir.c_str());
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
    }
    // Its window.
    std::string id;
    for (int i = 0; i < 100 && id.empty(); ++i) {
        pause(100);
        id = sh(env + "xdotool search --name ZORVA4 2>/dev/null | head -1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    }
    ASSERT_FALSE(id.empty()) << "no window";
    sh(env + "xdotool windowfocus --sync " + id + " 2>/dev/null");
    pause(800);
    const fs::path shots = fs::path(ZORVA_BINARY_DIR) / "artefacts";
    fs::create_directories(shots);
    auto keys = [&](const std::string& k) {
        sh(env + "xdotool key --delay 150 " + k);
        pause(700);
    };
    // The window resized to w x h, then a screenshot (PNG to look at, PPM to
    // check): the share of black pixels in the window's area.
    auto resized = [&](const std::string& name, int w, int h) {
        sh(env + "xdotool windowsize --sync " + id + " " + std::to_string(w) + " " +
           std::to_string(h) + " 2>/dev/null");
        pause(1200);
        const fs::path png = shots / ("zorva_resize_" + name + ".png");
        const fs::path ppm = shots / ("zorva_resize_" + name + ".ppm");
        sh(env + "import -window root " + shq("png:" + png.string()) + " 2>/dev/null");
        sh(env + "import -window root -depth 8 " + shq("ppm:" + ppm.string()) + " 2>/dev/null");
        std::istringstream g(sh(env + "xdotool getwindowgeometry --shell " + id));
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
    int status = -1;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        pause(100);
        status = -1;
    }
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not end: the keys after the resizes went elsewhere";
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    fs::remove_all(home);
}
