// Finite-difference Hessian of the least-squares method, alone on a known
// quadratic and inside runs whose second-order term starts from it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Lib1Dir/f7dhb.h"
#include "tests/Lib1Dir/optharness.h"

using namespace optharness;

namespace {
// f(x) = 1/2 x'Ax + b'x with a known A
const double kA[3][3] = {{4, 1, -0.5}, {1, 3, 0.25}, {-0.5, 0.25, 2}};
const double kB[3] = {0.5, -1, 0.25};
double fq(const real* x) {
    double f = 0;
    for (int i = 0; i < 3; ++i) {
        f += kB[i] * x[i];
        for (int j = 0; j < 3; ++j) f += 0.5 * x[i] * kA[i][j] * x[j];
    }
    return f;
}
void gq(const real* x, real* g) {
    for (int i = 0; i < 3; ++i) {
        double s = kB[i];
        for (int j = 0; j < 3; ++j) s += kA[i][j] * x[j];
        g[i] = static_cast<real>(s);
    }
}
}  // namespace

TEST(F7dhb, QuadraticBothKinds) {
    for (int kind : {-1, 1}) {
        std::vector<int4> ivv(100, 0);
        std::vector<real> vv(200, 0.0f);
        IVec IV(ivv.data(), 100);
        RVec V(vv.data(), 200);
        IVSET(1, IV, 100, 200, V);
        IV(COVASK) = kind;
        IV(HLOC) = 150;
        IV(WKLOC) = 120;
        IV(ITMODE) = 0;
        IV(NFGEV) = 7;
        // x2 sits at its upper bound (one-sided differences), x3 is fixed
        std::vector<real> x = {0.3f, 1.0f, -0.2f}, b = {-5, 5, -5, 1.0f, -0.2f, -0.2f},
                          d = {1, 1, 1};
        std::vector<real> g(3);
        FView2<real> Bv(b.data(), 2, 3);
        V(FVAL) = static_cast<real>(fq(x.data()));
        gq(x.data(), g.data());
        const std::vector<real> x0 = x, g0 = g;
        int code = 0, evals = 0;
        for (int guard = 0; guard < 100; ++guard) {
            F7DHB(Bv, RVec(d.data(), 3), RVec(g.data(), 3), code, IV, 100, 200, 3, V,
                  RVec(x.data(), 3));
            if (code == 1) V(FVAL) = static_cast<real>(fq(x.data()));
            if (code == 2) gq(x.data(), g.data());
            if (code >= 3) break;
            ++evals;
        }
        ASSERT_EQ(code, 3);
        ASSERT_EQ(IV(FDHST), 150);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(V(FVAL), static_cast<real>(fq(x0.data())));
        if (kind > 0) {
            EXPECT_EQ(g, g0);
            EXPECT_EQ(IV(NFGEV), 7);
            EXPECT_EQ(evals, 2);  // one gradient per free component
        }
        const double tol = kind > 0 ? 1e-3 : 2e-2;
        EXPECT_NEAR(V(150), kA[0][0], tol);
        EXPECT_NEAR(V(151), kA[1][0], tol);
        EXPECT_NEAR(V(152), kA[1][1], tol);
        for (int k = 153; k <= 155; ++k) EXPECT_EQ(V(k), 0.0f) << kind;  // fixed x3
    }
}

// Runs whose second-order term starts from a finite-difference Hessian
// (function kind 3, gradient kind 4) reach the same minima.  (Box 3-D and
// Wood are left out: from their standard starts a run may end on another
// stationary point, depending on the path.)
TEST(F7dhb, InitialSecondOrderTermInRuns) {
    const char* probs[] = {"rosenbrock", "helical_valley", "beale", "powell_singular"};
    for (const char* name : probs) {
        const OptProblem& p = *findProblem(name);
        RunSetup s0;
        Result r0 = runLsq(p, s0);
        for (int inits : {3, 4}) {
            // the stage alone: function kind P + P + P(P-1)/2 values, gradient
            // kind P gradients of 1 + P residual vectors each
            RunSetup s1;
            s1.inits = inits;
            s1.itlim = 0;
            Ctx c1;
            Result r1 = runLsq(p, s1, &c1);
            const int P = p.n;
            const int stage = inits == 3 ? 2 * P + P * (P - 1) / 2 : P * (1 + P);
            EXPECT_EQ(r1.code, 10);
            EXPECT_EQ(c1.evals, 1 + P + stage) << name << " " << inits;
            RunSetup s;
            s.inits = inits;
            Result r = runLsq(p, s);
            EXPECT_GE(r.code, 3) << name << " " << inits;
            EXPECT_LE(r.code, 8) << name << " " << inits;
            EXPECT_NEAR(r.f, r0.f, 1e-6 + 1e-4 * r0.f) << name << " " << inits;
        }
    }
}
