/*
 * Turns a single SDL event into host events in a caller's array, keeping nothing between calls.
 * translateSdlEvent switches on the event type; for keys it asks sdlVirtualKey for the number,
 * sdlHostMods for the modifiers and sdlAltGrText whether the press typed a character of its own. A
 * typed character reaches the host by one of two routes, made at the key-down or decoded from the
 * SDL text event, and the modifier tests on both sides keep it from arriving twice. What an event
 * lacks comes in through SdlTranslateContext, which SdlHost::take fills before the call.
 */
#include "platform/sdl/sdl_keys.h"

#include <string>

#include "platform/codepage.h"

namespace {
constexpr int kVkClear = 0x0C, kVkSnapshot = 0x2C, kVkLWin = 0x5B, kVkRWin = 0x5C, kVkApps = 0x5D;
constexpr int kVkF10 = VK::F1 + 9;

// Sets just the fields shared by the event kinds. The caller fills in those its kind uses; the
// rest stay as HostEvent initialises them.
HostEvent base(HostEvent::Kind k, Uint32 time, unsigned mods) {
    HostEvent h;
    h.kind = k;
    h.time_ms = time;
    h.mods = mods;
    return h;
}
}  // namespace

// The KMOD masks cover the left and right key together, so either side sets the bit. Num Lock,
// Caps Lock and Mode switch have no bit here; code that cares about them must look at the SDL
// value itself.
unsigned sdlHostMods(Uint16 mod) {
    unsigned m = 0;
    if (mod & KMOD_SHIFT) m |= kModShift;
    if (mod & KMOD_CTRL) m |= kModCtrl;
    if (mod & KMOD_ALT) m |= kModAlt;
    return m;
}

// The order of the tests matters: the layout's letter or digit wins, and the position is asked
// only when sym is neither. On a French layout the key in the US Q place has sym 'a' and gives
// 'A', while the unshifted top-row key with sym '&' falls through to its scancode and gives '1'.
int sdlVirtualKey(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod) {
    if (sym >= 'a' && sym <= 'z') return int(sym - 'a' + 'A');
    if (sym >= '0' && sym <= '9') return int(sym);
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    // SDL numbers the 0 key after 9, so the formula above would turn it into '1' + 9, a colon.
    if (sc == SDL_SCANCODE_0) return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK::F1 + (sc - SDL_SCANCODE_F1);
    // SDL's scancodes for F13 to F24 do not follow on from F12, hence a second range; F13 becomes
    // F1 + 12.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK::F1 + 12 + (sc - SDL_SCANCODE_F13);

    const bool num = (mod & KMOD_NUM) != 0;
    switch (sc) {
        // Numeric keypad: digits with Num Lock, the cursor block without.
        case SDL_SCANCODE_KP_0: return num ? VK::Numpad0 + 0 : VK::Insert;
        case SDL_SCANCODE_KP_1: return num ? VK::Numpad0 + 1 : VK::End;
        case SDL_SCANCODE_KP_2: return num ? VK::Numpad0 + 2 : VK::Down;
        case SDL_SCANCODE_KP_3: return num ? VK::Numpad0 + 3 : VK::Next;
        case SDL_SCANCODE_KP_4: return num ? VK::Numpad0 + 4 : VK::Left;
        case SDL_SCANCODE_KP_5: return num ? VK::Numpad0 + 5 : kVkClear;
        case SDL_SCANCODE_KP_6: return num ? VK::Numpad0 + 6 : VK::Right;
        case SDL_SCANCODE_KP_7: return num ? VK::Numpad0 + 7 : VK::Home;
        case SDL_SCANCODE_KP_8: return num ? VK::Numpad0 + 8 : VK::Up;
        case SDL_SCANCODE_KP_9: return num ? VK::Numpad0 + 9 : VK::Prior;
        case SDL_SCANCODE_KP_PERIOD: return num ? VK::Decimal : VK::Delete;
        case SDL_SCANCODE_KP_MULTIPLY: return VK::Multiply;
        case SDL_SCANCODE_KP_PLUS: return VK::Add;
        case SDL_SCANCODE_KP_MINUS: return VK::Subtract;
        case SDL_SCANCODE_KP_DIVIDE: return VK::Divide;
        case SDL_SCANCODE_KP_ENTER: return VK::Return;
        case SDL_SCANCODE_NUMLOCKCLEAR: return VK::NumLock;

        case SDL_SCANCODE_RETURN: return VK::Return;
        case SDL_SCANCODE_ESCAPE: return VK::Escape;
        case SDL_SCANCODE_BACKSPACE: return VK::Back;
        case SDL_SCANCODE_TAB: return VK::Tab;
        case SDL_SCANCODE_SPACE: return VK::Space;
        case SDL_SCANCODE_UP: return VK::Up;
        case SDL_SCANCODE_DOWN: return VK::Down;
        case SDL_SCANCODE_LEFT: return VK::Left;
        case SDL_SCANCODE_RIGHT: return VK::Right;
        case SDL_SCANCODE_HOME: return VK::Home;
        case SDL_SCANCODE_END: return VK::End;
        case SDL_SCANCODE_PAGEUP: return VK::Prior;
        case SDL_SCANCODE_PAGEDOWN: return VK::Next;
        case SDL_SCANCODE_INSERT: return VK::Insert;
        case SDL_SCANCODE_DELETE: return VK::Delete;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return VK::Shift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return VK::Control;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT: return VK::Menu;
        case SDL_SCANCODE_PAUSE: return VK::Pause;
        case SDL_SCANCODE_CAPSLOCK: return VK::Capital;
        case SDL_SCANCODE_SCROLLLOCK: return VK::Scroll;
        case SDL_SCANCODE_PRINTSCREEN: return kVkSnapshot;
        case SDL_SCANCODE_LGUI: return kVkLWin;
        case SDL_SCANCODE_RGUI: return kVkRWin;
        case SDL_SCANCODE_APPLICATION: return kVkApps;
        case SDL_SCANCODE_CLEAR: return kVkClear;

        // Punctuation: the OEM keys by their place on a US keyboard.
        case SDL_SCANCODE_SEMICOLON: return 0xBA;
        case SDL_SCANCODE_EQUALS: return 0xBB;
        case SDL_SCANCODE_COMMA: return 0xBC;
        case SDL_SCANCODE_MINUS: return 0xBD;
        case SDL_SCANCODE_PERIOD: return 0xBE;
        case SDL_SCANCODE_SLASH: return 0xBF;
        case SDL_SCANCODE_GRAVE: return 0xC0;
        case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
        case SDL_SCANCODE_BACKSLASH: return 0xDC;
        case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
        case SDL_SCANCODE_APOSTROPHE: return 0xDE;
        case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;
        // Zero makes translateSdlEvent drop the key event. Text the key types still arrives, as
        // its own SDL_TEXTINPUT event.
        default: return 0;
    }
}

