// Bounded minimiser MNFB and bounded least-squares driver N2FB on classic
// test problems: published minima, an independent double-precision reference
// (scipy, tests/Lib1Dir/ref_optim.py) and the first-order conditions at the
// bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/Lib1Dir/optharness.h"

using namespace optharness;

namespace {

struct BoxCase {
    const char* prob;
    bool lsq;
    std::vector<double> lo, hi;
};

std::string describe(const BoxCase& c) {
    std::string s = std::string(c.prob) + (c.lsq ? " lsq" : " min");
    for (size_t i = 0; i < c.lo.size(); ++i)
        s += " [" + std::to_string(c.lo[i]) + "," + std::to_string(c.hi[i]) + "]";
    return s;
}

// First-order conditions: gradient zero for free components, pointing
// outward (into the bound) for components on a bound.  A component may miss
// zero by what its curvature gives over a relative distance xtol (the
// single-precision stopping tests end within such a distance).
void expectKkt(const OptProblem& p, const std::vector<double>& x, const std::vector<double>& lo,
               const std::vector<double>& hi, double xtol, const std::string& what) {
    auto g = gradient(p, x);
    for (int i = 0; i < p.n; ++i) {
        const double scale = std::max(1.0, std::abs(x[i]));
        std::vector<double> xp = x;
        const double h = 1e-4 * scale;
        const double f0 = sumsq(p, x);
        xp[i] = x[i] + h;
        const double fp = sumsq(p, xp);
        xp[i] = x[i] - h;
        const double fm = sumsq(p, xp);
        const double curv = std::abs(fp - 2.0 * f0 + fm) / (h * h);
        const double gtol = 1e-6 + curv * xtol * scale;
        const bool atLo = !lo.empty() && x[i] <= lo[i] + 1e-6 * scale;
        const bool atHi = !hi.empty() && x[i] >= hi[i] - 1e-6 * scale;
        if (atLo)
            EXPECT_GE(g[i], -gtol) << what << " component " << i + 1 << " at its lower bound";
        else if (atHi)
            EXPECT_LE(g[i], gtol) << what << " component " << i + 1 << " at its upper bound";
        else
            EXPECT_LE(std::abs(g[i]), gtol) << what << " free component " << i + 1;
    }
}

}  // namespace

// Published minima from the standard starting points, no bounds.
TEST(OptLib, PublishedMinimaUnbounded) {
    struct Case {
        const char* prob;
        bool lsq;
        double fstar;
        std::vector<double> xstar;  // empty: not unique or not checked
        double xtol;
    };
    const Case cases[] = {
        {"rosenbrock", false, 0.0, {1.0, 1.0}, 2e-3},
        {"rosenbrock", true, 0.0, {1.0, 1.0}, 1e-4},
        {"helical_valley", false, 0.0, {1.0, 0.0, 0.0}, 2e-3},
        {"helical_valley", true, 0.0, {1.0, 0.0, 0.0}, 1e-4},
        {"powell_singular", false, 0.0, {0.0, 0.0, 0.0, 0.0}, 2e-3},
        {"powell_singular", true, 0.0, {0.0, 0.0, 0.0, 0.0}, 2e-3},
        {"freudenstein_roth", false, 48.9842536792, {11.4128, -0.896805}, 2e-3},
        {"freudenstein_roth", true, 48.9842536792, {11.4128, -0.896805}, 2e-3},
        {"beale", false, 0.0, {3.0, 0.5}, 2e-3},
        {"beale", true, 0.0, {3.0, 0.5}, 1e-4},
        {"wood", false, 0.0, {1.0, 1.0, 1.0, 1.0}, 2e-3},
        {"box3d", true, 0.0, {1.0, 10.0, 1.0}, 1e-3},
    };
    for (const auto& c : cases) {
        const OptProblem& p = *findProblem(c.prob);
        RunSetup s;
        Result r = c.lsq ? runLsq(p, s) : runMin(p, s);
        const std::string what = std::string(c.prob) + (c.lsq ? " lsq" : " min");
        EXPECT_GE(r.code, 3) << what;
        EXPECT_LE(r.code, 8) << what << " ended on a limit or failure";
        EXPECT_NEAR(r.f, c.fstar, 1e-5 * std::max(1.0, c.fstar)) << what;
        for (size_t i = 0; i < c.xstar.size(); ++i)
            EXPECT_NEAR(r.x[i], c.xstar[i], c.xtol * std::max(1.0, std::abs(c.xstar[i])))
                << what << " x" << i + 1;
    }
}

