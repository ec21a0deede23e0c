/*
 * Runs a key loop in which the user edits an entry of the parameter vector, has one curve or a
 * series computed for it and sees the result plotted over the active spectrum. Computed curves
 * occupy the spectrum list's slots from NSPEC + 1 to FLLAST and become part of the list only when
 * keep() raises NSPEC. FLSTAT holds the selected entry and the shown slot, and g the window layout
 * that the drawing routines read. Baseline entries stay in the plot's scale while the loop runs;
 * every exit goes through finish(), which converts them back.
 */
#include "fitting/flasher.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fitting/calser.h"
#include "fitting/makvec.h"
#include "blocks/partab.h"
#include "blocks/parvec.h"
#include "fitting/prtpar.h"
#include "physics/intfun.h"
#include "runtime/ftext.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/zwin.h"
#include "shellkit/screens.h"
#include "shellkit/convrt.h"
#include "shellkit/geti.h"
#include "shellkit/intprn.h"
#include "shellkit/message.h"
#include "shellkit/options41.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "shellkit/sholst.h"
#include "shellkit/shodat.h"
#include "shellkit/zoom.h"
#include "blocks/ad2lst.h"
#include "blocks/fittab.h"

constinit FlstatBlock FLSTAT;

namespace {
constexpr char kHelp[] =
    "[CTRL+UP/DOWN]=spectra, ~Spc~=1, ~S~eries=11, ~K~eep, ~C~lear, ~P~rint Parms, ~O~ptions, "
    "~ESC~ape.";
constexpr char kHelpShort[] =
    "[CTRL+UP/DOWN]=spectra, ~Spc~=1, ~S~eries=11, ~K~eep, ~C~lear, ~P~rint, ~O~ptions, "
    "~ESC~ape.";
// Level meaning that no value was edited since the last single curve. It is large so that the
// std::min in FLASHER replaces it with the kind of the edited entry.
constexpr int kNone = 99999;

// The explorer's own state while it runs: state of one FLASHER run (set at
// its start, its windows closed by finish()).
struct Geometry {
    int rows = 25, cols = 80;
    int h1 = 1, top1 = 2;  // parameter window
    int h2 = 1, top2 = 2;  // curve window
    int win1 = 0, win2 = 0;
};
Geometry g;

int nspec() { return std::clamp<int>(SPCLST.NSPEC, 0, kMaxSpec); }
int pvnum() { return std::clamp<int>(PARVEC.PVNUM, 0, kMaxPv); }
FView1<const real> fitHdr() { return FView1<const real>(FITTAB.TRHDR.col(1), kHdrLen); }

// Converts value and both bounds of the baseline entries in place, using the header of the first
// fit spectrum. Nothing records the current scale, so each call with true needs exactly one with
// false after it.
void baselines(bool toPlot) {
    for (int k = 1; k <= pvnum(); ++k) {
        if (PARVEC.PVKIND(k) != kPvBase) continue;
        auto conv = [&](real x) { return toPlot ? YTOYS(x, fitHdr()) : YSTOY(x, fitHdr()); };
        PARVEC.PVVAL(k) = conv(PARVEC.PVVAL(k));
        PARVEC.PVLOW(k) = conv(PARVEC.PVLOW(k));
        PARVEC.PVUPP(k) = conv(PARVEC.PVUPP(k));
    }
}

// One row of the parameter window for entry K.
void writeRow(int k) {
    if (k < 1 || k > pvnum()) return;
    const int row = g.top1 + (k - FLSTAT.FLTOP);
    if (row < g.top1 || row > g.top1 + g.h1 - 1) return;
    ZTextFieldClear(1, row, 16);
    if (PARVEC.PVKIND(k) == kPvLine) {
        ZTextWriteAt(1, row, PARVEC.PVNAME(k).view());
    } else {
        ZTextWriteAt(1, row, PARVEC.PVNAME(k).sub(1, 8));
        PUTR(9, row, PARVEC.PVVAL(k));
    }
}

void paramWindow() {
    FLSHBX();
    ZTextAreaClear(1, g.top1, 16, g.top1 + g.h1 - 1);
    for (int k = FLSTAT.FLTOP; k <= std::min(FLSTAT.FLTOP + g.h1 - 1, pvnum()); ++k) writeRow(k);
}

// Repaints only the selected row and its two neighbours, which is enough to remove the old
// highlight after a move by one. Longer jumps need paramWindow() first.
void rowRedraw() {
    const int s = FLSTAT.FLSEL;
    FLSHBX();
    if (s > FLSTAT.FLTOP) writeRow(s - 1);
    if (s < std::min(FLSTAT.FLTOP + g.h1 - 1, pvnum())) writeRow(s + 1);
    INVERT();
    writeRow(s);
}

// Columns 15, 30 and 45 must match the field columns that FLASHER passes to GETR.
void editRow() {
    BRIGHT();
    const int s = FLSTAT.FLSEL;
    ZTextFieldClear(1, g.rows, 60);
    ZTextWriteAt(1, g.rows, PARVEC.PVNAME(s).view());
    PUTR(15, g.rows, PARVEC.PVVAL(s));
    PUTR(30, g.rows, PARVEC.PVLOW(s));
    PUTR(45, g.rows, PARVEC.PVUPP(s));
}

void plotAll(bool shortHelp) {
    CORDAT(SPCLST.ICUR, g.rows - g.h2);
    CORPLT(SPCLST.ICUR, FLSTAT.FLCUR);
    WINSTK();
    MESSAGE(shortHelp ? kHelpShort : kHelp);
}

void fullRedraw(bool shortHelp) {
    plotAll(shortHelp);
    paramWindow();
    rowRedraw();
    editRow();
}

void wholeScreenClear() {
    ZGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    ZGrAreaClear();
}

// Copies slot FROM into slot TO with FROM's own headers and an all-true mask.
void copySlot(int from, int to) {
    if (from < 1 || from > kMaxSpec || to < 1 || to > kMaxSpec || from == to) return;
    SpclstBlock& s = SPCLST;
    const int n = std::clamp<int>(s.IHDR(1, from), 0, kMaxChan);
    static Arr1<bool, kMaxChan> all;  // scratch of one call (static for its size)
    for (int i = 1; i <= kMaxChan; ++i) all(i) = true;
    static Arr1<real, kMaxChan> y, sig, vel;  // scratch of one call (static for its size)
    static Arr1<real, kHdrLen> rh;  // scratch of one call (static for its size)
    static Arr1<int4, kHdrLen> ih;  // scratch of one call (static for its size)
    static Arr1<FText<kCommLen>, kCommLines> comm;  // scratch of one call (static for its size)
    for (int i = 1; i <= n; ++i) {
        y(i) = s.Y(i, from);
        sig(i) = s.SIG(i, from);
        vel(i) = s.VEL(i, from);
    }
    for (int i = 1; i <= kHdrLen; ++i) {
        rh(i) = s.RHDR(i, from);
        ih(i) = s.IHDR(i, from);
    }
    for (int i = 1; i <= kCommLines; ++i) comm(i) = s.SPCOMM(i, from);
    const FText<kSpNameLen> name = s.SPNAME(from);
    AD2LST(to, name.view(), comm, FView1<const real>(y.data(), n),
           FView1<const real>(sig.data(), n), FView1<const real>(vel.data(), n),
           FView1<const bool>(all.data(), n), rh, ih);
}

// The series collapse: the shown curve of a series becomes the one curve.
void collapse(int& count) {
    if (count <= 1) return;
    // With NSPEC 5, a series in slots 6 to 16 and slot 9 shown, slot 9 is copied to 6 and FLLAST
    // drops to 6. FLCUR names the source, so it may change only after the value and index are
    // copied too.
    const int to = std::min(nspec() + 1, kMaxSpec);
    if (to > nspec()) {
        copySlot(FLSTAT.FLCUR, to);
        FLSTAT.FLPVAL(to) = FLSTAT.FLPVAL(FLSTAT.FLCUR);
        FLSTAT.FLPIDX(to) = FLSTAT.FLPIDX(FLSTAT.FLCUR);
    }
    FLSTAT.FLCUR = FLSTAT.FLLAST = FLSTAT.FLFIRST = to;
    count = 1;
    WINSTK();
}

void compute(int nser, int& level, int& count, bool& shortHelp) {
    MESSAGE("Calculating, please wait...");
    const int s = FLSTAT.FLSEL;
    count = nser;
    int ierr = 0;
    CALSER(nser, PARVEC.PVNAME(s), PARVEC.PVVAL(s), PARVEC.PVLOW(s), PARVEC.PVUPP(s),
           PARVEC.PVKIND(s), PARVEC.PVID(s), s, level, ierr);
    // After a series the entry takes the value of whichever curve is shown, so its kind still
    // counts as changed for the next calculation. After a single curve nothing is pending.
    level = nser <= 1 ? kNone : PARVEC.PVKIND(s);
    if (ierr == 0 && FLSTAT.FLLAST > nspec()) {
        FLSTAT.FLCUR = FLSTAT.FLFIRST = std::min(nspec() + 1, kMaxSpec);
        // The entry follows the first curve of the result, so that the edit line and the plot
        // agree.
        PARVEC.PVVAL(s) = FLSTAT.FLPVAL(FLSTAT.FLCUR);
    } else {
        FLSTAT.FLCUR = FLSTAT.FLFIRST = nspec();
    }
    shortHelp = false;
    MESSAGE(kHelp);
    WINSTK();
    CORPLT(SPCLST.ICUR, FLSTAT.FLCUR);
    rowRedraw();
}

// One browsing step; true when FLCUR moved.
bool browseStep(bool down) {
    // Down goes from FLLAST back to the first computed slot, while up runs on into the stored
    // spectra and stops at slot 1. With NSPEC 5 and FLLAST 16, down from 16 lands on 6.
    if (down) {
        if (FLSTAT.FLCUR < FLSTAT.FLLAST) {
            FLSTAT.FLCUR = std::min(FLSTAT.FLCUR + 1, kMaxSpec);
            // The window shows h2 slots from FLFIRST. With h2 6 and FLFIRST 6 it ends at slot 11,
            // so a step to 12 moves FLFIRST to 7.
            if (FLSTAT.FLCUR == FLSTAT.FLFIRST + g.h2) ++FLSTAT.FLFIRST;
        } else {
            FLSTAT.FLCUR = FLSTAT.FLFIRST = std::min(nspec() + 1, kMaxSpec);
        }
        WINSTK();
        return true;
    }
    if (FLSTAT.FLCUR > 1) {
        --FLSTAT.FLCUR;
        FLSTAT.FLFIRST = std::min(FLSTAT.FLFIRST, FLSTAT.FLCUR);
        WINSTK();
        return true;
    }
    return false;
}

void browse(int key, int count) {
    const bool down = key == 137 || key == 162;
    browseStep(down);
    // While the key repeats, only the name window follows. The curve is plotted once, after 799
    // empty polls since the last matching key; other keys read meanwhile are dropped.
    int counter = 1;
    for (;;) {
        int k = 0;
        ZKeyPoll(k);
        if (k < 0) {
            ++counter;
            if (counter % 800 == 0) break;
            continue;
        }
        const bool same = down ? (k == 137 || k == 162) : (k == 136 || k == 160);
        if (same) {
            browseStep(down);
            counter = 1;
        }
    }
    if (!down) WINSTK();
    CORPLT(SPCLST.ICUR, FLSTAT.FLCUR);
    // Only computed slots carry a parameter value. Storing it in the entry the curve was made for
    // keeps the next calculation and the edit line in step with the plot.
    if (count > 1 && FLSTAT.FLCUR > nspec()) {
        const int idx = FLSTAT.FLPIDX(FLSTAT.FLCUR);
        if (idx >= 1 && idx <= pvnum()) PARVEC.PVVAL(idx) = FLSTAT.FLPVAL(FLSTAT.FLCUR);
    }
    rowRedraw();
    editRow();
}

void keep() {
    const int ns = nspec();
    if (ns >= kMaxSpec) {
        ERRMSG("The list is full.");
        return;
    }
    // Only a curve of the series on the screen is kept (after Clear none is).
    if (FLSTAT.FLCUR <= ns || FLSTAT.FLCUR > FLSTAT.FLLAST) {
        ERRMSG("No theoretical spectrum is shown to keep.");
        return;
    }
    // Frees slot NSPEC + 1 by moving the computed curves up one, from the top down so that none is
    // overwritten before it is copied. With NSPEC 5, FLLAST 8 and slot 7 shown, slots 6 to 8 move
    // to 7 to 9, FLCUR follows to 8, and slot 8 is copied into 6, the new end of the list.
    for (int i = std::min<int>(FLSTAT.FLLAST, kMaxSpec - 1); i >= ns + 1; --i) {
        copySlot(i, i + 1);
        FLSTAT.FLPVAL(i + 1) = FLSTAT.FLPVAL(i);
        FLSTAT.FLPIDX(i + 1) = FLSTAT.FLPIDX(i);
    }
    SPCLST.NSPEC = std::min(ns + 1, kMaxSpec);
    FLSTAT.FLLAST = std::min(FLSTAT.FLLAST + 1, kMaxSpec);
    FLSTAT.FLCUR = std::min(FLSTAT.FLCUR + 1, kMaxSpec);
    if (FLSTAT.FLCUR == FLSTAT.FLFIRST + g.h2) ++FLSTAT.FLFIRST;
    if (FLSTAT.FLCUR != SPCLST.NSPEC) copySlot(FLSTAT.FLCUR, SPCLST.NSPEC);
    WINSTK();
    ERRMSG("Theoretical spectrum copied to LIST.");
    MESSAGE(kHelpShort);
}

void finish() {
    baselines(false);
    GETVEC();
    // The early exits of FLASHER come here before the windows are open, so only nonzero numbers
    // are closed. Zeroing them afterwards keeps WINSTK from selecting a closed window.
    if (g.win2 > 0) ZWinClose(0);
    if (g.win1 > 0) ZWinClose(0);
    g.win1 = g.win2 = 0;
    SWITCH.FLASHON = false;
    NORMAL();
    wholeScreenClear();
    ZScreenClear();
    SHOLST();
    SHOACT(false);
}
}  // namespace

