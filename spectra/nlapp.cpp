/*
 * Calibrates a raw spectrum against the known iron line velocities. Straight-line fits of velocity
 * against line position give the zero channels, the common step and the folding point in an
 * NlappFit; the resampling then uses that result, together with the measured lines, to move the
 * spectrum onto a linear scale. Fits must succeed before y is touched. A separate pair calculation
 * gives centres and steps from symmetric line pairs for the result window, and a peak search can
 * supply the line positions.
 */
#include "spectra/nlapp.h"

#include <algorithm>
#include <cmath>

#include "screenlib/text/zkey.h"
#include "screenlib/text/zwin.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "shellkit/intprn.h"
#include "shellkit/screens.h"
#include "blocks/spclst.h"

namespace {
constexpr int kNlappMax = 2048;  // channels of a raw spectrum

// Least-squares line v = a x + b over lines first..first+nl-1 with the
// velocities of table entries off+first .. off+first+nl-1.
bool lineFit(int4 nl, FView1<const real> lines, int first, int off, real& a, real& b) {
    real sx = 0.0f, sxx = 0.0f, sv = 0.0f, sxv = 0.0f;
    for (int i = first; i < first + nl; ++i) {
        const real x = lines(i);
        const real v = feVel(off + i);
        sx += x;
        sxx += x * x;
        sv += v;
        sxv += x * v;
    }
    const real fn = real(nl);
    // Zero when all positions coincide. The divisions below then give infinite or undefined
    // values, which the return test turns into a failed fit.
    const real den = fn * sxx - sx * sx;
    a = (fn * sxv - sv * sx) / den;
    b = (sv * sxx - sxv * sx) / den;
    // A zero slope is refused because the zero-velocity channel is found by dividing by it.
    return den != 0.0f && std::isfinite(a) && std::isfinite(b) && a != 0.0f;
}

// Line index a (1..nl-1) of the bracketing pair for velocity u; rising
// velocities in the first half, falling in the second.
int bracket(real u, int4 nl, const real* v, bool rising) {
    if (rising) {
        // A velocity beyond the outer lines takes the nearest end pair, so the caller extrapolates
        // along that pair's slope.
        if (u < v[1]) return 1;
        if (u >= v[nl]) return nl - 1;
        for (int i = 1; i < nl; ++i)
            if (v[i] <= u && u < v[i + 1]) return i;
        return nl - 1;
    }
    // Here v falls from v[1] to v[nl], so the lowest velocities belong to the last pair.
    if (u <= v[nl]) return nl - 1;
    if (u >= v[1]) return 1;
    for (int i = 1; i < nl; ++i)
        if (v[i + 1] < u && u <= v[i]) return i;
    return 1;
}

void residualPlot(int4 nl, const NlappFit& f, int first, int off, bool hardcopy,
                  std::string_view name, std::string_view comment) {
    // The local arrays hold one half only, so nl may not exceed 6; first selects the half within
    // lines and residuals.
    Arr1<real, 6> x, y, e;
    Arr1<bool, 6> use;
    for (int i = 1; i <= nl; ++i) {
        x(i) = feVel(off + first + i - 1);
        y(i) = f.resid(first + i - 1);
        e(i) = 0.01f;
        use(i) = true;
    }
    Arr1<real, 10> rh;
    rh(3) = 100.0f;
    rh(4) = 1.0f;
    rh(7) = 1.0f;
    Arr1<int4, 10> ih;
    ih(1) = nl;
    Arr1<FText<72>, 6> comm;
    comm(1) = comment;
    SHODAT(true, nl, FView1<const real>(x.data(), nl), FView1<const real>(y.data(), nl),
           FView1<const real>(e.data(), nl), FView1<const int4>(ih.data(), 10),
           FView1<const real>(rh.data(), 10), FView1<const bool>(use.data(), nl), 1.0f, false, 1,
           name, FView1<const FText<72>>(comm.data(), 6), hardcopy);
}

void showResiduals(int4 nl, const NlappFit& f, int first, int off, std::string_view name,
                   std::string_view comment) {
    CLRALL();  // the fit display before is wider than this plot
    residualPlot(nl, f, first, off, false, name, comment);
    MESSAGE("Press any key to continue...");
    int key = 0;
    {
        // Gives the redraw routine to the screen only while the key is awaited; the captured
        // references stay valid for that time.
        const ScreenPicture picture([&] { residualPlot(nl, f, first, off, false, name, comment); });
        ZKeyRead(key);
    }
    if (key == 16) {
        hardCopyOf([&] { residualPlot(nl, f, first, off, true, name, comment); });
        CLRALL();
    }
}
}  // namespace

