// The three eigen-solvers of the excited-state matrix and the general
// Hermitian solver, checked against each other, against the matrix itself
// (H z = λ z in double) and against LAPACK's CHEEVX.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "physfix.h"
#include "physics/eigval4.h"
#include "physics/mo57.h"
#include "physics/x4ch.h"
#include "physics/xch.h"
#include "physics/xchn.h"
#include "physics/xchn_kernel.h"
#include "physics/mo57n_kernel.h"
#include "physics/xch_reference.h"
#include "runtime/lapack.h"

namespace {
using cd = std::complex<double>;

// Full Hermitian matrix (double) from a lower triangle.
std::vector<cd> fullFromLower(int n, int ld, const float* ar, const float* ai) {
    // The input is addressed with stride ld and the result with stride n, both by columns. With n
    // = ld = 4, element (2,1) counted from zero comes from index 6, is stored at 6, and its
    // conjugate goes to 9. The strict upper triangle of the input is never read, so callers may
    // leave anything there.
    std::vector<cd> h(size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) {
            // The imaginary part of a diagonal element is taken as zero whatever ai holds, since a
            // Hermitian diagonal is real.
            const cd v(ar[i + ld * j], i == j ? 0.0 : ai[i + ld * j]);
            h[i + n * j] = v;
            h[j + n * i] = std::conj(v);
        }
    return h;
}

// max |H z - λ z| for column j of the eigenvector matrix.
double residual(int n, const std::vector<cd>& h, const std::vector<cd>& z, double lam) {
    // z holds one vector of n components, not the whole matrix. The products are summed in double,
    // so the rounding of the check itself stays far below the float errors it measures.
    double r = 0;
    for (int i = 0; i < n; ++i) {
        cd s = 0;
        for (int k = 0; k < n; ++k) s += h[i + n * k] * z[k];
        r = std::max(r, std::abs(s - lam * z[i]));
    }
    return r;
}

// The members stand in the argument order of N57E and XN57E, which take them one by one. Nothing
// in the struct forces a zero trace; whoever fills v has to see to Vxx + Vyy + Vzz = 0.
struct Field {
    float b[3], v[6];  // Bx By Bz; Vxx Vyy Vzz Vxy Vxz Vyz
};

// The draws come in a fixed order, so a seed determines the whole series of cases; adding or
// moving a draw changes each later case of the tests that use it.
Field randomField(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Field f{};
    for (float& x : f.b) x = 400.0f * u(rng);
    const float a = 3.0f * u(rng), b = 3.0f * u(rng);
    f.v[0] = a;
    f.v[1] = b;
    // The third diagonal element is derived, which keeps the gradient traceless: a = 1.5 and b =
    // -0.5 give -1.0.
    f.v[2] = -a - b;
    for (int i = 3; i < 6; ++i) f.v[i] = 2.0f * u(rng);
    return f;
}

// Splits the matrix of N57E into the separate real (third index 1) and imaginary (third index 2)
// arrays that XCH and X4CH take. The callers keep the result as a master copy, because the solvers
// use their input arrays as work space.
void buildH(const Field& f, Ham4& h, Mat4& ar, Mat4& ai) {
    N57E(f.b[0], f.b[1], f.b[2], f.v[0], f.v[1], f.v[2], f.v[3], f.v[4], f.v[5], h);
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i) {
            ar(i, j) = h(i, j, 1);
            ai(i, j) = h(i, j, 2);
        }
}
}  // namespace

class Solvers : public ::testing::Test {
protected:
    void SetUp() override { physfix::setUp(); }
};

// Solves each random matrix three ways. XCH gives the sorted reference, X4CH is paired with it
// level by level, and the closed form is compared through sorted values and residuals, because its
// vectors carry another phase.
TEST_F(Solvers, ThreeSolversAgreeOnExcitedStateMatrices) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        const Field f = randomField(rng);
        Ham4 h;
        Mat4 ar, ai, ar0, ai0;
        buildH(f, h, ar0, ai0);
        const auto hd = fullFromLower(4, 4, ar0.data(), ai0.data());
        double scale = 0;
        for (auto& x : hd) scale = std::max(scale, std::abs(x));
        // The tolerance grows with the largest matrix element, and the constant keeps it above
        // zero for tiny matrices. A scale of 1 gives 1.6e-5 + 1e-6 = 1.7e-5.
        const double tol = 2e-6 * 8 * scale + 1e-6;

        // General solver: ascending values.
        ar = ar0;
        // Both parts are restored from the master copy before each solver call, since the previous
        // call may have overwritten them.
        ai = ai0;
        Vec4 wg, fv1, fv2;
        Mat4 zrg, zig;
        Tau4 fm1;
        int4 ierr = -1;
        XCH(4, 4, ar.data(), ai.data(), wg.data(), 1, zrg.data(), zig.data(), fv1.data(),
            fv2.data(), fm1.data(), ierr);
        ASSERT_EQ(ierr, 0);
        for (int j = 1; j <= 3; ++j) EXPECT_LE(wg(j), wg(j + 1));

        // Unrolled solver: same pairs, iteration order, same phases.
        ar = ar0;
        ai = ai0;
        Vec4 wu;
        Mat4 zru, ziu;
        X4CH(ar, ai, wu, 1, zru, ziu, fv1, fv2, fm1, ierr);
        ASSERT_EQ(ierr, 0);
        for (int j = 1; j <= 4; ++j) {
            // X4CH leaves its values unsorted, so level j is paired with the nearest value of XCH;
            // best is then also the column with which the vector is compared.
            int best = 1;
            for (int k = 2; k <= 4; ++k)
                if (std::fabs(wg(k) - wu(j)) < std::fabs(wg(best) - wu(j))) best = k;
            EXPECT_NEAR(wu(j), wg(best), tol);
            std::vector<cd> z(4);
            for (int i = 1; i <= 4; ++i) {
                z[i - 1] = cd(zru(i, j), ziu(i, j));
                // The components are compared directly, without dividing out a phase. That works
                // only while both solvers fix the phase in the same way, with a real last
                // component.
                EXPECT_NEAR(zru(i, j), zrg(i, best), 1e-4) << trial;
                EXPECT_NEAR(ziu(i, j), zig(i, best), 1e-4) << trial;
            }
            EXPECT_EQ(ziu(4, j), 0.0f);
            EXPECT_LT(residual(4, hd, z, wu(j)), tol);
        }

        // Closed form: same values; vectors satisfy H z = λ z, unit length,
        // real second component.
        Coef10 c;
        // The closed form starts from the field and gradient themselves, not from the matrix, so
        // this also checks that XN57E and N57E describe the same operator.
        XN57E(f.b[0], f.b[1], f.b[2], f.v[0], f.v[1], f.v[2], f.v[3], f.v[4], f.v[5], c);
        Vec4 ev;
        EIGVAL4(c, ev);
        // Sorted copies are compared because the order of ev is not relied on; ev itself must keep
        // its order, since ev(j) belongs to column j of the vectors.
        std::vector<double> s1(ev.begin(), ev.end()), s2(wg.begin(), wg.end());
        std::sort(s1.begin(), s1.end());
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(s1[j], s2[j], 4 * tol) << trial;
        CMat4 z;
        EIGVEC4(c, ev, z, ierr);
        // A non-zero code means there are no usable vectors for this matrix, so only the
        // eigenvalues above are checked then.
        if (ierr == 0) {
            for (int j = 1; j <= 4; ++j) {
                std::vector<cd> zz(4);
                double nrm = 0;
                for (int i = 1; i <= 4; ++i) {
                    zz[i - 1] = cd(z(i, j).real(), z(i, j).imag());
                    nrm += std::norm(zz[i - 1]);
                }
                EXPECT_NEAR(nrm, 1.0, 1e-5);
                // Here the second component is the real one, while X4CH makes the fourth real. The
                // same eigenvector therefore differs by a phase between the two, and the residual
                // is the fitting comparison.
                EXPECT_EQ(z(2, j).imag(), 0.0f);
                EXPECT_LT(residual(4, hd, zz, ev(j)), 50 * tol) << trial;
            }
        }
    }
}

