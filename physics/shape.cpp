#include "physics/shape.h"

#include <cmath>
#include <cstring>

#include "physics/fftwrk.h"
#include "physics/physmsg.h"
#include "runtime/fftpack.h"
#include "blocks/shellblk.h"

namespace {
// Scratch of one call (static for their size), except gKern with gKernKey: a
// cache of the last kernel (made the same way for the same key, so it never
// changes a result).
Arr1<real, kMaxFft> gPad;   // padded input and its transform
Arr1<real, kMaxFft> gProd;  // product with the kernel, then the convolution
Arr1<real, kMaxFft> gKern;  // kernel factors at the even positions
// What gKern was made for (N = 0: nothing yet; a NaN width never matches,
// so it is made anew every time).
struct KernKey {
    int n;
    real g, s, pi;
} gKernKey = {0, 0.0f, 0.0f, 0.0f};
Arr1<real, 4096> gFine;     // LNORM: fine-grid sticks
Arr1<real, 4096> gFineOut;  // LNORM: their convolution
Arr1<real, 1024> gModel;    // CALWA: the model line
}  // namespace

void SHAPE(int4 N, FView1<const real> YIN, real G, real S, FView1<real> YOUT) {
    if (N > kMaxFft / 2) {
        physMessage("~INTERNAL ERROR~:  nchan too big in SHAPE");
        return;
    }
    if (N < 1) return;
    const int m = 2 * N;
    if (m != FFTWRK.NFFT) {
        RFFTI(m, FFTWRK.WSAVE.data());
        FFTWRK.NFFT = m;
    }
    // A Lorentzian 1/(x² + S²) depends on S² only: a negative half width
    // (from a negative velocity step) must not turn the kernel into a growth.
    const real s = std::fabs(S);
    const real pi = PHYCON.PI;
    const real rn = real(N);
    // The kernel is made again only when what it depends on changed (the
    // orientation sums of a fit call this with the same widths many times).
    const bool same = gKernKey.n == N && gKernKey.g == G && gKernKey.s == s && gKernKey.pi == pi;
    if (!same) {
        gKernKey = {N, G, s, pi};
        gKern(1) = 1.0f;
        for (int k = 1; k <= N; ++k) {
            const real rk = real(k);
            if (G > 0.0f) {
                gKern(2 * k) = std::exp(-pi * G * rk / rn);
            } else {
                const real gg = pi * G * rk / (2.0f * rn);
                gKern(2 * k) = std::exp(-pi * s * rk / rn - gg * gg);
            }
        }
    }
    std::memcpy(gPad.data(), YIN.data(), sizeof(real) * std::size_t(N));
    std::memset(gPad.data() + N, 0, sizeof(real) * std::size_t(m - N));
    RFFTF(m, gPad.data(), FFTWRK.WSAVE.data());
    gProd(1) = gPad(1) * gKern(1);
    for (int k = 1; k <= N - 1; ++k) {
        gProd(2 * k) = gPad(2 * k) * gKern(2 * k);
        gProd(2 * k + 1) = gPad(2 * k + 1) * gKern(2 * k);
    }
    gProd(m) = gPad(m) * gKern(m);
    RFFTB(m, gProd.data(), FFTWRK.WSAVE.data());
    // Both sums in one loop: two chains of additions that run side by side
    // (each the same additions in the same order as on its own).
    real sin = 0.0f, sout = 0.0f;
    for (int i = 1; i <= N; ++i) {
        sin += YIN(i);
        sout += gProd(i);
    }
    const real f = (sout != 0.0f) ? std::fabs(sin / sout) : 0.0f;
    for (int i = 1; i <= N; ++i) YOUT(i) = f * gProd(i);
}

