// The linear sub-fit against numpy's lstsq on the same weighted design
// matrix, against SGELSS and the earlier eigen-solve on sweeps of designs,
// area scaling and the best-result store.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitting/store.h"
#include "runtime/lapack.h"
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

// The sub-fit is solved through the normal equations (double precision,
// eigen-directions below the relative cut of 1e-4 on the singular values
// dropped); the table holds well-posed and rank-deficient cases of one to
// twelve columns over one to six spectra (a baseline each), each compared
// with SGELSS on the same weighted design (the solve the sub-fit took for
// four columns and more), and the failures that give coefficients 0 and a
// chi-squared that is not a number.
namespace {
enum class Shape {
    Random,
    ZeroColumn,
    SameColumns,
    NearlySame,
    NearlySameKept,
    Scaled,
    Weights,  // sigmas from 1e-5 to 1e5
    NanData,
    NanSigma
};
struct SmallCase {
    const char* what;
    int n;      // channels
    int sites;  // free area fractions
    bool base;  // free baseline
    Shape shape;
    int spectra = 1;  // each with its own baseline
};
const SmallCase kSmallCases[] = {
    {"one area", 40, 1, false, Shape::Random},
    {"baseline alone", 40, 0, true, Shape::Random},
    {"area and baseline", 40, 1, true, Shape::Random},
    {"two areas", 40, 2, false, Shape::Random},
    {"three areas", 40, 3, false, Shape::Random},
    {"two areas and baseline", 40, 2, true, Shape::Random},
    {"a zero column", 40, 2, true, Shape::ZeroColumn},
    {"two identical columns", 40, 2, false, Shape::SameColumns},
    {"identical columns and baseline", 40, 2, true, Shape::SameColumns},
    {"columns equal to 1e-6", 40, 2, true, Shape::NearlySame},
    {"columns apart by 1e-2", 40, 2, true, Shape::NearlySameKept},
    {"columns 1e7 apart in scale", 40, 2, false, Shape::Scaled},
    {"one channel, two columns", 1, 1, true, Shape::Random},
    {"two channels, three columns", 2, 2, true, Shape::Random},
    {"one channel, one column", 1, 1, false, Shape::Random},
    {"a datum not a number", 40, 1, true, Shape::NanData},
    {"a sigma not a number", 40, 2, false, Shape::NanSigma},
    {"three areas and baseline", 40, 3, true, Shape::Random},
    {"six areas", 60, 6, false, Shape::Random},
    {"one area, three spectra", 40, 1, true, Shape::Random, 3},
    {"one area, six spectra", 200, 1, true, Shape::Random, 6},
    {"three areas, four spectra", 40, 3, true, Shape::Random, 4},
    {"six areas, six spectra", 30, 6, true, Shape::Random, 6},
    {"a zero column, three spectra", 40, 2, true, Shape::ZeroColumn, 3},
    {"identical columns, three spectra", 40, 2, true, Shape::SameColumns, 3},
    {"columns equal to 1e-6, four spectra", 40, 2, true, Shape::NearlySame, 4},
    {"columns apart by 1e-2, four spectra", 40, 2, true, Shape::NearlySameKept, 4},
    {"columns 1e7 apart, three spectra", 40, 2, true, Shape::Scaled, 3},
    {"huge and small weights, one spectrum", 40, 2, true, Shape::Weights},
    {"huge and small weights, five spectra", 40, 2, true, Shape::Weights, 5},
    {"fewer channels than columns", 1, 2, true, Shape::Random, 3},
    {"four areas, fixed baselines", 40, 4, false, Shape::Random, 2},
    {"a datum not a number, three spectra", 40, 1, true, Shape::NanData, 3},
    {"a sigma not a number, three spectra", 40, 2, true, Shape::NanSigma, 3},
};
}  // namespace