// Bounds active and inactive: the same minimum as the double-precision
// reference, and the first-order conditions at the bounds.
TEST(OptLib, BoundedAgainstReference) {
    const std::vector<BoxCase> cases = {
        {"rosenbrock", false, {-5, -5}, {5, 5}},
        {"rosenbrock", true, {-5, -5}, {5, 5}},
        {"rosenbrock", false, {-2, -2}, {0.5, 2}},
        {"rosenbrock", true, {-2, -2}, {0.5, 2}},
        {"helical_valley", false, {-10, -10, 0.5}, {10, 10, 10}},
        {"helical_valley", true, {-10, -10, 0.5}, {10, 10, 10}},
        {"box3d", true, {0, 5, 0}, {2, 9.5, 2}},
        {"wood", false, {0, -3, 0, -3}, {0.9, 3, 3, 3}},
        {"wood", true, {0, -3, 0, -3}, {0.9, 3, 3, 3}},
        {"box3d", false, {0, 5, 0}, {2, 9.5, 2}},
        {"beale", false, {0, 0}, {5, 1}},
        {"beale", true, {0, 0}, {5, 1}},
        {"powell_singular", false, {0.1, -5, -5, -5}, {5, 5, 5, 5}},
        {"powell_singular", true, {0.1, -5, -5, -5}, {5, 5, 5, 5}},
        {"beale", false, {0, 0}, {5, 0.3}},
        {"beale", true, {0, 0}, {5, 0.3}},
    };
    std::string in;
    for (const auto& c : cases) {
        in += std::string(c.prob) + (c.lsq ? " lsq" : " min");
        for (size_t i = 0; i < c.lo.size(); ++i)
            in += " " + std::to_string(c.lo[i]) + " " + std::to_string(c.hi[i]);
        in += "\n";
    }
    const auto ref = reference(in);
    ASSERT_EQ(ref.size(), cases.size()) << "reference script failed";
    for (size_t k = 0; k < cases.size(); ++k) {
        const auto& c = cases[k];
        const OptProblem& p = *findProblem(c.prob);
        RunSetup s;
        s.lo = c.lo;
        s.hi = c.hi;
        // the test functions are accurate to a few units of the last place,
        // which is what the minimiser's relative error of f is told
        s.eta0 = 10.0f * R7MDC(3);
        Result r = c.lsq ? runLsq(p, s) : runMin(p, s);
        const std::string what = describe(c);
        const double fref = c.lsq ? 2.0 * ref[k][0] : ref[k][0];
        EXPECT_GE(r.code, 3) << what;
        EXPECT_LE(r.code, 8) << what;
        EXPECT_NEAR(r.f, fref, 1e-6 * std::max(1.0, fref) + (c.lsq ? 1e-4 : 3e-3) * fref) << what;
        for (int i = 0; i < p.n; ++i) {
            EXPECT_GE(r.x[i], static_cast<real>(c.lo[i])) << what;
            EXPECT_LE(r.x[i], static_cast<real>(c.hi[i])) << what;
            EXPECT_NEAR(r.x[i], ref[k][i + 1], 5e-3 * std::max(1.0, std::abs(ref[k][i + 1])))
                << what << " x" << i + 1;
        }
        expectKkt(p, r.x, c.lo, c.hi, c.lsq ? 1e-4 : 5e-4, what);
    }
}
