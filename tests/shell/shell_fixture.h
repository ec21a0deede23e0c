#pragma once
// The shell on the headless host: a temporary HOME and current directory,
// fresh library and shell blocks, the text screen opened as the start-up
// opens it.  Keys are scripted; when the script runs dry the host throws,
// which ends the routine under test so that the screen can be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "shellkit/message.h"
#include "platform/headless.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "shell/commands.h"
#include "shell/getcfg.h"
#include "shell/getscr.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "shell/zorva4.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"
#include "tests/shellstart.h"

class ShellTest : public ::testing::Test {
protected:
    std::filesystem::path dir, oldCwd;
    std::string oldHome;

    void SetUp() override {
        namespace fs = std::filesystem;
        oldCwd = fs::current_path();
        if (const char* h = std::getenv("HOME")) oldHome = h;
        dir = fs::temp_directory_path() /
              ("shell_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        ::setenv("HOME", dir.c_str(), 1);
        ::unsetenv("ZORVACFG");
        ::unsetenv("ZSCINIT");
        std::ofstream(dir / "svga.scr") << "XPIXELS = 1200\nYPIXELS = 800\n";
        ZStateReset();
        resetAll();
        recordMessages();
    }
    void TearDown() override {
        MSGTAP = MessageTap{};
        ZStateReset();
        std::filesystem::current_path(oldCwd);
        ::setenv("HOME", oldHome.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    static void resetAll() { shellstart::resetBlocks(); }
    // The start-up up to the main loop, without the banner; by default on the
    // 80 x 25 text screen alone (GRAPHICS off), else over the graphics screen.
    // Hard copies go to files of the test directory.
    void startScreens(bool graphics = false) { shellstart::openScreens(graphics, dir); }
    // What the message row showed since the last clearMessages(): the texts
    // of MESSAGE (blank ones left out) and of ERRMSG.  They are drawn, rung
    // and waited for as usual; the tap only takes a copy.
    static std::vector<std::string>& messages() {
        static std::vector<std::string> v;
        return v;
    }
    static std::vector<std::string>& errors() {
        static std::vector<std::string> v;
        return v;
    }
    static void clearMessages() {
        messages().clear();
        errors().clear();
    }
    static void recordMessages() {
        clearMessages();
        MSGTAP = MessageTap{};
        MSGTAP.message = [](std::string_view t) {
            if (t.find_first_not_of(' ') != std::string_view::npos) messages().emplace_back(t);
            const MessageTap keep = MSGTAP;
            MSGTAP = MessageTap{};
            MESSAGE(t);
            MSGTAP = keep;
        };
        MSGTAP.errmsg = [](std::string_view t) {
            errors().emplace_back(t);
            const MessageTap keep = MSGTAP;
            MSGTAP = MessageTap{};
            ERRMSG(t);
            MSGTAP = keep;
        };
    }
    HeadlessHost& host() { return hh.host; }
    // A hard copy went to one of the test directory's device files.
    bool hardcopyWritten() const {
        for (const char* f : {"hardcopy.hgl", "hardcopy.pcl", "hardcopy.ps", "hardcopy.prn"})
            if (std::filesystem::exists(dir / f) && std::filesystem::file_size(dir / f) > 0)
                return true;
        return false;
    }
    static std::string row(int r, int c1 = 1, int c2 = 80) { return ZTextRowText(r, c1, c2); }
    static std::string trimmed(const std::string& s) { return std::string(trimRight(s)); }
    // Runs F until the key script is used up; true when F ran dry (rather than returning).
    template <class F>
    static bool runDry(F f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            if (std::string(e.what()).find("script") != std::string::npos) return true;
            throw;
        }
        return false;
    }
    void key(int vk, int ch = 0, unsigned mods = 0) {
        if (keyAt_ != 0)
            host().pressKeyAt(keyAt_, vk, ch, mods);
        else
            host().pressKey(vk, ch, mods);
    }
    void type(const std::string& s) {
        if (keyAt_ != 0)
            host().typeTextAt(keyAt_, s);
        else
            host().typeText(s);
    }
    void enter() { key(VK::Return, 13); }
    void esc() { key(VK::Escape, 27); }
    void down() { key(VK::Down); }
    void up() { key(VK::Up); }
    void left() { key(VK::Left); }
    void right() { key(VK::Right); }
    void fkey(int n) { key(VK::F1 + n - 1); }

    ScopedHeadlessHost hh;
    std::uint32_t keyAt_ = 0;  // nonzero: the fake time at which key and type queue
    std::uint32_t laterMs_ = 0;
};

// Cell colours of the shell's text styles (foreground + 16 x background).
inline constexpr int kColNormal = 112, kColEmphsz = 116, kColInvert = 55, kColBright = 113;

// A library key code pressed on the headless host: printable characters
// typed, 13 Enter, 27 Esc, 128-133 the arrows and pages, 136/137 Ctrl+arrows,
// 143 Delete, 8 Backspace, 9 Tab, 16 Ctrl+P, 594 Alt+R, 171-190 F1-F20.
// A nonzero `at` queues it for that time of the host's clock.  False for a
// code no key gives.
inline bool pressLibraryKey(HeadlessHost& h, int c, std::uint32_t at = 0) {
    auto key = [&](int vk, int ch = 0, unsigned mods = 0) {
        if (at != 0)
            h.pressKeyAt(at, vk, ch, mods);
        else
            h.pressKey(vk, ch, mods);
        return true;
    };
    if (c >= 32 && c <= 126) {
        const std::string s(1, static_cast<char>(c));
        if (at != 0)
            h.typeTextAt(at, s);
        else
            h.typeText(s);
        return true;
    }
    switch (c) {
        case 13: return key(VK::Return, 13);
        case 27: return key(VK::Escape, 27);
        case 128: return key(VK::Up);
        case 129: return key(VK::Down);
        case 130: return key(VK::Right);
        case 131: return key(VK::Left);
        case 132: return key(VK::Prior);
        case 133: return key(VK::Next);
        case 136: return key(VK::Up, 0, kModCtrl);
        case 137: return key(VK::Down, 0, kModCtrl);
        case 143: return key(VK::Delete);
        case 8: return key(VK::Back, 8);
        case 9: return key(VK::Tab, 9);
        case 16: return key('P', 16, kModCtrl);
        case 594: return key('R', 0, kModAlt);
        default:
            if (c >= 171 && c <= 190) return key(VK::F1 + c - 171);
            return false;
    }
}

// Library key codes as keys pressed on the headless host.
class ShellKeys : public ShellTest {
protected:
    void press(std::initializer_list<int> codes) {
        for (int c : codes) pressCode(c);
    }
    // Keys of a later stage: they arrive an hour of the fake clock after
    // everything queued before.  A program that only polls for keys (a
    // running fit, whose in-fit menu a waiting key opens; a computation that
    // drops the keys typed meanwhile) does not see them; its next wait for a
    // key takes them.
    void pressLater(std::initializer_list<int> codes) {
        laterMs_ = std::max(laterMs_, host().ticks()) + 3600u * 1000u;
        keyAt_ = laterMs_;
        press(codes);
        keyAt_ = 0;
    }
    void pressCode(int c) {
        if (!pressLibraryKey(host(), c, keyAt_)) ADD_FAILURE() << "no key for code " << c;
    }
    static int colour(int c, int r) { return gZScr.colour(c, r); }
    static int attr(int c, int r) { return gZScr.attr(c, r); }
    // Fresh screens, then F run on the given keys until they are used up.
    template <class F>
    void freshRun(std::initializer_list<int> codes, F f) {
        ZStateReset();
        resetAll();
        clearMessages();
        startScreens();
        press(codes);
        EXPECT_TRUE(runDry(f));
    }
};
