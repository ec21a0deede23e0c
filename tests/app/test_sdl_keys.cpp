// The translation of SDL events into host events, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_keys.h"

namespace {

// Feeds one SDL event to translateSdlEvent and returns just the host events it wrote, so a test
// can check their number as well as their content. The mods argument stands for the modifier state
// the host keeps. It matters for text and mouse events, which carry no modifiers of their own,
// while key events bring theirs in keysym.mod. The 640 x 360 window size comes back in the
// minimised and restored rows of MouseAndWindowEvents, so the two places must change together.
std::vector<HostEvent> run(const SDL_Event& e, unsigned mods = 0) {
    SdlTranslateContext ctx;
    ctx.mods = mods;
    ctx.window_w = 640;
    ctx.window_h = 360;
    // SDL's text field holds 32 bytes with its terminator, so 40 slots leave room even for one
    // host event per byte of text.
    HostEvent out[40];
    int n = translateSdlEvent(e, ctx, out, 40);
    // The returned count says how many slots were filled. A count of 0 gives an empty vector,
    // which is how the tests see that an event was ignored.
    return std::vector<HostEvent>(out, out + n);
}

// Builds a key press or release, depending on type. The event starts zeroed, so repeat is 0 unless
// the caller sets it. The fixed timestamp 1234 is what KeyDownTable expects back in time_ms.
SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.timestamp = 1234;
    return e;
}

// Builds a text event from UTF-8. The text is cut to the size of SDL's own array and is always
// terminated, so a longer string in a table would lose its end without notice.
SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}

}  // namespace

