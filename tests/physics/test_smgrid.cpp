// Orientation summation: sextets of the measuring geometries against
// analytic Lorentzian spectra, the powder average over a grid, the
// transverse geometry of the static-field models, the population threshold
// and the refused inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "physfix.h"
#include "physics/defgrd.h"
#include "physics/eul2mat.h"
#include "physics/mo57.h"
#include "physics/origrd.h"
#include "physics/smgrid.h"

namespace {
constexpr int kN = 1024;
constexpr double kG = 0.0059146, kE32 = 0.0101431, kE12 = 0.0101431 / 3;

// The six allowed lines of a field B (kG) along the beam axis convention:
// positions (mm/s) by ascending energy, Δm = -1, 0, +1, -1, 0, +1.
std::vector<double> sextet(double b) {
    return {-(kE32 + kG) * b, -(kE12 + kG) * b, (kE12 - kG) * b,
            (kG - kE12) * b,  (kE12 + kG) * b,  (kE32 + kG) * b};
}

// Sum of Lorentzians (full width w, mm/s) sampled at the channels of the
// header, scaled to a channel sum of -1.
std::vector<double> analytic(const std::vector<double>& pos, const std::vector<double>& wt,
                             double w, double c0, double step) {
    std::vector<double> y(kN, 0.0);
    const double hw = w / 2;
    for (size_t l = 0; l < pos.size(); ++l)
        for (int i = 0; i < kN; ++i) {
            const double v = (i + 1 - c0) * step - pos[l];
            y[i] -= wt[l] * hw / M_PI / (v * v + hw * hw);
        }
    const double s = std::accumulate(y.begin(), y.end(), 0.0);
    for (double& x : y) x /= -s;
    return y;
}

struct Site {
    Mat3 a{}, efg{};
    real iso = 0.0f, width = 0.25f;
    Arr1<real, 10> hdr;
    Site(real field_kg, real c0, real step) {
        hdr(1) = field_kg;
        hdr(6) = c0;
        hdr(7) = step;
    }
};

std::vector<real> sumSmgrid(Site& s, int geo, const std::vector<real>& sx,
                            const std::vector<real>& sy, const std::vector<real>& sz,
                            const std::vector<real>& pop, int ld, int nst) {
    std::vector<real> sub(kN, 123.0f);
    SMGRID(ld, nst, sx.data(), sy.data(), sz.data(), pop.data(), s.a, s.efg, s.iso, s.width, geo,
           kN, kN, s.hdr, FView1<real>(sub.data(), kN));
    return sub;
}

void expectMatches(const std::vector<real>& sub, const std::vector<double>& ref, double rel,
                   const char* what) {
    double peak = 0;
    for (double x : ref) peak = std::max(peak, std::fabs(x));
    double worst = 0;
    for (int i = 0; i < kN; ++i) worst = std::max(worst, std::fabs(sub[i] - ref[i]));
    EXPECT_LT(worst, rel * peak) << what;
    EXPECT_NEAR(std::accumulate(sub.begin(), sub.end(), 0.0), -1.0, 1e-4) << what;
}
}  // namespace

class Smgrid : public ::testing::Test {
protected:
    void SetUp() override {
        physfix::setUp();
        resetOrigrd();
    }
    // The z axis alone.
    void oneDirection() {
        int4 n = 1, ierr = -1;
        DEFGRD090(0, n, 1, 0.0f, ierr);
        ASSERT_EQ(ierr, 0);
    }
};

TEST_F(Smgrid, SingleLineAtZeroVelocity) {
    oneDirection();
    Site s(0.0f, 512.0f, 0.02f);
    const std::vector<real> z(1, 0.0f), p(1, 1.0f);
    const auto sub = sumSmgrid(s, kGeoAlong, z, z, z, p, 1, 1);
    expectMatches(sub, analytic({0.0}, {1.0}, s.width, 512.0, 0.02), 2e-3, "single line");
    const int peak = int(std::min_element(sub.begin(), sub.end()) - sub.begin()) + 1;
    EXPECT_EQ(peak, 512);
}

