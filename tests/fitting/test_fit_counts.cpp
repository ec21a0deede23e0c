// Count data: the noise of a channel comes from its counts, an empty channel
// taking that of one count, so that no channel drops out of a weighted fit;
// a spectrum with channels below zero counts (not raw counts) is fitted
// with a notice saying how many.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"
#include "shellkit/message.h"
#include "spectra/mbnorm.h"

namespace {
std::vector<std::string> gShown;
}  // namespace

class FitCounts : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        gShown.clear();
        MSGTAP = MessageTap{};
        MSGTAP.errmsg = [](std::string_view t) { gShown.emplace_back(t); };
    }
    void TearDown() override {
        MSGTAP = MessageTap{};
        FitTest::TearDown();
    }
    static int shownCount(const std::string& part) {
        int n = 0;
        for (const auto& m : gShown)
            if (m.find(part) != std::string::npos) ++n;
        return n;
    }
    // A model-3 doublet (centre 0.3, splitting 1.2, width 0.3) on a baseline
    // of BASE counts per channel, dipping to about a tenth of it, Poisson
    // counts minus SUBTRACT; normalised and given its noise as a count
    // spectrum is when read, and put in the fit table.
    void countDoublet(double base, double subtract, unsigned seed) {
        FITCTL.MODEL() = 3;
        FITCTL.METHOD() = 2;
        addSpectrum(1, 256, 128.5f, 0.06f, 0.0f);
        addSite(1, {0.3f, 1.2f, 0.3f, 0.3f}, 14.0f);
        PARTAB.BASPAR.VAL(1, 1) = 1.0f;
        synthesise(false);
        std::mt19937 rng(seed);
        Arr1<real, kMaxChan> y, x, sig;
        const int n = 256;
        for (int i = 1; i <= n; ++i) {
            std::poisson_distribution<int> pois(base * std::max(0.0f, FITTAB.TMEAS(i, 1)));
            y(i) = static_cast<real>(pois(rng) - subtract);
        }
        Arr1<int4, 10> ihdr;
        Arr1<real, 10> rhdr;
        ihdr(10) = 0;
        rhdr(6) = 128.5f;
        rhdr(7) = 0.06f;
        MBNORM(n, y, 10, ihdr, rhdr);
        CALADJ(10, rhdr, ihdr, n, x, y, sig);
        for (int i = 1; i <= n; ++i) {
            FITTAB.TMEAS(i, 1) = FITTAB.TDATA(i, 1) = y(i);
            FITTAB.TSIG(i, 1) = sig(i);
        }
        FITTAB.TIHDR(10, 1) = 0;
        FITTAB.TRHDR(3, 1) = rhdr(3);
        FITTAB.TRHDR(4, 1) = rhdr(4);
        packNoise();
        bounds(1, 1, -0.5f, 1.0f);
        bounds(2, 1, 0.5f, 2.0f);
        bounds(3, 1, 0.15f, 0.8f);
        bounds(4, 1, 0.15f, 0.8f);
        PARTAB.LOCPAR.KON(4, 1) = 103;
        PARTAB.LOCPAR.VAL(1, 1) = 0.25f;
        PARTAB.LOCPAR.VAL(3, 1) = 0.35f;
        PARTAB.LOCPAR.VAL(4, 1) = 0.35f;
        PARTAB.AFRPAR.VAL(1, 1) = 1.0f;
        PARTAB.BASPAR.VAL(1, 1) = 0.0f;
    }
    static int channelsBelow(int k) {
        int below = 0;
        for (int i = 1; i <= FITTAB.TIHDR(1, k); ++i)
            if (FITTAB.TRHDR(4, k) * FITTAB.TMEAS(i, k) + FITTAB.TRHDR(3, k) < -0.5f) ++below;
        return below;
    }
};

