/*
 * Fills the shared spectrum and table blocks with non-default values, calls their reset functions
 * and checks that the logical, numeric and text fields are empty again. Each reset test dirties
 * the global block first, since a fresh block would pass even if the reset did nothing. The writes
 * favour the highest indices, so a reset that stops short is caught. Another test pins the
 * column-major layout of the basis by comparing element addresses.
 */
#include <gtest/gtest.h>

#include "blockcheck.h"
#include "runtime/farray.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"

TEST(SpclstBlock, ResetEmptiesEveryField) {
    auto& s = SPCLST;
    s.PICK(128) = true;
    s.INTAB(1) = true;
    s.ITAB = 2;
    s.Y(1024, 128) = 1.5f;
    s.MASK(7, 3) = true;
    s.IHDR(10, 128) = 4000;
    s.NSPEC = 3;
    s.ICUR = 2;
    s.SPNAME(128) = "last.dat";
    s.SPCOMM(6, 128) = "listname = x";
    resetSpclst();
    EXPECT_TRUE(allEqual(s.PICK, false));
    EXPECT_TRUE(allEqual(s.INTAB, false));
    EXPECT_TRUE(allEqual(s.MASK, false));
    EXPECT_TRUE(allEqual(s.Y, 0.0f));
    EXPECT_TRUE(allEqual(s.IHDR, 0));
    EXPECT_EQ(s.ITAB + s.NSPEC + s.ICUR, 0);
    EXPECT_TRUE(allBlank(s.SPNAME));
    EXPECT_TRUE(allBlank(s.SPCOMM));
    EXPECT_EQ(s.SPNAME(128).view(), std::string(40, ' '));
}

// The shapes are checked where the blocks are defined (static_assert).
TEST(FittabBlock, BasisColumnAsAChannelArray) {
    // Column k of the basis, read as a 1024 x 6 channel array, puts channel i
    // of slot s at row 1024*(s-1) + i.
    auto& b = BLNBAS.BAS;
    // Channel 5 of slot 2 is row 1024*1 + 5 = 1029; channel 1024 of slot 6 is the last row, 6144.
    FView2<real> col3(b.col(3), 1024, 6);
    EXPECT_EQ(&col3(5, 2), &b(1024 + 5, 3));
    EXPECT_EQ(&col3(1024, 6), &b(6144, 3));
}

TEST(FittabBlock, ResetEmptiesEveryField) {
    auto& t = FITTAB;
    t.TNAME(6) = "name";
    t.TCOMM(6, 6) = "comment";
    t.SUBSP(1024, 6, 14) = -1.0f;
    t.TMASK(1, 1) = true;
    t.NTAB = 6;
    t.NPTS = 6144;
    BLNBAS.BAS(6144, 6) = 1.0f;
    resetFittab();
    resetBlnbas();
    EXPECT_TRUE(allBlank(t.TNAME));
    EXPECT_TRUE(allBlank(t.TCOMM));
    EXPECT_TRUE(allEqual(t.SUBSP, 0.0f));
    EXPECT_TRUE(allEqual(t.TMASK, false));
    EXPECT_EQ(t.NTAB + t.NPTS, 0);
    EXPECT_TRUE(allEqual(BLNBAS.BAS, 0.0f));
}
