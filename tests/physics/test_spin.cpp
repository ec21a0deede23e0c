// Spin operators, populations and expectation values, the one-spin and
// two-spin global models and the model set-up, against numpy references
// (tests/physics/ref_spin.py: textbook spin matrices, eigh in double).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physfix.h"
#include "physics/bopop.h"
#include "physics/defgrd.h"
#include "physics/elstat.h"
#include "physics/intfun.h"
#include "physics/origrd.h"
#include "physics/sop1.h"
#include "physics/spinop.h"
#include "physics/ulogl1.h"
#include "physics/ulogl4.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

namespace {
using C = std::complex<double>;

// Leading n x n block of a SPINOP matrix as doubles.
template <class M>
std::vector<C> block(const M& m, int n) {
    // Stored column by column with stride n, so element (i, j) lands at (j-1)·n + (i-1) whatever
    // the storage size of M. Everything the tests multiply or compare uses this packing; for n =
    // 3, (2, 3) is entry 7.
    std::vector<C> r(n * n);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) r[(j - 1) * n + (i - 1)] = C(m(i, j).real(), m(i, j).imag());
    return r;
}
std::vector<C> mul(const std::vector<C>& a, const std::vector<C>& b, int n) {
    // c(i, j) = sum over k of a(i, k)·b(k, j) on packed column-major blocks, so the order of the
    // arguments matters for operators that do not commute. The vector starts at zero, which the +=
    // relies on.
    std::vector<C> c(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) c[j * n + i] += a[k * n + i] * b[j * n + k];
    return c;
}
double maxDiff(const std::vector<C>& a, const std::vector<C>& b) {
    // Largest modulus of the element-wise difference. The loop runs over the size of a, so b must
    // hold at least as many elements.
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

// A few directions of the grid, set by hand.
void setDirections(const std::vector<std::array<double, 3>>& dirs) {
    // The caller may give vectors of any non-zero length: each one is scaled to a unit vector,
    // e.g. (1, 0.2, -0.3) has length 1.0630 and gives DX = 0.9407. The weights are equal and add
    // up to 1.
    resetOrigrd();
    ORIGRD.NOR = int4(dirs.size());
    for (size_t d = 0; d < dirs.size(); ++d) {
        const double n =
            std::sqrt(dirs[d][0] * dirs[d][0] + dirs[d][1] * dirs[d][1] + dirs[d][2] * dirs[d][2]);
        ORIGRD.DX(int(d) + 1) = float(dirs[d][0] / n);
        ORIGRD.DY(int(d) + 1) = float(dirs[d][1] / n);
        ORIGRD.DZ(int(d) + 1) = float(dirs[d][2] / n);
        ORIGRD.WT(int(d) + 1) = 1.0f / float(dirs.size());
    }
}

// The grid directions as the models see them.
std::vector<std::array<double, 3>> gridDirs() {
    // Read back from ORIGRD and not taken from the test's own list: the entries there are
    // normalised and rounded to float, and the reference must diagonalise for exactly those
    // directions.
    std::vector<std::array<double, 3>> r;
    for (int d = 1; d <= ORIGRD.NOR; ++d) r.push_back({ORIGRD.DX(d), ORIGRD.DY(d), ORIGRD.DZ(d)});
    return r;
}

// Each pair is (field in kG, temperature in K) and goes into rows 1 and 2 of one TRHDR column.
// NTAB is overwritten, so columns left from a longer earlier list no longer count.
void setSpectra(const std::vector<std::pair<float, float>>& bt) {
    FITTAB.NTAB = int4(bt.size());
    for (size_t k = 0; k < bt.size(); ++k) {
        FITTAB.TRHDR(1, int(k) + 1) = bt[k].first;
        FITTAB.TRHDR(2, int(k) + 1) = bt[k].second;
    }
}

// Every number gets a blank in front, so the result can follow the command word directly. Nine
// significant digits are enough to recover a float exactly, which keeps the reference on the same
// inputs as the model.
std::string fmt(std::initializer_list<double> v) {
    std::ostringstream s;
    s.precision(9);
    for (double x : v) s << ' ' << x;
    return s.str();
}
}  // namespace

// Fixture for tests that work on global blocks: whatever one test leaves in the operators, levels,
// spectra or parameters is reset before the next one. Tests set only the entries they need and
// count on the reset for the others.
class Spin : public ::testing::Test {
protected:
    void SetUp() override {
        physfix::setUp();
        resetSpinop();
        resetElstat();
        resetFittab();
        resetPartab();
        resetParwrk();
        resetFitsta();
        // Solver 1 unless a test chooses otherwise; the comparisons with eigh loop over 1 and 2
        // themselves.
        SWITCH.DIAG = 1;
    }
};

// Sx, Sy, Sz against the numpy matrices; squares, S² = S(S+1), [Sx, Sy] = iSz.
TEST_F(Spin, OneSpinOperatorsMatchNumpyAndCommute) {
    // All requests go to Python in one batch, and the answers come back as rows in the order of
    // the requests. The reading loops must therefore nest exactly like the loops that build the
    // text.
    std::string in;
    for (int n = 1; n <= 10; ++n) in += "ops " + std::to_string(n) + "\n";
    const auto rows = physfix::runPython("ref_spin.py", in);
    // r is not reset between the values of n: each n uses up 3·n·n rows, one per matrix element
    // with real and imaginary part, first Sx, then Sy, then Sz. For n = 2 that is 12 rows.
    size_t r = 0;
    for (int n = 1; n <= 10; ++n) {
        // Starts at a value that is not success, so the assertion also fails if SOP1 returns
        // without setting the status.
        int4 ierr = -1;
        SOP1(n, ierr);
        ASSERT_EQ(ierr, 0);
        const auto x = block(SPINOP.OPX1, n), y = block(SPINOP.OPY1, n), z = block(SPINOP.OPZ1, n);
        for (const auto* m : {&x, &y, &z})
            for (int e = 0; e < n * n; ++e, ++r) {
                ASSERT_LT(r, rows.size());
                EXPECT_NEAR((*m)[e].real(), rows[r][0], 2e-6) << "n=" << n;
                EXPECT_NEAR((*m)[e].imag(), rows[r][1], 2e-6) << "n=" << n;
            }
        // n = 2S + 1, so n = 6 is S = 5/2 and n = 1 is spin zero, where all three matrices are the
        // single element 0.
        const double s = (n - 1) / 2.0;
        EXPECT_LT(maxDiff(block(SPINOP.OPXX1, n), mul(x, x, n)), 1e-5);
        EXPECT_LT(maxDiff(block(SPINOP.OPYY1, n), mul(y, y, n)), 1e-5);
        EXPECT_LT(maxDiff(block(SPINOP.OPZZ1, n), mul(z, z, n)), 1e-5);
        const auto xx = block(SPINOP.OPXX1, n), yy = block(SPINOP.OPYY1, n),
                   zz = block(SPINOP.OPZZ1, n);
        std::vector<C> s2(n * n), ident(n * n);
        for (int e = 0; e < n * n; ++e) s2[e] = xx[e] + yy[e] + zz[e];
        for (int i = 0; i < n; ++i) ident[i * n + i] = s * (s + 1);
        // The tolerance grows with the size of the elements, since the operators are single
        // precision: for n = 10, S = 9/2, the diagonal is 24.75 and 4.25e-4 is allowed.
        EXPECT_LT(maxDiff(s2, ident), 2e-5 * (1 + s * s)) << "n=" << n;
        const auto xy = mul(x, y, n), yx = mul(y, x, n);
        std::vector<C> comm(n * n), iz(n * n);
        // The commutator also fixes the sign of Sy: with Sy negated the squares would still agree,
        // but [Sx, Sy] would come out as -iSz.
        for (int e = 0; e < n * n; ++e) {
            comm[e] = xy[e] - yx[e];
            iz[e] = C(0, 1) * z[e];
        }
        EXPECT_LT(maxDiff(comm, iz), 2e-5 * (1 + s)) << "n=" << n;
    }
}

