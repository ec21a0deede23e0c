#pragma once
// Key translation, stages 1 and 2.
//
// Stage 1 (host window procedure): a raw key-down or character event of the
// platform host becomes a raw host code: the character as delivered (1-255;
// Shift+Tab 8201), 256 + virtual key for Alt with a letter, digit or
// Backspace, 4096 / 8192 / 12288 + virtual key for a key without a character
// (no modifier / Shift / Ctrl).  A NUL character never becomes a code.
//
// Stage 2 (text driver op 9): key table and keypad table; a code of 0 or below
// is negated (events become 251-260).
#include "platform/host.h"

// Translates one key-down or character event.  `next` is the raw event that
// follows a key-down when one is pending (nullptr otherwise); took_next is
// set when it was the key's character and is consumed.  Writes up to one
// code into codes[] and returns how many; alt_close is set for Alt+F4, which
// closes the window.
int ZHostTranslateKey(const HostEvent& ev, const HostEvent* next, bool& took_next, int codes[2],
                      int& alt_close);

// Stage 2 on one code with keypad mode `keypad_mode` (1-3).
int ZTextTranslateKey(int code, int keypad_mode);
