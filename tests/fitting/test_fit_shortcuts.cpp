// The end check's shortcuts, swept at their edges.  Where the least-squares
// driver's run from a standing end converged in a wide valley, the check
// takes the Gauss-Newton estimate from the driver's own first Jacobian and
// makes no central one; at a limit that Levenberg-Marquardt used up, the
// residuals of its last Jacobian stand for the end's own where it was
// formed at the best point.  Neither may change a verdict: an end without a
// label lies within a unit of the minimum a descent from it reaches, a
// labelled one more than 0.05 above it.  Each case counts what the
// shortcuts saved (FITENG.SAVED), so a sweep that no longer reaches them
// fails too.
//
// Levels driven directly: the global-area level (3) as the outermost level
// on designed residuals whose minimum is known exactly (1000, the sum of
// 1000 unit residuals; the designed ones vanish there), drawn from a seeded
// generator: valleys whose smallest scaled eigenvalue lies about the wide
// valley's bound or well inside a narrow valley, straight or bent, the
// parameters on scales from 1e-6 to 1e6 and of stiffnesses 1e4 apart (one
// nearly unfelt), minima and starts on bounds, every method, limits that
// stop Levenberg-Marquardt in its first or second step, and the default.
// Drawn fit problems (tests/fitting/fitacc.py) whose ends lie at the same
// edges, judged by scipy's descent from each end.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"
#include "fitting/calopt.h"
#include "fitting/fiteng.h"

