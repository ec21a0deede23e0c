// The cost of one evaluation of a fit against the number of spectra fitted
// together (1 to 6, 1024 channels each): one doublet site (model 3) over
// every spectrum, its area and each spectrum's baseline solved linearly
// (2 to 7 columns).  An evaluation is what the optimizer's every call does
// here: the site's subspectra (ULOLOC, its shift moved at every call), the
// areas' scaling (ULOGAR) and the linear sub-fit (LINFIT).  Beside it the same evaluation with the earlier
// solve (bench/earlier_linfit.h: SGELSS from four columns on), and the solve
// alone both ways; the figures per spectrum show how the cost grows, and the
// largest difference of the coefficients between the two solves is printed.
// Medians of alternating rounds with half their spread.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/cpuclock.h"
#include "Lib1Dir/ranmar.h"
#include "bench/earlier_linfit.h"
#include "blocks/fitdata.h"
#include "blocks/fittab.h"
#include "blocks/partab.h"
#include "blocks/shellblk.h"
#include "fitting/cnstrn.h"
#include "fitting/linfit.h"
#include "fitting/store.h"
#include "physics/fftwrk.h"
#include "physics/intfun.h"
#include "physics/uloloc.h"
#include "runtime/fftpack.h"

namespace {
constexpr int kN = 1024;

double msPerCall(int calls, const std::function<void()>& f) {
    f();
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / calls;
}

struct Pair {
    double now, nowHalf, then, thenHalf;
};
Pair alternate(int rounds, int calls, const std::function<void()>& now,
               const std::function<void()>& then) {
    std::vector<double> a, b;
    for (int r = 0; r < rounds; ++r) {
        a.push_back(msPerCall(calls, now));
        b.push_back(msPerCall(calls, then));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], 0.5 * (a.back() - a.front()), b[b.size() / 2],
            0.5 * (b.back() - b.front())};
}

template <int R, int C>
void setPar(ParTable<R, C>& t, int i, int j, real v, real lo, real hi, int kon) {
    t.VAL(i, j) = v;
    t.LOW(i, j) = lo;
    t.UPP(i, j) = hi;
    t.KON(i, j) = kon;
    t.SCALE(i, j) = 1.0f;
    t.NAME(i, j) = "p";
}

// NSPEC spectra of a noisy doublet (shift 0.3, splitting 1.2 + 0.1 k, widths
// 0.3) on baselines 1 + 0.1 k; site 1 with its area free, every baseline free.
void table(int nspec) {
    resetFittab();
    resetPartab();
    resetParwrk();
    resetOptvec();
    FITCTL.MODEL() = 3;
    PARTAB.NGLOB = 1;
    PARTAB.GLOINT(1, 1) = 3;
    PARTAB.GLOINT(2, 1) = 0;
    FITTAB.NTAB = nspec;
    for (int k = 1; k <= nspec; ++k) {
        FITTAB.TIHDR(1, k) = kN;
        FITTAB.TRHDR(6, k) = 512.5f;
        FITTAB.TRHDR(7, k) = 0.01f;
        for (int i = 1; i <= kN; ++i) {
            FITTAB.TMASK(i, k) = true;
            FITTAB.TSIG(i, k) = 0.01f;
            FITTAB.TVEL(i, k) = (real(i) - 512.5f) * 0.01f;
        }
        for (int i = 1; i <= kMaxPts; ++i)
            BLNBAS.BAS(i, k) = (i - 1) / kMaxChan + 1 == k ? 1.0f : 0.0f;
        PARTAB.GAINT(1, k) = 2;
        PARTAB.GAINT(2, k) = 1;
        PARTAB.BLINT(1, k) = 2;
        PARTAB.BLINT(2, k) = 1;
        setPar(PARTAB.GARPAR, 1, k, 1.0f, 0.8f, 1.2f, 0);
        setPar(PARTAB.BASPAR, 1, k, 1.0f + 0.1f * real(k), -1.0f, 3.0f, 100 * k + 1);
    }
    PARTAB.NSUB() = 1;
    PARTAB.LOCINT(1, 1) = 3;
    PARTAB.LOCINT(2, 1) = 4;
    PARTAB.LOCINT(3, 1) = 1;
    const real p[4] = {0.3f, 1.2f, 0.3f, 0.3f};
    for (int i = 1; i <= 4; ++i) setPar(PARTAB.LOCPAR, i, 1, p[i - 1], p[i - 1], p[i - 1], 0);
    setPar(PARTAB.AFRPAR, 1, 1, -0.05f, -100.0f, 100.0f, 101);
    int4 ierr = 0;
    INTFUN(0, ierr);
    for (int i = 1; i <= 4; ++i) PARWRK.PLOC(i, 1) = p[i - 1];
    ULOLOC();
    int idum = 0;
    int m = 0;
    for (int k = 1; k <= nspec; ++k)
        for (int i = 1; i <= kN; ++i) {
            const real y = 1.0f + 0.1f * real(k) - 0.05f * FITTAB.SUBSP(i, k, 1) +
                           0.01f * GASDEV(idum);
            FITTAB.TMEAS(i, k) = FITTAB.TDATA(i, k) = y;
            FITTAB.PACKSG(++m) = 0.01f;
        }
    FITTAB.NPTS = m;
    for (int c = 1; c <= 5; ++c) {
        int4 e = 0;
        cnstrnClass(c, e);
    }
}

