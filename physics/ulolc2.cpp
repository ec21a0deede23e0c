/*
 * Draws plain lines straight into the site's column, spectrum by spectrum, after converting
 * positions and widths from mm/s to channels. Each model first asks siteVelocityScale whether the
 * step can be divided by; on refusal the column is already zeroed and the model moves on.
 */
#include "physics/ulolc2.h"

#include <cmath>

#include "blocks/fitdata.h"
#include "physics/physmsg.h"
#include "physics/shape.h"
#include "physics/uloloc.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

namespace {
Arr1<real, kMaxChan> gWork;  // second line of the doublet (scratch of one call)

FView1<real> column(int k, int S) { return FView1<real>(&FITTAB.SUBSP(1, k, S), kMaxChan); }
real par(int j, int S) { return PARWRK.PLOC(j, S); }
}  // namespace

bool siteVelocityScale(int k, int S, int N) {
    const real z = FITTAB.TRHDR(6, k), d = FITTAB.TRHDR(7, k);
    // A NaN step also compares unequal to zero, so only the isfinite tests keep it out of the
    // divisions that follow.
    if (d != 0.0f && std::isfinite(d) && std::isfinite(z)) return true;
    physMessageOnce("~ERROR~: velocity step is zero or undefined in the header");
    for (int i = 1; i <= N; ++i) FITTAB.SUBSP(i, k, S) = 0.0f;
    return false;
}

void ULOLC2(const int4& S) {
    const int ntab = siteTableCount();
    for (int k = 1; k <= ntab; ++k) {
        const int n = siteChannels(k);
        if (n == 0 || !siteVelocityScale(k, S, n)) continue;
        const real z = FITTAB.TRHDR(6, k), d = FITTAB.TRHDR(7, k), ad = std::fabs(d);
        const real pos = VEL2CH(par(1, S), z, d);
        LNORM(n, column(k, S), pos, par(2, S) / ad, PHYCON.WIDDEF / ad, 0.0f, 1.0f);
    }
}

void ULOLC3(const int4& S) {
    const int ntab = siteTableCount();
    for (int k = 1; k <= ntab; ++k) {
        const int n = siteChannels(k);
        if (n == 0 || !siteVelocityScale(k, S, n)) continue;
        const real z = FITTAB.TRHDR(6, k), d = FITTAB.TRHDR(7, k), ad = std::fabs(d);
        const real c = VEL2CH(par(1, S), z, d);
        // The splitting keeps the sign of the step, unlike the widths, so P3 stays with the line
        // at the lower velocity for positive P2. With P2 = 1 and a step of -0.05, q is -20 and
        // that line lies at c + 10, which is P1 - 0.5 mm/s.
        const real q = par(2, S) / d;
        const real g = PHYCON.WIDDEF / ad;
        FView1<real> col = column(k, S);
        LNORM(n, col, c - q / 2.0f, par(3, S) / ad, g, 0.0f, 0.5f);
        LNORM(n, gWork, c + q / 2.0f, par(4, S) / ad, g, 0.0f, 0.5f);
        for (int i = 1; i <= n; ++i) col(i) = col(i) + gWork(i);
    }
}

void ULOLC8(const int4& S) {
    const int ntab = siteTableCount();
    for (int k = 1; k <= ntab; ++k) {
        const int n = siteChannels(k);
        if (n == 0 || !siteVelocityScale(k, S, n)) continue;
        const real z = FITTAB.TRHDR(6, k), d = FITTAB.TRHDR(7, k);
        const real x0 = VEL2CH(par(1, S), z, d);
        const real w = par(2, S) / std::fabs(d);
        // The factor is -4 ln 2, which puts half depth at w/2: for w = 10 and x = 5 the exponent
        // is -0.693 and the value -0.5.
        const real c = -2.7725887f / (w * w);
        FView1<real> col = column(k, S);
        real sum = 0.0f;
        for (int i = 1; i <= n; ++i) {
            const real x = real(i) - x0;
            col(i) = -std::exp(c * (x * x));
            // With zero width, a channel exactly at x0 yields infinity times zero, and the sum
            // carries that NaN to the test below.
            sum += col(i);
        }
        // No width (c infinite) or no value left inside the channels: zero area.
        if (!(sum != 0.0f) || !std::isfinite(sum)) {
            physMessageOnce("Area of Gaussian = 0 in subroutine ULOCL7.");
            for (int i = 1; i <= n; ++i) col(i) = 0.0f;
            continue;
        }
        // Dividing by the magnitude keeps the sign, so the line remains a dip with channel sum -1.
        const real a = std::fabs(sum);
        for (int i = 1; i <= n; ++i) col(i) = col(i) / a;
    }
}
