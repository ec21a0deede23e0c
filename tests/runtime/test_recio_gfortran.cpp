// Field output and input compared with what gfortran writes and reads.  The
// reference program is generated, compiled and run by the test.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "recio_testutil.h"
#include "runtime/recio.h"

namespace {

std::string quoteF(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

const float kInf = std::numeric_limits<float>::infinity();

const std::vector<float> kReals = {
    0.0f,     -0.0f,      1.0f,       -1.0f,     0.5f,       0.125f,     0.375f,     2.5f,
    12.0f,    12.5f,      -12.345f,   99.95f,    999.5f,     1000.0f,    0.0995f,    0.09995f,
    1e-5f,    1.5e-30f,   3.4e38f,    1.234567e7f, 9999999.0f, 0.0001234f, -0.001f,   123456.7f,
    2.5e-3f,  1e10f,      -1e-10f,    1.0f / 3.0f, 2.0f / 3.0f, 7.5f,     8.5f,       1e-40f,
    0.05f,    -0.95f,     9.9999f,    0.99999f,  kInf,       -kInf,      std::nanf("")};

const std::vector<std::string> kRealFormats = {
    "(F8.0)",  "(F8.3)",   "(F6.2)",    "(F4.2)",    "(F3.2)",     "(F2.0)",    "(F10.4)",
    "(F7.4)",  "(F7.3)",   "(F12.6)",   "(F1.0)",    "(F0.2)",     "(E12.5)",   "(E10.3)",
    "(E15.6)", "(E8.2)",   "(E9.1)",    "(E10.3E3)", "(E12.4E1)",  "(1PE12.5)", "(1PE10.3)",
    "(2PE12.4)", "(-1PE12.4)", "(D15.6)", "(G13.7)",  "(G10.3)",    "(G15.7)",   "(G12.5)",
    "(G8.1)",  "(G11.4E3)", "(1PG12.4)", "(SP,F8.3)", "(SP,E12.5)", "(1PF8.3)",  "(-2PF10.4)",
    "(f6.4)",  "(e11.3)"};

const std::vector<int> kInts = {0, 1, -1, 7, 12, 123, -12, 99999, -99999, 100, 2147483647, -2147483647 - 1};
const std::vector<std::string> kIntFormats = {"(I1)", "(I2)", "(I5)", "(I5.3)", "(I0)", "(I12)",
                                              "(I3.3)", "(I2.2)", "(SP,I5)", "(I5.0)", "(I4)", "(G6.2)"};
const std::vector<std::string> kTexts = {"abc", "hello world", "x"};
const std::vector<std::string> kTextFormats = {"(A)", "(A3)", "(A10)", "(A1)", "(G5.1)"};

}  // namespace

// Every (value, field) pair of the tables, one record each, byte for byte.
TEST(RecioGfortran, FieldOutputTable) {
    ZORVA_NEED_GFORTRAN();
    rt::ScratchDir dir;
    std::string f = "program ref\n  implicit none\n  integer :: i\n  real :: x\n  integer :: ib(" +
                    std::to_string(kReals.size()) + ")\n  integer :: iv(" + std::to_string(kInts.size()) +
                    ")\n";
    f += "  ib = (/ ";
    for (std::size_t i = 0; i < kReals.size(); ++i)
        f += (i ? ", " : "") + std::to_string(std::int32_t(std::bit_cast<std::uint32_t>(kReals[i])));
    f += " /)\n  iv = (/ ";
    for (std::size_t i = 0; i < kInts.size(); ++i) {
        // -2147483648 is not a literal in Fortran.
        f += (i ? ", " : "") + (kInts[i] == -2147483647 - 1 ? std::string("-2147483647-1") : std::to_string(kInts[i]));
    }
    f += " /)\n";
    for (const auto& fm : kRealFormats)
        f += "  do i = 1, size(ib)\n    x = transfer(ib(i), x)\n    write(*, " + quoteF(fm) +
             ") x\n  end do\n";
    for (const auto& fm : kIntFormats) f += "  do i = 1, size(iv)\n    write(*, " + quoteF(fm) + ") iv(i)\n  end do\n";
    for (const auto& fm : kTextFormats)
        for (const auto& t : kTexts) f += "  write(*, " + quoteF(fm) + ") " + quoteF(t) + "\n";
    f += "end program ref\n";
    std::vector<std::string> ref = rt::lines(rt::runFortran(dir, f));

    std::vector<std::string> ours, what;
    std::string rec;
    for (const auto& fm : kRealFormats)
        for (float x : kReals) {
            EXPECT_EQ(writeFmt(rec, fm, x), Io::kOk) << fm;
            ours.push_back(rec);
            what.push_back(fm + " of " + std::to_string(x));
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
    ASSERT_EQ(ref.size(), ours.size());
    EXPECT_GT(ours.size(), 300u);
    int bad = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i], ref[i]) << what[i];
        if (ours[i] != ref[i] && ++bad > 40) break;
    }
}