TEST(CountNoise, EmptyAndNegativeChannelsTakeTheNoiseOfOneCount) {
    // Rebuilt counts -3, 0, 0.4, 1, 4, 100 (baseline 10, area 50): sigma is
    // sqrt(max(counts, 1)) / 50.
    const real counts[] = {-3.0f, 0.0f, 0.4f, 1.0f, 4.0f, 100.0f};
    Arr1<int4, 10> ihdr;
    Arr1<real, 10> rhdr;
    Arr1<real, 6> y, x, sig;
    ihdr(10) = 0;
    rhdr(3) = 10.0f;
    rhdr(4) = 50.0f;
    for (int i = 1; i <= 6; ++i) y(i) = (counts[i - 1] - 10.0f) / 50.0f;
    CALADJ(10, rhdr, ihdr, 6, x, y, sig);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(counts[i - 1]);
        EXPECT_GT(sig(i), 0.0f);
        EXPECT_NEAR(sig(i), std::sqrt(std::max(counts[i - 1], 1.0f)) / 50.0f, 1e-6f);
    }
}

TEST_F(FitCounts, EmptyChannelsKeepTheirWeight) {
    // Four counts of baseline: the dips hold many empty channels.  Every
    // channel keeps a sigma above 0, and the fit agrees with scipy's
    // curve_fit of the same data with the same sigmas; raw counts bring no
    // notice.
    countDoublet(4.0, 0.0, 7);
    int empty = 0;
    for (int i = 1; i <= 256; ++i) {
        EXPECT_GT(FITTAB.TSIG(i, 1), 0.0f) << i;
        if (FITTAB.TRHDR(4, 1) * FITTAB.TMEAS(i, 1) + FITTAB.TRHDR(3, 1) < 0.5f) ++empty;
    }
    EXPECT_GE(empty, 5);
    const auto ref = python("ref_fit.py", "doublet " + dumpSpectrum(1, "counts.dat") +
                                              " 0.0 0.1 0.25 1.2 0.35");
    ASSERT_EQ(ref.size(), 11u);
    DOFIT(3);
    EXPECT_EQ(FITSTA.FITSTA, 0);
    EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, 1), ref[2], 0.5 * ref[7]);
    EXPECT_NEAR(PARTAB.LOCPAR.VAL(2, 1), ref[3], 0.5 * ref[8]);
    EXPECT_NEAR(PARTAB.LOCPAR.VAL(3, 1), ref[4], 0.5 * ref[9]);
    EXPECT_EQ(shownCount("below 0 counts"), 0);
}

TEST_F(FitCounts, ChannelsBelowZeroCountsAreNoticedWithTheirNumber) {
    // The baseline of 40 counts less 39: the dips fall below zero counts.
    countDoublet(40.0, 39.0, 11);
    const int below = channelsBelow(1);
    ASSERT_GT(below, 0);
    DOFIT(3);
    EXPECT_LT(FITSTA.FITSTA, 2);
    EXPECT_EQ(shownCount("synthetic 1: " + std::to_string(below) + " channels below 0 counts"), 1);
    // Masked channels are not counted.
    gShown.clear();
    int masked = 0;
    for (int i = 1; i <= 256; ++i)
        if (FITTAB.TRHDR(4, 1) * FITTAB.TMEAS(i, 1) + FITTAB.TRHDR(3, 1) < -0.5f && masked < 2) {
            FITTAB.TMASK(i, 1) = false;
            ++masked;
        }
    packNoise();
    DOFIT(3);
    EXPECT_EQ(shownCount(std::to_string(below - masked) + " channels below 0 counts"), 1);
}

