// LMDIF1 on the classic test problems of Moré, Garbow and Hillstrom (ACM TOMS
// 7, 1981), whose minima are published, and nested inside its own residual
// routine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/minpack.h"
#include "runtime/real.h"

namespace {

void rosenbrock(int, int, real* x, real* f, int&) {
    f[0] = 10.0f * (x[1] - x[0] * x[0]);
    f[1] = 1.0f - x[0];
}

void powellSingular(int, int, real* x, real* f, int&) {
    f[0] = x[0] + 10.0f * x[1];
    f[1] = std::sqrt(5.0f) * (x[2] - x[3]);
    f[2] = (x[1] - 2.0f * x[2]) * (x[1] - 2.0f * x[2]);
    f[3] = std::sqrt(10.0f) * (x[0] - x[3]) * (x[0] - x[3]);
}

void freudensteinRoth(int, int, real* x, real* f, int&) {
    f[0] = -13.0f + x[0] + ((5.0f - x[1]) * x[1] - 2.0f) * x[1];
    f[1] = -29.0f + x[0] + ((x[1] + 1.0f) * x[1] - 14.0f) * x[1];
}

void box3d(int m, int, real* x, real* f, int&) {
    for (int i = 1; i <= m; ++i) {
        const real t = 0.1f * static_cast<real>(i);
        f[i - 1] = std::exp(-t * x[0]) - std::exp(-t * x[1]) -
                   x[2] * (std::exp(-t) - std::exp(-10.0f * t));
    }
}

void bard(int, int, real* x, real* f, int&) {
    static const real y[15] = {0.14f, 0.18f, 0.22f, 0.25f, 0.29f, 0.32f, 0.35f, 0.39f,
                               0.37f, 0.58f, 0.73f, 0.96f, 1.34f, 2.10f, 4.39f};
    for (int i = 1; i <= 15; ++i) {
        const real u = static_cast<real>(i), v = static_cast<real>(16 - i);
        const real w = u < v ? u : v;
        f[i - 1] = y[i - 1] - (x[0] + u / (v * x[1] + w * x[2]));
    }
}

real sumOfSquares(const std::vector<real>& f) {
    real s = 0.0f;
    for (real v : f) s += v * v;
    return s;
}

struct Problem {
    const char* name;
    Lmdif1Fcn fcn;
    int m;
    std::vector<real> start;
    real minimum;                // published sum of squares at the minimum reached
    real minimumTol;             // absolute tolerance on it
    std::vector<real> solution;  // empty: not unique
    real solutionTol;
};

struct LmResult {
    int info = -99;
    std::vector<real> x, f;
};

LmResult runLmdif1(Lmdif1Fcn fcn, int m, const std::vector<real>& start, real tol,
                   int lwaExtra = 0) {
    const int n = static_cast<int>(start.size());
    LmResult r;
    r.x = start;
    r.f.assign(static_cast<std::size_t>(m), 0.0f);
    std::vector<int> iwa(static_cast<std::size_t>(n));
    const int lwa = m * n + 5 * n + m + lwaExtra;
    std::vector<real> wa(static_cast<std::size_t>(lwa));
    LMDIF1(fcn, m, n, r.x.data(), r.f.data(), tol, r.info, iwa.data(), wa.data(), lwa);
    return r;
}

}  // namespace