TEST_F(Smgrid, AppliedFieldAlongAndAcrossTheBeam) {
    // One direction, 330 kG applied along it: the beam along the field gives
    // 3:0:1, the beam across it 3:4:1.
    oneDirection();
    Site s(330.0f, 512.5f, 0.02f);
    const std::vector<real> z(1, 0.0f), p(1, 1.0f);
    struct Case {
        int geo;
        std::vector<double> w;
    } cases[] = {{kGeoAlong, {3, 0, 1, 1, 0, 3}},
                 {kGeoAcross, {3, 4, 1, 1, 4, 3}},
                 {kGeoPowder, {3, 2, 1, 1, 2, 3}}};
    for (const auto& c : cases) {
        const auto sub = sumSmgrid(s, c.geo, z, z, z, p, 1, 1);
        expectMatches(sub, analytic(sextet(330), c.w, s.width, 512.5, 0.02), 3e-3, "geometry");
    }
}

TEST_F(Smgrid, PowderAverageOverTheGrid) {
    // An internal field of 330 kG fixed in the sample frame (spin along z,
    // hyperfine tensor -1), the beam along each grid direction: the grid sum
    // is the powder spectrum, 3:2:1.
    int4 n = 30, ierr = -1;
    DEFGRD(4, n, 1, 0.0f, ierr);
    ASSERT_EQ(ierr, 0);
    Site s(0.0f, 512.5f, 0.02f);
    MIDENT3(s.a);
    for (int i = 1; i <= 3; ++i) s.a(i, i) = -1.0f;
    std::vector<real> sx(kMaxDir, 0.0f), sy(kMaxDir, 0.0f), sz(kMaxDir, 330.0f), p(kMaxDir, 1.0f);
    const auto sub = sumSmgrid(s, kGeoAlong, sx, sy, sz, p, 1, 1);
    expectMatches(sub, analytic(sextet(330), {3, 2, 1, 1, 2, 3}, s.width, 512.5, 0.02), 4e-3,
                  "powder");
}

TEST_F(Smgrid, PopulationThresholdAndStates) {
    // Two states of opposite spin (fields ±330 kG) in one direction: only
    // states with a population of at least 0.002 take part.
    oneDirection();
    Site s(0.0f, 512.5f, 0.02f);
    MIDENT3(s.a);
    for (int i = 1; i <= 3; ++i) s.a(i, i) = -1.0f;
    const int ld = 60;
    std::vector<real> sx(ld, 0.0f), sy(ld, 0.0f), sz(ld, 0.0f), pop(ld, 0.0f);
    sz[0] = 330.0f;
    sz[1] = -330.0f;
    for (float p2 : {0.0019f, 0.002f}) {
        pop[0] = 1.0f - p2;
        pop[1] = p2;
        const auto sub = sumSmgrid(s, kGeoPowder, sx, sy, sz, pop, ld, 2);
        // Both states give the same sextet; the area tells who took part.
        EXPECT_NEAR(std::accumulate(sub.begin(), sub.end(), 0.0), p2 >= 0.002f ? -1.0 : -(1.0 - p2),
                    1e-5)
            << p2;
    }
}

TEST_F(Smgrid, LinesOutsideTheWindow) {
    oneDirection();
    Site s(0.0f, 512.5f, 0.02f);
    const std::vector<real> z(1, 0.0f), p(1, 1.0f);
    s.iso = 50.0f;  // every line far outside ±10 mm/s
    auto sub = sumSmgrid(s, kGeoAlong, z, z, z, p, 1, 1);
    for (float v : sub) EXPECT_EQ(v, 0.0f);
    // A line at fine position 0.25 keeps a quarter of its weight; one at
    // -0.5 contributes nothing.
    s.hdr(6) = 1.0f;
    s.hdr(7) = 0.04f;
    s.iso = -0.75f * 0.01f;  // fine position 1 - 0.75 = 0.25
    sub = sumSmgrid(s, kGeoAlong, z, z, z, p, 1, 1);
    EXPECT_NEAR(std::accumulate(sub.begin(), sub.end(), 0.0), -0.25, 1e-5);
    s.iso = -1.5f * 0.01f;
    sub = sumSmgrid(s, kGeoAlong, z, z, z, p, 1, 1);
    for (float v : sub) EXPECT_EQ(v, 0.0f);
}