// Asked twice about the same key-down, by translateSdlEvent for the key and by SdlHost::take for
// the text event that follows. Both need the same answer, or Alt would be removed from one and
// left on the other.
bool sdlAltGrText(const SDL_Keysym& ks, const char* text) {
    const bool altgr = (ks.mod & (KMOD_RALT | KMOD_MODE)) != 0 ||
                       ((ks.mod & KMOD_CTRL) != 0 && (ks.mod & KMOD_ALT) != 0);
    if (!altgr || text == nullptr || *text == 0) return false;
    const std::string t(text);
    std::size_t i = 0;
    // Only the first character of the text is judged.
    const std::uint32_t u = decodeUtf8(t, i);
    // A negative b means the code page lacks the character, and the test then falls back on the
    // code point, where values below 0xA0 are refused as controls.
    const int b = unicodeToCp1252(u);
    // A control character types nothing; a character outside the code page
    // is typed all the same (it comes as kCp1252Unrepresentable).
    if (b >= 0 ? b < 32 || b == 127 : u < 0xA0) return false;
    // The key's own character, in either case, is what Alt with it types.
    if (ks.sym >= 32 && ks.sym < 127) {
        const std::uint32_t own = std::uint32_t(ks.sym);
        // For the Q key own is 113 and upper 81, so "q" and "Q" are refused while "@" (64) passes.
        // A key that is not a letter has upper equal to own.
        const std::uint32_t upper = own >= 'a' && own <= 'z' ? own - 32 : own;
        if (u == own || u == upper) return false;
    }
    return true;
}

