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
};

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
//                    one; keys without a virtual key give nothing
//   key up        -> KeyUp
//   text input    -> one Char per character that code page 1252 holds
//                    (others are dropped, a Char is never 0); text typed with
//                    Ctrl held and no Alt is dropped, Ctrl+letter already
//                    made its control character
//   mouse         -> MouseMove / MouseDown / MouseUp, buttons 1 left,
//                    2 middle, 3 right (other buttons and the wheel: nothing)
//   window        -> Expose, Resize (x = w, y = h; button 1 when minimised),
//                    CloseRequest
int translateSdlEvent(const SDL_Event& e, const SdlTranslateContext& ctx, HostEvent* out, int cap);
