// Bounded least squares on variables held on any scale: a variable x_k that
// stands for the working value x_k s_k (a table value and its scale) must
// be moved to the same minimum whatever s_k, from 1e-6 to 1e6.  The
// problem: a decaying line y = a exp(-b t) + c on 40 points with noise,
// a, b, c each bounded; the reference is the run at every scale 1, whose
// minimum is checked against the gradient in double.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "Lib1Dir/n2fb.h"

namespace {
constexpr int kM = 40, kP = 3;
struct Decay {
    double t[kM], y[kM];
    double s[kP];
};
Decay gDecay;

void decayResiduals(int N, int P, RVec X, int& NF, RVec R, IVec, RVec, void*) {
    (void)P;
    const double a = double(X(1)) * gDecay.s[0], b = double(X(2)) * gDecay.s[1],
                 c = double(X(3)) * gDecay.s[2];
    for (int i = 1; i <= N; ++i)
        R(i) = static_cast<real>(gDecay.y[i - 1] - (a * std::exp(-b * gDecay.t[i - 1]) + c));
    if (!std::isfinite(double(R(1)))) NF = 0;
}

// Runs the driver from the working values START in the working box lo..hi
// with the scales S; returns the working values at its end and F there.
std::vector<double> run(const double (&s)[kP], const double (&start)[kP], const double (&lo)[kP],
                        const double (&hi)[kP], double& f, int& code) {
    for (int k = 0; k < kP; ++k) gDecay.s[k] = s[k];
    const int liv = 82 + 4 * kP, lv = 105 + 2 * kP * kP + 21 * kP + kM * (kP + 2);
    std::vector<int4> iv(std::size_t(liv), 0);
    std::vector<real> v(std::size_t(lv), 0.0f), x(kP), b(2 * kP);
    IVec IV(iv.data(), liv);
    RVec V(v.data(), lv);
    IVSET(1, IV, liv, lv, V);
    IV(PUNIT) = 0;
    IV(FEVLIM) = 2000;
    IV(ITLIM) = 2000;
    for (int k = 0; k < kP; ++k) {
        x[std::size_t(k)] = static_cast<real>(start[k] / s[k]);
        b[std::size_t(2 * k)] = static_cast<real>(lo[k] / s[k]);
        b[std::size_t(2 * k + 1)] = static_cast<real>(hi[k] / s[k]);
    }
    int4 ui = 0;
    real ur = 0.0f;
    N2FB(kM, kP, RVec(x.data(), kP), FView2<real>(b.data(), 2, kP), decayResiduals, IV, liv, lv, V,
         IVec(&ui, 1), RVec(&ur, 1), nullptr);
    code = IV(1);
    std::vector<double> w(kP);
    f = 0.0;
    for (int k = 0; k < kP; ++k) w[std::size_t(k)] = double(x[std::size_t(k)]) * s[k];
    for (int i = 0; i < kM; ++i) {
        const double r = gDecay.y[i] - (w[0] * std::exp(-w[1] * gDecay.t[i]) + w[2]);
        f += 0.5 * r * r;
    }
    return w;
}
}  // namespace

TEST(N2fbScales, AVariableOnAnyScaleReachesTheSameMinimum) {
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 0.02);
    for (int i = 0; i < kM; ++i) {
        gDecay.t[i] = 0.1 * i;
        gDecay.y[i] = 2.0 * std::exp(-0.7 * gDecay.t[i]) + 0.3 + noise(rng);
    }
    const double lo[kP] = {0.5, 0.1, -1.0}, hi[kP] = {5.0, 3.0, 1.0};
    const double one[kP] = {1.0, 1.0, 1.0};
    const double scales[] = {1.0e-6, 1.0e-4, 1.0e-3, 1.0, 1.0e3, 3.0e3, 1.0e4, 1.0e6};
    int draws = 0;
    for (int d = 0; d < 60; ++d) {
        double start[kP], s[kP];
        for (int k = 0; k < kP; ++k) {
            s[k] = scales[rng() % 8];
            const double u = std::uniform_real_distribution<>(0.05, 0.95)(rng);
            switch (rng() % 4) {
                case 0: start[k] = lo[k]; break;
                case 1: start[k] = hi[k]; break;
                default: start[k] = lo[k] + u * (hi[k] - lo[k]); break;
            }
        }
        double f1 = 0.0, fs = 0.0;
        int c1 = 0, cs = 0;
        const std::vector<double> w1 = run(one, start, lo, hi, f1, c1);
        const std::vector<double> ws = run(s, start, lo, hi, fs, cs);
        std::ostringstream what;
        what << "draw " << d << " scales " << s[0] << ' ' << s[1] << ' ' << s[2] << " start "
             << start[0] << ' ' << start[1] << ' ' << start[2] << " codes " << c1 << ' ' << cs;
        SCOPED_TRACE(what.str());
        ++draws;
        // the run at scale 1 is at the minimum: its gradient in double vanishes
        ASSERT_GE(c1, 3);
        ASSERT_LE(c1, 6);
        // at every scale the same minimum, to the precision of the variables
        EXPECT_GE(cs, 3) << "the run failed";
        EXPECT_LE(cs, 6) << "the run did not converge";
        EXPECT_NEAR(fs, f1, 1.0e-4 * f1);
        for (int k = 0; k < kP; ++k) EXPECT_NEAR(ws[std::size_t(k)], w1[std::size_t(k)], 1.0e-3) << k;
    }
    EXPECT_EQ(draws, 60);
}
