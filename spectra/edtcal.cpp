/*
 * Runs a form in which the key that ends one field's editor decides which field comes next. EDTCAL
 * holds the cursor as a row and a column, edits the matching slot of SPCLST, and then acts on the
 * key. Paging and leaving both pass through CHKCAL, which can refuse and send the cursor to the
 * step. Velocities and noise are recomputed when an entry is shown and again on leaving, so they
 * follow the edited header.
 */
#include "spectra/edtcal.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/ftext.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/zwin.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "blocks/ad2lst.h"
#include "spectra/mbnorm.h"
#include "blocks/spclst.h"
#include "spectra/maktab.h"

namespace {
constexpr int kRealCol = 1, kIntCol = 2;
// Rows 1..10 are the header slots, row 11 the name, and rows 12..17 the six comment lines.
constexpr int kNameRow = 11, kLastRow = 17;

void drawFrame(int4 k, bool clear) {
    ZTextFrameTitle(3, 2, 78, 27, clear ? "C" : "", "DATA HEADER OF " + SPCLST.SPNAME(k).trimmed());
}

void drawInt(int row, int4 v) {
    // The widest int takes 11 characters and a terminator, which fits. The fixed width of 9 lets a
    // short number cover a longer one drawn before it.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%9d", v);
    ZTextWriteAt(63, row, buf);
}

void drawEntry(int4 k) {
    const auto& s = SPCLST;
    BRIGHT();
    ZTextWriteAt(7, 4, "#");
    ZTextWriteAt(10, 4, "Name      ");
    ZTextWriteAt(31, 4, "  Value   ");
    ZTextWriteAt(41, 4, "Name      ");
    ZTextWriteAt(51, 4, "          ");
    ZTextWriteAt(61, 4, "     Value");
    NORMAL();
    for (int j = 1; j <= kHdrLen; ++j) {
        char num[8];
        std::snprintf(num, sizeof num, "%2d)", j);
        ZTextWriteAt(6, j + 5, num);
        ZTextWriteAt(10, j + 5, HDRLAB.RLABEL(j).view());
        PUTR(31, j + 5, s.RHDR(j, k));
        ZTextWriteAt(41, j + 5, HDRLAB.ILABEL(j).view());
        drawInt(j + 5, s.IHDR(j, k));
    }
    ZTextWriteAt(5, 17, s.SPNAME(k).view());
    for (int j = 1; j <= kCommLines; ++j) ZTextWriteAt(5, 17 + j, s.SPCOMM(j, k).view());
}

// The entry's velocities and noise from its header (channel count kept in range).
void recompute(int4 k) {
    auto& s = SPCLST;
    const int n = std::clamp(s.IHDR(1, k), 0, kMaxChan);
    CALADJ(kHdrLen, cview(spRHDR(k)), cview(spIHDR(k)), n, spVEL(k), cview(spY(k)), spSIG(k));
}
}  // namespace

void CHKCAL(int4 K, bool& BAD, int& COLUMN, int& ROW) {
    auto& s = SPCLST;
    BAD = false;
    // Written as a negated comparison so that a NaN step is refused as well as zero and negative
    // ones.
    if (!(s.RHDR(7, K) > 0.0f)) {
        ERRMSG("Step must be strictly positive!");
        COLUMN = kRealCol;
        ROW = 7;
        BAD = true;
        return;
    }
    const int n = std::clamp(s.IHDR(1, K), 0, kMaxChan);
    // With zero 128.5 and step 0.04, channel 1 gets (1 - 128.5) * 0.04 = -5.1.
    for (int i = 1; i <= n; ++i) s.VEL(i, K) = (real(i) - s.RHDR(6, K)) * s.RHDR(7, K);
    if (s.INTAB(K)) MAKTAB(0);
}

void EDTCAL(int4& K, bool PAGING) {
    auto& s = SPCLST;
    SWITCH.GETIW = 9;
    NORMAL();
    MESSAGE(PAGING ? "Arrows move cursor; ~PgUp~/~PgDn~ for next spectrum; ~ESC~ when done."
                   : "Arrows move cursor; ~ESC~ when done.");
    ZWinOptions("CP");
    ZWinOpen(3, 2, 76, 27);
    drawFrame(K, true);

    int row = 1, col = kRealCol;
    auto show = [&] {
        drawEntry(K);
        row = 1;
        col = kRealCol;
        recompute(K);
    };
    show();
    for (;;) {
        // The arrow keys move row and col without checks, so both are brought back into range here
        // before they index a slot. Text rows have one column: going down from integer slot 10
        // reaches the name, and going up again lands on real slot 10.
        if (row <= 10) {
            col = std::clamp(col, kRealCol, kIntCol);
            row = std::max(row, 1);
        } else {
            row = std::min(row, kLastRow);
            col = kRealCol;
        }
        int key = 0;
        if (row <= 10 && col == kRealCol) {
            GETR(31, row + 5, s.RHDR(row, K), key, true);
        } else if (row <= 10) {
            // Integer slots are edited through a copy so that a bad channel count never reaches
            // the list. After a refusal the key still moves the cursor.
            int v = s.IHDR(row, K);
            GETI(63, row + 5, v, key, true);
            if (row == 1 && (v < 0 || v > kMaxChan)) {
                ERRMSG("Channel count must lie within 0..1024!");
                drawInt(row + 5, s.IHDR(row, K));
            } else {
                s.IHDR(row, K) = v;
            }
        } else if (row == kNameRow) {
            GETS(5, 17, s.SPNAME(K), kSpNameLen, key, true);
        } else {
            GETS(5, 17 + (row - kNameRow), s.SPCOMM(row - kNameRow, K), kCommLen, key, true);
        }
        bool bad = false;
        switch (key) {
            case 128:
                --row;
                break;
            case 129:
                ++row;
                break;
            case 130:
                col = kIntCol;
                break;
            case 131:
                col = kRealCol;
                break;
            case 132:
            case 133:
                if (!PAGING) break;
                CHKCAL(K, bad, col, row);
                if (bad) break;
                // At either end of the list the check has run, but K and the cursor stay where
                // they are.
                if (key == 132 ? K > 1 : K < s.NSPEC) {
                    K += key == 132 ? -1 : 1;
                    drawFrame(K, false);
                    show();
                }
                break;
            case 27:
                CHKCAL(K, bad, col, row);
                if (!bad) {
                    ZWinClose(1);
                    recompute(K);
                    SWITCH.GETIW = 5;
                    return;
                }
                break;
            default:
                break;
        }
    }
}
