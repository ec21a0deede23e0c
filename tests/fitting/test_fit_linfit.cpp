// The linear sub-fit against numpy's lstsq on the same weighted design
// matrix, area scaling and the best-result store.
#include <cmath>

#include "fit_fixture.h"
#include "fitting/store.h"
#include "blocks/shellblk.h"

class FitLinear : public FitTest {
protected:
    static constexpr int kN = 40;
    void SetUp() override {
        FitTest::SetUp();
        addSpectrum(1, kN, 20.5f, 0.1f, 1.0f);
        addSpectrum(2, kN, 20.5f, 0.1f, 1.0f);
        PARTAB.NSUB() = 3;
        for (int s = 1; s <= 3; ++s) setPar(PARTAB.AFRPAR, 1, s, 0.0f, 0.0f, 10.0f, 100 * s + 1);
        // Site 3 follows site 1 with weight 0.5; baseline 2 is fixed at 0.1.
        PARTAB.AFRPAR.KON(1, 3) = 101;
        PARTAB.AFRPAR.SCALE(1, 3) = 0.5f;
        setPar(PARTAB.BASPAR, 1, 2, 0.1f, -1.0f, 1.0f, 0);
        for (int k = 1; k <= 2; ++k) {
            PARWRK.PGAREA(1, k) = 1.0f;
            for (int i = 1; i <= kN; ++i) {
                for (int s = 1; s <= 3; ++s) FITTAB.SUBSP(i, k, s) = RANMAR() - 0.5f;
                FITTAB.TDATA(i, k) = RANMAR() * 2.0f;
                FITTAB.TSIG(i, k) = 0.5f + RANMAR();
            }
        }
        FITTAB.TSIG(3, 1) = 0.0f;  // unweighted channel
        FITTAB.TSIG(4, 1) = -1.0f;
        for (int i = 5; i <= 7; ++i) FITTAB.TMASK(i, 2) = false;
        packNoise();
        resolve();
        ULOGAR();
    }
    static void resolve() {
        int4 e4 = 0, e5 = 0;
        cnstrnClass(4, e4);
        cnstrnClass(5, e5);
        ASSERT_EQ(e4, 0);
        ASSERT_EQ(e5, 0);
    }
    // numpy's solution with the columns chosen by `cols` (site1+0.5 site3,
    // site2, baseline 1); returns the coefficients and the residual norm.
    std::vector<double> reference(bool useSite2) {
        std::ofstream f("design.dat");
        f.precision(9);
        for (int k = 1; k <= 2; ++k)
            for (int i = 1; i <= kN; ++i) {
                if (!FITTAB.TMASK(i, k)) continue;
                const double s = FITTAB.TSIG(i, k) > 0 ? FITTAB.TSIG(i, k) : 1.0;
                const double c1 = FITTAB.SUBSC(i, k, 1) + 0.5 * double(FITTAB.SUBSC(i, k, 3));
                f << c1 / s << ' ';
                if (useSite2) f << FITTAB.SUBSC(i, k, 2) / s << ' ';
                f << (k == 1 ? 1.0 : 0.0) / s << ' ';
                f << (FITTAB.TDATA(i, k) - (k == 2 ? 0.1 : 0.0)) / s << '\n';
            }
        f.close();
        return python("ref_fit.py", "lstsq design.dat");
    }
    real chi2 = 0.0f;
    void run() {
        LINFIT(OPTVEC(4).NFREE, OPTVEC(4).XWORK, OPTVEC(5).NFREE, OPTVEC(5).XWORK,
               fitChannelCounts(), FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG, CALBAS, chi2,
               FITTAB.TMODEL);
    }
};