// At most cap events are written; further ones are dropped and not counted. A UTF-8 character
// takes at least one byte, so an array as long as SDL's text field, as SdlHost::take passes, has
// room for a whole text event.
int translateSdlEvent(const SDL_Event& e, const SdlTranslateContext& ctx, HostEvent* out, int cap) {
    int n = 0;
    auto emit = [&](const HostEvent& h) {
        if (n < cap) out[n++] = h;
    };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& ks = e.key.keysym;
            int vk = sdlVirtualKey(ks.sym, ks.scancode, ks.mod);
            if (vk == 0) return 0;
            unsigned mods = sdlHostMods(ks.mod);
            bool alt = (mods & kModAlt) != 0, ctrl = (mods & kModCtrl) != 0;
            const bool altgrText = e.type == SDL_KEYDOWN && sdlAltGrText(ks, ctx.text_after);
            if (altgrText) {
                // AltGr is no Alt: the key types its character (from the text).
                mods &= ~(kModAlt | kModCtrl);
                // The flags have to change along with mods: the events carry mods, but the system
                // marks and the choice of character below read alt and ctrl.
                alt = ctrl = false;
            } else if (alt && ctrl) {
                // Ctrl+Alt that types nothing is Ctrl with the key.
                mods &= ~kModAlt;
                alt = false;
            }
            HostEvent k = base(e.type == SDL_KEYDOWN ? HostEvent::KeyDown : HostEvent::KeyUp, e.key.timestamp, mods);
            k.vk = vk;
            // Reads alt after the adjustment above, so Alt+X is a system key and Ctrl+Alt+X is
            // not.
            k.system = alt || vk == kVkF10;
            k.repeat = e.key.repeat != 0;
            emit(k);
            if (e.type == SDL_KEYUP) return n;
            // The characters SDL makes no text for.
            int ch = 0;
            // Enter, Esc, Backspace and Tab are tested before the Ctrl+letter rule, which gives 3
            // for Ctrl+C (67 - 65 + 1). Zero stands for no character.
            if (vk == VK::Return) ch = ctrl && !alt ? 10 : 13;
            else if (vk == VK::Escape) ch = 27;
            else if (vk == VK::Back) ch = ctrl && !alt ? 127 : 8;
            else if (vk == VK::Tab) ch = 9;
            else if (ctrl && !alt && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;
            // The text event brings this character; making one here as well would type twice.
            if (altgrText) ch = 0;
            if (ch != 0) {
                HostEvent c = base(HostEvent::Char, e.key.timestamp, mods);
                c.ch = ch;
                c.system = alt;
                emit(c);
            }
            return n;
        }
        case SDL_TEXTINPUT: {
            unsigned mods = ctx.mods;
            // Must come before alt and ctrl are read, or "@" typed with right Alt would go out as
            // a system Char.
            if (ctx.altgr_text) mods &= ~(kModAlt | kModCtrl);
            bool alt = (mods & kModAlt) != 0, ctrl = (mods & kModCtrl) != 0;
            if (ctrl && !alt) return 0;
            std::string text(e.text.text);
            std::size_t i = 0;
            // decodeUtf8 moves i past the character it reads, which is what ends the loop.
            while (i < text.size()) {
                int b = unicodeToCp1252(decodeUtf8(text, i));
                if (b < 0) b = kCp1252Unrepresentable;  // never dropped: the field refuses it
                HostEvent c = base(HostEvent::Char, e.text.timestamp, mods);
                c.ch = b;
                c.system = alt;
                emit(c);
            }
            return n;
        }
        case SDL_MOUSEMOTION: {
            HostEvent m = base(HostEvent::MouseMove, e.motion.timestamp, ctx.mods);
            m.x = e.motion.x;
            m.y = e.motion.y;
            emit(m);
            return n;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Buttons other than these three become 0 and are not reported.
            int b = e.button.button == SDL_BUTTON_LEFT     ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                    : e.button.button == SDL_BUTTON_RIGHT  ? 3
                                                           : 0;
            if (b == 0) return 0;
            HostEvent m = base(e.type == SDL_MOUSEBUTTONDOWN ? HostEvent::MouseDown : HostEvent::MouseUp,
                               e.button.timestamp, ctx.mods);
            m.button = b;
            m.x = e.button.x;
            m.y = e.button.y;
            emit(m);
            return n;
        }
        case SDL_WINDOWEVENT: {
            // None is a placeholder: the cases below replace it or return without emitting.
            HostEvent w = base(HostEvent::None, e.window.timestamp, ctx.mods);
            switch (e.window.event) {
                case SDL_WINDOWEVENT_EXPOSED: w.kind = HostEvent::Expose; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    w.kind = HostEvent::Resize;
                    w.x = e.window.data1;
                    w.y = e.window.data2;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    w.kind = HostEvent::Resize;
                    // SDL sends no size with this event or with RESTORED, so both use the window
                    // size from the context. Button 1 is what marks the Resize as minimised.
                    w.x = ctx.window_w;
                    w.y = ctx.window_h;
                    w.button = 1;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    w.kind = HostEvent::Resize;
                    w.x = ctx.window_w;
                    w.y = ctx.window_h;
                    break;
                case SDL_WINDOWEVENT_CLOSE: w.kind = HostEvent::CloseRequest; break;
                // Focus changes end here too; SdlHost::take clears its key table on focus loss by
                // itself.
                default: return 0;
            }
            emit(w);
            return n;
        }
        default: return 0;
    }
}
