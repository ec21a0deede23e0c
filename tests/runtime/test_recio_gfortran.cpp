// Field output and input compared with what gfortran writes and reads.  The
// reference program is generated, compiled and run by the test.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "recio_testutil.h"
#include "runtime/recio.h"

namespace {

// Turns text into a Fortran character literal for splicing into generated source. Inner
// apostrophes are doubled, so the format ('b') comes out as '(''b'')'; left single, they would end
// the literal early and the reference program would not compile.
std::string quoteF(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

const float kInf = std::numeric_limits<float>::infinity();

// The table mixes signed zero, values that carry into a new digit when rounded (99.95, 999.5,
// 0.09995), a subnormal (1e-40f), the infinities and a NaN. A value added here reaches both the
// reference program and our side, since both loop over this table.
const std::vector<float> kReals = {
    0.0f,    -0.0f,    1.0f,     -1.0f,       0.5f,        0.125f,     0.375f,       2.5f,
    12.0f,   12.5f,    -12.345f, 99.95f,      999.5f,      1000.0f,    0.0995f,      0.09995f,
    1e-5f,   1.5e-30f, 3.4e38f,  1.234567e7f, 9999999.0f,  0.0001234f, -0.001f,      123456.7f,
    2.5e-3f, 1e10f,    -1e-10f,  1.0f / 3.0f, 2.0f / 3.0f, 7.5f,       8.5f,         1e-40f,
    0.05f,   -0.95f,   9.9999f,  0.99999f,    kInf,        -kInf,      std::nanf("")};

// Several widths are too narrow for some of the values on purpose: 123456.7 cannot fit F4.2, and
// the field must then be filled with asterisks just as gfortran does it.
const std::vector<std::string> kRealFormats = {
    "(F8.0)",    "(F8.3)",     "(F6.2)",    "(F4.2)",    "(F3.2)",     "(F2.0)",     "(F10.4)",
    "(F7.4)",    "(F7.3)",     "(F12.6)",   "(F1.0)",    "(F0.2)",     "(E12.5)",    "(E10.3)",
    "(E15.6)",   "(E8.2)",     "(E9.1)",    "(E10.3E3)", "(E12.4E1)",  "(1PE12.5)",  "(1PE10.3)",
    "(2PE12.4)", "(-1PE12.4)", "(D15.6)",   "(G13.7)",   "(G10.3)",    "(G15.7)",    "(G12.5)",
    "(G8.1)",    "(G11.4E3)",  "(1PG12.4)", "(SP,F8.3)", "(SP,E12.5)", "(1PF8.3)",   "(-2PF10.4)",
    "(f6.4)",    "(e11.3)",    "(1PE10.0)", "(F0.0)",    "(E12.5E4)",  "(SP,G12.4)", "(3PG12.4)",
    "(G25.16)",  "(F40.30)",   "(E30.20)",  "(1PD12.3)", "(F5.0)"};

const std::vector<double> kDoubles = {0.0,   1.0,      -1.0 / 3.0,    99.95, 0.09995,
                                      1e100, 2.5e-300, 123456789.125, 0.1};
// With 1e100 and 2.5e-300 the exponent needs three digits, so these fields also cover the form
// that drops the exponent letter to make room.
const std::vector<std::string> kDoubleFormats = {"(F12.6)",  "(E25.16)",  "(G25.16)", "(G13.7)",
                                                 "(D25.16)", "(1PG10.3)", "(E12.3E3)"};

// The lowest integer is spelled as a subtraction because 2147483648 does not fit an int, and the
// minus sign is applied after the literal is read.
const std::vector<int> kInts = {0,   1,     -1,     7,   12,         123,
                                -12, 99999, -99999, 100, 2147483647, -2147483647 - 1};
// The digits after the point are a minimum count: 7 under I5.3 is two blanks and 007, while 0
// under I5.0 is five blanks.
const std::vector<std::string> kIntFormats = {"(I1)",  "(I2)",   "(I5)",   "(I5.3)",  "(I0)",
                                              "(I12)", "(I3.3)", "(I2.2)", "(SP,I5)", "(I5.0)",
                                              "(I4)",  "(G6.2)", "(I0.3)", "(SS,I3)", "(I8.6)"};
const std::vector<std::string> kTexts = {"abc", "hello world", "x"};
// A width below the text's length keeps the left part (A3 of "hello world" gives "hel"); a larger
// one pads on the left (A10 of "abc" starts with seven blanks).
const std::vector<std::string> kTextFormats = {"(A)", "(A3)", "(A10)", "(A1)", "(G5.1)"};

}  // namespace

// Every (value, field) pair of the tables, one record each, byte for byte.
TEST(RecioGfortran, FieldOutputTable) {
    ZORVA_NEED_GFORTRAN();
    rt::ScratchDir dir;
    // Array sizes are taken from the C++ tables, so the tables can grow without touching the
    // program text.
    std::string f = "program ref\n  implicit none\n  integer :: i\n  real :: x\n  integer :: ib(" +
                    std::to_string(kReals.size()) + ")\n  integer :: iv(" +
                    std::to_string(kInts.size()) + ")\n";
    f += "  ib = (/ ";
    // Reals travel as the integer value of their bits, 1.0f as 1065353216, and transfer() turns
    // them back. No decimal conversion stands between the two sides, so a mismatch can only come
    // from formatting.
    for (std::size_t i = 0; i < kReals.size(); ++i)
        f +=
            (i ? ", " : "") + std::to_string(std::int32_t(std::bit_cast<std::uint32_t>(kReals[i])));
    f += " /)\n  iv = (/ ";
    for (std::size_t i = 0; i < kInts.size(); ++i) {
        // -2147483648 is not a literal in Fortran.
        f += (i ? ", " : "") + (kInts[i] == -2147483647 - 1 ? std::string("-2147483647-1")
                                                            : std::to_string(kInts[i]));
    }
    f += " /)\n";
    // Formats form the outer loop and values the inner one. Our records below are made in this
    // same order, and the comparison goes purely by index, so a change of order on one side must
    // be made on the other.
    for (const auto& fm : kRealFormats)
        f += "  do i = 1, size(ib)\n    x = transfer(ib(i), x)\n    write(*, " + quoteF(fm) +
             ") x\n  end do\n";
    // A block construct allows declarations after executable statements, which is what lets the
    // 64-bit array be declared at this point of the program.
    f += "  block\n    integer(8) :: db(" + std::to_string(kDoubles.size()) +
         ")\n    real(8) :: y\n    db = (/ ";
    // The _8 suffix makes each literal a 64-bit integer; the bits of 1.0 are 4607182418800017408,
    // far beyond a default integer.
    for (std::size_t i = 0; i < kDoubles.size(); ++i)
        f += (i ? ", " : "") +
             std::to_string(std::int64_t(std::bit_cast<std::uint64_t>(kDoubles[i]))) + "_8";
    f += " /)\n";
    for (const auto& fm : kDoubleFormats)
        f += "    do i = 1, size(db)\n      y = transfer(db(i), y)\n      write(*, " + quoteF(fm) +
             ") y\n    end do\n";
    f += "  end block\n";
    for (const auto& fm : kIntFormats)
        f += "  do i = 1, size(iv)\n    write(*, " + quoteF(fm) + ") iv(i)\n  end do\n";
    // Each pair gets its own write statement, because texts of different lengths cannot stand
    // together in a plain array constructor.
    for (const auto& fm : kTextFormats)
        for (const auto& t : kTexts) f += "  write(*, " + quoteF(fm) + ") " + quoteF(t) + "\n";
    f += "end program ref\n";
    std::vector<std::string> ref = rt::lines(rt::runFortran(dir, f));

    // The two vectors are filled in step: what[i] names the format and value behind ours[i] for
    // the failure message.
    std::vector<std::string> ours, what;
    std::string rec;
    for (const auto& fm : kRealFormats)
        for (float x : kReals) {
            // A failed status is reported without leaving the loop, and the record is still
            // stored, so later entries keep their index. A field of asterisks must also return
            // kOk.
            EXPECT_EQ(writeFmt(rec, fm, x), Io::kOk) << fm;
            ours.push_back(rec);
            what.push_back(fm + " of " + std::to_string(x));
        }
    for (const auto& fm : kDoubleFormats)
        for (double x : kDoubles) {
            EXPECT_EQ(writeFmt(rec, fm, x), Io::kOk) << fm;
            ours.push_back(rec);
            what.push_back(fm + " of 64-bit " + std::to_string(x));
        }
    for (const auto& fm : kIntFormats)
        for (int v : kInts) {
            EXPECT_EQ(writeFmt(rec, fm, int4(v)), Io::kOk) << fm;
            ours.push_back(rec);
            what.push_back(fm + " of " + std::to_string(v));
        }
    for (const auto& fm : kTextFormats)
        for (const auto& t : kTexts) {
            EXPECT_EQ(writeFmt(rec, fm, t), Io::kOk) << fm;
            ours.push_back(rec);
            what.push_back(fm + " of " + t);
        }
    // This has to stop the test on a mismatch: the loop below indexes ref by the size of ours, and
    // one missing line would shift every later pair.
    ASSERT_EQ(ref.size(), ours.size());
    // The tables now give 47*39 + 7*9 + 15*12 + 5*3 = 2091 records. The floor keeps the test from
    // passing on nearly empty tables.
    EXPECT_GT(ours.size(), 300u);
    int bad = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i], ref[i]) << what[i];
        // The count goes up after the mismatch has been reported, so the loop ends with the 41st
        // one and a general fault does not flood the log.
        if (ours[i] != ref[i] && ++bad > 40) break;
    }
}

