/*
 * Lets the user take a straight or parabolic baseline out of a spectrum, as a whole or in two
 * halves. FIXBL plots each part in turn, asks for the curve, has MARK exclude points and calls
 * fitBaseline, which ignores those points but fills the baseline for the whole part. Nothing is
 * subtracted until the parts are all fitted and the last question is answered yes. MARK gets its
 * points from GETPNT, by keyboard or mouse, and turns each pair into a range of the mask. B and M
 * are static storage shared by these steps, so dialogues cannot overlap.
 */
#include "spectra/fixbl.h"

#include <cmath>

#include "runtime/ftext.h"
#include "runtime/lapack.h"
#include "shellkit/message.h"
#include "shellkit/scldat.h"
#include "blocks/shellblk.h"
#include "shellkit/zoom.h"
#include "screenlib/graphics/zgrlocate.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/ztext.h"
#include "shellkit/convrt.h"
#include "spectra/falt.h"
#include "shellkit/screens.h"
#include "spectra/plotcall.h"
#include "blocks/spclst.h"

namespace {

constexpr int kEsc = 27;
constexpr int kPartMax = 1024;  // rows of the least-squares matrix

// The keyboard picker's coordinates behind the prompt: "(" x ", " y ")" at
// the cursor remembered on the first call of a pick, x and y as CONVRT's
// fixed text and emphasised.
void showPick(real x, real y, bool first) {
    if (first)
        ZTextCursorSave();
    else
        ZTextCursorRestore();
    NORMAL();
    ZTextWrite("(");
    EMPHSZ();
    ZTextWrite(convrtText(x, true).view());
    NORMAL();
    ZTextWrite(", ");
    EMPHSZ();
    ZTextWrite(convrtText(y, true).view());
    NORMAL();
    ZTextWrite(")");
}

// The mask editor's mode "ADD/CLEAR" 10 columns before the end of the
// message row: the current mode inverted, the other's hot letter emphasised.
void showMarkMode(bool clear) {
    // Putting the cursor back leaves it behind the prompt, where GETPNT then writes the
    // coordinates; so this runs after MESSAGE and before GETPNT.
    ZTextCursorSave();
    ZTextWriteAt(TXTSCR.COLUMNS - 10, 1, "");
    if (clear) {
        EMPHSZ();
        ZTextWrite("A");
        NORMAL();
        ZTextWrite("DD/");
        INVERT();
        ZTextWrite("CLEAR");
    } else {
        INVERT();
        ZTextWrite("ADD");
        NORMAL();
        ZTextWrite("/");
        EMPHSZ();
        ZTextWrite("C");
        NORMAL();
        ZTextWrite("LEAR");
    }
    NORMAL();
    ZTextCursorRestore();
}

// The graphics locator from (x, y); false when it was cancelled (Esc or
// button 3: the locator's own exit class).
bool locate(real& x, real& y) {
    ZGrLocate(x, y);
    return IGRLOC.exitClass != 23;
}

// fitBaseline overwrites a, rhs, sv and work on each fit, while base collects the parts side by
// side until the subtraction. In pmask true means that the point counts in the fit.
struct BaselineWork {
    Arr1<bool, kMaxRaw> pmask;  // part mask
    Arr1<real, kMaxRaw> base;   // fitted baseline, one value per channel
    Arr1<bool, kMaxRaw> all;    // all-true mask for the whole plot
    Arr2<real, kPartMax, 3> a;  // least-squares matrix
    Arr1<real, kPartMax> rhs;   // right-hand side, then the coefficients
    Arr1<real, 3> sv;           // singular values
    // For 1024 rows and 3 columns SGELSS needs at least 3 * 3 + 1024 = 1033 elements.
    Arr1<real, 1100> work;      // solver work array
    Arr1<real, kHdrLen> rhdr;   // fixed plot header
    Arr1<int4, kHdrLen> ihdr;
    Arr1<FText<kCommLen>, kCommLines> comm;  // line 1: the part's title
};
// scratch of one dialogue (static for its size; the last plot frame points
// into it until the dialogue ends)
BaselineWork B;

// The cursor of MARK moves on xp and yp, the coordinates as plotted; mp is a copy of the caller's
// mask, refreshed at each redraw.
struct MarkWork {
    Arr1<real, kMaxChan> xp, yp, sp;
    Arr1<bool, kMaxChan> mp;
};
// scratch of one dialogue (static for its size; the last plot frame points
// into it until the dialogue ends)
MarkWork M;

void plotCurve(bool newFrame, int4 n, const real* x, const real* y, const real* sig,
               const bool* mask, int4 kind, std::string_view name) {
    PlotCall c;
    c.newFrame = newFrame;
    c.n = n;
    c.x = x;
    c.y = y;
    c.sig = sig;
    c.ihdr = B.ihdr.data();
    c.rhdr = B.rhdr.data();
    c.mask = mask;
    c.kind = kind;
    c.name = name;
    c.comments = B.comm.data();
    showPlot(c);
}

}  // namespace