void nlappFit(int4 parts, int4 nl, FView1<const real> lines, NlappFit& f) {
    // Clears ok and all old results first, so an early return reads as a failed fit.
    f = NlappFit{};
    if ((nl != 4 && nl != 6) || (parts != 1 && parts != 2) || lines.size() < 12) return;
    // Four lines skip the outermost table entry of a half: positions 1..4 pair with entries 2..5,
    // and positions 7..10 with entries 8..11.
    const int off = nl == 4 ? 1 : 0;
    bool ok = lineFit(nl, lines, 1, off, f.a1, f.b1);
    // The channel where a x + b = 0: slope 0.05 and intercept -6.4 give channel 128.
    f.c1 = -f.b1 / f.a1;
    f.step = std::fabs(f.a1);
    if (parts == 2) {
        ok = lineFit(nl, lines, 7, off, f.a2, f.b2) && ok;
        f.c2 = -f.b2 / f.a2;
        // One step serves both halves, so the mean of the two absolute slopes is used.
        f.step = (std::fabs(f.a2) + std::fabs(f.a1)) / 2.0f;
    }
    for (int i = 1; i <= nl; ++i) f.resid(i) = feVel(off + i) - (lines(i) - f.c1) * f.step;
    if (parts == 2) {
        // The sign is reversed against the first half because velocity falls with channel here:
        // the linear scale gives -(x - c2) * step.
        for (int i = 7; i <= 6 + nl; ++i) f.resid(i) = feVel(off + i) + (lines(i) - f.c2) * f.step;
        f.fp = (f.c2 + f.c1) / 2.0f;
    }
    // For one part c2 and fp are still 0 and pass as finite.
    f.ok = ok && std::isfinite(f.c1) && std::isfinite(f.c2) && std::isfinite(f.step) &&
           std::isfinite(f.fp) && f.step > 0.0f;
}

void nlappResample(int4 parts, int4 n, FView1<real> y, int4 nl, FView1<const real> lines,
                   const NlappFit& f) {
    static Arr1<real, kNlappMax> copy;  // scratch of one call (static for its size)
    n = std::clamp(n, 0, std::min(kNlappMax, y.size()));
    if (n < 1 || !f.ok || (nl != 4 && nl != 6)) return;
    // Interpolation must read the raw values: y is overwritten in place, and a source channel may
    // already have been replaced.
    for (int i = 1; i <= n; ++i) copy(i) = y(i);
    const int off = nl == 4 ? 1 : 0;
    int m = n;
    if (parts == 2) m = std::clamp(static_cast<int>(std::trunc(f.fp)), 0, n);
    const real rn = real(n);
    for (int p = 1; p <= parts; ++p) {
        const int lo = p == 1 ? 1 : m + 1;
        const int hi = p == 1 ? m : n;
        const real centre = p == 1 ? f.c1 : f.c2;
        const real sstep = p == 1 ? f.step : -f.step;
        const int base = p == 1 ? 0 : 6;
        // Slot 0 is unused, so line numbers index these arrays directly.
        real v[7] = {}, x[7] = {};
        for (int i = 1; i <= nl; ++i) {
            v[i] = feVel(off + base + i);
            x[i] = lines(base + i);
        }
        for (int k = lo; k <= hi; ++k) {
            const real u = (real(k) - centre) * sstep;
            const int a = bracket(u, nl, v, p == 1);
            real X = x[a] + (x[a + 1] - x[a]) * (u - v[a]) / (v[a + 1] - v[a]);
            // Wraps the position into 1..n+1 with a remainder made non-negative. For n = 512, X =
            // 0.5 becomes 512.5, and the value is then the mean of channels 512 and 1.
            X = std::fmod(std::fmod(X - 1.0f, rn) + rn, rn) + 1.0f;
            // Such a position cannot become an index, so the channel keeps its raw value.
            if (!std::isfinite(X)) continue;
            int I = static_cast<int>(X);
            I = std::clamp(I, 1, n);  // rounding can put X on n + 1
            const real fr = X - real(I);
            const int J = I == n ? 1 : I + 1;
            y(k) = fr * copy(J) + (1.0f - fr) * copy(I);
        }
    }
}

