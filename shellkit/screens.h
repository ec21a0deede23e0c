#pragma once
#include <functional>

// The screen open, clear and close routines that commands call again (the
// start-up and the end are in shell/zorva4.h).

// CLRALL: clears the graphics area (when GRAPHICS) and the text screen.
void CLRALL();
// INTGRA: opens or reopens the graphics screen; draws the list panel and the
// current entry.
void INTGRA();
// ENDGR: leaves graphics for the 80 x 25 text screen (once).
void ENDGR();
// The list-panel geometry from ROWS, COLUMNS and BOX_URX (LSTBOT, LSTPAG, LSTCOL).
void setListGeometry();
// The window's size as it is now: the graphics device, the text rows and
// columns, the pixel counts and the list panel (after a resize).
void recountScreen();
// The main screen drawn afresh in the window's present size: recounted,
// cleared (graphics and text), the current entry's plot and the list panel.
// The resize and Alt+R, and the return from screens of their own.
void redrawMainScreen();

// Whatever waits for a key draws its screen again after a resize of the
// window and at Alt+R (the screen library's key readers call
// redrawWhereWaiting, installed by INTGRA): the picture of the screen that
// waits (the innermost ScreenPicture; else the main screen while its plot is
// what shows; else the picture as the resize kept it), then the text that
// was shown over it: menu bar, message row, fields, panels and the open
// windows.
void redrawWhereWaiting(int key);
// A screen with a picture of its own holds one while it (and what it opens)
// waits: its draw routine draws the picture at the window's present size;
// an empty one keeps the picture as the resize kept it (a screen whose own
// drawing cannot be repeated, over a picture of an outer screen).
class ScreenPicture {
public:
    explicit ScreenPicture(std::function<void()> draw);
    ~ScreenPicture();
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;
};
// The main screen's plot shows (SHOACT drew it; CLRALL ends it).
void mainPictureShown(bool shown);