TEST_F(Smgrid, NegativeStepMirrorsTheSpectrum) {
    // Mended: a negative velocity step runs the axis backwards; the line
    // widths are counted in channels of |step|, so the kernel neither flips
    // to a Voigt shape nor grows.
    oneDirection();
    Site a(330.0f, 512.5f, 0.02f), b(330.0f, 512.5f, -0.02f);
    a.iso = b.iso = 0.3f;
    const std::vector<real> z(1, 0.0f), p(1, 1.0f);
    const auto sa = sumSmgrid(a, kGeoAcross, z, z, z, p, 1, 1);
    const auto sb = sumSmgrid(b, kGeoAcross, z, z, z, p, 1, 1);
    // channel i at velocity (i - 512.5)·step: mirror i -> 1025 - i.
    for (int i = 1; i <= kN; ++i) EXPECT_NEAR(sb[i - 1], sa[kN - i], 2e-6);
    for (float v : sb) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Smgrid, RefusedInputs) {
    oneDirection();
    const std::vector<real> z(1, 0.0f), p(1, 1.0f);
    struct Case {
        int geo;
        float step, c0;
    } cases[] = {{3, 0.02f, 512.0f}, {-3, 0.02f, 512.0f}, {-99, 0.02f, 512.0f},
                 {0, 0.0f, 512.0f},  {0, NAN, 512.0f},    {0, 0.02f, INFINITY}};
    for (const auto& c : cases) {
        physfix::messages().clear();
        physRearmMessages();
        Site s(330.0f, c.c0, c.step);
        const auto sub = sumSmgrid(s, c.geo, z, z, z, p, 1, 1);
        for (float v : sub) ASSERT_EQ(v, 0.0f) << c.geo;
        EXPECT_EQ(physfix::messages().size(), 1u) << c.geo;
    }
    // Non-finite parameters never reach the binning's integer conversion.
    for (float bad : {NAN, INFINITY, 1e30f}) {
        Site s(bad, 512.0f, 0.02f);
        s.iso = bad;
        const auto sub = sumSmgrid(s, kGeoAlong, z, z, z, p, 1, 1);
        for (float v : sub) EXPECT_TRUE(std::isfinite(v)) << bad;
    }
    // More states than the state arrays hold.
    {
        physfix::messages().clear();
        physRearmMessages();
        Site s(0.0f, 512.0f, 0.02f);
        const auto sub = sumSmgrid(s, kGeoAlong, z, z, z, p, 1, 2);
        for (float v : sub) EXPECT_EQ(v, 0.0f);
        EXPECT_EQ(physfix::messages().size(), 1u);
    }
    // Channel counts beyond the declared array: refused, SUB untouched.
    Site s(0.0f, 512.0f, 0.02f);
    std::vector<real> sub(16, 5.0f);
    SMGRID(1, 1, z.data(), z.data(), z.data(), p.data(), s.a, s.efg, 0.0f, 0.2f, 0, 16, 17, s.hdr,
           FView1<real>(sub.data(), 16));
    for (float v : sub) EXPECT_EQ(v, 5.0f);
}

TEST_F(Smgrid, RefusalsShowOncePerEvaluationRun) {
    // Inside one run of evaluations (many sites, spectra and evaluations) a
    // refusal is shown once, not with its 1.5 s wait each time; the model
    // set-up rearms the messages for the next run.
    oneDirection();
    const std::vector<real> z(1, 0.0f), p(1, 1.0f);
    Site s(330.0f, 512.0f, 0.02f);
    for (int i = 0; i < 5; ++i) sumSmgrid(s, 4, z, z, z, p, 1, 1);
    EXPECT_EQ(physfix::messages().size(), 1u);
    physRearmMessages();
    sumSmgrid(s, 4, z, z, z, p, 1, 1);
    EXPECT_EQ(physfix::messages().size(), 2u);
}

