/*
 * Exercises the spectrum list held in the shared SPCLST block: copying a spectrum into a slot with
 * AD2LST and deleting one with DELSPC, then the vector helpers VCOPY and ADDVEC. The list tests
 * fill entries with values computed from entry and channel number, so a value found in another
 * slot shows where it came from. Because SPCLST is global, the fixture resets it around each list
 * test.
 */
#include <gtest/gtest.h>

#include <string>

#include "blocks/ad2lst.h"
#include "blocks/spclst.h"

namespace {

// Fills entry k with values that identify it: Y = 1000k + i, headers k*10 + j.
void fillEntry(int k, int n) {
    auto& s = SPCLST;
    s.SPNAME(k) = "entry" + std::to_string(k);
    for (int j = 1; j <= 6; ++j)
        s.SPCOMM(j, k) = "c" + std::to_string(j) + " of " + std::to_string(k);
    for (int i = 1; i <= 1024; ++i) {
        s.Y(i, k) = float(1000 * k + i);
        s.SIG(i, k) = float(k) + 0.5f;
        s.VEL(i, k) = -float(i);
        s.MASK(i, k) = (i % 3) != 0;
    }
    for (int j = 1; j <= 10; ++j) {
        s.RHDR(j, k) = float(10 * k + j) + 0.25f;
        s.IHDR(j, k) = 10 * k + j;
    }
    // Slot 1 of the integer header is the channel count, so it is set after the loop, which would
    // otherwise leave 10k + 1 there.
    s.IHDR(1, k) = n;
}

class ListTest : public ::testing::Test {
protected:
    // Checks on untouched channels, such as Y(1, 5) being 0, need the block at its reset values.
    void SetUp() override { resetSpclst(); }
    void TearDown() override { resetSpclst(); }
};

}  // namespace

TEST_F(ListTest, Ad2lstCopiesTheFirstNChannelsAndWholeHeaders) {
    fillEntry(1, 5);
    auto& s = SPCLST;
    s.NSPEC = 1;
    s.ICUR = 1;
    s.PICK(7) = true;
    // slot 7 holds older contents past channel 5
    for (int i = 1; i <= 1024; ++i) s.Y(i, 7) = -1.0f;
    // No count is passed: AD2LST takes it from slot 1 of the integer header, here 5, so channel 5
    // becomes 1005 while channel 6 stays -1.
    AD2LST(7, s.SPNAME(1).view(), cview(spCOMM(1)), cview(spY(1)), cview(spSIG(1)), cview(spVEL(1)),
           cview(spMASK(1)), cview(spRHDR(1)), cview(spIHDR(1)));
    EXPECT_EQ(s.SPNAME(7), "entry1");
    EXPECT_EQ(s.SPCOMM(6, 7), "c6 of 1");
    EXPECT_EQ(s.Y(5, 7), 1005.0f);
    EXPECT_EQ(s.Y(6, 7), -1.0f);
    EXPECT_EQ(s.SIG(5, 7), 1.5f);
    EXPECT_EQ(s.VEL(5, 7), -5.0f);
    EXPECT_FALSE(s.MASK(3, 7));
    EXPECT_FALSE(s.MASK(6, 7));  // past N keeps the old (reset) flag
    EXPECT_EQ(s.RHDR(10, 7), 20.25f);
    EXPECT_EQ(s.IHDR(10, 7), 20);
    // Filling a slot does not extend the list or select the entry; the caller updates NSPEC and
    // ICUR.
    EXPECT_EQ(s.NSPEC, 1);
    EXPECT_EQ(s.ICUR, 1);
    EXPECT_TRUE(s.PICK(7));
    EXPECT_FALSE(s.INTAB(7));
}

