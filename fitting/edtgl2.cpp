/*
 * Shows and edits one block of global parameters together with its integer slots, writing each
 * field straight into PARTAB. Cursor rows run through the parameters first and then through the
 * slots from 3 on, and each pass of the loop reads one field. After a slot is read, the texts
 * explaining the slots are refreshed from the current values. A leaving key is honoured only once
 * the checks pass; otherwise the cursor moves to the offending field and the loop continues.
 */
#include "fitting/edtgl2.h"

#include <algorithm>

#include "fitting/edtpage.h"
#include "blocks/partab.h"
#include "screenlib/text/ztext.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"

namespace {

constexpr const char* kSym[] = {"Isotropic     ", "Axial         ", "Rhombic       ",
                                "Monoclinic    ", "None          "};
constexpr const char* kDist[] = {"Isotropic moments             ",
                                 "Gaussian centered on Z-axis   ",
                                 "Gaussian centered on XY-plane "};
constexpr const char* kSpin[] = {"S=1/2                         ", "S=3/2                         ",
                                 "S=5/2                         "};
constexpr const char* kErr = "ERROR!    ";

bool spinFamily(int m) { return m == 1 || m == 4 || m == 11 || m == 41; }
bool textureFamily(int m) { return m == 5 || m == 51 || m == 52 || m == 53; }

// Annotation of slot 4 for the model, or nullptr for none.  REDRAWN: the rule
// after slot 4 was edited (texture family: 4 is "Isotropic").
const char* sym(int model, int v, bool redrawn) {
    // Here 0 is a regular index that reads Isotropic, while in the texture family below 0 means a
    // single crystal and the table is used from 1.
    if (spinFamily(model)) return v >= 0 && v <= 4 ? kSym[v] : kErr;
    if (!textureFamily(model)) return nullptr;
    if (v == 0) return "Single Crystal";
    if (redrawn && v == 4) return kSym[0];
    return v >= 1 && v <= 4 ? kSym[v] : kErr;
}
const char* dist(int model, int v) {
    if (!textureFamily(model)) return nullptr;
    return v >= 1 && v <= 3 ? kDist[v - 1] : "~ERROR!            ";
}
const char* spin(int model, int v) {
    // The accepted values equal 2S+1, so halving and subtracting 1 gives the index: 4 becomes 1,
    // which is S=3/2. Model 53 accepts 6 alone, and the remaining models, 5 included, get no text.
    if (model == 51 || model == 52) return (v == 2 || v == 4 || v == 6) ? kSpin[v / 2 - 1] : kErr;
    if (model == 53) return v == 6 ? kSpin[2] : kErr;
    return nullptr;
}

// An annotation at column 33 of ROW in BRIGHT; CLEAR blanks its field first.
void annotate(int row, const char* text, int width, bool clear) {
    if (!text) return;
    // Needed when a text is replaced, because a shorter one such as the error text would leave the
    // tail of the old one standing.
    if (clear) ZTextFieldClear(33, row, width);
    BRIGHT();
    ZTextWriteAt(33, row, text);
    NORMAL();
}

}  // namespace

