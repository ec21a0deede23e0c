// The real SDL window under an X server (Xvfb in the test script): cells
// drawn through the cell font show on the screen at the cell geometry, keys
// and clicks sent with xdotool arrive as host events, and closing the window
// from its frame gives a close request after which the process ends with 0.
// The window session runs in a child process, since it ends by ending its
// process; it writes what it saw to a report that the test then checks.
// Without DISPLAY the test is skipped; with it, the test runs on an X server
// of its own when Xvfb is there, so that nothing else types into its window.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/own_display.h"
#include "platform/cellfont.h"
#include "platform/sdl/sdl_host.h"
#include "tests/shellquote.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kCols = 80, kRows = 30, kCw = 8, kCh = 12;

// The sixteen text colours of the text screen.
constexpr std::uint32_t kColours[16] = {
    0x000000, 0x0000BF, 0x00BF00, 0x00BFBF, 0xBF0000, 0xBF00BF, 0xBFBF00, 0xBFBFBF,
    0x404040, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// Where the scene puts things (cells, 0-based).
constexpr int kSwatchRow = 4, kSwatchCol0 = 4, kSwatchW = 4;
constexpr int kFrameTop = 7, kFrameBottom = 20, kFrameLeft = 12, kFrameRight = 52;
constexpr std::uint32_t kFrameFg = 0xFFFFFF, kFrameBg = 0x0000BF;
constexpr int kClickX = 100, kClickY = 50;

long field(const std::string& text, const std::string& label) {
    auto k = text.find(label);
    if (k == std::string::npos) return -1;
    return std::strtol(text.c_str() + k + label.size(), nullptr, 0);
}

void text(Framebuffer& fb, int col, int row, const std::string& s, std::uint32_t fg, std::uint32_t bg,
          unsigned style = 0) {
    drawCells(fb, col * kCw, row * kCh, kCw, kCh, reinterpret_cast<const unsigned char*>(s.data()), int(s.size()), fg,
              bg, CodePage::CP437, style);
}

// A text screen: title line, the sixteen colours, and a framed window with a
// scrolling menu in it (double frame, highlighted line, scroll arrows).
void drawScene(Framebuffer& fb) {
    for (int r = 0; r < kRows; ++r) text(fb, 0, r, std::string(kCols, ' '), 0xBFBFBF, 0x000000);
    text(fb, 0, 0, " ZORVA platform test" + std::string(60, ' '), 0xFFFFFF, 0x0000BF, kCellBold);
    text(fb, kSwatchCol0, kSwatchRow - 2, "The sixteen text colours:", 0xBFBFBF, 0x000000);
    for (int r = kSwatchRow - 1; r <= kSwatchRow + 1; r += 2)  // a grey band, so that black shows too
        text(fb, kSwatchCol0 - 1, r, std::string(16 * kSwatchW + 1, r < kSwatchRow ? '\xDC' : '\xDF'), 0x606060, 0);
    text(fb, kSwatchCol0 - 1, kSwatchRow, std::string(16 * kSwatchW + 1, ' '), 0, 0x606060);
    for (int i = 0; i < 16; ++i)
        text(fb, kSwatchCol0 + i * kSwatchW, kSwatchRow, std::string(kSwatchW - 1, ' '), 0, kColours[i]);
    std::string top(1, '\xC9'), mid(1, '\xBA'), bot(1, '\xC8');
    int inner = kFrameRight - kFrameLeft - 1;
    std::string title = " Fit menu ";
    top += std::string((inner - title.size()) / 2, '\xCD') + title;
    top += std::string(inner - (top.size() - 1), '\xCD') + '\xBB';
    bot += std::string(inner, '\xCD') + '\xBC';
    text(fb, kFrameLeft, kFrameTop, top, kFrameFg, kFrameBg);
    text(fb, kFrameLeft, kFrameBottom, bot, kFrameFg, kFrameBg);
    const char* items[] = {"Read spectrum", "Fold spectrum", "Fit Lorentzians", "Fit distribution",
                           "Calibrate velocity", "Plot spectrum", "Print results", "Save parameters",
                           "M\x94ssbauer parameters \x82", "Options", "Quit"};
    for (int r = kFrameTop + 1; r < kFrameBottom; ++r) {
        int k = r - kFrameTop - 1;
        std::string line = k < 11 ? std::string(" ") + items[k] : std::string();
        line.resize(std::size_t(inner - 1), ' ');
        bool sel = k == 2;
        text(fb, kFrameLeft, r, std::string(1, '\xBA'), kFrameFg, kFrameBg);
        text(fb, kFrameLeft + 1, r, line, sel ? kFrameBg : 0xFFFF00, sel ? 0xBFBFBF : kFrameBg,
             k == 9 ? unsigned(kCellUnderline) : 0u);
        char bar = r == kFrameTop + 1 ? '\x18' : r == kFrameBottom - 1 ? '\x19' : r == kFrameTop + 4 ? '\xDB' : '\xB1';
        text(fb, kFrameRight - 1, r, std::string(1, bar), kFrameFg, kFrameBg);
        text(fb, kFrameRight, r, std::string(1, '\xBA'), kFrameFg, kFrameBg);
    }
    text(fb, kFrameLeft + 2, kFrameBottom + 2, "\xDA\xC4\xC4\xC2\xC4\xC4\xBF  \xD5\xCD\xD1\xCD\xB8  Bold, underline:",
         0xFFFFFF, 0x000000);
    text(fb, kFrameLeft + 2, kFrameBottom + 3, "\xC3\xC4\xC4\xC5\xC4\xC4\xB4  \xC6\xCD\xD8\xCD\xB5", 0xFFFFFF,
         0x000000);
    text(fb, kFrameLeft + 2, kFrameBottom + 4, "\xC0\xC4\xC4\xC1\xC4\xC4\xD9  \xD4\xCD\xCF\xCD\xBE", 0xFFFFFF,
         0x000000);
    text(fb, kFrameLeft + 17, kFrameBottom + 3, "Bold", 0xFFFFFF, 0x000000, kCellBold);
    text(fb, kFrameLeft + 22, kFrameBottom + 3, "under", 0xFFFFFF, 0x000000, kCellUnderline);
}

const char* kindName(HostEvent::Kind k) {
    switch (k) {
        case HostEvent::KeyDown: return "KeyDown";
        case HostEvent::KeyUp: return "KeyUp";
        case HostEvent::Char: return "Char";
        case HostEvent::MouseMove: return "MouseMove";
        case HostEvent::MouseDown: return "MouseDown";
        case HostEvent::MouseUp: return "MouseUp";
        case HostEvent::Expose: return "Expose";
        case HostEvent::Resize: return "Resize";
        case HostEvent::CloseRequest: return "CloseRequest";
        default: return "None";
    }
}

// Reads events until none came for quiet_ms (at most max_ms in all).
void collect(SdlHost& host, std::ofstream& rep, int quiet_ms, int max_ms, bool* closed = nullptr) {
    std::uint32_t start = host.ticks();
    HostEvent ev;
    while (host.ticks() - start < std::uint32_t(max_ms) && host.waitEvent(ev, quiet_ms)) {
        rep << "E " << kindName(ev.kind) << ' ' << ev.vk << ' ' << ev.ch << ' ' << ev.mods << ' ' << ev.system << ' '
            << ev.button << ' ' << ev.x << ' ' << ev.y << '\n';
        if (ev.kind == HostEvent::CloseRequest && closed) {
            *closed = true;
            return;
        }
    }
}

// Runs a command through /bin/sh while the window keeps serving its events
// (an exposed window is drawn again at once, so a screenshot sees it whole).
void runServing(SdlHost& host, const std::string& cmd) {
    pid_t pid;
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(cmd.c_str()), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return;
    int status;
    while (waitpid(pid, &status, WNOHANG) == 0) host.sleepMs(10);
}

// The window session (child process).  Exit codes: 0 closed from the frame,
// 2 no window, 3 no close request.
[[noreturn]] void session(const fs::path& dir) {
    std::ofstream rep(dir / "sdl_window_report.txt");
    SdlHost host;
    if (!host.openWindow(kCols * kCw, kRows * kCh, 0, 0)) std::_Exit(2);
    host.setTitle("ZORVA window test \xE9");
    drawScene(host.framebuffer());
    host.markDirty();
    host.presentNow();
    unsigned long id = host.nativeWindowId();
    rep << "id " << id << '\n';
    collect(host, rep, 300, 2000);
    sh("xdotool windowactivate --sync " + std::to_string(id) + " 2>/dev/null || xdotool windowfocus --sync " +
       std::to_string(id));
    collect(host, rep, 200, 1000);
    rep << "keys\n";
    runServing(host, "xdotool key --delay 40 alt+r shift+Tab F10");
    // xdotool reads the text in the locale's encoding.  It lends a spare key
    // the character for as long as it types it, so events are read while it
    // runs: the window must see the key while it still means that character.
    FILE* typing = popen("LC_ALL=C.UTF-8 xdotool type --delay 300 '\xC3\xA9'", "r");
    collect(host, rep, 600, 3000);
    if (typing) pclose(typing);
    runServing(host, "xdotool mousemove --window " + std::to_string(id) + " " + std::to_string(kClickX) + " " +
       std::to_string(kClickY) + " click 1");
    collect(host, rep, 500, 5000);
    host.presentNow();
    host.sleepMs(100);
    std::string info = sh("xwininfo -id " + std::to_string(id));
    rep << "pos " << field(info, "Absolute upper-left X:") << ' ' << field(info, "Absolute upper-left Y:") << '\n';
    runServing(host, "import -window root -depth 8 " + shq("ppm:" + (dir / "sdl_window.ppm").string()));
    // Close from the frame: the window manager's close button at the right
    // end of the title bar above the client area.
    std::string tree = sh("xwininfo -tree -id " + std::to_string(id));
    long frame = field(tree, "Parent window id:");
    std::string finfo = sh("xwininfo -id " + std::to_string(frame));
    long fx = field(finfo, "Absolute upper-left X:"), fy = field(finfo, "Absolute upper-left Y:");
    long fw = field(finfo, "Width:");
    long cy = field(info, "Absolute upper-left Y:");
    long bar = cy - fy;  // title bar height
    rep << "frame " << fx << ' ' << fy << ' ' << fw << ' ' << bar << '\n';
    // The picture to look at: the window with its frame.
    long fh = field(finfo, "Height:");
    runServing(host, "import -window root -crop " + std::to_string(fw) + "x" + std::to_string(fh) + "+" + std::to_string(fx) +
       "+" + std::to_string(fy) + " +repage " + shq((dir / "sdl_window.png").string()));
    rep.flush();
    bool closed = false;
    if (bar > 4) {
        sh("xdotool mousemove " + std::to_string(fx + fw - bar / 2 - 2) + " " + std::to_string(fy + bar / 2) +
           " click 1");
        collect(host, rep, 1000, 4000, &closed);
    }
    rep << (closed ? "closed\n" : "not closed\n");
    rep.flush();
    if (closed) host.exitProcess(0);
    std::_Exit(3);
}

// A window manager for the frame: the one running, or openbox started for
// the test (and ended after it) when none runs.
struct WindowManager {
    pid_t pid = -1;
    bool present = false;
    static bool running() { return sh("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos; }
    explicit WindowManager(const fs::path& home) {
        if (running()) {
            present = true;
            return;
        }
        if (sh("command -v openbox").empty()) return;
        std::string h = "HOME=" + home.string(), d = std::string("DISPLAY=") + std::getenv("DISPLAY");
        std::string log = (home / "openbox.log").string();
        // Now and then openbox cannot open a display that every other client
        // opens; another start then works.
        for (int attempt = 0; attempt < 3 && !present; ++attempt) {
            char* argv[] = {const_cast<char*>("openbox"), nullptr};
            char* envp[] = {h.data(), d.data(), nullptr};
            posix_spawn_file_actions_t fa;
            posix_spawn_file_actions_init(&fa);
            posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            int rc = posix_spawnp(&pid, "openbox", &fa, nullptr, argv, envp);
            posix_spawn_file_actions_destroy(&fa);
            if (rc != 0) {
                pid = -1;
                return;
            }
            for (int k = 0; k < 60 && !running(); ++k) usleep(50000);
            present = running();
            if (!present) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
                pid = -1;
                std::fprintf(stderr, "openbox did not start (attempt %d): %s\n", attempt + 1,
                             sh("cat " + shq(log)).c_str());
            }
        }
    }
    ~WindowManager() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Event {
    std::string kind;
    int vk, ch, mods, system, button, x, y;
};

struct Ppm {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::string magic;
        int maxv;
        if (!(f >> magic >> w >> h >> maxv) || magic != "P6" || maxv != 255) return false;
        f.get();
        rgb.resize(std::size_t(w) * std::size_t(h) * 3);
        return bool(f.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
    }
    std::uint32_t at(int x, int y) const {
        std::size_t k = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
        return std::uint32_t(rgb[k]) << 16 | std::uint32_t(rgb[k + 1]) << 8 | rgb[k + 2];
    }
};

}  // namespace

TEST(SdlWindow, DrawsCellsReadsKeysAndClosesFromTheFrame) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set: no X server for the window test";
    for (const char* tool : {"xdotool", "import", "xwininfo", "xprop"})
        if (sh(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is missing";
    fs::path dir = fs::path(ZORVA_BINARY_DIR) / "artefacts";
    fs::create_directories(dir);
    struct TempDir {
        fs::path path = fs::temp_directory_path() / ("zorva_wm_home_" + std::to_string(getpid()));
        TempDir() { fs::create_directories(path); }
        ~TempDir() { fs::remove_all(path); }
    } home;  // the window manager's HOME, removed after it ended
    OwnDisplay x;  // the shared display stays in use when Xvfb did not start
    WindowManager wm(home.path);
    ASSERT_TRUE(wm.present) << "no window manager to draw the window's frame (openbox)";

    // A session whose window creation never returns (the display library
    // waiting for an event the server never sends, seen once beside other
    // window tests) is ended after 90 s and run once more.
    auto runSession = [&]() -> int {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) return -2;
        if (child == 0) session(dir);
        int st = 0;
        for (int i = 0; i < 900; ++i) {
            if (waitpid(child, &st, WNOHANG) == child) return st;
            usleep(100000);
        }
        kill(child, SIGKILL);
        waitpid(child, &st, 0);
        return -1;
    };
    int status = runSession();
    ASSERT_NE(status, -2) << "fork failed";
    if (status == -1) status = runSession();
    ASSERT_NE(status, -2) << "fork failed";
    ASSERT_GE(status, 0) << "the window session did not end";
    ASSERT_TRUE(WIFEXITED(status));

    std::ifstream rep(dir / "sdl_window_report.txt");
    std::vector<Event> evs;
    bool after_keys = false, closed = false;
    int wx = -1, wy = -1;
    std::string line, all;
    while (std::getline(rep, line)) {
        all += line + "\n";
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "keys") after_keys = true;
        if (tag == "pos") in >> wx >> wy;
        if (tag == "closed") closed = true;
        if (tag == "E") {
            Event e;
            in >> e.kind >> e.vk >> e.ch >> e.mods >> e.system >> e.button >> e.x >> e.y;
            if (e.kind == "CloseRequest") closed = true;
            if (after_keys) evs.push_back(e);
        }
    }
    SCOPED_TRACE(all);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no window, 3: no close request";
    EXPECT_TRUE(closed);

    // Keys: every Char is non-zero; find each expected sequence.
    auto find = [&](const std::string& kind, int vk, std::size_t from = 0) -> std::size_t {
        for (std::size_t k = from; k < evs.size(); ++k)
            if (evs[k].kind == kind && (vk < 0 || evs[k].vk == vk)) return k;
        return evs.size();
    };
    for (const Event& e : evs) {
        if (e.kind == "Char") {
            EXPECT_NE(e.ch, 0);
        }
    }
    std::size_t r = find("KeyDown", 'R');
    ASSERT_LT(r + 1, evs.size()) << "Alt+R";
    EXPECT_EQ(evs[r].mods, int(kModAlt));
    EXPECT_EQ(evs[r].system, 1);
    EXPECT_EQ(evs[r + 1].kind, "Char");
    EXPECT_EQ(evs[r + 1].ch, 'r');
    EXPECT_EQ(evs[r + 1].system, 1);
    std::size_t tab = find("KeyDown", 0x09);
    ASSERT_LT(tab + 1, evs.size()) << "Shift+Tab";
    EXPECT_EQ(evs[tab].mods, int(kModShift));
    EXPECT_EQ(evs[tab + 1].kind, "Char");
    EXPECT_EQ(evs[tab + 1].ch, 9);
    std::size_t f10 = find("KeyDown", 0x79);
    ASSERT_LT(f10 + 1, evs.size()) << "F10";
    EXPECT_EQ(evs[f10].system, 1);
    EXPECT_EQ(evs[f10].mods, 0);
    EXPECT_EQ(evs[f10 + 1].kind, "KeyUp") << "F10 makes no character";
    std::size_t e_acute = evs.size();
    for (std::size_t k = 0; k < evs.size(); ++k)
        if (evs[k].kind == "Char" && evs[k].ch == 233) e_acute = k;
    EXPECT_LT(e_acute, evs.size()) << "typed e-acute as code page 1252 byte 233";
    std::size_t down = find("MouseDown", -1);
    ASSERT_LT(down, evs.size()) << "click";
    EXPECT_EQ(evs[down].button, 1);
    EXPECT_EQ(evs[down].x, kClickX);
    EXPECT_EQ(evs[down].y, kClickY);
    std::size_t up = find("MouseUp", -1, down);
    ASSERT_LT(up, evs.size());
    EXPECT_EQ(evs[up].button, 1);

    // Screenshot: the colours at their cells, and the frame's lines unbroken
    // across the cells of its top and left side.
    Ppm shot;
    ASSERT_TRUE(shot.read(dir / "sdl_window.ppm"));
    ASSERT_GE(wx, 0);
    ASSERT_LE(wx + kCols * kCw, shot.w);
    ASSERT_LE(wy + kRows * kCh, shot.h);
    for (int i = 0; i < 16; ++i) {
        int cx = wx + (kSwatchCol0 + i * kSwatchW) * kCw, cy = wy + kSwatchRow * kCh;
        for (int dy : {0, kCh / 2, kCh - 1})
            for (int dx : {0, kCw * 3 / 2, 3 * kCw - 1}) EXPECT_EQ(shot.at(cx + dx, cy + dy), kColours[i]) << "colour " << i;
    }
    // The top side: from the last pixel column of the corner cell over eight cells.
    int x0 = wx + (kFrameLeft + 1) * kCw - 1;
    int lines = 0;
    for (int y = wy + kFrameTop * kCh; y < wy + (kFrameTop + 1) * kCh; ++y) {
        bool all_fg = true;
        for (int x = x0; x <= x0 + 8 * kCw; ++x) all_fg = all_fg && shot.at(x, y) == kFrameFg;
        lines += all_fg;
    }
    EXPECT_EQ(lines, 2) << "the double line at the top runs unbroken over the cells";
    // The sides: from the last pixel row of the top corner cell to the first
    // of the bottom corner cell, over every cell border between.
    int y0 = wy + (kFrameTop + 1) * kCh - 1, y1 = wy + kFrameBottom * kCh;
    int vlines = 0, rvlines = 0;
    for (int x = wx + kFrameLeft * kCw; x < wx + (kFrameLeft + 1) * kCw; ++x) {
        bool all_fg = true;
        for (int y = y0; y <= y1; ++y) all_fg = all_fg && shot.at(x, y) == kFrameFg;
        vlines += all_fg;
    }
    for (int x = wx + kFrameRight * kCw; x < wx + (kFrameRight + 1) * kCw; ++x) {
        bool all_fg = true;
        for (int y = y0; y <= y1; ++y) all_fg = all_fg && shot.at(x, y) == kFrameFg;
        rvlines += all_fg;
    }
    EXPECT_EQ(vlines, 2) << "left side: two unbroken lines from corner to corner";
    EXPECT_EQ(rvlines, 2) << "right side";
    EXPECT_TRUE(fs::exists(dir / "sdl_window.png"));
}
