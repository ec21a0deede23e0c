#pragma once
// Translation of SDL's events into host events: SDL keys become Windows
// virtual-key numbers, SDL text becomes code page 1252 characters, and the
// characters SDL sends no text for are made here (Enter 13, Esc 27,
// Backspace 8, Tab 9, Ctrl+letter 1-26, Ctrl+Enter 10, Ctrl+Backspace 127),
// the way a key-down message is followed by its translated character
// message.  Pure functions of the event and a little context, so that tests
// can run them without a display.
#include <SDL.h>

#include "platform/host.h"

// What the translation needs beyond the event itself.
struct SdlTranslateContext {
    unsigned mods = 0;              // HostMod bits held now (text and mouse events)
    int window_w = 0, window_h = 0; // client size (a window restored from minimised)
    // Key-down: the text SDL queued right after it (what the key typed), or null.
    const char* text_after = nullptr;
    // Text input: the key-down before it typed this text with AltGr.
    bool altgr_text = false;
};

// Whether a key-down held with AltGr (right Alt or Mode switch) or with Ctrl
// and Alt together typed TEXT, a character (of code page 1252 or not, no
// control character) that is not the key's own character (AltGr+Q typing "@" on a German layout, not right
// Alt+Q typing "q" on a US one).
bool sdlAltGrText(const SDL_Keysym& ks, const char* text);

// Virtual-key number of an SDL key, 0 for keys without one.  Letters and
// digits follow the keyboard layout (sym); other keys their position
// (scancode).  The numeric keypad gives VK_NUMPAD0-9 and VK_DECIMAL with Num
// Lock on (KMOD_NUM in mod), the cursor keys and Clear (12) with it off.
int sdlVirtualKey(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod);

// HostMod bits of SDL modifier bits.
unsigned sdlHostMods(Uint16 mod);

// Translates one SDL event into at most `cap` host events written to out;
// returns their number (0 for events the host does not report).
//   key down      -> KeyDown (system when Alt is held, or for F10, as a system
//                    key-down), then the synthesised Char if the key makes
//                    one; keys without a virtual key give nothing.  A key
//                    that types a character with AltGr (sdlAltGrText on
//                    ctx.text_after) is a plain key-down without Alt and
//                    Ctrl, its character coming from the text; Ctrl+Alt
//                    without such text is Ctrl alone (Ctrl+Alt+A gives 1)
//   key up        -> KeyUp
//   text input    -> one Char per character: its code page 1252 byte, or
//                    kCp1252Unrepresentable for one the page does not hold
//                    (never dropped, a Char is never 0); text typed with
//                    Ctrl held and no Alt is dropped, Ctrl+letter already
//                    made its control character; text typed with AltGr
//                    (ctx.altgr_text) is plain text without Alt and Ctrl
//   mouse         -> MouseMove / MouseDown / MouseUp, buttons 1 left,
//                    2 middle, 3 right (other buttons and the wheel: nothing)
//   window        -> Expose, Resize (x = w, y = h; button 1 when minimised),
//                    CloseRequest
int translateSdlEvent(const SDL_Event& e, const SdlTranslateContext& ctx, HostEvent* out, int cap);
