/*
 * Keeps the text screen image in gZScr (characters, attributes, colours) in step with the display.
 * Most routines put their operands in gZTx.a, have ZTextDriverCall draw, then make the same change
 * in the buffer. Written text passes through the shared work text gZTx.work and putRun, which
 * draws at the cursor in gZTx with the current attribute and colour of gZScr. Restoring and
 * redrawing go through writeRuns, which borrows that cursor and those current bytes and puts them
 * back. Operands are shared and overwritten by cursor moves, so they must be set right before the
 * driver call that reads them.
 */
#include "screenlib/text/ztext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "screenlib/text/zhost.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/ztextdriver.h"

namespace {

// The smaller of screen and buffer: the redraws read gZScr cell by cell with no range test of
// their own, so these limits keep them inside its planes.
int cols() { return std::min(gZGeo.cols, kZMaxCols); }
int rows() { return std::min(gZGeo.rows, kZMaxRows); }

void setRect(int x1, int y1, int x2, int y2) {
    gZTx.a(1) = x1;
    gZTx.a(2) = y1;
    gZTx.a(3) = x2;
    gZTx.a(4) = y2;
}

// Writes the work text's first n characters at the cursor through the driver
// and into the buffer; the cursor stays where it is.
void putRun(int n) {
    // Operation 18 takes the length from operand 5, but the characters from gZTx.work and the
    // position from the cursor fields, so these must be set before the call.
    gZTx.a(5) = n;
    ZTextDriverCall(18);
    for (int k = 0; k < n; ++k) {
        int c = gZTx.cur_col + k;
        // The driver has drawn the run by now; this ends just the copy into the buffer. On a
        // screen larger than the buffer the cells beyond it are shown but not remembered.
        if (c > kZMaxCols || gZTx.cur_row > kZMaxRows || c < 1 || gZTx.cur_row < 1) break;
        gZScr.ch(c, gZTx.cur_row) = static_cast<unsigned char>(gZTx.work.c_[k]);
        gZScr.attr(c, gZTx.cur_row) = static_cast<unsigned char>(gZScr.cur_attr);
        gZScr.colour(c, gZTx.cur_row) = static_cast<unsigned char>(gZScr.cur_colour);
    }
}

}  // namespace

// Leaves the cursor position in operands 1 and 2, overwriting what was there. The driver takes no
// action on operation 3; text lands in the right place because operation 18 reads the cursor
// fields directly.
void ZTextCursorSend() {
    gZTx.a(1) = gZTx.cur_col;
    gZTx.a(2) = gZTx.cur_row;
    ZTextDriverCall(3);
}

void ZTextCursorMove(int ix, int iy) {
    bool okx = ix >= 1 && ix <= gZGeo.cols;
    bool oky = iy >= 1 && iy <= gZGeo.rows;
    // The two coordinates are judged separately. On an 80 x 25 screen, (90, 10) changes the row to
    // 10 and leaves the column alone.
    if (!okx && !oky) return;
    if (okx) gZTx.cur_col = ix;
    if (oky) gZTx.cur_row = iy;
    ZTextCursorSend();
}

void ZTextCursorSave() {
    gZTx.saved_col = gZTx.cur_col;
    gZTx.saved_row = gZTx.cur_row;
}

void ZTextCursorRestore() {
    // A remembered column of 0 or less counts as nothing saved, and the cursor stays put.
    if (gZTx.saved_col > 0) ZTextCursorMove(gZTx.saved_col, gZTx.saved_row);
}

int ZTextCursorQuery(int index) {
    switch (index) {
        case 1:
            return gZTx.cur_col;
        case 2:
            return gZTx.cur_row;
        case 3:
            return gZTx.saved_col;
        case 4:
            return gZTx.saved_row;
        case 5:
            return gZTx.cursor_state;
        default:
            return 0;
    }
}

void ZTextWorkOut(int n) {
    // The caller must have filled gZTx.work with n characters beforehand. Unlike ZTextWrite, this
    // neither cuts n at the right edge nor moves the cursor.
    if (n <= 0) return;
    putRun(n);
}

void ZTextWrite(std::string_view string) {
    if (gZTx.cur_col > gZGeo.cols || gZTx.cur_row > gZGeo.rows) return;
    // Counts the cells from the cursor to the edge inclusive: with 80 columns and the cursor at
    // 75, a text of 10 characters is cut to 80 - 75 + 1 = 6. The next line also limits it to what
    // the work text holds.
    int n = std::min(int(string.size()), gZGeo.cols - gZTx.cur_col + 1);
    n = std::min(n, kZWorkText);
    if (n <= 0) return;
    gZTx.work.setSub(1, n, string.substr(0, std::size_t(n)));
    putRun(n);
    int end = gZTx.cur_col + n;
    // After a run that reaches the edge the cursor rests on the last column, not past it, so a
    // further write replaces that last cell. In the example above, end is 81 and the cursor stays
    // at 80.
    if (end > gZGeo.cols) {
        gZTx.cur_col = gZGeo.cols;
        ZTextCursorSend();
    } else {
        gZTx.cur_col = end;
    }
}

