#pragma once
// Keyboard input: the key readers, the keypad mode, the configured key
// slots and the exit class of the last input.
//
// Codes the program sees: characters 32-126 as typed, 13 Enter, 8 Backspace,
// 9 Tab, 27 Esc, Ctrl+letter 1-26, 128-131 Up Down Right Left (+4 Shift,
// +8 Ctrl; Shift+Up/Down = 132/133), 132/133 Page Up/Down, 140-143 Home End
// Insert Delete, 144 Shift+Tab, 150-164 keypad (mode 3), 170 Print Screen,
// 171-190 F1-F20 (+20 Shift, +40 Ctrl), 251-253 / 254-256 button pressed /
// released, 257 moved, 259 graphics window exposed, 260 close requested,
// 384-511 characters 128-255, 512 + virtual key for Alt with a letter, digit
// or Backspace (Alt+R 594), 4096/8192/12288 + virtual key for other keys;
// -999 from ZKeyPoll when nothing waits.
// Reads and writes gZIn, gZKeyTab; reads events through text op 23.

void ZKeyRead(int& key);
void ZKeyRead();  // the key is taken and dropped
void ZKeyPoll(int& key);
void ZKeyPoll();
// Drops waiting keys and events up to a waiting close or graphics expose.
void ZKeyFlush();
// Waits for Y/y (true) or N/n (false); iecho 1 writes "Y"/"N", 2 "Yes"/"No".
bool ZKeyYesNo(int iecho);
// Key 259 (the graphics window resized or exposed) and Alt+R (594) never
// reach a reader while the program has installed its redraw (gZIn.redraw):
// the reader runs it and waits on, so that keys typed later go where they
// went before.
// Runs the installed redraw for key 259 or 594 (true); false when none is
// installed or the key is another (the caller has the key).
bool ZKeyRedrawTaken(int key);
// Keypad mode 1 characters, 2 cursor keys, 3 keypad codes; others give 1.
void ZScreenTextMode(int n);

// Internal routines.
void ZKeyPeek(int& code);
void ZKeyNext(int& code);
int ZKeyTranslate(int raw);           // the readers' last stage on one raw code
void ZKeyExitClass(int code);         // exit class for a translated code
void ZLibKeySet(int slot, int code);  // a configured key (slot 1-74, code >= 0)
void ZLibKeyDefault();                // defaults for every slot not set by the user