TEST_F(Spin, TwoSpinOperatorsProductsAndIdentities) {
    // The pairs start at the largest sizes, 10 and 6, and then shrink. Anything SOP2 fails to
    // clear from the larger case is then still there for the smaller ones to find.
    for (auto [n1, n2] : {std::pair{10, 6}, {3, 4}, {1, 1}, {6, 2}}) {
        int4 ierr = -1;
        SOP2(n1, n2, ierr);
        ASSERT_EQ(ierr, 0);
        const auto& o = SPINOP;
        const auto x = block(o.OPX2, n2), y = block(o.OPY2, n2), z = block(o.OPZ2, n2);
        // The letters give the order of the factors: OPXY2 is Sx·Sy and OPYX2 is Sy·Sx. Both
        // orders are checked because they differ by iSz, which the commutator below takes from the
        // stored products.
        const std::pair<const Spin2Mat*, std::vector<C>> prods[] = {
            {&o.OPXX2, mul(x, x, n2)}, {&o.OPYY2, mul(y, y, n2)}, {&o.OPZZ2, mul(z, z, n2)},
            {&o.OPXY2, mul(x, y, n2)}, {&o.OPYX2, mul(y, x, n2)}, {&o.OPXZ2, mul(x, z, n2)},
            {&o.OPZX2, mul(z, x, n2)}, {&o.OPYZ2, mul(y, z, n2)}, {&o.OPZY2, mul(z, y, n2)}};
        for (const auto& p : prods) EXPECT_LT(maxDiff(block(*p.first, n2), p.second), 1e-5);
        std::vector<C> comm(n2 * n2), iz(n2 * n2);
        for (int e = 0; e < n2 * n2; ++e) {
            comm[e] = block(o.OPXY2, n2)[e] - block(o.OPYX2, n2)[e];
            iz[e] = C(0, 1) * z[e];
        }
        EXPECT_LT(maxDiff(comm, iz), 1e-5);
        // Runs over the full storage and not only the leading n1 x n1 block: beyond the state
        // count the diagonal must be 0. For the pair (3, 4), entries 4 to 10 of ONE1 have to be
        // cleared after the 10-state case.
        for (int j = 1; j <= kMaxSt1; ++j)
            for (int i = 1; i <= kMaxSt1; ++i)
                EXPECT_EQ(o.ONE1(i, j), cplx((i == j && i <= n1) ? 1.0f : 0.0f, 0.0f));
        for (int j = 1; j <= kMaxSt2; ++j)
            for (int i = 1; i <= kMaxSt2; ++i)
                EXPECT_EQ(o.ONE2(i, j), cplx((i == j && i <= n2) ? 1.0f : 0.0f, 0.0f));
        // Spin 1 as SOP1 builds it.
        const auto x1 = block(o.OPX1, n1);
        // SOP1 overwrites OPX1, hence the copy taken before the call. The comparison is exact:
        // both routines must produce the same floats for the same count.
        SOP1(n1, ierr);
        EXPECT_EQ(maxDiff(x1, block(SPINOP.OPX1, n1)), 0.0);
    }
}

// State counts out of range: message and status, SPINOP untouched, the run goes on.
TEST_F(Spin, StateCountsOutOfRangeAreRefused) {
    int4 ierr = 0;
    SOP2(3, 2, ierr);
    // The snapshot is taken after a valid set-up with 3 and 2 states, so the block holds real
    // operators that a refused call could damage.
    auto before = std::make_unique<SpinopBlock>(SPINOP);
    // Both routines accept 10 states for spin 1 at most, and SOP2 accepts 6 for spin 2. The pair
    // (11, 7) breaks both limits and must still give one message, the one for spin 1, so spin 1 is
    // checked first.
    struct Case {
        int n1, n2;
        bool two;
        const char* msg;
    } cases[] = {{0, 0, false, "Nstates is invalid! "},
                 {11, 0, false, "Nstates is invalid! "},
                 {-5, 0, false, "Nstates is invalid! "},
                 {10, 7, true, "Illegal number of states for spin #2!"},
                 {11, 7, true, "Illegal number of states for spin #1!"},
                 {0, 3, true, "Illegal number of states for spin #1!"},
                 {4, 0, true, "Illegal number of states for spin #2!"}};
    for (const auto& c : cases) {
        physfix::messages().clear();
        // Cleared to success before each call, so the expected error can only come from this call
        // and not from the previous case.
        ierr = 0;
        if (c.two)
            SOP2(c.n1, c.n2, ierr);
        else
            SOP1(c.n1, ierr);
        EXPECT_EQ(ierr, St::kInvalidArg);
        ASSERT_EQ(physfix::messages().size(), 1u);
        EXPECT_EQ(physfix::messages()[0], c.msg);
        // Compares the whole block byte by byte, so even one element or count written before the
        // refusal shows up.
        EXPECT_EQ(std::memcmp(before.get(), &SPINOP, sizeof(SpinopBlock)), 0);
    }
    // The upper limit itself is valid, and the refusals before it leave nothing behind that blocks
    // a later set-up.
    SOP1(10, ierr);
    EXPECT_EQ(ierr, 0);
}

TEST_F(Spin, ProcmSelectorsAndOrderLimit) {
    // The storage dimension is deliberately larger than the order of the product: column l starts
    // at (l-1)·4, not (l-1)·3, so mixing up the two would pick wrong elements.
    constexpr int nd = 4, n = 3;
    cplx a[nd * nd], b[nd * nd], c[nd * nd];
    for (int e = 0; e < nd * nd; ++e) {
        a[e] = cplx(float(e % 5) - 1.0f, float(e % 3));
        b[e] = cplx(float(e % 4), 1.0f - float(e % 7));
    }
    // One-based, column-major access like the Fortran-style arguments, converted to double for the
    // reference sums.
    auto A = [&](int i, int j) { return std::complex<double>(a[(j - 1) * nd + i - 1]); };
    auto B = [&](int i, int j) { return std::complex<double>(b[(j - 1) * nd + i - 1]); };
    // Plain product, then the adjoint of A.
    PROCM(a, n, 0, b, 0, n, c, nd);
    for (int l = 1; l <= n; ++l)
        for (int k = 1; k <= n; ++k) {
            C ref = 0;
            for (int j = 1; j <= n; ++j) ref += A(k, j) * B(j, l);
            EXPECT_LT(std::abs(C(c[(l - 1) * nd + k - 1]) - ref), 1e-5);
        }
    // The selector pair decides how A enters: (n, 0) takes A as stored, (0, -n) its conjugate
    // transpose. The reference therefore swaps the indices of A and conjugates, A(j, k)* for row
    // k.
    PROCM(a, 0, -n, b, 0, n, c, nd);
    for (int l = 1; l <= n; ++l)
        for (int k = 1; k <= n; ++k) {
            C ref = 0;
            for (int j = 1; j <= n; ++j) ref += std::conj(A(j, k)) * B(j, l);
            EXPECT_LT(std::abs(C(c[(l - 1) * nd + k - 1]) - ref), 1e-5);
        }
    EXPECT_TRUE(physfix::messages().empty());
    // An order above ND leaves C alone; improper selectors are reported.
    for (auto& x : c) x = cplx(7.0f, 7.0f);
    // Order 5 does not fit into storage of dimension 4. The call must also be silent: the message
    // count checked after the next call is exactly the two lines that call produces.
    PROCM(a, 5, 0, b, 0, 5, c, nd);
    for (auto& x : c) EXPECT_EQ(x, cplx(7.0f, 7.0f));
    // Both ways of getting a selector pair wrong in one call: two non-zero values for A, two zeros
    // for B. Each pair is reported on its own.
    PROCM(a, 1, 1, b, 0, 0, c, nd);
    ASSERT_EQ(physfix::messages().size(), 2u);
    EXPECT_EQ(physfix::messages()[0], " improper ia or ja in procm");
    EXPECT_EQ(physfix::messages()[1], "improper ib or jb in procm");
}