void LNORM(int4 N, FView1<real> OUT, real POS, real W, real G, real BASE, real AREA) {
    if (N > 1024) {
        physMessage("~INTERNAL ERROR~: nchan too big in LNORM");
        return;
    }
    if (N < 1) return;
    if (W > 0.0f) {
        const real hw = W / 2.0f;
        // The channels side by side, then their sum in channel order.
        real* const out = OUT.data();
        for (int i = 1; i <= N; ++i) {
            const real d = real(i) - POS;
            out[i - 1] = -1.0f / (hw * hw + d * d);
        }
        real t = 0.0f;
        for (int i = 0; i < N; ++i) t -= out[i];
        const real f = (t != 0.0f) ? std::fabs(AREA / t) : 0.0f;
        for (int i = 1; i <= N; ++i) OUT(i) = f * OUT(i) + BASE;
        return;
    }
    const int nf = 4 * N;
    for (int i = 1; i <= nf; ++i) gFine(i) = 0.0f;
    const real x = 4.0f * POS - 3.0f;
    // Only a position whose stick touches fine positions 1..NF is placed; the
    // test comes before the conversion to an integer (NaN and huge values too).
    if (x >= 0.0f && x < real(nf + 1)) {
        const int j = int(std::floor(x));
        const real fr = x - real(j);
        if (j >= 1 && j <= nf) gFine(j) = -(1.0f - fr) * AREA;
        if (j + 1 >= 1 && j + 1 <= nf) gFine(j + 1) = -fr * AREA;
    }
    SHAPE(nf, gFine, 2.0f * W, 2.0f * G, gFineOut);
    real t = 0.0f;
    for (int i = 1; i <= N; ++i) {
        OUT(i) = gFineOut(4 * i - 3);
        t += OUT(i);
    }
    const real f = (t != 0.0f) ? std::fabs(AREA / t) : 0.0f;
    for (int i = 1; i <= N; ++i) OUT(i) = f * OUT(i) + BASE;
}

void CALWA(real POS, int4 N, FView1<const real> Y, real G, real& WIDTH, real& AREA) {
    if (N < 1 || N > 1024) {
        physMessage("~INTERNAL ERROR~: nchan out of range in CALWA");
        return;
    }
    int k0;
    if (!(POS <= real(N)))
        k0 = N;  // also NaN
    else if (!(POS >= 1.0f))
        k0 = 1;
    else
        k0 = int(std::lround(POS));
    if (k0 > N) k0 = N;
    if (k0 < 1) k0 = 1;
    const real h = Y(k0) / 2.0f;
    bool found = false;
    real x = 0.0f;
    // Only a dip has a half-depth crossing; a curve that is not below zero at
    // POS would make the interpolation divide by a zero difference.
    if (Y(k0) < 0.0f) {
        const int jmax = (N - k0 > k0 - 1) ? N - k0 : k0 - 1;
        for (int j = 1; j <= jmax && !found; ++j) {
            const int kl = (k0 - j > 1) ? k0 - j : 1;
            const int kr = (k0 + j < N) ? k0 + j : N;
            if (Y(kl) > h) {
                const real den = Y(kl) - Y(kl + 1);
                if (den != 0.0f) {
                    x = real(kl) + (Y(kl) - h) / den;
                    found = true;
                }
            } else if (Y(kr) > h) {
                const real den = Y(kr) - Y(kr - 1);
                if (den != 0.0f) {
                    x = real(kr) - (Y(kr) - h) / den;
                    found = true;
                }
            }
        }
    }
    if (found) {
        const real w = 2.0f * std::fabs(POS - x);
        WIDTH = (WIDTH < 0.0f) ? -w : w;
    } else {
        WIDTH = 10.0f;
    }
    FView1<real> model(gModel);
    LNORM(N, model, POS, WIDTH, G, 0.0f, 1.0f);
    AREA = (gModel(k0) != 0.0f) ? Y(k0) / gModel(k0) : 0.0f;
}

real VEL2CH(real V, real C0, real STEP) { return V / STEP + C0; }

real GAUSSN(real X, real W) {
    if (W == 0.0f) return (X == 0.0f) ? 1.0f : 0.0f;
    const real t = 2.0f * X / W;
    return std::pow(0.5f, t * t);
}
