// Constraint resolution, bounds, start vectors and the mapping back to
// working values.
#include <gtest/gtest.h>

#include "Lib1Dir/ranmar.h"
#include "fitting/cnstrn.h"

namespace {
// Checks the path from constraint codes to fit variables and back. CNSTRN first turns the code
// table into an index table and a count of free variables; VBOUND, INTVAR and CNSAPP then read
// those same codes and indices to gather bounds, build a start vector and spread fitted values
// over the working table, so resolution must come before them. The struct holds the 3 by 2 tables
// that these steps share. TESTIN and FORCIN work on plain vectors and are checked separately for
// bounds that are ordinary, equal or crossed.
struct Cls {
    Arr2<int4, 3, 2> kon, idx;
    Arr2<real, 3, 2> val, lo, hi, scale, p;
    int4 nfree = 0, ierr = 0, bad = 0;
    void resolve() {
        CNSTRN(FView2<const int4>(kon.data(), 3, 2), FView2<int4>(idx.data(), 3, 2), nfree, 3, 2,
               ierr, bad);
    }
};
}  // namespace

TEST(FitConstraints, ResolutionTable) {
    struct Case {
        const char* what;
        // A code is 100 times the column plus the row. An entry holding its own code is free, 0
        // means fixed, and another entry's code ties it there: 103 at (3,1) is free, but at (2,1)
        // it is a tie.
        int kon[6];  // column-major (1,1) (2,1) (3,1) (1,2) (2,2) (3,2)
        // A positive index is the number of the free variable, shared by everything tied to it. A
        // negative one is minus the code of the fixed entry where the chain ends, and 0 marks the
        // fixed entry itself.
        int idx[6];
        // For a cycle, bad names the entry whose tie closes the loop: (1,1) to (2,1) and back
        // gives 102. For an invalid code it names the entry holding it.
        int nfree, ierr, bad;
    };
    const Case cases[] = {
        {"free in column order", {0, 0, 103, 201, 202, 0}, {0, 0, 1, 2, 3, 0}, 3, 0, 0},
        {"chain to a free entry", {102, 103, 103, 0, 0, 0}, {1, 1, 1, 0, 0, 0}, 1, 0, 0},
        {"chain to a fixed entry", {102, 103, 0, 0, 0, 0}, {-103, -103, 0, 0, 0, 0}, 0, 0, 0},
        {"tie to an entry tied earlier", {0, 203, 0, 0, 0, 203}, {0, 1, 0, 0, 0, 1}, 1, 0, 0},
        {"tie across columns to fixed", {0, 0, 0, 102, 0, 0}, {0, 0, 0, -102, 0, 0}, 0, 0, 0},
        {"two tied to each other", {102, 101, 0, 0, 0, 0}, {}, 0, -1, 102},
        {"longer cycle", {102, 201, 0, 101, 0, 0}, {}, 0, -1, 201},
        {"tie to no entry (row)", {105, 0, 0, 0, 0, 0}, {}, 0, -1, 101},
        {"tie to no entry (column)", {301, 0, 0, 0, 0, 0}, {}, 0, -1, 101},
        {"negative code", {-5, 0, 0, 0, 0, 0}, {}, 0, -1, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cls k;
        for (int q = 0; q < 6; ++q) k.kon.data()[q] = c.kon[q];
        k.resolve();
        EXPECT_EQ(k.ierr, c.ierr);
        EXPECT_EQ(k.bad, c.bad);
        // The error rows leave idx empty, so their indices and count are not compared.
        if (c.ierr != 0) continue;
        EXPECT_EQ(k.nfree, c.nfree);
        for (int q = 0; q < 6; ++q) EXPECT_EQ(k.idx.data()[q], c.idx[q]) << q;
    }
}

TEST(FitConstraints, NoColumnsNoFreeVariables) {
    Arr2<int4, 3, 2> kon, idx;
    // The outputs start at values the call must replace, while 77 shows that the index table is
    // left alone.
    idx.fill(77);
    int4 nfree = 5, ierr = 1, bad = 1;
    CNSTRN(FView2<const int4>(kon.data(), 3, 2), FView2<int4>(idx.data(), 3, 2), nfree, 3, 0, ierr,
           bad);
    EXPECT_EQ(nfree, 0);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(idx(1, 1), 77);  // nothing written
}

TEST(FitConstraints, BoundsStartVectorsAndWorkingValues) {
    Cls k;
    // (1,1) free, (2,1) tied to it with weight 2, (3,1) fixed, (1,2) tied to the fixed one.
    k.kon(1, 1) = 101;
    k.kon(2, 1) = 101;
    k.kon(3, 1) = 0;
    k.kon(1, 2) = 103;
    k.kon(2, 2) = 202;
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) {
            k.val(i, j) = real(10 * j + i);
            k.lo(i, j) = -real(i);
            k.hi(i, j) = real(5 * i);
            k.scale(i, j) = 1.0f;
        }
    k.scale(2, 1) = 2.0f;
    k.scale(2, 2) = 0.5f;
    k.resolve();
    ASSERT_EQ(k.ierr, 0);
    ASSERT_EQ(k.nfree, 2);
    Arr1<real, kMaxFree> x, xl, xu;
    x.fill(-99.0f);
    // Wraps an array's own storage as a read-only view, so later changes to the array show
    // through.
    auto c2 = [](auto& a) {
        return FView2<const std::remove_reference_t<decltype(a(1, 1))>>(a.data(), 3, 2);
    };
    VBOUND(3, 2, c2(k.lo), c2(k.hi), c2(k.kon), c2(k.idx), kMaxFree, xl, xu);
    EXPECT_EQ(xl(1), -1.0f);
    EXPECT_EQ(xu(1), 5.0f);
    EXPECT_EQ(xl(2), -2.0f);
    EXPECT_EQ(xu(2), 10.0f);
    INTVAR(false, 3, 2, c2(k.val), kMaxFree, x, FView1<const real>(xl), FView1<const real>(xu),
           c2(k.kon), c2(k.idx));
    EXPECT_EQ(x(1), 11.0f);
    // The start value is taken as it stands: 22 lies above the upper bound of 10 and is neither
    // clipped nor divided by the weight 0.5.
    EXPECT_EQ(x(2), 22.0f);
    EXPECT_EQ(x(3), -99.0f);  // nothing beyond the free variables
    // Fixed seeds make the 200 random starts repeatable.
    RMARIN_SEED(1802, 9373);
    for (int rep = 0; rep < 200; ++rep) {
        INTVAR(true, 3, 2, c2(k.val), kMaxFree, x, FView1<const real>(xl), FView1<const real>(xu),
               c2(k.kon), c2(k.idx));
        for (int i = 1; i <= 2; ++i) {
            // Random starts keep a tenth of the span away from either bound: variable 1, bounded
            // by -1 and 5, stays within -0.4 to 4.4. The 1e-5 allows for single-precision
            // rounding.
            EXPECT_GE(x(i), xl(i) + 0.1f * (xu(i) - xl(i)) - 1e-5f);
            EXPECT_LE(x(i), xl(i) + 0.9f * (xu(i) - xl(i)) + 1e-5f);
        }
    }
    x(1) = 3.0f;
    x(2) = 4.0f;
    k.p.fill(0.0f);
    CNSAPP(2, FView1<const real>(x), 3, 2, c2(k.val), c2(k.lo), c2(k.hi),
           FView2<real>(k.p.data(), 3, 2), c2(k.idx), c2(k.kon), c2(k.scale));
    EXPECT_EQ(k.p(1, 1), 3.0f);   // free, weight 1
    EXPECT_EQ(k.p(2, 1), 6.0f);   // tied with weight 2
    EXPECT_EQ(k.p(3, 1), 13.0f);  // fixed: table value
    // 13 also exceeds this entry's upper bound of 5, so table values are not clipped here.
    EXPECT_EQ(k.p(1, 2), 13.0f);  // tied to the fixed one: its table value, unscaled
    EXPECT_EQ(k.p(2, 2), 2.0f);   // free with weight 0.5
    EXPECT_EQ(k.p(3, 2), 23.0f);
}

