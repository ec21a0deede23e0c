/*
 * Supplies the drawing and key handling shared by the editor pages. A page draws its frame,
 * headings and rows, then passes each key first to leaveKey and, if that declines, to move.
 * Nothing here touches the parameter tables.
 */
#include "fitting/edtpage.h"

#include "screenlib/text/zkey.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/zwin.h"
#include "shellkit/message.h"

namespace edtpage {

void frame(std::string_view title) {
    NORMAL();
    ZTextFrameTitle(5, 1, 65, 30, "C", title);
}

void header(int row, std::initializer_list<std::string_view> texts, bool hash) {
    BRIGHT();
    if (hash) ZTextWriteAt(8, row, "#");
    int col = kColName;
    for (std::string_view t : texts) {
        ZTextWriteAt(col, row, t);
        col += 10;
    }
    NORMAL();
}

// A null bound leaves its field blank, for rows that have no such value.
void parRow(int row, int num, std::string_view name, real val, int kon, const real* low,
            const real* upp) {
    ZTextWriteIntAt(kColNum, row, num, 4);
    ZTextWriteAt(kColParen, row, ")");
    ZTextWriteAt(kColName, row, name);
    PUTR(kColVal, row, val);
    ZTextWriteIntAt(kColKon, row, kon, 5);
    if (low) PUTR(kColLow, row, *low);
    if (upp) PUTR(kColUpp, row, *upp);
}

// When the key is not a leaving key, step is left untouched.
bool leaveKey(int key, int& step) {
    switch (key) {
        case kPgUp:
            step = -1;
            return true;
        case kPgDn:
            step = 1;
            return true;
        case kEsc:
            step = 0;
            return true;
        default:
            return false;
    }
}

// Only the row is kept in range. The column may step one past either end, so the caller must clamp
// it to the fields of the row before using it.
void move(int key, Cursor& c, int nrows) {
    switch (key) {
        case kUp:
            if (c.row > 1) --c.row;
            break;
        case kDown:
            if (c.row < nrows) ++c.row;
            break;
        case kRight:
            ++c.col;
            break;
        case kLeft:
            --c.col;
            break;
        default:
            break;
    }
}

int waitStep() {
    for (;;) {
        int key = 0;
        ZKeyRead(key);
        int step = 0;
        if (leaveKey(key, step)) return step;
    }
}

}  // namespace edtpage
