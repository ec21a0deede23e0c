#pragma once
// Text screen buffer and output.  The library keeps its own image of the text
// screen (gZScr: character, attribute and colour planes, 144 x 75) and draws
// every change through the text screen driver at the same time.  Columns and
// rows count from 1 at the top left.
// Reads gZGeo (columns, rows, display kind); writes gZScr, gZTx (cursor).
#include <string>
#include <string_view>

#include "runtime/ftext.h"

// Cursor: a coordinate is taken when it lies on the screen; the other keeps
// its value; neither valid: nothing happens.
void ZTextCursorMove(int ix, int iy);
void ZTextCursorSave();
void ZTextCursorRestore();
// 1 column, 2 row, 3 remembered column, 4 remembered row, 5 cursor state; else 0.
int ZTextCursorQuery(int index);

// Writes at (ix, iy) / at the cursor, cut at the right edge (never wraps).
void ZTextWriteAt(int ix, int iy, std::string_view string);
void ZTextWrite(std::string_view string);
// Numbers: right-justified in iwidth (at most 100) characters; a value that
// does not fit writes ten asterisks and records library error 18.
void ZTextWriteIntAt(int ix, int iy, int ivalue, int iwidth);
void ZTextWriteInt(int ivalue, int iwidth);
void ZTextWriteReal(float value, std::string_view format);

void ZScreenClear();
void ZTextLineClear(int iy);
// Blanks a rectangle clamped to the screen; empty after clamping: error 14.
// The cursor then moves to (x1, y1) as given.
void ZTextAreaClear(int x1, int y1, int x2, int y2);
void ZTextFieldClear(int ix, int iy, int n);
// Writes text centred in a screen row; a text wider than the screen is cut
// and reports error 15; a row off the screen does nothing.
void ZTextLineCentred(int row, std::string_view text);
// "ON" / "OFF" switch the bell; any other text rings it while it is on.
void ZTextBell(std::string_view onoff);

// Internal routines of the text side.
void ZTextFill(int x1, int y1, int x2, int y2);
void ZTextScroll(int x1, int y1, int x2, int y2, int n, int dir);
void ZTextBufferBlank(int x1, int y1, int x2, int y2);
// Writes saved cells (3 bytes each: character, attribute, colour; row by row).
void ZTextCellsRestore(int x1, int y1, int x2, int y2, const unsigned char* cells);
// Copies cells of the buffer into `cells` (3 bytes each, row by row).
void ZTextCellsSave(int x1, int y1, int x2, int y2, unsigned char* cells);
void ZTextRedisplay();
// Draws the cells of the rectangle again as the buffer holds them.
void ZTextRedisplayArea(int x1, int y1, int x2, int y2);
void ZTextCursorSend();
// Writes n characters of the work text at the cursor with the current
// attribute and colours, into the buffer and through the driver.
void ZTextWorkOut(int n);
// The text of a cell row (for tests and the error pop-up): columns c1..c2 of row r.
std::string ZTextRowText(int r, int c1 = 1, int c2 = -1);