// Least-squares fit of a line (ncoef 2) or a parabola (ncoef 3) to the points with use true.
// Unsuitable arguments give info 707 and a solver failure gives its own status; base is left
// untouched in both cases. With no point to use the coefficients stay 0, and the baseline with
// them.
void fitBaseline(int4 ncoef, int4 len, FView1<const real> y, FView1<const bool> use,
                 FView1<real> base, int4& info) {
    info = 0;
    if (ncoef < 2 || ncoef > 3 || len < 1 || len > kPartMax || len > y.size() || len > use.size() ||
        len > base.size()) {
        info = 707;
        return;
    }
    // Counting from the middle keeps the matrix entries small and, with no point excluded, the
    // linear term independent of the constant: len 256 gives c 128.5 and t from -127.5 to 127.5.
    const real c = real(len + 1) / 2.0f;
    int m = 0;
    for (int i = 1; i <= len; ++i) {
        if (!use(i)) continue;
        ++m;
        const real t = real(i) - c;
        B.a(m, 1) = 1.0f;
        B.a(m, 2) = t;
        B.a(m, 3) = t * t;
        B.rhs(m) = y(i);
    }
    real coef[3] = {0.0f, 0.0f, 0.0f};
    if (m > 0) {
        // The solution comes back in rhs(1..ncoef) even when fewer points are left; with one
        // point, rows 2 and 3 are cleared of an earlier fit's values.
        for (int i = m + 1; i <= 3; ++i) B.rhs(i) = 0.0f;
        int rank = 0;
        int inf = 0;
        // Singular values below 1e-9 of the largest count as zero, so too few points give the
        // solution of least norm instead of a failure. The solver reads the first ncoef columns
        // only.
        SGELSS(m, ncoef, 1, B.a.data(), kPartMax, B.rhs.data(), kPartMax, B.sv.data(), 1e-9f, rank,
               B.work.data(), 1100, inf);
        if (inf != 0) {
            info = inf;
            return;
        }
        for (int j = 0; j < ncoef; ++j) coef[j] = B.rhs(j + 1);
    }
    for (int i = 1; i <= len; ++i) {
        const real t = real(i) - c;
        real b = coef[0] + coef[1] * t;
        if (ncoef == 3) b = b + coef[2] * t * t;
        base(i) = b;
    }
}

