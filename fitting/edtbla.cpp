/*
 * Edits the global areas and baselines of the fitted spectra directly in PARTAB, so there is no
 * undo: Esc keeps what was typed, just as the paging keys do. Baselines are turned into their
 * displayed form before drawing and turned back after the edit loop, so PARTAB holds displayed
 * values in between. Row numbers hold the page together: the entry lists, the drawing, the field
 * input and the cursor set by a failed check all count global areas first, then baselines, in
 * spectrum order.
 */
#include "fitting/edtbla.h"

#include <algorithm>
#include <cmath>

#include "fitting/edtpage.h"
#include "blocks/partab.h"
#include "runtime/farray.h"
#include "screenlib/text/ztext.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "shellkit/zoom.h"
#include "blocks/fittab.h"

namespace {

struct Entry {
    int i = 0;  // fitted spectrum
    int j = 0;  // parameter within it
};

FView1<const real> header(int i) { return FView1<const real>(FITTAB.TRHDR.col(i), kHdrLen); }

// Whether spectrum I's header gives a per-cent scale that converts both ways:
// a baseline (slot 3) and an area (slot 4) that are finite and not 0.
bool percentScale(int i) {
    const real b = FITTAB.TRHDR(3, i);
    const real a = FITTAB.TRHDR(4, i);
    return std::isfinite(b) && std::isfinite(a) && b != 0.0f && a != 0.0f;
}
// A baseline as shown on the page and back; without a usable scale the
// value is shown with its sign turned, so that it comes back unchanged.
real shown(real y, int i) { return percentScale(i) ? YTOYS(y, header(i)) : -y; }
// Must take the same branch as shown() did for this spectrum. That holds because the page never
// changes the header that percentScale() reads.
real stored(real yp, int i) { return percentScale(i) ? YSTOY(yp, header(i)) : -yp; }

// Whether a tie code names an existing parameter: spectrum within 1..ntab,
// parameter within 1..count(spectrum).  Sets the message of the failure.
template <class Count>
bool tieOk(int c, int ntab, Count count, const char*& msg) {
    // Code 203 gives spectrum 2 and parameter (202 mod 100) + 1 = 3. Code 200 gives spectrum 2 and
    // parameter 100, so it fails on the parameter, not on the spectrum.
    const int s = konCol(c);
    const int p = konRow(c);
    if (s < 1 || s > ntab) {
        msg = "Error in constraint (bad spectrum)!";
        return false;
    }
    // The count is asked for only after s has passed its range test, because the callers' count
    // functions index a table with it.
    if (p < 1 || p > count(s)) {
        msg = "Error in constraint (bad parameter)!";
        return false;
    }
    return true;
}

}  // namespace