TEST(Lmdif1, ClassicProblemsReachTheirPublishedMinima) {
    // clang-format off
    const Problem problems[] = {
        {"Rosenbrock", rosenbrock, 2, {-1.2f, 1.0f}, 0.0f, 1e-8f, {1.0f, 1.0f}, 1e-3f},
        {"Powell singular", powellSingular, 4, {3.0f, -1.0f, 0.0f, 1.0f}, 0.0f, 1e-8f,
         {0.0f, 0.0f, 0.0f, 0.0f}, 1e-4f},
        // From the standard start the iteration ends in the local minimum ...
        {"Freudenstein-Roth", freudensteinRoth, 2, {0.5f, -2.0f}, 48.98425f, 1e-3f,
         {11.41278f, -0.8968053f}, 1e-3f},
        // ... from (6, 3.5) in the global one, 0 at (5, 4).
        {"Freudenstein-Roth from (6, 3.5)", freudensteinRoth, 2, {6.0f, 3.5f}, 0.0f, 1e-6f,
         {5.0f, 4.0f}, 1e-3f},
        {"Box 3-D", box3d, 10, {0.0f, 10.0f, 20.0f}, 0.0f, 1e-9f, {1.0f, 10.0f, 1.0f}, 1e-4f},
        {"Bard", bard, 15, {1.0f, 1.0f, 1.0f}, 8.21487e-3f, 1e-7f,
         {0.08241057f, 1.133036f, 2.343695f}, 1e-3f},
    };
    // clang-format on
    for (const Problem& p : problems) {
        SCOPED_TRACE(p.name);
        for (int extra : {0, 100000}) {  // heap scratch, scratch carved from WA
            const LmResult r = runLmdif1(p.fcn, p.m, p.start, 1e-5f, extra);
            EXPECT_GE(r.info, 1);
            EXPECT_LE(r.info, 4);
            EXPECT_NEAR(sumOfSquares(r.f), p.minimum, p.minimumTol);
            // FVEC holds the residuals at the returned X.
            std::vector<real> f(r.f.size());
            std::vector<real> x = r.x;
            int flag = 1;
            p.fcn(p.m, static_cast<int>(x.size()), x.data(), f.data(), flag);
            EXPECT_EQ(f, r.f);
            for (std::size_t j = 0; j < p.solution.size(); ++j)
                EXPECT_NEAR(r.x[j], p.solution[j],
                            p.solutionTol * (1.0f + std::fabs(p.solution[j])))
                    << "x" << j + 1;
        }
    }
}

TEST(Lmdif1, ProgramToleranceConvergesToo) {
    // The fit calls with TOL = 0.001.
    const LmResult r = runLmdif1(rosenbrock, 2, {-1.2f, 1.0f}, 0.001f);
    EXPECT_GE(r.info, 1);
    EXPECT_LE(r.info, 4);
    EXPECT_NEAR(r.x[0], 1.0f, 1e-2f);
    EXPECT_NEAR(r.x[1], 1.0f, 2e-2f);
}

namespace {

int g_stopCalls = 0;
void stopsOnFifthCall(int m, int n, real* x, real* f, int& iflag) {
    ++g_stopCalls;
    rosenbrock(m, n, x, f, iflag);
    if (g_stopCalls == 5) iflag = -708;
}

}  // namespace

TEST(Lmdif1, NegativeIflagStopsAndIsReturned) {
    g_stopCalls = 0;
    const LmResult r = runLmdif1(stopsOnFifthCall, 2, {-1.2f, 1.0f}, 1e-5f);
    EXPECT_EQ(r.info, -708);
    EXPECT_EQ(g_stopCalls, 5);
    EXPECT_TRUE(std::isfinite(r.x[0]) && std::isfinite(r.x[1]));
}

TEST(Lmdif1, ImproperInputEvaluatesNothing) {
    g_stopCalls = 0;
    std::vector<real> x = {1.0f, 2.0f, 3.0f}, f(3, 0.0f), wa(100);
    std::vector<int> iwa(3);
    const struct {
        int m, n;
        real tol;
        int lwa;
    } cases[] = {
        {2, 3, 1e-3f, 100},   // fewer residuals than variables
        {3, 0, 1e-3f, 100},   // no variable
        {3, 3, -1e-3f, 100},  // negative tolerance
        {3, 3, std::numeric_limits<real>::quiet_NaN(), 100},
        {3, 3, 1e-3f, 3 * 3 + 5 * 3 + 3 - 1},  // work array one short
    };
    for (const auto& c : cases) {
        int info = -1;
        LMDIF1(stopsOnFifthCall, c.m, c.n, x.data(), f.data(), c.tol, info, iwa.data(), wa.data(),
               c.lwa);
        EXPECT_EQ(info, 0);
    }
    EXPECT_EQ(g_stopCalls, 0);
    EXPECT_EQ(x, (std::vector<real>{1.0f, 2.0f, 3.0f}));
}

namespace {

// 10 sqrt(1 - x) and x - 1/2: defined only for x <= 1, where the sum of
// squares 100 (1 - x) + (x - 1/2)^2 has its least value.  Near the edge the
// difference step of the Jacobian crosses it and meets a NaN.
void edgeResidual(int, int, real* x, real* f, int&) {
    f[0] = 10.0f * std::sqrt(1.0f - x[0]);
    f[1] = x[0] - 0.5f;
}

}  // namespace