// ISTYLE 6 marks these colours as already set, which makes repeated calls cheap.
void FLSHBX() {
    if (TXTSCR.ISTYLE == 6) return;
    ZTextAttributes("B");
    ZTextColourNames("WHITE", "BLUE");
    TXTSCR.ISTYLE = 6;
}

void WINSTK() {
    if (g.win2 > 0) ZWinSelect(g.win2);
    FLSHBX();
    const int left = g.cols - 24;
    // The list ends at the window's last row or at FLLAST, whichever comes first. The rows left
    // over are blanked below, or names from a longer series would remain.
    const int last = std::min(FLSTAT.FLFIRST + g.h2 - 1, FLSTAT.FLLAST);
    int r = 0;
    for (int k = std::max(FLSTAT.FLFIRST, 1); k <= last && k <= kMaxSpec; ++k) {
        r = k - FLSTAT.FLFIRST + 1;
        if (k == FLSTAT.FLCUR) INVERT();
        ZTextFieldClear(left, g.top2 + r - 1, 25);
        ZTextWriteAt(left, g.top2 + r - 1, SPCLST.SPNAME(k).sub(1, 25));
        FLSHBX();
    }
    for (int row = r + 1; row <= g.h2; ++row) ZTextFieldClear(left, g.top2 + row - 1, 25);
}

