/*
 * Checks the eight-character number text of convrtText and CONVRT against gfortran's own
 * formatting. The main test writes the embedded Fortran program to a temporary directory, compiles
 * it, feeds it sample floats as integer bit patterns and compares both the general and the fixed
 * form line by line. It is skipped when gfortran cannot be run. Two smaller tests need no
 * compiler: a table of expected strings, which also covers NaN and infinity, and a target shorter
 * than the text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shellkit/convrt.h"
#include "tests/shellquote.h"

namespace fs = std::filesystem;

namespace {

// The same number text written in Fortran, so that every fixed-point and
// scientific field goes through gfortran's own formatted output.
const char* kFortranConvrt = R"F(
program convref
  implicit none
  integer :: bits, ios
  real :: x
  character(len=8) :: s1, s2
  do
    read(*,*,iostat=ios) bits
    if (ios /= 0) exit
    x = transfer(bits, x)
    call convrt(x, s1, .false.)
    call convrt(x, s2, .true.)
    write(*,'(A,"|",A,"|")') s1, s2
  end do
contains
  subroutine fw(x, d, t)
    real, intent(in) :: x
    integer, intent(in) :: d
    character(len=8), intent(out) :: t
    character(len=12) :: f
    write(f, '("(F8.",I0,")")') d
    write(t, f) x
  end subroutine
  subroutine convrt(x, str, fixed)
    real, intent(in) :: x
    character(len=8), intent(out) :: str
    logical, intent(in) :: fixed
    real :: a, th
    integer :: s, n, d, k, d2, e, ne, m, last, ep
    character(len=8) :: t
    character(len=20) :: r
    character(len=10) :: et
    character(len=7) :: dig
    character(len=16) :: mant
    logical :: three
    a = abs(x)
    s = 0
    if (x < 0.0) s = 1
    if (a == 0.0) then
      n = 0
    else if (a < 0.9999995) then
      n = 1
    else
      n = int(log10(a)) + 1
    end if
    if (fixed .and. s + n < 8) then
      if (a == 0.0) then
        d = 0
      else if (a < 0.9999995) then
        d = 7 - s
      else
        d = 7 - s - n
      end if
      call fw(x, d, t)
      if (t(1:1) /= '*') then
        k = 8
        do while (k > 0)
          if (t(k:k) /= '0' .and. t(k:k) /= ' ') exit
          k = k - 1
        end do
        d2 = max(k + d - 8, 0)
        call fw(x, d2, t)
        t = adjustl(t)
        last = len_trim(t)
        if (last > 0) then
          if (t(last:last) == '.') t(last:last) = ' '
        end if
        if (a > 0.0 .and. a < 1.0) then
          if (t(1:2) == '0.') then
            t = t(2:)
          else if (t(1:3) == '-0.') then
            t = '-' // t(3:)
          end if
        end if
        if (t(1:1) /= '*') then
          str = t
          return
        end if
      end if
    else if (.not. fixed) then
      three = (a > 0.1 .and. s + n <= 4) .or. a == 0.0
      if (.not. three .and. a >= 0.001 .and. a <= 0.1) then
        th = 1000.0 * a
        three = abs(real(nint(th)) - th) < 0.001
      end if
      if (three) then
        write(t, '(F8.3)') x
        if (t(1:1) /= '*') then
          str = t
          return
        end if
      end if
    end if
    write(r, '(ES14.6E3)') a
    r = adjustl(r)
    dig = r(1:1) // r(3:8)
    ep = index(r, 'E')
    read(r(ep+1:), *) e
    write(et, '(I0)') e
    ne = len_trim(et)
    m = 6 - ne
    if (x > 0.0) then
      mant = dig(1:1) // '.' // dig(2:m)
    else
      mant = '-' // dig(1:1) // '.' // dig(2:m-1)
    end if
    if (fixed) then
      last = len_trim(mant)
      do while (last > 0)
        if (mant(last:last) /= '0') exit
        mant(last:last) = ' '
        last = last - 1
      end do
      if (last > 0) then
        if (mant(last:last) == '.') mant(last:last) = ' '
      end if
    end if
    str = trim(mant) // 'e' // et(1:3)
  end subroutine
end program
)F";

// Copies the bytes with memcpy, since reading a float through an integer pointer is undefined. The
// Fortran side undoes this with transfer, so no decimal rounding can creep in between the two
// programs: 1.0f travels as 1065353216.
std::uint32_t bitsOf(float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
}

// The order matters: the result lines are matched to these values by position alone. All values
// are finite.
std::vector<float> sampleValues() {
    std::vector<float> v = {
        0.0f,        2.5f,        12.0f,        0.25f,       -0.25f,     0.5f,
        25.0f,       0.05f,       0.1f,         -0.1f,       0.0015f,    0.001f,
        5.0e8f,      1.0e20f,     2.5e-5f,      -2.5e-5f,    1.0e-10f,   -1.0e-10f,
        1234.5f,     -1234.5f,    9999.9996f,   99999.995f,  0.9999995f, 0.9999994f,
        1024.0625f,  3.4e38f,     1.4e-45f,     -3.4e38f,    123456.7f,  1234567.0f,
        12345678.0f, -1234567.0f, 0.123456789f, -0.0999999f, 0.0999999f, 7.0f};
    // Around every power of ten from 1e-9 to 1e9: the value and a few ulps either side.
    for (int p = -9; p <= 9; ++p) {
        float c = std::pow(10.0f, static_cast<float>(p));
        float lo = c, hi = c;
        for (int k = 0; k < 3; ++k) {
            lo = std::nextafter(lo, 0.0f);
            hi = std::nextafter(hi, 1e30f);
        }
        // After the loop lo and hi lie three floats away from c, so with the two nextafter calls
        // the list holds c and its neighbours at one and three steps. Each is also added negated,
        // because the minus sign takes one of the eight columns and can change the form chosen.
        for (float x : {c, lo, hi, std::nextafter(c, 0.0f), std::nextafter(c, 1e30f)}) {
            v.push_back(x);
            v.push_back(-x);
        }
        // Just below the rounding point of every field width.
        v.push_back(c * 0.99999996f);
        // As a float, 0.9999999f is 1 - 2^-23, two steps below 1.
        v.push_back(-c * 0.9999999f);
    }
    // The fixed seed makes the engine deliver the same sequence on every run.
    std::mt19937 gen(20260);
    std::uniform_real_distribution<float> expo(-9.0f, 10.0f);
    std::uniform_real_distribution<float> unit(1.0f, 10.0f);
    for (int i = 0; i < 300; ++i) {
        // Picks the decade first and the leading digits second, so small and large magnitudes are
        // equally likely. For example, expo = -2.3 floors to -3, and with unit = 4.2 gives 0.0042.
        float x = unit(gen) * std::pow(10.0f, std::floor(expo(gen)));
        v.push_back(i % 3 == 0 ? -x : x);
    }
    // Short decimals that land on and next to rounding ties.
    for (int i = 1; i < 60; ++i) v.push_back(static_cast<float>(i) * 0.0125f);
    return v;
}

}  // namespace

TEST(Convrt, AgreesWithFortranFormattedOutput) {
    if (std::system("gfortran --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gfortran missing";
    // The process id keeps test runs going on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("convrt_ref_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    { std::ofstream(dir / "convref.f90") << kFortranConvrt; }
    std::string cmd = "gfortran -O0 -o " + shq((dir / "convref").string()) + " " +
                      shq((dir / "convref.f90").string());
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<float> vals = sampleValues();
    {
        // The inner block closes the file, and so flushes it, before the Fortran program reads it.
        std::ofstream in(dir / "in.txt");
        // Fortran's default integer is signed, so patterns with the sign bit set must go out as
        // negative numbers: -1.0f is 3212836864 unsigned and is written as -1082130432.
        for (float x : vals) in << static_cast<std::int32_t>(bitsOf(x)) << "\n";
    }
    cmd = shq((dir / "convref").string()) + " < " + shq((dir / "in.txt").string()) + " > " +
          shq((dir / "out.txt").string());
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream out(dir / "out.txt");
    std::string line;
    std::size_t i = 0;
    int bad = 0;
    while (std::getline(out, line) && i < vals.size()) {
        // Two fields of 8 characters, each followed by a bar: 8 + 1 + 8 + 1 = 18. The substr
        // offsets 0 and 9 rely on this layout.
        ASSERT_EQ(line.size(), 18u) << line;
        std::string general = line.substr(0, 8), fixed = line.substr(9, 8);
        float x = vals[i++];
        std::string g = std::string(convrtText(x, false).view());
        std::string f = std::string(convrtText(x, true).view());
        if (g != general || f != fixed) {
            // Prints the first 19 mismatches in full and only counts the others.
            if (++bad < 20) {
                ADD_FAILURE() << "x=" << x << " general [" << g << "] ref [" << general
                              << "] fixed [" << f << "] ref [" << fixed << "]";
            }
        }
    }
    // Catches a reference program that stopped early, which would otherwise leave the remaining
    // values uncompared.
    EXPECT_EQ(i, vals.size());
    EXPECT_EQ(bad, 0);
    fs::remove_all(dir);
}

TEST(Convrt, WorkedExamples) {
    struct Case {
        float x;
        bool fixed;
        const char* want;
    };
    // The general form is right-justified, the fixed one left-justified without trailing zeros. By
    // the reference rules, 0.05 keeps three decimals because 1000 * 0.05 is a whole number, while
    // 0.0015 gives 1.5 and turns scientific. There the exponent's length sets the digits left:
    // "-5" takes two characters, so 2.5e-5 shows 2.500 and its negative only 2.50.
    const Case cases[] = {
        {2.5f, true, "2.5     "},
        {12.0f, true, "12      "},
        {0.25f, true, ".25     "},
        {-0.25f, true, "-.25    "},
        {0.0f, true, "0       "},
        {0.5f, false, "   0.500"},
        {25.0f, false, "  25.000"},
        {0.05f, false, "   0.050"},
        {0.1f, false, "   0.100"},
        {0.0f, false, "   0.000"},
        {1.0e20f, false, "1.000e20"},
        {2.5e-5f, false, "2.500e-5"},
        {-2.5e-5f, false, "-2.50e-5"},
        {5.0e8f, true, "5e8     "},
        {0.0015f, false, "1.500e-3"},
        {12345.0f, false, "1.2345e4"},
        {12345678.0f, true, "1.2345e7"},
        // Non-finite values print as fixed text.
        {std::numeric_limits<float>::quiet_NaN(), false, "     NaN"},
        {std::numeric_limits<float>::quiet_NaN(), true, "NaN     "},
        {std::numeric_limits<float>::infinity(), false, "    +Inf"},
        {-std::numeric_limits<float>::infinity(), true, "-Inf    "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(convrtText(c.x, c.fixed).view()), c.want)
            << c.x << " fixed " << c.fixed;
    }
}

TEST(Convrt, ShortTargetGetsWhatFits) {
    char buf[4];
    FTextRef r(buf, 4);
    // The full text would be "   2.500"; a target of four characters receives its first four. The
    // buffer gets no terminating zero, hence the explicit length when it is read back.
    CONVRT(2.5f, r, false);
    EXPECT_EQ(std::string(buf, 4), "   2");
}