TEST(Lmdif1, NonFiniteResidualCountsAsAFailedStep) {
    const LmResult r = runLmdif1(edgeResidual, 2, {0.0f}, 1e-5f);
    EXPECT_GE(r.info, 1);  // converged, not stopped by the evaluation limit
    EXPECT_LE(r.info, 4);
    EXPECT_LE(r.x[0], 1.0f);
    EXPECT_NEAR(r.x[0], 1.0f, 1e-3f);
    EXPECT_LT(sumOfSquares(r.f), 0.3f);
}

// Three nested levels, as the fit runs them: each level's residual routine
// runs a complete LMDIF1 of the next level, with its own work arrays and a
// different number of residuals and variables.
//   level 3 (3 residuals, 2 variables): given y, z minimises
//       (z1 - y)^2 + (z1 - 1)^2 + (z2 - 2 z1)^2   ->  z1 = (y + 1)/2, z2 = y + 1
//   level 2 (2 residuals, 1 variable): given x, y minimises
//       (y - x)^2 + (z2(y)/2 - 2)^2               ->  y = (4x + 3)/5
//   level 1 (2 residuals, 1 variable): x minimises
//       (x - 3)^2 + (y(x) - 4)^2                  ->  x = 143/41
namespace {

struct Level {
    int m, n, lwa;
    std::vector<real> x, f, wa;
    std::vector<int> iwa;
    Level(int m_, int n_, int lwaExtra)
        : m(m_),
          n(n_),
          lwa(m_ * n_ + 5 * n_ + m_ + lwaExtra),
          x(static_cast<std::size_t>(n_)),
          f(static_cast<std::size_t>(m_)),
          wa(static_cast<std::size_t>(lwa) + 1),
          iwa(static_cast<std::size_t>(n_)) {}
    // The work array starts one real into its storage, so that the scratch
    // carved from it needs realigning.
    real* work() { return wa.data() + 1; }
};

struct Nest {
    Level l1, l2, l3;
    real y = 0.0f;   // level 2's trial value, read by level 3
    real xo = 0.0f;  // level 1's trial value, read by level 2
    int calls[4] = {0, 0, 0, 0};
    bool clobbered = false;
    explicit Nest(int extra) : l1(2, 1, extra), l2(2, 1, extra), l3(3, 2, extra) {}
};

Nest* g_nest = nullptr;

void level3(int, int, real* z, real* f, int&) {
    ++g_nest->calls[3];
    f[0] = z[0] - g_nest->y;
    f[1] = z[0] - 1.0f;
    f[2] = z[1] - 2.0f * z[0];
}

void level2(int, int, real* y, real* f, int& iflag) {
    ++g_nest->calls[2];
    const real mine = y[0];
    g_nest->y = mine;
    Level& in = g_nest->l3;
    in.x = {0.0f, 0.0f};
    int info = -1;
    LMDIF1(level3, in.m, in.n, in.x.data(), in.f.data(), 1e-6f, info, in.iwa.data(), in.work(),
           in.lwa);
    if (info < 1 || info > 4) iflag = -1;
    if (y[0] != mine) g_nest->clobbered = true;
    f[0] = mine - g_nest->xo;
    f[1] = 0.5f * in.x[1] - 2.0f;
}

void level1(int, int, real* x, real* f, int& iflag) {
    ++g_nest->calls[1];
    const real mine = x[0];
    g_nest->xo = mine;
    Level& in = g_nest->l2;
    in.x = {0.0f};
    int info = -1;
    LMDIF1(level2, in.m, in.n, in.x.data(), in.f.data(), 1e-6f, info, in.iwa.data(), in.work(),
           in.lwa);
    if (info < 1 || info > 4) iflag = -1;
    if (x[0] != mine) g_nest->clobbered = true;
    f[0] = mine - 3.0f;
    f[1] = in.x[0] - 4.0f;
}

}  // namespace