void CORDAT(int ISPEC, int IROW) {
    if (ISPEC < 1 || ISPEC > kMaxSpec) return;
    PltlayBlock& p = PLTLAY;
    const PltlayBlock saved = p;
    const real rows = real(std::max(g.rows, 1));
    p.BOX_LLX = 0.13f;
    p.BOX_URX = 1.0f;
    // Text rows count from the top, plot heights from the bottom. With 25 rows and IROW 19 the box
    // runs from 1 - 18.98/25 = 0.2408 up to 0.96, one row below the top edge.
    p.BOX_LLY = 1.0f - (real(IROW) - 0.02f) / rows;
    p.BOX_URY = 1.0f - 1.0f / rows;
    SpclstBlock& s = SPCLST;
    const int n = std::clamp<int>(s.IHDR(1, ISPEC), 0, kMaxChan);
    SHODAT(true, n, FView1<const real>(s.VEL.col(ISPEC), n), FView1<const real>(s.Y.col(ISPEC), n),
           FView1<const real>(s.SIG.col(ISPEC), n), FView1<const int4>(s.IHDR.col(ISPEC), kHdrLen),
           FView1<const real>(s.RHDR.col(ISPEC), kHdrLen),
           FView1<const bool>(s.MASK.col(ISPEC), n), 1.0f, true, 0, s.SPNAME(ISPEC).view(),
           FView1<const FText<72>>(s.SPCOMM.col(ISPEC), kCommLines), false);
    // Only the box edges are put back; anything else SHODAT changes in PLTLAY stays changed.
    p.BOX_LLX = saved.BOX_LLX;
    p.BOX_LLY = saved.BOX_LLY;
    p.BOX_URX = saved.BOX_URX;
    p.BOX_URY = saved.BOX_URY;
}

