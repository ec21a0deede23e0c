// The step routines of the optimizer library on small random quadratic
// models, against the exact trust-region solution computed here in double
// (eigen-decomposition and the secular equation, hard case included).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Lib1Dir/d7dgb.h"
#include "Lib1Dir/g7qsb.h"
#include "Lib1Dir/ivset.h"
#include "Lib1Dir/l7msb.h"
#include "Lib1Dir/optkern.h"

namespace {
using Mat = std::vector<double>;  // n x n, row-major
int lt(int i, int j) { return i * (i - 1) / 2 + j; }

// Symmetric eigen-decomposition by Jacobi rotations: H = Q diag(e) Q'.
void eigen(int n, Mat h, std::vector<double>& e, Mat& q) {
    q.assign(n * n, 0.0);
    for (int i = 0; i < n; ++i) q[i * n + i] = 1.0;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) off += h[i * n + j] * h[i * n + j];
        if (off < 1e-30) break;
        for (int p = 0; p < n; ++p)
            for (int r = p + 1; r < n; ++r) {
                if (std::fabs(h[p * n + r]) < 1e-300) continue;
                const double th = (h[r * n + r] - h[p * n + p]) / (2 * h[p * n + r]);
                const double t = (th >= 0 ? 1.0 : -1.0) / (std::fabs(th) + std::sqrt(th * th + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < n; ++k) {
                    const double a = h[k * n + p], b = h[k * n + r];
                    h[k * n + p] = c * a - s * b;
                    h[k * n + r] = s * a + c * b;
                }
                for (int k = 0; k < n; ++k) {
                    const double a = h[p * n + k], b = h[r * n + k];
                    h[p * n + k] = c * a - s * b;
                    h[r * n + k] = s * a + c * b;
                }
                for (int k = 0; k < n; ++k) {
                    const double a = q[k * n + p], b = q[k * n + r];
                    q[k * n + p] = c * a - s * b;
                    q[k * n + r] = s * a + c * b;
                }
            }
    }
    e.resize(n);
    for (int i = 0; i < n; ++i) e[i] = h[i * n + i];
}

double model(int n, const Mat& h, const std::vector<double>& g, const std::vector<double>& s) {
    double m = 0.0;
    for (int i = 0; i < n; ++i) {
        m += g[i] * s[i];
        for (int j = 0; j < n; ++j) m += 0.5 * s[i] * h[i * n + j] * s[j];
    }
    return m;
}

// The exact minimum of g's + s'Hs/2 over |s| <= delta.
double exactTrustRegion(int n, const Mat& h, const std::vector<double>& g, double delta) {
    std::vector<double> e;
    Mat q;
    eigen(n, h, e, q);
    std::vector<double> gt(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) gt[i] += q[k * n + i] * g[k];
    const double emin = *std::min_element(e.begin(), e.end());
    auto norm = [&](double lam) {
        double s = 0.0;
        for (int i = 0; i < n; ++i) s += std::pow(gt[i] / (e[i] + lam), 2);
        return std::sqrt(s);
    };
    auto valueAt = [&](double lam, double tau) {
        double m = 0.0;
        int imin = int(std::min_element(e.begin(), e.end()) - e.begin());
        for (int i = 0; i < n; ++i) {
            double si = e[i] + lam > 1e-300 ? -gt[i] / (e[i] + lam) : 0.0;
            if (i == imin) si += tau;
            m += gt[i] * si + 0.5 * e[i] * si * si;
        }
        return m;
    };
    if (emin > 0 && norm(0.0) <= delta) return valueAt(0.0, 0.0);
    double lo = std::max(0.0, -emin), hi = lo + 1.0;
    if (norm(lo + 1e-14 * (1 + lo)) < delta) {
        // hard case: the step to the boundary along the lowest eigenvector
        int imin = int(std::min_element(e.begin(), e.end()) - e.begin());
        double s2 = 0.0;
        for (int i = 0; i < n; ++i)
            if (i != imin) s2 += std::pow(gt[i] / (e[i] - emin), 2);
        const double tau = std::sqrt(std::max(0.0, delta * delta - s2));
        return std::min(valueAt(-emin, tau), valueAt(-emin, -tau));
    }
    while (norm(hi) > delta) hi = lo + 2 * (hi - lo);
    for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        (norm(mid) > delta ? lo : hi) = mid;
    }
    return valueAt(hi, 0.0);
}