TEST(Lmdif1, CalledFromInsideItsOwnResidualRoutine) {
    for (int extra : {0, 1000}) {  // heap scratch at every level, carved scratch
        SCOPED_TRACE(extra);
        Nest nest(extra);
        g_nest = &nest;
        Level& top = nest.l1;
        top.x = {0.0f};
        int info = -1;
        LMDIF1(level1, top.m, top.n, top.x.data(), top.f.data(), 1e-6f, info, top.iwa.data(),
               top.work(), top.lwa);
        g_nest = nullptr;
        EXPECT_GE(info, 1);
        EXPECT_LE(info, 4);
        EXPECT_NEAR(top.x[0], 143.0f / 41.0f, 1e-3f);
        // The minimum of the outer problem: residuals (x - 3, (4x + 3)/5 - 4).
        const real x = 143.0f / 41.0f;
        const real fmin = (x - 3.0f) * (x - 3.0f) +
                          ((4.0f * x + 3.0f) / 5.0f - 4.0f) * ((4.0f * x + 3.0f) / 5.0f - 4.0f);
        EXPECT_NEAR(top.f[0] * top.f[0] + top.f[1] * top.f[1], fmin, 1e-4f * fmin);
        EXPECT_FALSE(nest.clobbered);
        EXPECT_GT(nest.calls[3], nest.calls[2]);
        EXPECT_GT(nest.calls[2], nest.calls[1]);
    }
}

namespace {

// A drawn problem for the hand-over of the last Jacobian: residuals
// a_i exp(-b t_i x_0) + sum_k c_ik x_k + d_i x_k^2 terms, each call logged;
// the routine stops the run at call STOP (0: never) and returns a NaN
// residual at call NAN (0: never).
struct Logged {
    int m = 0, n = 0, stop = 0, nan = 0, calls = 0;
    std::vector<double> a, c, d;
    struct Call {
        std::vector<real> x, f;
        int iflag;
    };
    std::vector<Call> log;
};
Logged* g_logged = nullptr;

void loggedResiduals(int m, int n, real* x, real* f, int& iflag) {
    Logged& p = *g_logged;
    ++p.calls;
    for (int i = 0; i < m; ++i) {
        const double t = 0.1 * (i + 1);
        double v = p.a[std::size_t(i)] * std::exp(-t * std::fmin(double(x[0]), 50.0));
        for (int k = 0; k < n; ++k)
            v += p.c[std::size_t(i * n + k)] * double(x[k]) +
                 p.d[std::size_t(i * n + k)] * double(x[k]) * double(x[k]);
        f[i] = static_cast<real>(v);
    }
    if (p.calls == p.nan) f[m - 1] = std::numeric_limits<real>::quiet_NaN();
    p.log.push_back({std::vector<real>(x, x + n), std::vector<real>(f, f + m), iflag});
    if (p.calls == p.stop) iflag = -1;
}

}  // namespace

