// The program as its users start it: the supplied data files installed into a
// fresh HOME, the program started in the data directory on an X server of the
// test's own (Xvfb), driven with real keys (xdotool): the banner, the menu bar
// with an open drop-down, the Options window, and the end through Files, Exit
// and Y with exit code 0.  Screenshots are left in the build directory
// artefacts/ (zorva_banner.png, zorva_dropdown.png, zorva_options.png, zorva_exit.png).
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
#include <string>
#include <thread>
#include <vector>

#include "app/own_display.h"
#include "tests/shellquote.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST(ZorvaRun, BannerMenusOptionsAndExit) {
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
    const fs::path home = fs::temp_directory_path() / ("zorva_run_" + std::to_string(::getpid()));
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
    auto shot = [&](const char* name) {
        sh(env + "import -window root " + shq("png:" + (shots / name).string()) + " 2>/dev/null");
        return fs::exists(shots / name) && fs::file_size(shots / name) > 0;
    };
    auto keys = [&](const std::string& k) {
        sh(env + "xdotool key --delay 150 " + k);
        pause(600);
    };
    EXPECT_TRUE(shot("zorva_banner.png"));
    keys("Return");  // past the banner: the menu bar
    keys("a");       // the Analysis drop-down
    EXPECT_TRUE(shot("zorva_dropdown.png"));
    keys("Escape o");  // back to the bar, then Options
    EXPECT_TRUE(shot("zorva_options.png"));
    keys("Escape f x");  // Files, Exit: the question
    EXPECT_TRUE(shot("zorva_exit.png"));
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
        ADD_FAILURE() << "the program did not end";
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    fs::remove_all(home);
}