TEST_F(ListTest, Ad2lstNamesAndChannelLimits) {
    fillEntry(1, 1024);
    auto& s = SPCLST;
    std::string longName(45, 'a');
    // The marker is the 40th character, the last one a name can hold, so a cut one character early
    // would lose it.
    longName[39] = 'z';
    AD2LST(2, longName, cview(spCOMM(1)), cview(spY(1)), cview(spSIG(1)), cview(spVEL(1)),
           cview(spMASK(1)), cview(spRHDR(1)), cview(spIHDR(1)));
    EXPECT_EQ(s.SPNAME(2).view(), longName.substr(0, 40));
    EXPECT_EQ(s.Y(1024, 2), 2024.0f);
    AD2LST(3, "short", cview(spCOMM(1)), cview(spY(1)), cview(spSIG(1)), cview(spVEL(1)),
           cview(spMASK(1)), cview(spRHDR(1)), cview(spIHDR(1)));
    EXPECT_EQ(s.SPNAME(3).view(), "short" + std::string(35, ' '));
    // slots outside 1..128 and channel counts outside 0..1024 stay in bounds
    AD2LST(0, "x", cview(spCOMM(1)), cview(spY(1)), cview(spSIG(1)), cview(spVEL(1)),
           cview(spMASK(1)), cview(spRHDR(1)), cview(spIHDR(1)));
    AD2LST(129, "x", cview(spCOMM(1)), cview(spY(1)), cview(spSIG(1)), cview(spVEL(1)),
           cview(spMASK(1)), cview(spRHDR(1)), cview(spIHDR(1)));
    // A count above 1024 is limited to 1024, so the last channel still arrives as 1000 + 1024 =
    // 2024.
    s.IHDR(1, 1) = 99999;
    AD2LST(4, "big", cview(spCOMM(1)), cview(spY(1)), cview(spSIG(1)), cview(spVEL(1)),
           cview(spMASK(1)), cview(spRHDR(1)), cview(spIHDR(1)));
    EXPECT_EQ(s.Y(1024, 4), 2024.0f);
    s.IHDR(1, 1) = -5;
    AD2LST(5, "neg", cview(spCOMM(1)), cview(spY(1)), cview(spSIG(1)), cview(spVEL(1)),
           cview(spMASK(1)), cview(spRHDR(1)), cview(spIHDR(1)));
    EXPECT_EQ(s.Y(1, 5), 0.0f);
    EXPECT_EQ(s.IHDR(1, 5), -5);  // the header is copied as given
}

TEST_F(ListTest, DelspcFirstOfThreeAndLast) {
    auto& s = SPCLST;
    for (int k = 1; k <= 3; ++k) fillEntry(k, 100 * k);
    s.NSPEC = 3;
    // Only entry 1 is unflagged, so after the deletion a true INTAB(1) proves that the flags moved
    // down with their entries.
    s.INTAB(1) = false;
    s.INTAB(2) = true;
    s.INTAB(3) = true;
    s.PICK(3) = true;
    s.ICUR = 3;
    DELSPC(1);
    EXPECT_EQ(s.NSPEC, 2);
    EXPECT_EQ(s.SPNAME(1), "entry2");
    EXPECT_EQ(s.SPNAME(2), "entry3");
    EXPECT_EQ(s.Y(200, 1), 2200.0f);
    EXPECT_EQ(s.IHDR(1, 2), 300);
    EXPECT_EQ(s.SPCOMM(4, 2), "c4 of 3");
    EXPECT_TRUE(s.INTAB(1));
    EXPECT_TRUE(s.INTAB(2));
    EXPECT_FALSE(s.INTAB(3));
    EXPECT_EQ(s.SPNAME(3), "entry3");  // vacated slot keeps its contents
    EXPECT_TRUE(s.PICK(3));            // picked flags and current entry are the caller's
    EXPECT_EQ(s.ICUR, 3);
    DELSPC(2);
    EXPECT_EQ(s.NSPEC, 1);
    EXPECT_FALSE(s.INTAB(2));
    EXPECT_EQ(s.SPNAME(1), "entry2");
    // With one entry left, 2 is a valid slot but lies past NSPEC, so it is ignored like the
    // numbers outside the list.
    for (int k : {0, 2, -1, 129}) DELSPC(k);
    EXPECT_EQ(s.NSPEC, 1);
}

TEST(Vectors, VcopyAndAddvec) {
    Arr1<real, 8> a, b;
    for (int i = 1; i <= 8; ++i) a(i) = float(i);
    VCOPY(0, a, b);
    VCOPY(-3, a, b);
    EXPECT_EQ(b(1), 0.0f);
    VCOPY(5, a, b);
    EXPECT_EQ(b(5), 5.0f);
    EXPECT_EQ(b(6), 0.0f);
    EXPECT_EQ(ADDVEC(0, a), 0.0f);
    EXPECT_EQ(ADDVEC(-1, a), 0.0f);
    EXPECT_EQ(ADDVEC(8, a), 36.0f);
    // single-precision running sum: 1e8 + 1 + 1 + ... stays 1e8
    Arr1<real, 4> c;
    // Floats near 1e8 are 8 apart, so each added 1 is rounded away.
    c(1) = 1.0e8f;
    c(2) = c(3) = c(4) = 1.0f;
    EXPECT_EQ(ADDVEC(4, c), 1.0e8f);
}
