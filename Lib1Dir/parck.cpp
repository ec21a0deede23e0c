/*
 * Vets the settings and array sizes that a driver hands to the optimizer and answers through
 * IV(1), a state code on entry and a refusal code after a failed check. Control passes a fixed
 * order of guards: kind, array lengths, N, tunable values, scale vector. The limits come from
 * boundTable and the printed reals from optFmtE. The block at IV(VPSAVE) holds the defaults or the
 * values last listed, so that a later call can print just what changed.
 */
#include "Lib1Dir/parck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Smallest LIV by ALG 1..4; slot 0 is filler because PARCK indexes with ALG itself.
constexpr int kFixedIv[5] = {0, 82, 59, 103, 103};
// Count of tunable V values by kind: 32 for kind 1, 25 for kind 2.
constexpr int kNumDefaults[3] = {0, 32, 25};
// Row i names row i of Bounds, so the two tables must be changed together.
const char* const kNames[35] = {
    "",         "EPSLON..", "PHMNFC..", "PHMXFC..", "DECFAC..", "INCFAC..", "RDFCMN..",
    "RDFCMX..", "TUNER1..", "TUNER2..", "TUNER3..", "TUNER4..", "TUNER5..", "AFCTOL..",
    "RFCTOL..", "XCTOL...", "XFTOL...", "LMAX0...", "LMAXS...", "SCTOL...", "DINIT...",
    "DTINIT..", "D0INIT..", "DFAC....", "DLTFDC..", "DLTFDJ..", "DELTA0..", "FUZZ....",
    "RLIMIT..", "COSMIN..", "HUBERC..", "RSPTOL..", "SIGMIN..", "ETA0....", "BIAS...."};

// Both limits are inclusive; row 0 is filler.
struct Bounds {
    real lo[35];
    real hi[35];
};

// Bound table of the tunable parameters, rows 1..34, with the machine
// constants filled in once.
const Bounds& boundTable() {
    static const Bounds b = [] {
        const real machep = R7MDC(3);
        const real tiny = R7MDC(1);
        const real big = R7MDC(6);
        Bounds t{};
        const real lo[35] = {0.0f,  0.001f,  -0.99f, 0.001f, 0.01f, 1.2f,   0.01f,  1.2f,   0.0f,
                             0.0f,  0.001f,  -1.0f,  machep, 0.0f,  machep, 0.0f,   0.0f,   tiny,
                             tiny,  0.0f,    -10.0f, 0.0f,   0.0f,  0.0f,   machep, machep, machep,
                             1.01f, 1.0e10f, machep, 0.0f,   0.0f,  0.0f,   machep, 0.0f};
        const real hi[35] = {0.0f,    0.9f,     -0.001f, 10.0f, 0.8f, 100.0f, 0.8f, 100.0f, 0.5f,
                             0.5f,    1.0f,     1.0f,    big,   big,  0.1f,   1.0f, 1.0f,   big,
                             big,     1.0f,     big,     big,   big,  1.0f,   1.0f, 1.0f,   1.0f,
                             1.0e10f, R7MDC(5), 1.0f,    big,   1.0f, 1.0f,   1.0f, 1.0f};
        for (int i = 0; i < 35; ++i) {
            t.lo[i] = lo[i];
            t.hi[i] = hi[i];
        }
        return t;
    }();
    return b;
}
}  // namespace

// Any nonzero unit maps to standard output.
std::FILE* optPrintStream(int unit) { return unit == 0 ? nullptr : stdout; }

