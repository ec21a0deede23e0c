/*
 * Produces uniform and normal random numbers from one shared state, g_rm. RMARIN_SEED must fill
 * the 97-entry table before RANMAR draws from it. GASDEV turns accepted pairs of uniforms into two
 * deviates, returning one and keeping the other for its next call.
 */
#include "Lib1Dir/ranmar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/farray.h"

namespace {
struct RanmarState {
    Arr1<real, 97> u;
    real c = 0.0f;
    real cd = 0.0f;
    real cm = 0.0f;
    int i97 = 97;
    int j97 = 33;
    bool ready = false;
    bool gauss_waiting = false;
    real gauss_saved = 0.0f;
};
// The generator's state, kept from one call to the next (listed in the map);
// RANMAR_RESET gives the start values, RMARIN seeds it.
RanmarState g_rm;
}  // namespace

// Also drops a waiting normal deviate, which seeding alone leaves in place.
void RANMAR_RESET() { g_rm = RanmarState{}; }

void RMARIN_SEED(int IJ, int KL) {
    if (IJ < 0 || IJ > 31328 || KL < 0 || KL > 30081) {
        std::printf(" The first random number seed must have a value between 0 and 31328\n");
        std::printf(" The second seed must have a value between 0 and 30081\n");
        std::fflush(stdout);
        std::exit(1);
    }
    // Splits the seeds into four small ones: IJ = 1802 and KL = 9373 give 12, 34, 56 and 78.
    int i = ((IJ / 177) % 177) + 2;
    int j = (IJ % 177) + 2;
    int k = ((KL / 169) % 178) + 1;
    int l = KL % 169;
    for (int ii = 1; ii <= 97; ++ii) {
        // Sums 24 bits worth 2^-1 down to 2^-24, so s is exact in a 32-bit real and below 1.
        real s = 0.0f;
        real t = 0.5f;
        for (int jj = 1; jj <= 24; ++jj) {
            int m = (((i * j) % 179) * k) % 179;
            i = j;
            j = k;
            k = m;
            l = (53 * l + 1) % 169;
            if ((l * m) % 64 >= 32) s = s + t;
            t = 0.5f * t;
        }
        g_rm.u(ii) = s;
    }
    g_rm.c = 362436.0f / 16777216.0f;
    g_rm.cd = 7654321.0f / 16777216.0f;
    g_rm.cm = 16777213.0f / 16777216.0f;
    g_rm.i97 = 97;
    g_rm.j97 = 33;
    g_rm.ready = true;
}

// The moduli keep both seeds in range: 10:20:30 gives ij = 37230 % 31313 = 5917.
void RMARIN_CLOCK(int IHOUR, int IMINUT, int ISECND) {
    int ij = (3600 * IHOUR + 60 * IMINUT + ISECND) % 31313;
    int kl = (3600 * ISECND + 60 * IHOUR + IMINUT) % 29297;
    RMARIN_SEED(ij, kl);
}

real RANMAR() {
    if (!g_rm.ready) {
        std::printf(" Call the init routine (RMARIN) before calling RANMAR\n");
        std::fflush(stdout);
        std::exit(1);
    }
    // A negative difference wraps by 1, and the result overwrites its table entry, which makes the
    // table a ring.
    real uni = g_rm.u(g_rm.i97) - g_rm.u(g_rm.j97);
    if (uni < 0.0f) uni = uni + 1.0f;
    g_rm.u(g_rm.i97) = uni;
    g_rm.i97 = g_rm.i97 - 1;
    if (g_rm.i97 == 0) g_rm.i97 = 97;
    g_rm.j97 = g_rm.j97 - 1;
    if (g_rm.j97 == 0) g_rm.j97 = 97;
    g_rm.c = g_rm.c - g_rm.cd;
    if (g_rm.c < 0.0f) g_rm.c = g_rm.c + g_rm.cm;
    uni = uni - g_rm.c;
    if (uni < 0.0f) uni = uni + 1.0f;
    return uni;
}

real GASDEV(int& /*IDUM*/) {
    if (g_rm.gauss_waiting) {
        g_rm.gauss_waiting = false;
        return g_rm.gauss_saved;
    }
    real v1, v2, r;
    // Rejects points outside the unit circle, and r = 0, where the logarithm is not finite.
    do {
        v1 = 2.0f * RANMAR() - 1.0f;
        v2 = 2.0f * RANMAR() - 1.0f;
        r = v1 * v1 + v2 * v2;
    } while (r >= 1.0f || r <= 0.0f);
    real fac = std::sqrt(-2.0f * std::log(r) / r);
    g_rm.gauss_saved = v1 * fac;
    g_rm.gauss_waiting = true;
    return v2 * fac;
}