void CORPLT(int ISPEC, int ISLOT) {
    if (ISPEC < 1 || ISPEC > kMaxSpec || ISLOT < 1 || ISLOT > kMaxSpec) return;
    SpclstBlock& s = SPCLST;
    const int n = std::clamp<int>(s.IHDR(1, ISPEC), 0, kMaxChan);
    const FView1<const int4> ih(s.IHDR.col(ISPEC), kHdrLen);
    const FView1<const real> rh(s.RHDR.col(ISPEC), kHdrLen);
    // Velocities and curve come from ISLOT, but channel count, errors and headers from ISPEC. The
    // difference is taken channel by channel, so both slots must share the same channels.
    const FView1<const real> vel(s.VEL.col(ISLOT), n);
    const FView1<const real> sig(s.SIG.col(ISPEC), n);
    static Arr1<bool, kMaxChan> all;  // scratch of one call (static for its size)
    for (int i = 1; i <= kMaxChan; ++i) all(i) = true;
    const FView1<const bool> mask(all.data(), n);
    const FView1<const FText<72>> comm(s.SPCOMM.col(ISPEC), kCommLines);
    auto draw = [&](FView1<const real> y, int kind) {
        SHODAT(false, n, vel, y, sig, ih, rh, mask, 1.0f, true, kind, s.SPNAME(ISPEC).view(), comm,
               false);
    };
    draw(FView1<const real>(s.Y.col(ISLOT), n), 1);
    static Arr1<real, kMaxChan> w;  // scratch of one call (static for its size)
    if (SWITCH.DIFFSPEC) {
        for (int i = 1; i <= n; ++i) w(i) = s.Y(i, ISPEC) - s.Y(i, ISLOT);
        draw(FView1<const real>(w.data(), n), 2);
    }
    if (SWITCH.PLOTSUBS && SWITCH.FLASHON) {
        const int nsub = std::clamp<int>(PARTAB.NSUB(), 0, kMaxSites);
        for (int site = 1; site <= nsub; ++site) {
            // A site without an area fraction in the vector is drawn at area 0.
            real a = 0.0f;
            // Finds the site's current area fraction in the vector, so subspectra follow edits of
            // that entry. If several entries match, the last one counts.
            for (int k = 1; k <= pvnum(); ++k)
                if (PARVEC.PVKIND(k) == kPvFrac && pvBlock(PARVEC.PVID(k)) == site)
                    a = PARVEC.PVVAL(k);
            for (int i = 1; i <= n; ++i) w(i) = a * FITTAB.SUBSP(i, 1, site);
            draw(FView1<const real>(w.data(), n), -site);
        }
    }
    // Compares the curve with column 1 of the fit data, not with slot ISPEC. Each squared residual
    // is divided by the squared error, or taken unweighted where that is zero: a residual of 4
    // with error 2 adds 16/4 = 4. The sum is divided by the channel count alone, with no deduction
    // for parameters.
    real8 sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        const real d = s.Y(i, ISLOT) - FITTAB.TDATA(i, 1);
        const real sg = FITTAB.TSIG(i, 1) * FITTAB.TSIG(i, 1);
        sum += real8(sg > 0.0f ? d * d / sg : d * d);
    }
    const real chi = n > 0 ? real(sum / real8(n)) : 0.0f;
    NORMAL();
    ZTextWriteAt(g.cols / 4, g.rows - 5, "Rchi2:");
    ZTextFieldClear(g.cols / 4, g.rows - 4, 8);
    PUTRS(g.cols / 4, g.rows - 4, chi);
}

