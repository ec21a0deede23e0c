// Text and number routines: tables of cases with the library error each
// leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zstr.h"

namespace {
// Feeds inputs, mostly from tables, to the text and number routines and compares each result; the
// conversions are also checked for the library error they leave. SetUp resets the library state so
// that an error from one test cannot reach the next. Texts of type FText have a fixed length and
// are padded with blanks, so the expected strings show those blanks as well.
struct ZStrTest : ::testing::Test {
    void SetUp() override { ZStateReset(); }
};
}  // namespace

// Positions count from 1, and 0 means there is none. In "  ab cd  " the length 7 leaves out the
// trailing blanks, and the first word runs from 3 to 4.
TEST_F(ZStrTest, LengthFirstNonBlankAndWordBounds) {
    using namespace std::string_literals;
    struct Case {
        // A std::string with the s suffix keeps embedded NUL characters; a plain C string would
        // end at the first one.
        std::string s;
        int len, first, wf, wl;
    } cases[] = {
        {"", 0, 0, 0, 0},          {"    ", 0, 0, 0, 0},     {"abc", 3, 1, 1, 3},
        {"  ab cd  ", 7, 3, 3, 4}, {"ab\0\0 "s, 2, 1, 1, 4},  // NUL is blank for length, a
                                                              // character for words
        {"\0 x"s, 3, 3, 1, 1},     {"   word", 7, 4, 4, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZStrLength(c.s), c.len) << '[' << c.s << ']';
        EXPECT_EQ(ZStrFirstNonBlank(c.s), c.first) << '[' << c.s << ']';
        int f = -1, l = -1;
        ZStrWordBounds(c.s, f, l);
        EXPECT_EQ(f, c.wf) << '[' << c.s << ']';
        EXPECT_EQ(l, c.wl) << '[' << c.s << ']';
    }
}

TEST_F(ZStrTest, CaseAndOptionLetters) {
    // "{" directly follows "z" in ASCII, so it tests the end of the letter range. \xe9 is outside
    // ASCII and must stay as it is in both directions.
    FText<12> t("aZ09{}\xe9mQ");
    ZStrUpper(t);
    EXPECT_EQ(t.view(), "AZ09{}\xe9MQ   ");
    ZStrLower(t);
    EXPECT_EQ(t.view(), "az09{}\xe9mq   ");
    EXPECT_TRUE(ZStrOptionLetter("FCP", 'C'));
    EXPECT_TRUE(ZStrOptionLetter("fcp", 'C'));   // lower case in the options matches
    EXPECT_FALSE(ZStrOptionLetter("FCP", 'c'));  // never the reverse
    EXPECT_FALSE(ZStrOptionLetter("", 'C'));
    EXPECT_FALSE(ZStrOptionLetter("AB", 'C'));
}

TEST_F(ZStrTest, Justify) {
    struct Case {
        const char* in;
        const char* how;
        const char* out;
    } cases[] = {
        {"  ab  ", "", "  ab  "},  // centred already
        {"ab    ", "", "  ab  "},      {"ab    ", "R", "    ab"},
        {"ab    ", "r", "    ab"},     {"    ab", "l", "ab    "},
        {"    ab", "LR", "ab    "},                                // L wins
        {" a b  ", "R", "   a b"},     {"abcdef", "R", "abcdef"},  // full width stays
        {"      ", "R", "      "},     {"ab    ", "X", "  ab  "},
        {"abc   ", "C", " abc  "},      // (6 - 3) / 2 + 1 = 2
        {"   abcde", "L", "abcde   "},  // overlapping move to the left
        {"abcde   ", "R", "   abcde"},  // overlapping move to the right
    };
    for (const auto& c : cases) {
        std::string s(c.in);
        // The reference points into s, so the text is moved in place and its width is the length
        // of the string. An empty or unknown letter in how centres it.
        FTextRef r(s.data(), int(s.size()));
        ZStrJustify(r, c.how);
        EXPECT_EQ(s, c.out) << '[' << c.in << "] " << c.how;
    }
}

TEST_F(ZStrTest, ToInt) {
    // Only the first word is converted, so "-42 7" gives -42. Each failure sets the value to 0 and
    // leaves 4 for out of range, 10 for blank input or 12 for a bad character; a sign alone is 0
    // without error.
    struct Case {
        const char* s;
        int value, err;
    } cases[] = {
        {"-42 7", -42, 0},
        {"  17", 17, 0},
        {"+5", 5, 0},
        {"2147483647", 2147483647, 0},
        {"-2147483647", -2147483647, 0},
        {"2147483648", 0, 4},
        {"3000000000", 0, 4},
        {"12345678901", 0, 4},
        {"00000000012", 0, 4},  // more than 10 digits
        {"12a", 0, 12},
        {"1.5", 0, 12},
        {"--1", 0, 12},
        {"", 0, 10},
        {"     ", 0, 10},
        {"-", 0, 0},
        {"+", 0, 0},
        {"0", 0, 0},
    };
    for (const auto& c : cases) {
        // No case expects 99, so a routine that left v untouched would be noticed.
        int v = 99;
        ZStrToInt(c.s, v);
        EXPECT_EQ(v, c.value) << '[' << c.s << ']';
        EXPECT_EQ(ZLibErrorQuery(1), c.err) << '[' << c.s << ']';
    }
}

