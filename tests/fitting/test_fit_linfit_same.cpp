// The linear sub-fit (basis, packing, normal sums, model, chi-squared) gives
// the same bits as the routines it replaced (linfit_before.h), on a seeded
// sweep of tables: spectra of 0 to 1024 channels, masks, sigmas at and below
// zero, tiny and huge, subspectra zero at their ends or whole, values not
// finite, free, tied and fixed areas and baselines, negative areas dropped or
// not.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitting/store.h"
#include "linfit_before.h"

namespace {
// Same bits, or both not a number (the payload of a NaN is not a result).
bool same(real a, real b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Everything one sub-fit writes that a caller reads.
struct Outcome {
    std::vector<real> v;
    int npts = 0;
};

class FitLinearSame : public FitTest {
protected:
    std::mt19937 rng{20261214};
    int uni(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    real unr(real lo, real hi) { return std::uniform_real_distribution<real>(lo, hi)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // A value drawn from the boundaries now and then, else a typical one.
    real value(real typical, bool allowNotFinite) {
        switch (uni(0, 40)) {
            case 0:
                return 0.0f;
            case 1:
                return -0.0f;
            case 2:
                return 1.0e-30f * typical;
            case 3:
                return 1.0e20f * typical;
            case 4:
                return -typical;
            case 5:
                return allowNotFinite ? std::nanf("") : typical;
            case 6:
                return allowNotFinite ? HUGE_VALF : typical;
            default:
                return typical;
        }
    }

    void drawTables() {
        freshTables();
        const bool notFinite = chance(0.1);
        const int ntab = uni(0, 3) == 0 ? uni(1, kMaxTab) : uni(1, 2);
        for (int k = 1; k <= ntab; ++k) {
            const int pick[] = {0, 1, 2, 5, 40, 1024, uni(1, kMaxChan)};
            const int n = pick[uni(0, 6)];
            addSpectrum(k, n, 0.5f * real(n), 0.1f, 1.0f);
            const int maskMode = uni(0, 4);  // 0 none masked, 1 random, 2 all, 3 a block, 4 none
            for (int i = 1; i <= n; ++i) {
                bool used = true;
                if (maskMode == 1) used = chance(0.8);
                if (maskMode == 2) used = false;
                if (maskMode == 3) used = i < n / 3 || i > n / 2;
                FITTAB.TMASK(i, k) = used;
                FITTAB.TSIG(i, k) = value(unr(0.5f, 1.5f), notFinite);
                FITTAB.TDATA(i, k) = value(1.0f + unr(-0.05f, 0.05f), notFinite);
            }
            PARWRK.PGAREA(1, k) = chance(0.5) ? 1.0f : unr(0.5f, 2.0f);
            // Baseline: free, fixed at a value, or tied to spectrum 1's.
            const int kind = uni(0, 2);
            if (kind == 1)
                setPar(PARTAB.BASPAR, 1, k, unr(0.5f, 1.5f), -1.0f, 3.0f, 0);
            else if (kind == 2 && k > 1)
                setPar(PARTAB.BASPAR, 1, k, 0.0f, -1.0f, 3.0f, 101, unr(0.5f, 2.0f));
            else
                PARTAB.BASPAR.SCALE(1, k) = chance(0.7) ? 1.0f : unr(0.5f, 2.0f);
        }
        const int nsub = uni(0, kMaxSites);
        PARTAB.NSUB() = nsub;
        for (int s = 1; s <= nsub; ++s) {
            // Area: free, fixed, or tied to an earlier free site's.
            const int kind = uni(0, 3);
            const real scale = chance(0.6) ? 1.0f : unr(0.2f, 3.0f);
            if (kind == 1) {
                setPar(PARTAB.AFRPAR, 1, s, unr(-0.5f, 0.5f), -10.0f, 10.0f, 0);
            } else if (kind == 2 && s > 1 && PARTAB.AFRPAR.KON(1, 1) == 101) {
                setPar(PARTAB.AFRPAR, 1, s, 0.0f, -10.0f, 10.0f, 101, scale);
            } else {
                setPar(PARTAB.AFRPAR, 1, s, 0.0f, -10.0f, 10.0f, 100 * s + 1, scale);
            }
            const int shape = uni(0, 5);  // 0 all zero, 1 zero at the ends, else a dip
            for (int k = 1; k <= ntab; ++k) {
                const int n = FITTAB.TIHDR(1, k);
                const real pos = unr(0.0f, real(n)), w = unr(1.0f, 30.0f);
                for (int i = 1; i <= n; ++i) {
                    const real d = (real(i) - pos) / w;
                    real y = -1.0f / (1.0f + d * d);
                    if (shape == 0 || (shape == 1 && std::fabs(d) > 2.0f)) y = 0.0f;
                    FITTAB.SUBSP(i, k, s) = value(y, notFinite);
                }
            }
        }
        SWITCH.NNEGAREAS = chance(0.5);
        packNoise();
        int4 e4 = 0, e5 = 0;
        cnstrnClass(4, e4);
        cnstrnClass(5, e5);
        ASSERT_EQ(e4, 0);
        ASSERT_EQ(e5, 0);
        ULOGAR();
    }

    // The sub-fit by LIN (today's or the earlier LINFIT) with basis routine
    // BAS, from the same starting blocks.
    template <class Lin, class Bas>
    Outcome run(Lin lin, Bas bas) {
        const FittabBlock tab = FITTAB;
        const ParwrkBlock wrk = PARWRK;
        const BstvecBlock bst = BSTVEC;
        const OptvecBlock opt = OPTVEC;
        real chi2 = -1.0f;
        lin(OPTVEC(4).NFREE, OPTVEC(4).XWORK, OPTVEC(5).NFREE, OPTVEC(5).XWORK,
            fitChannelCounts(), FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG, bas, chi2,
            FITTAB.TMODEL);
        Outcome o;
        o.npts = FITTAB.NPTS;
        o.v.push_back(chi2);
        for (int i = 1; i <= kMaxFree; ++i) {
            o.v.push_back(OPTVEC(4).XWORK(i));
            o.v.push_back(OPTVEC(5).XWORK(i));
            for (int c = 4; c <= 5; ++c) o.v.push_back(BSTVEC.PBEST(i, c, 4));
        }
        for (int s = 1; s <= kMaxSites; ++s) o.v.push_back(PARWRK.PFRAC(1, s));
        for (int k = 1; k <= kMaxTab; ++k) o.v.push_back(PARWRK.PBASE(1, k));
        for (int k = 1; k <= fitTabCount(); ++k)
            for (int i = 1; i <= fitChannels(k); ++i) o.v.push_back(FITTAB.TMODEL(i, k));
        FITTAB = tab;
        PARWRK = wrk;
        BSTVEC = bst;
        OPTVEC = opt;
        return o;
    }
};
}  // namespace

TEST_F(FitLinearSame, SweepGivesTheBitsOfTheEarlierRoutines) {
    int solved = 0, notFinite = 0;
    for (int draw = 0; draw < 300; ++draw) {
        SCOPED_TRACE("draw " + std::to_string(draw));
        drawTables();
        if (HasFatalFailure()) return;
        const Outcome was = run(linfit_before::LINFIT, linfit_before::CALBAS);
        const Outcome now = run(LINFIT, CALBAS);
        EXPECT_EQ(now.npts, was.npts);
        ASSERT_EQ(now.v.size(), was.v.size());
        std::size_t bad = 0;
        for (std::size_t i = 0; i < now.v.size(); ++i)
            if (!same(now.v[i], was.v[i]) && bad++ == 0)
                ADD_FAILURE() << "value " << i << ": " << now.v[i] << " now, " << was.v[i]
                              << " before";
        EXPECT_EQ(bad, 0u);
        if (std::isfinite(was.v[0]))
            ++solved;
        else
            ++notFinite;
    }
    // The sweep reaches both kinds of outcome.
    EXPECT_GT(solved, 100);
    EXPECT_GT(notFinite, 5);
}

// The packing of the used channels (MSKAPP) gives the earlier routine's
// count and values, and writes nothing beyond them, for channel counts below
// zero and beyond the column, masks of every kind and a destination too
// short for the used channels.
TEST_F(FitLinearSame, PackingSweepMatchesTheEarlierRoutine) {
    static Arr2<real, kMaxChan, kMaxTab> src;
    static Arr2<bool, kMaxChan, kMaxTab> mask;
    for (int draw = 0; draw < 300; ++draw) {
        SCOPED_TRACE("draw " + std::to_string(draw));
        FITTAB.NTAB = uni(0, kMaxTab);
        Arr1<int4, kMaxTab> nch;
        for (int k = 1; k <= kMaxTab; ++k) {
            const int pick[] = {-3, 0, 1, 7, 1024, 1025, uni(1, kMaxChan)};
            nch(k) = pick[uni(0, 6)];
        }
        const int mode = uni(0, 2);
        for (int k = 1; k <= kMaxTab; ++k)
            for (int i = 1; i <= kMaxChan; ++i) {
                src(i, k) = unr(-1.0f, 1.0f);
                mask(i, k) = mode == 0 ? true : mode == 1 ? chance(0.5) : false;
            }
        const int room = uni(0, 3) == 0 ? uni(0, 100) : kMaxPts;
        std::vector<real> a(std::size_t(kMaxPts), 7.0f), b(a);
        int4 ma = -1, mb = -1;
        linfit_before::MSKAPP(nch, FView2<const real>(src.data(), kMaxChan, kMaxTab),
                              FView2<const bool>(mask.data(), kMaxChan, kMaxTab),
                              FView1<real>(a.data(), room), ma);
        MSKAPP(nch, FView2<const real>(src.data(), kMaxChan, kMaxTab),
               FView2<const bool>(mask.data(), kMaxChan, kMaxTab), FView1<real>(b.data(), room),
               mb);
        EXPECT_EQ(mb, ma);
        EXPECT_TRUE(a == b);
    }
}