TEST_F(Spin, PopulationsFollowBoltzmannAndTheStateSelectors) {
    // T doubles as a state selector. T = 0 puts everything in the first state by position, not by
    // energy: {5, 1, 3} gives {1, 0, 0}, so callers have to pass sorted levels. Below -0.5 the
    // rounded magnitude is the state number, -2 for state 2 and -2.5 for state 3. A number beyond
    // the last state, minus infinity and NaN leave all populations zero.
    struct Case {
        float t;
        std::vector<float> e;
        std::vector<float> want;  // empty: from the numpy reference
    } cases[] = {
        {0.0f, {5, 1, 3}, {1, 0, 0}},
        {-2.0f, {0, 1, 2, 3}, {0, 1, 0, 0}},
        {-2.5f, {0, 1, 2, 3}, {0, 0, 1, 0}},
        {-7.0f, {0, 1, 2}, {0, 0, 0}},
        {-std::numeric_limits<float>::infinity(), {0, 1}, {0, 0}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 1}, {0, 0}},
        {4.2f, {0, 1, 2}, {}},
        {4.2f, {0, 0, 40, 50}, {0.5f, 0.5f, 0, 0}},
        {1.0f, {3, -2, 0.1f, 1.5f, 2.5f}, {}},
        {300.0f, {0, 10, 20, 30, 40, 50}, {}},
        {7.0f, {0}, {1}},
    };
    std::string in;
    for (const auto& c : cases) {
        // Only the cases without fixed populations are sent to Python. The checking loop takes a
        // row for the same cases only, which keeps r in step with the requests.
        if (!c.want.empty()) continue;
        in += "bopop " + std::to_string(c.t);
        for (float x : c.e) in += " " + std::to_string(x);
        in += "\n";
    }
    const auto rows = physfix::runPython("ref_spin.py", in);
    size_t r = 0;
    for (const auto& c : cases) {
        const int n = int(c.e.size());
        // Filled with 9, an impossible population, so an entry that BOPOP does not write fails the
        // comparison.
        std::vector<float> pop(n, 9.0f);
        BOPOP(n, n, c.t, c.e.data(), pop.data());
        const std::vector<double> want =
            c.want.empty() ? rows.at(r++) : std::vector<double>(c.want.begin(), c.want.end());
        ASSERT_EQ(int(want.size()), n);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(pop[i], want[i], 2e-6) << "T=" << c.t << " i=" << i;
    }
    // At T = 4.2 K: kT = 2.9191176 cm^-1, weights 1, exp(-0.342569), exp(-0.685139).
    std::vector<float> e = {0, 1, 2}, pop(3);
    BOPOP(3, 3, 4.2f, e.data(), pop.data());
    // The ratio cancels the partition sum, so this checks the Boltzmann constant in cm^-1 per K
    // alone.
    EXPECT_NEAR(pop[1] / pop[0], std::exp(-0.342569), 1e-6);
    // -0.5 <= T < 0: every state counts, the highest most; a wide spread stays finite.
    std::vector<float> wide = {0, 50, 100}, pw(3);
    // With kT = -0.3475 cm^-1 the highest level has the exponent +287.8, far above the 88.7 or so
    // that a float exponential can take. The weights must be formed so that the result is still 1
    // and not infinity divided by infinity.
    BOPOP(3, 3, -0.5f, wide.data(), pw.data());
    EXPECT_NEAR(pw[2], 1.0, 1e-6);
    BOPOP(3, 3, -0.5f, e.data(), pw.data());
    // kT at -0.5 K, which is 0.695028 times T. The weights are 1, 17.8 and 315.8, so the top state
    // holds about 0.944 of the population.
    const double kt = -0.347514;
    const double z = 1 + std::exp(-1 / kt) + std::exp(-2 / kt);
    EXPECT_NEAR(pw[2], std::exp(-2 / kt) / z, 1e-6);
}

TEST_F(Spin, ExpectationValuesOfUnitAndProductStates) {
    int4 ierr = 0;
    SOP2(6, 3, ierr);
    Spin1Mat z1;
    // Unit vectors as eigenvectors make each expectation value a diagonal element of the operator,
    // here 2.5, 1.5 and so on down to -2.5.
    for (int k = 1; k <= 6; ++k) z1(k, k) = cplx(1.0f, 0.0f);
    real ev[10];
    EXS1(SPINOP.OPZ1.data(), z1.data(), 6, kMaxSt1, ev);
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(ev[k], 2.5f - float(k));
    // Product states p = (l-1)·N1 + m as eigenvectors: <Sz1> = m-value of m.
    static Arr2<real, 60, 60> zr, zi;
    // The arrays are static and keep their contents, so they are cleared before use. 60 is the
    // full product size, 10 states times 6; real and imaginary parts of the eigenvectors are kept
    // apart.
    zr = {};
    zi = {};
    for (int p = 1; p <= 18; ++p) zr(p, p) = 1.0f;
    real out[60];
    // The identity on spin 2 leaves the value of spin 1 alone. Spin 1 runs fastest in the product
    // index: p = 8 with 6 states is m = 2, l = 2, so <Sz1> = 1.5.
    EXSU(60, 10, 6, zr.data(), zi.data(), 18, SPINOP.OPZ1.data(), 6, SPINOP.ONE2.data(), 3, out);
    for (int p = 1; p <= 18; ++p) EXPECT_FLOAT_EQ(out[p - 1], 2.5f - float((p - 1) % 6));
    // Now the identity sits on spin 1, and the value changes only every 6 states: p = 8 gives
    // <Sz2> = 0. Swapping the two index roles would fail one of these two loops.
    EXSU(60, 10, 6, zr.data(), zi.data(), 18, SPINOP.ONE1.data(), 6, SPINOP.OPZ2.data(), 3, out);
    for (int p = 1; p <= 18; ++p) EXPECT_FLOAT_EQ(out[p - 1], 1.0f - float((p - 1) / 6));
    // A state mixing m = +1/2 and -1/2 of a spin 1/2 with phase i: <Sy> = 1/2.
    SOP2(2, 1, ierr);
    zr = {};
    // The state is (h, i·h) with h² = 1/2. Each off-diagonal element of Sy contributes h²/2,
    // together 1/2; if EXSU took the imaginary part with the wrong sign, the result would be -1/2.
    const float h = std::sqrt(0.5f);
    zr(1, 1) = h;
    zi(2, 1) = h;
    EXSU(60, 10, 6, zr.data(), zi.data(), 1, SPINOP.OPY1.data(), 2, SPINOP.ONE2.data(), 1, out);
    EXPECT_NEAR(out[0], 0.5, 1e-6);
}

// An operator that is not Hermitian: the console lines, and the values from
// that state on are left as they were.
TEST_F(Spin, NonRealExpectationValueStopsTheSum) {
    int4 ierr = 0;
    SOP2(2, 2, ierr);
    static Arr2<real, 60, 60> zr, zi;
    zr = {};
    zi = {};
    for (int p = 1; p <= 4; ++p) zr(p, p) = 1.0f;
    // Works on a copy, so the identity in SPINOP stays intact for the call's other argument.
    Spin1Mat ione = SPINOP.ONE1;
    ione(2, 2) = cplx(0.0f, 1.0f);  // i on the m = -1/2 state only
    real out[4] = {9, 9, 9, 9};
    // This text goes to standard output and not through the message list, hence the capture around
    // the call and the check at the end that the list is empty.
    testing::internal::CaptureStdout();
    EXSU(60, 10, 6, zr.data(), zi.data(), 4, ione.data(), 2, SPINOP.ONE2.data(), 2, out);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, " expectation value not real\n   2\n");
    EXPECT_EQ(out[0], 1.0f);
    // State 3 has m = 1 again and would give a real value, but the loop has already ended at state
    // 2. The preset 9 shows that nothing after the first bad state is written.
    for (int s = 1; s < 4; ++s) EXPECT_EQ(out[s], 9.0f);
    EXPECT_TRUE(physfix::messages().empty());
}