namespace {
constexpr int kMaxN = 4;
constexpr int kDesigned = 4;
constexpr int kM = kDesigned + 1000;

// The designed problem: u_j = (x_j - min_j) / scale_j; residuals
// k0 (u1 + c u2 + bend u2^2), k0 s u2 (c^2 + s^2 = 1: the scaled Hessian of
// u1, u2 at the minimum has the smallest eigenvalue 1 - |c|), k3 u3, k4 u4,
// and 1000 ones.  Zero only at u = 0, so the minimum is 1000 in any box
// holding it, and a descent reaches it from anywhere where the box holds
// the floor u1 = -c u2 - bend u2^2 (one connected valley); a bound through
// the minimum can cut a bent floor, leaving other minima of the box
// (designedDescentGain tells them).
struct Designed {
    int n = 2;
    double k0 = 1.0, c = 0.0, s = 1.0, bend = 0.0, k3 = 1.0, k4 = 1.0;
    double scale[kMaxN] = {1.0, 1.0, 1.0, 1.0}, min[kMaxN] = {0.0, 0.0, 0.0, 0.0};
};
Designed gD;

void designedRes(const real* x, FView1<real> r) {
    double u[kMaxN] = {0.0, 0.0, 0.0, 0.0};
    for (int j = 0; j < gD.n; ++j) u[j] = (double(x[j]) - gD.min[j]) / gD.scale[j];
    r(1) = real(gD.k0 * (u[0] + gD.c * u[1] + gD.bend * u[1] * u[1]));
    r(2) = real(gD.k0 * gD.s * u[1]);
    r(3) = real(gD.k3 * u[2]);
    r(4) = real(gD.k4 * u[3]);
    for (int i = kDesigned + 1; i <= kM; ++i) r(i) = 1.0f;
}
// As a level objective does: counts, keeps the best value and point, sets
// the limit status.
void note(const real* x, FView1<const real> r) {
    double f = 0.0;
    for (int i = 1; i <= kM; ++i) f += double(r(i)) * double(r(i));
    ++PARWRK.NEVGA;
    if (real(f) < PARWRK.BSTGA) {
        PARWRK.BSTGA = real(f);
        for (int j = 1; j <= gD.n; ++j) BSTVEC.PBEST(j, 3, 3) = x[j - 1];
    }
    if (PARWRK.NEVGA >= FITCTL(kFcEvalArea) && FITSTA.FITSTA < 2) FITSTA.FITSTA = kFsLimit;
}
void des1(FView1<real> X, int, FView1<const real>, FView1<const real>, real& F) {
    Arr1<real, kM> r;
    designedRes(X.data(), FView1<real>(r));
    note(X.data(), FView1<const real>(r));
    double f = 0.0;
    for (int i = 1; i <= kM; ++i) f += double(r(i)) * double(r(i));
    F = real(f);
}
void des2(int M, int, real* X, real* FVEC, int& IFLAG) {
    designedRes(X, FView1<real>(FVEC, M));
    note(X, FView1<const real>(FVEC, M));
    if (FITSTA.FITSTA != 0) IFLAG = -1;
}
void des5(int M, int, FView1<real> X, int&, FView1<real> R, FView1<int4>, FView1<real>, void*) {
    designedRes(X.data(), R);
    note(X.data(), FView1<const real>(R.data(), M));
}
struct Tally {
    int bare = 0, labelled = 0, wideSaved = 0, lmSaved = 0, wideCases = 0, lmCases = 0;
    int boxMinima = 0;  // unlabelled ends above the minimum from which no descent goes down
};

// What a descent from X (the box LO..HI) gains in the designed problem:
// projected Levenberg-Marquardt in double precision on u, with the exact
// Jacobian (a parameter on a bound that the gradient pushes out of the box
// is held).  The floor is one connected valley only where the box holds
// it: with a bend, a bound through the minimum can cut it, leaving a
// minimum of the box (a corner, or a point on the cut floor) from which
// no descent reaches 1000.
double designedDescentGain(const Designed& d, const real* x, const real* lo, const real* hi) {
    const int n = d.n;
    double u[kMaxN] = {}, ul[kMaxN] = {}, uh[kMaxN] = {};
    for (int j = 0; j < n; ++j) {
        u[j] = (double(x[j]) - d.min[j]) / d.scale[j];
        ul[j] = (double(lo[j]) - d.min[j]) / d.scale[j];
        uh[j] = (double(hi[j]) - d.min[j]) / d.scale[j];
    }
    // the designed residuals and their Jacobian (rows r1..r4, columns u1..un)
    const auto eval = [&](const double* v, double* r, double (*J)[kMaxN]) {
        r[0] = d.k0 * (v[0] + d.c * v[1] + d.bend * v[1] * v[1]);
        r[1] = d.k0 * d.s * v[1];
        r[2] = n > 2 ? d.k3 * v[2] : 0.0;
        r[3] = n > 3 ? d.k4 * v[3] : 0.0;
        double f = 0.0;
        for (int i = 0; i < 4; ++i) f += r[i] * r[i];
        if (J != nullptr) {
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < kMaxN; ++j) J[i][j] = 0.0;
            J[0][0] = d.k0;
            J[0][1] = d.k0 * (d.c + 2.0 * d.bend * v[1]);
            J[1][1] = d.k0 * d.s;
            J[2][2] = d.k3;
            J[3][3] = d.k4;
        }
        return f;
    };
    double r[4], J[4][kMaxN];
    const double f0 = eval(u, r, nullptr);
    double f = f0, mu = 1e-3;
    for (int it = 0; it < 2000 && mu < 1e20; ++it) {
        eval(u, r, J);
        double g[kMaxN] = {}, H[kMaxN][kMaxN] = {};
        for (int a = 0; a < n; ++a) {
            for (int i = 0; i < 4; ++i) g[a] += J[i][a] * r[i];
            for (int b = 0; b < n; ++b)
                for (int i = 0; i < 4; ++i) H[a][b] += J[i][a] * J[i][b];
        }
        bool held[kMaxN] = {};
        for (int a = 0; a < n; ++a)
            held[a] = (u[a] <= ul[a] && g[a] > 0.0) || (u[a] >= uh[a] && g[a] < 0.0);
        // (H + mu diag H) du = -g over the parameters not held (Gauss-Jordan)
        double A[kMaxN][kMaxN + 1] = {};
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) A[a][b] = held[a] || held[b] ? double(a == b) : H[a][b];
            if (!held[a]) A[a][a] += mu * H[a][a];
            A[a][n] = held[a] ? 0.0 : -g[a];
        }
        bool singular = false;
        for (int p = 0; p < n && !singular; ++p) {
            int big = p;
            for (int a = p + 1; a < n; ++a)
                if (std::fabs(A[a][p]) > std::fabs(A[big][p])) big = a;
            std::swap(A[p], A[big]);
            if (!(std::fabs(A[p][p]) > 0.0)) singular = true;
            for (int a = 0; a < n && !singular; ++a) {
                if (a == p) continue;
                const double q = A[a][p] / A[p][p];
                for (int b = p; b <= n; ++b) A[a][b] -= q * A[p][b];
            }
        }
        if (singular) break;
        double ut[kMaxN];
        for (int a = 0; a < n; ++a) ut[a] = std::clamp(u[a] + A[a][n] / A[a][a], ul[a], uh[a]);
        const double ft = eval(ut, r, nullptr);
        if (ft < f) {
            const double before = f;
            f = ft;
            std::copy(ut, ut + n, u);
            mu = std::max(mu / 3.0, 1e-12);
            if (before - f < 1e-13 * (1.0 + f)) break;
        } else {
            mu *= 4.0;
        }
    }
    return f0 - f;
}