class FitLinearSmall : public FitTest {
protected:
    void build(const SmallCase& c) {
        freshTables();
        for (int k = 1; k <= c.spectra; ++k) addSpectrum(k, c.n, 0.5f * real(c.n) + 0.5f, 0.1f, 1.0f);
        const int nsub = std::max(c.sites, 1);
        PARTAB.NSUB() = nsub;
        for (int s = 1; s <= nsub; ++s)
            setPar(PARTAB.AFRPAR, 1, s, 0.5f, 0.0f, 10.0f, s <= c.sites ? 100 * s + 1 : 0);
        for (int k = 1; k <= c.spectra; ++k) {
            if (!c.base) setPar(PARTAB.BASPAR, 1, k, 0.2f, -1.0f, 1.0f, 0);
            PARWRK.PGAREA(1, k) = 1.0f;
            for (int i = 1; i <= c.n; ++i) {
                for (int s = 1; s <= nsub; ++s) FITTAB.SUBSP(i, k, s) = RANMAR() - 0.5f;
                FITTAB.TDATA(i, k) = 1.0f + RANMAR();
                FITTAB.TSIG(i, k) = 0.5f + RANMAR();
                if (c.shape == Shape::Weights)
                    FITTAB.TSIG(i, k) = std::pow(10.0f, real((i * 7 + k) % 11) - 5.0f);
            }
            for (int i = 1; i <= c.n; ++i) {
                real& s2 = FITTAB.SUBSP(i, k, 2);
                const real s1 = FITTAB.SUBSP(i, k, 1);
                switch (c.shape) {
                    case Shape::ZeroColumn:
                        s2 = 0.0f;
                        break;
                    case Shape::SameColumns:
                        s2 = s1;
                        break;
                    case Shape::NearlySame:
                        s2 = s1 + 1e-6f * (RANMAR() - 0.5f);
                        break;
                    case Shape::NearlySameKept:
                        s2 = s1 + 1e-2f * (RANMAR() - 0.5f);
                        break;
                    case Shape::Scaled:
                        FITTAB.SUBSP(i, k, 1) = 1e4f * s1;
                        s2 *= 1e-3f;
                        break;
                    default:
                        break;
                }
            }
        }
        const int last = c.spectra;
        if (c.shape == Shape::NanData) FITTAB.TDATA(std::min(5, c.n), last) = std::nanf("");
        if (c.shape == Shape::NanSigma) FITTAB.TSIG(std::min(7, c.n), last) = std::nanf("");
        packNoise();
        int4 e4 = 0, e5 = 0;
        cnstrnClass(4, e4);
        cnstrnClass(5, e5);
        ASSERT_EQ(e4, 0);
        ASSERT_EQ(e5, 0);
        ULOGAR();
    }
    // SGELSS on the weighted design: the free areas, then the free baseline.
    static std::vector<real> svd(const SmallCase& c) {
        const int n = c.n * c.spectra, nb = c.base ? c.spectra : 0, ncol = c.sites + nb;
        std::vector<real> a(size_t(n * ncol));
        std::vector<real> y(size_t(std::max(n, ncol)));
        std::vector<real> s(static_cast<size_t>(ncol));
        for (int k = 1; k <= c.spectra; ++k)
            for (int i = 1; i <= c.n; ++i) {
                const int row = (k - 1) * c.n + i - 1;
                const real sg = FITTAB.TSIG(i, k) > 0.0f ? FITTAB.TSIG(i, k) : 1.0f;
                real fixed = 0.0f;
                for (int q = c.sites + 1; q <= PARTAB.NSUB(); ++q)
                    fixed += PARTAB.AFRPAR.VAL(1, q) * FITTAB.SUBSC(i, k, q);
                if (!c.base) fixed += PARTAB.BASPAR.VAL(1, k);
                for (int q = 1; q <= c.sites; ++q)
                    a[size_t((q - 1) * n + row)] = FITTAB.SUBSC(i, k, q) / sg;
                if (c.base) a[size_t((c.sites + k - 1) * n + row)] = 1.0f / sg;
                y[size_t(row)] = (FITTAB.TDATA(i, k) - fixed) / sg;
            }
        std::vector<real> work(size_t(30720));
        int rank = 0, info = 0;
        SGELSS(n, ncol, 1, a.data(), n, y.data(), int(y.size()), s.data(), 1.0e-4f, rank,
               work.data(), int(work.size()), info);
        // The solution's float rounding grows with the condition of the kept part.
        cond = rank > 0 ? s[size_t(rank - 1)] > 0.0f ? s[0] / s[size_t(rank - 1)] : 1.0f : 1.0f;
        y.resize(size_t(ncol));
        return y;
    }
    static inline real cond = 1.0f;
};

