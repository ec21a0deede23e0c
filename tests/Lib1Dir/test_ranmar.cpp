#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Lib1Dir/ranmar.h"

namespace {
long numerator(real u) { return std::lround(double(u) * 16777216.0); }
}  // namespace

// Reference values of the generator: the clock seeds at midnight and at
// 23:59:59, and the long-run check values of the published test (seeds 1802,
// 9373, numbers 20001..20006).
TEST(Ranmar, KnownSequences) {
    struct Case {
        int ij, kl;
        int skip;
        std::vector<long> expect;
    };
    const Case cases[] = {
        {0, 0, 0, {5790094, 1344571, 2990437}},
        {23773, 8760, 0, {10130694, 10355415, 15686359}},
        {1802, 9373, 20000, {6533892, 14220222, 7275067, 6172232, 8354498, 10633180}},
    };
    for (const auto& c : cases) {
        RANMAR_RESET();
        RMARIN_SEED(c.ij, c.kl);
        for (int n = 0; n < c.skip; ++n) RANMAR();
        for (long e : c.expect) {
            real u = RANMAR();
            EXPECT_EQ(numerator(u), e) << "seeds " << c.ij << "," << c.kl;
            EXPECT_EQ(double(u) * 16777216.0, double(numerator(u)));  // exact multiple of 2^-24
        }
    }
}

TEST(Ranmar, ClockSeeds) {
    // 23:59:59 gives the seeds 23773 and 8760; midnight gives 0 and 0.
    RANMAR_RESET();
    RMARIN_CLOCK(23, 59, 59);
    EXPECT_EQ(numerator(RANMAR()), 10130694);
    RANMAR_RESET();
    RMARIN_CLOCK(0, 0, 0);
    EXPECT_EQ(numerator(RANMAR()), 5790094);
}

TEST(Ranmar, ValuesInUnitIntervalAndGaussianMoments) {
    RANMAR_RESET();
    RMARIN_SEED(1802, 9373);
    double s = 0, s2 = 0, s4 = 0;
    int idum = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        real u = RANMAR();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
    for (int i = 0; i < n; ++i) {
        double g = GASDEV(idum);
        s += g;
        s2 += g * g;
        s4 += g * g * g * g;
    }
    EXPECT_NEAR(s / n, 0.0, 0.01);
    EXPECT_NEAR(s2 / n, 1.0, 0.01);
    EXPECT_NEAR(s4 / n, 3.0, 0.06);
}

TEST(Ranmar, GaussianPairOrder) {
    // The first call of a pair returns the deviate made from the second
    // uniform number; the next returns the one made from the first.
    RANMAR_RESET();
    RMARIN_SEED(0, 0);
    real a, b, r;
    do {
        a = 2.0f * RANMAR() - 1.0f;
        b = 2.0f * RANMAR() - 1.0f;
        r = a * a + b * b;
    } while (r >= 1.0f || r <= 0.0f);
    real fac = std::sqrt(-2.0f * std::log(r) / r);
    RANMAR_RESET();
    RMARIN_SEED(0, 0);
    int idum = 0;
    EXPECT_FLOAT_EQ(GASDEV(idum), b * fac);
    EXPECT_FLOAT_EQ(GASDEV(idum), a * fac);
}

TEST(RanmarDeathTest, UnseededAndBadSeedsEndTheProgram) {
    RANMAR_RESET();
    EXPECT_EXIT(RANMAR(), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(RMARIN_SEED(31329, 0), ::testing::ExitedWithCode(1), "");
}
