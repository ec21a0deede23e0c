#pragma once
// What the pages of the parameter editor share: the frame, the parameter
// rows, the cursor and the keys that end a field.  Positions are columns and
// rows of the text screen.
#include <string_view>

#include "runtime/ftext.h"
#include "runtime/real.h"

namespace edtpage {

// Keys after a field.
inline constexpr int kUp = 128, kDown = 129, kRight = 130, kLeft = 131, kPgUp = 132,
                     kPgDn = 133, kEsc = 27;

// Columns of a parameter row.
inline constexpr int kColNum = 7, kColParen = 11, kColName = 13, kColVal = 23, kColKon = 35,
                     kColLow = 43, kColUpp = 53, kColInt = 25;
// Column indexes of the cursor: value, constraint code, lower bound (or
// weight), upper bound.  A real field of index c is edited at column 10c + 3.
inline constexpr int kCVal = 2, kCKon = 3, kCLow = 4, kCUpp = 5;
constexpr int realColumn(int c) { return 10 * c + 3; }

// The page frame: style NORMAL, a frame from column 5 row 1 to column 65 row
// 30 with its inside cleared and TITLE in its top edge.
void frame(std::string_view title);
// A header row: "#" at column 8 and the texts at columns 13, 23, 33, 43, 53
// (as many as given), in BRIGHT; ends in NORMAL.
void header(int row, std::initializer_list<std::string_view> texts, bool hash = true);
// A parameter row: NUM in 4 characters at column 7 and ")", NAME at 13, VAL
// at 23, KON in 5 characters at 35; LOW at 43 and UPP at 53 when given.
void parRow(int row, int num, std::string_view name, real val, int kon, const real* low,
            const real* upp);

struct Cursor {
    int row = 1;
    int col = kCVal;
};

// STEP for a key that ends the page (Page Up -1, Page Down +1, Esc 0).
bool leaveKey(int key, int& step);
// Moves the cursor for an arrow key: the row within 1..NROWS, the column by
// one (the page holds it within its row's columns before the next edit).
void move(int key, Cursor& c, int nrows);

// Waits for Page Up, Page Down or Esc (a page without fields) and returns its step.
int waitStep();

}  // namespace edtpage