TEST(FitConstraints, InsideTestAndClamp) {
    Arr1<real, 3> x, xl, xu;
    xl(1) = 0.0f, xu(1) = 2.0f;
    xl(2) = -1.0f, xu(2) = 1.0f;
    xl(3) = 4.0f, xu(3) = 4.0f;
    x(1) = 2.0f, x(2) = -1.0f, x(3) = 4.0f;
    bool inside = false;
    // Both routines take the upper bounds before the lower ones, the reverse of VBOUND.
    TESTIN(3, FView1<const real>(x), FView1<const real>(xu), FView1<const real>(xl), inside);
    EXPECT_TRUE(inside);  // on the bounds is inside
    x(1) = 2.5f;
    TESTIN(3, FView1<const real>(x), FView1<const real>(xu), FView1<const real>(xl), inside);
    EXPECT_FALSE(inside);
    real sum = -1.0f;
    FORCIN(3, x, FView1<const real>(xu), FView1<const real>(xl), 1, sum);
    EXPECT_EQ(x(1), 2.0f);
    // The move of 0.5 is divided by the span of 2. The starting -1 does not enter, so the sum is
    // set afresh on each call.
    EXPECT_FLOAT_EQ(sum, 0.25f);
    // Equal bounds: the move counts unscaled, never infinite.
    x(3) = 4.5f;
    FORCIN(3, x, FView1<const real>(xu), FView1<const real>(xl), 1, sum);
    EXPECT_EQ(x(3), 4.0f);
    EXPECT_FLOAT_EQ(sum, 0.5f);
    // Crossed bounds: the upper one wins.
    xl(2) = 1.0f, xu(2) = 0.0f, x(2) = -3.0f, x(3) = 4.0f;
    FORCIN(3, x, FView1<const real>(xu), FView1<const real>(xl), 2, sum);
    EXPECT_EQ(x(2), 0.0f);
    EXPECT_TRUE(std::isfinite(sum));
}