TEST_F(Solvers, ClosedFormCoefficientsDescribeTheMatrix) {
    // p, q, r of the characteristic polynomial equal -tr(H²)/2, -tr(H³)/3 and
    // det H; the ten coefficients reproduce the excited-state matrix.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 50; ++trial) {
        const Field f = randomField(rng);
        Ham4 h;
        Mat4 ar, ai;
        buildH(f, h, ar, ai);
        Coef10 c;
        XN57E(f.b[0], f.b[1], f.b[2], f.v[0], f.v[1], f.v[2], f.v[3], f.v[4], f.v[5], c);
        // The four diagonal elements sum to zero for any c(1) and c(2), as the traceless operator
        // needs. With c(1) = 1 and c(2) = 0.5 they are 2.5, -0.5, -1.5 and -0.5.
        const float d[4] = {c(1) + 3 * c(2), -c(1) + c(2), -c(1) - c(2), c(1) - 3 * c(2)};
        for (int i = 1; i <= 4; ++i) EXPECT_NEAR(ar(i, i), d[i - 1], 1e-6);
        // Elements (2,1) and (4,3) share two coefficients, once as a sum and once as a difference;
        // (3,1) and (4,2) are both c(9) + i c(10). Swapping a sign here would describe another
        // matrix with the same diagonal.
        EXPECT_NEAR(ar(2, 1), c(3) + c(4), 1e-6);
        EXPECT_NEAR(ai(2, 1), c(5) + c(6), 1e-6);
        EXPECT_NEAR(ar(3, 1), c(9), 1e-6);
        EXPECT_NEAR(ai(3, 1), c(10), 1e-6);
        EXPECT_NEAR(ar(4, 2), c(9), 1e-6);
        EXPECT_NEAR(ai(4, 2), c(10), 1e-6);
        EXPECT_NEAR(ar(3, 2), c(7), 1e-6);
        EXPECT_NEAR(ai(3, 2), c(8), 1e-6);
        EXPECT_NEAR(ar(4, 3), c(4) - c(3), 1e-6);
        EXPECT_NEAR(ai(4, 3), c(6) - c(5), 1e-6);
        // No coefficient couples levels 1 and 4, so the corner is compared with exact zero rather
        // than within a tolerance.
        EXPECT_EQ(ar(4, 1), 0.0f);
        EXPECT_EQ(ai(4, 1), 0.0f);
    }
}

TEST_F(Solvers, QuarticAndCubic) {
    Vec4 x;
    // The arguments are the coefficients of x², x and 1 in a quartic without a cubic term: x⁴ -
    // 5x² + 4 = (x² - 1)(x² - 4). The roots are expected in descending order, 2, 1, -1, -2.
    POLY4(-5.0f, 0.0f, 4.0f, x);
    EXPECT_NEAR(x(1), 2.0f, 1e-6);
    EXPECT_NEAR(x(2), 1.0f, 1e-6);
    EXPECT_NEAR(x(3), -1.0f, 1e-6);
    EXPECT_NEAR(x(4), -2.0f, 1e-6);
    // (y-1)(y-2)(y-3): the largest root.
    EXPECT_NEAR(CUBIC(-6.0f, 11.0f, -6.0f), 3.0f, 1e-5);
    // A double root, whose discriminant may round either way: the guard
    // keeps the square root real and the result finite.
    EXPECT_TRUE(std::isfinite(CUBIC(-5.0f, 8.0f, -4.0f)));   // (y-1)(y-2)²
    EXPECT_TRUE(std::isfinite(CUBIC(-6.0f, 12.0f, -8.0f)));  // (y-2)³
}

