/*
 * Pins down the memory layout and index bounds of the fixed-size arrays and the blank padding of
 * the fixed-length text. Array tests write through declared subscripts and look at raw storage
 * through data(), so a changed stride or offset shows up as a wrong position. The death tests are
 * built only when ZORVA_BOUNDS_CHECK is defined.
 */
#include <gtest/gtest.h>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

TEST(FArray, ColumnMajorOneBased) {
    Arr2<real, 3, 4> a;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i) a(i, j) = real(10 * i + j);
    // column-major: element (i,j) at (j-1)*ld + i-1
    EXPECT_EQ(a.data()[0], 11.0f);
    EXPECT_EQ(a.data()[1], 21.0f);
    // a(1, 2) sits at (2-1)*3 + 0 = 3 and holds 12; a.col(2) starts there, so its entry 2 is a(3,
    // 2) = 32.
    EXPECT_EQ(a.data()[3], 12.0f);
    EXPECT_EQ(a.col(2)[2], 32.0f);
    FView2<real> v(a.data(), 3, 4);
    EXPECT_EQ(v(3, 4), 34.0f);
}

TEST(FArray, DeclaredLowerBounds) {
    FArray<int, Ext<0, 14>> b;
    b(0) = 7;
    b(14) = 9;
    EXPECT_EQ(b.data()[0], 7);
    EXPECT_EQ(b.data()[14], 9);
    EXPECT_EQ(b.size(), 15u);
    FArray<int, Ext<-2, 2>, Ext<0, 1>> c;
    c(-2, 0) = 1;
    c(2, 1) = 2;
    EXPECT_EQ(c.data()[0], 1);
    // The extents are 5 and 2, so c(2, 1) sits at (2+2) + 1*5 = 9, the last element.
    EXPECT_EQ(c.data()[9], 2);
    Arr3<int, 2, 3, 4> d;
    d(2, 3, 4) = 5;
    // (2-1) + (3-1)*2 + (4-1)*6 = 23, again the last element.
    EXPECT_EQ(d.data()[23], 5);
    EXPECT_EQ(d.col(1, 2) - d.data(), 2 * 3);
}

TEST(FArray, StartsZeroed) {
    static Arr2<real, 1024, 4> y;
    for (real v : y) ASSERT_EQ(v, 0.0f);
}

#ifdef ZORVA_BOUNDS_CHECK
TEST(FArrayDeathTest, OutOfRangeIsCaught) {
    Arr2<real, 3, 4> a;
    // volatile keeps the bad subscript from being known at compile time, leaving it to the
    // run-time check.
    volatile int i = 4;
    EXPECT_DEATH(a(i, 1) = 1.0f, "out of range");
    EXPECT_DEATH(a(1, 0) = 1.0f, "out of range");
    FArray<int, Ext<0, 14>> b;
    EXPECT_DEATH(b(-1) = 1, "out of range");
    FView1<real> v(a.data(), 12);
    EXPECT_DEATH(v(13) = 1.0f, "out of range");
}
#endif

TEST(FText, AssignmentPadsOrCuts) {
    FText<5> t = "ab";
    EXPECT_EQ(t.view(), "ab   ");
    t = "abcdefg";
    EXPECT_EQ(t.view(), "abcde");
    FText<3> u;
    EXPECT_EQ(u.view(), "   ");
    u = t;
    EXPECT_EQ(u.view(), "abc");
}

TEST(FText, ComparisonIgnoresTrailingBlanks) {
    FText<10> a = "abc";
    FText<4> b = "abc ";
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE(a == "abc      ");
    EXPECT_FALSE(a == " abc");
    EXPECT_FALSE(a == "abcd");
    EXPECT_EQ(textCmp("ab", "ab  "), 0);
    EXPECT_LT(textCmp("ab", "abc"), 0);
    // 0x1f sorts below the blank 0x20 that pads the shorter side, so the longer text is the
    // smaller.
    EXPECT_LT(textCmp("ab\x1f", "ab"), 0);  // the blank pads count as ' '
}

TEST(FText, SubstringsConcatenationTrim) {
    FText<8> t = "ZORVA";
    EXPECT_EQ(t.sub(2, 4), "ORV");
    EXPECT_EQ(t.sub(5, 8), "A   ");
    EXPECT_EQ(t.lenTrim(), 5);
    EXPECT_EQ(t.trimmed(), "ZORVA");
    EXPECT_EQ(t + "!", "ZORVA   !");
    t.setSub(1, 2, "xyz");
    EXPECT_EQ(t.view(), "xyRVA   ");
    EXPECT_EQ(t(3), 'R');
    FText<4> blank;
    EXPECT_TRUE(blank.isBlank());
    EXPECT_EQ(lenTrim(""), 0);
    char buf[6];
    FTextRef r(buf, 6);
    r = "hi";
    // The buffer is filled to its 6 characters with no terminator, so the length must be given.
    EXPECT_EQ(std::string(buf, 6), "hi    ");
}

TEST(FArray, FourDimensionsWithDeclaredBounds) {
    static FArray<int, Ext<1, 3>, Ext<1, 2>, Ext<0, 4>, Ext<0, 3>> a;
    EXPECT_EQ(a.size(), 3u * 2u * 5u * 4u);
    EXPECT_EQ(&a(1, 1, 0, 0), a.data());
    EXPECT_EQ(&a(2, 1, 0, 0) - a.data(), 1);
    EXPECT_EQ(&a(1, 2, 0, 0) - a.data(), 3);
    EXPECT_EQ(&a(1, 1, 1, 0) - a.data(), 6);
    EXPECT_EQ(&a(1, 1, 0, 1) - a.data(), 30);
    // Strides of 1, 3, 6 and 30 give 2 + 1*3 + 4*6 + 3*30 = 119, the last of 120 elements.
    EXPECT_EQ(&a(3, 2, 4, 3) - a.data(), 119);
    EXPECT_EQ(a.col(2, 4, 3), &a(1, 2, 4, 3));
}

#ifdef ZORVA_BOUNDS_CHECK
TEST(FArrayDeathTest, FourthIndexOutOfRangeIsCaught) {
    static FArray<int, Ext<1, 3>, Ext<1, 2>, Ext<0, 4>, Ext<0, 3>> a;
    volatile int l = 4;
    EXPECT_DEATH(a(1, 1, 0, l) = 1, "out of range");
    EXPECT_DEATH(a(1, 1, -1, 0) = 1, "out of range");
}
#endif