// Key-down events: virtual-key number (Windows values), system flag, and the
// character made for keys that SDL gives no text for (0 = none).
TEST(SdlTranslate, KeyDownTable) {
    // mod is the SDL modifier state that goes in, mods the host modifiers expected out. The two
    // can differ: Num Lock (KMOD_NUM) picks the keypad's meaning but sets no host modifier. ch is
    // the character made with the key-down itself, and 0 also tells the loop to expect a single
    // event.
    struct Row {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode sc;
        Uint16 mod;
        int vk;
        bool system;
        int ch;
        unsigned mods;
    };
    // The key's symbol decides where it has a virtual key: q on the AZERTY A key gives 0x51, not
    // 0x41. Symbol 0x444 has none, so the scancode decides and gives 0x41. Ctrl with a letter
    // makes the letter's place in the alphabet, 0x41 - 0x40 = 1 for A and 0x5A - 0x40 = 26 for Z,
    // with or without Shift. Plain letters have ch 0, since SDL sends their character as a
    // separate text event.
    const Row rows[] = {
        {"a", SDLK_a, SDL_SCANCODE_A, 0, 0x41, false, 0, 0},
        {"Shift+z", SDLK_z, SDL_SCANCODE_Z, KMOD_LSHIFT, 0x5A, false, 0, kModShift},
        {"q on an AZERTY A key", SDLK_q, SDL_SCANCODE_A, 0, 0x51, false, 0, 0},
        {"Cyrillic layout letter: by position", 0x444, SDL_SCANCODE_A, 0, 0x41, false, 0, 0},
        {"5", SDLK_5, SDL_SCANCODE_5, 0, 0x35, false, 0, 0},
        {"Alt+R", SDLK_r, SDL_SCANCODE_R, KMOD_LALT, 0x52, true, 0, kModAlt},
        {"Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_RALT, 0x31, true, 0, kModAlt},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 0x0D, false, 13, 0},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, 0x0D, false, 13, 0},
        {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, 0x0D, false, 10, kModCtrl},
        {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 0x0D, true, 13, kModAlt},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 0x1B, false, 27, 0},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 0x08, false, 8, 0},
        {"Alt+Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LALT, 0x08, true, 8, kModAlt},
        {"Ctrl+Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_RCTRL, 0x08, false, 127, kModCtrl},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, 0x09, false, 9, 0},
        {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x09, false, 9, kModShift},
        {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, 0x41, false, 1, kModCtrl},
        {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, 0x5A, false, 26, kModCtrl},
        {"Ctrl+Shift+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, 0x43, false, 3, kModCtrl | kModShift},
        {"Ctrl+Alt+A typing nothing: Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT, 0x41, false, 1,
         kModCtrl},
        {"Ctrl+5: no character", SDLK_5, SDL_SCANCODE_5, KMOD_LCTRL, 0x35, false, 0, kModCtrl},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, 0x70, false, 0, 0},
        {"F10 is a system key", SDLK_F10, SDL_SCANCODE_F10, 0, 0x79, true, 0, 0},
        {"Shift+F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_LSHIFT, 0x7B, false, 0, kModShift},
        {"F13", SDLK_F13, SDL_SCANCODE_F13, 0, 0x7C, false, 0, 0},
        {"F24", SDLK_F24, SDL_SCANCODE_F24, 0, 0x87, false, 0, 0},
        {"Alt+F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, 0x73, true, 0, kModAlt},
        {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, 0x26, false, 0, 0},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 0x28, false, 0, 0},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 0x25, false, 0, 0},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LCTRL, 0x27, false, 0, kModCtrl},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, 0x24, false, 0, 0},
        {"End", SDLK_END, SDL_SCANCODE_END, 0, 0x23, false, 0, 0},
        {"Page Up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, 0x21, false, 0, 0},
        {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 0x22, false, 0, 0},
        {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, 0x2D, false, 0, 0},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 0x2E, false, 0, 0},
        {"keypad 7, Num Lock on", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, 0x67, false, 0, 0},
        {"keypad 7, Num Lock off: Home", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, 0x24, false, 0, 0},
        {"keypad 0, Num Lock on", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, 0x60, false, 0, 0},
        {"keypad 0, Num Lock off: Insert", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, 0x2D, false, 0, 0},
        {"keypad 5, Num Lock off: Clear", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, 0x0C, false, 0, 0},
        {"keypad 3, Num Lock off: Page Down", SDLK_KP_3, SDL_SCANCODE_KP_3, 0, 0x22, false, 0, 0},
        {"keypad point, Num Lock on", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 0x6E, false, 0, 0},
        {"keypad point, Num Lock off: Delete", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, 0x2E, false, 0, 0},
        {"keypad *", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0, 0x6A, false, 0, 0},
        {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, 0x6B, false, 0, 0},
        {"keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, 0x6D, false, 0, 0},
        {"keypad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, 0x6F, false, 0, 0},
        {"Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0x10, false, 0, kModShift},
        {"right Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, 0x11, false, 0, kModCtrl},
        {"Alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, 0x12, true, 0, kModAlt},
        {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, 0x14, false, 0, 0},
        {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0, 0x90, false, 0, 0},
        {"Print Screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, 0x2C, false, 0, 0},
        {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, 0x13, false, 0, 0},
        {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 0x20, false, 0, 0},
        {";", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 0xBA, false, 0, 0},
        {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, 0xBB, false, 0, 0},
        {",", SDLK_COMMA, SDL_SCANCODE_COMMA, 0, 0xBC, false, 0, 0},
        {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 0xBD, false, 0, 0},
        {".", SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, 0xBE, false, 0, 0},
        {"/", SDLK_SLASH, SDL_SCANCODE_SLASH, 0, 0xBF, false, 0, 0},
        {"`", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, 0xC0, false, 0, 0},
        {"[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, 0xDB, false, 0, 0},
        {"\\", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0, 0xDC, false, 0, 0},
        {"]", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0, 0xDD, false, 0, 0},
        {"'", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, 0xDE, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto ev = run(key(SDL_KEYDOWN, r.sym, r.sc, r.mod));
        // Enter must give a KeyDown and a Char of 13, so two events; F1 gives the KeyDown alone.
        // The check stops the test on a mismatch because ev[1] is read below.
        ASSERT_EQ(ev.size(), r.ch ? 2u : 1u);
        EXPECT_EQ(ev[0].kind, HostEvent::KeyDown);
        EXPECT_EQ(ev[0].vk, r.vk);
        EXPECT_EQ(ev[0].system, r.system);
        EXPECT_EQ(ev[0].mods, r.mods);
        EXPECT_EQ(ev[0].time_ms, 1234u);
        if (r.ch) {
            EXPECT_EQ(ev[1].kind, HostEvent::Char);
            EXPECT_EQ(ev[1].ch, r.ch);
            EXPECT_EQ(ev[1].mods, r.mods);
            // The character's flag is worked out from Alt and not taken from r.system, as F10 is a
            // system key without Alt. Alt+Backspace gives a system Char of 8, while Ctrl+Alt+A
            // reports Ctrl alone and so gives an ordinary Char of 1.
            EXPECT_EQ(ev[1].system, (r.mods & kModAlt) != 0);
        }
        // Key-up: the same key, never a character.
        auto up = run(key(SDL_KEYUP, r.sym, r.sc, r.mod));
        // Enter shows the point: its 13 came with the press, and a second one on release would
        // enter the line twice.
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(up[0].kind, HostEvent::KeyUp);
        EXPECT_EQ(up[0].vk, r.vk);
    }
}

// Symbol 0xE9 with an unknown scancode has neither a virtual key nor a position to fall back on,
// unlike the Cyrillic letter in KeyDownTable, so the result is empty and not a KeyDown with number
// 0.
TEST(SdlTranslate, KeysWithoutVirtualKeyAndRepeats) {
    // A key that only types (xdotool's remapped spare key): no key event; its text still counts.
    EXPECT_TRUE(run(key(SDL_KEYDOWN, 0xE9, SDL_SCANCODE_UNKNOWN, 0)).empty());
    SDL_Event e = key(SDL_KEYDOWN, SDLK_DOWN, SDL_SCANCODE_DOWN, 0);
    // Auto-repeat arrives as a further key-down with this field set. The host event must carry it
    // on, or a held key would look like separate presses.
    e.key.repeat = 1;
    auto ev = run(e);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_TRUE(ev[0].repeat);
}

// Text: characters in code page 1252 (Python's cp1252 codec gives the same bytes).
TEST(SdlTranslate, TextBecomesCodePage1252) {
    // mods goes in through the context and is expected unchanged on each character. An empty bytes
    // list means that the text must produce no event at all.
    struct Row {
        const char* utf8;
        unsigned mods;
        std::vector<int> bytes;
        bool system;
    };
    // One character gives one event, however many UTF-8 bytes it has: the nine bytes of Fe₂O₃
    // become the five values 70, 101, 0x81, 79, 0x81. Literals such as "\xC3\xBC" "b" are split
    // because b is a hex digit and would otherwise be read as part of the escape. Under Ctrl alone
    // the text is dropped, since the key-down has made the control character and a second one
    // would follow; with Alt as well it is kept as a system character.
    const Row rows[] = {
        {"a", 0, {97}, false},
        {" ", 0, {32}, false},
        {"\xC3\xA9", 0, {233}, false},                  // é
        {"\xE2\x82\xAC", 0, {128}, false},              // €
        {"\xC5\x92\xE2\x80\x94", 0, {140, 151}, false}, // Œ —
        {"a\xC3\xBC" "b", kModShift, {97, 252, 98}, false},
        // Characters the code page has no place for come as its unassigned
        // byte 0x81, never dropped: a field refuses them, a name is not cut.
        {"\xC5\xBF", 0, {0x81}, false},                 // ſ: not in the code page
        {"\xE4\xB8\xAD", 0, {0x81}, false},             // a CJK character
        {"\xF0\x9F\x98\x80x", 0, {0x81, 120}, false},   // emoji, then x
        {"\xFF" "a", 0, {0x81, 97}, false},             // a malformed byte
        {"Fe\xE2\x82\x82O\xE2\x82\x83", 0, {70, 101, 0x81, 79, 0x81}, false},  // Fe₂O₃
        {"\xD0\xB6\xD1\x83\xD0\xBA.b", 0, {0x81, 0x81, 0x81, 46, 98}, false},  // жук.b
        {"r", kModAlt, {114}, true},                    // Alt+R's character: a system character
        {"a", kModCtrl, {}, false},                     // Ctrl+A already made 1
        {"@", kModCtrl | kModAlt, {64}, true},          // Ctrl+Alt text not marked as AltGr's
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.utf8);
        auto ev = run(text(r.utf8), r.mods);
        // The sizes must agree before the loop, which indexes r.bytes by the position in ev. In
        // the Ctrl row both are empty and the loop does not run.
        ASSERT_EQ(ev.size(), r.bytes.size());
        for (std::size_t k = 0; k < ev.size(); ++k) {
            EXPECT_EQ(ev[k].kind, HostEvent::Char);
            EXPECT_EQ(ev[k].ch, r.bytes[k]);
            EXPECT_NE(ev[k].ch, 0);
            EXPECT_EQ(ev[k].system, r.system);
            EXPECT_EQ(ev[k].mods, r.mods);
        }
    }
}

// AltGr on international layouts: a key that types a character with AltGr
// (or Ctrl+Alt) is that character, not Alt with the key; right Alt that types
// the key's own letter, or nothing, stays Alt.
TEST(SdlTranslate, AltGrTypesItsCharacter) {
    // system and mods are what the host should see once AltGr has been told apart from Alt. For a
    // true AltGr character the Alt and Ctrl bits are gone and only Shift may remain.
    struct Row {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode sc;
        Uint16 mod;
        const char* text;  // queued after the key-down, or null
        bool system;
        unsigned mods;
        int ch;  // the character (from the text, or synthesised), 0 none
    };
    // The text that follows settles the case. Right Alt+Q followed by "@" is the character with no
    // modifiers, but followed by "q", the key's own letter, it stays Alt+Q; Shift with "Q" counts
    // as the own letter too. With no text, Ctrl+Alt+Q falls back to Ctrl+Q and makes 0x51 - 0x40 =
    // 17.
    const Row rows[] = {
        {"German AltGr+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, "@", false, 0, '@'},
        {"German AltGr+7", SDLK_7, SDL_SCANCODE_7, KMOD_RALT, "{", false, 0, '{'},
        {"German AltGr+0", SDLK_0, SDL_SCANCODE_0, KMOD_RALT, "}", false, 0, '}'},
        {"German AltGr+E", SDLK_e, SDL_SCANCODE_E, KMOD_RALT, "\xE2\x82\xAC", false, 0, 128},
        {"Polish AltGr+A typing a-ogonek (outside the code page)", SDLK_a, SDL_SCANCODE_A, KMOD_RALT,
         "\xC4\x85", false, 0, 0x81},
        {"German AltGr+sharp s", 0xDF, SDL_SCANCODE_MINUS, KMOD_RALT, "\\", false, 0, '\\'},
        {"French AltGr+Shift on 4", SDLK_4, SDL_SCANCODE_4, KMOD_RALT | KMOD_LSHIFT, "~", false, kModShift, '~'},
        {"Mode switch", SDLK_8, SDL_SCANCODE_8, KMOD_MODE, "[", false, 0, '['},
        {"AltGr as Ctrl+Alt", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, "@", false, 0, '@'},
        {"AltGr+R typing nothing: Alt+R", SDLK_r, SDL_SCANCODE_R, KMOD_RALT, nullptr, true, kModAlt, 0},
        {"US right Alt+Q typing q: Alt+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, "q", true, kModAlt, 0},
        {"US right Alt+Shift+Q typing Q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_LSHIFT, "Q", true,
         kModAlt | kModShift, 0},
        {"left Alt is Alt whatever follows", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, "@", true, kModAlt, 0},
        {"US Ctrl+Alt+Q: Ctrl+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT, nullptr, false, kModCtrl, 17},
        {"AltGr+Enter: Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, nullptr, true, kModAlt, 13},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SdlTranslateContext ctx;
        // The key-down has to be classified before its text event is translated, so the translator
        // is given that text in advance. Null means that no text follows. ctx.mods stays unset, as
        // the modifiers come from the key event.
        ctx.text_after = r.text;
        HostEvent out[8];
        const SDL_Event down = key(SDL_KEYDOWN, r.sym, r.sc, r.mod);
        const int n = translateSdlEvent(down, ctx, out, 8);
        ASSERT_GE(n, 1);
        EXPECT_EQ(out[0].kind, HostEvent::KeyDown);
        EXPECT_EQ(out[0].system, r.system);
        EXPECT_EQ(out[0].mods, r.mods);
        // The character: synthesised with the key-down, or the text's, as the
        // host takes it after a key-down that typed with AltGr.
        int ch = n >= 2 && out[1].kind == HostEvent::Char ? out[1].ch : 0;
        const bool altgr = sdlAltGrText(down.key.keysym, r.text);
        // In this table a row is AltGr typing exactly when it has text and is not a system key.
        // Left Alt+Q with "@" has text but is a system key, and Ctrl+Alt+Q is not a system key but
        // has no text, so both must give false.
        EXPECT_EQ(altgr, !r.system && r.text != nullptr);
        if (altgr) {
            EXPECT_EQ(n, 1) << "no character made with the key-down";
            SdlTranslateContext tctx;
            tctx.mods = sdlHostMods(r.mod);
            // This flag makes the difference from TextBecomesCodePage1252, where "@" under
            // Ctrl+Alt without it is a system character that keeps both modifiers. With it, the
            // character must come out as plain typing.
            tctx.altgr_text = true;
            // This call writes over out, so the checks of the key-down have to stand before it.
            // Each AltGr row types a single character, hence the count of 1.
            const int m = translateSdlEvent(text(r.text), tctx, out, 8);
            ASSERT_EQ(m, 1);
            EXPECT_FALSE(out[0].system);
            EXPECT_EQ(out[0].mods, r.mods);
            ch = out[0].ch;
        }
        // For rows that stay Alt, the queued text is not translated here, so ch is only what the
        // key-down made: 0 for right Alt+Q, 13 for AltGr+Enter.
        EXPECT_EQ(ch, r.ch);
    }
}

// Mouse and window events that the host uses each become one host event, and the others must give
// none. SDL_Event is a union, so each kind of event gets a fresh zeroed object and no bytes of an
// earlier kind are left in it.
TEST(SdlTranslate, MouseAndWindowEvents) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.x = 17;
    e.button.y = 23;
    const std::pair<Uint8, int> buttons[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_RIGHT, 3}};
    for (auto [sdl, want] : buttons) {
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = sdl;
        auto ev = run(e, kModShift);
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].kind, HostEvent::MouseDown);
        EXPECT_EQ(ev[0].button, want);
        EXPECT_EQ(ev[0].x, 17);
        EXPECT_EQ(ev[0].y, 23);
        EXPECT_EQ(ev[0].mods, unsigned(kModShift));
        // Only the type changes; the button and position set for the press are still in the event.
        e.type = SDL_MOUSEBUTTONUP;
        ev = run(e);
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].kind, HostEvent::MouseUp);
        EXPECT_EQ(ev[0].button, want);
    }
    // The loop left the type at button-up, so it is set back to test a press of an extra button,
    // which has no host number beside 1, 2 and 3.
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_X1;
    EXPECT_TRUE(run(e).empty());
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    EXPECT_TRUE(run(w).empty());

    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 5;
    m.motion.y = 6;
    auto mv = run(m);
    ASSERT_EQ(mv.size(), 1u);
    EXPECT_EQ(mv[0].kind, HostEvent::MouseMove);
    EXPECT_EQ(mv[0].x, 5);
    EXPECT_EQ(mv[0].y, 6);

    // d1 and d2 are SDL's two data fields. For a Resize, x and y hold the window size, and button
    // is reused as a mark that is 1 when the window was minimised.
    struct Row {
        Uint8 event;
        int d1, d2;
        HostEvent::Kind kind;
        int x, y, button;
    };
    // A size change takes its size from the event, 800 x 600. Minimise and restore events bring
    // zeros, so the translator has to fall back on the context's 640 x 360 and must not report a
    // window of size 0.
    const Row rows[] = {
        {SDL_WINDOWEVENT_EXPOSED, 0, 0, HostEvent::Expose, 0, 0, 0},
        {SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600, HostEvent::Resize, 800, 600, 0},
        {SDL_WINDOWEVENT_MINIMIZED, 0, 0, HostEvent::Resize, 640, 360, 1},
        {SDL_WINDOWEVENT_RESTORED, 0, 0, HostEvent::Resize, 640, 360, 0},
        {SDL_WINDOWEVENT_CLOSE, 0, 0, HostEvent::CloseRequest, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SDL_Event we{};
        we.type = SDL_WINDOWEVENT;
        we.window.event = r.event;
        we.window.data1 = r.d1;
        we.window.data2 = r.d2;
        auto ev = run(we);
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].kind, r.kind);
        EXPECT_EQ(ev[0].x, r.x);
        EXPECT_EQ(ev[0].y, r.y);
        EXPECT_EQ(ev[0].button, r.button);
    }
    // A window event with no host counterpart gives an empty result, not an event of some neutral
    // kind that a caller would have to filter out.
    SDL_Event we{};
    we.type = SDL_WINDOWEVENT;
    we.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_TRUE(run(we).empty());
}