// A coordinate off the screen is ignored by the move, not by the write: the text then appears at
// the cursor's old column or row.
void ZTextWriteAt(int ix, int iy, std::string_view string) {
    ZTextCursorMove(ix, iy);
    ZTextWrite(string);
}

// Blanks the buffer alone and draws nothing; callers do the matching driver operation themselves.
// The rectangle is clamped to the buffer, and an empty one changes no cell.
void ZTextBufferBlank(int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 1);
    x2 = std::min(x2, kZMaxCols);
    y1 = std::max(y1, 1);
    y2 = std::min(y2, kZMaxRows);
    // A blank cell keeps just the reverse bit of the current attribute; bold, flash, italic and
    // underline are dropped.
    unsigned char a = (gZScr.cur_attr & 16) ? 16 : 0;
    unsigned char col = static_cast<unsigned char>(gZScr.cur_colour);
    for (int r = y1; r <= y2; ++r)
        for (int c = x1; c <= x2; ++c) {
            gZScr.ch(c, r) = ' ';
            gZScr.attr(c, r) = a;
            gZScr.colour(c, r) = col;
        }
    // Lines kept over blanked cells are gone with them.
    int kept = 0;
    // Packs the list in place, keeping its order; kept never passes k, so no entry is overwritten
    // before it is read. A frame that lies only partly inside the blanked rectangle stays in the
    // list.
    for (int k = 0; k < std::clamp(gZScr.nframes, 0, kZWinFrames); ++k) {
        const ZFrameLines& f = gZScr.frames[k];
        if (f.x1 >= x1 && f.x2 <= x2 && f.y1 >= y1 && f.y2 <= y2) continue;
        gZScr.frames[kept++] = f;
    }
    gZScr.nframes = kept;
}

// The driver receives the rectangle as given, while the buffer side clamps its own copy. Callers
// therefore clamp first, as ZTextAreaClear and ZTextScroll do.
void ZTextFill(int x1, int y1, int x2, int y2) {
    setRect(x1, y1, x2, y2);
    gZTx.a(5) = 0;
    gZTx.a(6) = 0;
    ZTextDriverCall(13);
    ZTextBufferBlank(x1, y1, x2, y2);
}

void ZScreenClear() {
    ZTextDriverCall(4);
    ZTextBufferBlank(1, 1, gZGeo.cols, gZGeo.rows);
    ZTextCursorMove(1, 1);
}

void ZTextLineClear(int iy) {
    ZTextCursorMove(1, iy);
    // Set again because the move refuses a row off the screen and leaves the old cursor row in
    // operand 2. Without this, operation 5 would wipe that old line on the display while the
    // buffer kept it.
    gZTx.a(2) = iy;
    ZTextDriverCall(5);
    ZTextBufferBlank(1, iy, gZGeo.cols, iy);
}

void ZTextAreaClear(int x1, int y1, int x2, int y2) {
    int a = std::max(x1, 1), b = std::max(y1, 1);
    int c = std::min(x2, gZGeo.cols), d = std::min(y2, gZGeo.rows);
    if (c < a || d < b)
        ZLibErrorReport(14);
    else
        ZTextFill(a, b, c, d);
    ZTextCursorMove(x1, y1);
}

// The last column is ix + n - 1: 5 cells from column 10 cover 10 to 14. A length of 0 or less
// gives an empty rectangle, so error 14.
void ZTextFieldClear(int ix, int iy, int n) { ZTextAreaClear(ix, iy, ix + n - 1, iy); }

void ZTextBell(std::string_view onoff) {
    // Three characters decide, in either case and padded with blanks: "on" becomes "ON " and
    // matches, "OFFICE" counts as "OFF", and "ONE" matches neither, so it rings the bell if that
    // is on.
    std::string s(onoff.substr(0, std::min<std::size_t>(3, onoff.size())));
    s.resize(3, ' ');
    for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (s == "ON ")
        gZScr.bell = 1;
    else if (s == "OFF")
        gZScr.bell = 0;
    else if (gZScr.bell)
        ZTextDriverCall(21);
}

