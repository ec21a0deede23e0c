/*
 * Builds a grid of directions with normalised weights in ORIGRD, for a single direction, an arc or
 * part of the sphere, optionally weighted by a Gaussian texture. Both entry points run buildGrid;
 * DEFGRD090 also asks for a second set of directions with weights of its own. Arguments are
 * checked first, then the points are computed in scratch storage, and the shared block is written
 * only after the weight sums pass. Callers must test IERR, since on failure ORIGRD still holds the
 * previous grid.
 */
#include "physics/defgrd.h"

#include <cmath>
#include <cstdint>

#include "physics/origrd.h"
#include "physics/physmsg.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"

namespace {

void buildGrid(bool second, int4 KSYM, int4& N, int4 KDIST, real SIGTHE, int4& IERR) {
    // Built aside and copied into ORIGRD only once the weights are known to
    // be usable: a refused grid leaves the one in use as it was.
    static OrigrdBlock work;  // scratch of one call (static for its size)
    // The scratch block keeps values from earlier calls, so only entries 1..k, written in this
    // call, may be read. Being static, it is also shared by all calls and cannot serve two at
    // once.
    OrigrdBlock& g = work;
    IERR = 0;
    const real pi = PHYCON.PI;
    const real delta = pi / 2.0f;
    if (KSYM < 0 || KSYM > 4) {
        physMessage("Invalid value for symmetry parameter KSYM.");
        IERR = St::kInvalidArg;
        return;
    }
    // KDIST = 1 is the one setting that never divides by sigma, so it alone may come with a zero
    // width.
    if (SIGTHE == 0.0f && KDIST != 1) {
        physMessage("SIGTHE = 0.0 in DEFGRD");
        IERR = 1;
        return;
    }
    if (KSYM != 0 && N < 1) {
        physMessage("Invalid number of grid rings.");
        IERR = St::kInvalidArg;
        return;
    }
    const real sigma = SIGTHE * PHYCON.DEGRAD;
    const int nh = (KSYM == 3 || KSYM == 4) ? 2 : 1;
    const int np = (KSYM == 4) ? 2 : 1;
    std::int64_t count = 1;
    // Counting in 64 bits keeps a huge N from wrapping round to a small count that would pass the
    // kMaxDir test. N = 10 gives 55, 110 and 220 points for KSYM 2, 3 and 4.
    const std::int64_t n64 = N;
    switch (KSYM) {
        case 0:
            count = 1;
            break;
        case 1:
            count = n64;
            break;
        case 2:
            count = n64 * (n64 + 1) / 2;
            break;
        case 3:
            count = n64 * (n64 + 1);
            break;
        default:
            count = 2 * n64 * (n64 + 1);
            break;
    }
    if (count > kMaxDir) {
        physMessage("Too many grid points! ");
        IERR = 100;
        return;
    }
    g.NOR = int4(count);
    // Texture factor about the polar axis of a set.
    auto factor = [&](real th) -> real {
        if (KDIST == 2 && SIGTHE != 0.0f) return std::exp(-(th / sigma) * (th / sigma));
        if (KDIST == 3 && SIGTHE != 0.0f) {
            const real t = (pi / 2.0f - th) / sigma;
            return std::exp(-t * t);
        }
        return 1.0f;
    };
    // Factor of the second set: texture about the x axis (θx is its latitude).
    auto factor2 = [&](real thx) -> real {
        if (KDIST == 2 && SIGTHE != 0.0f) {
            const real t = (pi / 2.0f - thx) / sigma;
            return std::exp(-t * t);
        }
        if (KDIST == 3 && SIGTHE != 0.0f) return std::exp(-(thx / sigma) * (thx / sigma));
        return 1.0f;
    };
    int k = 0;
    if (KSYM == 0) {
        k = 1;
        g.DX(1) = 0.0f;
        g.DY(1) = 0.0f;
        g.DZ(1) = 1.0f;
        g.WT(1) = 1.0f;
        if (second) {
            g.DX2(1) = 1.0f;
            g.DY2(1) = 0.0f;
            g.DZ2(1) = 0.0f;
            g.WT2(1) = 1.0f;
        }
    } else if (KSYM == 1) {
        const real dth = delta / real(N);
        // The integral of sin(th) over a ring of width dth is exactly 2 sin(dth/2) sin(th) at its
        // middle, so band * st is the true ring area per unit of azimuth. N = 3 puts the rings at
        // 15, 45 and 75 degrees.
        const real band = 2.0f * std::sin(dth / 2.0f);
        for (int i = 1; i <= N; ++i) {
            const real th = (real(i) - 0.5f) * dth;
            const real st = std::sin(th), ct = std::cos(th);
            ++k;
            g.DX(k) = st;
            g.DY(k) = 0.0f;
            g.DZ(k) = ct;
            g.WT(k) = band * st * factor(th);
            if (second) {
                // Swapping st and ct makes th the angle from the x axis, so the same texture
                // factor now applies about x, while ct replaces st in the area weight.
                g.DX2(k) = ct;
                g.DY2(k) = 0.0f;
                g.DZ2(k) = st;
                g.WT2(k) = band * ct * factor(th);
            }
        }
    } else {
        const real dth = delta / real(N);
        const real band = 2.0f * std::sin(dth / 2.0f);
        for (int hemi = 1; hemi <= nh; ++hemi) {
            for (int i = 1; i <= N; ++i) {
                const real t0 = (real(i) - 0.5f) * dth;
                const real th = (hemi == 1) ? t0 : pi - t0;
                const real st = std::sin(th), ct = std::cos(th);
                // Ring i holds i points per quarter turn, which keeps the area per point roughly
                // even as rings widen away from the pole. With N = 2, ring 1 has a point at 45
                // degrees and ring 2 has points at 22.5 and 67.5.
                const real dph = delta / real(i);
                const real w = band * st * dph * factor(th);
                const real thx = (hemi == 1) ? t0 : -t0;
                const real sx = std::sin(thx), cx = std::cos(thx);
                const real dbe = delta / real(N - i + 1);
                const real w2 = band * cx * dbe * factor2(thx);
                for (int j = 1; j <= i * np; ++j) {
                    const real ph = (real(j) - 0.5f) * dph;
                    ++k;
                    g.DX(k) = st * std::cos(ph);
                    g.DY(k) = st * std::sin(ph);
                    g.DZ(k) = ct;
                    g.WT(k) = w;
                    if (second) {
                        const real be = (real(j) - 0.5f) * dbe;
                        g.DX2(k) = sx;
                        g.DY2(k) = cx * std::sin(be);
                        g.DZ2(k) = cx * std::cos(be);
                        g.WT2(k) = w2;
                    }
                }
            }
        }
    }
    real sum = 0.0f, sum2 = 0.0f;
    for (int i = 1; i <= k; ++i) sum += g.WT(i);
    if (second)
        for (int i = 1; i <= k; ++i) sum2 += g.WT2(i);
    else
        sum2 = 1.0f;
    // A texture so narrow that every weight underflows leaves nothing to
    // normalise: refuse it rather than fill the grid with NaN.
    if (!(sum > 0.0f) || !(sum2 > 0.0f) || !std::isfinite(sum) || !std::isfinite(sum2)) {
        physMessage("SIGTHE too small: no grid weight left in DEFGRD");
        IERR = 1;
        return;
    }
    OrigrdBlock& o = ORIGRD;
    // Dividing by the sum makes the weights add up to 1. Without a second set, the DX2..WT2
    // entries already in ORIGRD stay as they were and need not match the new grid.
    for (int i = 1; i <= k; ++i) {
        o.DX(i) = g.DX(i);
        o.DY(i) = g.DY(i);
        o.DZ(i) = g.DZ(i);
        o.WT(i) = g.WT(i) / sum;
    }
    if (second)
        for (int i = 1; i <= k; ++i) {
            o.DX2(i) = g.DX2(i);
            o.DY2(i) = g.DY2(i);
            o.DZ2(i) = g.DZ2(i);
            o.WT2(i) = g.WT2(i) / sum2;
        }
    o.NOR = g.NOR;
    o.KSYM = KSYM;
    // N is also an output: KSYM = 0 accepts any N, even 0, and reports the one point it made.
    if (KSYM == 0) N = 1;
}

}  // namespace

void DEFGRD(int4 KSYM, int4& N, int4 KDIST, real SIGTHE, int4& IERR) {
    buildGrid(false, KSYM, N, KDIST, SIGTHE, IERR);
}

void DEFGRD090(int4 KSYM, int4& N, int4 KDIST, real SIGTHE, int4& IERR) {
    buildGrid(true, KSYM, N, KDIST, SIGTHE, IERR);
}
