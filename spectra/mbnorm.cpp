/*
 * Turns raw values into a baseline-free spectrum and later derives its axis and noise, choosing
 * the rule by the data type in ihdr(10). The two steps meet in the real header: normalising leaves
 * baseline and area in rhdr(3) and rhdr(4), and the noise step uses them to rebuild the counts, so
 * normalisation has to come first for count data.
 */
#include "spectra/mbnorm.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kBaseChans = 10;  // channels at each end that give the baseline

bool isCounts(int4 t) { return t < 1000 && t != 60; }
bool isEnergy(int4 t) { return t >= 4000 && t <= 4999; }
}  // namespace

void MBNORM(int4 N, FView1<real> y, int4 nhdr, FView1<const int4> ihdr, FView1<real> rhdr) {
    if (nhdr < 10) return;
    const int n = std::clamp<int>(N, 0, y.size());
    const int4 t = ihdr(10);
    if (isCounts(t)) {
        const int m = std::min(kBaseChans, n);
        real b = 0.0f;
        if (m > 0) {
            real sum = 0.0f;
            for (int i = 1; i <= m; ++i) {
                sum += y(i);
                // With n = 12 the low group is 1..10 and the high group 12..3, so channels 3..10
                // enter twice and the divisor is still 20.
                sum += y(n + 1 - i);
            }
            b = sum / static_cast<real>(2 * m);
        }
        real s = 0.0f;
        for (int i = 1; i <= n; ++i) {
            y(i) = y(i) - b;
            s += y(i);
        }
        const real a = std::fabs(s);
        rhdr(3) = b;
        rhdr(4) = a;
        // A zero sum leaves y with the baseline removed but undivided. Dividing by the absolute
        // area keeps the sign of y, so dips stay dips.
        if (a > 0.0f)
            for (int i = 1; i <= n; ++i) y(i) = y(i) / a;
    } else if (t == 60) {
        rhdr(4) = 1.0f;
        rhdr(3) = 0.0f;
    } else if (isEnergy(t)) {
        const real b = rhdr(3);
        real s = 0.0f;
        for (int i = 1; i <= n; ++i) {
            y(i) = y(i) - b;
            s += y(i);
        }
        rhdr(4) = s;
    }
}

void CALADJ(int4 nhdr, FView1<const real> rhdr, FView1<const int4> ihdr, int4 N, FView1<real> x,
            FView1<const real> y, FView1<real> sig) {
    if (nhdr < 10) return;
    const int n = std::clamp<int>(N, 0, std::min({x.size(), y.size(), sig.size()}));
    const int4 t = ihdr(10);
    // Type 60 passes this test and ends in the last branch, with velocities but zero noise.
    if (t >= 1000 && !isEnergy(t)) return;
    const real v0 = rhdr(6);
    const real step = rhdr(7);
    for (int i = 1; i <= n; ++i) x(i) = (static_cast<real>(i) - v0) * step;
    if (isEnergy(t)) {
        for (int i = 1; i <= n; ++i) sig(i) = std::sqrt(std::max(y(i), 0.0f));
    } else if (t == 0 && rhdr(4) != 0.0f) {
        // Undoes the scaling of MBNORM: with area 200, baseline 100 and y = 0 the channel held 100
        // counts, so sig = 10 / 200 = 0.05.
        const real area = rhdr(4);
        const real base = rhdr(3);
        const real aabs = std::fabs(area);
        // Poisson noise of the counts; an empty channel (or one below zero)
        // takes the noise of one count, so that no channel of the spectrum
        // drops out of a weighted fit with sigma 0.
        for (int i = 1; i <= n; ++i) {
            const real counts = area * y(i) + base;
            sig(i) = std::sqrt(std::max(counts, 1.0f)) / aabs;
        }
    } else {
        for (int i = 1; i <= n; ++i) sig(i) = 0.0f;
    }
}