// The one-spin model against eigh of the same Hamiltonian, with both solvers.
TEST_F(Spin, OneSpinModelMatchesNumpy) {
    const std::vector<std::array<double, 3>> dirs = {
        {0.6, 0.48, 0.64}, {0, 0, 1}, {1, 0.2, -0.3}, {-0.2, 0.9, 0.1}};
    // D, E/D, the three g-values, field in kG and temperature in K. The set covers both signs of
    // D, a spin 1/2 without zero-field terms and the largest state count.
    struct Case {
        int n;
        float d, ed, gx, gy, gz, b, t;
    } cases[] = {
        {6, 1.5f, 0.2f, 2.0f, 2.1f, 1.9f, 30.0f, 4.2f},
        {6, -0.8f, 0.33f, 2.0f, 2.0f, 2.0f, 60.0f, 10.0f},
        {2, 0.0f, 0.0f, 2.0f, 2.3f, 1.8f, 20.0f, 1.5f},
        {4, 3.0f, 0.1f, 2.0f, 2.0f, 2.0f, 45.0f, 20.0f},
        {10, 0.5f, 0.25f, 2.0f, 1.9f, 2.1f, 80.0f, 50.0f},
    };
    setDirections(dirs);
    std::string in;
    for (const auto& c : cases)
        for (const auto& l : gridDirs())
            in += "one" +
                  fmt({double(c.n), c.d, c.ed, c.gx, c.gy, c.gz, c.b, c.t, l[0], l[1], l[2]}) +
                  "\n";
    const auto rows = physfix::runPython("ref_spin.py", in);
    // Six rows per case and direction: energies, populations, Sx, Sy and Sz per state, and the
    // three thermal averages. Checking the count first, 5·4·6 = 120, keeps the indexing below
    // within range.
    ASSERT_EQ(rows.size(), std::size(cases) * dirs.size() * 6);
    for (int diag : {1, 2}) {
        SWITCH.DIAG = diag;
        // The reference does not depend on the solver, so the same rows are read again from the
        // start for the second one.
        size_t r = 0;
        for (const auto& c : cases) {
            // The state count and the operators have to agree before ULOGL1 runs, so both are set
            // for every case. The one-spin model takes D and E/D from slots 1 and 2 and the
            // g-values from slots 4 to 6.
            PARTAB.GLOINT(kGiSt1, 1) = c.n;
            int4 ierr = 0;
            SOP1(c.n, ierr);
            PARWRK.PGLO(1, 1) = c.d;
            PARWRK.PGLO(2, 1) = c.ed;
            PARWRK.PGLO(4, 1) = c.gx;
            PARWRK.PGLO(5, 1) = c.gy;
            PARWRK.PGLO(6, 1) = c.gz;
            setSpectra({{c.b, c.t}});
            ULOGL1(ierr);
            ASSERT_EQ(ierr, 0);
            EXPECT_EQ(SPINOP.N1, c.n);
            EXPECT_EQ(ELSTAT.NSTATE(1), c.n);
            // Rough size of the largest energy: |D|·S² plus the Zeeman term with 0.0467 cm^-1 per
            // kG and g up to 2.3. Float errors grow with it. For the 10-state case it is 12.5 +
            // 43.0 + 1 = 56.5, which allows 1.7e-4 cm^-1.
            const double scale = std::fabs(c.d) * c.n * c.n / 4 + 0.0467 * c.b * 2.3 * c.n / 2 + 1;
            for (int d = 1; d <= int(dirs.size()); ++d) {
                const auto &e = rows[r], &p = rows[r + 1], &sx = rows[r + 2], &sy = rows[r + 3],
                           &sz = rows[r + 4], &avg = rows[r + 5];
                r += 6;
                for (int i = 1; i <= c.n; ++i) {
                    EXPECT_NEAR(ELSTAT.E(i, d, 1), e[i - 1], 3e-6 * scale) << c.n << " " << d;
                    EXPECT_NEAR(ELSTAT.WPOP(i, d, 1), p[i - 1], 2e-5);
                    // Non-degenerate here (field and rhombic splitting), so the
                    // per-state values are defined.
                    EXPECT_NEAR(ELSTAT.SX1(i, d, 1), sx[i - 1], 2e-4 * c.n);
                    EXPECT_NEAR(ELSTAT.SY1(i, d, 1), sy[i - 1], 2e-4 * c.n);
                    EXPECT_NEAR(ELSTAT.SZ1(i, d, 1), sz[i - 1], 2e-4 * c.n);
                }
                EXPECT_NEAR(ELSTAT.FX1(d, 1), avg[0], 2e-4 * c.n);
                EXPECT_NEAR(ELSTAT.FY1(d, 1), avg[1], 2e-4 * c.n);
                EXPECT_NEAR(ELSTAT.FZ1(d, 1), avg[2], 2e-4 * c.n);
            }
        }
    }
}

TEST_F(Spin, OneSpinModelLimits) {
    setDirections({{0, 0, 1}, {1, 0, 0}, {0.3, 0.4, 0.5}});
    PARWRK.PGLO(4, 1) = PARWRK.PGLO(5, 1) = PARWRK.PGLO(6, 1) = 2.0f;
    int4 ierr = 0;
    // Spin 1/2 in 10 kG along z: ±0.466872 cm^-1, the lower state <Sz> = -1/2.
    PARTAB.GLOINT(kGiSt1, 1) = 2;
    SOP1(2, ierr);
    setSpectra({{10.0f, 4.2f}});
    ULOGL1(ierr);
    // Half of g·β·B: 0.5 · 2 · 0.0466872 · 10 = 0.466872. With a positive g the state antiparallel
    // to the field lies lowest, hence <Sz> = -1/2 for state 1.
    EXPECT_NEAR(ELSTAT.E(1, 1, 1), -0.466872, 1e-6);
    EXPECT_NEAR(ELSTAT.E(2, 1, 1), 0.466872, 1e-6);
    EXPECT_NEAR(ELSTAT.SZ1(1, 1, 1), -0.5, 1e-6);
    // Two levels a distance 0.933744 apart at kT = 2.9191: the average is -0.5·tanh(0.15994),
    // about -0.079.
    EXPECT_NEAR(ELSTAT.FZ1(1, 1), -0.5 * std::tanh(0.933744 / (2 * 2.9191176)), 1e-6);
    // S = 5/2, B = 0, E/D = 0: doublets at -8D/3, -2D/3, 10D/3 in every
    // direction, thermal averages zero.
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    SOP1(6, ierr);
    PARWRK.PGLO(1, 1) = 2.0f;
    setSpectra({{0.0f, 10.0f}});
    ULOGL1(ierr);
    // Levels D·(m² - S(S+1)/3) with D = 2 and S(S+1)/3 = 35/12: m = 1/2 gives -5.333, 3/2 gives
    // -1.333 and 5/2 gives 6.667, each twice and in ascending order.
    const double lv[] = {-16.0 / 3, -16.0 / 3, -4.0 / 3, -4.0 / 3, 20.0 / 3, 20.0 / 3};
    for (int d = 1; d <= 3; ++d) {
        for (int i = 1; i <= 6; ++i) EXPECT_NEAR(ELSTAT.E(i, d, 1), lv[i - 1], 1e-5);
        EXPECT_NEAR(ELSTAT.FX1(d, 1), 0.0, 1e-5);
        EXPECT_NEAR(ELSTAT.FY1(d, 1), 0.0, 1e-5);
        EXPECT_NEAR(ELSTAT.FZ1(d, 1), 0.0, 1e-5);
    }
    // N = 1: everything zero, population 1.
    PARTAB.GLOINT(kGiSt1, 1) = 1;
    SOP1(1, ierr);
    // A strong field, with D = 2 still in place from the previous step: a single state has no
    // spin, so neither term may contribute and the comparisons below are exact.
    setSpectra({{50.0f, 4.2f}});
    ULOGL1(ierr);
    EXPECT_EQ(ELSTAT.E(1, 2, 1), 0.0f);
    EXPECT_EQ(ELSTAT.WPOP(1, 2, 1), 1.0f);
    EXPECT_EQ(ELSTAT.FZ1(2, 1), 0.0f);
    // T = 0: averages are the ground state's values.
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    SOP1(6, ierr);
    PARWRK.PGLO(1, 1) = 1.0f;
    PARWRK.PGLO(2, 1) = 0.1f;
    setSpectra({{50.0f, 0.0f}});
    ULOGL1(ierr);
    for (int d = 1; d <= 3; ++d) {
        // Exact equality holds because the whole population sits in state 1, so the average is
        // that state's value times 1 with nothing added.
        EXPECT_EQ(ELSTAT.FZ1(d, 1), ELSTAT.SZ1(1, d, 1));
        EXPECT_EQ(ELSTAT.FX1(d, 1), ELSTAT.SX1(1, d, 1));
    }
}