// Draws DRAWS designed problems from the seeded generator, the smallest
// scaled eigenvalue from LAMS (bent valleys only where it is at least
// BENT_FROM), fits each where ONLY is empty or holds the draw, and checks
// the property.
void sweep(const std::vector<double>& lams, double bentFrom, int draws,
           const std::vector<int>& only, Tally& t) {
    std::mt19937 rng(4049);
    const auto pickIn = [&rng](const std::vector<double>& v) {
        return v[std::size_t(std::uniform_int_distribution<int>(0, int(v.size()) - 1)(rng))];
    };
    const auto unit = [&rng] { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); };
    for (int draw = 0; draw < draws; ++draw) {
        Designed d;
        d.n = int(pickIn({2, 2, 3, 4}));
        const double lam = pickIn(lams);
        d.c = (unit() < 0.5 ? -1.0 : 1.0) * (1.0 - lam);
        d.s = std::sqrt(1.0 - d.c * d.c);
        d.k0 = pickIn({3.0, 30.0, 300.0});
        const double bend = pickIn({0.0, 0.0, 0.3, 3.0});
        d.bend = lam >= bentFrom ? bend : 0.0;
        d.k3 = pickIn({1e-3, 0.3, 10.0, 1e3});  // 1e-3: felt, but by a hair
        d.k4 = pickIn({0.3, 10.0, 1e3});
        Arr1<real, kMaxN> x, lo, hi, xw;
        for (int j = 0; j < d.n; ++j) {
            d.scale[j] = pickIn({1e-6, 1e-3, 1.0, 1.0, 1e3, 1e6});
            d.min[j] = double(real(d.scale[j] * (unit() * 4.0 - 2.0)));
            // the box in units of the scale: the minimum inside or on a bound
            const double below = pickIn({0.0, 1.0, 3.0, 5.0}), above = pickIn({0.0, 2.0, 5.0});
            lo(j + 1) = real(d.min[j] - d.scale[j] * (below > 0.0 || above > 0.0 ? below : 1.0));
            hi(j + 1) = real(d.min[j] + d.scale[j] * above);
            if (!(hi(j + 1) > d.min[j])) hi(j + 1) = real(d.min[j]);
            if (!(lo(j + 1) < d.min[j])) lo(j + 1) = real(d.min[j]);
            // the start: on a bound, at the minimum or drawn in the box
            const double where = unit();
            x(j + 1) = where < 0.25  ? lo(j + 1)
                       : where < 0.4 ? hi(j + 1)
                       : where < 0.5 ? real(d.min[j])
                                     : real(double(lo(j + 1)) +
                                            unit() * (double(hi(j + 1)) - double(lo(j + 1))));
        }
        const int method = int(pickIn({1, 2, 2, -2, -2, 3, 5, 5}));
        const int n = d.n;
        // Levenberg-Marquardt's first step takes 1 + N evaluations and a trial
        const int limit = int(pickIn({1.0, 2.0, double(n), double(n + 1), double(n + 2),
                                      double(n + 3), double(2 * n + 2), double(2 * n + 4), 20000.0,
                                      20000.0}));
        if (!only.empty() && std::find(only.begin(), only.end(), draw) == only.end()) continue;
        gD = d;
        SCOPED_TRACE(::testing::Message()
                     << "draw " << draw << " n " << n << " lambda " << lam << " k0 " << d.k0
                     << " bend " << d.bend << " k3 " << d.k3 << " k4 " << d.k4 << " method "
                     << method << " limit " << limit);
        FITSTA.FITSTA = 0;
        FITCTL.METHOD() = method;
        FITCTL(kFcEvalArea) = limit;
        const int saved0 = FITENG.SAVED[0], saved1 = FITENG.SAVED[1];
        Arr1<real, kM> fvec;
        real f = 0.0f;
        int ierr = 0;
        CALOPT(n, FView1<const real>(x.data(), n), FView1<const real>(lo.data(), n),
               FView1<const real>(hi.data(), n), kM, limit, 3, method, des1, des2, nullptr, nullptr,
               des5, FView1<real>(xw.data(), n), f, FView1<real>(fvec), ierr);
        EXPECT_EQ(ierr, 0);
        const double above = double(PARWRK.BSTGA) - 1000.0;
        if (caloptLevelEnd(3) == 0) {
            ++t.bare;
            // above the minimum: where a descent from the end gains no more
            // than a unit, a minimum of the box
            if (above >= 1.0) {
                real end[kMaxN], l[kMaxN], h[kMaxN];
                for (int j = 0; j < n; ++j) {
                    end[j] = xw(j + 1);
                    l[j] = lo(j + 1);
                    h[j] = hi(j + 1);
                }
                const double gain = designedDescentGain(d, end, l, h);
                EXPECT_LE(gain, 1.0) << "unlabelled " << above
                                     << " above the minimum; a descent gains " << gain;
                if (gain <= 1.0) ++t.boxMinima;
            }
        } else {
            ++t.labelled;
            EXPECT_GT(above, 0.05) << "labelled at the minimum";
        }
        t.wideSaved += FITENG.SAVED[0] - saved0;
        t.lmSaved += FITENG.SAVED[1] - saved1;
        t.wideCases += FITENG.SAVED[0] > saved0;
        t.lmCases += FITENG.SAVED[1] > saved1;
    }
}
}  // namespace