TEST_F(FitLinear, AgreesWithNumpyLstsq) {
    ASSERT_EQ(OPTVEC(4).NFREE, 2);
    ASSERT_EQ(OPTVEC(5).NFREE, 1);
    run();
    const auto ref = reference(true);
    ASSERT_EQ(ref.size(), 4u);
    const auto& a = OPTVEC(4).XWORK;
    EXPECT_NEAR(a(1), ref[0], 1e-4 * (1 + std::fabs(ref[0])));
    EXPECT_NEAR(a(2), ref[1], 1e-4 * (1 + std::fabs(ref[1])));
    EXPECT_NEAR(OPTVEC(5).XWORK(1), ref[2], 1e-4 * (1 + std::fabs(ref[2])));
    EXPECT_NEAR(chi2, ref[3], 1e-4 * ref[3]);
    EXPECT_EQ(FITTAB.NPTS, 2 * kN - 3);
    // Working values follow, the tied site with its weight.
    EXPECT_FLOAT_EQ(PARWRK.PFRAC(1, 1), a(1));
    EXPECT_FLOAT_EQ(PARWRK.PFRAC(1, 3), 0.5f * a(1));
    EXPECT_FLOAT_EQ(PARWRK.PBASE(1, 2), 0.1f);
    // A masked channel has a model value too.
    const real m = a(1) * (FITTAB.SUBSC(6, 2, 1) + 0.5f * FITTAB.SUBSC(6, 2, 3)) +
                   a(2) * FITTAB.SUBSC(6, 2, 2) + 0.1f;
    EXPECT_NEAR(FITTAB.TMODEL(6, 2), m, 1e-5f);
    // Level 4 of the store holds the solution.
    EXPECT_EQ(BSTVEC.PBEST(1, 4, 4), a(1));
    EXPECT_EQ(BSTVEC.PBEST(1, 5, 4), OPTVEC(5).XWORK(1));
}

TEST_F(FitLinear, WeightsOfFreeAndTiedEntriesAgree) {
    // Site 3 carries half of site 1's fraction in every case, whatever the
    // weights of the free entry and of the tie; the free baseline's weight
    // does not change the baseline either.  Fractions, model and
    // chi-squared come out the same.
    struct Case {
        real own, tied, base;
    };
    const Case cases[] = {{2.0f, 1.0f, 1.0f}, {0.5f, 0.25f, 1.0f}, {4.0f, 2.0f, 3.0f}};
    run();
    const real f1 = PARWRK.PFRAC(1, 1), f2 = PARWRK.PFRAC(1, 2), f3 = PARWRK.PFRAC(1, 3),
               b1 = PARWRK.PBASE(1, 1), c0 = chi2, m0 = FITTAB.TMODEL(10, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        PARTAB.AFRPAR.SCALE(1, 1) = c.own;
        PARTAB.AFRPAR.SCALE(1, 3) = c.tied;
        PARTAB.BASPAR.SCALE(1, 1) = c.base;
        run();
        EXPECT_NEAR(PARWRK.PFRAC(1, 1), f1, 1e-4f * (1 + std::fabs(f1)));
        EXPECT_NEAR(PARWRK.PFRAC(1, 2), f2, 1e-4f * (1 + std::fabs(f2)));
        EXPECT_NEAR(PARWRK.PFRAC(1, 3), f3, 1e-4f * (1 + std::fabs(f3)));
        EXPECT_NEAR(PARWRK.PBASE(1, 1), b1, 1e-4f * (1 + std::fabs(b1)));
        EXPECT_NEAR(FITTAB.TMODEL(10, 1), m0, 1e-4f * (1 + std::fabs(m0)));
        EXPECT_NEAR(chi2, c0, 1e-4f * c0);
        // The free entry's optimizer variable is its value over its weight.
        EXPECT_NEAR(OPTVEC(4).XWORK(1) * c.own, PARWRK.PFRAC(1, 1), 1e-5f * (1 + std::fabs(f1)));
    }
}

TEST_F(FitLinear, NegativeAreasDroppedWhenAsked) {
    // Data made of site 1 minus site 2: the second coefficient comes out negative.
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= kN; ++i)
            FITTAB.TDATA(i, k) = 2.0f * (FITTAB.SUBSC(i, k, 1) + 0.5f * FITTAB.SUBSC(i, k, 3)) -
                                 1.5f * FITTAB.SUBSC(i, k, 2) + 0.3f + 0.01f * (RANMAR() - 0.5f);
    SWITCH.NNEGAREAS = false;
    run();
    EXPECT_LT(OPTVEC(4).XWORK(2), -1.0f);  // returned as it comes
    SWITCH.NNEGAREAS = true;
    run();
    EXPECT_EQ(OPTVEC(4).XWORK(2), 0.0f);
    EXPECT_EQ(PARWRK.PFRAC(1, 2), 0.0f);
    const auto ref = reference(false);
    ASSERT_EQ(ref.size(), 3u);
    EXPECT_NEAR(OPTVEC(4).XWORK(1), ref[0], 1e-4 * (1 + std::fabs(ref[0])));
    EXPECT_NEAR(OPTVEC(5).XWORK(1), ref[1], 1e-4 * (1 + std::fabs(ref[1])));
    EXPECT_NEAR(chi2, ref[2], 1e-3 * ref[2] + 1e-6);
    // Every area negative: all dropped, the baseline solved alone.
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= kN; ++i)
            FITTAB.TDATA(i, k) = -3.0f * (FITTAB.SUBSC(i, k, 1) + FITTAB.SUBSC(i, k, 2)) + 0.7f;
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= kN; ++i) FITTAB.SUBSC(i, k, 3) = 0.0f;
    run();
    EXPECT_EQ(OPTVEC(4).XWORK(1), 0.0f);
    EXPECT_EQ(OPTVEC(4).XWORK(2), 0.0f);
    EXPECT_TRUE(std::isfinite(OPTVEC(5).XWORK(1)));
    SWITCH.NNEGAREAS = false;
}