// Two kinds of report are told apart by the code: two digits name a pair of coincident levels, one
// digit names the level whose vector vanishes.
TEST_F(Solvers, EigenvectorStepReportsDegeneracyAndVanishingVectors) {
    Coef10 c;
    // Arbitrary coefficients will do for the first table, as the eigenvalues are supplied by hand
    // and the call must stop at the coincident pair.
    for (int i = 1; i <= 10; ++i) c(i) = 0.1f * float(i);
    CMat4 z;
    // A marker value: it must still be there after each refused call, which shows that a report of
    // coincident levels leaves z(1,1) alone.
    z(1, 1) = cplx(42.0f, 0.0f);
    struct Case {
        float ev[4];
        int ierr;
    } cases[] = {{{1, 1.00005f, 2, 3}, 12}, {{1, 2, 1.00009f, 3}, 13}, {{1, 2, 3, 0.99995f}, 14},
                 {{1, 2, 2.00001f, 3}, 23}, {{1, 2, 3, 2.00009f}, 24}, {{1, 2, 3, 3.00002f}, 34},
                 {{1, NAN, 2, 3}, 12}};
    // The expected code is ten times the first level plus the second: 1 and 1.00009 at places 1
    // and 3 give 13. The gap counts in either direction, as with 1 and 0.99995, and a NaN level
    // counts as coincident.
    for (const auto& k : cases) {
        Vec4 ev;
        for (int i = 1; i <= 4; ++i) ev(i) = k.ev[i - 1];
        int4 ierr = 0;
        EIGVEC4(c, ev, z, ierr);
        EXPECT_EQ(ierr, k.ierr);
        EXPECT_EQ(z(1, 1), cplx(42.0f, 0.0f));
    }
    // Field along z with an axial gradient: H is diagonal; every vector but
    // that of H(2,2) vanishes, so the first other eigenvalue is reported.
    XN57E(0.0f, 0.0f, 200.0f, -0.5f, -0.5f, 1.0f, 0.0f, 0.0f, 0.0f, c);
    Vec4 ev;
    EIGVAL4(c, ev);
    int4 ierr = 0;
    EIGVEC4(c, ev, z, ierr);
    // The one level whose vector survives is recognised by its value, since the place it takes
    // among the roots is not known beforehand.
    const float h22 = -c(1) + c(2);
    int expect = 0;
    // The loop ends at the first level that is not H(2,2). If H(2,2) comes first in ev the
    // expected code is 2, otherwise it is 1.
    for (int i = 1; i <= 4 && !expect; ++i)
        if (std::fabs(ev(i) - h22) > 1e-3f) expect = i;
    EXPECT_EQ(ierr, expect);
    // No field and no gradient: all four levels coincide; the closed form
    // gives no usable vectors and says so.
    XN57E(0, 0, 0, 0, 0, 0, 0, 0, 0, c);
    EIGVAL4(c, ev);
    EIGVEC4(c, ev, z, ierr);
    // Only a non-zero code is asked for; which pair of the four equal levels gets named is left
    // open.
    EXPECT_NE(ierr, 0);
}

TEST_F(Solvers, DiagonalMatrixOrderAndVectors) {
    Mat4 ar, ai, zr, zi;
    const float d[4] = {0.7f, -1.2f, 2.5f, 0.1f};
    // Only the diagonal is set, so the test relies on a new Mat4 holding zeros everywhere else.
    for (int i = 1; i <= 4; ++i) ar(i, i) = d[i - 1];
    Mat4 ar0 = ar, ai0 = ai;
    Vec4 w, fv1, fv2;
    Tau4 fm1;
    int4 ierr = -1;
    X4CH(ar, ai, w, 0, zr, zi, fv1, fv2, fm1, ierr);
    EXPECT_EQ(ierr, 0);
    for (int i = 1; i <= 4; ++i) {
        // The comparison is exact: a diagonal matrix needs no rotation, so the values must come
        // back unrounded and in their original places.
        EXPECT_EQ(w(i), d[i - 1]);
        for (int j = 1; j <= 4; ++j) {
            EXPECT_EQ(zr(i, j), i == j ? 1.0f : 0.0f);
            EXPECT_EQ(zi(i, j), 0.0f);
        }
    }
    // The general solver sorts and permutes the unit vectors accordingly.
    ar = ar0;
    ai = ai0;
    XCH(4, 4, ar.data(), ai.data(), w.data(), 1, zr.data(), zi.data(), fv1.data(), fv2.data(),
        fm1.data(), ierr);
    EXPECT_EQ(ierr, 0);
    // Entry j is the original place of the j-th smallest value: -1.2 stood at 2, 0.1 at 4, 0.7 at
    // 1 and 2.5 at 3. Column j must then be the unit vector of that place, with its sign left
    // free.
    const int order[4] = {2, 4, 1, 3};
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(w(j), d[order[j - 1] - 1]);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(std::fabs(zr(i, j)), i == order[j - 1] ? 1.0f : 0.0f);
    }
}

