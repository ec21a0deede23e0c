#include <gtest/gtest.h>

#include "blockcheck.h"
#include "physics/efgsav.h"
#include "physics/elstat.h"
#include "physics/pop51.h"
#include "physics/spinop.h"

TEST(SpinopBlock, MatricesHaveTheirLeadingDimensions) {
    auto& s = SPINOP;
    // The eigen-solvers and the complex products take these with LD 10 and 6.
    EXPECT_EQ(offsetIn(s.OPX1, s.OPX1(1, 2)), 10);
    EXPECT_EQ(offsetIn(s.OPZZ1, s.OPZZ1(10, 10)), 99);
    EXPECT_EQ(offsetIn(s.OPX2, s.OPX2(1, 2)), 6);
    EXPECT_EQ(offsetIn(s.OPZY2, s.OPZY2(6, 6)), 35);
    EXPECT_EQ(offsetIn(s.ONE2, s.ONE2(6, 6)), 35);
    // Complex elements are pairs of 4-byte reals, real part first.
    s.OPY1(2, 1) = cplx(0.0f, 0.5f);
    const real* f = reinterpret_cast<const real*>(s.OPY1.data());
    EXPECT_EQ(f[2], 0.0f);
    EXPECT_EQ(f[3], 0.5f);
    s.N12 = 60;
    resetSpinop();
    EXPECT_TRUE(allEqual(s.OPY1, cplx(0.0f, 0.0f)));
    EXPECT_EQ(s.N1 + s.N2 + s.N12, 0);
}

TEST(ElstatBlock, StateRunsFastestThenDirectionThenSpectrum) {
    auto& e = ELSTAT;
    // E(1..N, d, k) is the eigenvalue vector one diagonalisation writes.
    EXPECT_EQ(&e.E(1, 2, 1) - &e.E(1, 1, 1), 60);
    EXPECT_EQ(&e.E(1, 1, 2) - &e.E(1, 1, 1), 60 * 1860);
    EXPECT_EQ(offsetIn(e.SZ2, e.SZ2(60, 1860, 6)), 60 * 1860 * 6 - 1);
    EXPECT_EQ(offsetIn(e.FX1, e.FX1(1, 2)), 1860);
    EXPECT_EQ(offsetIn(e.FZ2, e.FZ2(1860, 6)), 1860 * 6 - 1);
    EXPECT_EQ(e.NSTATE.size(), 3u);
    e.WPOP(60, 1860, 6) = 1.0f;
    e.FZ2(1860, 6) = -0.5f;
    e.NSTATE(3) = 60;
    resetElstat();
    EXPECT_EQ(e.WPOP(60, 1860, 6), 0.0f);
    EXPECT_EQ(e.FZ2(1860, 6), 0.0f);
    EXPECT_EQ(e.NSTATE(3), 0);
}

TEST(SiteBlocks, EfgsavAndPop51) {
    // EFG by columns: element (3,1) before (1,2).
    EXPECT_EQ(&EFGSAV(3, 1) - &EFGSAV(1, 1), 2);
    EXPECT_EQ(&EFGSAV(1, 2) - &EFGSAV(1, 1), 3);
    // Populations of one site and spectrum: a contiguous column of 10 levels.
    EXPECT_EQ(&POP51(1, 2, 1) - &POP51(1, 1, 1), 10);
    EXPECT_EQ(offsetIn(POP51.POP, POP51(10, 14, 6)), 10 * 14 * 6 - 1);
    EFGSAV(3, 2) = 1.0f;
    POP51(10, 14, 6) = 1.0f;
    resetEfgsav();
    resetPop51();
    EXPECT_TRUE(allEqual(EFGSAV.EFG, 0.0f));
    EXPECT_TRUE(allEqual(POP51.POP, 0.0f));
}