class FitShortcuts : public FitTest {};

TEST_F(FitShortcuts, DesignedValleysAtTheShortcutsEdgesEndAtTheMinimumOrSaySo) {
    // Smallest scaled eigenvalues about the wide valley's 0.2 (the skip
    // takes the driver's forward columns from 0.2 on), wide ones, and narrow
    // valleys down to 0.01, where the central Jacobian's probes have their
    // turn; bent valleys from 0.1 on (narrower bent ones: see below).
#if defined(__SANITIZE_ADDRESS__) || defined(ZORVA_BOUNDS_CHECK)
    constexpr int kDraws = 300;
#else
    constexpr int kDraws = 1500;
#endif
    Tally t;
    sweep({0.17, 0.19, 0.2, 0.21, 0.23, 0.3, 0.6, 0.1, 0.04, 0.01}, 0.1, kDraws, {}, t);
    std::printf("designed ends: %d unlabelled, %d labelled; the wide-valley skip in %d (%d "
                "evaluations saved), the last Jacobian's residuals in %d (%d)\n",
                t.bare, t.labelled, t.wideCases, t.wideSaved, t.lmCases, t.lmSaved);
    EXPECT_GT(t.bare, kDraws / 4);
    EXPECT_GT(t.labelled, kDraws / 4);
    EXPECT_GT(t.wideCases, kDraws / 60);
    EXPECT_GT(t.lmCases, kDraws / 20);
}

// The bounded minimiser (method 3) in valleys too narrow and bent for the
// check's probes: a limit of 2 leaves the end 8100 above the minimum
// unlabelled (scaled eigenvalue 1e-7, bend 0.3), the default limit 19.9
// above (1e-3, bend 3, one parameter on a scale of 1e6).  Both are minima
// of the box, not ends short of one: the first parameter's upper bound
// lies at the minimum, and the bend carries the floor out of the box.
// Draw 429 stands in the corner u1 = 0, u2 = -3 (the gradient pushes both
// parameters out of the box; chi-squared rises to 62500 between there and
// the minimum), draw 1265 at u1 = 0, u2 = 0.33 on the cut floor, where
// r1 vanishes and r2 leaves 19.98.  A descent from either gains nothing,
// and the end with no label is right.
TEST_F(FitShortcuts, NarrowBentValleysOfTheBoundedMinimiserEndAtAMinimumOrSaySo) {
    Tally t;
    sweep({0.17, 0.19, 0.2, 0.21, 0.23, 0.3, 0.6, 0.1, 0.04, 0.01, 1e-3, 1e-4, 1e-6, 1e-7}, 0.0,
          1266, {429, 1265}, t);
    EXPECT_EQ(t.bare + t.labelled, 2);
    EXPECT_EQ(t.boxMinima, 2);
}