TEST_F(Solvers, GeneralSolverEdgeCases) {
    // Order 1.
    float ar[1] = {3.5f}, ai[1] = {0}, w[1], zr[1], zi[1] = {9}, fv1[1], fv2[1], fm1[2];
    int4 ierr = -1;
    // For order 1 the vector is simply 1. zi starts at 9, so the zero found afterwards must have
    // been written by the solver.
    XCH(1, 1, ar, ai, w, 1, zr, zi, fv1, fv2, fm1, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(w[0], 3.5f);
    EXPECT_EQ(zr[0], 1.0f);
    EXPECT_EQ(zi[0], 0.0f);
    // N > NM: only IERR is written.
    float big[16];
    // One array serves as every input and output, so a write through any of the pointers would
    // show as a value other than 5.
    std::fill(big, big + 16, 5.0f);
    XCH(3, 4, big, big, big, 1, big, big, big, big, big, ierr);
    // The code is ten times the order, here N = 4 with a leading dimension of only 3.
    EXPECT_EQ(ierr, 40);
    for (float v : big) EXPECT_EQ(v, 5.0f);
}

TEST_F(Solvers, GeneralSolverOnRandomAndDegenerateMatrices) {
    // A = U diag(λ) U^H with a random unitary U (Gram-Schmidt in double),
    // some λ repeated: values must come back sorted, vectors orthonormal and
    // A z = λ z.
    std::mt19937 rng(3);
    std::normal_distribution<double> nd;
    for (int n = 1; n <= 10; ++n) {
        for (int degen = 0; degen < 2; ++degen) {
            std::vector<cd> u(size_t(n) * n);
            for (auto& x : u) x = cd(nd(rng), nd(rng));
            for (int j = 0; j < n; ++j) {
                // Each projection is computed from the column as already reduced by the earlier
                // ones, which keeps the columns orthogonal to double accuracy. The earlier columns
                // have unit length, so p needs no division.
                for (int k = 0; k < j; ++k) {
                    cd p = 0;
                    for (int i = 0; i < n; ++i) p += std::conj(u[i + n * k]) * u[i + n * j];
                    for (int i = 0; i < n; ++i) u[i + n * j] -= p * u[i + n * k];
                }
                double s = 0;
                for (int i = 0; i < n; ++i) s += std::norm(u[i + n * j]);
                for (int i = 0; i < n; ++i) u[i + n * j] /= std::sqrt(s);
            }
            std::vector<double> lam(n);
            // The integer division makes pairs of equal values: n = 5 gives -2, -2, -1, -1, 0. An
            // odd order leaves its last value single.
            for (int i = 0; i < n; ++i) lam[i] = degen ? double((i / 2) - 2) : nd(rng) * 3;
            // The leading dimension stays at 10 for all orders, so up to n = 9 there are unused
            // rows between the columns, and a solver that mixed up order and stride would fail.
            const int ld = 10;
            std::vector<float> ar(ld * n), ai(ld * n);
            std::vector<cd> full(size_t(n) * n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    cd s = 0;
                    for (int k = 0; k < n; ++k)
                        s += u[i + n * k] * lam[k] * std::conj(u[j + n * k]);
                    full[i + n * j] = s;
                    if (i >= j) {
                        ar[i + ld * j] = float(s.real());
                        ai[i + ld * j] = (i == j) ? 0.0f : float(s.imag());
                    }
                }
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < j; ++i) {  // upper triangle: never read
                    // A single read of one of these huge values would ruin the eigenvalues, and a
                    // write would be seen in the comparison after the call.
                    ar[i + ld * j] = 1e30f;
                    ai[i + ld * j] = 1e30f;
                }
            std::vector<float> w(n), zr(ld * n), zi(ld * n), fv1(n), fv2(n), fm1(2 * n);
            int4 ierr = -1;
            XCH(ld, n, ar.data(), ai.data(), w.data(), 1, zr.data(), zi.data(), fv1.data(),
                fv2.data(), fm1.data(), ierr);
            ASSERT_EQ(ierr, 0);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < j; ++i) {  // the upper triangle is never written either
                    EXPECT_EQ(ar[i + ld * j], 1e30f);
                    EXPECT_EQ(ai[i + ld * j], 1e30f);
                }
            std::sort(lam.begin(), lam.end());
            for (int j = 0; j < n; ++j) {
                EXPECT_NEAR(w[j], lam[j], 2e-5 * 5 * n) << n;
                std::vector<cd> z(n);
                for (int i = 0; i < n; ++i) z[i] = cd(zr[i + ld * j], zi[i + ld * j]);
                // The solver's phase rule at any order: the last component of each vector is real.
                EXPECT_EQ(zi[n - 1 + ld * j], 0.0f);
                EXPECT_LT(residual(n, full, z, w[j]), 5e-5 * n);
                // Covers the length of each vector (k = j) and its overlap with all earlier ones.
                // Inside a repeated value the residual alone would accept two parallel vectors;
                // this check does not.
                for (int k = 0; k <= j; ++k) {
                    cd p = 0;
                    for (int i = 0; i < n; ++i)
                        p += std::conj(cd(zr[i + ld * k], zi[i + ld * k])) * z[i];
                    EXPECT_NEAR(std::abs(p), k == j ? 1.0 : 0.0, 2e-5 * n);
                }
            }
        }
    }
}

namespace {
// The values of a reference from lapackEig are ascending, and column c of z belongs to w[c].
struct Eig {
    std::vector<double> w;
    std::vector<cd> z;  // n x n by columns
};

Eig lapackEig(int n, const std::vector<cd>& h) {
    // CHEEVX requires 7n reals and 5n integers of work space. The matrix goes in as a copy because
    // the routine destroys its input.
    std::vector<cplx> a(size_t(n) * n), z(size_t(n) * n), work(64 * n);
    for (size_t i = 0; i < a.size(); ++i) a[i] = cplx(float(h[i].real()), float(h[i].imag()));
    std::vector<real> w(n), rwork(7 * n);
    std::vector<int> iwork(5 * n), ifail(n);
    int m = 0, info = -1;
    // Range 'A' asks for all eigenvalues, so the value and index limits are ignored, and 'L' makes
    // it read the lower triangle only. An absolute tolerance of zero selects the routine's own
    // default.
    CHEEVX('V', 'A', 'L', n, a.data(), n, 0.0f, 0.0f, 1, n, 0.0f, m, w.data(), z.data(), n,
           work.data(), int(work.size()), rwork.data(), iwork.data(), ifail.data(), info);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a result.
    EXPECT_EQ(info, 0);
    EXPECT_EQ(m, n);
    Eig e;
    for (int i = 0; i < n; ++i) e.w.push_back(w[i]);
    for (auto& x : z) e.z.push_back(cd(x.real(), x.imag()));
    return e;
}

// Projector onto the eigenvectors whose values lie within tol of lam.
std::vector<cd> projector(int n, const std::vector<double>& w, const std::vector<cd>& z, double lam,
                          double tol) {
    // The sum of z z^H over a cluster does not change when a vector gets another phase or when the
    // vectors of the cluster are rotated among themselves. A single level gives a matrix of rank
    // one, a Kramers pair one of rank two.
    std::vector<cd> p(size_t(n) * n);
    for (int c = 0; c < n; ++c)
        if (std::fabs(w[c] - lam) < tol)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) p[i + n * j] += z[i + n * c] * std::conj(z[j + n * c]);
    return p;
}

// Every solver result (values in any order, vectors by columns) matches
// LAPACK: sorted values, and the projector onto each cluster of equal
// values (vectors up to phase, or up to a rotation inside a degenerate pair).
void expectSameEigenSystem(int n, const Eig& ref, const std::vector<double>& w,
                           const std::vector<cd>& z, double tol, const char* who) {
    // Only a copy is sorted. The projectors below need w in its original order, where each value
    // still matches its column of z.
    std::vector<double> ws = w;
    std::sort(ws.begin(), ws.end());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(ws[i], ref.w[i], tol) << who;
    for (int i = 0; i < n; ++i) {
        // Both projectors are centred on the LAPACK value, so the same window selects the cluster
        // on either side. The window of 1e-3 has to be wider than the rounding that splits equal
        // levels.
        const auto pa = projector(n, ref.w, ref.z, ref.w[i], 1e-3);
        const auto pb = projector(n, w, z, ref.w[i], 1e-3);
        double d = 0;
        for (size_t k = 0; k < pa.size(); ++k) d = std::max(d, std::abs(pa[k] - pb[k]));
        EXPECT_LT(d, 2e-4) << who << " value " << i;
    }
}

