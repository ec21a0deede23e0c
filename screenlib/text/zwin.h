#pragma once
// Text windows and frames.  Up to 20 stacked windows, each with an optional
// frame and title, its own cursor and word-wrapped output; a pop-up window
// saves the cells it covers (3 units per cell of a 45,000-unit buffer) and
// gives them back when it closes.  Frames are line-drawing characters on the
// text display and graphics lines over the graphics display.
// Reads and writes gZWin, gZFrame, gZScr (through the text routines).
// Errors: 7 a 21st window, 8 save space exceeded, 9 empty box.
#include <string_view>

struct ZScreenBuf;
struct ZFrameLines;

// Letters: "F" frame (else "B" frame with a title row, else none), "P" pop-up,
// "C" clear, "W" wide title, "L"/"R" title side (else centred).  Every call
// sets all five options.
void ZWinOptions(std::string_view letters);
// (ix, iy) is the top-left cell of the inside, iwidth x iheight its size; 0
// for ix or iy centres the window on that axis.
void ZWinOpen(int ix, int iy, int iwidth, int iheight);
void ZWinOpenTitled(int ix, int iy, int iwidth, int iheight, std::string_view title);
// Closes the last window opened; irestore 0 leaves the screen as it is.
void ZWinClose(int irestore);
// After the picture under the text was drawn again (a resize, Alt+R): puts
// back the text `shown` held and draws it, the open windows in their order,
// each saving anew what lies under it.  Outside the windows a cell comes
// back: kZPictureKept (the picture as it was) where it holds a character;
// kZPictureSameGrid (the picture's redraw wrote the buffer, rows and columns
// as before) where it differs from the buffer now; kZPictureNewGrid (the
// redraw on other rows and columns) only in the top row (menu bar, prompt).
inline constexpr int kZPictureKept = 0, kZPictureSameGrid = 1, kZPictureNewGrid = 2;
void ZWinRedrawOver(const ZScreenBuf& shown, int picture);
// Lines the program drew itself over the graphics display about the cells
// of F (a menu bar's rule, a drop-down's outline; F.draw draws them at the
// screen's present size) are kept like a window's frame: with the topmost
// window whose box holds the cells, else with the screen until those cells
// are blanked.  ZWinRedrawOver draws them again after the text they belong to.
void ZWinKeepLines(const ZFrameLines& f);
void ZWinSelect(int iwin);
void ZWinClear();
void ZWinWriteAt(int ix, int iy, std::string_view string);
void ZWinWrite(std::string_view string);
void ZWinWriteReal(float value, std::string_view format);
void ZWinWriteRealAt(int ix, int iy, float value, std::string_view format);
void ZWinLineFeed(int n);
void ZWinCursorHome();
int ZWinQuery(int index);
// Writes text centred in row `row` of the current window (error 15 when wider).
void ZWinLineCentred(int row, std::string_view text);

// Frames between two corner cells; "C" blanks the area first.
void ZTextFrame(int x1, int y1, int x2, int y2, std::string_view options);
// Title in the top edge: "W" whole edge, "L"/"R" side, else centred.
void ZTextFrameTitle(int x1, int y1, int x2, int y2, std::string_view options,
                     std::string_view title);
// Title in the second row, justified by "L"/"R" (else centred), separator under it.
void ZTextFrameTitleJustify(int x1, int y1, int x2, int y2, std::string_view justify,
                            std::string_view title);

// Internal routines.
// A line over the graphics display in the frame colour, between pixel
// corners (device pixels, y upward from the bottom).
void ZTextFrameLine(int x1, int y1, int x2, int y2);
void ZWinMakeCurrent(int n);
void ZWinTextOut(int ix, int iy, std::string_view string);
int ZStrShownLength(std::string_view text);
// Fits a box of `size` cells starting at `first` into 1..screen; a requested
// position of 0 centres it.  Returns true when it moved the box.
bool ZTextBoxFit(int requested, int& first, int size, int screen);
