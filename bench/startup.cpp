// Start-up figures on an X server of the benchmark's own (Xvfb): for the
// program (and for any further program binaries named on the command line,
// e.g. an older build), the time from the process start until the banner is
// drawn and the program waits for a key, with its resident memory and
// thread count at that moment.  Beside it, in
// the same run, a bare SDL window presented once through the window surface
// (what the program does) and through an SDL renderer (the path it used
// before), each in a fresh process.  Needs Xvfb and xdotool; skipped without.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::string sh(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

struct Xvfb {
    pid_t pid = -1;
    std::string display;
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            pid = -1;
            close(fds[0]);
            return;
        }
        std::string num;
        char c;
        pollfd pfd{fds[0], POLLIN, 0};
        while (poll(&pfd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') num += c;
        close(fds[0]);
        if (!num.empty()) display = ":" + num;
    }
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Resident kB and threads of a process, from /proc.
void procStatus(pid_t pid, long& rssKb, long& threads) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    rssKb = threads = -1;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("Threads:", 0) == 0) threads = std::atol(line.c_str() + 8);
    }
}

// CPU ticks used so far and the scheduler state letter.
long cpuTicks(pid_t pid, char& state) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto p = s.rfind(')');
    state = '?';
    if (p == std::string::npos) return -1;
    std::istringstream in(s.substr(p + 2));
    std::string tok;
    long utime = 0, stime = 0;
    for (int i = 3; in >> tok; ++i) {
        if (i == 3) state = tok[0];
        if (i == 14) utime = std::atol(tok.c_str());
        if (i == 15) {
            stime = std::atol(tok.c_str());
            break;
        }
    }
    return utime + stime;
}

struct Figures {
    bool window = false;
    double idleMs = -1;
    long rssKb = -1, threads = -1;
};

// Starts the program in a fresh HOME with the supplied data, as the run
// command does, and watches it through /proc.
Figures runProgram(const std::string& exe, const std::string& display, const fs::path& src) {
    Figures r;
    const fs::path home = fs::temp_directory_path() / ("zorva_bench_start_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    if (std::system(("HOME='" + home.string() + "' '" + (src / "scripts/install-data.sh").string() + "'").c_str()) !=
        0)
        return r;
    const fs::path datadir = home / "TAV/QOR";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        if (v.rfind("HOME=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 || v.rfind("ZORVACFG=", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exeCopy = exe;
    char* argv[] = {exeCopy.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, datadir.c_str());
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto t0 = Clock::now();
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return r;
    // The banner: the last moment the process used CPU before it slept
    // for 200 ms on end (it then waits for a key with the banner shown).
    long last = -1;
    auto quietSince = Clock::now();
    while (msSince(t0) < 20000) {
        char st;
        const long t = cpuTicks(pid, st);
        if (t < 0) break;
        if (t != last || st != 'S') {
            last = t;
            quietSince = Clock::now();
            procStatus(pid, r.rssKb, r.threads);
            r.idleMs = msSince(t0);
        } else if (msSince(quietSince) >= 200) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Its window, looked for once the banner is up.
    if (!sh("DISPLAY=" + display + " xdotool search --name ZORVA4 2>/dev/null").empty()) r.window = true;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    fs::remove_all(home);
    return r;
}

// A bare window, presented once, in a child process: through the window
// surface or through a renderer and a streaming texture.
void bareWindow(bool renderer, const std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::fflush(stdout);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("DISPLAY", display.c_str(), 1);
        const auto c0 = Clock::now();
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Init(SDL_INIT_VIDEO);
        SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 720, 420, SDL_WINDOW_SHOWN);
        std::vector<std::uint32_t> px(720 * 420, 0x204080);
        if (renderer) {
            SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
            SDL_Texture* t =
                SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 720, 420);
            SDL_UpdateTexture(t, nullptr, px.data(), 720 * 4);
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderPresent(r);
        } else {
            SDL_Surface* s = SDL_GetWindowSurface(w);
            SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 720, 420, 32, 720 * 4,
                                                                  SDL_PIXELFORMAT_RGB888);
            SDL_BlitSurface(src, nullptr, s, nullptr);
            SDL_UpdateWindowSurface(w);
        }
        long rss, threads;
        procStatus(getpid(), rss, threads);
        char buf[128];
        const int n = std::snprintf(buf, sizeof buf, "%f %ld %ld\n", msSince(c0), rss, threads);
        if (write(fds[1], buf, size_t(n)) != n) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    char buf[128] = {};
    ssize_t got = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    double ms = -1;
    long rss = -1, threads = -1;
    if (got > 0) std::sscanf(buf, "%lf %ld %ld", &ms, &rss, &threads);
    std::printf("  bare SDL window, first picture through %-22s %7.1f ms  %6.1f MB resident  %2ld threads"
                " (process %.1f ms)\n",
                renderer ? "a renderer (before)" : "the window surface", ms, double(rss) / 1024.0, threads,
                msSince(t0));
}
}  // namespace

int main(int argc, char** argv) {
    if (sh("command -v Xvfb").empty() || sh("command -v xdotool").empty()) {
        std::printf("start-up: skipped (Xvfb and xdotool are needed)\n");
        return 0;
    }
    Xvfb x;
    if (x.display.empty()) {
        std::printf("start-up: skipped (Xvfb did not start)\n");
        return 0;
    }
    const fs::path src = ZORVA_SOURCE_DIR;
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    std::vector<std::string> programs = {(self / "zorva").string()};
    for (int i = 1; i < argc; ++i) programs.push_back(argv[i]);
    std::printf("start-up under Xvfb (%s), median of 5 starts each\n", x.display.c_str());
    for (const auto& p : programs) {
        if (!fs::exists(p)) {
            std::printf("  %s: not found\n", p.c_str());
            continue;
        }
        std::vector<Figures> runs;
        for (int i = 0; i < 5; ++i) runs.push_back(runProgram(p, x.display, src));
        auto median = [&](auto get) {
            std::vector<double> v;
            for (const auto& f : runs) v.push_back(double(get(f)));
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("  %s\n", p.c_str());
        int windows = 0;
        for (const auto& f : runs) windows += f.window ? 1 : 0;
        std::printf("    banner up, waiting for a key, after %7.1f ms (target 300 ms), window found %d of %zu\n"
                    "    %.1f MB resident (target < 40 MB), %.0f threads\n",
                    median([](const Figures& f) { return f.idleMs; }), windows, runs.size(),
                    median([](const Figures& f) { return double(f.rssKb); }) / 1024.0,
                    median([](const Figures& f) { return double(f.threads); }));
    }
    bareWindow(false, x.display);
    bareWindow(true, x.display);
    return 0;
}