std::vector<Field> lapackCases() {
    std::mt19937 rng(99);
    std::vector<Field> f;
    for (int i = 0; i < 40; ++i) f.push_back(randomField(rng));
    // The diagonal sums to zero (0.3 - 1.1 + 0.8), and without a magnetic field the four levels
    // fall into two equal pairs.
    Field k{};  // Kramers pairs: gradient only
    k.v[0] = 0.3f;
    k.v[1] = -1.1f;
    k.v[2] = 0.8f;
    k.v[3] = 0.4f;
    k.v[4] = -0.2f;
    k.v[5] = 0.6f;
    f.push_back(k);
    Field d{};  // field along z and axial gradient: diagonal
    d.b[2] = 200.0f;
    d.v[0] = d.v[1] = -0.5f;
    d.v[2] = 1.0f;
    f.push_back(d);
    Field z{};  // nothing at all: four equal levels
    f.push_back(z);
    return f;
}
}  // namespace

TEST_F(Solvers, AllThreeAgreeWithCheevx) {
    for (const Field& f : lapackCases()) {
        Ham4 h;
        Mat4 ar0, ai0;
        buildH(f, h, ar0, ai0);
        const auto hd = fullFromLower(4, 4, ar0.data(), ai0.data());
        const Eig ref = lapackEig(4, hd);
        // The lower limit matters for the case with neither field nor gradient, where the
        // reference values give no scale of their own: the tolerance is then 1.01e-6.
        double scale = 1e-3;
        for (double x : ref.w) scale = std::max(scale, std::fabs(x));
        const double tol = 1e-5 * scale + 1e-6;
        // Appends the vectors column by column, the layout i + n * c that projector reads, and
        // leaves the values in the solver's own order.
        auto collect = [](const Vec4& w, const Mat4& zr, const Mat4& zi, std::vector<double>& wv,
                          std::vector<cd>& zv) {
            wv.assign(w.begin(), w.end());
            zv.clear();
            for (int j = 1; j <= 4; ++j)
                for (int i = 1; i <= 4; ++i) zv.push_back(cd(zr(i, j), zi(i, j)));
        };
        std::vector<double> wv;
        std::vector<cd> zv;
        Mat4 ar = ar0, ai = ai0, zr, zi;
        Vec4 w, fv1, fv2;
        Tau4 fm1;
        int4 ierr = -1;
        XCH(4, 4, ar.data(), ai.data(), w.data(), 1, zr.data(), zi.data(), fv1.data(), fv2.data(),
            fm1.data(), ierr);
        ASSERT_EQ(ierr, 0);
        collect(w, zr, zi, wv, zv);
        expectSameEigenSystem(4, ref, wv, zv, tol, "XCH");
        ar = ar0;
        ai = ai0;
        X4CH(ar, ai, w, 1, zr, zi, fv1, fv2, fm1, ierr);
        ASSERT_EQ(ierr, 0);
        collect(w, zr, zi, wv, zv);
        expectSameEigenSystem(4, ref, wv, zv, tol, "X4CH");
        // Closed form: where it reports nothing, the same eigen-system;
        // degenerate levels must be reported so the caller falls back.
        Coef10 c;
        XN57E(f.b[0], f.b[1], f.b[2], f.v[0], f.v[1], f.v[2], f.v[3], f.v[4], f.v[5], c);
        Vec4 ev;
        CMat4 z;
        EIGVAL4(c, ev);
        EIGVEC4(c, ev, z, ierr);
        bool degenerate = false;
        // The reference values are ascending, so comparing neighbours finds each coincidence of
        // levels.
        for (int i = 0; i < 3; ++i) degenerate = degenerate || ref.w[i + 1] - ref.w[i] < 1e-4;
        // Three outcomes: coincident levels must be reported, a result without a report must match
        // LAPACK, and a report for separate levels is accepted without comparison, as vanishing
        // vectors also cause one.
        if (degenerate) {
            EXPECT_NE(ierr, 0);
        } else if (ierr == 0) {
            wv.assign(ev.begin(), ev.end());
            zv.clear();
            for (int j = 1; j <= 4; ++j)
                for (int i = 1; i <= 4; ++i) zv.push_back(cd(z(i, j).real(), z(i, j).imag()));
            expectSameEigenSystem(4, ref, wv, zv, 20 * tol, "closed form");
        }
    }
}

TEST_F(Solvers, GeneralSolverAgreesWithCheevxUpToOrderTen) {
    std::mt19937 rng(5);
    std::normal_distribution<double> nd;
    for (int n = 2; n <= 10; ++n) {
        for (int degen = 0; degen < 2; ++degen) {
            std::vector<cd> full(size_t(n) * n);
            if (!degen) {
                for (int j = 0; j < n; ++j)
                    for (int i = j; i < n; ++i) {
                        const cd v(nd(rng), i == j ? 0.0 : nd(rng));
                        full[i + n * j] = v;
                        full[j + n * i] = std::conj(v);
                    }
            } else {
                // A spin-like operator with degenerate levels: Kramers pairs of
                // a matrix that is the direct sum of two copies of one block.
                const int m = n / 2;
                // The second copy of the block is conjugated. A Hermitian block and its conjugate
                // have the same real eigenvalues, so each one occurs twice in the full matrix.
                std::vector<cd> blk(size_t(m) * m);
                for (int j = 0; j < m; ++j)
                    for (int i = j; i < m; ++i) {
                        const cd v(nd(rng), i == j ? 0.0 : nd(rng));
                        blk[i + m * j] = v;
                        blk[j + m * i] = std::conj(v);
                    }
                for (int j = 0; j < m; ++j)
                    for (int i = 0; i < m; ++i) {
                        full[i + n * j] = blk[i + m * j];
                        full[(i + m) + n * (j + m)] = std::conj(blk[i + m * j]);
                    }
                // An odd order leaves one row outside the two blocks; index (n - 1)(n + 1) is its
                // diagonal element, 24 for n = 5. Without it that level would be zero.
                if (n % 2) full[(n - 1) * (n + 1)] = 5.0;
            }
            // The matrix is rounded to float first, so LAPACK and XCH solve exactly the same
            // problem.
            for (auto& x : full) x = cd(float(x.real()), float(x.imag()));
            const Eig ref = lapackEig(n, full);
            const int ld = 10;
            std::vector<float> ar(ld * n), ai(ld * n), w(n), zr(ld * n), zi(ld * n), fv1(n), fv2(n),
                fm1(2 * n);
            for (int j = 0; j < n; ++j)
                for (int i = j; i < n; ++i) {
                    ar[i + ld * j] = float(full[i + n * j].real());
                    ai[i + ld * j] = i == j ? 0.0f : float(full[i + n * j].imag());
                }
            int4 ierr = -1;
            XCH(ld, n, ar.data(), ai.data(), w.data(), 1, zr.data(), zi.data(), fv1.data(),
                fv2.data(), fm1.data(), ierr);
            ASSERT_EQ(ierr, 0);
            std::vector<double> wv(w.begin(), w.end());
            std::vector<cd> zv;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) zv.push_back(cd(zr[i + ld * j], zi[i + ld * j]));
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(wv[i], ref.w[i], 1e-5 * (1 + std::fabs(ref.w[i])) * n);
            expectSameEigenSystem(n, ref, wv, zv, 1e-5 * n * 4, degen ? "XCH degenerate" : "XCH");
        }
    }
}