// Spectra in the same field (within 0.01 kG) share energies and spin values;
// populations follow each spectrum's temperature.
TEST_F(Spin, FieldRepeatSharesTheDiagonalisation) {
    setDirections({{0.3, 0.4, 0.5}, {1, 0, 0}});
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    int4 ierr = 0;
    SOP1(6, ierr);
    PARWRK.PGLO(1, 1) = 1.0f;
    PARWRK.PGLO(2, 1) = 0.2f;
    PARWRK.PGLO(4, 1) = PARWRK.PGLO(5, 1) = PARWRK.PGLO(6, 1) = 2.0f;
    // The second field is 0.008 kG from the first and shares its levels. The third is 0.02 kG from
    // the first and 0.012 from the second, so it is beyond the limit whichever of the two it is
    // compared with.
    setSpectra({{50.0f, 4.2f}, {50.008f, 20.0f}, {50.02f, 4.2f}});
    ULOGL1(ierr);
    for (int i = 1; i <= 6; ++i) {
        // Equality to the last bit is the proof of sharing: a separate diagonalisation at 50.008
        // kG would give slightly shifted energies.
        EXPECT_EQ(ELSTAT.E(i, 1, 2), ELSTAT.E(i, 1, 1));
        EXPECT_EQ(ELSTAT.SZ1(i, 1, 2), ELSTAT.SZ1(i, 1, 1));
    }
    EXPECT_NE(ELSTAT.WPOP(1, 1, 2), ELSTAT.WPOP(1, 1, 1));
    EXPECT_NE(ELSTAT.E(1, 1, 3), ELSTAT.E(1, 1, 2));
    // The same through the two-spin model.
    PARTAB.GLOINT(kGiSt1, 1) = 2;
    PARTAB.GLOINT(kGiSt2, 1) = 2;
    SOP2(2, 2, ierr);
    // The two-spin model reads the g-values of spin 1 from slots 3 to 5, of which the one-spin
    // part above has already filled 4 and 5.
    PARWRK.PGLO(3, 1) = 2.0f;
    PARWRK.PGLO(8, 1) = PARWRK.PGLO(9, 1) = PARWRK.PGLO(10, 1) = 2.0f;
    PARWRK.PGLO(14, 1) = 0.3f;
    ULOGL4(ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(ELSTAT.E(2, 2, 2), ELSTAT.E(2, 2, 1));
    EXPECT_EQ(ELSTAT.SX2(2, 2, 2), ELSTAT.SX2(2, 2, 1));
    EXPECT_NE(ELSTAT.E(4, 2, 3), ELSTAT.E(4, 2, 2));
}

TEST_F(Spin, TwoSpinModelMatchesNumpy) {
    const std::vector<std::array<double, 3>> dirs = {
        {0.6, 0.48, 0.64}, {0, 0, 1}, {-0.5, 0.2, 0.8}};
    setDirections(dirs);
    struct Case {
        int n1, n2;
        // In the order of the PGLO slots, slot 1 first. The cases vary the state counts, the
        // parameters of both spins, the angles in slots 11 to 13 and the couplings along x, y and
        // z in the last three.
        std::array<float, 16> p;
        float b, t;
    } cases[] = {
        {6,
         2,
         {1.2f, 0.1f, 2.0f, 2.05f, 1.95f, 0.0f, 0.0f, 2.1f, 1.9f, 2.0f, 20, 35, 70, 0.4f, 0.5f,
          0.6f},
         40.0f,
         4.2f},
        {4,
         4,
         {2.0f, 0.2f, 2.0f, 2.0f, 2.0f, -1.0f, 0.15f, 2.0f, 2.2f, 1.8f, 10, 60, -30, 1.0f, 0.8f,
          1.3f},
         25.0f,
         8.0f},
        {2,
         6,
         {0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 0.7f, 0.3f, 2.0f, 2.0f, 2.0f, 45, 90, 0, -0.6f, -0.6f,
          -0.9f},
         60.0f,
         15.0f},
        {5,
         3,
         {-0.9f, 0.05f, 1.9f, 2.1f, 2.0f, 1.4f, 0.25f, 2.0f, 2.0f, 2.3f, 0, 30, 0, 0.2f, 0.1f,
          0.3f},
         10.0f,
         3.0f},
    };
    std::string in;
    for (const auto& c : cases)
        for (const auto& l : gridDirs()) {
            std::ostringstream s;
            s.precision(9);
            s << "two " << c.n1 << ' ' << c.n2;
            for (float x : c.p) s << ' ' << x;
            s << ' ' << c.b << ' ' << c.t << ' ' << l[0] << ' ' << l[1] << ' ' << l[2] << '\n';
            in += s.str();
        }
    const auto rows = physfix::runPython("ref_spin.py", in);
    // Three rows per case and direction here: energies, populations and the six thermal averages.
    // Per-state spin values are not requested; the zero-field test for two spins compares those.
    ASSERT_EQ(rows.size(), std::size(cases) * dirs.size() * 3);
    size_t r = 0;
    for (const auto& c : cases) {
        PARTAB.GLOINT(kGiSt1, 1) = c.n1;
        PARTAB.GLOINT(kGiSt2, 1) = c.n2;
        int4 ierr = 0;
        SOP2(c.n1, c.n2, ierr);
        for (int i = 0; i < 16; ++i) PARWRK.PGLO(i + 1, 1) = c.p[i];
        setSpectra({{c.b, c.t}});
        ULOGL4(ierr);
        ASSERT_EQ(ierr, 0);
        // The coupled problem has n1·n2 states, 12 for 6 x 2 and 15 for 5 x 3. The model must
        // leave this number both in NSTATE(3) and in SPINOP.N12.
        const int n12 = c.n1 * c.n2;
        EXPECT_EQ(ELSTAT.NSTATE(3), n12);
        EXPECT_EQ(SPINOP.N12, n12);
        for (int d = 1; d <= int(dirs.size()); ++d) {
            const auto &e = rows[r], &p = rows[r + 1], &avg = rows[r + 2];
            r += 3;
            for (int i = 1; i <= n12; ++i) {
                EXPECT_NEAR(ELSTAT.E(i, d, 1), e[i - 1], 2e-4) << c.n1 << "x" << c.n2 << " d" << d;
                EXPECT_NEAR(ELSTAT.WPOP(i, d, 1), p[i - 1], 5e-5);
            }
            // Collected in the order of the reference row: x, y, z of spin 1, then x, y, z of spin
            // 2.
            const float got[6] = {ELSTAT.FX1(d, 1), ELSTAT.FY1(d, 1), ELSTAT.FZ1(d, 1),
                                  ELSTAT.FX2(d, 1), ELSTAT.FY2(d, 1), ELSTAT.FZ2(d, 1)};
            for (int a = 0; a < 6; ++a) EXPECT_NEAR(got[a], avg[a], 5e-4) << "component " << a;
        }
    }
}

TEST_F(Spin, TwoSpinSingletTripletAndOneSpinLimit) {
    setDirections({{0, 0, 1}, {0.2, 0.3, 0.9}});
    PARTAB.GLOINT(kGiSt1, 1) = 2;
    PARTAB.GLOINT(kGiSt2, 1) = 2;
    int4 ierr = 0;
    SOP2(2, 2, ierr);
    // An isotropic coupling J = 2 gives J/2·(S(S+1) - 3/2): the singlet at -1.5 and the three
    // triplet states at +0.5. The positive sign therefore puts the singlet lowest.
    PARWRK.PGLO(14, 1) = PARWRK.PGLO(15, 1) = PARWRK.PGLO(16, 1) = 2.0f;
    setSpectra({{0.0f, 0.0f}});
    ULOGL4(ierr);
    EXPECT_NEAR(ELSTAT.E(1, 1, 1), -1.5, 1e-5);
    for (int i = 2; i <= 4; ++i) EXPECT_NEAR(ELSTAT.E(i, 1, 1), 0.5, 1e-5);
    // At T = 0 only the singlet is populated. It is not degenerate, so its zero spin values are
    // well defined even without a field.
    EXPECT_NEAR(ELSTAT.SZ1(1, 1, 1), 0.0, 1e-5);
    EXPECT_NEAR(ELSTAT.FZ2(1, 1), 0.0, 1e-5);
    // N2 = 1: the one-spin model, g-values from slots 3-5 instead of 4-6.
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    PARTAB.GLOINT(kGiSt2, 1) = 1;
    SOP2(6, 1, ierr);
    // Clears all 16 slots, above all the couplings of 2.0 from the singlet-triplet part.
    for (int i = 1; i <= 16; ++i) PARWRK.PGLO(i, 1) = 0.0f;
    PARWRK.PGLO(1, 1) = 1.3f;
    PARWRK.PGLO(2, 1) = 0.2f;
    PARWRK.PGLO(3, 1) = 2.1f;
    PARWRK.PGLO(4, 1) = 1.9f;
    PARWRK.PGLO(5, 1) = 2.0f;
    setSpectra({{35.0f, 6.0f}});
    ULOGL4(ierr);
    ASSERT_EQ(ierr, 0);
    // ULOGL1 below writes into the same ELSTAT arrays, so the two-spin results are copied out
    // first: 6 energies and 2 averages per direction, one direction after the other.
    std::vector<float> e4, f4;
    for (int d = 1; d <= 2; ++d) {
        for (int i = 1; i <= 6; ++i) e4.push_back(ELSTAT.E(i, d, 1));
        f4.push_back(ELSTAT.FX1(d, 1));
        f4.push_back(ELSTAT.FZ1(d, 1));
        EXPECT_EQ(ELSTAT.FZ2(d, 1), 0.0f);
    }
    SOP1(6, ierr);
    PARWRK.PGLO(6, 1) = 2.0f;
    // The same g-values as before, moved up by one slot: 2.1, 1.9, 2.0 now sit in 4, 5 and 6. D
    // and E/D stay in slots 1 and 2 for both models.
    PARWRK.PGLO(5, 1) = 1.9f;
    PARWRK.PGLO(4, 1) = 2.1f;
    ULOGL1(ierr);
    for (int d = 1; d <= 2; ++d) {
        for (int i = 1; i <= 6; ++i) EXPECT_NEAR(ELSTAT.E(i, d, 1), e4[(d - 1) * 6 + i - 1], 1e-5);
        EXPECT_NEAR(ELSTAT.FX1(d, 1), f4[(d - 1) * 2], 1e-4);
        EXPECT_NEAR(ELSTAT.FZ1(d, 1), f4[(d - 1) * 2 + 1], 1e-4);
    }
}

// Counts edited after the set-up, and a Hamiltonian the solver cannot
// diagonalise: status and message, the run goes on.
TEST_F(Spin, GlobalModelFailuresReturnStatus) {
    setDirections({{0, 0, 1}});
    setSpectra({{10.0f, 4.2f}});
    FITCTL.MODEL() = 1;
    PARTAB.GLOINT(kGiSt1, 1) = 12;
    // A marker in the results: the count of 12 has to be refused before any level is written, so
    // the 77 must survive the call.
    ELSTAT.E(1, 1, 1) = 77.0f;
    int4 ierr = 0;
    ULOGLO(ierr);
    EXPECT_EQ(ierr, St::kInvalidArg);
    EXPECT_EQ(ELSTAT.E(1, 1, 1), 77.0f);
    FITCTL.MODEL() = 41;
    PARTAB.GLOINT(kGiSt1, 1) = 2;
    // Spin 1 is valid with 2 states, so this refusal comes from the limit for spin 2. The messages
    // are not cleared in between, which makes it the second entry.
    PARTAB.GLOINT(kGiSt2, 1) = 9;
    ULOGLO(ierr);
    EXPECT_EQ(ierr, St::kInvalidArg);
    ASSERT_EQ(physfix::messages().size(), 2u);
    EXPECT_EQ(physfix::messages()[1], "Illegal number of states for spin #2!");
    // Parameters that are not numbers: the evaluation ends, with the solver's
    // status when it reports one.
    PARTAB.GLOINT(kGiSt2, 1) = 3;
    SOP2(2, 3, ierr);
    PARWRK.PGLO(1, 1) = std::numeric_limits<float>::quiet_NaN();
    PARWRK.PGLO(14, 1) = 1.0f;
    physfix::messages().clear();
    ULOGLO(ierr);
    // Either outcome is accepted, because how a solver reacts to NaN is its own matter. What
    // counts is that the call returns, and that a reported failure comes with exactly one message.
    EXPECT_TRUE(ierr == 0 || ierr == St::kFitLimit702);
    if (ierr != 0) {
        ASSERT_EQ(physfix::messages().size(), 1u);
        EXPECT_EQ(physfix::messages()[0], "On return from CH, ierr .ne. 0");
    }
    // The one-spin model warns once per run and goes on.
    FITCTL.MODEL() = 1;
    PARTAB.GLOINT(kGiSt1, 1) = 4;
    SOP1(4, ierr);
    // Three directions, so that a warning issued for every direction would show up as more than
    // one message. D is still NaN from the two-spin part.
    setDirections({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
    physfix::messages().clear();
    ULOGLO(ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_LE(physfix::messages().size(), 1u);
}

// Fields too weak to split a level (zero, 1e-6 kG): the per-state spin values
// are those of the states a vanishing field along the direction picks, the
// same with both solvers, against eigh at 1e-6 kG in double (which resolves
// the splitting).  Kramers doublets (rhombic, axial), a non-Kramers axial
// spin, the whole multiplet without zero-field splitting, S = 9/2; the
// thermal averages stay the solver's own (a level's sum does not depend on
// its basis).
TEST_F(Spin, WeakFieldLevelsTakeTheStatesTheFieldPicks) {
    // DEFGRD builds a real grid here in place of hand-set directions, and its size is read back
    // through gridDirs. The row count and the loops follow that size.
    int4 nr = 3, ierr = 0;
    DEFGRD(4, nr, 1, 1.0f, ierr);
    ASSERT_EQ(ierr, 0);
    const auto dirs = gridDirs();
    struct Case {
        int n;
        float d, ed, gx, gy, gz, t;
    } cases[] = {
        {6, 1.0f, 0.25f, 2.0f, 2.0f, 2.0f, 4.2f},   // rhombic S = 5/2
        {6, -0.8f, 0.0f, 2.0f, 2.0f, 2.0f, 10.0f},  // axial, ±5/2 lowest
        {6, 1.5f, 0.1f, 2.0f, 2.1f, 1.9f, 6.0f},    // anisotropic g
        {4, 2.0f, 0.3f, 1.9f, 2.0f, 2.2f, 3.0f},    // S = 3/2
        {5, 1.0f, 0.0f, 2.0f, 2.0f, 2.0f, 20.0f},   // S = 2, axial: ±1, ±2 pairs
        {2, 0.0f, 0.0f, 2.0f, 2.3f, 1.8f, 1.5f},    // S = 1/2
        {6, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 5.0f},    // no splitting: the multiplet
        {10, 0.5f, 0.2f, 2.0f, 2.0f, 2.0f, 8.0f},   // S = 9/2
    };
    std::string in;
    for (const auto& c : cases)
        for (const auto& l : dirs)
            in += "one" +
                  fmt({double(c.n), c.d, c.ed, c.gx, c.gy, c.gz, 1e-6, c.t, l[0], l[1], l[2]}) +
                  "\n";
    const auto rows = physfix::runPython("ref_spin.py", in);
    ASSERT_EQ(rows.size(), std::size(cases) * dirs.size() * 6);
    // Both fields are held against the same reference at 1e-6 kG. A spin-1/2 splitting there is
    // about 1e-7 cm^-1, no more than float rounding on levels of a few cm^-1, so the energies
    // alone cannot separate the states of a level.
    for (float b : {0.0f, 1e-6f})
        for (int diag : {1, 2}) {
            SWITCH.DIAG = diag;
            size_t r = 0;
            for (const auto& c : cases) {
                // The checks in this scope do not print the parameters themselves; the trace adds
                // them to every failure, including those from the inner loops.
                SCOPED_TRACE("n " + std::to_string(c.n) + " D " + std::to_string(c.d) + " E/D " +
                             std::to_string(c.ed) + " B " + std::to_string(b) + " solver " +
                             std::to_string(diag));
                PARTAB.GLOINT(kGiSt1, 1) = c.n;
                SOP1(c.n, ierr);
                PARWRK.PGLO(1, 1) = c.d;
                PARWRK.PGLO(2, 1) = c.ed;
                PARWRK.PGLO(4, 1) = c.gx;
                PARWRK.PGLO(5, 1) = c.gy;
                PARWRK.PGLO(6, 1) = c.gz;
                setSpectra({{b, c.t}});
                ULOGL1(ierr);
                ASSERT_EQ(ierr, 0);
                const double tol = 1e-4 * c.n;
                // The largest deviation over all directions, states and components is collected
                // and tested once per case, so a wrong choice of basis gives one failure and not
                // hundreds.
                double worst = 0;
                for (int d = 1; d <= int(dirs.size()); ++d) {
                    const auto &e = rows[r], &sx = rows[r + 2], &sy = rows[r + 3],
                               &sz = rows[r + 4], &avg = rows[r + 5];
                    r += 6;
                    for (int i = 1; i <= c.n; ++i) {
                        // Energies do not depend on the basis chosen within a level, so they are
                        // checked state by state with a tolerance that grows with the zero-field
                        // splitting: 1.4e-4 cm^-1 for n = 6, D = 1.
                        EXPECT_NEAR(ELSTAT.E(i, d, 1), e[i - 1], 2e-5 * (1 + std::fabs(c.d) * c.n));
                        worst = std::max({worst, std::fabs(ELSTAT.SX1(i, d, 1) - sx[i - 1]),
                                          std::fabs(ELSTAT.SY1(i, d, 1) - sy[i - 1]),
                                          std::fabs(ELSTAT.SZ1(i, d, 1) - sz[i - 1])});
                    }
                    EXPECT_NEAR(ELSTAT.FX1(d, 1), avg[0], 1e-4 * c.n);
                    EXPECT_NEAR(ELSTAT.FY1(d, 1), avg[1], 1e-4 * c.n);
                    EXPECT_NEAR(ELSTAT.FZ1(d, 1), avg[2], 1e-4 * c.n);
                }
                EXPECT_LE(worst, tol);
            }
        }
}

// From zero field up: the per-state values follow eigh at the same field
// (1e-6 kG for zero) on both sides of the point where the solver starts to
// resolve the splitting, with both solvers.
TEST_F(Spin, WeakFieldStatesJoinTheFiniteFieldStates) {
    int4 nr = 2, ierr = 0;
    DEFGRD(4, nr, 1, 1.0f, ierr);
    ASSERT_EQ(ierr, 0);
    const auto dirs = gridDirs();
    // Closely spaced steps over the range where the Zeeman splitting rises from below float
    // resolution to well above it. A jump at the change-over would show as a large deviation at
    // one of these fields.
    const float fields[] = {0.0f, 1e-5f, 1e-4f, 3e-4f, 1e-3f, 3e-3f, 0.01f, 0.03f, 0.1f, 1.0f};
    struct Case {
        int n;
        float d, ed, gx, gy, gz, t;
    } cases[] = {{6, 1.0f, 0.25f, 2.0f, 2.0f, 2.0f, 4.2f}, {6, -0.8f, 0.0f, 2.0f, 2.1f, 1.9f, 10.0f}};
    std::string in;
    for (const auto& c : cases)
        for (float b : fields)
            for (const auto& l : dirs)
                in += "one" +
                      fmt({double(c.n), c.d, c.ed, c.gx, c.gy, c.gz, b > 0 ? double(b) : 1e-6,
                           c.t, l[0], l[1], l[2]}) +
                      "\n";
    const auto rows = physfix::runPython("ref_spin.py", in);
    ASSERT_EQ(rows.size(), std::size(cases) * std::size(fields) * dirs.size() * 6);
    // The reference rows are ordered by case, field and direction, so the field loop has to stay
    // inside the case loop. Only the solver loop may be outermost, with r starting again at 0.
    for (int diag : {1, 2}) {
        SWITCH.DIAG = diag;
        size_t r = 0;
        for (const auto& c : cases) {
            PARTAB.GLOINT(kGiSt1, 1) = c.n;
            SOP1(c.n, ierr);
            PARWRK.PGLO(1, 1) = c.d;
            PARWRK.PGLO(2, 1) = c.ed;
            PARWRK.PGLO(4, 1) = c.gx;
            PARWRK.PGLO(5, 1) = c.gy;
            PARWRK.PGLO(6, 1) = c.gz;
            for (float b : fields) {
                setSpectra({{b, c.t}});
                ULOGL1(ierr);
                ASSERT_EQ(ierr, 0);
                double worst = 0;
                for (int d = 1; d <= int(dirs.size()); ++d) {
                    // Only the three rows of spin values are used; energies, populations and
                    // averages are skipped by the step of 6.
                    const auto &sx = rows[r + 2], &sy = rows[r + 3], &sz = rows[r + 4];
                    r += 6;
                    for (int i = 1; i <= c.n; ++i)
                        worst = std::max({worst, std::fabs(ELSTAT.SX1(i, d, 1) - sx[i - 1]),
                                          std::fabs(ELSTAT.SY1(i, d, 1) - sy[i - 1]),
                                          std::fabs(ELSTAT.SZ1(i, d, 1) - sz[i - 1])});
                }
                // Wider than the limit at zero field: near the change-over, float rounding is not
                // negligible against the splitting, so the solver's own states are slightly mixed.
                EXPECT_LE(worst, 3e-3) << "D " << c.d << " B " << b << " solver " << diag;
            }
        }
    }
}

// The two-spin model at zero field: per-state values of both spins against
// eigh at 1e-6 kG (spin 2's tensors turned), a half-integer total spin
// (Kramers doublets) and a triplet.
TEST_F(Spin, TwoSpinWeakFieldLevelsTakeTheStatesTheFieldPicks) {
    int4 nr = 2, ierr = 0;
    DEFGRD(4, nr, 1, 1.0f, ierr);
    ASSERT_EQ(ierr, 0);
    const auto dirs = gridDirs();
    // The 6 x 3 case couples spins 5/2 and 1 to half-integer totals. In the 2 x 2 case the
    // coupling of -1 puts the triplet lowest, at -0.25, with the singlet at +0.75. The field is
    // not listed: the model gets zero and the reference 1e-6 kG.
    struct Case {
        int n1, n2;
        std::array<float, 16> p;
        float t;
    } cases[] = {
        {6, 3, {1.2f, 0.1f, 2.0f, 2.05f, 1.95f, 0.8f, 0.2f, 2.1f, 1.9f, 2.0f, 20, 35, 50, 0.3f, 0.4f, 0.5f}, 4.2f},
        {2, 2, {0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f, 0, 0, 0, -1.0f, -1.0f, -1.0f}, 3.0f},
        {4, 2, {-1.0f, 0.2f, 2.0f, 2.0f, 2.0f, 0.0f, 0.0f, 2.2f, 1.8f, 2.0f, 10, 60, -30, 0.2f, 0.2f, 0.2f}, 6.0f},
    };
    std::string in;
    for (const auto& c : cases)
        for (const auto& l : dirs) {
            std::ostringstream s;
            s.precision(9);
            s << "twostates " << c.n1 << ' ' << c.n2;
            for (float x : c.p) s << ' ' << x;
            s << " 1e-6 " << c.t << ' ' << l[0] << ' ' << l[1] << ' ' << l[2] << '\n';
            in += s.str();
        }
    const auto rows = physfix::runPython("ref_spin.py", in);
    // Eight rows per case and direction: energies, populations, then the per-state x, y, z values
    // of spin 1 and of spin 2.
    ASSERT_EQ(rows.size(), std::size(cases) * dirs.size() * 8);
    size_t r = 0;
    for (const auto& c : cases) {
        PARTAB.GLOINT(kGiSt1, 1) = c.n1;
        PARTAB.GLOINT(kGiSt2, 1) = c.n2;
        SOP2(c.n1, c.n2, ierr);
        for (int i = 0; i < 16; ++i) PARWRK.PGLO(i + 1, 1) = c.p[i];
        setSpectra({{0.0f, c.t}});
        ULOGL4(ierr);
        ASSERT_EQ(ierr, 0);
        const int n12 = c.n1 * c.n2;
        double worst = 0;
        for (int d = 1; d <= int(dirs.size()); ++d) {
            // The order of these pointers must match rows r+2 to r+7, since component a is
            // compared with row r + 2 + a.
            const ElStateArr* got[6] = {&ELSTAT.SX1, &ELSTAT.SY1, &ELSTAT.SZ1,
                                        &ELSTAT.SX2, &ELSTAT.SY2, &ELSTAT.SZ2};
            for (int a = 0; a < 6; ++a)
                for (int i = 1; i <= n12; ++i)
                    worst = std::max(worst, std::fabs((*got[a])(i, d, 1) - rows[r + 2 + a][i - 1]));
            r += 8;
        }
        EXPECT_LE(worst, 5e-4) << c.n1 << "x" << c.n2;
    }
}

// The same resets under a separate suite name, for the tests of INTFUN and of what ULOGLO does
// after it.
class Setup : public Spin {};

TEST_F(Setup, ModelTableAndLevels) {
    PARTAB.GLOINT(kGiSym, 1) = 2;
    PARTAB.GLOINT(kGiGrid, 1) = 5;
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    int4 ierr = 0;
    // Models whose set-up needs no orientation grid: INTFUN only marks the site cache as empty,
    // and NOR stays at 0. The 1.0 planted in PLOCSV before each call shows that the marker is
    // really written.
    for (int m : {2, 3, 5, 6, 7, 8}) {
        FITCTL.MODEL() = m;
        FITTAB.PLOCSV(3, 4) = 1.0f;
        resetOrigrd();
        INTFUN(0, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(FITTAB.PLOCSV(3, 4), kSiteCacheMarker);
        EXPECT_EQ(ORIGRD.NOR, 0) << m;
        // Model 5 is left out because its global part builds a texture grid by itself; the tests
        // for models 5 and 51 cover that.
        if (m != 5) {
            ULOGLO(ierr);
            EXPECT_EQ(ierr, 0);
        }
    }
    // Numbers outside the model table: INTFUN answers with -1 and one message, ULOGLO with 702.
    // Callers have to treat the two codes separately.
    for (int m : {0, 9, 12, -1}) {
        FITCTL.MODEL() = m;
        physfix::messages().clear();
        INTFUN(0, ierr);
        EXPECT_EQ(ierr, -1);
        ASSERT_EQ(physfix::messages().size(), 1u);
        EXPECT_EQ(physfix::messages()[0], "Invalid MODEL number.");
        ULOGLO(ierr);
        EXPECT_EQ(ierr, 702);
    }
    // Model 1: level 0 builds grid and operators, level 2 only resets the
    // cache, level 3 changes nothing.
    FITCTL.MODEL() = 1;
    INTFUN(0, ierr);
    EXPECT_EQ(ierr, 0);
    // With this symmetry the number of directions is n(n+1)/2: 15 for 5 divisions here, 10 for 4
    // and 6 for 3 in the tests below.
    EXPECT_EQ(ORIGRD.NOR, 15);
    EXPECT_EQ(SPINOP.OPZ1(1, 1), cplx(2.5f, 0.0f));
    // Grid size and state count are changed before the level 2 call, so a rebuild would be
    // visible: 6 directions in place of 15, and 0.5 in place of 2.5 in Sz(1, 1).
    PARTAB.GLOINT(kGiGrid, 1) = 3;
    PARTAB.GLOINT(kGiSt1, 1) = 2;
    FITTAB.PLOCSV(1, 1) = 5.0f;
    INTFUN(2, ierr);
    EXPECT_EQ(ORIGRD.NOR, 15);
    EXPECT_EQ(SPINOP.OPZ1(1, 1), cplx(2.5f, 0.0f));
    EXPECT_EQ(FITTAB.PLOCSV(1, 1), kSiteCacheMarker);
    FITTAB.PLOCSV(1, 1) = 5.0f;
    INTFUN(3, ierr);
    EXPECT_EQ(FITTAB.PLOCSV(1, 1), 5.0f);
    // Grid above 1860 directions: 100, nothing rebuilt, cache kept.
    PARTAB.GLOINT(kGiSym, 1) = 4;
    PARTAB.GLOINT(kGiGrid, 1) = 40;
    FITCTL.MODEL() = 4;
    // The state count is 2 by now, so rebuilt operators would show 0.5 in Sz(1, 1). The 2.5 proves
    // that the grid failure ends the set-up before the operators and the cache are touched.
    INTFUN(0, ierr);
    EXPECT_EQ(ierr, 100);
    EXPECT_EQ(FITTAB.PLOCSV(1, 1), 5.0f);
    EXPECT_EQ(SPINOP.OPZ1(1, 1), cplx(2.5f, 0.0f));
    // State counts out of range: a failed set-up with status, cache kept.
    PARTAB.GLOINT(kGiGrid, 1) = 3;
    PARTAB.GLOINT(kGiSt1, 1) = 11;
    for (int m : {1, 11, 4, 41}) {
        FITCTL.MODEL() = m;
        physfix::messages().clear();
        INTFUN(1, ierr);
        EXPECT_EQ(ierr, St::kInvalidArg) << m;
        EXPECT_EQ(physfix::messages().size(), 1u);
        EXPECT_EQ(FITTAB.PLOCSV(1, 1), 5.0f);
    }
}

TEST_F(Setup, Model51StateCountAndEveryLevel) {
    FITCTL.MODEL() = 51;
    // Model 51 keeps its number of states in the kGiSt2 entry. A count of 3 is not accepted: it is
    // replaced by 6 in PARTAB itself, not just for this call.
    PARTAB.GLOINT(kGiSt2, 1) = 3;
    int4 ierr = 0;
    INTFUN(0, ierr);
    EXPECT_EQ(ierr, 0);
    ASSERT_EQ(physfix::messages().size(), 1u);
    EXPECT_EQ(physfix::messages()[0],
              " Number of Electronic States is improperly set! Temporarily use Nst=6 (Default) ");
    EXPECT_EQ(PARTAB.GLOINT(kGiSt2, 1), 6);
    EXPECT_EQ(SPINOP.OPZ1(6, 6), cplx(-2.5f, 0.0f));
    physfix::messages().clear();
    // No second message, because the corrected count of 6 is already stored.
    INTFUN(2, ierr);
    EXPECT_TRUE(physfix::messages().empty());
    // Level 5: operators rebuilt for the new count, cache kept.
    PARTAB.GLOINT(kGiSt2, 1) = 4;
    FITTAB.PLOCSV(2, 2) = 1.0f;
    // Sz(4, 4) = -1.5 is the last diagonal element for S = 3/2. With the old 6-state operators
    // this element would be -0.5.
    INTFUN(5, ierr);
    EXPECT_EQ(SPINOP.OPZ1(4, 4), cplx(-1.5f, 0.0f));
    EXPECT_EQ(FITTAB.PLOCSV(2, 2), 1.0f);
    // The global part copies the count and builds the texture grid.
    PARTAB.GLOINT(kGiSym, 1) = 2;
    PARTAB.GLOINT(kGiGrid, 1) = 4;
    // For the texture models this entry selects the kind of distribution and is not a state count;
    // the width is in PGLO slot 1. SPINOP.N1 must therefore become 4, from kGiSt2, and not 2.
    PARTAB.GLOINT(kGiSt1, 1) = 2;
    PARWRK.PGLO(1, 1) = 30.0f;
    ULOGLO(ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(SPINOP.N1, 4);
    EXPECT_EQ(ORIGRD.NOR, 10);
}

// A zero texture width with a Gaussian kind: the grid routine's message and
// "Error on return ..." once per run, the previous grid stays.
TEST_F(Setup, Model5TextureGridFailureOncePerRun) {
    FITCTL.MODEL() = 5;
    PARTAB.GLOINT(kGiSym, 1) = 2;
    PARTAB.GLOINT(kGiGrid, 1) = 3;
    // Kind 1 does not need a width, so the zero in slot 1 is harmless and the first grid gets its
    // 6 directions. That grid is what must survive the failures below.
    PARTAB.GLOINT(kGiSt1, 1) = 1;
    PARWRK.PGLO(1, 1) = 0.0f;
    int4 ierr = 0;
    INTFUN(0, ierr);
    ULOGLO(ierr);
    EXPECT_TRUE(physfix::messages().empty());
    EXPECT_EQ(ORIGRD.NOR, 6);
    PARTAB.GLOINT(kGiSt1, 1) = 2;
    PARTAB.GLOINT(kGiGrid, 1) = 5;
    // Each pass fails in the same way, but the level 2 set-up does not count as a new run, so only
    // the first pass reports. The status stays 0: the evaluation goes on with the old grid, 6
    // directions and not the 15 that were asked for.
    for (int i = 0; i < 4; ++i) {
        INTFUN(2, ierr);
        ULOGLO(ierr);
        EXPECT_EQ(ierr, 0);
    }
    ASSERT_EQ(physfix::messages().size(), 2u);
    EXPECT_EQ(physfix::messages()[0], "SIGTHE = 0.0 in DEFGRD");
    EXPECT_EQ(physfix::messages()[1], "Error on return from DEFGRD in ULOGL5.");
    EXPECT_EQ(ORIGRD.NOR, 6);
    // A new run shows them again.
    INTFUN(0, ierr);
    ULOGLO(ierr);
    EXPECT_EQ(physfix::messages().size(), 4u);
}
