#pragma once
// HOTKEY: the keys the menus do not use themselves: F2-F6 the file commands,
// F7 the X axis, F8 zoom, Ctrl+P hard copy, Delete, Ctrl+Up/Down stepping
// through the list, Page Up/Down, Alt+R redraw.  Other keys do nothing.
// Stepping ends a short pause after the last step key, or at the first key
// of another kind, which stays waiting for the menus (menuKeyRead).
void HOTKEY(int KEY);

// The key reader of the menus: a key left waiting by HOTKEY first, else ZKeyRead.
int menuKeyRead();