// Whole records: groups, reversion, positions, literals, trailing skips.
TEST(RecioGfortran, RecordLayouts) {
    ZORVA_NEED_GFORTRAN();
    rt::ScratchDir dir;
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
    for (int i = 1; i <= 25; ++i) v(i) = real(i) * 1.37f - 9.0f;
    Arr1<FText<10>, 22> nm;
    for (int i = 1; i <= 22; ++i) {
        std::string s;
        ASSERT_EQ(writeFmt(s, "(A,I2.2)", "par", int4(i)), Io::kOk);
        nm(i) = s;
    }
    std::string all, rec;
    auto add = [&](int st) {
        EXPECT_EQ(st, Io::kOk);
        all += rec + "\n";
    };
    add(writeFmt(rec, "(1X,20(E12.5,1X))", v));
    add(writeFmt(rec, "(2X,21(A10,3X))", "Red. xi2  ", FView1<FText<10>>(nm.data(), 21)));
    add(writeFmt(rec, "(A15,4I5)", "%%BoundingBox: ", 10, 20, 300, 400));
    add(writeFmt(rec, "(3(I4,:,','))", 1, 2));
    add(writeFmt(rec, "(I3,T10,I3,TL5,I2)", 1, 2, 3));
    add(writeFmt(rec, "('x=',F5.1,' y=',F5.1/'end')", 1.5f, -2.25f));
    add(writeFmt(rec, "(2I5/(3F6.1))", 1, 2, FView1<real>(v.data(), 7)));
    add(writeFmt(rec, "(F6.2,2X)", 3.25f));
    add(writeFmt(rec, "(1X,I2,2X)", 5));
    add(writeFmt(rec, "(5X,A5,T3,A2)", "abcde", "XY"));
    add(writeFmt(rec, "(I5,I5)", 7));
    add(writeFmt(rec, "('a',2(/'b'),3X)"));
    add(writeFmt(rec, "(1PE12.4,E12.4,F8.3)", 1.5f, 2.5f, 3.5f));
    add(writeFmt(rec, "(A,1X,I6,4X)", "Local ", 12));
    {
        Arr1<int4, 6> k;
        for (int i = 1; i <= 6; ++i) k(i) = i;
        // Items in the order of the record: text and number alternate.
        add(writeFmt(rec, "(6(A6,I2,2X))", "Local ", k(1), "Local ", k(2), "Local ", k(3), "Local ", k(4),
                     "Local ", k(5), "Local ", k(6)));
    }
    add(writeFmt(rec, "(1X,I4,' ''',A10,''' ',G13.7,1X,I6,1X,G13.7,1X,G13.7)", 101, "Name      ", 1.5f, 0,
                 -1.0e-3f, 1.0e8f));
    add(writeFmt(rec, "(SP,2I4,SS,I4)", 1, 2, 3));
    add(writeFmt(rec, "(3HABC,I3)", 4));
    std::vector<std::string> ours = rt::lines(all);
    ASSERT_EQ(ours.size(), ref.size()) << all;
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], ref[i]) << "record " << i + 1;
}