TEST_F(FitLinearSmall, DirectSolveAgreesWithTheSvd) {
    for (const SmallCase& c : kSmallCases) {
        SCOPED_TRACE(c.what);
        build(c);
        real chi2 = 0.0f;
        LINFIT(OPTVEC(4).NFREE, OPTVEC(4).XWORK, OPTVEC(5).NFREE, OPTVEC(5).XWORK,
               fitChannelCounts(), FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG, CALBAS, chi2,
               FITTAB.TMODEL);
        ASSERT_EQ(OPTVEC(4).NFREE, c.sites);
        ASSERT_EQ(OPTVEC(5).NFREE, c.base ? c.spectra : 0);
        std::vector<real> got;
        for (int k = 1; k <= c.sites; ++k) got.push_back(OPTVEC(4).XWORK(k));
        for (int k = 1; k <= OPTVEC(5).NFREE; ++k) got.push_back(OPTVEC(5).XWORK(k));
        if (c.shape == Shape::NanData || c.shape == Shape::NanSigma) {
            // No solve: every coefficient 0, a failed evaluation.
            for (real x : got) EXPECT_EQ(x, 0.0f);
            EXPECT_FALSE(std::isfinite(chi2));
            continue;
        }
        const std::vector<real> ref = svd(c);
        real scale = 0.0f;
        for (real r : ref) scale = std::max(scale, std::fabs(r));
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], ref[k], 4e-6f * cond * (1.0f + scale)) << "coefficient " << k + 1;
        EXPECT_TRUE(std::isfinite(chi2));
        switch (c.shape) {
            case Shape::ZeroColumn:
                EXPECT_EQ(got[1], 0.0f);
                break;
            case Shape::SameColumns:
            case Shape::NearlySame:
                EXPECT_NEAR(got[0], got[1], 1e-5f * (1.0f + scale));
                break;
            default:
                break;
        }
    }
}

