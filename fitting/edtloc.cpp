/*
 * Edits one site's page and copies one site onto another, both directly in PARTAB. The page stacks
 * the nonlinear parameters, the area fraction and the integer slots, and its row positions all
 * derive from the site's own counts, which are read once on entry. The slots fill a first column
 * and overflow into a second that shares the same cursor rows. Leaving runs the bounds test over
 * all parameters before any code is examined, and a failure sends the cursor back into the loop.
 */
#include "fitting/edtloc.h"

#include <algorithm>
#include <string>

#include "fitting/edtpage.h"
#include "blocks/partab.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztext.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"

int EDTLOC(int ISITE) {
    using namespace edtpage;
    auto& p = PARTAB;
    auto& l = p.LOCPAR;
    auto& a = p.AFRPAR;
    const int i = std::clamp(ISITE, 1, kMaxSites);
    const int nsub = std::clamp(static_cast<int>(p.NSUB()), 0, kMaxSites);
    const int nli = std::clamp(static_cast<int>(p.LOCINT(kLiCount, i)), 3, kMaxLocInt);
    const int nnl = std::clamp(static_cast<int>(p.LOCINT(kLiNLoc, i)), 0, kMaxLocPar);
    const int nlin = std::clamp(static_cast<int>(p.LOCINT(kLiNFrac, i)), 0, 1);
    const int rowL = nnl + 3;
    const int rowT = nnl + nlin + 4;
    // With 8 parameters, one fraction and 32 slots, rowT is 13 and nc is min(17, 29) = 17. Slots 4
    // to 20 fill the first column on rows 13 to 29, and slots 21 to 32 go to the second.
    const int nc = std::max(0, std::min(30 - rowT, nli - 3));  // integer rows in the first column
    auto nlCount = [&](int s) { return std::clamp(static_cast<int>(p.LOCINT(kLiNLoc, s)), 0, kMaxLocPar); };
    auto afCount = [&](int s) { return std::clamp(static_cast<int>(p.LOCINT(kLiNFrac, s)), 0, 1); };

    frame("SUBSITE #" + std::to_string(i));
    header(2, {"Name      ", "Value     ", "Constr.   ", " Lower B  ", " Upper B  "});
    if (nlin > 0) header(rowL, {"Name      ", "Value     ", "Constr.   ", " Weight   "}, false);
    for (int k = 1; k <= nnl; ++k) {
        parRow(k + 2, konCode(k, i), l.NAME(k, i).view(), l.VAL(k, i), l.KON(k, i), &l.LOW(k, i),
               &l.UPP(k, i));
    }
    if (nlin > 0) {
        // The weight takes the place of the lower bound, and there is no upper one, which is why
        // this row has three fields.
        parRow(rowL + 1, konCode(1, i), a.NAME(1, i).view(), a.VAL(1, i), a.KON(1, i),
               &a.SCALE(1, i), nullptr);
    }
    if (nc < (nli - 3) / 2) {
        ERRMSG("Not enough rows on screen to display local integer parameters.");
    }
    for (int s = 4; s <= nc + 3; ++s) {
        ZTextWriteAt(kColName, rowT + s - 4, p.LOCINM(s, i).view());
        ZTextWriteIntAt(kColInt, rowT + s - 4, p.LOCINT(s, i), 5);
    }
    for (int s = nc + 4; s <= nli; ++s) {
        const int y = rowT + s - nc - 4;
        if (y > 30) break;  // beyond the frame: neither shown nor reachable
        ZTextWriteAt(43, y, p.LOCINM(s, i).view());
        ZTextWriteIntAt(55, y, p.LOCINT(s, i), 5);
    }

    // The second column adds no rows, because it is reached sideways from the first.
    const int nrows = nnl + nlin + nc;
    if (nrows == 0) return waitStep();

    auto checks = [&](Cursor& cur) {
        for (int k = 1; k <= nnl; ++k) {
            if (l.KON(k, i) == konCode(k, i) &&
                (l.VAL(k, i) < l.LOW(k, i) || l.VAL(k, i) > l.UPP(k, i))) {
                ERRMSG("Variable not started within bounds!");
                cur = {k, kCLow};
                return false;
            }
        }
        auto tie = [&](int c, auto count, int row) {
            const int s = konCol(c);
            const int q = konRow(c);
            const char* msg = nullptr;
            // The count is looked up only for a site within range. nsub itself is capped at
            // kMaxSites, so that lookup stays inside the table.
            if (s < 1 || s > nsub) {
                msg = "Error in constraint (bad site)!";
            } else if (q < 1 || q > count(s)) {
                msg = "Error in constraint (bad parameter)!";
            }
            if (!msg) return true;
            ERRMSG(msg);
            cur = {row, kCKon};
            return false;
        };
        for (int k = 1; k <= nnl; ++k) {
            // A free parameter's own code is tested too. It names this very site, so it is refused
            // as a bad site when the page's site lies above NSUB.
            if (l.KON(k, i) != 0 && !tie(l.KON(k, i), nlCount, k)) return false;
        }
        if (nlin > 0 && a.KON(1, i) != 0 && !tie(a.KON(1, i), afCount, nnl + 1)) return false;
        return true;
    };

    Cursor cur;
    for (;;) {
        cur.row = std::clamp(cur.row, 1, nrows);
        int key = 0;
        if (cur.row <= nnl) {
            cur.col = std::clamp(cur.col, kCVal, kCUpp);
            const int k = cur.row;
            const int y = k + 2;
            switch (cur.col) {
                case kCVal:
                    GETR(kColVal, y, l.VAL(k, i), key, true);
                    break;
                case kCKon:
                    GETI(kColKon, y, l.KON(k, i), key, true);
                    break;
                case kCLow:
                    GETR(kColLow, y, l.LOW(k, i), key, true);
                    break;
                default:
                    GETR(kColUpp, y, l.UPP(k, i), key, true);
                    break;
            }
        } else if (cur.row <= nnl + nlin) {
            cur.col = std::clamp(cur.col, kCVal, kCLow);
            const int y = rowL + 1;
            switch (cur.col) {
                case kCVal:
                    GETR(kColVal, y, a.VAL(1, i), key, true);
                    break;
                case kCKon:
                    GETI(kColKon, y, a.KON(1, i), key, true);
                    break;
                default:
                    GETR(kColLow, y, a.SCALE(1, i), key, true);
                    break;
            }
        } else {
            const int k = cur.row - nnl - nlin;
            cur.col = std::clamp(cur.col, kCVal, kCUpp);
            // The two integer columns use the value and upper-bound positions. Right from the
            // first lands on the code position and is carried on to the second; Left from the
            // second lands on the lower-bound position and is carried back to the first.
            if (cur.col == kCKon) cur.col = kCUpp;
            if (cur.col == kCLow) cur.col = kCVal;
            // Must follow the two moves above, which may have picked a second-column field that
            // does not exist. With nc 17 and 32 slots that column has 12 entries, so rows 13 to 17
            // keep to the first.
            if (nc + 3 == nli || k > nli - nc - 3) cur.col = kCVal;
            const int y = rowT + k - 1;
            if (cur.col == kCVal) {
                GETI(kColInt, y, p.LOCINT(k + 3, i), key, true);
            } else {
                // Continues where the first column stops: with nc 17, row 1 edits slot 21.
                GETI(55, y, p.LOCINT(nc + k + 3, i), key, true);
            }
        }
        int step = 0;
        if (leaveKey(key, step)) {
            if (checks(cur)) return step;
            continue;
        }
        move(key, cur, nrows);
    }
}