// y is shifted by -y(1) during the dialogue and the value is added back at the end, so Esc, a
// failed fit or a No restores the data apart from rounding. status is 0 after a No as well, -999
// after Esc, the solver status after a failed fit, and 707 for unsuitable arguments, with nothing
// asked.
void FIXBL(std::string_view name, int4 parts, int4 n, FView1<real> y, FView1<real> sig,
           FView1<real> x, int4& status) {
    status = 0;
    if ((parts != 1 && parts != 2) || n < parts || n > kMaxRaw || n > y.size() || n > sig.size() ||
        n > x.size() || n / parts > kPartMax) {
        status = 707;
        return;
    }
    // From here on every path has to reach the end of the function, where XSCALE is put back; MARK
    // hands the value to scaleData in between.
    const int4 savedX = SWITCH.XSCALE;
    SWITCH.XSCALE = 0;
    const int4 plen = n / parts;
    const real y0 = y(1);
    for (int i = 1; i <= n; ++i) y(i) = y(i) - y0;
    const real r[kHdrLen] = {0, 0, 100, 1, 0, 0, 1, 0, 0, 0};
    for (int j = 1; j <= kHdrLen; ++j) {
        B.rhdr(j) = r[j - 1];
        B.ihdr(j) = 0;
    }
    for (int l = 1; l <= kCommLines; ++l) B.comm(l) = "";
    for (int i = 1; i <= kMaxRaw; ++i) {
        B.all(i) = true;
        B.base(i) = 0.0f;
    }
    int4 abort = 0;
    // A resize or Alt+R while the dialogue waits draws its plot (the part or
    // the whole spectrum and the baseline over it) again.
    const ScreenPicture picture(redrawLastPlot);
    for (int part = 1; part <= parts && abort == 0; ++part) {
        const int p = (part - 1) * plen + 1;
        for (int i = 1; i <= kMaxRaw; ++i) B.pmask(i) = true;
        B.comm(1) = parts == 1 ? "Raw data" : (part == 1 ? "First half" : "Second half");
        B.ihdr(1) = plen;
        plotCurve(true, plen, &x(p), &y(p), &sig(p), B.pmask.data(), 0, name);
        int4 ncoef = 0;
        MESSAGE("~L~inear or ~P~arabolic baseline?");
        while (ncoef == 0) {
            int4 k = 27;
            ZKeyRead(k);
            if (k == 'L' || k == 'l') ncoef = 2;
            if (k == 'P' || k == 'p') ncoef = 3;
            if (k == kEsc) break;
        }
        if (ncoef == 0) {
            abort = -999;
            break;
        }
        MESSAGE("Masked points will be ignored when fitting baseline.");
        ZOsDelay(100);
        B.ihdr(1) = plen;
        MARK(FView1<real>(&y(p), plen), FView1<real>(&sig(p), plen), FView1<real>(&x(p), plen),
               FView1<real>(B.rhdr), FView1<int4>(B.ihdr), FView1<bool>(&B.pmask(1), plen), name,
               B.comm(1).view());
        int4 info = 0;
        fitBaseline(ncoef, plen, FView1<const real>(&y(p), plen),
                    FView1<const bool>(&B.pmask(1), plen), FView1<real>(&B.base(p), plen), info);
        if (info != 0) {
            abort = info;
            break;
        }
        plotCurve(false, plen, &x(p), &B.base(p), &sig(p), B.pmask.data(), 1, name);
        MESSAGE("~ESC~ aborts; any other key to continue...");
        int4 k = 27;
        ZKeyRead(k);
        if (k == kEsc) abort = -999;
    }
    if (abort == 0) {
        // An odd n in two halves leaves the last channel in neither: 513 gives 1..256 and
        // 257..512. It takes its neighbour's baseline, base(512), as it would otherwise stay at 0
        // and jump away from the curve.
        if (parts * plen < n) B.base(n) = B.base(n - 1);
        B.ihdr(1) = n;
        plotCurve(true, n, x.data(), y.data(), sig.data(), B.all.data(), 0, name);
        plotCurve(false, n, x.data(), B.base.data(), sig.data(), B.all.data(), 1, name);
        MESSAGE("Subtract baseline correction (~Y~/~N~) ?");
        if (ZKeyYesNo(0)) {
            // The lift keeps the first channel at its old value. With y0 1000 and base(1) 2, a
            // channel of 1003 whose baseline is 5 becomes 3 - 5 + 1002 = 1000.
            const real lift = y0 + B.base(1);
            for (int i = 1; i <= n; ++i) y(i) = y(i) - B.base(i) + lift;
        } else {
            for (int i = 1; i <= n; ++i) y(i) = y(i) + y0;
        }
    } else {
        for (int i = 1; i <= n; ++i) y(i) = y(i) + y0;
        status = abort;
    }
    MESSAGE(" ");
    SWITCH.XSCALE = savedX;
}

// Both ends belong to the range and may come in either order. Mode ADD (clear false) excludes the
// points from the fit, CLEAR takes them in again.
void markRange(int4 n, FView1<const real> x, real x1, real x2, bool clear, FView1<bool> mask) {
    const real lo = x1 < x2 ? x1 : x2;
    const real hi = x1 < x2 ? x2 : x1;
    for (int i = 1; i <= n && i <= x.size() && i <= mask.size(); ++i)
        if (x(i) >= lo && x(i) <= hi) mask(i) = clear;
}

// Gives the new point for a cursor key, wrapping at both ends, or 0 for another key, which makes
// GETPNT return. With n 256, ten forward from 250 is 260 and so point 4; ten back from 5 is -5,
// remainder -6, and so point 251.
int getpntKey(int n, int ipt, int key) {
    int next = 0;
    switch (key) {
        case 130:
            next = ipt + 1;
            break;
        case 131:
            next = ipt - 1;
            break;
        case 138:
            next = ipt + 10;
            break;
        case 139:
            next = ipt - 10;
            break;
        case 141:
            next = n;
            break;
        case 140:
            next = 1;
            break;
        default:
            return 0;
    }
    if (n < 1) return 1;
    int r = (next - 1) % n;
    if (r < 0) r += n;
    return r + 1;
}

// Takes the point before the first one beyond x, not the nearest, and relies on rising xp: with
// 10, 20, 30 an x of 29 gives point 2. An x below them all gives 1, above them all n.
int getpntMouse(int n, FView1<const real> xp, real x) {
    for (int i = 1; i <= n && i <= xp.size(); ++i)
        if (xp(i) > x) return i - 1 < 1 ? 1 : i - 1;
    return n < 1 ? 1 : n;
}

