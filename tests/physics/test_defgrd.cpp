// Orientation grids: counts, weights, the small grids by hand, moments of
// the untextured grids against the sphere's, textures against a quadrature
// of the weight function, and the refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physfix.h"
#include "physics/defgrd.h"
#include "physics/origrd.h"

namespace {
double moment(const Arr1<real, kMaxDir>& w, const Arr1<real, kMaxDir>& a, int pa,
              const Arr1<real, kMaxDir>& b, int pb) {
    double s = 0;
    for (int k = 1; k <= ORIGRD.NOR; ++k)
        s += double(w(k)) * std::pow(double(a(k)), pa) * std::pow(double(b(k)), pb);
    return s;
}
}  // namespace

class Grids : public ::testing::Test {
protected:
    void SetUp() override {
        physfix::setUp();
        resetOrigrd();
    }
};

TEST_F(Grids, CountsUnitVectorsAndWeightSums) {
    struct Case {
        int ksym, n, count;
    } cases[] = {{0, 7, 1},  {1, 1, 1},     {1, 1860, 1860}, {2, 2, 3},     {2, 60, 1830},
                 {3, 5, 30}, {3, 42, 1806}, {4, 1, 4},       {4, 30, 1860}, {4, 12, 312}};
    for (const auto& c : cases) {
        for (bool second : {false, true}) {
            int4 n = c.n, ierr = -1;
            if (second)
                DEFGRD090(c.ksym, n, 1, 0.0f, ierr);
            else
                DEFGRD(c.ksym, n, 1, 0.0f, ierr);
            ASSERT_EQ(ierr, 0);
            EXPECT_EQ(ORIGRD.NOR, c.count) << c.ksym << " " << c.n;
            if (c.ksym == 0) {
                EXPECT_EQ(n, 1);
            }
            double s = 0, s2 = 0;
            for (int k = 1; k <= ORIGRD.NOR; ++k) {
                s += ORIGRD.WT(k);
                const double len = std::hypot(ORIGRD.DX(k), ORIGRD.DY(k), ORIGRD.DZ(k));
                EXPECT_NEAR(len, 1.0, 1e-6);
                EXPECT_GT(ORIGRD.WT(k), 0.0f);
                if (second) {
                    s2 += ORIGRD.WT2(k);
                    EXPECT_NEAR(std::hypot(ORIGRD.DX2(k), ORIGRD.DY2(k), ORIGRD.DZ2(k)), 1.0, 1e-6);
                }
            }
            EXPECT_NEAR(s, 1.0, 1e-5);
            if (second) {
                EXPECT_NEAR(s2, 1.0, 1e-5);
            }
        }
    }
}

TEST_F(Grids, TooManyPoints) {
    int4 n = 31, ierr = 0;
    DEFGRD(4, n, 1, 0.0f, ierr);
    EXPECT_EQ(ierr, 100);
    ASSERT_FALSE(physfix::messages().empty());
    EXPECT_EQ(physfix::messages().back(), "Too many grid points! ");
    n = 61;
    DEFGRD090(2, n, 1, 0.0f, ierr);
    EXPECT_EQ(ierr, 100);
    n = 100000;  // N(N+1) does not overflow on the way
    DEFGRD(4, n, 1, 0.0f, ierr);
    EXPECT_EQ(ierr, 100);
}

