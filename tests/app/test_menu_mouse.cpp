// Menus with the mouse in the real window: on a private X server (Xvfb)
// xdotool presses button 1 on an item of a scrolling menu, drags over other
// items and releases; the release picks the item under the pointer, and a
// screenshot half-way through the drag shows the highlight on the item under
// the pointer.  A release outside the items keeps the menu; a held press on
// the scroll mark repeats until the end of the list.  The window session runs
// in a child process that writes what it saw to a report.
// Skipped without DISPLAY, Xvfb or xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/own_display.h"
#include "platform/sdl/sdl_host.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zmenu.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztextattr.h"
#include "tests/shellquote.h"

namespace {
namespace fs = std::filesystem;

// The menu: 30 items of 8 characters, item lines from column 10, row 5, ten
// shown, framed; the scroll marks in column 20.
constexpr int kIx = 10, kIy = 5, kShow = 10, kItems = 30, kMarkCol = kIx + 8 + 2;

// Runs one menu while xdotool plays `script` (started in the background).
void menu(std::ofstream& rep, const std::string& tag, int current, const std::string& script) {
    std::vector<FText<8>> items;
    for (int i = 1; i <= kItems; ++i) items.emplace_back("Run" + std::to_string(i));
    pid_t pid;
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(script.c_str()), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) std::_Exit(3);
    const int got = ZMenuSelect(items.data(), kItems, kIx, kIy, "Runs", kShow, 1, current);
    int status;
    waitpid(pid, &status, 0);
    rep << tag << ' ' << got << ' ' << gZIn.exit_class << "\n";
    rep.flush();
}

[[noreturn]] void session(const fs::path& dir) {
    alarm(60);  // a lost click must not leave the test waiting for ever
    std::ofstream rep(dir / "menu_mouse.txt");
    // A home of its own: no configuration of the user's is read.
    const fs::path home = dir / ("menu_home_" + std::to_string(getpid()));
    fs::create_directories(home);
    fs::current_path(home);
    setenv("HOME", home.c_str(), 1);
    SdlHost host;
    setHost(&host);
    ZStateReset();
    ZLibInit("");
    ZGrInit("G");
    if (!host.windowShown()) {
        rep << "nowindow\n";
        rep.flush();
        std::_Exit(2);
    }
    ZWinMode("Off");  // the last picture of a menu stays on the screen
    const std::string id = std::to_string(host.nativeWindowId());
    const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
    auto x = [&](int col) { return std::to_string((col - 1) * cw + cw / 2); };
    auto y = [&](int row) { return std::to_string((row - 1) * ch + ch / 2); };
    auto at = [&](int col, int row) { return "mousemove --window " + id + " " + x(col) + " " + y(row); };
    const Framebuffer& fb = host.framebuffer();
    rep << "size " << fb.width << ' ' << fb.height << "\n";
    // Pixel column of the blank after the item texts, rows of items 3, 5 and 7.
    rep << "probe " << x(kIx + 9) << ' ' << y(kIy + 2) << ' ' << y(kIy + 4) << ' ' << y(kIy + 6)
        << "\n";
    const fs::path mid = dir / "menu_xvfb_drag_middrag.png";
    fs::remove(mid);
    const std::string focus = "xdotool windowfocus --sync " + id + " 2>/dev/null; ";
    // Press on item 3, drag over 5 to 7, a screenshot, release on item 8.
    menu(rep, "drag", 1,
         "sleep 0.5; xdotool " + at(kIx + 3, kIy + 2) + " sleep 0.2 mousedown 1 sleep 0.2 " +
             at(kIx + 4, kIy + 4) + " sleep 0.2 " + at(kIx + 5, kIy + 6) +
             " sleep 0.5; command -v import >/dev/null && import -window " + id + " " +
             shq(mid.string()) + "; xdotool " + at(kIx + 5, kIy + 7) + " sleep 0.2 mouseup 1");
    // Colours of a highlighted and a plain line as the menu left them.
    auto rgb = [&](int px, int py) {
        const std::uint32_t p = fb.at(px, py);
        return std::to_string((p >> 16) & 255) + ' ' + std::to_string((p >> 8) & 255) + ' ' +
               std::to_string(p & 255);
    };
    rep << "lit " << rgb(std::stoi(x(kIx + 9)), std::stoi(y(kIy + 7))) << "\n";
    rep << "plain " << rgb(std::stoi(x(kIx + 9)), std::stoi(y(kIy + 2))) << "\n";
    // Press on item 4, drag off the box, release there: the menu stays; Esc.
    menu(rep, "outside", 1,
         "sleep 0.3; xdotool " + at(kIx + 3, kIy + 3) + " sleep 0.2 mousedown 1 sleep 0.2 " +
             at(60, 25) + " sleep 0.2 mouseup 1 sleep 0.3; " + focus + "xdotool key Escape");
    // A click on the down mark moves one item; Esc.
    menu(rep, "click", 1,
         "sleep 0.3; xdotool " + at(kMarkCol, kIy + kShow - 1) + " sleep 0.2 click 1 sleep 0.3; " +
             focus + "xdotool key Escape");
    // The mark held for 3.5 s: one item every 100 ms, stopping at the last.
    menu(rep, "hold", 1,
         "sleep 0.3; xdotool " + at(kMarkCol, kIy + kShow - 1) +
             " sleep 0.2 mousedown 1 sleep 3.5 mouseup 1 sleep 0.3; " + focus +
             "xdotool key Escape");
    fs::current_path(dir);
    fs::remove_all(home);
    std::_Exit(0);
}
}  // namespace