TEST_F(FitLinear, IdenticalSubspectraShareTheArea) {
    PARTAB.AFRPAR.KON(1, 3) = 0;
    PARTAB.AFRPAR.VAL(1, 3) = 0.0f;
    resolve();
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= kN; ++i) {
            FITTAB.SUBSC(i, k, 2) = FITTAB.SUBSC(i, k, 1);
            FITTAB.TDATA(i, k) = 3.0f * FITTAB.SUBSC(i, k, 1) + (k == 1 ? 0.2f : 0.1f);
        }
    run();
    EXPECT_NEAR(OPTVEC(4).XWORK(1), 1.5f, 1e-4f);
    EXPECT_NEAR(OPTVEC(4).XWORK(2), 1.5f, 1e-4f);
}

TEST_F(FitLinear, NothingFreeUsesTheFixedPart) {
    for (int s = 1; s <= 3; ++s) PARTAB.AFRPAR.KON(1, s) = 0;
    PARTAB.AFRPAR.VAL(1, 1) = 2.0f;
    PARTAB.BASPAR.KON(1, 1) = 0;
    PARTAB.BASPAR.VAL(1, 1) = 0.5f;
    resolve();
    run();
    double want = 0.0;
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= kN; ++i) {
            const double m = 2.0 * FITTAB.SUBSC(i, k, 1) + (k == 1 ? 0.5 : 0.1);
            EXPECT_NEAR(FITTAB.TMODEL(i, k), m, 1e-5);
            if (!FITTAB.TMASK(i, k)) continue;
            const double s = FITTAB.TSIG(i, k) > 0 ? FITTAB.TSIG(i, k) : 1.0;
            want += std::pow((FITTAB.TDATA(i, k) - m) / s, 2);
        }
    EXPECT_NEAR(chi2, want, 1e-4 * want);
}

TEST_F(FitLinear, StoreKeepsLevelsApart) {
    PARWRK.PGAREA(1, 2) = 0.0f;
    ULOGAR();
    for (int i = 1; i <= kN; ++i) EXPECT_EQ(FITTAB.SUBSC(i, 2, 1), 0.0f);
    run();
    Arr1<real, kMaxFree> x;
    x(1) = 0.9f;
    x(2) = 1.1f;
    STORE(3, 2, FView1<const real>(x));
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= kN; ++i) {
            EXPECT_EQ(MODSPC.THEO(i, k, 0, 3), FITTAB.TMODEL(i, k));
            EXPECT_EQ(MODSPC.THEO(i, k, 2, 3), FITTAB.SUBSC(i, k, 2) * PARWRK.PFRAC(1, 2));
        }
    EXPECT_EQ(BSTVEC.PBEST(2, 3, 3), 1.1f);
    EXPECT_EQ(BSTVEC.PBEST(1, 4, 3), OPTVEC(4).XWORK(1));  // taken from level 4
    STORE(2, 0, FView1<const real>(x));
    EXPECT_EQ(BSTVEC.PBEST(1, 2, 2), 0.0f);  // N = 0 clears
    EXPECT_EQ(MODSPC.THEO(5, 1, 0, 2), MODSPC.THEO(5, 1, 0, 3));
    EXPECT_EQ(BSTVEC.PBEST(2, 3, 2), 1.1f);
    const BstvecBlock before = BSTVEC;
    STORE(0, 2, FView1<const real>(x));
    STORE(6, 2, FView1<const real>(x));
    EXPECT_EQ(std::memcmp(&before, &BSTVEC, sizeof before), 0);
}