// A random symmetric matrix with the given eigenvalues.
Mat withEigenvalues(int n, const std::vector<double>& e, std::mt19937& rng, Mat& q) {
    std::normal_distribution<double> nd;
    Mat a(n * n);
    for (double& v : a) v = nd(rng);
    Mat s = a;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            s[i * n + j] = 0.0;
            for (int k = 0; k < n; ++k) s[i * n + j] += a[i * n + k] * a[j * n + k];
        }
    std::vector<double> dummy;
    eigen(n, s, dummy, q);  // q: a random orthogonal matrix
    Mat h(n * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) h[i * n + j] += q[i * n + k] * e[k] * q[j * n + k];
    return h;
}

struct Problem {
    int n = 0;
    Mat h, hs;                  // Hessian, D^-1 H D^-1
    std::vector<double> g, gs;  // gradient, D^-1 g
    std::vector<double> d;
    double delta = 0.0;
};

// Random problem: positive definite when pd, else with a negative
// eigenvalue; near-hard with g almost orthogonal to the lowest eigenvector.
Problem randomProblem(std::mt19937& rng, bool pd, bool nearHard) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Problem p;
    p.n = 2 + int(u(rng) * 3);
    const int n = p.n;
    std::vector<double> e(n);
    for (int i = 0; i < n; ++i) e[i] = 0.2 + 2.0 * u(rng);
    if (!pd) e[0] = -0.1 - u(rng);
    Mat q;
    p.h = withEigenvalues(n, e, rng, q);
    std::vector<double> gt(n);
    for (int i = 0; i < n; ++i) gt[i] = (u(rng) - 0.5) * 2;
    if (nearHard) gt[0] = 1e-4 * gt[0];
    p.g.assign(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) p.g[i] += q[i * n + k] * gt[k];
    p.d.resize(n);
    for (double& v : p.d) v = 0.5 + 1.5 * u(rng);
    p.hs.assign(n * n, 0.0);
    p.gs.resize(n);
    for (int i = 0; i < n; ++i) {
        p.gs[i] = p.g[i] / p.d[i];
        for (int j = 0; j < n; ++j) p.hs[i * n + j] = p.h[i * n + j] / (p.d[i] * p.d[j]);
    }
    p.delta = 0.05 + 2.0 * u(rng);
    return p;
}

std::vector<real> defaults(int kind) {
    std::vector<int4> iv(200);
    std::vector<real> v(400);
    IVSET(kind, IVec(iv.data(), 200), 200, 400, RVec(v.data(), 400));
    return v;
}

// Runs the augmented-model step on problem p; the scaled step back.
std::vector<double> runG7QTS(const Problem& p, std::vector<real>& v) {
    const int n = p.n;
    std::vector<real> d(n), dgs(n), dhd(n * (n + 1) / 2), lfac(n * (n + 1) / 2), step(n),
        wk(4 * n + 7);
    for (int i = 1; i <= n; ++i) {
        d[i - 1] = real(p.d[i - 1]);
        dgs[i - 1] = real(p.gs[i - 1]);
        for (int j = 1; j <= i; ++j) dhd[lt(i, j) - 1] = real(p.hs[(i - 1) * n + j - 1]);
    }
    v[TRRAD - 1] = real(p.delta);
    int kheb = -1;
    G7QTS(RVec(d.data(), n), RVec(dgs.data(), n), RVec(dhd.data(), int(dhd.size())), kheb,
          RVec(lfac.data(), int(lfac.size())), n, RVec(step.data(), n), RVec(v.data(), 400),
          RVec(wk.data(), int(wk.size())));
    std::vector<double> u(n);
    for (int i = 0; i < n; ++i) u[i] = double(step[i]) * p.d[i];
    return u;
}
}  // namespace