void NLAPP(int4 parts, int4 n, FView1<real> y, int4 nl, FView1<const real> lines, real& fp,
           real& zero, real& step, bool show) {
    NlappFit f;
    nlappFit(parts, nl, lines, f);
    if (!f.ok) {
        fp = 0.0f;
        zero = 0.0f;
        step = 0.0f;
        return;
    }
    fp = f.fp;
    if (show) {
        const int off = nl == 4 ? 1 : 0;
        showResiduals(nl, f, 1, off, "First-Half",
                      "Error in velocity at iron peaks for first half.");
        if (parts == 2)
            showResiduals(nl, f, 7, off, "Second-Half",
                          "Error in velocity at iron peaks for second half.");
    }
    // Comes after the plots, which need only the fit; this call replaces the raw values in y.
    nlappResample(parts, n, y, nl, lines, f);
    step = std::fabs(f.step);
    // The fold keeps n / 2 channels (an odd last channel is left out), and
    // its channel k lies at raw channel fp - n / 2 + k - 0.5 of the first
    // half; 2k and 2k + 1 raw channels so give the same scale.
    zero = parts == 2 ? real(n / 2) + 0.5f + f.c1 - fp : f.c1;
}

void shocbrPairs(int4 parts, int4 nl, FView1<const real> lines, int4 n, Arr1<real, 4>& P,
                 Arr1<real, 4>& S) {
    for (int i = 1; i <= 4; ++i) P(i) = S(i) = 0.0f;
    // Velocity distance between the two lines of a pair, twice the standard velocity: 2 * 0.84, 2
    // * 3.085 and 2 * 5.33. Slot 0 is unused.
    const real sep[4] = {0.0f, 1.68f, 6.17f, 10.66f};
    // line numbers of the pairs 3-4, 2-5, 1-6 within a half
    int pa[4] = {0, 3, 2, 1}, pb[4] = {0, 4, 5, 6};
    // With the outer lines absent the numbering starts at the second line, so the inner pair 3-4
    // is stored as 2-3 and the pair 2-5 as 1-4.
    if (nl == 4) {
        pa[1] = 2;
        pb[1] = 3;
        pa[2] = 1;
        pb[2] = 4;
    }
    const int npairs = nl == 4 ? 2 : 3;
    for (int q = 1; q <= npairs; ++q) {
        // Ordering the two positions keeps their distance, and so the step, from turning negative.
        const real xa = std::min(lines(pa[q]), lines(pb[q]));
        const real xb = std::max(lines(pa[q]), lines(pb[q]));
        const real d = sep[q];
        if (parts == 2) {
            const real ya = std::min(lines(6 + pa[q]), lines(6 + pb[q]));
            const real yb = std::max(lines(6 + pa[q]), lines(6 + pb[q]));
            // Places the centre on the folded channel scale, as NLAPP does for its zero: centres
            // 128 and 385 with n = 512 give -128.5 + 256.5 = 128.
            P(q + 1) = ((xa + xb) / 2.0f - (ya + yb) / 2.0f) / 2.0f + real(n / 2) + 0.5f;
            S(q + 1) = (d / (xb - xa) + d / (yb - ya)) / 2.0f;
        } else {
            P(q + 1) = (xa + xb) / 2.0f;
            S(q + 1) = d / (xb - xa);
        }
        P(1) += P(q + 1);
        S(1) += S(q + 1);
    }
    // Slot 1 has summed the pairs so far and becomes their mean here.
    P(1) /= real(npairs);
    S(1) /= real(npairs);
}