// Moves the cells of a rectangle by n: dir 1 up, 2 down, 3 left, any other value right. The
// display is moved by the driver, then the buffer is copied the same way and the strip left free
// is blanked. An n of 0 or less blanks the whole rectangle.
void ZTextScroll(int x1, int y1, int x2, int y2, int n, int dir) {
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, kZMaxCols);
    y2 = std::min(y2, kZMaxRows);
    if (x2 < x1 || y2 < y1) return;
    if (n <= 0) {
        ZTextFill(x1, y1, x2, y2);
        return;
    }
    setRect(x1, y1, x2, y2);
    gZTx.a(5) = n;
    gZTx.a(6) = dir;
    auto copy = [](int cd, int rd, int cs, int rs) {
        gZScr.ch(cd, rd) = gZScr.ch(cs, rs);
        gZScr.attr(cd, rd) = gZScr.attr(cs, rs);
        gZScr.colour(cd, rd) = gZScr.colour(cs, rs);
    };
    if (dir == 1) {
        ZTextDriverCall(12);
        // Copies from the top down, so a row is read before it is overwritten. For rows 1 to 10
        // and n = 3, rows 4 to 10 move to 1 to 7 and rows 8 to 10 are blanked. When n is at least
        // the height nothing is copied and the max below limits the blanking to the rectangle.
        for (int r = y1; r + n <= y2; ++r)
            for (int c = x1; c <= x2; ++c) copy(c, r, c, r + n);
        ZTextBufferBlank(x1, std::max(y1, y2 - n + 1), x2, y2);
    } else if (dir == 2) {
        ZTextDriverCall(12);
        // Runs from the bottom up for the same reason: the source rows lie above their targets and
        // must still be intact when read. The rightward move below likewise starts at the right.
        for (int r = y2; r - n >= y1; --r)
            for (int c = x1; c <= x2; ++c) copy(c, r, c, r - n);
        ZTextBufferBlank(x1, y1, x2, std::min(y2, y1 + n - 1));
    } else if (dir == 3) {
        ZTextDriverCall(24);
        for (int r = y1; r <= y2; ++r)
            for (int c = x1; c + n <= x2; ++c) copy(c, r, c + n, r);
        ZTextBufferBlank(std::max(x1, x2 - n + 1), y1, x2, y2);
    } else {
        ZTextDriverCall(24);
        for (int r = y1; r <= y2; ++r)
            for (int c = x2; c - n >= x1; --c) copy(c, r, c - n, r);
        ZTextBufferBlank(x1, y1, std::min(x2, x1 + n - 1), y2);
    }
}

// Nothing is clamped here: the rectangle must lie inside the buffer, and cells must have room for
// 3 bytes per cell.
void ZTextCellsSave(int x1, int y1, int x2, int y2, unsigned char* cells) {
    std::size_t k = 0;
    for (int r = y1; r <= y2; ++r)
        for (int c = x1; c <= x2; ++c) {
            cells[k++] = gZScr.ch(c, r);
            cells[k++] = gZScr.attr(c, r);
            cells[k++] = gZScr.colour(c, r);
        }
}

// Writes runs of cells of equal attribute and colour; used by the restore and
// the redraw.  `cell(c, r, ch, attr, colour)` supplies each cell.
template <class CellFn>
static void writeRuns(int x1, int y1, int x2, int y2, CellFn cell) {
    // putRun draws at the cursor with the current bytes, so both are changed while the rows are
    // written. They are kept here and put back at the end, and the program's own settings survive
    // a redraw.
    const int keep_attr = gZScr.cur_attr, keep_colour = gZScr.cur_colour;
    const int keep_col = gZTx.cur_col, keep_row = gZTx.cur_row;
    for (int r = y1; r <= y2; ++r) {
        gZTx.cur_col = x1;
        gZTx.cur_row = r;
        ZTextCursorSend();
        int n = 0;
        for (int c = x1; c <= x2; ++c) {
            unsigned char ch = 0, at = 0, co = 0;
            cell(c, r, ch, at, co);
            // The pending run must go out before the current bytes change, or its cells would be
            // drawn and stored with the next cell's attribute and colour. putRun leaves the cursor
            // alone, so it is advanced by n here.
            if (n > 0 && (at != gZScr.cur_attr || co != gZScr.cur_colour || x1 == x2)) {
                putRun(n);
                gZTx.cur_col += n;
                ZTextCursorSend();
                n = 0;
            }
            if (at != gZScr.cur_attr || co != gZScr.cur_colour) {
                gZScr.cur_attr = at;
                gZScr.cur_colour = co;
                ZTextAttributeApply();
            }
            // Collects the run in the work text, whose former contents are lost; a run is at most
            // one row of the rectangle.
            gZTx.work.c_[n++] = static_cast<char>(ch);
        }
        if (n > 0) putRun(n);
    }
    gZScr.cur_attr = keep_attr;
    gZScr.cur_colour = keep_colour;
    ZTextAttributeApply();
    gZTx.cur_col = keep_col;
    gZTx.cur_row = keep_row;
    ZTextCursorSend();
}