TEST(OptSteps, AugmentedModelStepNearTheExactTrustRegionStep) {
    // Positive definite, indefinite and near-hard problems: the step lies
    // within the radius allowance (10 %), reduces the model by at least 80 %
    // of the exact reduction, and its predicted reduction and g's are its own.
    std::mt19937 rng(12);
    int indefiniteExtended = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const bool pd = trial % 3 == 0, nearHard = trial % 3 == 2;
        const Problem p = randomProblem(rng, pd, nearHard);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << p.n);
        std::vector<real> v = defaults(1);
        const std::vector<double> u = runG7QTS(p, v);
        double un = 0.0;
        for (double x : u) un += x * x;
        un = std::sqrt(un);
        const double mstar = exactTrustRegion(p.n, p.hs, p.gs, p.delta);
        const double m = model(p.n, p.hs, p.gs, u);
        EXPECT_LE(un, 1.1 * p.delta * (1 + 1e-4));
        EXPECT_LE(m, 0.8 * mstar + 1e-6);
        EXPECT_NEAR(v[PRDRED - 1], -m, 1e-3 * std::fabs(m) + 1e-6);
        double gts = 0.0;
        for (int i = 0; i < p.n; ++i) gts += p.gs[i] * u[i];
        EXPECT_NEAR(v[GTSTP - 1], gts, 1e-3 * std::fabs(gts) + 1e-6);
        if (!pd && v[STPARM - 1] < 0.0f) ++indefiniteExtended;
    }
    // The negative-curvature extension (a negative STPARM) was taken.
    EXPECT_GT(indefiniteExtended, 0);
}

TEST(OptSteps, DoglegStepBetweenCauchyAndExact) {
    // Positive definite problems: the double-dogleg step keeps inside the
    // radius, does at least as well as the Cauchy step and no better than
    // the exact step; its predicted reduction and g's are its own.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        const Problem p = randomProblem(rng, true, false);
        SCOPED_TRACE(::testing::Message() << "trial " << trial);
        const int n = p.n;
        // Newton step H^-1 g and D^-2 g in unscaled coordinates.
        std::vector<double> e;
        Mat q;
        eigen(n, p.h, e, q);
        std::vector<double> nwt(n, 0.0), dig(n);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                double t = 0.0;
                for (int j = 0; j < n; ++j) t += q[j * n + k] * p.g[j];
                nwt[i] += q[i * n + k] * t / e[k];
            }
        for (int i = 0; i < n; ++i) dig[i] = p.g[i] / (p.d[i] * p.d[i]);
        double sg = 0, nn = 0, nred = 0, ghg = 0;
        for (int i = 0; i < n; ++i) {
            sg += p.gs[i] * p.gs[i];
            nn += std::pow(p.d[i] * nwt[i], 2);
            nred += 0.5 * p.g[i] * nwt[i];
            for (int j = 0; j < n; ++j) ghg += dig[i] * p.h[i * n + j] * dig[j];
        }
        std::vector<real> v = defaults(2);
        v[SGNORM - 1] = real(std::sqrt(sg));
        v[NWTNRM - 1] = real(std::sqrt(nn));
        v[NWTRED - 1] = real(nred);
        v[GHINRM - 1] = real(std::sqrt(ghg));
        v[TRRAD - 1] = real(p.delta);
        std::vector<real> digf(dig.begin(), dig.end()), nwtf(nwt.begin(), nwt.end()), step(n);
        D7DOG(RVec(digf.data(), n), 400, n, RVec(nwtf.data(), n), RVec(step.data(), n),
              RVec(v.data(), 400));
        std::vector<double> s(step.begin(), step.end()), u(n);
        double un = 0.0, gts = 0.0;
        for (int i = 0; i < n; ++i) {
            u[i] = s[i] * p.d[i];
            un += u[i] * u[i];
            gts += p.g[i] * s[i];
        }
        const double m = model(n, p.h, p.g, s);
        EXPECT_LE(std::sqrt(un), p.delta * (1 + 1e-4));
        // Cauchy point: along -D^-2 g to the model minimum or the radius.
        const double tc = std::min(sg / ghg, p.delta / std::sqrt(sg));
        std::vector<double> c(n);
        for (int i = 0; i < n; ++i) c[i] = -tc * dig[i];
        EXPECT_LE(m, model(n, p.h, p.g, c) + 1e-5 * std::fabs(m) + 1e-7);
        EXPECT_GE(m, exactTrustRegion(n, p.hs, p.gs, p.delta) - 1e-5 * std::fabs(m) - 1e-7);
        EXPECT_NEAR(v[PRDRED - 1], -m, 1e-3 * std::fabs(m) + 1e-6);
        EXPECT_NEAR(v[GTSTP - 1], gts, 1e-3 * std::fabs(gts) + 1e-6);
    }
}