// Takes d significant digits from the C form and moves the point one place left. With w = 11 and d
// = 3, 123.456 is first 1.23E+02, gives digits 123 and exponent 3, and ends as 0.123E+03 behind
// two blanks. The buffer out needs w + 1 characters.
void optFmtE(char* out, int w, int d, real x) {
    char body[64];
    if (!std::isfinite(x)) {
        std::snprintf(body, sizeof body, "%s",
                      std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity"));
    } else if (x == 0.0f) {
        std::snprintf(body, sizeof body, "0.%0*dE+00", d, 0);
    } else {
        char tmp[64];
        // Rounding happens here, so a carry already shows in the exponent: 9.996 with d = 3 gives
        // 1.00E+01 and then 0.100E+02.
        std::snprintf(tmp, sizeof tmp, "%.*E", d - 1, static_cast<double>(std::abs(x)));
        // tmp = "m.mmmE+ee": digits and exponent
        char digits[40];
        int nd = 0;
        const char* p = tmp;
        for (; *p && *p != 'E'; ++p)
            if (*p >= '0' && *p <= '9') digits[nd++] = *p;
        digits[nd] = '\0';
        int e = std::atoi(p + 1) + 1;
        std::snprintf(body, sizeof body, "%s0.%sE%c%02d", x < 0 ? "-" : "", digits,
                      e < 0 ? '-' : '+', std::abs(e));
    }
    int len = static_cast<int>(std::strlen(body));
    // Text too wide for the field becomes w asterisks, as in Fortran.
    if (len > w) {
        for (int i = 0; i < w; ++i) out[i] = '*';
        out[w] = '\0';
        return;
    }
    std::snprintf(out, static_cast<std::size_t>(w) + 1, "%*s", w, body);
}

void PARCK(int ALG, RVec D, IVec IV, int LIV, int LV, int N, RVec V) {
    // IV(PUNIT) can be read only if the array reaches that far; with a shorter IV the checks run
    // silently.
    const int pu = (LIV >= PUNIT) ? IV(PUNIT) : 0;
    std::FILE* out = optPrintStream(pu);
    if (LIV >= ALGUSE && ALG != IV(ALGUSE)) {
        if (out)
            std::fprintf(out, "\n THE FIRST PARAMETER TO  IVSET SHOULD BE%3d RATHER THAN%3d\n", ALG,
                         IV(ALGUSE));
        IV(1) = 67;
        return;
    }
    if (ALG < 1 || ALG > 4) {
        if (out) std::fprintf(out, "\n /// ALG =%5d MUST BE 1 2, 3, OR 4\n", ALG);
        IV(1) = 67;
        return;
    }
    const int kind = (ALG == 1 || ALG == 3) ? 1 : 2;
    const int miv = kFixedIv[ALG];
    // A caller still holding 15 gets just the fixed minimum for its ALG, and IV(1) stays 15.
    if (IV(1) == 15) {
        if (out)
            std::fprintf(
                out, "\n /// LIV =%5d MUST BE AT LEAST%5d\n TO COMPUTE TRUE MIN. LIV AND MIN. LV\n",
                LIV, miv);
        if (LIV >= IVUSED) IV(IVUSED) = miv;
        if (LIV >= VUSED) IV(VUSED) = 0;
        return;
    }
    if (IV(1) == 0) {
        IVSET(ALG, IV, LIV, LV, V);
        if (IV(1) != 12) return;
    }
    // Read after IVSET, so a start with 0 goes on from here as 12.
    const int iv1 = IV(1);
    if (iv1 == 12 || iv1 == 13) {
        // miv1 covers the integers before the driver's own block at IV(PRMLOC); miv2 adds the
        // length requested in IV(IVSHRT).
        int miv1 = miv;
        if (LIV >= PRMLOC) miv1 = std::max(miv1, IV(PRMLOC) - 1);
        int miv2 = miv1 + std::max(IV(IVSHRT), 0);
        if (LIV >= IVUSED) IV(IVUSED) = miv2;
        if (LIV < miv1) {
            if (out) std::fprintf(out, "\n /// LIV =%5d MUST BE AT LEAST%5d\n", LIV, miv2);
            IV(1) = 15;
            return;
        }
        // The request is consumed once it is counted, as is IV(VSHRT) below, so a driver that adds
        // its storage again on a repeated call does not count it twice.
        IV(IVSHRT) = 0;
        IV(VUSED) = std::max(IV(VSHRT), 0) + IV(LLOC) - 1;
        IV(VSHRT) = 0;
        if (LIV < miv2) {
            if (out) std::fprintf(out, "\n /// LIV =%5d MUST BE AT LEAST%5d\n", LIV, miv2);
            IV(1) = 15;
            // Both shortages are printed, but 16 replaces 15 when V is short as well.
            if (LV < IV(VUSED)) {
                if (out) std::fprintf(out, "\n /// LV =%5d MUST BE AT LEAST%5d\n", LV, IV(VUSED));
                IV(1) = 16;
            }
            return;
        }
        if (LV < IV(VUSED)) {
            if (out) std::fprintf(out, "\n /// LV =%5d MUST BE AT LEAST%5d\n", LV, IV(VUSED));
            IV(1) = 16;
            return;
        }
    }
    bool fresh = false;
    if (iv1 >= 12 && iv1 <= 14) {
        if (N < 1) {
            if (out) std::fprintf(out, "\n /// BAD%s =%5d\n", "P", N);
            IV(1) = 81;
            return;
        }
        // State 14 means an earlier call assigned the storage, so the free pointers are kept.
        // State 13 asks for the assignment alone and leaves before the value checks.
        if (iv1 != 14) {
            IV(IVFREE) = IV(PRMLOC);
            IV(VFREE) = IV(LLOC);
        }
        if (iv1 == 13) return;
        // The view starts 18 places early so that its position 19 is V(IV(VPSAVE)), matching the
        // place of the first tunable value in V itself.
        RVec save = vsub(V, IV(VPSAVE) - 18, 18 + kNumDefaults[kind]);
        V7DFL(kind, LV - IV(VPSAVE) + 19, save);
        IV(OLDTYP) = 2 - kind;
        IV(PREVN) = N;
        fresh = true;
    } else {
        // The storage was laid out for the earlier N, so a changed N cannot go on.
        if (N != IV(PREVN)) {
            if (out) std::fprintf(out, "\n /// %s CHANGED FROM %5d TO %5d\n", "P", IV(PREVN), N);
            IV(1) = 17;
            return;
        }
        if (iv1 < 1 || iv1 > 11) {
            if (out) std::fprintf(out, "\n ///  IV(1) =%5d SHOULD BE BETWEEN 0 AND 14.\n", iv1);
            IV(1) = 80;
            return;
        }
    }
    const Bounds& bt = boundTable();
    // Remembers the last failed check, so that the loops can print all failures before returning.
    int pending = 0;
    const int ndf = kNumDefaults[kind];
    for (int m = 1; m <= ndf; ++m) {
        int sub = 18 + m;
        // Kind 2 skips rows 24..32: m = 24 checks V(42) against row 33, and m = 25 checks V(43)
        // against row 34.
        int row = (kind == 2 && m > 23) ? m + 9 : m;
        real vk = V(sub);
        // The negated range test makes a NaN count as out of bounds.
        if (!(vk >= bt.lo[row] && vk <= bt.hi[row])) {
            pending = sub;
            if (out) {
                char a[16], b[16], c[16];
                optFmtE(a, 11, 3, vk);
                optFmtE(b, 11, 3, bt.lo[row]);
                optFmtE(c, 11, 3, bt.hi[row]);
                std::fprintf(out, "\n ///  %s.. V(%2d) =%s SHOULD BE BETWEEN%s AND%s\n",
                             kNames[row], sub, a, b, c);
            }
        }
    }
    if (IV(NVDFLT) != ndf) {
        if (out) std::fprintf(out, "\n IV(NVDFLT) =%5d RATHER THAN %5d\n", IV(NVDFLT), ndf);
        IV(1) = 51;
        return;
    }
    // On a fresh start a positive DTYPE or DINIT waives the check of D. Otherwise a bad entry
    // replaces an earlier range code with 18.
    if (!(fresh && (IV(DTYPE) > 0 || V(DINIT) > 0.0f))) {
        for (int i = 1; i <= N; ++i) {
            if (D(i) > 0.0f) continue;
            if (out) {
                char a[16];
                optFmtE(a, 11, 3, D(i));
                std::fprintf(out, "\n ///  D(%3d) =%s SHOULD BE POSITIVE\n", i, a);
            }
            pending = 18;
        }
    }
    if (pending != 0) {
        IV(1) = pending;
        return;
    }
    // A silent call leaves before the saved copy is refreshed, so its changes are still listed by
    // a later call that prints.
    if (out == nullptr || IV(PARLST) == 0) return;
    bool heading = false;
    if (fresh && IV(INITS) != kind - 1) {
        heading = true;
        std::fprintf(out, "\n NONDEFAULT VALUES....\n INIT%s..... IV(25) =%3d\n",
                     kind == 1 ? "S" : "H", IV(INITS));
    }
    if (IV(DTYPE) != IV(OLDTYP)) {
        if (!heading) std::fprintf(out, "\n NONDEFAULT VALUES....\n");
        heading = true;
        std::fprintf(out, " DTYPE..... IV(16) =%3d\n", IV(DTYPE));
    }
    bool vhead = false;
    for (int m = 1; m <= ndf; ++m) {
        int sub = 18 + m;
        int row = (kind == 2 && m > 23) ? m + 9 : m;
        if (V(sub) == V(IV(VPSAVE) + m - 1)) continue;
        if (!vhead) std::fprintf(out, "\n %sALUES....\n", fresh ? "NONDEFAULT V" : "---CHANGED V");
        vhead = true;
        char a[24];
        optFmtE(a, 15, 7, V(sub));
        std::fprintf(out, "\n %s.. V(%2d) =%s\n", kNames[row], sub, a);
    }
    // The current settings become the baseline for the next listing.
    IV(OLDTYP) = IV(DTYPE);
    V7CPY(IV(NVDFLT), vsub(V, IV(VPSAVE), IV(NVDFLT)), vsub(V, EPSLON, IV(NVDFLT)));
}
