// Line-shape physics benchmark: 57Fe line computations per second with each
// excited-state solver and with LAPACK's CHEEVX doing the same
// diagonalisation, and the time of one orientation sum of a site over the
// full 1860-direction grid into a 1024-channel subspectrum (fresh inputs at
// every sum).  Medians of several rounds with half their spread, in processor
// time of the thread.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/cpuclock.h"
#include "blocks/partab.h"
#include "physics/defgrd.h"
#include "physics/eul2mat.h"
#include "physics/mo57.h"
#include "physics/origrd.h"
#include "physics/smgrid.h"
#include "runtime/lapack.h"
#include "blocks/shellblk.h"

namespace {
// Runs one batch of random inputs through MO57 once per solver setting and through a CHEEVX
// variant of the same steps, then times SMGRID under the same settings. The solver is chosen by
// the global SWITCH.DIAG4, which main sets just before each timed loop. Every loop goes through
// nsPerCall, and summarise reduces the rounds to a median and half spread. The shared PHYCON and
// FITCTL values are set before the first timing, and the grid is built before the SMGRID inputs
// derived from it.
struct Case {
    float v[6], b[3], k[3];
};

std::vector<Case> makeCases(int n) {
    // The fixed seed gives every run the same cases, so timings of different builds compare like
    // with like.
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<Case> c(n);
    for (auto& x : c) {
        const float a = 2.0f * u(rng), b = 2.0f * u(rng);
        x.v[0] = a;
        x.v[1] = b;
        // Keeps the sum of the three diagonal terms at zero: a = 1.5 and b = -0.5 give -1.0 here.
        x.v[2] = -a - b;
        for (int i = 3; i < 6; ++i) x.v[i] = u(rng);
        for (float& y : x.b) y = 400.0f * u(rng);
        for (float& y : x.k) y = u(rng);
    }
    return c;
}

// Volatile, so the compiler must carry out each read and write; the timed results therefore count
// as used and their computation cannot be dropped.
volatile float gSink = 0.0f;

// The same computation as MO57 with the excited-state matrix diagonalised by CHEEVX.
void mo57Cheevx(const Case& c, Lines8& e, Arr1<real, 8>& ti) {
    // Static work space keeps set-up out of the timing, but makes the function unfit for
    // concurrent calls. CHEEVX destroys its input matrix, so a is refilled on every call.
    static Ham4 h;
    static cplx a[16], z[16], work[64];
    static real w[4], rwork[28];
    static int iwork[20], ifail[4];
    static Mat4 zr, zi;
    real eg, u1, u2r, u2i;
    N57G(c.b[0], c.b[1], c.b[2], eg, u1, u2r, u2i);
    N57E(c.b[0], c.b[1], c.b[2], c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], h);
    // Only the lower triangle is copied, matching the 'L' passed to CHEEVX. Storage is by columns
    // from zero, so h(3,2) goes to a[6].
    for (int j = 1; j <= 4; ++j)
        for (int i = j; i <= 4; ++i) a[(i - 1) + 4 * (j - 1)] = cplx(h(i, j, 1), h(i, j, 2));
    int m = 0, info = 0;
    // With range 'A' all four eigenvalues are returned in ascending order, and the value and index
    // limits are ignored. For order 4 LAPACK needs 28 reals in rwork and 20 integers in iwork,
    // exactly the sizes declared above.
    CHEEVX('V', 'A', 'L', 4, a, 4, 0.0f, 0.0f, 1, 4, 0.0f, m, w, z, 4, work, 64, rwork, iwork,
           ifail, info);
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i) {
            zr(i, j) = z[(i - 1) + 4 * (j - 1)].real();
            zi(i, j) = z[(i - 1) + 4 * (j - 1)].imag();
        }
    // Each excited level gives two lines, four places apart: w = 10 with eg = 3 puts 7 in e(l) and
    // 13 in e(l + 4).
    for (int l = 1; l <= 4; ++l) {
        e(l) = w[l - 1] - eg;
        e(l + 4) = w[l - 1] + eg;
    }
    INT57(1, zr, zi, u1, u2r, u2i, c.k[0], c.k[1], c.k[2], kGeoAlong, ti);
}

template <class F>
double nsPerCall(int calls, F&& f) {
    // The index handed to f lets each call pick its own input; the cost of that choice is part of
    // the reported time. The call count must not be zero.
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) f(i);
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
}

// The median of ROUNDS rounds and half their spread (largest - smallest).
struct Timing {
    double median = 0.0, half = 0.0;
};
// Takes a copy, so sorting leaves the caller's rounds in order. The list must not be empty; {5, 3,
// 9} gives median 5 and half spread 3.
Timing summarise(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], 0.5 * (t.back() - t.front())};
}
}  // namespace