TEST(OptSteps, NoTrustRegionGivesTheZeroStep) {
    for (real radius : {0.0f, -1.0f}) {
        SCOPED_TRACE(radius);
        std::mt19937 rng(3);
        const Problem p = randomProblem(rng, false, false);
        std::vector<real> v = defaults(1);
        std::vector<double> u = runG7QTS(Problem{p.n, p.h, p.hs, p.g, p.gs, p.d, radius}, v);
        for (double x : u) EXPECT_EQ(x, 0.0);
        EXPECT_EQ(v[PRDRED - 1], 0.0f);
        EXPECT_EQ(v[STPNRM - 1], 0.0f);
        std::vector<real> v2 = defaults(2);
        v2[SGNORM - 1] = 1.0f;
        v2[NWTNRM - 1] = 2.0f;
        v2[NWTRED - 1] = 1.0f;
        v2[GHINRM - 1] = 1.0f;
        v2[TRRAD - 1] = radius;
        std::vector<real> dig(p.n, 1.0f), nwt(p.n, 1.0f), step(p.n, 9.0f);
        D7DOG(RVec(dig.data(), p.n), 400, p.n, RVec(nwt.data(), p.n), RVec(step.data(), p.n),
              RVec(v2.data(), 400));
        for (real x : step) EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(v2[PRDRED - 1], 0.0f);
        EXPECT_TRUE(std::isfinite(v2[GTSTP - 1]));
        // The Levenberg-Marquardt step of the least-squares iteration, from
        // a triangular factor R (here the identity) and Q'r.
        const int n = p.n;
        std::vector<real> v3 = defaults(1);
        v3[TRRAD - 1] = radius;
        std::vector<real> d(n, 1.0f), g(n), qtr(n), rfac(n * (n + 1) / 2, 0.0f), step3(n, 9.0f),
            wklm(n * (n + 5) / 2 + 4, 0.0f);
        std::vector<int4> perm(n);
        for (int i = 1; i <= n; ++i) {
            g[i - 1] = real(p.g[i - 1]);
            qtr[i - 1] = -real(p.g[i - 1]);
            rfac[i * (i + 1) / 2 - 1] = 1.0f;
            perm[i - 1] = i;
        }
        int kheb = -1;
        L7MST(RVec(d.data(), n), RVec(g.data(), n), 0, IVec(perm.data(), n), kheb, n,
              RVec(qtr.data(), n), RVec(rfac.data(), int(rfac.size())), RVec(step3.data(), n),
              RVec(v3.data(), 400), RVec(wklm.data(), int(wklm.size())));
        for (real x : step3) EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(v3[PRDRED - 1], 0.0f);
        EXPECT_EQ(v3[STPNRM - 1], 0.0f);
        EXPECT_TRUE(std::isfinite(v3[GTSTP - 1]));
        EXPECT_GE(kheb, 0);
    }
}