// The general solver's loops were reordered for speed; every output (values,
// vectors, reduction data, work space, status) must stay bit for bit what
// the straightforward ordering gives (tests/physics/xch_reference.h), on
// random, sparse, degenerate and partly zero matrices of every order the
// models use, with a leading dimension larger than the order and equal to it.
TEST_F(Solvers, GeneralSolverMatchesItsReferenceBitForBit) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> ud(-1.0f, 1.0f);
    enum Kind { kRandom, kSparse, kDegenerate, kZeroRows, kDiagonal };
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 17, 24, 33, 60}) {
        for (int ld : {n, 60}) {
            for (Kind kind : {kRandom, kSparse, kDegenerate, kZeroRows, kDiagonal}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " ld " << ld << " kind " << kind);
                // The 7 stays in the upper triangle and in the rows beyond the order. Whole arrays
                // are compared later, so a stray write there by one of the two solvers would show.
                std::vector<float> ar(size_t(ld) * n, 7.0f), ai(size_t(ld) * n, 7.0f);
                for (int j = 0; j < n; ++j)
                    for (int i = j; i < n; ++i) {
                        // The random numbers are drawn before the kind is applied, so all kinds
                        // use up the same number of draws.
                        float re = ud(rng), im = i == j ? 0.0f : ud(rng);
                        if (kind == kSparse && (i - j) > 1) re = im = 0.0f;
                        if (kind == kDegenerate) {
                            // Groups of three equal diagonal values (0, 0, 0, 1, 1, 1, ...) with
                            // couplings of at most 1e-4 give nearly coincident levels.
                            re = i == j ? float(i / 3) : 1e-4f * re;
                            im = i == j ? 0.0f : 1e-4f * im;
                        }
                        if (kind == kZeroRows && (i % 3 == 1 || j % 3 == 1)) re = im = 0.0f;
                        if (kind == kDiagonal && i != j) re = im = 0.0f;
                        ar[size_t(i + ld * j)] = re;
                        ai[size_t(i + ld * j)] = im;
                    }
                struct Out {
                    std::vector<float> ar, ai, w, zr, zi, fv1, fv2, fm1;
                    int4 ierr = -1;
                };
                // Each solver gets its own copies of the input and outputs filled with 5, so both
                // start from the same bits, and elements that neither writes compare equal.
                auto run = [&](auto solver) {
                    Out o{ar, ai, std::vector<float>(n, 5.0f), std::vector<float>(size_t(ld) * n, 5.0f),
                          std::vector<float>(size_t(ld) * n, 5.0f), std::vector<float>(n, 5.0f),
                          std::vector<float>(n, 5.0f), std::vector<float>(2 * size_t(n), 5.0f)};
                    solver(ld, n, o.ar.data(), o.ai.data(), o.w.data(), 1, o.zr.data(), o.zi.data(),
                           o.fv1.data(), o.fv2.data(), o.fm1.data(), o.ierr);
                    return o;
                };
                const Out a = run(XCH), b = run(xchref::XCH);
                ASSERT_EQ(a.ierr, 0);
                EXPECT_EQ(a.ierr, b.ierr);
                const std::pair<const std::vector<float>*, const std::vector<float>*> parts[] = {
                    {&a.ar, &b.ar}, {&a.ai, &b.ai},   {&a.w, &b.w},     {&a.zr, &b.zr},
                    {&a.zi, &b.zi}, {&a.fv1, &b.fv1}, {&a.fv2, &b.fv2}, {&a.fm1, &b.fm1}};
                int p = 0;
                // Bytes are compared, not values, so a zero of the other sign counts as a
                // difference. The printed number follows the order of parts: 0 is ar, 2 is w, 7 is
                // fm1.
                for (const auto& [x, y] : parts) {
                    ASSERT_EQ(x->size(), y->size());
                    EXPECT_EQ(std::memcmp(x->data(), y->data(), x->size() * sizeof(float)), 0)
                        << "output " << p;
                    ++p;
                }
            }
        }
    }
}