TEST_F(ZStrTest, ToReal) {
    // An exponent without a letter needs three digits: "0.5-100" is accepted, "1.5-3" is not. In
    // single precision 3.4028235E38 and 3.4028234E38 round to the same number, yet only the first
    // is refused, so the range must be judged before that rounding.
    struct Case {
        const char* s;
        float value;
        int err;
    } cases[] = {
        {"1.5E3", 1500.0f, 0},
        {"1.5d-2", 0.015f, 0},
        {"1.5D+2", 150.0f, 0},
        {"-2.5e1 junk", -25.0f, 0},
        {"0.5-100", 0.0f, 0},     // 0.5 x 10^-100, zero in single precision
        {"2.5+003", 2500.0f, 0},  // signed three-digit exponent without a letter
        {"-1.5", -1.5f, 0},
        {"1.5-3", 0.0f, 12},
        {"1.2.3", 0.0f, 11},
        {"1E40", 0.0f, 4},
        {"1E38", 1.0e38f, 0},
        {"3.4028235E38", 0.0f, 4},
        {"3.4028234E38", 3.4028234e38f, 0},
        {"0.0001E42", 1.0e38f, 0},  // leading digit at 10^-4 brings it in range
        {"0E999", 0.0f, 0},         // zero mantissa, any exponent
        {".", 0.0f, 0},
        {"1.5E2.0", 0.0f, 12},
        {"NaN", 0.0f, 12},
        {"inf", 0.0f, 12},
        {"12x", 0.0f, 12},
        {"", 0.0f, 10},
        {".25", 0.25f, 0},
        {"1e-45", 1.0e-45f, 0},
        {"1E-99999999999", 0.0f, 0},
        {"1E99999999999", 0.0f, 4},
        {"1234567890123456789012345678901234567890", 0.0f, 4},  // 40 digits
        {"123456789012345678901234567890123456789", 1.2345679e38f, 0},
    };
    for (const auto& c : cases) {
        real v = 99.0f;
        ZStrToReal(c.s, v);
        // The comparison is exact, so the routine has to round to the same single-precision number
        // as the compiler does for the literal.
        EXPECT_EQ(v, c.value) << '[' << c.s << ']';
        EXPECT_EQ(ZLibErrorQuery(1), c.err) << '[' << c.s << ']';
    }
}

TEST_F(ZStrTest, FromIntAndReal) {
    FText<10> s10;
    // 12345 needs five places and I3 has three. The result is filled with asterisks, ten at most,
    // as the texts of length 4 and 14 show, and error 18 is left.
    ZStrFromInt(12345, s10, "(I3)");
    EXPECT_EQ(s10.view(), "**********");
    EXPECT_EQ(ZLibErrorQuery(1), 18);
    FText<4> s4;
    ZStrFromInt(12345, s4, "(I3)");
    EXPECT_EQ(s4.view(), "****");
    EXPECT_EQ(ZLibErrorQuery(1), 18);
    FText<14> s14;
    ZStrFromInt(12345, s14, "(I3)");
    EXPECT_EQ(s14.view(), "**********    ");
    // Takes up the error 18 of the call above, so that the check for 0 below concerns the next
    // call.
    ZLibErrorQuery(1);
    ZStrFromInt(5, s10, "(I005)");
    EXPECT_EQ(s10.view(), "    5     ");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    ZStrFromInt(7, s4, "(I3.3)");
    EXPECT_EQ(s4.view(), "007 ");
    ZStrFromReal(3.14159f, s10, "(F7.4)");
    EXPECT_EQ(s10.view(), " 3.1416   ");
    ZStrFromReal(-0.5f, s10, "(f6.2)");
    EXPECT_EQ(s10.view(), " -0.50    ");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    // A format that asks for asterisks itself is not an error.
    ZStrFromInt(3, s10, "('*',I2)");
    EXPECT_EQ(s10.view(), "* 3       ");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
    // A failed write.
    ZStrFromReal(1.0f, s10, "(I4)");
    EXPECT_EQ(s10.view(), "**********");
    EXPECT_EQ(ZLibErrorQuery(1), 18);
    // At most 100 characters of the record are copied.
    FText<120> s120;
    // I105 puts the digit in column 105, beyond the 100 that are copied, so the text is blank.
    // With I100 it lands on the last column copied.
    ZStrFromInt(1, s120, "(I105)");
    EXPECT_EQ(s120.lenTrim(), 0);
    ZStrFromInt(1, s120, "(I100)");
    EXPECT_EQ(s120(100), '1');
    // Non-finite values get a fixed text.
    ZStrFromReal(std::nanf(""), s10, "(F8.3)");
    EXPECT_EQ(s10.view(), "     NaN  ");
    EXPECT_EQ(ZLibErrorQuery(1), 0);
}

TEST_F(ZStrTest, NumRange) {
    Arr1<real, 5> a;
    a(1) = 3.0f;
    a(2) = -1.0f;
    a(3) = 7.0f;
    a(4) = 2.0f;
    a(5) = 100.0f;
    real lo = 0, hi = 0;
    // A count of 4 leaves out the fifth element, so the maximum is 7 and not 100.
    ZNumRange(a, 4, lo, hi);
    EXPECT_EQ(lo, -1.0f);
    EXPECT_EQ(hi, 7.0f);
    // A count below 1 acts as 1: both limits become the first element, 3.
    ZNumRange(a, 0, lo, hi);
    EXPECT_EQ(lo, 3.0f);
    EXPECT_EQ(hi, 3.0f);
    ZNumRange(a, -3, lo, hi);
    EXPECT_EQ(lo, 3.0f);
    EXPECT_EQ(hi, 3.0f);
    EXPECT_EQ(ZNumMax(a, 5), 100.0f);
    EXPECT_EQ(ZNumMin(a, 5), -1.0f);
    EXPECT_EQ(ZNumMax(a, 1000), 100.0f);  // a count beyond the array stays inside it
    ZLibNoOp("FL");
}