// The solve's eigen-directions come from the shared Jacobi routine; the
// sub-fit carried a routine of its own before.  That routine is kept here
// as the reference (referenceJacobiSolve, its code unchanged but for the
// arguments): a seeded sweep of designs drawn from the boundary cases (zero,
// equal and nearly dependent columns, columns 1e7 and 1e15 apart in scale,
// columns live on a run of rows only, fewer rows than columns, sigmas from
// 1e-20 to 1e20 and unweighted rows, exact zeros in the data, one to
// kLinCols columns) goes through LINFIT with a basis routine that packs the
// drawn design, and the coefficients must match the reference's to the
// float rounding; where the kept directions are ill-conditioned the double
// solutions differ by the rounding of the eigen-decomposition, about
// 1e-16 lambda_max / lambda_min_kept relative, which the check allows.
namespace {
struct Design {
    int m = 0, na = 0, nb = 0;
    std::vector<std::vector<real>> cols;  // packed, m rows each
    std::vector<real> y, sigma;
};
Design gDesign;

void designBasis(const ChanCounts&, const ChanTab&, const SiteTab&, PackVec& YPACK, BasisTab& BASIS,
                 BasisPack& BASPCK, ChanTab& FIXED) {
    BASIS.fill(0.0f);
    FIXED.fill(0.0f);
    const Design& d = gDesign;
    for (int c = 0; c < d.na + d.nb; ++c)
        for (int p = 0; p < d.m; ++p) BASPCK(p + 1, c + 1) = d.cols[size_t(c)][size_t(p)];
    for (int p = 0; p < d.m; ++p) {
        YPACK(p + 1) = d.y[size_t(p)];
        FITTAB.PACKSG(p + 1) = d.sigma[size_t(p)];
    }
    FITTAB.NPTS = d.m;
}

// The sub-fit's earlier Jacobi solve on the weighted normal equations,
// summed over every row in order (the same sums as the sub-fit's runs: a
// product it skips is an exact zero).  KAPPA out: lambda_max over the
// smallest kept eigenvalue; NEARCUT out: an eigenvalue within a factor 4 of
// the cut (the two routines may then keep or drop it differently).
bool referenceJacobiSolve(const Design& d, std::vector<double>& x, double& kappa, bool& nearCut) {
    constexpr int kN = kLinCols;
    const int ncol = d.na + d.nb;
    double g[kN][kN] = {}, r[kN] = {};
    for (int p = 0; p < d.m; ++p) {
        const real s = d.sigma[size_t(p)];
        const double w = s <= 0.0f ? 1.0 : 1.0 / double(s);
        double a[kN];
        for (int q = 0; q < ncol; ++q) a[q] = double(d.cols[size_t(q)][size_t(p)]) * w;
        const double y = double(d.y[size_t(p)]) * w;
        for (int q = 0; q < ncol; ++q) {
            r[q] += a[q] * y;
            for (int t = 0; t <= q; ++t) g[q][t] += a[q] * a[t];
        }
    }
    for (int c = 0; c < ncol; ++c) {
        if (!std::isfinite(r[c])) return false;
        for (int e = 0; e <= c; ++e) {
            if (!std::isfinite(g[c][e])) return false;
            g[e][c] = g[c][e];
        }
    }
    double v[kN][kN] = {};
    for (int c = 0; c < ncol; ++c) v[c][c] = 1.0;
    for (int sweep = 0; sweep < 64; ++sweep) {
        bool rotated = false;
        for (int p = 0; p < ncol; ++p)
            for (int q = p + 1; q < ncol; ++q) {
                const double apq = g[p][q];
                if (apq == 0.0) continue;
                const double app = g[p][p], aqq = g[q][q];
                if (std::fabs(apq) <= 1e-17 * std::sqrt(std::fabs(app) * std::fabs(aqq))) {
                    g[p][q] = g[q][p] = 0.0;
                    continue;
                }
                rotated = true;
                const double theta = (aqq - app) / (2.0 * apq);
                const double t = std::fabs(theta) > 1e150
                                     ? 0.5 / theta
                                     : std::copysign(1.0, theta) /
                                           (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double cs = 1.0 / std::sqrt(t * t + 1.0), sn = t * cs;
                g[p][p] = app - t * apq;
                g[q][q] = aqq + t * apq;
                g[p][q] = g[q][p] = 0.0;
                for (int k = 0; k < ncol; ++k) {
                    if (k == p || k == q) continue;
                    const double gkp = g[k][p], gkq = g[k][q];
                    g[k][p] = g[p][k] = cs * gkp - sn * gkq;
                    g[k][q] = g[q][k] = sn * gkp + cs * gkq;
                }
                for (int k = 0; k < ncol; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = cs * vkp - sn * vkq;
                    v[k][q] = sn * vkp + cs * vkq;
                }
            }
        if (!rotated) break;
    }
    double lmax = 0.0;
    for (int c = 0; c < ncol; ++c) lmax = std::max(lmax, g[c][c]);
    x.assign(size_t(ncol), 0.0);
    double lmin = lmax;
    nearCut = false;
    for (int e = 0; e < ncol; ++e) {
        const double l = g[e][e];
        if (l > 0.25e-8 * lmax && l < 4e-8 * lmax) nearCut = true;
        if (!(l > 1.0e-8 * lmax) || !(l > 0.0)) continue;
        lmin = std::min(lmin, l);
        double proj = 0.0;
        for (int k = 0; k < ncol; ++k) proj += v[k][e] * r[k];
        const double f = proj / l;
        for (int k = 0; k < ncol; ++k) x[size_t(k)] += f * v[k][e];
    }
    kappa = lmax > 0.0 ? lmax / lmin : 1.0;
    for (double xi : x)
        if (!std::isfinite(xi)) return false;
    return true;
}

// One design of the sweep from generator G.
Design drawDesign(std::mt19937_64& g) {
    auto uni = [&] { return std::uniform_real_distribution<double>(-0.5, 0.5)(g); };
    auto pick = [&](int n) { return int(g() % unsigned(n)); };
    Design d;
    const int ncol = pick(4) == 0 ? kLinCols : 1 + pick(kLinCols);
    d.nb = std::min(pick(kMaxTab + 1), ncol);
    d.na = std::min(ncol - d.nb, kMaxSites);
    d.nb = ncol - d.na;
    const int shapeRows = pick(5);
    d.m = shapeRows == 0 ? 1 + pick(ncol + 1) : shapeRows == 1 ? 1 + pick(3) : 5 + pick(120);
    const int weights = pick(4);  // 0 typical, 1 huge and tiny, 2 unweighted rows, 3 all 1
    for (int p = 0; p < d.m; ++p) {
        double s = 0.5 + uni() + 0.5;
        if (weights == 1) s = std::pow(10.0, double(pick(41) - 20));
        if (weights == 2 && pick(3) == 0) s = pick(2) == 0 ? 0.0 : -1.0;
        if (weights == 3) s = 1.0;
        d.sigma.push_back(real(s));
        d.y.push_back(pick(6) == 0 ? 0.0f : real(1.0 + uni()));
    }
    for (int c = 0; c < ncol; ++c) {
        std::vector<real> col(size_t(d.m));
        for (real& v : col) v = real(uni());
        const int kind = c == 0 ? pick(3) : pick(9);
        const std::vector<real>* other = c > 0 ? &d.cols[size_t(pick(c))] : nullptr;
        const double scale = std::pow(10.0, double(pick(2) == 0 ? pick(15) - 7 : 0));
        switch (kind) {
            case 0:  // typical
                break;
            case 1:  // a run of rows only, as a spectrum's baseline
            {
                const int f = pick(d.m), l = f + pick(d.m - f);
                for (int p = 0; p < d.m; ++p) col[size_t(p)] = p >= f && p <= l ? 1.0f : 0.0f;
                break;
            }
            case 2:  // scaled far from the rest
                for (real& v : col) v = real(double(v) * (pick(2) == 0 ? 1e15 : 1e-15));
                break;
            case 3:
                col.assign(size_t(d.m), 0.0f);
                break;
            case 4:
                col = *other;
                break;
            case 5:  // nearly dependent: dropped by the cut
                for (int p = 0; p < d.m; ++p)
                    col[size_t(p)] = real(double((*other)[size_t(p)]) * (1.0 + 1e-6 * uni()));
                break;
            case 6:  // nearly dependent: kept by the cut
                for (int p = 0; p < d.m; ++p)
                    col[size_t(p)] = (*other)[size_t(p)] + real(1e-2 * uni());
                break;
            case 7:  // a combination of two earlier columns
                for (int p = 0; p < d.m; ++p)
                    col[size_t(p)] = real(0.3 * double((*other)[size_t(p)]) +
                                          0.7 * double(d.cols[0][size_t(p)]));
                break;
            default:
                for (real& v : col) v = real(double(v) * scale);
                break;
        }
        d.cols.push_back(col);
    }
    return d;
}
}  // namespace

TEST_F(FitLinearSmall, SharedJacobiSolvesAsTheEarlierRoutine) {
    std::mt19937_64 g(20261214);
    int equal = 0, compared = 0, nearCuts = 0, refused = 0;
    for (int k = 0; k < 400; ++k) {
        gDesign = drawDesign(g);
        const Design& d = gDesign;
        SCOPED_TRACE("draw " + std::to_string(k) + ": " + std::to_string(d.m) + " rows, " +
                     std::to_string(d.na) + "+" + std::to_string(d.nb) + " columns");
        Arr1<real, kMaxSites> a;
        Arr1<real, kMaxTab> b;
        a.fill(-7.0f);
        b.fill(-7.0f);
        real chi2 = 0.0f;
        LINFIT(d.na, FView1<real>(a.data(), kMaxSites), d.nb, FView1<real>(b.data(), kMaxTab),
               fitChannelCounts(), FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG, designBasis, chi2,
               FITTAB.TMODEL);
        std::vector<double> ref;
        double kappa = 1.0;
        bool nearCut = false;
        const bool ok = referenceJacobiSolve(d, ref, kappa, nearCut);
        std::vector<real> got;
        for (int i = 1; i <= d.na; ++i) got.push_back(a(i));
        for (int j = 1; j <= d.nb; ++j) got.push_back(b(j));
        if (!ok) {
            ++refused;
            for (real v : got) EXPECT_EQ(v, 0.0f);
            continue;
        }
        if (nearCut) {
            ++nearCuts;
            continue;
        }
        double norm = 0.0;
        for (double v : ref) norm = std::max(norm, std::fabs(v));
        bool same = true;
        for (size_t c = 0; c < got.size(); ++c) {
            const real want = real(ref[c]);
            same = same && got[c] == want;
            const double ulp = std::fabs(double(std::nextafter(want, INFINITY)) - double(want));
            EXPECT_LE(std::fabs(double(got[c]) - ref[c]), ulp + 1e-15 * kappa * norm)
                << "coefficient " << c + 1 << " kappa " << kappa << " ref " << ref[c];
        }
        ++compared;
        equal += same;
    }
    // Nearly every draw is compared.  (About half agree to the last bit of
    // every float; the rest differ in components below the rounding of the
    // solution's norm: the shared routine drops off-diagonal entries under
    // 1e-18 of the largest, the earlier one rotated them, so a coefficient of
    // a column 1e15 smaller than the rest comes out 0 instead of 1e-37 of the
    // norm; or by a float step where kappa is large.)
    EXPECT_GE(compared, 300);
    std::printf("compared %d (every bit equal %d), near the cut %d, refused %d\n", compared, equal,
                nearCuts, refused);
}

// The same drawn designs against numpy's SVD of the weighted design with the
// cut at 1e-4 of the largest singular value (the minimum-norm least-squares
// solution, as pinv with that rcond): an independent reference for the
// solve through the normal matrix and the shared Jacobi routine.  Both are
// judged by the least-squares perturbation bound, eps (kappa |x| + kappa
// |y| / s_max) with kappa the squared condition of the kept part: where the
// data lie almost wholly outside the kept directions the SVD's own
// rounding is of that size (a design of 2 rows and 20 columns 1e15 apart in
// scale gives numpy 1.27e-30 where the exact value is 2.08e-30).
TEST_F(FitLinearSmall, SweepAgreesWithNumpySvdMinimumNorm) {
    std::mt19937_64 g(20261215);
    std::vector<Design> designs;
    std::ostringstream in;
    in.precision(17);
    for (int k = 0; k < 300; ++k) {
        Design d = drawDesign(g);
        const int ncol = d.na + d.nb;
        in << d.m << ' ' << ncol << " 1e-4\n";
        for (int p = 0; p < d.m; ++p) {
            const real s = d.sigma[size_t(p)];
            const double w = s <= 0.0f ? 1.0 : 1.0 / double(s);
            for (int c = 0; c < ncol; ++c) in << double(d.cols[size_t(c)][size_t(p)]) * w << ' ';
            in << double(d.y[size_t(p)]) * w << '\n';
        }
        designs.push_back(std::move(d));
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorva_linfit_pinv_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir / "designs.txt");
        f << in.str();
    }
    const auto lines = pythonLines("ref_pinv.py", "< " + shq((dir / "designs.txt").string()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ASSERT_EQ(lines.size(), designs.size());
    int compared = 0, nearCuts = 0;
    for (size_t k = 0; k < designs.size(); ++k) {
        gDesign = designs[k];
        const Design& d = gDesign;
        SCOPED_TRACE("draw " + std::to_string(k) + ": " + std::to_string(d.m) + " rows, " +
                     std::to_string(d.na) + "+" + std::to_string(d.nb) + " columns");
        std::istringstream ls(lines[k]);
        int near = 0;
        double kappa = 1.0, yscale = 0.0;
        ls >> near >> kappa >> yscale;
        std::vector<double> ref;
        for (double v; ls >> v;) ref.push_back(v);
        ASSERT_EQ(ref.size(), size_t(d.na + d.nb));
        if (near) {
            ++nearCuts;
            continue;
        }
        Arr1<real, kMaxSites> a;
        Arr1<real, kMaxTab> b;
        a.fill(-7.0f);
        b.fill(-7.0f);
        real chi2 = 0.0f;
        LINFIT(d.na, FView1<real>(a.data(), kMaxSites), d.nb, FView1<real>(b.data(), kMaxTab),
               fitChannelCounts(), FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG, designBasis, chi2,
               FITTAB.TMODEL);
        std::vector<real> got;
        for (int i = 1; i <= d.na; ++i) got.push_back(a(i));
        for (int j = 1; j <= d.nb; ++j) got.push_back(b(j));
        double norm = 0.0;
        for (double v : ref) norm = std::max(norm, std::fabs(v));
        for (size_t c = 0; c < got.size(); ++c) {
            const real want = real(ref[c]);
            const double ulp = std::fabs(double(std::nextafter(want, INFINITY)) - double(want));
            EXPECT_LE(std::fabs(double(got[c]) - ref[c]), ulp + 1e-14 * kappa * (norm + yscale))
                << "coefficient " << c + 1 << " kappa " << kappa << " numpy " << ref[c] << " got "
                << got[c];
        }
        ++compared;
    }
    EXPECT_GE(compared, 250);
    std::printf("compared %d, near the cut %d\n", compared, nearCuts);
}
