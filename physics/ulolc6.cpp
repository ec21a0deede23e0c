/*
 * Computes sites whose splitting is spread over a bell-shaped distribution. Each model steps
 * through a grid of splittings, drops weighted sticks into one histogram per spectrum with bin,
 * and leaves broadening and scaling to finishSite. The histograms and velocity scales are shared
 * static state, so beginSite has to run first for every site and two evaluations must not overlap.
 */
#include "physics/ulolc6.h"

#include <cmath>

#include "blocks/fitdata.h"
#include "physics/physmsg.h"
#include "physics/shape.h"
#include "physics/ulolc2.h"
#include "physics/uloloc.h"
#include "blocks/fittab.h"

namespace {
// Scratch of one site's evaluation (static for their size): the histograms
// and the velocity scales beginSite sets.
Arr2<real, kMaxChan, kMaxTab> gHist;
// This bound keeps the later conversion to int in range.
constexpr real kMaxGrid = 200001.0f;

struct TabScale {
    bool use = false;
    int n = 0;
    real z = 0.0f, d = 0.0f;
};
TabScale gTab[kMaxTab + 1];

real par(int j, int S) { return PARWRK.PLOC(j, S); }

// Grid size M for the width w and step h; 0 when the grid would be too large
// (or the width is not a number).
int gridSize(real w, real h) {
    // The grid covers 1.5 widths on either side of the centre, and an odd M puts one point exactly
    // on it. For w = 1.02 and h = 0.1, 30.6 is cut to 30 and raised to 31, so m0 is 16 and the
    // offsets run from -1.5 to 1.5. Zero width gives M = 1, which keeps 0 free as the failure
    // value.
    const real m = std::fabs(w) * 3.0f / h;
    if (!(m < kMaxGrid)) {
        physMessageOnce("~ERROR~: distribution too wide for its grid");
        return 0;
    }
    int M = int(m);
    if (M % 2 == 0) ++M;
    return M;
}

// Clears the histograms and notes which spectra can be computed.
int beginSite(int S) {
    const int ntab = siteTableCount();
    for (int k = 1; k <= ntab; ++k) {
        TabScale& sp = gTab[k];
        sp.n = siteChannels(k);
        // An unusable scale has its column zeroed in this call, which is why finishSite can skip
        // that spectrum.
        sp.use = sp.n > 0 && siteVelocityScale(k, S, sp.n);
        sp.z = FITTAB.TRHDR(6, k);
        sp.d = FITTAB.TRHDR(7, k);
        for (int i = 1; i <= kMaxChan; ++i) gHist(i, k) = 0.0f;
    }
    return ntab;
}

// A stick of velocity v and weight a·g into the histogram of spectrum k.
void bin(int k, real v, real wt) {
    const TabScale& sp = gTab[k];
    const real x = v / sp.d + sp.z;
    if (!(x >= 0.0f && x < real(sp.n + 1))) return;  // tested before the conversion
    const int j = int(std::floor(x));
    // The weight is shared linearly between neighbours to keep the stick's mean position: x =
    // 10.25 puts 0.75 in channel 10 and 0.25 in channel 11. At either end the share falling
    // outside 1..n is dropped.
    const real f = x - real(j);
    if (j >= 1 && j <= sp.n) gHist(j, k) += (1.0f - f) * wt;
    if (j + 1 >= 1 && j + 1 <= sp.n) gHist(j + 1, k) += f * wt;
}

void finishSite(int S, int ntab, bool ok) {
    for (int k = 1; k <= ntab; ++k) {
        const TabScale& sp = gTab[k];
        if (!sp.use) continue;
        FView1<real> col(&FITTAB.SUBSP(1, k, S), kMaxChan);
        if (!ok) {
            for (int i = 1; i <= sp.n; ++i) col(i) = 0.0f;
            continue;
        }
        SHAPE(sp.n, FView1<const real>(&gHist(1, k), kMaxChan), par(1, S) * 0.5f / std::fabs(sp.d),
              1.0f, col);
        // Scaling to unit area cancels any common factor of the stick weights, so the models need
        // not normalise their distributions. An all-zero column stays zero.
        real sum = 0.0f;
        for (int i = 1; i <= sp.n; ++i) sum += col(i);
        sum = std::fabs(sum);
        if (sum != 0.0f)
            for (int i = 1; i <= sp.n; ++i) col(i) = col(i) / sum;
    }
}
}  // namespace

void ULOLC6(const int4& S) {
    const int ntab = beginSite(S);
    const real h = 0.1f, w = par(3, S), c = par(2, S);
    const int M = gridSize(w, h);
    const int m0 = M / 2 + 1;
    for (int m = 1; m <= M; ++m) {
        const real q = real(m - m0) * h + c;
        // A one-point grid, reached when |w| is below about 0.067, uses a fixed weight and so
        // avoids evaluating the Gaussian at zero width.
        const real g = (M == 1) ? -1.0f : -GAUSSN(q - c, w);
        // The shift follows q itself, not its distance from the centre: with P4 = 0.3, P5 = 0.1
        // and q = 2, delta is 0.5 and the lines lie at -0.5 and 1.5.
        const real delta = q * par(5, S) + par(4, S);
        const real v1 = delta - q / 2.0f, v2 = delta + q / 2.0f;
        const real a2 = par(6, S) * g;
        for (int k = 1; k <= ntab; ++k) {
            if (!gTab[k].use) continue;
            bin(k, v1, g);
            bin(k, v2, a2);
        }
    }
    finishSite(S, ntab, M > 0);
}

void ULOLC7(const int4& S) {
    const int ntab = beginSite(S);
    const real kappa = 6.59053f / 100.0f;  // 6.59053e-2 mm/s per kG
    const real ge = -0.1033f, gg = 0.1812f;
    // One grid step is the excited-state sublevel spacing for 1 kG, about 0.0068 mm/s; z, P2 and
    // P3 are in this same mm/s scale.
    const real e = std::fabs(kappa * ge);
    const real r = std::fabs(gg / ge);
    const real w = par(3, S), c = par(2, S);
    const int M = gridSize(w, e);
    const int m0 = M / 2 + 1;
    const real p8 = par(8, S), p9 = par(9, S);
    for (int m = 1; m <= M; ++m) {
        const real z = real(m - m0) * e + c;
        real g = -1.0f;
        if (M != 1) {
            const real t = 2.0f * (z - c) / w;
            g = -std::exp(-0.6931472f * (t * t));
        }
        const real delta = z * par(5, S) + par(4, S);
        const real eps = z * par(7, S) + par(6, S);
        // Half the ground-state splitting, tied to z by the ratio r of about 1.754.
        const real hz = r * z / 2.0f;
        // With delta and eps zero and z = 1, the lines fall at ±2.377, ±1.377 and ±0.377. A
        // positive eps moves the outer pair up and the inner four down by eps/2; the areas below
        // are in the same order, symmetric about the middle.
        const real v[6] = {delta + eps / 2.0f - 1.5f * z - hz, delta - eps / 2.0f - 0.5f * z - hz,
                           delta - eps / 2.0f + 0.5f * z - hz, delta - eps / 2.0f - 0.5f * z + hz,
                           delta - eps / 2.0f + 0.5f * z + hz, delta + eps / 2.0f + 1.5f * z + hz};
        const real a[6] = {p9 * g, p8 * g, g, g, p8 * g, p9 * g};
        for (int k = 1; k <= ntab; ++k) {
            if (!gTab[k].use) continue;
            for (int l = 0; l < 6; ++l) bin(k, v[l], a[l]);
        }
    }
    finishSite(S, ntab, M > 0);
}