int EDTBLA() {
    using namespace edtpage;
    auto& p = PARTAB;
    const int ntab = std::clamp(static_cast<int>(FITTAB.NTAB), 0, kMaxTab);
    // Capping the count at one per spectrum keeps the two entry lists below within their kMaxTab
    // elements.
    auto gaCount = [&](int s) { return std::clamp(static_cast<int>(p.GAINT(2, s)), 0, 1); };
    auto blCount = [&](int s) { return std::clamp(static_cast<int>(p.BLINT(2, s)), 0, 1); };

    Entry ga[kMaxTab];
    Entry bl[kMaxTab];
    int nga = 0;
    int nbl = 0;
    for (int i = 1; i <= ntab; ++i) {
        for (int j = 1; j <= gaCount(i); ++j) ga[nga++] = {i, j};
        for (int j = 1; j <= blCount(i); ++j) bl[nbl++] = {i, j};
    }
    // Converts the baseline of every spectrum up to ntab, even one whose baseline count is 0. The
    // closing loop covers the same range, so each value is converted back once.
    for (int i = 1; i <= ntab; ++i) p.BASPAR.VAL(1, i) = shown(p.BASPAR.VAL(1, i), i);

    frame("Page 2         GLOBAL AREAS AND BASELINES         ");
    header(5, {"Name      ", " Value    ", "Constr.   ", "Lower B   ", "Upper B   "});
    for (int r = 1; r <= nga; ++r) {
        const auto [i, j] = ga[r - 1];
        parRow(r + 5, konCode(j, i), p.GARPAR.NAME(j, i).view(), p.GARPAR.VAL(j, i),
               p.GARPAR.KON(j, i), &p.GARPAR.LOW(j, i), &p.GARPAR.UPP(j, i));
    }
    // Baselines sit one row lower than their row number alone would put them, leaving a blank line
    // after the areas. With two areas and two baselines, the areas are on rows 6 and 7, the
    // baselines on 9 and 10, and the list heading on 12.
    for (int r = nga + 1; r <= nga + nbl; ++r) {
        const auto [i, j] = bl[r - nga - 1];
        parRow(r + 6, konCode(j, i), p.BASPAR.NAME(j, i).view(), p.BASPAR.VAL(j, i),
               p.BASPAR.KON(j, i), nullptr, nullptr);
    }
    const int top = nga + nbl + 8;
    BRIGHT();
    ZTextWriteAt(8, top, "Spectra to be fitted:");
    NORMAL();
    for (int k = 1; k <= ntab; ++k) {
        ZTextWriteIntAt(7, top + k, k, 2);
        ZTextWriteAt(9, top + k, ")");
        ZTextWriteAt(11, top + k, FITTAB.TNAME(k).view());
    }

    // The checks in their order; on a failure the cursor goes to the field.
    auto checks = [&](Cursor& cur) {
        // Both counters follow the order in which the lists were filled. They advance before a
        // code of 0 is skipped; otherwise a later failure would put the cursor on the wrong row.
        int rga = 0;
        int rbl = nga;
        for (int i = 1; i <= ntab; ++i) {
            for (int j = 1; j <= gaCount(i); ++j) {
                ++rga;
                const int c = p.GARPAR.KON(j, i);
                const char* msg = nullptr;
                int col = kCVal;
                if (c == 0) continue;
                if (c == konCode(j, i)) {
                    const real v = p.GARPAR.VAL(j, i);
                    const real lo = p.GARPAR.LOW(j, i);
                    const real hi = p.GARPAR.UPP(j, i);
                    // Crossed bounds are tested first, since no value can satisfy them: with
                    // bounds 5 and 2, a value of 3 would otherwise be reported as the culprit.
                    if (hi < lo) {
                        msg = "Lower bound > Upper bound!";
                        col = kCLow;
                    } else if (v < lo || v > hi) {
                        msg = "Variable not started within bounds!";
                        col = kCVal;
                    }
                } else if (!tieOk(c, ntab, gaCount, msg)) {
                    col = kCKon;
                }
                if (msg) {
                    ERRMSG(msg);
                    cur = {rga, col};
                    return false;
                }
            }
            for (int j = 1; j <= blCount(i); ++j) {
                ++rbl;
                const int c = p.BASPAR.KON(j, i);
                const char* msg = nullptr;
                // A baseline carrying its own code passes as well, since that code names an
                // existing baseline; it has no bounds to compare on this page.
                if (c != 0 && !tieOk(c, ntab, blCount, msg)) {
                    ERRMSG(msg);
                    cur = {rbl, kCKon};
                    return false;
                }
            }
        }
        return true;
    };

    const int nrows = nga + nbl;
    int step = 0;
    // With no rows, the clamp in the loop would get an upper limit below its lower one, which
    // std::clamp does not allow.
    if (nrows == 0) {
        step = waitStep();
    } else {
        Cursor cur;
        for (;;) {
            cur.row = std::clamp(cur.row, 1, nrows);
            const bool isGa = cur.row <= nga;
            // Baseline rows end at the code field, so a cursor coming down from a bound of an area
            // is pulled back to the code.
            cur.col = std::clamp(cur.col, kCVal, isGa ? kCUpp : kCKon);
            int key = 0;
            if (isGa) {
                const auto [i, j] = ga[cur.row - 1];
                const int y = cur.row + 5;
                switch (cur.col) {
                    case kCVal:
                        GETR(kColVal, y, p.GARPAR.VAL(j, i), key, true);
                        break;
                    case kCKon:
                        GETI(kColKon, y, p.GARPAR.KON(j, i), key, true);
                        break;
                    case kCLow:
                        GETR(kColLow, y, p.GARPAR.LOW(j, i), key, true);
                        break;
                    default:
                        GETR(kColUpp, y, p.GARPAR.UPP(j, i), key, true);
                        break;
                }
            } else {
                const auto [i, j] = bl[cur.row - nga - 1];
                const int y = cur.row + 6;
                if (cur.col == kCVal) {
                    GETR(kColVal, y, p.BASPAR.VAL(j, i), key, true);
                } else {
                    GETI(kColKon, y, p.BASPAR.KON(j, i), key, true);
                }
            }
            if (leaveKey(key, step)) {
                // Leaves the loop instead of returning, so that the baselines are still converted
                // back below.
                if (checks(cur)) break;
                continue;
            }
            move(key, cur, nrows);
        }
    }
    for (int i = 1; i <= ntab; ++i) p.BASPAR.VAL(1, i) = stored(p.BASPAR.VAL(1, i), i);
    return step;
}