TEST(Lmdif1, TheLastJacobianIsHandedOverAsFormed) {
    // A sweep of drawn problems (1 to 5 variables, up to 12 residuals,
    // scales from 0 to 1e6, starts at 0 and far off, runs stopped at any
    // call, a NaN residual at any call): what LAST holds is checked against
    // the log of the calls.  Its point is the base of the last Jacobian,
    // its residuals those of the last call there, and each column formed
    // there is the call at the point moved by H in that variable alone, with
    // the norm of the difference quotient in double; a column not formed
    // (the run stopped in it) or one that met a NaN reads -1.
    std::uint32_t seed = 12345;
    auto draw = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    int handed = 0, partial = 0, none = 0;
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        Logged p;
        p.n = 1 + int(draw() * 5);
        p.m = p.n + int(draw() * 8);
        for (int i = 0; i < p.m; ++i) {
            p.a.push_back(draw() < 0.2 ? 0.0 : 4.0 * draw() - 2.0);
            for (int k = 0; k < p.n; ++k) {
                p.c.push_back(draw() < 0.1 ? 0.0 : 6.0 * draw() - 3.0);
                p.d.push_back(draw() < 0.5 ? 0.0 : 0.2 * draw());
            }
        }
        p.stop = draw() < 0.5 ? 1 + int(draw() * 20 * (p.n + 1)) : 0;
        p.nan = draw() < 0.2 ? 1 + int(draw() * 10 * (p.n + 1)) : 0;
        const double scales[] = {0.0, 1e-6, 1.0, 10.0, 1e6};
        std::vector<real> scale, x;
        for (int k = 0; k < p.n; ++k) {
            scale.push_back(static_cast<real>(scales[int(draw() * 5)]));
            x.push_back(draw() < 0.3 ? 0.0f : static_cast<real>(20.0 * draw() - 10.0));
        }
        std::vector<real> f(std::size_t(p.m));
        std::vector<int> iwa(std::size_t(p.n));
        const int lwa = 2 * (p.m * p.n + 6 * p.n + 2 * p.m) + 2;
        std::vector<real> wa(static_cast<std::size_t>(lwa));
        Lmdif1Columns last;
        last.x = {1.0f};  // stale contents are replaced
        g_logged = &p;
        int info = 0;
        LMDIF1(loggedResiduals, p.m, p.n, x.data(), f.data(), 1e-5f, info, iwa.data(), wa.data(),
               lwa, scale.data(), &last);
        g_logged = nullptr;
        // The last Jacobian in the log: its calls (iflag 2) one variable each,
        // in order; its base the call before them.  The call that stopped the
        // run formed no column.
        int first = -1;
        for (int i = int(p.log.size()) - 1; i >= 0 && p.log[std::size_t(i)].iflag == 2; --i) first = i;
        if (first < 0)
            for (int i = int(p.log.size()) - 1; i >= 0; --i)
                if (p.log[std::size_t(i)].iflag == 2) {
                    first = i;
                    while (first > 0 && p.log[std::size_t(first - 1)].iflag == 2) --first;
                    break;
                }
        int base = first > 0 ? first - 1 : -1;
        std::vector<int> column(std::size_t(p.n), -1);
        for (int i = first; base >= 0 && i < int(p.log.size()) && p.log[std::size_t(i)].iflag == 2; ++i)
            if (i - first < p.n && i + 1 != p.stop) column[std::size_t(i - first)] = i;
        if (base < 0) {
            // no Jacobian, or only one whose first column was not reached:
            // nothing to check but the shape
            if (last.x.empty()) ++none;
            EXPECT_TRUE(last.x.empty() || last.x.size() == std::size_t(p.n));
            continue;
        }
        ASSERT_EQ(last.x.size(), std::size_t(p.n));
        const auto& b = p.log[std::size_t(base)];
        bool finiteBase = true;
        for (real v : b.f) finiteBase = finiteBase && std::isfinite(v);
        if (!finiteBase) continue;  // a base with a NaN is handed over empty (checked below)
        EXPECT_EQ(last.x, b.x);
        EXPECT_EQ(last.r, b.f);
        ASSERT_EQ(last.cn.size(), std::size_t(p.n));
        ASSERT_EQ(last.h.size(), std::size_t(p.n));
        bool all = true;
        for (int j = 0; j < p.n; ++j) {
            SCOPED_TRACE(j);
            const int at = column[std::size_t(j)];
            bool finite = at >= 0;
            if (at >= 0)
                for (real v : p.log[std::size_t(at)].f) finite = finite && std::isfinite(v);
            if (!finite) {
                EXPECT_EQ(last.cn[std::size_t(j)], -1.0);
                all = false;
                continue;
            }
            const auto& c = p.log[std::size_t(at)];
            const double h = double(c.x[std::size_t(j)]) - double(b.x[std::size_t(j)]);
            EXPECT_EQ(last.h[std::size_t(j)], h);
            double s = 0.0;
            for (int i = 0; i < p.m; ++i) {
                const double q = (double(c.f[std::size_t(i)]) - double(b.f[std::size_t(i)])) / h;
                s += q * q;
            }
            EXPECT_NEAR(last.cn[std::size_t(j)], std::sqrt(s), 1e-12 * std::sqrt(s) + 1e-300);
        }
        ++(all ? handed : partial);
    }
    // the sweep reaches every case
    EXPECT_GT(handed, 50);
    EXPECT_GT(partial, 5);
    EXPECT_GT(none, 0);
}

TEST(Lmdif1, NoJacobianIsHandedOverWithoutAScale) {
    const std::vector<real> start = {-1.2f, 1.0f};
    std::vector<real> x = start, f(2);
    std::vector<int> iwa(2);
    std::vector<real> wa(200);
    Lmdif1Columns last;
    last.x = {1.0f, 2.0f};
    int info = 0;
    LMDIF1(rosenbrock, 2, 2, x.data(), f.data(), 1e-6f, info, iwa.data(), wa.data(), 200, nullptr,
           &last);
    EXPECT_GE(info, 1);
    EXPECT_TRUE(last.x.empty() && last.r.empty() && last.cn.empty());
}
