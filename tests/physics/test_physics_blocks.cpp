/*
 * Puts nonzero values into the shared global blocks, calls their reset functions and expects
 * zeros, since state left in a block would otherwise carry over into later work.
 */
#include <gtest/gtest.h>

#include "blockcheck.h"
#include "physics/efgsav.h"
#include "physics/elstat.h"
#include "physics/pop51.h"
#include "physics/spinop.h"

// The shapes are checked where the blocks are defined (static_assert).
TEST(SpinopBlock, ComplexElementsAndReset) {
    auto& s = SPINOP;
    // Complex elements are pairs of 4-byte reals, real part first.
    s.OPY1(2, 1) = cplx(0.0f, 0.5f);
    // Storage runs down the columns, so element (2, 1) is the second complex number and starts at
    // real 2, after the two reals of (1, 1).
    const real* f = reinterpret_cast<const real*>(s.OPY1.data());
    EXPECT_EQ(f[2], 0.0f);
    EXPECT_EQ(f[3], 0.5f);
    s.N12 = 60;
    resetSpinop();
    EXPECT_TRUE(allEqual(s.OPY1, cplx(0.0f, 0.0f)));
    EXPECT_EQ(s.N1 + s.N2 + s.N12, 0);
}

TEST(ElstatBlock, ResetZeroes) {
    auto& e = ELSTAT;
    e.WPOP(60, 1860, 6) = 1.0f;
    e.FZ2(1860, 6) = -0.5f;
    e.NSTATE(3) = 60;
    resetElstat();
    EXPECT_EQ(e.WPOP(60, 1860, 6), 0.0f);
    EXPECT_EQ(e.FZ2(1860, 6), 0.0f);
    EXPECT_EQ(e.NSTATE(3), 0);
}

TEST(SiteBlocks, EfgsavAndPop51Reset) {
    EFGSAV(3, 2) = 1.0f;
    POP51(10, 14, 6) = 1.0f;
    resetEfgsav();
    resetPop51();
    EXPECT_TRUE(allEqual(EFGSAV.EFG, 0.0f));
    EXPECT_TRUE(allEqual(POP51.POP, 0.0f));
}