// The Levenberg-Marquardt step over drawn inputs with values at their
// edges: NaN, infinities, 0, the smallest and largest reals, beside
// ordinary ones, in the scales, the gradient, Q'r, the factor and the
// radius, fresh (KHEB -1) and continued (the second call reuses the
// first's state).  A scale that was not finite left the secular
// iteration with a NaN that every test fails: the call never returned
// (a fit of a line two hundred million units out hung).  Every call must
// return, the Levenberg-Marquardt step finite.
std::vector<std::vector<real>> l7mstSweep() {
    std::mt19937 rng(58);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    const real edge[] = {std::numeric_limits<real>::quiet_NaN(),
                         std::numeric_limits<real>::infinity(),
                         -std::numeric_limits<real>::infinity(),
                         0.0f,
                         std::numeric_limits<real>::min(),
                         std::numeric_limits<real>::max(),
                         -std::numeric_limits<real>::max(),
                         1e-30f,
                         1e30f};
    const auto draw = [&](double typicalLo, double typicalHi) {
        if (u01(rng) < 0.12) return edge[std::size_t(u01(rng) * 9.0) % 9];
        return real(typicalLo + (typicalHi - typicalLo) * u01(rng));
    };
    std::vector<std::vector<real>> steps;
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 1 + int(u01(rng) * 5.0) % 5;
        std::vector<real> v = defaults(1);
        std::vector<real> d(n), g(n), qtr(n), rfac(n * (n + 1) / 2), step(n, 9.0f),
            wklm(n * (n + 5) / 2 + 4, 0.0f);
        std::vector<int4> perm(n);
        for (int i = 1; i <= n; ++i) {
            d[i - 1] = draw(0.01, 10.0);
            g[i - 1] = draw(-3.0, 3.0);
            qtr[i - 1] = draw(-3.0, 3.0);
            perm[i - 1] = i;
            for (int j = 1; j <= i; ++j)
                rfac[i * (i - 1) / 2 + j - 1] = j == i ? draw(0.1, 3.0) : draw(-1.0, 1.0);
        }
        int kheb = -1;
        for (int call = 0; call < 2; ++call) {
            v[TRRAD - 1] = draw(0.01, 5.0);
            L7MST(RVec(d.data(), n), RVec(g.data(), n), 0, IVec(perm.data(), n), kheb, n,
                  RVec(qtr.data(), n), RVec(rfac.data(), int(rfac.size())),
                  RVec(step.data(), n), RVec(v.data(), 400),
                  RVec(wklm.data(), int(wklm.size())));
            steps.push_back(step);
        }
        // The augmented-model step of the general method on like draws
        // must return too (its iteration count is capped; its step may
        // carry a NaN in from its inputs, which the objective then rejects
        // as a failed evaluation).
        std::vector<real> dgs(n), dhd(n * (n + 1) / 2), lfac(n * (n + 1) / 2), step2(n, 9.0f),
            wk(4 * n + 7);
        for (int i = 1; i <= n; ++i) {
            dgs[i - 1] = g[i - 1];
            for (int j = 1; j <= i; ++j)
                dhd[i * (i - 1) / 2 + j - 1] = j == i ? draw(0.1, 3.0) : draw(-0.2, 0.2);
        }
        std::vector<real> v2 = defaults(2);
        v2[TRRAD - 1] = draw(0.01, 5.0);
        int kheb2 = -1;
        G7QTS(RVec(d.data(), n), RVec(dgs.data(), n), RVec(dhd.data(), int(dhd.size())), kheb2,
              RVec(lfac.data(), int(lfac.size())), n, RVec(step2.data(), n),
              RVec(v2.data(), 400), RVec(wk.data(), int(wk.size())));
    }
    return steps;
}

