#pragma once
// HOTKEY: the keys the menus do not use themselves: F2-F6 the file commands,
// F7 the X axis, F8 zoom, Ctrl+P hard copy, Delete, Ctrl+Up/Down stepping
// through the list, Page Up/Down.  Other keys do nothing (a resize of the
// window and Alt+R never come here: the key readers run the redraw
// installed by INTGRA, shellkit/screens.h).
// Stepping ends a short pause after the last step key, or at the first key
// of another kind, which stays waiting for the menus (menuKeyRead,
// shellkit/menubar.h).
#include "shellkit/menubar.h"

void HOTKEY(int KEY);