// The batched general solver (one matrix per vector lane) against XCH matrix
// by matrix, bit for bit: eigenvalues and both parts of the vectors, on
// batches that mix random, sparse, degenerate, partly zero and diagonal
// matrices (so that the lanes split and converge differently), full and
// partial batches, every order the models use; every kernel.
TEST_F(Solvers, BatchedGeneralSolverMatchesItBitForBit) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> ud(-1.0f, 1.0f);
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 17, 24, 33, 60}) {
        for (int ld : {n, 60}) {
            for (int nl : {kXchLanes, 9, 5, 1}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " ld " << ld << " lanes " << nl);
                const size_t sz = size_t(ld) * size_t(n);
                std::vector<std::vector<float>> ar(kXchLanes, std::vector<float>(sz, 7.0f));
                std::vector<std::vector<float>> ai = ar;
                for (int q = 0; q < kXchLanes; ++q) {
                    // Neighbouring lanes get different kinds of matrix: for n = 4 lane 0 is
                    // diagonal, lane 1 random and lane 2 sparse.
                    const int kind = (q + n) % 5;
                    for (int j = 0; j < n; ++j)
                        for (int i = j; i < n; ++i) {
                            float re = ud(rng), im = i == j ? 0.0f : ud(rng);
                            if (kind == 1 && (i - j) > 1) re = im = 0.0f;
                            if (kind == 2) {
                                re = i == j ? float(i / 3) : 1e-4f * re;
                                im = i == j ? 0.0f : 1e-4f * im;
                            }
                            if (kind == 3 && (i % 3 == 1 || j % 3 == 1)) re = im = 0.0f;
                            if (kind == 4 && i != j) re = im = 0.0f;
                            ar[size_t(q)][size_t(i + ld * j)] = re;
                            ai[size_t(q)][size_t(i + ld * j)] = im;
                        }
                }
                // XCH one matrix at a time.
                std::vector<std::vector<float>> w1(kXchLanes, std::vector<float>(size_t(n), 5.0f));
                std::vector<std::vector<float>> zr1(kXchLanes, std::vector<float>(sz, 5.0f)), zi1 = zr1;
                for (int q = 0; q < nl; ++q) {
                    // One buffer of 4n serves as the three work arrays, n, n and 2n long. The
                    // matrices are copied because they are needed again for the batched calls.
                    std::vector<float> a = ar[size_t(q)], b = ai[size_t(q)], f(4 * size_t(n));
                    int4 ierr = -1;
                    XCH(ld, n, a.data(), b.data(), w1[size_t(q)].data(), 1, zr1[size_t(q)].data(),
                        zi1[size_t(q)].data(), f.data(), f.data() + n, f.data() + 2 * n, ierr);
                    ASSERT_EQ(ierr, 0);
                }
                // Compares all ld * n elements, including the rows beyond the order, where both
                // sides must still hold the initial 5.
                auto check = [&](const std::vector<std::vector<float>>& w,
                                 const std::vector<std::vector<float>>& zr,
                                 const std::vector<std::vector<float>>& zi, int lanes, const char* what) {
                    for (int q = 0; q < lanes; ++q) {
                        EXPECT_EQ(std::memcmp(w[size_t(q)].data(), w1[size_t(q)].data(), sizeof(float) * size_t(n)), 0)
                            << what << " eigenvalues, matrix " << q;
                        EXPECT_EQ(std::memcmp(zr[size_t(q)].data(), zr1[size_t(q)].data(), sizeof(float) * sz), 0)
                            << what << " ZR, matrix " << q;
                        EXPECT_EQ(std::memcmp(zi[size_t(q)].data(), zi1[size_t(q)].data(), sizeof(float) * sz), 0)
                            << what << " ZI, matrix " << q;
                    }
                };
                std::vector<std::vector<float>> w2(kXchLanes, std::vector<float>(size_t(n), 5.0f));
                std::vector<std::vector<float>> zr2(kXchLanes, std::vector<float>(sz, 5.0f)), zi2 = zr2;
                std::vector<float*> par, pai, pw, pzr, pzi;
                for (int q = 0; q < kXchLanes; ++q) {
                    // The kernels further down use the same input arrays without refilling them,
                    // so the test counts on XCHN leaving its matrices unchanged.
                    par.push_back(ar[size_t(q)].data());
                    pai.push_back(ai[size_t(q)].data());
                    pw.push_back(w2[size_t(q)].data());
                    pzr.push_back(zr2[size_t(q)].data());
                    pzi.push_back(zi2[size_t(q)].data());
                }
                int4 ierr[kXchLanes];
                XCHN(nl, ld, n, par.data(), pai.data(), pw.data(), pzr.data(), pzi.data(), ierr);
                for (int q = 0; q < nl; ++q) EXPECT_EQ(ierr[q], 0);
                check(w2, zr2, zi2, nl, "XCHN");
                // The kernels are tried directly only in the pass with a full batch, because only
                // there have the reference results been computed for all lanes.
                if (nl != kXchLanes) continue;
                // The 4-lane kernel on the first four, the 8-lane one on the
                // first eight and the 16-lane one where they run.
                for (int lanes : {4, 8, 16}) {
                    if ((lanes == 8 && !mo57nHave8()) || (lanes == 16 && !mo57nHave16())) continue;
                    for (int q = 0; q < kXchLanes; ++q) {
                        // The outputs are reset before each kernel; otherwise the correct results
                        // of the previous call could hide a kernel that writes nothing.
                        std::fill(w2[size_t(q)].begin(), w2[size_t(q)].end(), 5.0f);
                        std::fill(zr2[size_t(q)].begin(), zr2[size_t(q)].end(), 5.0f);
                        std::fill(zi2[size_t(q)].begin(), zi2[size_t(q)].end(), 5.0f);
                    }
                    int ik[16];
                    const float* car[16];
                    const float* cai[16];
                    // All 16 pointers are set whichever kernel runs, so kXchLanes has to be at
                    // least 16.
                    for (int q = 0; q < 16; ++q) {
                        car[q] = par[size_t(q)];
                        cai[q] = pai[size_t(q)];
                    }
                    if (lanes == 4)
                        xchnKernel4(n, ld, car, cai, pw.data(), pzr.data(), pzi.data(), ik);
                    else if (lanes == 8)
                        xchnKernel8(n, ld, car, cai, pw.data(), pzr.data(), pzi.data(), ik);
                    else
                        xchnKernel16(n, ld, car, cai, pw.data(), pzr.data(), pzi.data(), ik);
                    for (int q = 0; q < lanes; ++q) EXPECT_EQ(ik[q], 0);
                    check(w2, zr2, zi2, lanes,
                          lanes == 4 ? "4 lanes" : lanes == 8 ? "8 lanes" : "16 lanes");
                }
            }
        }
    }
}