TEST(OptSteps, LevenbergMarquardtStepReturnsAFiniteStepWhateverItsInputs) {
    // In a child first, with an alarm: a call that never returns fails the
    // test instead of holding the suite.
    EXPECT_EXIT(
        {
            alarm(60);
            l7mstSweep();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    if (HasFailure()) return;
    const std::vector<std::vector<real>> steps = l7mstSweep();
    int k = 0;
    for (const std::vector<real>& step : steps) {
        SCOPED_TRACE(::testing::Message() << "call " << k++);
        for (real x : step) EXPECT_TRUE(std::isfinite(x)) << x;
    }
}

TEST(OptSteps, BoundedDoglegBendsAtTheBound) {
    // Positive definite problems whose dogleg step crosses a bound: the
    // bounded step stays feasible (held variables just past their bound),
    // inside the radius, and its predicted reduction is the model's own at
    // the step taken, which it is only when the gradient of the remaining
    // piece is the model gradient at the bend.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int bent = 0;
    for (int trial = 0; trial < 200; ++trial) {
        Problem p = randomProblem(rng, true, false);
        const int n = p.n;
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n);
        p.delta *= 3.0;
        // Cholesky factor of H (packed lower), double then float.
        std::vector<real> L(n * (n + 1) / 2), hp(n * (n + 1) / 2);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= i; ++j) hp[lt(i, j) - 1] = real(p.h[(i - 1) * n + j - 1]);
        int kfail = 0;
        L7SRT(1, n, RVec(L.data(), int(L.size())), RVec(hp.data(), int(hp.size())), kfail);
        ASSERT_EQ(kfail, 0);
        // x0 = 0; bounds: a box of half-width drawn so that some are hit.
        std::vector<real> b(2 * n), x0(n, 0.0f), d(n), g(n);
        for (int i = 0; i < n; ++i) {
            const real w = real(0.05 + 0.6 * u01(rng));
            b[2 * i] = -w;
            b[2 * i + 1] = w;
            d[i] = real(p.d[i]);
            g[i] = real(p.g[i]);
        }
        std::vector<real> v = defaults(2);
        double sg = 0.0;
        for (int i = 0; i < n; ++i) sg += p.gs[i] * p.gs[i];
        v[SGNORM - 1] = real(std::sqrt(sg));
        v[TRRAD - 1] = real(p.delta);
        std::vector<int4> ipiv(n);
        for (int i = 0; i < n; ++i) ipiv[i] = i + 1;
        std::vector<real> dig(n), dst(n), nwt(n), step(n), td(n), tg(n), w(n);
        int ka = -1;
        D7DGB(FView2<real>(b.data(), 2, n), RVec(d.data(), n), RVec(dig.data(), n),
              RVec(dst.data(), n), RVec(g.data(), n), IVec(ipiv.data(), n), ka,
              RVec(L.data(), int(L.size())), 400, n, n, RVec(nwt.data(), n),
              RVec(step.data(), n), RVec(td.data(), n), RVec(tg.data(), n),
              RVec(v.data(), 400), RVec(w.data(), n), RVec(x0.data(), n));
        std::vector<double> s(step.begin(), step.end());
        double un = 0.0;
        bool atBound = false;
        for (int i = 0; i < n; ++i) {
            un += std::pow(s[i] * p.d[i], 2);
            EXPECT_GE(s[i], b[2 * i] - 1e-5);
            EXPECT_LE(s[i], b[2 * i + 1] + 1e-5);
            if (std::fabs(std::fabs(s[i]) - b[2 * i + 1]) < 1e-5) atBound = true;
        }
        if (atBound) ++bent;
        EXPECT_LE(std::sqrt(un), p.delta * (1 + 1e-4));
        // The held variables sit a few units in the last place past their
        // bound; the model is compared at the step with them on the bound.
        for (int i = 0; i < n; ++i) s[i] = std::clamp(s[i], double(b[2 * i]), double(b[2 * i + 1]));
        const double m = model(n, p.h, p.g, s);
        EXPECT_LT(m, 0.0);
        EXPECT_NEAR(v[PRDRED - 1], -m, 2e-3 * std::fabs(m) + 1e-5);
    }
    EXPECT_GT(bent, 20);
}

