#include "screenlib/text/zkeytrans.h"

#include "screenlib/text/zstate.h"

namespace {

// Keys without a character: virtual keys lo..hi give base + (vk - lo) in
// each of the three columns (no modifier, Shift, Ctrl).
struct KeyRow {
    int lo, hi;
    int plain, shift, ctrl;
};
constexpr KeyRow kKeyTable[] = {
    {9, 9, 9, 144, 9},          // Tab
    {12, 12, 155, 155, 155},    // Clear (keypad 5 without Num Lock)
    {33, 33, 132, 132, 132},    // Page Up
    {34, 34, 133, 133, 133},    // Page Down
    {35, 35, 141, 141, 141},    // End
    {36, 36, 140, 140, 140},    // Home
    {37, 37, 131, 135, 139},    // Left
    {38, 38, 128, 132, 136},    // Up (Shift+Up equals Page Up)
    {39, 39, 130, 134, 138},    // Right
    {40, 40, 129, 133, 137},    // Down (Shift+Down equals Page Down)
    {41, 41, 141, 141, 141},    // Select
    {44, 44, 170, 170, 170},    // Print Screen
    {45, 45, 142, 142, 142},    // Insert
    {46, 46, 143, 143, 143},    // Delete
    {96, 105, 150, 150, 150},   // keypad 0-9
    {106, 106, 164, 164, 164},  // keypad *
    {107, 107, 162, 162, 162},  // keypad +
    {108, 108, 162, 162, 162},  // keypad separator
    {109, 109, 160, 160, 160},  // keypad -
    {110, 110, 161, 161, 161},  // keypad .
    {111, 111, 163, 163, 163},  // keypad /
    {112, 131, 171, 191, 211},  // F1-F20
};

// Keypad codes 150-166 in keypad modes 1 (characters) and 2 (cursor keys).
constexpr int kKeypad[2][17] = {
    {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 45, 46, 43, 47, 42, 35, 13},
    {142, 141, 129, 133, 131, 155, 130, 140, 128, 132, 160, 143, 162, 163, 164, 165, 166},
};

int charCode(int ch, unsigned mods) {
    ch &= 0xFF;
    if (ch == 9 && (mods & kModShift)) return kKeyVkShift + 9;
    return ch;
}

}  // namespace

int ZHostTranslateKey(const HostEvent& ev, const HostEvent* next, bool& took_next, int codes[2],
                      int& alt_close) {
    took_next = false;
    alt_close = 0;
    int n = 0;
    auto put = [&](int code) {
        if (code != 0) codes[n++] = code;
    };
    if (ev.kind == HostEvent::Char) {
        put(charCode(ev.ch, ev.mods));
        return n;
    }
    if (ev.kind != HostEvent::KeyDown) return 0;
    const int vk = ev.vk;
    const bool has_char = next && next->kind == HostEvent::Char;
    const bool system = ev.system || (ev.mods & kModAlt) || vk == 0x79;  // F10 is a system key
    if (system) {
        if (has_char) took_next = true;  // the system character goes with its key
        if (vk == VK::Space || vk == VK::Escape || vk == VK::Tab) return 0;  // left to the desktop
        const bool letter = vk >= 'A' && vk <= 'Z';
        const bool digit = vk >= '0' && vk <= '9';
        // The key alone tells an Alt combination; its character is not needed.
        if ((ev.mods & kModAlt) && (letter || digit || vk == VK::Back)) {
            put(kKeyAltBase + vk);
        } else if ((ev.mods & kModAlt) && vk == 0x73) {
            alt_close = 1;  // Alt+F4 closes the window
        }
        return n;  // F10 and other Alt keys are not queued
    }
    if (has_char) {
        took_next = true;
        if (vk >= 96 && vk <= 111)
            put(kKeyVkBase + vk);
        else
            put(charCode(next->ch, next->mods));
        return n;
    }
    if ((vk >= 16 && vk <= 20) || vk == 144 || vk == 145) return 0;
    if (vk <= 0) return 0;
    if (ev.mods & kModCtrl)
        put(kKeyVkCtrl + vk);
    else if (ev.mods & kModShift)
        put(kKeyVkShift + vk);
    else
        put(kKeyVkBase + vk);
    return n;
}

int ZTextTranslateKey(int code, int keypad_mode) {
    if (code <= 0) return -code;
    int offset = 0, vk = 0;
    if (code <= 8192) {
        vk = code - kKeyVkBase;
    } else if (code <= 12288) {
        offset = 20;
        vk = code - kKeyVkShift;
    } else if (code <= 16384) {
        offset = 40;
        vk = code - kKeyVkCtrl;
    } else {
        return code;
    }
    int result = code;
    for (const KeyRow& r : kKeyTable) {
        if (vk < r.lo || vk > r.hi) continue;
        int base = offset == 0 ? r.plain : offset == 20 ? r.shift : r.ctrl;
        result = base + (vk - r.lo);
        break;
    }
    if (keypad_mode != 3 && result >= 150 && result <= 166)
        result = kKeypad[keypad_mode == 2 ? 1 : 0][result - 150];
    return result;
}
