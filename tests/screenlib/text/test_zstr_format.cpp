// Number output by edit descriptors, checked against gfortran's formatted
// write of the same values with the same formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "screenlib/text/zfmtwrite.h"
#include "tests/shellquote.h"

namespace fs = std::filesystem;

namespace {

// Checks fmtWriteReal and fmtWriteInt by having gfortran write the same values with the same
// formats and comparing whole records. Each comparison test puts its values in a data file and its
// formats in a small Fortran program, which runFortran compiles and runs. The returned lines are
// then walked in the order the program wrote them, formats outside and values inside. The last
// test covers formats that must be refused. kRec is the record length and must equal the len=110
// in both programs, because trailing blanks are compared too.
constexpr int kRec = 110;

// Returns the program's output, one string per line. The commands are chained, so a failed compile
// and a failed run both give a nonzero status; this records a test failure and returns no lines,
// and the caller's size check then stops it. Both tests use the same directory name, so the
// directory is removed on either way out.
std::vector<std::string> runFortran(const std::string& src, const std::string& data) {
    fs::path dir = fs::temp_directory_path() / ("zstrfmt_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "t.f90") << src;
    std::ofstream(dir / "data.txt") << data;
    std::string cmd =
        "cd " + shq(dir.string()) + " && gfortran -o t t.f90 2> err.txt && ./t < data.txt > out.txt";
    int rc = std::system(cmd.c_str());
    std::vector<std::string> lines;
    if (rc != 0) {
        // The compiler's messages must be read before the directory is deleted.
        std::ifstream err(dir / "err.txt");
        std::stringstream msg;
        msg << err.rdbuf();
        fs::remove_all(dir);
        ADD_FAILURE() << "gfortran run failed: " << msg.str();
        return lines;
    }
    std::ifstream in(dir / "out.txt");
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    fs::remove_all(dir);
    return lines;
}

// Declares the formats as a Fortran array that counts from 1. Each must fit in 24 characters, and
// since they stand between double quotes they may contain single quotes but no double ones.
std::string fortranFormats(const std::vector<std::string>& f) {
    std::string s = "  character(len=24) :: fmts(" + std::to_string(f.size()) + ")\n";
    for (std::size_t i = 0; i < f.size(); ++i)
        s += "  fmts(" + std::to_string(i + 1) + ") = \"" + f[i] + "\"\n";
    return s;
}

}  // namespace

TEST(ZStrFormat, RealFieldsMatchGfortran) {
    const std::vector<std::string> formats = {
        "(F5.2)",   "(F7.3)",    "(F7.4)",        "(f6.4)",     "(F6.2)",           "(F9.1)",
        "(F9.5)",   "(F3.2)",    "(F4.0)",        "(F12.0)",    "(E12.5)",          "(1PE12.5)",
        "(1PE9.2)", "(E9.4)",    "(ES12.4)",      "(E10.3E3)",  "(D12.5)",          "(1PE13.6)",
        "(E15.7)",  "(SP,F8.2)", "(2X,F6.1,'u')", "(-1PE12.4)", "(2PE12.4)",        "(1PF10.2)",
        "(F40.30)", "(F0.3)",    "(F0.0)",        "(T5,F6.2)",  "(3X,F7.2,TL2,'#')"};
    // Several values are exact ties or force a carry: 0.125 lies halfway between 0.12 and 0.13
    // under F5.2, and 9.9999 gains a digit when rounded. 1.0e-40 is below the normal range of
    // single precision.
    std::vector<float> v = {0.0f,    -0.0f,   0.125f,   0.375f,    -0.001f,  0.5f,    2.5f,
                            3.5f,    1234.5f, 0.1f,     -0.5f,     1.0e-40f, 1.0e38f, -3.4e38f,
                            99.995f, 9.9999f, -9.9999f, 123456.7f, 0.05f,    1.0f,    -1.0f,
                            7.0e-5f, 1.5e10f, -2.25f,   0.999f,    100.0f,   1.0e-10f};
    v.push_back(std::numeric_limits<float>::quiet_NaN());
    v.push_back(std::numeric_limits<float>::infinity());
    v.push_back(-std::numeric_limits<float>::infinity());
    // The fixed seed makes each run test the same numbers, spread over powers of ten from -12 to
    // 12.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> mant(-1.0f, 1.0f);
    std::uniform_int_distribution<int> ex(-12, 12);
    for (int i = 0; i < 60; ++i) v.push_back(mant(rng) * std::pow(10.0f, float(ex(rng))));
    std::ostringstream data;
    data << v.size() << "\n";
    for (float x : v) {
        // Values travel as the integer with the same bits, and transfer turns it back into a real.
        // Decimal text could be rounded on the way and might not carry NaN or the sign of zero.
        std::int32_t bits;
        std::memcpy(&bits, &x, 4);
        data << bits << "\n";
    }
    std::string src =
        "program t\n  implicit none\n  character(len=110) :: rec\n  integer :: n, i, j, b\n"
        "  real, allocatable :: v(:)\n" +
        fortranFormats(formats) +
        "  read(*,*) n\n  allocate(v(n))\n  do i = 1, n\n    read(*,*) b\n"
        "    v(i) = transfer(b, 1.0)\n  end do\n"
        "  do j = 1, size(fmts)\n    do i = 1, n\n      rec = ' '\n"
        "      write(rec, fmts(j)) v(i)\n      write(*,'(A)') '[' // rec // ']'\n"
        "    end do\n  end do\nend program\n";
    std::vector<std::string> ref = runFortran(src, data.str());
    // One line is needed for each pair of format and value; without this check ref[k] could run
    // past the end.
    ASSERT_EQ(ref.size(), formats.size() * v.size());
    std::size_t k = 0;
    int mismatches = 0;
    for (const std::string& f : formats) {
        for (float x : v) {
            char rec[kRec];
            ASSERT_TRUE(fmtWriteReal(f, x, rec, kRec)) << f;
            std::string got = "[" + std::string(rec, kRec) + "]";
            // Every mismatch is counted, but only the first 19 are printed, to keep a broad
            // failure readable.
            if (got != ref[k] && ++mismatches < 20)
                ADD_FAILURE() << f << " of " << x << ":\n ours     " << got << "\n gfortran "
                              << ref[k];
            ++k;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ZStrFormat, IntegerFieldsMatchGfortran) {
    const std::vector<std::string> formats = {"(I4)",  "(I2.2)",      "(I3.3)",   "(I005)",
                                              "(I9)",  "(I1)",        "(I4.0)",   "(SP,I6)",
                                              "(I11)", "(1X,I3,'|')", "(I12.10)", "(I0)"};
    // The smallest integer is written as -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus sign applies.
    std::vector<std::int32_t> v = {0,   1,   -1,   5,      42,         -42,        99,
                                   100, 999, 1000, -999,   12345,      2147483647, -2147483647 - 1,
                                   7,   -7,  65,   123456, 1234567890, -1234567890};
    std::ostringstream data;
    data << v.size() << "\n";
    for (auto x : v) data << x << "\n";
    std::string src =
        "program t\n  implicit none\n  character(len=110) :: rec\n  integer :: n, i, j\n"
        "  integer, allocatable :: v(:)\n" +
        fortranFormats(formats) +
        "  read(*,*) n\n  allocate(v(n))\n  do i = 1, n\n    read(*,*) v(i)\n  end do\n"
        "  do j = 1, size(fmts)\n    do i = 1, n\n      rec = ' '\n"
        "      write(rec, fmts(j)) v(i)\n      write(*,'(A)') '[' // rec // ']'\n"
        "    end do\n  end do\nend program\n";
    std::vector<std::string> ref = runFortran(src, data.str());
    ASSERT_EQ(ref.size(), formats.size() * v.size());
    std::size_t k = 0;
    for (const std::string& f : formats) {
        for (auto x : v) {
            char rec[kRec];
            // A value too wide for its field still counts as written: (I1) with 42 must return
            // true and leave an asterisk, as Fortran does.
            ASSERT_TRUE(fmtWriteInt(f, x, rec, kRec)) << f;
            EXPECT_EQ("[" + std::string(rec, kRec) + "]", ref[k]) << f << " of " << x;
            ++k;
        }
    }
}

// Only the returned false is checked for the refused formats, not what is left in rec. The nested
// loops in the last case ask for about 10^10 blanks.
TEST(ZStrFormat, FormatsThatCannotWriteTheValue) {
    char rec[kRec];
    struct Case {
        const char* fmt;
        bool is_int;
    } cases[] = {
        {"(F8.2)", true},   // a real descriptor for an integer
        {"(I4)", false},    // an integer descriptor for a real
        {"I4", true},       // no parentheses
        {"(I4", true},      // unclosed
        {"('abc')", true},  // no descriptor for the value
        {"(I200)", true},   // past the end of the record
        {"(F8)", false},    // no decimals
        {"(A4)", true},     // not a number descriptor
        {"(I4)x", true},    // text after the list
        {"(I4/I4)", true},  // a second record
        {"(G10.3)", false},
        {"", true},
        {"(99999(99999(1X)),I2)", true},  // loops far beyond any record
    };
    for (const auto& c : cases) {
        bool ok =
            c.is_int ? fmtWriteInt(c.fmt, 12, rec, kRec) : fmtWriteReal(c.fmt, 1.5f, rec, kRec);
        EXPECT_FALSE(ok) << c.fmt;
    }
    // Blanks are not significant; the item ends the output at the next descriptor.
    ASSERT_TRUE(fmtWriteInt("( I 4 , I4 )", 12, rec, kRec));
    // The first I4 writes two blanks and 12. The second finds no value left, so the rest stays
    // blank.
    EXPECT_EQ(std::string(rec, 8), "  12    ");
    // Literal text after the value is still written, up to the colon, which ends the output when
    // no value remains.
    ASSERT_TRUE(fmtWriteInt("(I3,' kg',:,I4)", 5, rec, kRec));
    EXPECT_EQ(std::string(rec, 8), "  5 kg  ");
}