int EDTGL2(int IBLK) {
    using namespace edtpage;
    auto& p = PARTAB;
    auto& g = p.GLOPAR;
    const int b = std::clamp(IBLK, 1, kMaxGloBlk);
    const int ngp = std::clamp(static_cast<int>(p.GLOINT(kGiNGlo, b)), 0, kMaxGloPar);
    // The lower limit of 2 keeps nrows below from going negative, as slots 1 and 2 are not shown
    // on the page.
    const int nint = std::clamp(static_cast<int>(p.GLOINT(kGiCount, b)), 2, kMaxGloInt);
    const int model = FITCTL.MODEL();
    const int r0 = ngp + 7;
    // Reads the table at each call, so the annotations drawn after a GETI see the number just
    // typed.
    auto slot = [&](int s) { return static_cast<int>(p.GLOINT(s, b)); };

    frame("Page 3            GLOBAL PARAMETERS            ");
    header(5, {"Name      ", " Value    ", "Constr.   ", "Lower B   ", "Upper B   "});
    for (int k = 1; k <= ngp; ++k) {
        parRow(k + 5, konCode(k, b), g.NAME(k, b).view(), g.VAL(k, b), g.KON(k, b), &g.LOW(k, b),
               &g.UPP(k, b));
    }
    for (int s = 3; s <= nint; ++s) {
        ZTextWriteAt(kColName, r0 + s - 2, p.GLOINM(s, b).view());
        ZTextWriteIntAt(kColInt, r0 + s - 2, slot(s), 5);
    }
    if (nint >= 4) annotate(r0 + 2, sym(model, slot(4), false), 14, false);
    if (nint >= 6) annotate(r0 + 4, dist(model, slot(6)), 30, false);
    if (nint >= 7) annotate(r0 + 5, spin(model, slot(7)), 30, false);

    // Returns before the loop because its row clamp needs at least one row; the subspectra count
    // is not checked on this path.
    if (nint == 2 && ngp == 0) return waitStep();

    const int nrows = ngp + nint - 2;
    // Slot 3 is the first integer row, directly after the parameters; 0 records that the page has
    // no such row.
    const int nsubRow = nint >= 3 ? ngp + 1 : 0;
    Cursor cur;
    for (;;) {
        cur.row = std::clamp(cur.row, 1, nrows);
        int key = 0;
        if (cur.row <= ngp) {
            cur.col = std::clamp(cur.col, kCVal, kCUpp);
            const int k = cur.row;
            const int y = k + 5;
            switch (cur.col) {
                case kCVal:
                    GETR(kColVal, y, g.VAL(k, b), key, true);
                    break;
                case kCKon:
                    GETI(kColKon, y, g.KON(k, b), key, true);
                    break;
                case kCLow:
                    GETR(kColLow, y, g.LOW(k, b), key, true);
                    break;
                default:
                    GETR(kColUpp, y, g.UPP(k, b), key, true);
                    break;
            }
        } else {
            // An integer row has a single field, so Left and Right have no effect there.
            cur.col = kCVal;
            // Inverts the drawing layout: with two parameters, cursor row 3 is slot 3, and both
            // the drawing and the input put it on screen row 10.
            const int s = cur.row - ngp + 2;
            GETI(kColInt, cur.row + 7, p.GLOINT(s, b), key, true);
            if (s == 4) annotate(r0 + 2, sym(model, slot(4), true), 14, true);
            if (nint >= 6) annotate(r0 + 4, dist(model, slot(6)), 30, true);
            if (nint >= 7 && (model == 51 || model == 52)) {
                annotate(r0 + 5, spin(model, slot(7)), 30, true);
            }
        }
        int step = 0;
        if (!leaveKey(key, step)) {
            move(key, cur, nrows);
            continue;
        }
        bool ok = true;
        // Stops at the first failing parameter, so one message is shown per attempt and the cursor
        // stays on the field it refers to.
        for (int k = 1; k <= ngp && ok; ++k) {
            const int c = g.KON(k, b);
            const bool free = c == konCode(k, b);
            const char* msg = nullptr;
            int col = kCVal;
            if (free && g.LOW(k, b) > g.UPP(k, b)) {
                msg = "Lower bound greater than upper bound!";
                col = kCLow;
            } else if (c < 0) {
                msg = "Bad constraint to global parameter!";
                col = kCKon;
            } else if (free && (g.VAL(k, b) < g.LOW(k, b) || g.VAL(k, b) > g.UPP(k, b))) {
                msg = "Variable not started within bounds!";
                col = kCVal;
            }
            if (msg) {
                ERRMSG(msg);
                cur = {k, col};
                ok = false;
            }
        }
        if (!ok) continue;
        if (p.NSUB() < 1 || p.NSUB() > kMaxSites) {
            ERRMSG("Invalid number of subspectra!");
            // Holding the page makes sense only if the count can be edited here. Without its row
            // the code falls through to the return, so the user is not trapped.
            if (nsubRow > 0) {
                cur = {nsubRow, kCVal};
                continue;
            }
        }
        return step;
    }
}