int main() {
    // The arctangent of (0, -1) is pi in single precision; DEGRAD below is derived from it, so
    // this comes first.
    PHYCON.PI = std::atan2(0.0f, -1.0f);
    PHYCON.WIDDEF = 0.19f;
    PHYCON.DEGRAD = PHYCON.PI / 180.0f;
    FITCTL.MODEL() = 1;
    // The count is a power of two because the loops wrap their index with a mask of 4095: call
    // 4096 takes case 0 again.
    const auto cases = makeCases(4096);
    const int calls = 100000;
    constexpr int kRounds = 7;
    Lines8 e;
    Arr1<real, 8> ti;

    std::printf("MO57: line energies and intensities of one field and gradient (%d calls)\n",
                calls);
    std::printf("  medians of %d alternating rounds, +- half the spread of the rounds\n", kRounds);
    std::printf("  %-34s %20s %14s\n", "excited-state solver", "ns/call", "calls/s");
    struct Solver {
        int diag4;
        const char* name;
    } solvers[] = {{2, "closed form (DIAG4 = 2)"},
                   {1, "unrolled 4x4 X4CH (DIAG4 = 1)"},
                   {0, "general XCH (DIAG4 = 0)"}};
    std::vector<double> t[4];
    // Each round times all four solvers in turn, so a slow spell of the machine is shared among
    // them rather than falling on one.
    for (int r = 0; r < kRounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            SWITCH.DIAG4 = solvers[k].diag4;
            t[k].push_back(nsPerCall(calls, [&](int i) {
                const Case& c = cases[size_t(i) & 4095];
                MO57(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.b[0], c.b[1], c.b[2],
                     c.k[0], c.k[1], c.k[2], kGeoAlong, e, ti, 1);
                gSink = gSink + ti(1);
            }));
        }
        t[3].push_back(nsPerCall(calls, [&](int i) {
            mo57Cheevx(cases[size_t(i) & 4095], e, ti);
            gSink = gSink + ti(1);
        }));
    }
    Timing m[4];
    for (int k = 0; k < 4; ++k) m[k] = summarise(t[k]);
    for (int k = 0; k < 3; ++k)
        std::printf("  %-34s %10.1f +- %-6.1f %14.0f\n", solvers[k].name, m[k].median, m[k].half,
                    1e9 / m[k].median);
    std::printf("  %-34s %10.1f +- %-6.1f %14.0f\n", "LAPACK CHEEVX (same matrix)", m[3].median,
                m[3].half, 1e9 / m[3].median);
    // These indices rely on the order of the solvers table: entry 0 must stay the closed form,
    // while slot 3 holds CHEEVX.
    const double closedNs = m[0].median, lapackNs = m[3].median;
    std::printf(
        "  closed form: %.2f us per call (target < 1 us), %.1fx faster than CHEEVX (target >= "
        "5x)\n",
        closedNs / 1000.0, lapackNs / closedNs);

    // One site over the full grid: 1860 directions, one state, 1024 channels.
    int4 n = 30, ierr = 0;
    DEFGRD(4, n, 1, 0.0f, ierr);
    Mat3 a, efg;
    MIDENT3(a);
    for (int i = 1; i <= 3; ++i) a(i, i) = -200.0f;
    // The diagonal terms sum to zero: -0.3 - 0.5 + 0.8.
    efg(1, 1) = -0.3f;
    efg(2, 2) = -0.5f;
    efg(3, 3) = 0.8f;
    efg(1, 3) = 0.2f;
    // Sixteen sets of spin vectors in turn, more than the sums keep lines
    // for: every sum is fresh, as in a fit.
    constexpr int kSets = 16;
    std::vector<std::vector<real>> sx(kSets), sy(kSets), sz(kSets);
    std::vector<real> pop(kMaxDir, 1.0f), sub(1024);
    for (int j = 0; j < kSets; ++j) {
        // The scale runs from 1.00 to 1.15 over the sixteen sets, enough to make each set's spin
        // vectors differ.
        const real f = 1.0f + 0.01f * real(j);
        sx[j].assign(kMaxDir, 0.0f);
        sy[j].assign(kMaxDir, 0.0f);
        sz[j].assign(kMaxDir, 0.0f);
        // The grid counts from 1 and the vectors from 0; entries beyond NOR keep their zero.
        for (int k = 1; k <= ORIGRD.NOR; ++k) {
            sx[j][size_t(k - 1)] = 0.5f * f * ORIGRD.DX(k);
            sy[j][size_t(k - 1)] = 0.5f * f * ORIGRD.DY(k);
            sz[j][size_t(k - 1)] = 1.5f * f * ORIGRD.DZ(k);
        }
    }
    Arr1<real, 10> hdr;
    hdr(1) = 40.0f;
    hdr(6) = 512.5f;
    hdr(7) = 0.02f;
    std::printf("\nSMGRID: one site, %d directions, 1 state, 1024 channels, fresh sums (%d input sets in turn)\n",
                int(ORIGRD.NOR), kSets);
    for (const auto& s : solvers) {
        SWITCH.DIAG4 = s.diag4;
        const int reps = 64;
        std::vector<double> ms;
        // Declared outside the rounds so the cycle carries on from one to the next; 64 sums make
        // four full passes over the 16 sets.
        int j = 0;
        for (int r = 0; r < kRounds; ++r)
            ms.push_back(1e-6 * nsPerCall(reps, [&](int) {
                const int q = j++ % kSets;
                SMGRID(1, 1, sx[q].data(), sy[q].data(), sz[q].data(), pop.data(), a, efg, 0.1f,
                       0.25f, kGeoAcross, 1024, 1024, hdr, FView1<real>(sub.data(), 1024));
                gSink = gSink + sub[512];
            }));
        const Timing t = summarise(ms);
        std::printf("  %-34s %9.3f ms +- %.3f per sum (target < 3 ms)\n", s.name, t.median, t.half);
    }
    return 0;
}