TEST_F(Grids, SmallGridsByHand) {
    int4 n = 1, ierr = -1;
    DEFGRD090(0, n, 1, 0.0f, ierr);
    EXPECT_EQ(ORIGRD.NOR, 1);
    EXPECT_EQ(ORIGRD.DZ(1), 1.0f);
    EXPECT_EQ(ORIGRD.WT(1), 1.0f);
    EXPECT_EQ(ORIGRD.DX2(1), 1.0f);
    EXPECT_EQ(ORIGRD.WT2(1), 1.0f);
    // Axial, one ring: θ = 45°.
    n = 1;
    DEFGRD090(1, n, 1, 0.0f, ierr);
    EXPECT_NEAR(ORIGRD.DX(1), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(ORIGRD.DZ(1), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(ORIGRD.WT(1), 1.0, 1e-6);
    // Rhombic, two rings: θ = 22.5° at φ = 45°, θ = 67.5° at φ = 22.5° and 67.5°.
    n = 2;
    DEFGRD(2, n, 1, 0.0f, ierr);
    ASSERT_EQ(ORIGRD.NOR, 3);
    const double d = M_PI / 180;
    const double th[3] = {22.5, 67.5, 67.5}, ph[3] = {45, 22.5, 67.5};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(ORIGRD.DX(k), std::sin(th[k - 1] * d) * std::cos(ph[k - 1] * d), 1e-6);
        EXPECT_NEAR(ORIGRD.DY(k), std::sin(th[k - 1] * d) * std::sin(ph[k - 1] * d), 1e-6);
        EXPECT_NEAR(ORIGRD.DZ(k), std::cos(th[k - 1] * d), 1e-6);
    }
    EXPECT_EQ(ORIGRD.WT(2), ORIGRD.WT(3));
    // Solid angles: ring weight ∝ sin θ, per point divided by the ring's points.
    EXPECT_NEAR(ORIGRD.WT(1) / ORIGRD.WT(2), std::sin(22.5 * d) / (std::sin(67.5 * d) / 2), 1e-5);
}

TEST_F(Grids, UntexturedMomentsMatchTheSphere) {
    // <z²> = 1/3 and <z⁴> = 1/5 over the sphere; for the grids with
    // azimuths, <x²> = <y²> = 1/3 too; for the full grid every mixed second
    // moment vanishes.
    struct Case {
        int ksym, n;
        bool azimuth, full;
    } cases[] = {
        {1, 300, false, false}, {2, 60, true, false}, {3, 42, true, false}, {4, 30, true, true}};
    for (const auto& c : cases) {
        int4 n = c.n, ierr = -1;
        DEFGRD(c.ksym, n, 1, 0.0f, ierr);
        ASSERT_EQ(ierr, 0);
        const auto& g = ORIGRD;
        EXPECT_NEAR(moment(g.WT, g.DZ, 2, g.DZ, 0), 1.0 / 3, 5e-4) << c.ksym;
        EXPECT_NEAR(moment(g.WT, g.DZ, 4, g.DZ, 0), 1.0 / 5, 5e-4) << c.ksym;
        if (c.azimuth) {
            EXPECT_NEAR(moment(g.WT, g.DX, 2, g.DX, 0), 1.0 / 3, 2e-3) << c.ksym;
            EXPECT_NEAR(moment(g.WT, g.DY, 2, g.DY, 0), 1.0 / 3, 2e-3) << c.ksym;
            EXPECT_NEAR(moment(g.WT, g.DX, 2, g.DY, 2), 1.0 / 15, 2e-3) << c.ksym;
        }
        if (c.full) {
            EXPECT_NEAR(moment(g.WT, g.DX, 1, g.DY, 1), 0.0, 1e-4);
            EXPECT_NEAR(moment(g.WT, g.DX, 1, g.DZ, 1), 0.0, 1e-4);
            EXPECT_NEAR(moment(g.WT, g.DY, 1, g.DZ, 1), 0.0, 1e-4);
        }
    }
}

TEST_F(Grids, TexturesWeightThePolarAngle) {
    // Weighted <cos²θ> of a textured grid against a fine quadrature of
    // f(θ)·sin θ over the covered polar range.
    const double sig = 25.0, s = sig * M_PI / 180;
    struct Case {
        int ksym, kdist;
    } cases[] = {{4, 2}, {4, 3}, {2, 2}, {1, 3}};
    for (const auto& c : cases) {
        int4 n = c.ksym == 1 ? 200 : (c.ksym == 2 ? 60 : 30), ierr = -1;
        DEFGRD(c.ksym, n, c.kdist, float(sig), ierr);
        ASSERT_EQ(ierr, 0);
        const double top = (c.ksym >= 3) ? M_PI : M_PI / 2;
        double num = 0, den = 0;
        const int steps = 200000;
        for (int i = 0; i < steps; ++i) {
            const double th = (i + 0.5) * top / steps;
            const double f = c.kdist == 2
                                 ? std::exp(-(th / s) * (th / s))
                                 : std::exp(-((M_PI / 2 - th) / s) * ((M_PI / 2 - th) / s));
            num += f * std::sin(th) * std::cos(th) * std::cos(th);
            den += f * std::sin(th);
        }
        EXPECT_NEAR(moment(ORIGRD.WT, ORIGRD.DZ, 2, ORIGRD.DZ, 0), num / den, 3e-3)
            << c.ksym << " " << c.kdist;
    }
}

TEST_F(Grids, SecondSetHasItsPolarAxisAlongX) {
    // Each second-set direction of ring I makes the angle π/2 - θx with the
    // x axis; for the untextured axial grid the second set is the first one
    // mirrored at the diagonal of x and z.
    int4 n = 5, ierr = -1;
    DEFGRD090(1, n, 1, 0.0f, ierr);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(ORIGRD.DX2(k), ORIGRD.DZ(k), 1e-6);
        EXPECT_NEAR(ORIGRD.DZ2(k), ORIGRD.DX(k), 1e-6);
    }
    n = 4;
    DEFGRD090(3, n, 1, 0.0f, ierr);
    const double dth = M_PI / 2 / 4;
    int k = 0;
    for (int h = 1; h <= 2; ++h)
        for (int i = 1; i <= 4; ++i) {
            const double thx = (h == 1 ? 1 : -1) * (i - 0.5) * dth;
            const double db = M_PI / 2 / (4 - i + 1);
            for (int j = 1; j <= i; ++j) {
                ++k;
                const double be = (j - 0.5) * db;
                EXPECT_NEAR(ORIGRD.DX2(k), std::sin(thx), 1e-6);
                EXPECT_NEAR(ORIGRD.DY2(k), std::cos(thx) * std::sin(be), 1e-6);
                EXPECT_NEAR(ORIGRD.DZ2(k), std::cos(thx) * std::cos(be), 1e-6);
            }
        }
    EXPECT_EQ(k, ORIGRD.NOR);
    // Texture of the second set about x: KDIST 2 favours directions near x.
    n = 30;
    DEFGRD090(4, n, 2, 20.0f, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_GT(moment(ORIGRD.WT2, ORIGRD.DX2, 2, ORIGRD.DX2, 0), 0.8);
    EXPECT_GT(moment(ORIGRD.WT, ORIGRD.DZ, 2, ORIGRD.DZ, 0), 0.8);
}

TEST_F(Grids, RefusedInputsLeaveTheGrid) {
    int4 n = 3, ierr = -1;
    DEFGRD(2, n, 1, 0.0f, ierr);
    const int nor = ORIGRD.NOR;
    const float dx = ORIGRD.DX(2);
    struct Case {
        int ksym, n, kdist;
        float sig;
        int ierr;
        const char* msg;
    } cases[] = {
        {2, 3, 2, 0.0f, 1, "SIGTHE = 0.0 in DEFGRD"},
        {2, 3, 3, 0.0f, 1, "SIGTHE = 0.0 in DEFGRD"},
        {5, 3, 1, 0.0f, 707, "Invalid value for symmetry parameter KSYM."},
        {-1, 3, 1, 0.0f, 707, "Invalid value for symmetry parameter KSYM."},
        {4, 0, 1, 0.0f, 707, nullptr},
        {4, 5, 2, 1e-30f, 1, nullptr},  // every weight underflows
    };
    for (const auto& c : cases) {
        physfix::messages().clear();
        int4 nn = c.n;
        DEFGRD090(c.ksym, nn, c.kdist, c.sig, ierr);
        EXPECT_EQ(ierr, c.ierr) << c.ksym << " " << c.kdist;
        ASSERT_EQ(physfix::messages().size(), 1u);
        if (c.msg) {
            EXPECT_EQ(physfix::messages()[0], c.msg);
        }
        if (c.ierr != 1 || c.sig == 0.0f) {
            EXPECT_EQ(ORIGRD.NOR, nor);
            EXPECT_EQ(ORIGRD.DX(2), dx);
        }
    }
    // KDIST 1 with SIGTHE 0 builds the untextured grid.
    n = 3;
    DEFGRD(2, n, 1, 0.0f, ierr);
    EXPECT_EQ(ierr, 0);
}

// A texture so narrow that every weight underflows is refused before
// anything is written: the grid in use (both sets, its weights and its
// direction count) and N stay as they were, for either grid routine.
TEST_F(Grids, UnderflowingTextureLeavesTheGridInUse) {
    struct Case {
        int ksym, n, kdist;
        float sig;
        bool second;
    } cases[] = {
        {4, 5, 2, 1e-30f, true}, {4, 5, 3, 1e-30f, true},  {2, 6, 2, 1e-30f, false},
        {1, 7, 3, 1e-30f, true}, {3, 4, 2, 1e-20f, false}, {1, 3, 2, 1e-25f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ksym) + " " + std::to_string(c.kdist));
        int4 n0 = 4, ierr = -1;
        DEFGRD090(2, n0, 2, 30.0f, ierr);  // the grid in use
        ASSERT_EQ(ierr, 0);
        const OrigrdBlock before = ORIGRD;
        physfix::messages().clear();
        int4 n = c.n;
        if (c.second)
            DEFGRD090(c.ksym, n, c.kdist, c.sig, ierr);
        else
            DEFGRD(c.ksym, n, c.kdist, c.sig, ierr);
        EXPECT_EQ(ierr, 1);
        EXPECT_EQ(n, c.n);
        ASSERT_EQ(physfix::messages().size(), 1u);
        EXPECT_EQ(ORIGRD.NOR, before.NOR);
        for (int k = 1; k <= kMaxDir; ++k) {
            ASSERT_EQ(ORIGRD.WT(k), before.WT(k)) << k;
            ASSERT_EQ(ORIGRD.WT2(k), before.WT2(k)) << k;
            ASSERT_EQ(ORIGRD.DX(k), before.DX(k)) << k;
            ASSERT_EQ(ORIGRD.DZ2(k), before.DZ2(k)) << k;
        }
    }
}