namespace {
// The closed form's vector check as it was first written: complex magnitudes
// (std::abs) of every residual and inner product.
bool magnitudeCheck(const Ham4& h, const Vec4& ev, const CMat4& z) {
    constexpr real kTol = 1e-4f;
    auto at = [&](int i, int j) {
        // Only the lower triangle of h is read; an element above the diagonal is the conjugate of
        // its mirror.
        return i >= j ? cplx(h(i, j, 1), h(i, j, 2)) : cplx(h(j, i, 1), -h(j, i, 2));
    };
    // The residual limit follows the largest eigenvalue but never drops below 1e-4: a largest
    // value of 20 gives 2e-3, one of 0.01 still 1e-4.
    real scale = 1.0f;
    for (int L = 1; L <= 4; ++L) scale = std::fmax(scale, std::fabs(ev(L)));
    for (int L = 1; L <= 4; ++L) {
        for (int i = 1; i <= 4; ++i) {
            cplx r = -ev(L) * z(i, L);
            for (int j = 1; j <= 4; ++j) r += at(i, j) * z(j, L);
            // Written as a negated comparison so that a NaN, which fails every comparison, is
            // refused.
            if (!(std::abs(r) <= kTol * scale)) return false;
        }
        // Starting at M = L is enough, since exchanging the two vectors only conjugates the inner
        // product. For M = L the result is the squared length, from which 1 is taken.
        for (int M = L; M <= 4; ++M) {
            cplx d(0.0f, 0.0f);
            for (int i = 1; i <= 4; ++i) d += std::conj(z(i, L)) * z(i, M);
            if (M == L) d -= 1.0f;
            if (!(std::abs(d) <= kTol)) return false;
        }
    }
    return true;
}
}  // namespace

// The check of squared magnitudes decides as the check of magnitudes: on the
// closed form's own vectors over strong, weak (down to 1e-9 kG) and zero
// fields with and without a gradient, and on vectors pushed across the
// tolerances (scaled, mixed, one component moved, NaN and infinity).
TEST_F(Solvers, ClosedFormCheckDecidesAsTheMagnitudeCheck) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const float fieldScales[] = {400.0f, 40.0f, 1.0f, 1e-2f, 1e-4f, 1e-6f, 1e-9f, 0.0f};
    const float gradScales[] = {3.0f, 0.5f, 1e-3f, 0.0f};
    // The values crowd around two limits. Scaling a unit vector by 1 + p changes its squared
    // length by about 2p, which reaches 1e-4 at p = 5e-5; mixing in p of an orthogonal vector
    // gives an overlap of p, which reaches it at 1e-4.
    const float pushes[] = {0.0f, 2e-5f, 4.9e-5f, 5e-5f, 5.1e-5f, 9.9e-5f, 1e-4f, 1.01e-4f, 3e-4f};
    int accepted = 0, refused = 0;
    for (float bs : fieldScales)
        for (float vs : gradScales)
            for (int rep = 0; rep < 24; ++rep) {
                float b[3], v[6];
                for (float& x : b) x = bs * u(rng);
                const float a = vs * u(rng), c = vs * u(rng);
                v[0] = a;
                v[1] = c;
                v[2] = -a - c;
                // In every third repetition the off-diagonal gradient is zero, but the numbers are
                // still drawn, so the later cases do not shift.
                for (int i = 3; i < 6; ++i) v[i] = (rep % 3 == 0 ? 0.0f : vs) * u(rng);
                Coef10 co;
                XN57E(b[0], b[1], b[2], v[0], v[1], v[2], v[3], v[4], v[5], co);
                Vec4 ev;
                CMat4 z0;
                int4 ierr = 0;
                EIGVAL4(co, ev);
                EIGVEC4(co, ev, z0, ierr);
                if (ierr != 0)  // coincident levels: unit vectors stand in for the check
                    for (int j = 1; j <= 4; ++j)
                        for (int i = 1; i <= 4; ++i) z0(i, j) = cplx(i == j ? 1.0f : 0.0f, 0.0f);
                Ham4 h;
                N57E(b[0], b[1], b[2], v[0], v[1], v[2], v[3], v[4], v[5], h);
                for (float p : pushes)
                    for (int kind = 0; kind < 4; ++kind) {
                        CMat4 z = z0;
                        // Sixteen successive repetitions go through all pairs of column and row;
                        // repetition 6, for example, takes column 3 and row 2.
                        const int col = 1 + rep % 4, row = 1 + (rep / 4) % 4;
                        if (kind == 0) {  // one vector scaled
                            for (int i = 1; i <= 4; ++i) z(i, col) *= 1.0f + p;
                        } else if (kind == 1) {  // two vectors mixed
                            // The next column, with column 4 wrapping round to 1, so the two are
                            // always different.
                            const int other = col % 4 + 1;
                            for (int i = 1; i <= 4; ++i) z(i, col) += p * z(i, other);
                        } else if (kind == 2) {  // one component moved (complex)
                            // The factors 0.6 and 0.8 give a complex shift of magnitude p with
                            // unequal parts, so a check of the real and imaginary parts one by one
                            // would decide differently near the limit.
                            z(row, col) += cplx(p * 0.6f, p * 0.8f);
                        } else {  // an eigenvalue moved
                            Vec4 e2 = ev;
                            // The shift is relative to the level, with the same lower limit of 1
                            // that the residual limit uses. A copy is changed because ev serves
                            // the other kinds.
                            e2(col) += p * std::fmax(1.0f, std::fabs(ev(col)));
                            const bool now = eigvecsSound(h, e2, z);
                            ASSERT_EQ(now, magnitudeCheck(h, e2, z))
                                << "fields " << bs << " gradient " << vs << " push " << p;
                            (now ? accepted : refused)++;
                            continue;
                        }
                        const bool now = eigvecsSound(h, ev, z);
                        ASSERT_EQ(now, magnitudeCheck(h, ev, z))
                            << "fields " << bs << " gradient " << vs << " push " << p << " kind "
                            << kind;
                        (now ? accepted : refused)++;
                    }
                // The square of 1e30 overflows a float to infinity, so the check of squares has to
                // refuse that as well as the NaN and the infinity passed in.
                for (float bad : {std::nanf(""), INFINITY, 1e30f}) {
                    CMat4 z = z0;
                    z(2, 3) = cplx(bad, 0.0f);
                    EXPECT_FALSE(eigvecsSound(h, ev, z));
                    EXPECT_FALSE(magnitudeCheck(h, ev, z));
                }
            }
    // Both answers occur often: the table straddles the tolerances.
    EXPECT_GT(accepted, 1000);
    // Without these two counts, agreement would prove little: two checks that always gave the same
    // answer would pass as well.
    EXPECT_GT(refused, 1000);
}
