/*
 * Rebuilds the fit table in three moves: empty it, settle the in-table flags of the spectrum list,
 * then let fillFitTable read those flags. The flags are the only link between choosing and
 * filling, so they must be final before the fill. Interactive choosing loops over the picker,
 * which shares the list cursor ICUR and the PICK marks with the rest of the list code, and both
 * are put right after each choice.
 */
#include "spectra/maktab.h"

#include "blocks/partab.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"
#include "screenlib/text/zkey.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "blocks/spclst.h"

void MAKTAB(int4 N) {
    auto& s = SPCLST;
    auto& t = FITTAB;
    CLRTAB();
    t.NPTS = 0;
    t.NTAB = 0;
    if (N != 0) {
        INTBLA();
        for (int k = 1; k <= kMaxSpec; ++k) s.INTAB(k) = false;
        if (N > 0) SHOLST();
    }
    if (N > 0) {
        const int want = N < kMaxTab ? N : kMaxTab;
        // Counts the entries chosen at present, not the key presses: un-choosing lowers it, so
        // with N = 2 the picks 3, 3, 5, 7 end with 5 and 7.
        int count = 0;
        do {
            const int4 k = GETSPC();
            if (k < 1 || k > s.NSPEC) break;
            // GETSPC has just toggled this mark; the choice is kept in INTAB instead.
            s.PICK(k) = false;
            s.INTAB(k) = !s.INTAB(k);
            // Must be read before ICUR moves to k below, or the test for redrawing the active
            // entry would always fail on a new choice.
            const bool wasCurrent = k == s.ICUR;
            if (s.INTAB(k)) {
                s.ICUR = k;
                ++count;
            } else {
                --count;
            }
            SHOLST();
            if (!wasCurrent) SHOACT(false);
        } while (count < want);
    }
    if (N < 0 && -N <= s.NSPEC) s.INTAB(-N) = true;
    fillFitTable();
    if (N > 0) SHOLST();
}

void INTBLA() {
    auto& p = PARTAB;
    for (int k = 1; k <= kMaxTab; ++k) {
        p.BASPAR.NAME(1, k) = "Baseline  ";
        p.BASPAR.VAL(1, k) = 0.0f;
        p.BASPAR.LOW(1, k) = -1.0f;
        p.BASPAR.UPP(1, k) = 1.0f;
        p.BASPAR.SCALE(1, k) = 1.0f;
        p.BASPAR.KON(1, k) = 100 * k + 1;
        p.BASPAR.IDX(1, k) = 0;
        p.BLINT(1, k) = 2;
        p.BLINT(2, k) = 1;
        p.GARPAR.NAME(1, k) = "G.Area    ";
        p.GARPAR.VAL(1, k) = 1.0f;
        p.GARPAR.LOW(1, k) = 0.8f;
        p.GARPAR.UPP(1, k) = 1.2f;
        p.GARPAR.SCALE(1, k) = 1.0f;
        p.GARPAR.KON(1, k) = 0;
        p.GARPAR.IDX(1, k) = 0;
        p.GAINT(1, k) = 2;
        p.GAINT(2, k) = 1;
    }
}

int4 GETSPC() {
    auto& s = SPCLST;
    if (s.NSPEC < 1) return -1;
    // Taken before the clamping, so Enter restores even an out-of-range cursor.
    const int4 saved = s.ICUR;
    if (s.ICUR < 1) s.ICUR = 1;
    if (s.ICUR > s.NSPEC) s.ICUR = s.NSPEC;
    const int page = TXTSCR.LSTPAG > 0 ? TXTSCR.LSTPAG : 1;
    for (;;) {
        int4 key = 27;
        ZKeyRead(key);
        int cur = s.ICUR;
        switch (key) {
            case 137:
            case 162:
                cur = cur + 1;
                break;
            case 136:
            case 160:
                cur = cur - 1;
                break;
            case 133:
                cur = cur + page;
                break;
            case 132:
                cur = cur - page;
                break;
            case 13:
            case 166: {
                const int4 k = s.ICUR;
                s.PICK(k) = !s.PICK(k);
                s.ICUR = saved;
                return k;
            }
            case 27:
                return -1;
            default:
                // Other keys skip both the clamping and the redraw.
                continue;
        }
        if (cur > s.NSPEC) cur = s.NSPEC;
        if (cur < 1) cur = 1;
        s.ICUR = cur;
        SHOLST();
    }
}