void FLASHER() {
    FlstatBlock& f = FLSTAT;
    SWITCH.FLASHON = true;
    g.rows = std::max<int>(TXTSCR.ROWS, 8);
    g.cols = std::max<int>(TXTSCR.COLUMNS, 40);
    // The parameter window ends just above the edit line on the last row. With 25 rows and 30
    // entries it has 22 rows from row 3, and the curve window has lround(5.83) = 6 rows from row
    // 20.
    g.h1 = std::min(g.rows - 3, std::max(pvnum(), 1));
    g.top1 = std::max(g.rows - g.h1, 2);
    g.h2 = static_cast<int>(std::lround(0.23333333 * g.rows));
    g.top2 = g.rows - g.h2 + 1;
    g.win1 = g.win2 = 0;
    f.FLSEL = 1;
    f.FLTOP = 1;
    int column = 1;
    f.FLCUR = 1;
    f.FLLAST = f.FLFIRST = nspec();
    int level = 1;
    int count = 1;
    bool shortHelp = false;
    // Must come before the checks below, because each of their exits calls finish(), which
    // converts back.
    baselines(true);
    MESSAGE("Calculating, please wait...");
    int ierr = 0;
    if (pvnum() < 1 || nspec() >= kMaxSpec) {
        // Nothing to explore, or no free slot for a curve.
        if (nspec() >= kMaxSpec) ERRMSG("The list is full.");
        finish();
        return;
    }
    INTFUN(0, ierr);
    if (ierr != 0) {
        finish();
        return;
    }
    {
        const int s = f.FLSEL;
        CALSER(1, PARVEC.PVNAME(s), PARVEC.PVVAL(s), PARVEC.PVLOW(s), PARVEC.PVUPP(s),
               PARVEC.PVKIND(s), PARVEC.PVID(s), s, level, ierr);
        level = kNone;
        // FLLAST was set to NSPEC above, so a value still no higher means that no curve was made.
        if (ierr != 0 || f.FLLAST <= nspec()) {
            finish();
            return;
        }
        f.FLCUR = f.FLFIRST = f.FLLAST;
        PARVEC.PVVAL(s) = f.FLPVAL(f.FLCUR);
    }
    ZScreenClear();
    ZWinOptions("C");
    FLSHBX();
    ZWinOpen(1, g.top1, 16, g.h1);
    g.win1 = ZWinQuery(1);
    ZWinOptions("C");
    FLSHBX();
    ZWinOpen(g.cols - 24, g.top2, 25, g.h2);
    g.win2 = ZWinQuery(1);
    fullRedraw(shortHelp);
    const ScreenPicture picture([&] {
        wholeScreenClear();
        fullRedraw(shortHelp);
    });

    for (;;) {
        const int s = f.FLSEL;
        const int fieldCol = column == 1 ? 15 : column == 2 ? 30 : 45;
        real& field = column == 1 ? PARVEC.PVVAL(s) : column == 2 ? PARVEC.PVLOW(s) : PARVEC.PVUPP(s);
        const real old = field;
        int key = 0;
        BRIGHT();
        GETR(fieldCol, g.rows, field, key, true);
        // Keeps the lowest kind edited since the last calculation: editing kind 3 and then kind 1
        // leaves 1. Bounds do not count, since they leave the current curve unchanged.
        if (column == 1 && field != old && PARVEC.PVKIND(s) >= 0)
            level = std::min(level, static_cast<int>(PARVEC.PVKIND(s)));
        const int n = pvnum();
        switch (key) {
            case 13:
                if (column == 1) {
                    rowRedraw();
                    editRow();
                }
                break;
            case 27:
                if (GETYN("Exit Flasher?")) {
                    finish();
                    return;
                }
                break;
            case 130:
                column = std::min(column + 1, 3);
                editRow();
                break;
            case 131:
                column = std::max(column - 1, 1);
                editRow();
                break;
            case 129:
                if (f.FLSEL < n) {
                    ++f.FLSEL;
                    collapse(count);
                    // Moving below the window turns a whole page: with 22 rows, stepping from
                    // entry 22 to 23 puts 23 on the top row.
                    if (f.FLSEL == f.FLTOP + g.h1) {
                        f.FLTOP = f.FLSEL;
                        paramWindow();
                    }
                    rowRedraw();
                }
                editRow();
                break;
            case 128:
                if (f.FLSEL > 1) {
                    --f.FLSEL;
                    collapse(count);
                    if (f.FLSEL < f.FLTOP) {
                        // The old top entry stays visible as the last row. With 22 rows and FLTOP
                        // 23, stepping up to entry 22 gives FLTOP 2 and shows entries 2 to 23.
                        f.FLTOP = std::max(1, f.FLTOP - g.h1 + 1);
                        paramWindow();
                    }
                    rowRedraw();
                }
                editRow();
                break;
            case 133:
                // Moves a full page while the selection allows it, then shows the last page with
                // the last entry selected. With 50 entries and 22 rows, entry 10 leads to 32 with
                // FLTOP 23, then to 50 with FLTOP 45.
                if (f.FLSEL <= n - g.h1) {
                    f.FLSEL += g.h1;
                    f.FLTOP += g.h1;
                } else if (f.FLTOP <= n - g.h1) {
                    f.FLTOP += g.h1;
                    f.FLSEL = n;
                } else if (f.FLSEL < n) {
                    f.FLSEL = n;
                }
                paramWindow();
                rowRedraw();
                editRow();
                break;
            case 132:
                // After scrolling up, FLTOP can be 2 with entry 23 selected. A full page back
                // would then pass the first entry, so FLTOP stops at 1 while the selection still
                // moves by 22, to 1.
                if (f.FLTOP > g.h1) {
                    f.FLTOP -= g.h1;
                    f.FLSEL -= g.h1;
                } else if (f.FLSEL > g.h1) {
                    f.FLSEL -= g.h1;
                    f.FLTOP = 1;
                } else if (f.FLSEL >= 2) {
                    f.FLSEL = f.FLTOP = 1;
                }
                paramWindow();
                rowRedraw();
                editRow();
                break;
            case ' ':
                compute(1, level, count, shortHelp);
                editRow();
                break;
            case 'S':
            case 's':
                // A series is limited to the free slots: with 4 left it asks for 4 curves instead
                // of 11.
                compute(std::min(kMaxSpec - nspec(), 11), level, count, shortHelp);
                editRow();
                break;
            case 136:
            case 137:
            case 160:
            case 162:
                browse(key, count);
                break;
            case 'K':
            case 'k':
                keep();
                shortHelp = true;
                break;
            case 'C':
            case 'c':
                // Only the indexes go back; the slots above NSPEC keep their old contents until
                // they are written again.
                f.FLCUR = f.FLLAST = f.FLFIRST = nspec();
                count = 1;
                WINSTK();
                CORPLT(SPCLST.ICUR, nspec());
                break;
            case 'P':
            case 'p':
                GETVEC();
                LSTPAR();
                wholeScreenClear();
                fullRedraw(shortHelp);
                break;
            case 'O':
            case 'o':
                OPTIONS41();
                CORDAT(SPCLST.ICUR, g.rows - g.h2);
                CORPLT(SPCLST.ICUR, f.FLCUR);
                paramWindow();
                rowRedraw();
                editRow();
                break;
            case 16:
                hardCopyOf([&] {
                    NORMAL();
                    wholeScreenClear();
                    SHOACT(true);
                    CORPLT(SPCLST.ICUR, f.FLCUR);
                });
                wholeScreenClear();
                fullRedraw(shortHelp);
                break;
            case 594:
                wholeScreenClear();
                fullRedraw(shortHelp);
                break;
            case 178:
                // On a zoomed plot the key first restores the full view; ZOOM() is called only
                // from the unzoomed state.
                if (!SWITCH.NOTZOOMED) {
                    SWITCH.NOTZOOMED = true;
                } else {
                    ZOOM();
                }
                CORDAT(SPCLST.ICUR, g.rows - g.h2);
                CORPLT(SPCLST.ICUR, f.FLCUR);
                paramWindow();
                rowRedraw();
                editRow();
                break;
            default:
                break;
        }
    }
}