void ZTextCellsRestore(int x1, int y1, int x2, int y2, const unsigned char* cells) {
    if (x2 < x1 || y2 < y1) return;
    const int w = x2 - x1 + 1;
    writeRuns(x1, y1, x2, y2,
              [&](int c, int r, unsigned char& ch, unsigned char& at, unsigned char& co) {
                  // Same layout as ZTextCellsSave writes, so the rectangle must have the same
                  // width as when saved. With w = 10, the third cell of the second row starts at
                  // (1 * 10 + 2) * 3 = 36.
                  std::size_t k = std::size_t(((r - y1) * w + (c - x1)) * 3);
                  ch = cells[k];
                  at = cells[k + 1];
                  co = cells[k + 2];
              });
}

void ZTextRedisplay() {
    writeRuns(1, 1, cols(), rows(),
              [](int c, int r, unsigned char& ch, unsigned char& at, unsigned char& co) {
                  ch = gZScr.ch(c, r);
                  at = gZScr.attr(c, r);
                  co = gZScr.colour(c, r);
              });
    if (gHostText.cursor_visible) {  // the redraw painted over it: draw it again
        gHostText.cursor_visible = 0;
        // Operation 22 draws at the cursor fields, which writeRuns has already put back.
        ZTextDriverCall(22);
    }
}

void ZTextRedisplayArea(int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, cols());
    y2 = std::min(y2, rows());
    if (x2 < x1 || y2 < y1) return;
    writeRuns(x1, y1, x2, y2,
              [](int c, int r, unsigned char& ch, unsigned char& at, unsigned char& co) {
                  ch = gZScr.ch(c, r);
                  at = gZScr.attr(c, r);
                  co = gZScr.colour(c, r);
              });
    if (gHostText.cursor_visible) {
        gHostText.cursor_visible = 0;
        ZTextDriverCall(22);
    }
}

void ZTextWriteIntAt(int ix, int iy, int ivalue, int iwidth) {
    ZTextCursorMove(ix, iy);
    ZTextWriteInt(ivalue, iwidth);
}

std::string ZTextRowText(int r, int c1, int c2) {
    // A negative c2 means up to the last screen column. Columns are clamped to the buffer, so the
    // result can be shorter than asked; a row outside it gives an empty string.
    if (c2 < 0) c2 = gZGeo.cols;
    std::string s;
    if (r < 1 || r > kZMaxRows) return s;
    for (int c = std::max(c1, 1); c <= std::min(c2, kZMaxCols); ++c)
        s.push_back(static_cast<char>(gZScr.ch(c, r)));
    return s;
}

namespace {

// Writes the trimmed work text, justified by the numeric-justification letter.
void numberOut(FText<200>& work) {
    const int n = work.lenTrim();
    if (n <= 0) return;
    const char how[2] = {gZScr.num_justify, '\0'};
    // Justifies within the trimmed length, which for right-justified digits is the field width. 42
    // in width 5 arrives as three blanks and "42"; with 'L' it becomes "42" and three blanks, and
    // all 5 characters are written, covering the old field.
    ZStrJustify(FTextRef(work.data(), n), how);
    ZTextWrite(work.sub(1, n));
}

}  // namespace

void ZTextWriteInt(int ivalue, int iwidth) {
    // Three digits at most, so the format takes six characters and a NUL: width 5 gives "(I005)".
    // 100 is also the most that ZStrFromInt copies out.
    const int w = std::clamp(iwidth, 0, 100);
    char format[8];
    std::snprintf(format, sizeof format, "(I%03d)", w);
    FText<200> work;
    ZStrFromInt(ivalue, work, format);
    numberOut(work);
}

void ZTextWriteReal(float value, std::string_view format) {
    // The field width comes from the caller's format. A value that does not fit arrives here as
    // asterisks and is written like any number.
    FText<200> work;
    ZStrFromReal(value, work, format);
    numberOut(work);
}

void ZTextLineCentred(int row, std::string_view text) {
    if (row < 1 || row > gZGeo.rows) return;
    const int len = int(text.size());
    if (len > gZGeo.cols) {
        ZTextWriteAt(1, row, text.substr(0, std::size_t(gZGeo.cols)));
        ZLibErrorReport(15);
        return;
    }
    // An odd spare column goes to the right: 11 characters on 80 columns start at (80 - 11) / 2 +
    // 1 = 35, with 34 blanks before and 35 after.
    ZTextWriteAt((gZGeo.cols - len) / 2 + 1, row, text);
}
