/*
 * Fills the caller's two work arrays with starting settings and supplies the machine constants
 * they are built from. IVSET checks the kind and both array lengths, has V7DFL write the real
 * settings, then writes the integer ones. The tolerances follow from R7MDC, which takes its three
 * base values from R1MACH. The only state kept here is those cached constants; a refusal is
 * reported through IV(1).
 */
#include "Lib1Dir/ivset.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {
// Both tables are indexed by ALG and give the least length accepted; entry 0 is filler, since
// IVSET refuses ALG = 0 before reading them.
constexpr int kFixedIv[5] = {0, 82, 59, 103, 103};
constexpr int kFixedV[5] = {0, 98, 71, 101, 85};
}  // namespace

int I1MACH(int I) {
    static const int table[17] = {0,          1, 2,  2,    2,   32, 1,     2,   31,
                                  2147483647, 2, 24, -125, 128, 53, -1021, 1024};
    if (I < 1 || I > 16) {
        std::printf(" I1MACH - I OUT OF BOUNDS%10d\n", I);
        std::fflush(stdout);
        std::exit(1);
    }
    return table[I];
}

real R1MACH(int I) {
    switch (I) {
        case 1:
            return std::numeric_limits<real>::min();
        case 2:
            return std::numeric_limits<real>::max();
        case 3:
            return std::ldexp(1.0f, -24);
        case 4:
            return std::ldexp(1.0f, -23);
        case 5:
            return 0.30103f;
        default:
            break;
    }
    std::printf(" R1MACH - I OUT OF BOUNDS%10d\n", I);
    std::fflush(stdout);
    std::exit(1);
}

int I7MDCN(int K) {
    static const int map[4] = {0, 2, 4, 1};
    // Any K outside 1..3 falls to the last entry, so K = 7 gives I1MACH(1).
    return I1MACH(map[(K >= 1 && K <= 3) ? K : 3]);
}

real R7MDC(int K) {
    static const real tiny = R1MACH(1);
    static const real eps = R1MACH(4);
    static const real big = R1MACH(2);
    switch (K) {
        case 1:
            return tiny;
        case 2:
            // Mathematically this is sqrt(tiny): scaling by 256 = 16 * 16 before the root is
            // undone by the division.
            return std::sqrt(256.0f * tiny) / 16.0f;
        case 3:
            return eps;
        case 4:
            return std::sqrt(eps);
        case 5:
            return std::sqrt(big / 256.0f) * 16.0f;
        case 6:
            return big;
        default:
            return tiny;
    }
}

void V7DFL(int ALG, int LV, RVec V) {
    (void)LV;
    const real machep = R7MDC(3);
    real afctol = 1.0e-20f;
    // With epsilon 2^-23, about 1.2e-7, the square is used and the tolerance becomes about
    // 1.4e-14.
    if (machep > 1.0e-10f) afctol = machep * machep;
    V(AFCTOL) = afctol;
    const real sqteps = R7MDC(4);
    const real mepcrt = std::pow(machep, 1.0f / 3.0f);
    V(RFCTOL) = std::max(1.0e-10f, mepcrt * mepcrt);
    V(SCTOL) = V(RFCTOL);
    V(XCTOL) = sqteps;
    V(XFTOL) = 100.0f * machep;
    V(EPSLON) = 0.1f;
    V(PHMNFC) = -0.1f;
    V(PHMXFC) = 0.1f;
    V(DECFAC) = 0.5f;
    V(INCFAC) = 2.0f;
    V(RDFCMN) = 0.1f;
    V(RDFCMX) = 4.0f;
    V(TUNER1) = 0.1f;
    V(TUNER2) = 1.0e-4f;
    V(TUNER3) = 0.75f;
    V(TUNER4) = 0.5f;
    V(TUNER5) = 0.75f;
    V(LMAX0) = 1.0f;
    V(LMAXS) = 1.0f;
    V(DTINIT) = 1.0e-6f;
    V(D0INIT) = 1.0f;
    V(DFAC) = 0.6f;
    // The two kinds share subscripts, for instance ETA0 and DLTFDC are both 42, so only one branch
    // may write.
    if (ALG == 1) {
        V(COSMIN) = std::max(1.0e-6f, 100.0f * machep);
        V(DINIT) = 0.0f;
        V(DELTA0) = sqteps;
        V(DLTFDC) = mepcrt;
        V(DLTFDJ) = sqteps;
        V(FUZZ) = 1.5f;
        V(HUBERC) = 0.7f;
        V(RLIMIT) = R7MDC(5);
        V(RSPTOL) = 1.0e-3f;
        V(SIGMIN) = 1.0e-4f;
    } else {
        V(BIAS) = 0.8f;
        V(DINIT) = -1.0f;
        V(ETA0) = 1000.0f * machep;
    }
}

void IVSET(int ALG, IVec IV, int LIV, int LV, RVec V) {
    // These two stores come before the length checks, so each has its own guard; IV(1) is written
    // unguarded and needs LIV of at least 1.
    if (LIV >= PUNIT) IV(PUNIT) = I7MDCN(1);
    if (LIV >= ALGUSE) IV(ALGUSE) = ALG;
    if (ALG < 1 || ALG > 4) {
        IV(1) = 67;
        return;
    }
    const int miv = kFixedIv[ALG];
    if (LIV < miv) {
        IV(1) = 15;
        return;
    }
    const int mv = kFixedV[ALG];
    if (LV < mv) {
        IV(1) = 16;
        return;
    }
    const int kind = (ALG == 1 || ALG == 3) ? 1 : 2;
    V7DFL(kind, LV, V);
    IV(1) = 12;
    if (ALG > 2) IV(VARFLG) = 1;
    IV(IVSHRT) = 0;
    IV(VSHRT) = 0;
    IV(IVUSED) = miv;
    IV(VUSED) = mv;
    // The factor's storage starts right behind the fixed area: 72 in V for ALG = 2, with PRMLOC at
    // 60.
    IV(LLOC) = mv + 1;
    IV(PRMLOC) = miv + 1;
    IV(FEVLIM) = 200;
    IV(ITLIM) = 150;
    IV(SUMFRQ) = 1;
    IV(PARLST) = 1;
    IV(SOLLST) = 1;
    IV(STALST) = 1;
    IV(X0LST) = 1;
    if (kind == 1) {
        IV(COVLST) = 3;
        IV(COVASK) = 1;
        IV(DTYPE) = 1;
        IV(HCLOC) = 0;
        IV(CHLERR) = 0;
        IV(INITS) = 0;
        IV(PIVLOC) = 0;
        IV(NVDFLT) = 32;
        IV(VSVLOC) = (ALG > 2) ? 61 : 58;
        IV(VPSAVE) = IV(VSVLOC) + 9;
        IV(QRKIND) = 1;
        IV(RDASK) = 3;
        IV(RMTLOC) = 0;
    } else {
        IV(DTYPE) = 0;
        IV(INITH) = 1;
        IV(NFCOVM) = 0;
        IV(NGCOVM) = 0;
        IV(NVDFLT) = 25;
        IV(VPSAVE) = (ALG > 2) ? 61 : 47;
    }
}
