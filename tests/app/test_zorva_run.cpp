// The program as its users start it: the supplied data files installed into a
// fresh HOME, the program started in the data directory on an X server of the
// test's own (Xvfb), driven with real keys (xdotool): the banner, the menu bar
// with an open drop-down, the Options window, and the end through Files, Exit
// and Y with exit code 0.  Screenshots are left in the build directory
// artefacts/ (zorva_banner.png, zorva_dropdown.png, zorva_options.png, zorva_exit.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/zorva_started.h"

namespace fs = std::filesystem;

TEST(ZorvaRun, BannerMenusOptionsAndExit) {
    const std::string missing = zorvaWindowMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    OwnDisplay x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    StartedZorva z(x, "zorva_run_");
    ASSERT_TRUE(z.failure.empty()) << z.failure;
    // The program built, installed as the run command installs, started,
    // its window found.
    EXPECT_TRUE(fs::is_regular_file(fs::path(ZORVA_BINARY_DIR) / "zorva"));
    EXPECT_TRUE(fs::exists(z.datadir / "zorva.cfg"));
    EXPECT_TRUE(fs::exists(z.home / "TAV/zscreen.ini"));
    EXPECT_GT(z.pid, 0);
    EXPECT_FALSE(z.window.empty());
    const fs::path shots = fs::path(ZORVA_BINARY_DIR) / "artefacts";
    fs::create_directories(shots);
    auto shot = [&](const char* name) {
        sh(z.env + "import -window root " + shq("png:" + (shots / name).string()) + " 2>/dev/null");
        return fs::exists(shots / name) && fs::file_size(shots / name) > 0;
    };
    auto keys = [&](const std::string& k) {
        sh(z.env + "xdotool key --delay 150 " + k);
        zorvaPause(600);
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
    const int status = z.waitForEnd();
    if (status == -1) {
        ADD_FAILURE() << "the program did not end";
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