void CPYLOC(int I, int J, bool RESET) {
    if (I < 1 || I > kMaxSites || J < 1 || J > kMaxSites) return;
    auto& p = PARTAB;
    // Copies every slot, whatever the site's count says, so the counts held in the slots move
    // together with the parameters they describe.
    for (int s = 1; s <= kMaxLocInt; ++s) {
        p.LOCINT(s, J) = p.LOCINT(s, I);
        p.LOCINM(s, J) = p.LOCINM(s, I);
    }
    auto& a = p.AFRPAR;
    a.VAL(1, J) = a.VAL(1, I);
    a.LOW(1, J) = a.LOW(1, I);
    a.UPP(1, J) = a.UPP(1, I);
    a.SCALE(1, J) = RESET ? 1.0f : a.SCALE(1, I);
    a.KON(1, J) = RESET ? 0 : a.KON(1, I);
    FText<2> num;
    // The width of two keeps the name at ten characters: "Rel Area 3" for site 3, "Rel Area12" for
    // site 12.
    ZStrFromInt(J, num, "(I2)");
    a.NAME(1, J) = "Rel Area" + num.str();
    auto& l = p.LOCPAR;
    for (int k = 1; k <= kMaxLocPar; ++k) {
        l.NAME(k, J) = l.NAME(k, I);
        l.VAL(k, J) = l.VAL(k, I);
        l.SCALE(k, J) = l.SCALE(k, I);
        l.LOW(k, J) = l.LOW(k, I);
        l.UPP(k, J) = l.UPP(k, I);
        l.KON(k, J) = RESET ? 0 : l.KON(k, I);
    }
}