// Whole records: groups, reversion, positions, literals, trailing skips.
TEST(RecioGfortran, RecordLayouts) {
    ZORVA_NEED_GFORTRAN();
    rt::ScratchDir dir;
    // Each write statement here has its counterpart in an add() call further down, in the same
    // order. A new layout needs both, at the same place in the sequence.
    std::string f = R"(program ref
  implicit none
  integer :: i
  real :: v(25)
  character(len=10) :: nm(22)
  do i = 1, 25
    v(i) = real(i) * 1.37 - 9.0
  end do
  do i = 1, 22
    write(nm(i), '(A,I2.2)') 'par', i
  end do
  write(*, '(1X,20(E12.5,1X))') v
  write(*, '(2X,21(A10,3X))') 'Red. xi2  ', nm(1:21)
  write(*, '(A15,4I5)') '%%BoundingBox: ', 10, 20, 300, 400
  write(*, '(3(I4,:,'',''))') 1, 2
  write(*, '(I3,T10,I3,TL5,I2)') 1, 2, 3
  write(*, '(''x='',F5.1,'' y='',F5.1/''end'')') 1.5, -2.25
  write(*, '(2I5/(3F6.1))') 1, 2, v(1:7)
  write(*, '(F6.2,2X)') 3.25
  write(*, '(1X,I2,2X)') 5
  write(*, '(5X,A5,T3,A2)') 'abcde', 'XY'
  write(*, '(I5,I5)') 7
  write(*, '(''a'',2(/''b''),3X)')
  write(*, '(1PE12.4,E12.4,F8.3)') 1.5, 2.5, 3.5
  write(*, '(A,1X,I6,4X)') 'Local ', 12
  write(*, '(6(A6,I2,2X))') ('Local ', i, i = 1, 6)
  write(*, '(1X,I4,'' '''''',A10,'''''' '',G13.7,1X,I6,1X,G13.7,1X,G13.7)') 101, 'Name      ', 1.5, 0, -1.0e-3, 1.0e8
  write(*, '(SP,2I4,SS,I4)') 1, 2, 3
  write(*, '(3HABC,I3)') 4
end program ref
)";
    std::vector<std::string> ref = rt::lines(rt::runFortran(dir, f));

    Arr1<real, 25> v;
    // The float literals mirror the default reals of the reference program. With double constants
    // the result could round differently in the last bit and show up in the E12.5 digits.
    for (int i = 1; i <= 25; ++i) v(i) = real(i) * 1.37f - 9.0f;
    Arr1<FText<10>, 22> nm;
    for (int i = 1; i <= 22; ++i) {
        std::string s;
        ASSERT_EQ(writeFmt(s, "(A,I2.2)", "par", int4(i)), Io::kOk);
        nm(i) = s;
    }
    std::string all, rec;
    // The argument is evaluated first, so writeFmt has already filled rec when the body appends
    // it. Records are joined and split again later because one call can yield several lines,
    // through a slash or through reversion.
    auto add = [&](int st) {
        EXPECT_EQ(st, Io::kOk);
        all += rec + "\n";
    };
    // 25 values meet 20 fields, so five go to a second record. Reversion restarts at the group
    // 20(...), not at the start of the format, and the second record therefore lacks the leading
    // blank of 1X.
    add(writeFmt(rec, "(1X,20(E12.5,1X))", v));
    // The heading uses up the first of the 21 text fields, so 20 names follow it and the 21st name
    // lands alone on a second record, without the 2X.
    add(writeFmt(rec, "(2X,21(A10,3X))", "Red. xi2  ", FView1<FText<10>>(nm.data(), 21)));
    add(writeFmt(rec, "(A15,4I5)", "%%BoundingBox: ", 10, 20, 300, 400));
    // The colon stops the record once no item is left: the result is "   1,   2" with no comma at
    // the end.
    add(writeFmt(rec, "(3(I4,:,','))", 1, 2));
    // TL5 moves back from column 13 to column 8, so the 3 fills columns 8 and 9, to the left of
    // the 2 written earlier in columns 10 to 12.
    add(writeFmt(rec, "(I3,T10,I3,TL5,I2)", 1, 2, 3));
    add(writeFmt(rec, "('x=',F5.1,' y=',F5.1/'end')", 1.5f, -2.25f));
    // Reversion goes to the inner group (3F6.1), so the seven reals take records of three, three
    // and one after the integer line: four lines in all.
    add(writeFmt(rec, "(2I5/(3F6.1))", 1, 2, FView1<real>(v.data(), 7)));
    // A skip moves the position without writing characters, so the trailing 2X must leave no
    // blanks and the record ends after six characters.
    add(writeFmt(rec, "(F6.2,2X)", 3.25f));
    add(writeFmt(rec, "(1X,I2,2X)", 5));
    // T3 returns into the blanks left by 5X. The record becomes "  XY abcde" and must keep the ten
    // characters already reached.
    add(writeFmt(rec, "(5X,A5,T3,A2)", "abcde", "XY"));
    // Output ends at the first field that finds no item, so the second I5 adds no blanks.
    add(writeFmt(rec, "(I5,I5)", 7));
    // Without items the literals are still written up to the end of the format, giving the three
    // lines a, b and b.
    add(writeFmt(rec, "('a',2(/'b'),3X)"));
    // The scale factor stays in force after the field it is written on: the second E field also
    // has one digit before the point, and 3.5 under F8.3 comes out as 35.000.
    add(writeFmt(rec, "(1PE12.4,E12.4,F8.3)", 1.5f, 2.5f, 3.5f));
    add(writeFmt(rec, "(A,1X,I6,4X)", "Local ", 12));
    {
        Arr1<int4, 6> k;
        for (int i = 1; i <= 6; ++i) k(i) = i;
        // Items in the order of the record: text and number alternate.
        add(writeFmt(rec, "(6(A6,I2,2X))", "Local ", k(1), "Local ", k(2), "Local ", k(3), "Local ",
                     k(4), "Local ", k(5), "Local ", k(6)));
    }
    // G picks its form by magnitude: 1.5 is written as a fixed-point number with blanks in place
    // of the exponent, while -1.0e-3 and 1.0e8 lie outside the range for seven digits and take an
    // exponent.
    add(writeFmt(rec, "(1X,I4,' ''',A10,''' ',G13.7,1X,I6,1X,G13.7,1X,G13.7)", 101, "Name      ",
                 1.5f, 0, -1.0e-3f, 1.0e8f));
    // SP holds until SS cancels it, so 1 and 2 carry a plus sign and 3 does not.
    add(writeFmt(rec, "(SP,2I4,SS,I4)", 1, 2, 3));
    // The count before H says how many characters follow as literal text, here ABC, and the comma
    // after them is a separator again.
    add(writeFmt(rec, "(3HABC,I3)", 4));
    std::vector<std::string> ours = rt::lines(all);
    ASSERT_EQ(ours.size(), ref.size()) << all;
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], ref[i]) << "record " << i + 1;
}

namespace {

// One crafted input: the file's content, the field description ("*" for a
// list-directed read), the items (r real, i integer, a text of 10), and, where
// this layer reads differently from gfortran on purpose, the line it gives.
struct ReadCase {
    std::string text;
    std::string fmt;
    std::string items;
    // Two spellings are understood by the comparison: a status with one real in decimal, such as
    // "X -7.0", which is converted to bits there, and a finished line such as "0 [abc       ]",
    // which is used as it stands.
    std::string ours = {};  // empty: same as gfortran
};

// A case is known by its index alone, which names its input file and picks its line of reference
// output. With no point in the field, 12345 under F8.2 reads as 123.45, and under 1PF8.2 as
// 12.345.
const std::vector<ReadCase> kReadCases = {
    {"   12345\n", "(F8.2)", "r"},  // implied decimals
    {"  1.5E2 \n", "(F8.2)", "r"},
    {" 1.5D-1\n", "(F8.2)", "r"},  // D exponent
    {"1 2 3 4\n", "(F8.2)", "r"},  // blanks inside a field are not significant
    {"\n", "(F8.2)", "r"},         // empty record: zero
    {"  abc\n", "(F8.2)", "r"},
    {"  1.0+3\n", "(F8.2)", "r"},    // exponent as a bare sign
    {"  1.0E\n", "(F8.2)", "r"},     // exponent letter without digits
    {"  1.5e-50\n", "(F8.2)", "r"},  // underflow: zero
    {"      123\n", "(F9.0)", "r"},
    {"   1.5    2. 3 4     5.5   -6     1e1    .5   77777777\n", "(8F9.0)", "rrrrrrrr"},
    {"99999\n", "(F5.1)", "r"},
    {"  1 2\n", "(I5)", "i"},
    {" 12.5\n", "(I5)", "i"},
    {"   \n", "(I5)", "i"},
    {"1\n", "(I3,I3)", "ii"},  // short record: padded with blanks
    {"", "(2I5)", "ii"},       // missing record: end of file
    {"1\n", "(I5/I5)", "ii"},  // second record missing
    {"hello world\n", "(A5)", "a"},
    {"a long line with more than ten\n", "(A)", "a"},
    {"abcdefghijklmnopq\n", "(A15)", "a"},
    {"ab\n", "(A10)", "a"},
    {"  1.234E+02\n", "(E10.3)", "r"},
    {"  1.5   xx 2.25\n", "(F6.2,3X,F6.2)", "rr"},
    {"12345678\n", "(T5,I2,TL4,I2)", "ii"},
    {"  1 2\n", "(BZ,I5)", "i"},
    {"ab 12345\n", "(2X,F6.0)", "r"},
    {"   12345\n", "(1PF8.2)", "r"},  // scale factor divides a field without exponent
    {"  1.5E2\n", "(1PF8.2)", "r"},   // ... but not one with an exponent
    {"99999999999\n", "(I11)", "i"},  // beyond 4-byte integers
    {"   12.5\r\n", "(F8.2)", "r"},   // CRLF line end
    {" 3 4\n 5 6\n", "(I2/I2)", "ii"},
    {"1 2 3 4 5 6 7\n8 9\n", "(3I2)", "iiiiii"},  // reversion to a new record
    {"   -\n", "(F8.2)", "r", "X -7.0"},          // a lone sign is not a number (gfortran: 0)
    {"    .\n", "(F8.2)", "r", "X -7.0"},         // a lone point is not a number (gfortran: 0)
    {"  NaN\n", "(F8.2)", "r", "X -7.0"},         // NaN refused
    {"Infinity\n", "(F8.2)", "r", "X -7.0"},      // Infinity refused
    {"   1e50\n", "(F8.2)", "r", "X -7.0"},       // beyond the real range (gfortran: Infinity)
    {" -\n", "(I2)", "i"},                        // a lone sign is not a number
    // List-directed.
    {"1 2 3\n", "*", "iii"},
    {"1,,3\n", "*", "iii"},
    {"3*5\n", "*", "iii"},
    {"2*,7\n", "*", "iii"},
    {"1 2 /\n", "*", "iii"},
    {"1\n2\n3\n", "*", "iii"},
    {"1.5 2.5D1 -3e-2\n", "*", "rrr"},
    {"'it''s' \"a\"\"b\"\n", "*", "aa"},
    {"abc def\n", "*", "aa"},
    {"1 2\n", "*", "iii"},
    {"1 x 3\n", "*", "iii"},
    {"1.5\n", "*", "i"},
    {"7 8 9 10\n11\n", "*", "ii"},
    {"  ,5\n", "*", "ii"},
    {"2*1.5 3\n", "*", "rrr"},
    {"'multi\nline'\n", "*", "a"},
    {"1, 2 ,3 , 4\n", "*", "iiii"},
    {"1\t2\n", "*", "ii"},
    {"", "*", "i"},
    {"5*\n", "*", "ii"},
    {"1 2\r\n3\r\n", "*", "iii"},
    {"2*'ab'\n", "*", "aa"},
    {"1 / 2\n", "*", "ii"},
    {"+5 -3\n", "*", "ii"},
    {"1.5+3\n", "*", "r"},
    {"\n\n  4\n", "*", "i"},
    {"1 2 3", "*", "iii"},                          // last line without a line end
    {"12 'unfinished\n", "*", "ia"},                // the end of the file closes the text
    {"nan\n", "*", "r", "X -7.0"},                  // NaN refused (gfortran accepts it)
    {"1e50\n", "*", "r", "X -7.0"},                 // beyond the real range (gfortran: Infinity)
    {"'abc'def  '\n", "*", "a", "0 [abc       ]"},  // closing quote ends the text (gfortran: error)
};

// Gives the same number as transfer(x, 0) in the reference program, 1069547520 for 1.5. Comparing
// bits tells -0.0 from 0.0 and shows a difference in the last place.
std::string fmtRealBits(float x) {
    return std::to_string(std::int32_t(std::bit_cast<std::uint32_t>(x)));
}

}  // namespace

// Both sides reduce a case to one line: X for an error, E for end of file or 0 for success, then
// the items. For "  1 2" under I5 the line is "0 12", as the blank between the digits is dropped.
TEST(RecioGfortran, CraftedRecordsRead) {
    ZORVA_NEED_GFORTRAN();
    rt::ScratchDir dir;
    std::string f = R"(program ref
  implicit none
  real :: r(8)
  integer :: i(8), ios
  character(len=10) :: a(4)
)";
    for (std::size_t k = 0; k < kReadCases.size(); ++k) {
        const ReadCase& c = kReadCases[k];
        std::string name = "c" + std::to_string(k) + ".txt";
        // The reference program opens this file by its bare name, so it has to run inside the
        // scratch directory.
        rt::writeFile(dir.file(name), c.text);
        std::string list;
        int nr = 0, ni = 0, na = 0;
        // Each kind has its own counter, so "ia" becomes "i(1), a(1)". The arrays on both sides
        // hold eight reals, eight integers and four texts; a case must not ask for more.
        for (char t : c.items) {
            if (!list.empty()) list += ", ";
            if (t == 'r') list += "r(" + std::to_string(++nr) + ")";
            if (t == 'i') list += "i(" + std::to_string(++ni) + ")";
            if (t == 'a') list += "a(" + std::to_string(++na) + ")";
        }
        // The preset values show which items a read left alone, for example after a slash or a
        // null value. They must equal the ones filled in on our side.
        f += "  r = -7.0\n  i = -7\n  a = 'zzzzzzzzzz'\n";
        f += "  open(10, file='" + name + "', status='old')\n";
        // With iostat a failing read does not end the program, so the remaining cases still
        // produce their lines.
        f += "  read(10, " + (c.fmt == "*" ? std::string("*") : quoteF(c.fmt)) + ", iostat=ios) " +
             list + "\n";
        f += "  close(10)\n  call show(ios, '" + c.items + "', r, i, a)\n";
    }
    // The sign of ios separates an error from the end of the file. Texts are put in brackets
    // because len_trim finds the end of the line so far, and would otherwise swallow their
    // trailing blanks.
    f += R"(contains
  subroutine show(ios, items, r, i, a)
    integer, intent(in) :: ios, i(8)
    character(len=*), intent(in) :: items
    real, intent(in) :: r(8)
    character(len=10), intent(in) :: a(4)
    integer :: k, nr, ni, na
    character(len=400) :: line
    if (ios > 0) then
      line = 'X'
    else if (ios < 0) then
      line = 'E'
    else
      line = '0'
    end if
    nr = 0; ni = 0; na = 0
    do k = 1, len(items)
      select case (items(k:k))
      case ('r')
        nr = nr + 1
        write(line(len_trim(line)+1:), '(1X,I0)') transfer(r(nr), 0)
      case ('i')
        ni = ni + 1
        write(line(len_trim(line)+1:), '(1X,I0)') i(ni)
      case ('a')
        na = na + 1
        line(len_trim(line)+2:) = '[' // a(na) // ']'
      end select
    end do
    write(*, '(A)') trim(line)
  end subroutine show
end program ref
)";
    std::vector<std::string> ref = rt::lines(rt::runFortran(dir, f));
    ASSERT_EQ(ref.size(), kReadCases.size());

    for (std::size_t k = 0; k < kReadCases.size(); ++k) {
        const ReadCase& c = kReadCases[k];
        Arr1<real, 8> r;
        Arr1<int4, 8> iv;
        Arr1<FText<10>, 4> a;
        r.fill(-7.0f);
        iv.fill(-7);
        a.fill(FText<10>("zzzzzzzzzz"));
        // Items in the order of the case, as views of one element each.
        std::vector<IoItem> items;
        // The items refer back to elements of r, iv and a, which the code after the read inspects;
        // the arrays must therefore outlive the item list's use.
        int nr = 0, ni = 0, na = 0;
        for (char t : c.items) {
            if (t == 'r') items.push_back(recio_detail::inItem(r(++nr)));
            if (t == 'i') items.push_back(recio_detail::inItem(iv(++ni)));
            if (t == 'a') items.push_back(recio_detail::inItem(a(++na)));
        }
        ASSERT_EQ(ioOpen(10, dir.file("c" + std::to_string(k) + ".txt"), FileStatus::kOld),
                  Io::kOk);
        // The number and kinds of items are known only at run time, so the calls that take a
        // pointer and a count are used here.
        int st = c.fmt == "*" ? readListItems(10, items.data(), int(items.size()))
                              : readFmtItems(10, Fmt(c.fmt), items.data(), int(items.size()));
        // Unit 10 serves every case in turn and has to be free before the next open.
        EXPECT_EQ(ioClose(10), Io::kOk);
        std::string line = st > 0 ? "X" : st < 0 ? "E" : "0";
        // Holds the reals in decimal for the failure message only; the comparison uses the bits in
        // line.
        std::string pretty = line;
        nr = ni = na = 0;
        for (char t : c.items) {
            if (t == 'r') {
                line += " " + fmtRealBits(r(++nr));
                pretty += " " + std::to_string(r(nr));
            }
            // The comma operator finishes the left side first, so ++ni has taken effect when the
            // right side reads iv(ni).
            if (t == 'i')
                line += " " + std::to_string(iv(++ni)), pretty += " " + std::to_string(iv(ni));
            if (t == 'a') line += " [" + a(++na).str() + "]", pretty += " [" + a(na).str() + "]";
        }
        if (c.ours.empty()) {
            EXPECT_EQ(line, ref[k]) << "case " << k << " fmt " << c.fmt << " text \"" << c.text
                                    << "\" ours: " << pretty;
        } else {
            // Our reading differs from gfortran's here by design.
            EXPECT_NE(line, ref[k]) << "case " << k << ": gfortran now agrees; drop the exception";
            // "X -7.0" becomes "X -1059061760", the bits of the preset value. All text after the
            // first two characters goes to one stof call, so this spelling serves a single real; a
            // line ending in a bracket passes unchanged.
            std::string want = c.ours;
            if (want.size() > 2 && want.back() == '0' && want[want.size() - 2] == '.') {
                // "X -7.0": status and the unchanged real.
                want = want.substr(0, 2) + fmtRealBits(std::stof(want.substr(2)));
            }
            EXPECT_EQ(line, want) << "case " << k;
        }
    }
}

// Generated numeric fields (signs, points, implied decimals, E/D/bare-sign
// exponents, blanks inside) read by F, E and G fields and by free format, bit
// for bit as gfortran reads them.
TEST(RecioGfortran, GeneratedNumberFieldsRead) {
    ZORVA_NEED_GFORTRAN();
    // The sequence of mt19937 is fixed by the C++ standard, and pick() reduces it by a plain
    // remainder to 0..n-1, so the same fields come up on each run.
    std::mt19937 rng(20261212);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<std::string> fields;
    while (fields.size() < 400) {
        std::string s;
        if (pick(3) == 0) s += pick(2) ? "-" : "+";
        int nd = 1 + pick(9);
        // -1 means no point; otherwise it may stand anywhere from before the first digit to after
        // the last. With three digits, 0 gives ".123" and 3 gives "123.".
        int pointAt = pick(3) == 0 ? -1 : pick(nd + 1);
        for (int i = 0; i < nd; ++i) {
            if (i == pointAt) s += '.';
            s += char('0' + pick(10));
        }
        if (pointAt == nd) s += '.';
        switch (pick(5)) {
            case 0:
                s += pick(2) ? "E" : "e";
                break;
            case 1:
                s += pick(2) ? "D" : "d";
                break;
            case 2:
                s += "";
                break;
            default:
                break;
        }
        bool exp = s.back() == 'E' || s.back() == 'e' || s.back() == 'D' || s.back() == 'd' ||
                   pick(4) == 0;
        // A letter must be followed by digits, with an optional sign. Without a letter the sign is
        // required, or the exponent would merge with the digits: 12+5 against 125.
        if (exp) {
            if (s.back() != 'E' && s.back() != 'e' && s.back() != 'D' && s.back() != 'd')
                s += pick(2) ? "+" : "-";
            else if (pick(2))
                s += pick(2) ? "+" : "-";
            // Exponents stop at 29, so the largest field, 999999999E29, stays just under 1e38 and
            // within the range of a 4-byte real.
            s += std::to_string(pick(30));
        }
        // A blank or two inside, and a width with leading blanks.
        for (int b = pick(3); b > 0; --b) s.insert(std::size_t(1 + pick(int(s.size()))), 1, ' ');
        // Sign, nine digits, point, exponent and two blanks can reach 17 characters. Longer ones
        // are dropped and drawn again, which leaves at least two leading blanks in the 16-column
        // field.
        if (s.size() > 14) continue;
        fields.push_back(std::string(std::size_t(16 - int(s.size())), ' ') + s);
    }
    // All widths equal the length of the generated fields. For 12345, F16.3 implies 12.345;
    // 2PF16.1 implies 1234.5 and then divides by 100, again 12.345.
    const std::vector<std::string> fmts = {"(F16.0)", "(F16.3)", "(E16.4)", "(G16.2)", "(2PF16.1)"};
    rt::ScratchDir dir;
    std::string data;
    for (const auto& s : fields) data += s + "\n";
    rt::writeFile(dir.file("fields.txt"), data);
    std::string f =
        "program ref\n  implicit none\n  integer :: k, j, ios\n  real :: x\n  character(len=16) :: "
        "s\n"
        "  character(len=12) :: fm(" +
        std::to_string(fmts.size()) + ")\n";
    // fm holds texts of 12 characters, so a longer format added to the list would be cut off.
    for (std::size_t j = 0; j < fmts.size(); ++j)
        f += "  fm(" + std::to_string(j + 1) + ") = " + quoteF(fmts[j]) + "\n";
    // Each field yields one line per format and then one for free format. Status codes are clamped
    // to -1, 0 or 1, since only their sign is comparable between the two sides.
    f += "  open(10, file='fields.txt', status='old')\n  do k = 1, " +
         std::to_string(fields.size()) +
         "\n    read(10, '(A)') s\n    do j = 1, size(fm)\n      x = -7.0\n      read(s, fm(j), "
         "iostat=ios) x\n"
         "      write(*, '(I0,1X,I0)') min(max(ios, -1), 1), transfer(x, 0)\n    end do\n"
         "    x = -7.0\n    read(s, *, iostat=ios) x\n    write(*, '(I0,1X,I0)') min(max(ios, -1), "
         "1), transfer(x, 0)\n"
         "  end do\nend program ref\n";
    std::vector<std::string> ref = rt::lines(rt::runFortran(dir, f));
    ASSERT_EQ(ref.size(), fields.size() * (fmts.size() + 1));
    std::size_t line = 0;
    int bad = 0;
    for (const auto& s : fields) {
        // The extra pass, with j equal to the number of formats, is the free-format read. There an
        // inner blank ends the value: "1 2" reads as 1, where the F fields read 12.
        for (std::size_t j = 0; j <= fmts.size(); ++j) {
            real x = -7.0f;
            int st = j < fmts.size() ? readFmt(std::string_view(s), fmts[j], x) : readList(s, x);
            std::string ours = std::to_string(st > 0 ? 1 : st < 0 ? -1 : 0) + " " + fmtRealBits(x);
            // After a failed read gfortran may have changed the item (the
            // value is undefined then); this layer leaves it as it was.
            if (st > 0 && ref[line].rfind("1 ", 0) == 0) ours = ref[line];
            // A failure is excused from matching bits only if the reference line also starts with
            // "1 "; an error on one side alone still shows as a mismatch.
            EXPECT_EQ(ours, ref[line])
                << "field \"" << s << "\" "
                << (j < fmts.size() ? fmts[j] : std::string("free format")) << " ours " << x;
            if (ours != ref[line] && ++bad > 30) return;
            ++line;
        }
    }
}
