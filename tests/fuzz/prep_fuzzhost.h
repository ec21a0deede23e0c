#pragma once
// The preparation dialogues of a fuzz target on the text screen of a
// headless host: the screens are started afresh for every input (with a
// private HOME, which holds the data directory and the hard-copy files), keys
// made from the input's answer bytes wait in the host's queue, then Esc keys,
// and when a dialogue still waits for a key after that the host throws, which
// run() catches, so that no dialogue can run forever.  Yes/no questions are
// answered from the answer bytes too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "blocks/fitdata.h"
#include "blocks/fittab.h"
#include "blocks/partab.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"
#include "platform/headless.h"
#include "screenlib/text/zstate.h"
#include "shell/getcfg.h"
#include "shell/zorva4.h"
#include "shellkit/message.h"
#include "shellkit/screens.h"
#include "tests/shellstart.h"

namespace prepfuzz {

struct Answers {
    const std::uint8_t* p = nullptr;
    std::size_t n = 0;
    std::size_t at = 0;
    int next() {
        if (n == 0) return 0;
        return p[at++ % n];
    }
};

inline Answers& answers() {
    static Answers a;
    return a;
}

// Keys pressed from the answer bytes, then Esc keys.
inline constexpr int kAnswerKeys = 200;
inline constexpr int kEscKeys = 40;

// The private HOME of the process (the data directory lies below it).
inline const std::string& home() {
    // Never destroyed, so that the clean-up at exit still has the name.
    static const std::string& dir = *new std::string([] {
        std::string t =
            (std::filesystem::temp_directory_path() / "zorva-fuzz-home-XXXXXX").string();
        if (mkdtemp(t.data()) == nullptr) std::abort();
        setenv("HOME", t.c_str(), 1);
        unsetenv("ZORVACFG");
        unsetenv("ZSCINIT");
        std::ofstream(std::filesystem::path(t) / "svga.scr") << "XPIXELS = 1200\nYPIXELS = 800\n";
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(home(), ec);
        });
        return t;
    }());
    return dir;
}

inline HeadlessHost& host() {
    static HeadlessHost* h = [] {
        auto* host = new HeadlessHost();
        setHost(host);
        return host;
    }();
    return *h;
}

// A library key code as a key on the host.
inline void press(HeadlessHost& h, int c) {
    if (c >= 32 && c <= 126) {
        h.typeText(std::string(1, static_cast<char>(c)));
        return;
    }
    switch (c) {
        case 13:
            h.pressKey(VK::Return, 13);
            return;
        case 27:
            h.pressKey(VK::Escape, 27);
            return;
        case 8:
            h.pressKey(VK::Back, 8);
            return;
        case 16:
            h.pressKey('P', 16, kModCtrl);
            return;
        case 128:
            h.pressKey(VK::Up);
            return;
        case 129:
            h.pressKey(VK::Down);
            return;
        case 130:
            h.pressKey(VK::Right);
            return;
        default:
            h.pressKey(VK::Left);
            return;
    }
}

// Fresh blocks and screens for one input, the answer bytes P[0..N), and
// their keys waiting.
inline void install(const std::uint8_t* p, std::size_t n) {
    const std::string& dir = home();
    HeadlessHost& h = host();
    HostEvent ev;
    while (h.pollEvent(ev)) {
    }
    answers() = Answers{p, n, 0};
    ZStateReset();
    shellstart::resetBlocks();
    MSGTAP = MessageTap{};
    MSGTAP.getyn = [](std::string_view) { return answers().next() % 2 == 0; };
    MSGTAP.errmsg = [](std::string_view) {};
    MSGTAP.message = [](std::string_view) {};
    shellstart::openScreens(false, dir);  // hard copies into the private HOME
    static constexpr int kKeys[32] = {'y', 'n', 'N', 'Y', 27,  16,  'l', 'p', 13,  128, 129,
                                      130, 131, 'a', 'c', ' ', '0', '1', '2', '3', '4', '5',
                                      '6', '7', '8', '9', '.', '-', 8,   'm', 'q', 'e'};
    // Each round over the answer bytes shifts the table, so that the keys do
    // not merely repeat.
    for (int i = 0; i < kAnswerKeys; ++i) press(h, kKeys[(answers().next() + 13 * (i / 16)) % 32]);
    for (int i = 0; i < kEscKeys; ++i) press(h, 27);
}

// Runs F; a dialogue that still waits once the keys are used up ends it.
template <class F>
void run(F f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        if (std::string_view(e.what()).find("headless host: waiting") == std::string_view::npos)
            throw;
    }
}

}  // namespace prepfuzz