// Each evaluation moves the site's shift (as a fit's steps do), so its
// subspectra are computed afresh.
int gStep = 0;

template <class Fn>
void evaluate(Fn linfit) {
    PARWRK.PLOC(1, 1) = 0.3f + 0.0001f * real(++gStep % 16);
    ULOLOC();
    ULOGAR();
    real chi2 = 0.0f;
    linfit(OPTVEC(4).NFREE, OPTVEC(4).XWORK, OPTVEC(5).NFREE, OPTVEC(5).XWORK, fitChannelCounts(),
           FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG, CALBAS, chi2, FITTAB.TMODEL);
}
}  // namespace

int main() {
    PHYCON.PI = std::atan2(0.0f, -1.0f);
    PHYCON.WIDDEF = 0.19f;
    PHYCON.DEGRAD = PHYCON.PI / 180.0f;
    RFFTI(2048, FFTWRK.WSAVE.data());
    FFTWRK.NFFT = 2048;
    RMARIN_SEED(1802, 9373);
    auto today = [] { evaluate(LINFIT); };
    auto before = [] { evaluate(earlier::LINFIT); };
    auto solveNow = [] {
        real chi2 = 0.0f;
        LINFIT(OPTVEC(4).NFREE, OPTVEC(4).XWORK, OPTVEC(5).NFREE, OPTVEC(5).XWORK,
               fitChannelCounts(), FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG, CALBAS, chi2,
               FITTAB.TMODEL);
    };
    auto solveThen = [] {
        real chi2 = 0.0f;
        earlier::LINFIT(OPTVEC(4).NFREE, OPTVEC(4).XWORK, OPTVEC(5).NFREE, OPTVEC(5).XWORK,
                        fitChannelCounts(), FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG, CALBAS, chi2,
                        FITTAB.TMODEL);
    };
    std::printf("One evaluation (site subspectra + linear sub-fit), doublet site, 1024 channels per "
                "spectrum;\nmedians of 9 alternating rounds +- half their spread, ms\n");
    std::printf("  %7s %5s %18s %18s %8s %18s %18s %9s %11s\n", "spectra", "cols", "evaluation",
                "earlier", "ratio", "sub-fit alone", "earlier sub-fit", "/spectrum", "coef. diff.");
    double perOne = 0.0;
    for (int n = 1; n <= 6; ++n) {
        table(n);
        // The coefficients both ways, compared relative to their size.
        solveThen();
        std::vector<real> ref;
        for (int i = 1; i <= OPTVEC(4).NFREE; ++i) ref.push_back(OPTVEC(4).XWORK(i));
        for (int i = 1; i <= OPTVEC(5).NFREE; ++i) ref.push_back(OPTVEC(5).XWORK(i));
        solveNow();
        double worst = 0.0;
        size_t q = 0;
        for (int i = 1; i <= OPTVEC(4).NFREE; ++i, ++q)
            worst = std::max(worst, std::fabs(double(OPTVEC(4).XWORK(i)) - ref[q]) / std::fabs(ref[q]));
        for (int i = 1; i <= OPTVEC(5).NFREE; ++i, ++q)
            worst = std::max(worst, std::fabs(double(OPTVEC(5).XWORK(i)) - ref[q]) / std::fabs(ref[q]));
        const int calls = 40;
        const Pair e = alternate(9, calls, today, before);
        const Pair s = alternate(9, 4 * calls, solveNow, solveThen);
        if (n == 1) perOne = e.now;
        std::printf("  %7d %5d %8.3f +- %-6.3f %8.3f +- %-6.3f %7.2fx %8.3f +- %-6.3f %8.3f +- %-6.3f %9.3f %11.1e\n",
                    n, OPTVEC(4).NFREE + OPTVEC(5).NFREE, e.now, e.nowHalf, e.then, e.thenHalf,
                    e.then / e.now, s.now, s.nowHalf, s.then, s.thenHalf, e.now / n, worst);
    }
    std::printf("  (target: the cost per spectrum about flat from 1 to 6 spectra; one spectrum %.3f ms)\n",
                perOne);
    return 0;
}