void GETPNT(int4 n, FView1<const real> xp, FView1<const real> yp, FView1<const real> /*sp*/,
            int4& ipt, int4& key) {
    // Esc is set beforehand so that an unusable n ends the loops in MARK instead of repeating
    // them.
    key = kEsc;
    if (n < 1 || n > xp.size() || n > yp.size()) return;
    real lo = yp(1), hi = yp(1);
    for (int i = 2; i <= n; ++i) {
        if (yp(i) < lo) lo = yp(i);
        if (yp(i) > hi) hi = yp(i);
    }
    const real d = (hi - lo) / 8.0f;
    {
        // A start outside 1..n is wrapped into it before xp and yp are read; 0 becomes n.
        int r = (ipt - 1) % n;
        if (r < 0) r += n;
        ipt = r + 1;
    }
    if (!SWITCH.MOUSE) {
        for (bool first = true;; first = false) {
            showPick(xp(ipt), yp(ipt), first);
            key = MRKKEY(xp(ipt), yp(ipt), d);
            const int next = getpntKey(n, ipt, key);
            if (next == 0) break;
            ipt = next;
        }
    } else {
        real x = xp(ipt), y = yp(ipt);
        if (!locate(x, y)) {
            key = kEsc;
        } else {
            key = 13;
            ipt = getpntMouse(n, xp, x);
        }
    }
    MESSAGE(" ");
}

// Each pair of points sets one range of mask, until Esc. Esc at the second point ends the whole
// dialogue and drops the first point. Sizes that do not fit return at once with mask unchanged.
void MARK(FView1<real> y, FView1<real> sig, FView1<real> x, FView1<real> rhdr, FView1<int4> ihdr,
          FView1<bool> mask, std::string_view name, std::string_view comment) {
    if (ihdr.size() < kHdrLen || rhdr.size() < kHdrLen) return;
    const int4 n = ihdr(1);
    if (n < 1 || n > kMaxChan || n > y.size() || n > sig.size() || n > x.size() || n > mask.size())
        return;
    // Plot coordinates as the plot draws them; a data type the plot does not
    // know keeps the stored values.
    const FView1<const real> yv(y.data(), n), sv(sig.data(), n);
    if (!scaleData(ihdr(10), n, FView1<const real>(x.data(), n), yv, sv,
                   FView1<const bool>(mask.data(), n), FView1<const real>(rhdr.data(), kHdrLen),
                   SWITCH.XSCALE, SWITCH.YSCALE, M.xp, M.yp, M.sp, M.mp))
        for (int i = 1; i <= n; ++i) {
            M.yp(i) = yv(i);
            M.sp(i) = sv(i);
        }
    // (static: the screen's picture draws the marked curve again while the
    // dialogue that called MARK goes on)
    static Arr1<FText<kCommLen>, kCommLines> comm;
    for (int l = 1; l <= kCommLines; ++l) comm(l) = "";
    comm(1) = comment;
    auto redraw = [&] {
        for (int i = 1; i <= n; ++i) M.mp(i) = mask(i);
        PlotCall c;
        c.newFrame = false;
        c.n = n;
        c.x = x.data();
        c.y = y.data();
        c.sig = sig.data();
        c.ihdr = ihdr.data();
        c.rhdr = rhdr.data();
        c.mask = M.mp.data();
        c.name = name;
        c.comments = comm.data();
        showPlot(c);
    };
    redraw();
    FView1<const real> xp(M.xp.data(), n), yp(M.yp.data(), n), sp(M.sp.data(), n);
    const real d = 0.0f;
    int4 first = 1;
    bool clear = false;
    for (;;) {
        int4 key = 0;
        for (;;) {
            MESSAGE("~ENTER~: first point, ~ESC~ exits. Cursor at: ");
            showMarkMode(clear);
            GETPNT(n, xp, yp, sp, first, key);
            if (key == kEsc) break;
            if (key == 'A' || key == 'a') clear = false;
            if (key == 'C' || key == 'c') clear = true;
            if (key == 13) break;
        }
        if (key == kEsc) break;
        // Each ARROW call is matched by a second one with the same point and d on both ways out of
        // this round; a new exit has to keep the pairs.
        ARROW(xp(first), yp(first), d);
        int4 second = first;
        for (;;) {
            // A key other than Enter or Esc, such as a change of mode, comes back here and returns
            // the cursor to the first point.
            second = first;
            MESSAGE("~ENTER~: second point, ~ESC~ exits. Cursor at: ");
            showMarkMode(clear);
            GETPNT(n, xp, yp, sp, second, key);
            if (key == kEsc) break;
            if (key == 'A' || key == 'a') clear = false;
            if (key == 'C' || key == 'c') clear = true;
            if (key == 13) break;
        }
        if (key == kEsc) {
            ARROW(xp(first), yp(first), d);
            break;
        }
        ARROW(xp(second), yp(second), d);
        const FView1<const real> rh(rhdr.data(), kHdrLen);
        // The points were picked in plot coordinates but the mask is decided on the stored x, so
        // XSTOX converts both ends back first.
        markRange(n, FView1<const real>(x.data(), n), XSTOX(xp(first), rh), XSTOX(xp(second), rh),
                  clear, mask);
        ARROW(xp(first), yp(first), d);
        ARROW(xp(second), yp(second), d);
        redraw();
        first = second;
    }
    MESSAGE(" ");
}