// Chi-squared beyond what the noise of Poisson counts allows is said at the
// fit's end (a false minimum or a model that misses the data); a good fit of
// counts, at any statistics, never says it, nor does a fit of data whose
// noise is not that of the counts.
TEST_F(FitCounts, ChiSquaredBeyondTheNoiseIsSaidOnlyForPoissonCounts) {
    const std::string said = "x what noise allows";
    struct Case {
        const char* what;
        double base, subtract;
        unsigned seed;
        real splitting;  // held fixed when above 0: the model misses the data
        int type;        // TIHDR(10): 0 counts
        bool warn;
    };
    const Case cases[] = {
        {"good, 4 counts", 4.0, 0.0, 3, 0.0f, 0, false},
        {"good, 4 counts", 4.0, 0.0, 4, 0.0f, 0, false},
        {"good, 40 counts", 40.0, 0.0, 5, 0.0f, 0, false},
        {"good, 1e4 counts", 1.0e4, 0.0, 6, 0.0f, 0, false},
        {"good, 1e4 counts", 1.0e4, 0.0, 8, 0.0f, 0, false},
        {"good, 1e6 counts", 1.0e6, 0.0, 9, 0.0f, 0, false},
        {"splitting held wrong", 1.0e4, 0.0, 6, 0.9f, 0, true},
        {"splitting held wrong, 1e6 counts", 1.0e6, 0.0, 9, 0.9f, 0, true},
        {"splitting held wrong, below 0 counts", 1.0e4, 9.999e3, 6, 0.9f, 0, false},
        {"splitting held wrong, not counts", 1.0e4, 0.0, 6, 0.9f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(c.seed));
        freshTables();
        gShown.clear();
        countDoublet(c.base, c.subtract, c.seed);
        if (c.splitting > 0.0f) {
            PARTAB.LOCPAR.VAL(2, 1) = c.splitting;
            PARTAB.LOCPAR.KON(2, 1) = 0;
        }
        FITTAB.TIHDR(10, 1) = c.type;
        DOFIT(3);
        EXPECT_LT(FITSTA.FITSTA, 2);
        const double rchi = PARWRK.RCHMIN;
        EXPECT_EQ(shownCount(said), c.warn ? 1 : 0) << "reduced chi-squared " << rchi;
        if (c.warn) {
            // It names the multiple and fits on the message row; the title
            // keeps its usual wording.
            for (const auto& m : gShown)
                if (m.find(said) != std::string::npos) {
                    EXPECT_LE(m.size(), 80u) << m;
                    EXPECT_NE(m.find(std::to_string(std::lround(rchi))), std::string::npos) << m;
                }
            EXPECT_NE(std::string(PARTAB.PARTTL(3).view()).find("for fit to data"),
                      std::string::npos);
        } else if (c.splitting == 0.0f) {
            EXPECT_LT(rchi, 1.5);  // a good fit lies well below the rule's floor
        } else {
            EXPECT_GT(rchi, 2.0);  // as far off, but the noise is not that of the counts
        }
    }
}

// The sextet started 20 % from the truth in field: every method but the
// simplex ends in another basin, units of thousands above the true minimum,
// where a plain descent gains nothing: a minimum, so the title carries no
// label and the chi-squared warning says it is a false one.  The same
// sextet started near the truth at low statistics says nothing.  A label
// follows from where the fit ended: none within 0.05 of the minimum, the
// warning alone in another basin, NOT CONVERGED or LIMIT REACHED where a
// descent from the end still gains.
TEST_F(FitCounts, FalseMinimumOfASextetIsSaid) {
    const std::vector<int> methods = {1, 2, -2, 3, 5};
    for (const char* name : {"far", "lowstat"}) {
        std::vector<int> label;
        const auto v = fitacc::judge(name, 1, methods, nullptr, &label);
        ASSERT_EQ(v.size(), methods.size());
        ASSERT_EQ(label.size(), methods.size());
        const bool far = std::string(name) == "far";
        for (std::size_t m = 0; m < v.size(); ++m) {
            SCOPED_TRACE(::testing::Message() << name << " method " << v[m].method << " dchi2 "
                                              << v[m].dchi2 << " after a descent "
                                              << v[m].descent);
            if (v[m].dchi2 < 0.05) {
                EXPECT_EQ(label[m], 0);
            } else if (v[m].descent > 1.0) {
                EXPECT_EQ(label[m], fitacc::kLabelChi2);
            } else if (v[m].dchi2 > 1.0) {
                EXPECT_TRUE(label[m] == fitacc::kLabelShort || label[m] == fitacc::kLabelLimit)
                    << label[m];
            }
            if (v[m].method == 2) {
                // Levenberg-Marquardt: the far start ends in the other
                // basin, the near one at the minimum.
                EXPECT_EQ(v[m].descent > 100.0, far);
                EXPECT_EQ(label[m], far ? fitacc::kLabelChi2 : 0);
            }
        }
    }
}