TEST_F(Smgrid, StaticFieldModelTransverseGeometry) {
    // Model 5: with GEO = -1 the applied field follows the second set (x)
    // while the beam follows the first (z): beam across the field, 3:4:1.
    // Any other code keeps the field along the beam: 3:0:1.
    oneDirection();
    FITCTL.MODEL() = 5;
    Site s(330.0f, 512.5f, 0.02f);
    const std::vector<real> z(1, 0.0f), p(1, 1.0f);
    std::vector<real> sub(kN);
    SMGRID1(1, 1, z.data(), z.data(), z.data(), p.data(), s.a, s.efg, 0.0f, s.width, kGeoAcross, kN,
            kN, s.hdr, 0, FView1<real>(sub.data(), kN));
    expectMatches(sub, analytic(sextet(330), {3, 4, 1, 1, 4, 3}, s.width, 512.5, 0.02), 3e-3,
                  "transverse");
    SMGRID1(1, 1, z.data(), z.data(), z.data(), p.data(), s.a, s.efg, 0.0f, s.width, kGeoAlong, kN,
            kN, s.hdr, 0, FView1<real>(sub.data(), kN));
    expectMatches(sub, analytic(sextet(330), {3, 0, 1, 1, 0, 3}, s.width, 512.5, 0.02), 3e-3,
                  "parallel");
    // FLAG = -1: powder intensities whatever the code; the field still
    // follows the second set for GEO = -1.
    std::vector<real> ref(kN);
    SMGRID1(1, 1, z.data(), z.data(), z.data(), p.data(), s.a, s.efg, 0.0f, s.width, kGeoAlong, kN,
            kN, s.hdr, -1, FView1<real>(ref.data(), kN));
    expectMatches(ref, analytic(sextet(330), {3, 2, 1, 1, 2, 3}, s.width, 512.5, 0.02), 3e-3,
                  "flag -1");
    for (int geo : {kGeoCircular, kGeoLinear, kGeoAcross}) {
        SMGRID1(1, 1, z.data(), z.data(), z.data(), p.data(), s.a, s.efg, 0.0f, s.width, geo, kN,
                kN, s.hdr, -1, FView1<real>(sub.data(), kN));
        for (int i = 0; i < kN; ++i) ASSERT_NEAR(sub[i], ref[i], 1e-6) << geo;
    }
}

TEST_F(Smgrid, Model51LevelsAndPopulations) {
    // Model 51 spreads one spin vector over 6 levels; exchanging the
    // populations of levels j and 7 - j leaves the spectrum unchanged.
    int4 n = 6, ierr = -1;
    DEFGRD090(4, n, 1, 0.0f, ierr);
    FITCTL.MODEL() = 51;
    Site s(50.0f, 512.5f, 0.02f);
    MIDENT3(s.a);
    for (int i = 1; i <= 3; ++i) s.a(i, i) = -200.0f;
    s.efg(3, 3) = 0.8f;
    s.efg(1, 1) = s.efg(2, 2) = -0.4f;
    std::vector<real> sx(6, 0.0f), sy(6, 0.0f), sz(6, 0.0f);
    sx[0] = 0.3f;
    sz[0] = 1.2f;
    std::vector<real> p1 = {0.3f, 0.25f, 0.15f, 0.1f, 0.12f, 0.08f}, p2(p1.rbegin(), p1.rend());
    std::vector<real> a(kN), b(kN);
    SMGRID1(6, 1, sx.data(), sy.data(), sz.data(), p1.data(), s.a, s.efg, 0.1f, s.width, kGeoAcross,
            kN, kN, s.hdr, 0, FView1<real>(a.data(), kN));
    SMGRID1(6, 1, sx.data(), sy.data(), sz.data(), p2.data(), s.a, s.efg, 0.1f, s.width, kGeoAcross,
            kN, kN, s.hdr, 0, FView1<real>(b.data(), kN));
    for (int i = 0; i < kN; ++i) EXPECT_NEAR(a[i], b[i], 1e-6);
    EXPECT_NEAR(std::accumulate(a.begin(), a.end(), 0.0), -1.0, 1e-4);
    // A level count the model does not define is refused.
    physfix::messages().clear();
    physRearmMessages();
    SMGRID1(3, 1, sx.data(), sy.data(), sz.data(), p1.data(), s.a, s.efg, 0.1f, s.width, kGeoAcross,
            kN, kN, s.hdr, 0, FView1<real>(a.data(), kN));
    for (float v : a) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(physfix::messages().size(), 1u);
}