void SHOCBR(int4 parts, int4 nl, FView1<const real> lines, real fp, int4 n) {
    Arr1<real, 4> P, S;
    shocbrPairs(parts, nl, lines, n, P, S);
    ZWinOptions("FCP");
    NORMAL();
    ZWinOpen(10, 10, 55, 7);
    ZWinWriteAt(2, 1, "  Fe Metal Calibration:   Fold.Pt.=");
    ZWinWriteReal(fp, "(F7.2)");
    ZWinWriteAt(1, 2, "Pair mm/s   Pave    dV");
    ZWinWriteAt(1, 3, "---- ----- ------ -------");
    BRIGHT();
    ZWinWriteAt(2, 4, "Avg ");
    NORMAL();
    const char* label[4] = {"", "3-4 ", "2-5 ", "1-6 "};
    const real sep[4] = {0.0f, 1.68f, 6.17f, 10.66f};
    for (int q = 1; q <= 3; ++q) {
        ZWinWriteAt(2, 4 + q, label[q]);
        ZWinWriteReal(sep[q], "(F5.2)");
    }
    // Slot r goes to window row 3 + r, the average first and then the rows labelled above. With
    // four lines the 1-6 row shows zeros.
    for (int r = 1; r <= 4; ++r) {
        if (r == 1)
            BRIGHT();
        else
            NORMAL();
        ZWinWriteRealAt(12, 3 + r, P(r), "(F6.2)");
        ZWinWriteRealAt(19, 3 + r, S(r), "(F7.5)");
    }
    NORMAL();
    MESSAGE("Press any key to continue...");
    ZKeyRead();
    ZWinClose(1);
    // Back to the main screen: nothing of the calibration's plots stays
    // beside the plot box or under the list.
    redrawMainScreen();
}

void callinSearch(int4 n, FView1<const real> y, FView1<const real> x, int4& nl,
                  Arr1<int4, 6>& lpos) {
    nl = 0;
    for (int i = 1; i <= 6; ++i) lpos(i) = 0;
    n = std::min({n, y.size(), x.size()});
    if (n < 1) return;
    real lo = y(1), hi = y(1);
    for (int i = 2; i <= n; ++i) {
        lo = std::min(lo, y(i));
        hi = std::max(hi, y(i));
    }
    // The same threshold serves twice: for the height above the minimum and for the fall on each
    // side.
    const real t = (hi - lo) / 5.0f;
    // The margin keeps the nine-channel window inside the data; fewer than 11 channels give no
    // line.
    for (int i = 6; i <= n - 5 && nl < 6; ++i) {
        const real yi = y(i);
        // Written as a negation so that a value that is not a number is skipped too.
        if (!(yi - lo > t)) continue;
        bool top = true;
        for (int j = i - 4; j <= i + 4 && top; ++j) top = yi >= y(j);
        if (!top) continue;
        real minL = yi;
        // Walks outward until a higher value or the end, keeping the lowest value met. With a
        // range of 100 the threshold is 20, so a bump at 50 that dips only to 35 before higher
        // ground is rejected.
        for (int j = i - 1; j >= 1 && y(j) <= yi; --j) minL = std::min(minL, y(j));
        real minR = yi;
        for (int j = i + 1; j <= n && y(j) <= yi; ++j) minR = std::min(minR, y(j));
        if (yi - minL >= t && yi - minR >= t) lpos(++nl) = static_cast<int4>(std::lround(x(i)));
    }
}
