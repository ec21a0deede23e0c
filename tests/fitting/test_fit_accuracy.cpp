// Fit accuracy against an independent reference: synthetic spectra with
// Poisson noise (tests/fitting/fitacc.py), fitted by every method and judged
// by a numpy model fitted with scipy's least_squares on the same data.  One
// noise realisation per case here; bench/fitacc.cpp runs twenty.
#include "fit_fixture.h"
#include "fitacc.h"

#include <random>

class FitAccuracy : public FitTest {};

TEST_F(FitAccuracy, EveryMethodReachesTheReferenceMinimum) {
    // Levenberg-Marquardt (2, -2), the bounded minimiser (3) and the bounded
    // least-squares driver (5) end within 0.1 chi-squared units of the
    // reference minimum.  The simplex stops when 10 N evaluations gain less
    // than 1 % of chi-squared and may stall more than once on the way: it is
    // held to 3 %.
#if defined(__SANITIZE_ADDRESS__) || defined(ZORVA_BOUNDS_CHECK)
    // The sanitizer build runs ten times slower: two cases there.
    const std::vector<const char*> cases = {"fe", "dbl2"};
#else
    const std::vector<const char*> cases = {"fe", "hem", "fehem", "dbl2", "qsd"};
#endif
    const std::vector<int> methods = {2, -2, 3, 5, 1};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        std::vector<int> status;
        const auto v = fitacc::judge(name, 1, methods, &status);
        ASSERT_EQ(v.size(), methods.size());
        for (std::size_t m = 0; m < methods.size(); ++m) {
            SCOPED_TRACE(methods[m]);
            // The simplex's global-area level (dbl2), held to 10 evaluations
            // a run, stopped 4.75 short (labelled) while the area level's
            // judgement at the best point found the area lower; the local
            // level now goes on from that point to the minimum.
            EXPECT_EQ(status[m], 0);
            EXPECT_EQ(v[m].method, methods[m]);
            EXPECT_GE(v[m].dchi2, -0.01);
            const bool simplex = methods[m] == 1;
            EXPECT_LE(v[m].dchi2, simplex ? 0.03 * v[m].fmin : 0.1);
            for (double p : v[m].pulls) EXPECT_LT(std::fabs(p), simplex ? 6.0 : 4.0);
        }
    }
}

TEST_F(FitAccuracy, TheReferenceModelIsTheProgramsOwnAtWidthsOfEitherSign) {
    // The judge's verdicts hold only where the reference's chi-squared is the
    // program's own.  Without bounds (method -2) a line width may run to 0
    // and below, where the program's line is the default width with a
    // Gaussian share, not a kernel that grows: the reference must read it
    // so too.  Seeded draws: every width from boundary values (exactly 0,
    // tiny of either sign, typical, large, negative) mixed with typical
    // ones, the other parameters a little off their start, now and then a
    // distribution wider than the program's grid holds; the two
    // chi-squareds agree to single precision.
    struct Kind {
        const char* name;
        int seed;
    };
    const Kind kinds[] = {{"fe", 1},  {"sexdbl", 1}, {"qsd", 1},  {"dbl2", 1},
                          {"tri", 1}, {"rand", 4},   {"rand", 6}, {"rand", 1}};
    const double widths[] = {0.3, 1e-4, 0.0, -1e-4, -0.05, -0.3, -2.0, 2.0, -0.0};
    std::mt19937 gen(20261215);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int negative = 0, beyondGrid = 0;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(::testing::Message() << k.name << " seed " << k.seed);
        const fitacc::Setup su = fitacc::load(k.name, k.seed);
        ASSERT_TRUE(su.ok);
        const int model = FITCTL.MODEL();
        std::vector<std::vector<double>> xs;
        for (int draw = 0; draw < 8; ++draw) {
            std::vector<double> x;
            for (const fitacc::Start& s : su.starts) {
                if (!s.free) continue;
                const bool width =
                    s.kind == 1 && (model == 3 ? (s.i == 3 || s.i == 4) : s.i == 1);
                double v = double(s.value);
                if (width) {
                    v = u(gen) < 0.0 ? widths[gen() % std::size(widths)]
                                     : double(s.value) * (1.0 + 0.3 * u(gen));
                    negative += v <= 0.0;
                } else if (s.kind == 1 && model != 3 && s.i == 3 && u(gen) < -0.5) {
                    // a distribution too wide for the program's grid: a
                    // column of zeros in both
                    v = u(gen) < 0.0 ? -1.0e6 : 3.0e5;
                    ++beyondGrid;
                } else {
                    v += 0.02 * u(gen) * std::max(std::fabs(v), 0.1);
                }
                x.push_back(v);
            }
            xs.push_back(x);
        }
        const std::vector<double> ref = fitacc::refChiAt(k.name, k.seed, xs);
        ASSERT_EQ(ref.size(), xs.size());
        for (std::size_t d = 0; d < xs.size(); ++d) {
            const double own = fitacc::ownChiAtLoaded(su, xs[d]);
            ::testing::Message at;
            for (double v : xs[d]) at << v << ' ';
            EXPECT_NEAR(own, ref[d], 1e-4 * std::max(ref[d], 100.0)) << "at " << at;
        }
    }
    EXPECT_GT(negative, 20);
    EXPECT_GT(beyondGrid, 2);
}