TEST_F(Smgrid, RepeatedSumsGiveTheBitsOfAFreshSum) {
    // The lines of recent sums are kept and taken again for exactly the same
    // fields, gradient, geometry and solver switch.  Each case below, summed
    // after a run of unrelated sums (nothing of it kept), is the reference;
    // then the cases come again in an order where they follow one another
    // with one input changed at a time, and each must give its reference's
    // bits.
    int4 n = 30, ierr = -1;
    DEFGRD(4, n, 1, 0.0f, ierr);
    ASSERT_EQ(ierr, 0);
    const int nor = ORIGRD.NOR, ld = 2;
    struct Case {
        real iso = 0.1f, vzz = 0.8f, azz = -1.0f, p2 = 0.3f;
        int geo = kGeoPowder, diag4 = 1;
    };
    std::vector<Case> cases(9);
    cases[1].iso = 0.35f;      // only the line positions move
    cases[2].vzz = 1.1f;       // another gradient, the same fields
    cases[3].azz = -0.9f;      // other fields
    cases[4].geo = kGeoAlong;  // another geometry
    cases[5].p2 = 0.4f;        // other weights, the same fields
    cases[6].p2 = 0.001f;      // the second state drops out
    cases[7].diag4 = 3;        // unrolled solver, another switch value
    cases[8].diag4 = 0;        // general solver (not kept)
    auto run = [&](const Case& c, real fill) {
        Site s(40.0f, 512.5f, 0.03f);
        MIDENT3(s.a);
        s.a(1, 1) = s.a(2, 2) = -1.1f;
        s.a(3, 3) = c.azz;
        s.a(1, 2) = 0.05f;
        s.efg(3, 3) = c.vzz;
        s.efg(1, 1) = -0.3f;
        s.efg(2, 2) = -0.5f;
        s.efg(1, 3) = 0.07f;
        s.iso = c.iso;
        SWITCH.DIAG4 = c.diag4;
        std::vector<real> sx(ld * nor), sy(ld * nor), sz(ld * nor), pop(ld * nor);
        for (int k = 0; k < nor; ++k) {
            sx[ld * k] = 0.3f * std::sin(0.7f * k) + fill;
            sy[ld * k] = 0.2f * std::cos(1.3f * k);
            sz[ld * k] = 2.5f;
            sx[ld * k + 1] = -sx[ld * k];
            sy[ld * k + 1] = -sy[ld * k];
            sz[ld * k + 1] = -1.5f;
            pop[ld * k] = 1.0f - c.p2;
            pop[ld * k + 1] = c.p2;
        }
        return sumSmgrid(s, c.geo, sx, sy, sz, pop, ld, 2);
    };
    std::vector<std::vector<real>> ref;
    for (const Case& c : cases) {
        for (int f = 1; f <= 8; ++f) run(Case{}, 0.01f * f);
        ref.push_back(run(c, 0.0f));
    }
    for (int i : {0, 1, 0, 2, 0, 3, 1, 4, 0, 5, 6, 5, 0, 7, 0, 8, 7, 8, 1, 2, 3, 0}) {
        const auto sub = run(cases[i], 0.0f);
        EXPECT_EQ(0, std::memcmp(sub.data(), ref[i].data(), sizeof(real) * kN)) << "case " << i;
    }
    // With the cache emptied the sums are made afresh: the same bits.
    for (int i : {1, 1}) {
        smgridLinesCacheClear();
        const auto sub = run(cases[i], 0.0f);
        EXPECT_EQ(0, std::memcmp(sub.data(), ref[i].data(), sizeof(real) * kN)) << "cleared " << i;
    }
    for (size_t i = 1; i < ref.size(); ++i) {
        if (i == 7 || i == 8) continue;  // other solvers: the same lines or nearly
        EXPECT_NE(0, std::memcmp(ref[i].data(), ref[0].data(), sizeof(real) * kN)) << i;
    }
}
