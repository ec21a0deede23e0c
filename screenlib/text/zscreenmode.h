#pragma once
// Display modes: the table of three modes (0 text 80 x 25, 1 text 132 x 25,
// 2 graphics with an 80 x 30 text grid), choosing and switching modes, size
// updates after the window changed, screen queries and window titles.
// Reads and writes gZGeo, gZScr, gZAttr, gZTx, gZIn; the graphics side is
// reached through gZGraphicsSeam.
#include <climits>
#include <string_view>

inline constexpr int kZOmitted = INT_MIN;  // an argument left out

// Letters: "G" or "H" graphics, else text; "T" text defaults (80, 25, 16);
// "C" colours first; "H" graphics off the screen.
void ZScreenModeSet(std::string_view letters, int ncols = kZOmitted, int nrows = kZOmitted,
                    int ncolours = kZOmitted);
void ZScreenModeN(int n);
void ZScreenModeSetup(int flags);
void ZScreenModeSize(int k);
int ZScreenModeField(int k, int n);
// 1 mode, 2 columns, 3 rows, 4 width, 5 height, 6 highest mode, 7-9 whole
// display width, height, colours; 101-124 graphics values.  Else 0.
int ZScreenQuery(int index);
void ZScreenTitle(std::string_view which, std::string_view title);
// After the host reported a resized or exposed graphics window.
void ZScreenSizeUpdate();
// Display set-up of the library start-up: mode table, key defaults, driver
// state, mouse device, titles, screen set-up, mode 0, frame characters.
void ZLibTerminalSetup(int display);