TEST(MenuMouse, DragReleaseAndHeldScrollMarkInTheWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set";
    for (const char* tool : {"xdotool", "Xvfb"})
        if (sh(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is missing";
    OwnDisplay xd;
    ASSERT_TRUE(xd.ok) << "Xvfb did not start";
    const fs::path dir = fs::path(ZORVA_BINARY_DIR) / "artefacts";
    fs::create_directories(dir);
    const fs::path report = dir / "menu_mouse.txt";
    fs::remove(report);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) session(dir);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(report);
    std::string line, all;
    std::map<std::string, std::vector<int>> rep;
    while (std::getline(in, line)) {
        all += line + "\n";
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        for (int v; s >> v;) rep[tag].push_back(v);
    }
    SCOPED_TRACE(all);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(rep["drag"], (std::vector<int>{8, 21}));     // released on item 8
    EXPECT_EQ(rep["outside"], (std::vector<int>{4, 23}));  // the menu stayed until Esc
    EXPECT_EQ(rep["click"], (std::vector<int>{2, 23}));
    EXPECT_EQ(rep["hold"], (std::vector<int>{kItems, 23}));

    // Half-way through the drag the highlight is on item 7, under the
    // pointer, and no longer on item 3, where the press was.
    const fs::path mid = dir / "menu_xvfb_drag_middrag.png";
    if (sh("command -v import").empty() || sh("command -v convert").empty()) return;
    ASSERT_TRUE(fs::exists(mid)) << "no screenshot half-way through the drag";
    const fs::path raw = dir / "menu_xvfb_drag_middrag.rgb";
    sh("convert " + shq(mid.string()) + " -depth 8 " + shq("rgb:" + raw.string()));
    std::ifstream f(raw, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    fs::remove(raw);
    ASSERT_EQ(rep["size"].size(), 2u);
    ASSERT_EQ(rep["probe"].size(), 4u);
    const int w = rep["size"][0], h = rep["size"][1];
    ASSERT_EQ(b.size(), std::size_t(w) * std::size_t(h) * 3);
    auto pixel = [&](int x, int y) {
        const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
        return std::vector<int>{(unsigned char)b[i], (unsigned char)b[i + 1], (unsigned char)b[i + 2]};
    };
    const int px = rep["probe"][0];
    ASSERT_NE(rep["lit"], rep["plain"]);
    EXPECT_EQ(pixel(px, rep["probe"][3]), rep["lit"]) << "item 7";
    EXPECT_EQ(pixel(px, rep["probe"][1]), rep["plain"]) << "item 3";
    EXPECT_EQ(pixel(px, rep["probe"][2]), rep["plain"]) << "item 5";
}
