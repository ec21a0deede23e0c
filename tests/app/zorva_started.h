#pragma once
// The program started as its users start it, for the real-window tests: the
// supplied data files installed into a fresh HOME, the program started in the
// data directory on the test's own X server (OwnDisplay), and its window
// found and focused.  `failure` says what went wrong (empty when it runs).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/own_display.h"
#include "tests/shellquote.h"

extern char** environ;

inline void zorvaPause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Why the real-window tests cannot run here (a tool or the window missing);
// empty when they can.
inline std::string zorvaWindowMissing() {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (sh(std::string("command -v ") + tool).empty()) return std::string(tool) + " is not installed";
    const std::string bin = (std::filesystem::path(ZORVA_BINARY_DIR) / "zorva").string();
    if (!std::filesystem::exists(bin)) return {};  // the test's own check says so
    if (sh("ldd " + shq(bin) + " | grep libSDL2").empty()) return "zorva built without its window";
    return {};
}

struct StartedZorva {
    std::filesystem::path home, datadir;
    std::string env;     // "HOME=... DISPLAY=... " before the X tools' commands
    std::string window;  // the window's id (xdotool)
    pid_t pid = -1;
    std::string failure;

    // TAG names the fresh HOME in the temporary directory.
    StartedZorva(const OwnDisplay& x, const std::string& tag) {
        namespace fs = std::filesystem;
        const fs::path src = ZORVA_SOURCE_DIR;
        const fs::path bin = fs::path(ZORVA_BINARY_DIR) / "zorva";
        if (!fs::exists(bin)) {
            failure = "no program " + bin.string();
            return;
        }
        home = fs::temp_directory_path() / (tag + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        // The run command's installation of the supplied files.
        if (std::system(("HOME=" + shq(home.string()) + " " +
                         shq((src / "scripts/install-data.sh").string()))
                            .c_str()) != 0) {
            failure = "the data files were not installed";
            return;
        }
        datadir = home / "TAV/QOR";
        if (!fs::exists(datadir / "zorva.cfg") || !fs::exists(home / "TAV/zscreen.ini")) {
            failure = "the installation left out the configuration or the screen settings";
            return;
        }
        // Started as the run command does: in the data directory.
        env = "HOME=" + shq(home.string()) + " DISPLAY=" + x.display + " ";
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
        const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            pid = -1;
            failure = "the program did not start";
            return;
        }
        for (int i = 0; i < 100 && window.empty(); ++i) {
            zorvaPause(100);
            window = sh(env + "xdotool search --name ZORVA4 2>/dev/null | head -1");
            while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
        }
        if (window.empty()) {
            failure = "no window";
            return;
        }
        sh(env + "xdotool windowfocus --sync " + window + " 2>/dev/null");
        zorvaPause(800);
    }
    // The program's exit status once it ended within ten seconds; -1 when it
    // did not (it is killed then).
    int waitForEnd() {
        int status = -1;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            zorvaPause(100);
        }
        return -1;
    }
    ~StartedZorva() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (!home.empty()) std::filesystem::remove_all(home);
    }
    StartedZorva(const StartedZorva&) = delete;
    StartedZorva& operator=(const StartedZorva&) = delete;
};
