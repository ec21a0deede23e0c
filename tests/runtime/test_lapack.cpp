// SGELSS and CHEEVX against results computed another way in double
// precision (normal equations, explicit pseudo-inverses, trace identities,
// matrices with known spectra).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "runtime/lapack.h"
#include "runtime/real.h"

namespace {

using DMat = std::vector<std::vector<double>>;  // row-major, small

// Values are drawn row by row from the caller's generator, so a matrix depends on what was drawn
// before it. Adding or reordering draws in a test changes its later matrices.
DMat randomMatrix(int rows, int cols, std::mt19937& gen) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    DMat a(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(cols)));
    for (auto& r : a)
        for (double& v : r) v = u(gen);
    return a;
}

// Rounds a to float and stores it column-major with leading dimension ld.
std::vector<real> toColumnMajor(const DMat& a, int ld, int cols) {
    // Rows between a.size() and ld keep the value -99. With 40 rows and ld 45, five entries below
    // each column hold it, so a routine that mistakes the row count for the leading dimension
    // computes with wrong numbers.
    std::vector<real> f(static_cast<std::size_t>(ld) * static_cast<std::size_t>(cols), -99.0f);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].size(); ++j)
            f[i + static_cast<std::size_t>(ld) * j] = static_cast<real>(a[i][j]);
    return f;
}

// Float values of a, back in double (the matrix LAPACK actually sees).
DMat rounded(const DMat& a) {
    // The reference must solve the same rounded problem. Otherwise the rounding of the input,
    // magnified by the conditioning of the matrix, would count as an error of the routine under
    // test.
    DMat r = a;
    for (auto& row : r)
        for (double& v : row) v = static_cast<double>(static_cast<real>(v));
    return r;
}

// Solves the symmetric positive definite system g x = b by Cholesky.
std::vector<double> choleskySolve(DMat g, std::vector<double> b) {
    const std::size_t n = b.size();
    // The lower triangle of g is overwritten column by column with the factor L of g = L L'; the
    // upper triangle is not read. Both arguments are copies, so the caller's data survive. If g is
    // not positive definite, the square root yields NaN or the division is by zero.
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t k = 0; k < j; ++k) g[j][j] -= g[j][k] * g[j][k];
        g[j][j] = std::sqrt(g[j][j]);
        for (std::size_t i = j + 1; i < n; ++i) {
            for (std::size_t k = 0; k < j; ++k) g[i][j] -= g[i][k] * g[j][k];
            g[i][j] /= g[j][j];
        }
    }
    // Forward substitution, L w = b, with w replacing b. Row i needs the finished entries 0 to
    // i-1, hence the ascending order.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < i; ++k) b[i] -= g[i][k] * b[k];
        b[i] /= g[i][i];
    }
    // Back substitution with L', whose element (i, k) is read as g[k][i]. The test i-- > 0 lets
    // the unsigned index run from n-1 down to 0 and stop without wrapping round.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t k = i + 1; k < n; ++k) b[i] -= g[k][i] * b[k];
        b[i] /= g[i][i];
    }
    return b;
}

// Least squares by the normal equations A'A x = A'b (full column rank).
std::vector<double> normalEquations(const DMat& a, const std::vector<double>& b) {
    // The column count is taken from the first row, so a must have at least one.
    const std::size_t m = a.size(), n = a[0].size();
    DMat g(n, std::vector<double>(n, 0.0));
    std::vector<double> r(n, 0.0);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            r[j] += a[i][j] * b[i];
            // Forming A'A squares the condition number of A. Double precision leaves room for that
            // next to a result computed in float.
            for (std::size_t k = 0; k < n; ++k) g[j][k] += a[i][j] * a[i][k];
        }
    return choleskySolve(g, r);
}

// Minimum-norm solution of an underdetermined system of full row rank:
// x = A' (A A')^-1 b.
std::vector<double> minimumNormUnderdetermined(const DMat& a, const std::vector<double>& b) {
    // The system solved here is only m x m. The resulting x = A'y is a combination of the rows of
    // A, hence orthogonal to the null space, and adding any null-space part could only lengthen
    // it.
    const std::size_t m = a.size(), n = a[0].size();
    DMat g(m, std::vector<double>(m, 0.0));
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = 0; k < m; ++k)
            for (std::size_t j = 0; j < n; ++j) g[i][k] += a[i][j] * a[k][j];
    const std::vector<double> y = choleskySolve(g, b);
    std::vector<double> x(n, 0.0);
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i) x[j] += a[i][j] * y[i];
    return x;
}

// Eigenvalues of a symmetric matrix by cyclic Jacobi rotations, descending.
std::vector<double> jacobiEigenvalues(DMat s) {
    const std::size_t n = s.size();
    for (int sweep = 0; sweep < 100; ++sweep) {
        // Sum of squares above the diagonal, which the rotations drive towards zero. The threshold
        // below is absolute, not relative to the size of the matrix, so the limit of 100 sweeps
        // guarantees an end when rounding keeps the sum above it.
        double off = 0.0;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) off += s[p][q] * s[p][q];
        if (off < 1e-30) break;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) {
                // An element that is already zero needs no rotation, and theta would divide by it.
                if (s[p][q] == 0.0) continue;
                const double theta = (s[q][q] - s[p][p]) / (2.0 * s[p][q]);
                // t is the tangent of the rotation angle, the smaller root of t^2 + 2 theta t - 1
                // = 0, so |t| <= 1. For [2 1; 1 2], theta = 0 gives t = 1 and c = sn = 0.7071, and
                // the diagonal becomes 1 and 3, the eigenvalues.
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c;
                // Columns p and q are rotated first, then rows p and q of that result. The two
                // loops together form J'SJ, which keeps the eigenvalues and the symmetry; one of
                // them alone would keep neither. The old pair is saved because both new values
                // need it.
                for (std::size_t k = 0; k < n; ++k) {
                    const double skp = s[k][p], skq = s[k][q];
                    s[k][p] = c * skp - sn * skq;
                    s[k][q] = sn * skp + c * skq;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const double spk = s[p][k], sqk = s[q][k];
                    s[p][k] = c * spk - sn * sqk;
                    s[q][k] = sn * spk + c * sqk;
                }
            }
    }
    std::vector<double> e(n);
    for (std::size_t i = 0; i < n; ++i) e[i] = s[i][i];
    // Sorting through reverse iterators puts the largest value first, the order in which SGELSS
    // returns singular values.
    std::sort(e.rbegin(), e.rend());
    return e;
}

// Columns of a random matrix made orthonormal (Gram-Schmidt, twice).
DMat orthonormalColumns(int rows, int cols, std::mt19937& gen) {
    DMat q = randomMatrix(rows, cols, gen);
    // The second pass removes the components along earlier columns that rounding left behind in
    // the first. The columns must be independent, so cols may not exceed rows; a dependent one
    // would have a norm near zero to divide by.
    for (int pass = 0; pass < 2; ++pass)
        for (int j = 0; j < cols; ++j) {
            for (int k = 0; k < j; ++k) {
                double d = 0.0;
                for (int i = 0; i < rows; ++i) d += q[i][k] * q[i][j];
                // The column is updated before the next projection is computed, so each d is taken
                // from what is left of it rather than from the original column.
                for (int i = 0; i < rows; ++i) q[i][j] -= d * q[i][k];
            }
            double nrm = 0.0;
            for (int i = 0; i < rows; ++i) nrm += q[i][j] * q[i][j];
            nrm = std::sqrt(nrm);
            for (int i = 0; i < rows; ++i) q[i][j] /= nrm;
        }
    return q;
}

// Compares just the first want.size() entries. For a solution of length n this leaves out the
// residual rows that SGELSS stores below it in the same column.
double maxAbsDiff(const real* got, const std::vector<double>& want) {
    double d = 0.0;
    for (std::size_t i = 0; i < want.size(); ++i)
        d = std::max(d, std::fabs(static_cast<double>(got[i]) - want[i]));
    return d;
}

// Used as 1 + maxAbs(x) in the tolerances, which makes them relative for large solutions and
// absolute for small ones. An empty vector gives 0.
double maxAbs(const std::vector<double>& v) {
    double d = 0.0;
    for (double e : v) d = std::max(d, std::fabs(e));
    return d;
}

// One problem shape. lda must be at least m, and ldb at least max(m, n), because the solution of
// length n replaces the right-hand side in place.
struct LsCase {
    int m, n, nrhs, lda, ldb;
};

}  // namespace

TEST(Sgelss, FullRankAgreesWithNormalEquationsAndSquareRootsOfEigenvalues) {
    // The shapes include padded leading dimensions (45 for 40 rows), a square system without
    // residual rows, more right-hand sides than columns, a very tall matrix and a single column.
    const LsCase cases[] = {
        {40, 5, 2, 45, 45}, {96, 20, 1, 100, 100},    {7, 7, 1, 7, 7},
        {3, 2, 3, 3, 3},    {1024, 3, 1, 1024, 1024}, {12, 1, 1, 12, 12},
    };
    std::mt19937 gen(11);
    for (const LsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << "x" << c.n);
        const DMat a = rounded(randomMatrix(c.m, c.n, gen));
        const DMat bm = rounded(randomMatrix(c.m, c.nrhs, gen));
        std::vector<real> fa = toColumnMajor(a, c.lda, c.n);
        std::vector<real> fb = toColumnMajor(bm, c.ldb, c.nrhs);
        std::vector<real> s(static_cast<std::size_t>(std::min(c.m, c.n)));
        std::vector<real> work(30720);
        // Starting at -1, a value no successful call returns, shows up an output that was never
        // set.
        int rank = -1, info = -1;
        // The call overwrites fa and fb, so the checks below work from a and bm. Singular values
        // at or below RCOND times the largest count as zero; these matrices are expected to stay
        // clear of that and have rank n.
        SGELSS(c.m, c.n, c.nrhs, fa.data(), c.lda, fb.data(), c.ldb, s.data(), 1e-4f, rank,
               work.data(), static_cast<int>(work.size()), info);
        ASSERT_EQ(info, 0);
        EXPECT_EQ(rank, c.n);

        // Singular values: square roots of the eigenvalues of A'A.
        DMat g(static_cast<std::size_t>(c.n), std::vector<double>(static_cast<std::size_t>(c.n)));
        for (int j = 0; j < c.n; ++j)
            for (int k = 0; k < c.n; ++k)
                for (int i = 0; i < c.m; ++i) g[j][k] += a[i][j] * a[i][k];
        const std::vector<double> ev = jacobiEigenvalues(g);
        // The tolerance is relative to the largest singular value, not to each one: a float
        // decomposition has errors of the size of rounding in sigma 1, which may be a large
        // fraction of a small sigma.
        for (int j = 0; j < c.n; ++j)
            EXPECT_NEAR(s[j], std::sqrt(ev[j]), 2e-6 * std::sqrt(ev[0])) << "sigma " << j + 1;

        for (int r = 0; r < c.nrhs; ++r) {
            std::vector<double> b(static_cast<std::size_t>(c.m));
            for (int i = 0; i < c.m; ++i) b[i] = bm[i][r];
            const std::vector<double> x = normalEquations(a, b);
            const real* got = fb.data() + static_cast<std::size_t>(c.ldb) * r;
            // Ratio of the largest to the smallest singular value. It enters the bound squared,
            // since a least-squares solution with a nonzero residual can react to perturbations
            // that strongly: cond = 10 allows 1e-4 (1 + max|x|).
            const double cond = std::sqrt(ev[0] / ev[c.n - 1]);
            EXPECT_LE(maxAbsDiff(got, x), 1e-6 * cond * cond * (1.0 + maxAbs(x)));
            // Rows n+1..m hold the residual part: their sum of squares is the
            // minimal sum of squares.
            double ssq = 0.0, ref = 0.0;
            for (int i = c.n; i < c.m; ++i) ssq += static_cast<double>(got[i]) * got[i];
            for (int i = 0; i < c.m; ++i) {
                double ri = b[i];
                for (int j = 0; j < c.n; ++j) ri -= a[i][j] * x[j];
                ref += ri * ri;
            }
            // The 1 in the tolerance matters for the 7x7 case, where no residual rows exist, ssq
            // is 0 and ref is mere rounding.
            EXPECT_NEAR(ssq, ref, 1e-5 * (1.0 + ref));
        }
    }
}

TEST(Sgelss, UnderdeterminedGivesMinimumNormSolution) {
    std::mt19937 gen(12);
    // ld is n, not m: B supplies 3 values but receives a solution of 6.
    const int m = 3, n = 6, ld = 6;
    const DMat a = rounded(randomMatrix(m, n, gen));
    // These values are exact in float, so the double reference needs no rounding step for b.
    std::vector<double> b = {0.5, -1.25, 2.0};
    std::vector<real> fa = toColumnMajor(a, ld, n);
    std::vector<real> fb(ld, 0.0f);
    for (int i = 0; i < m; ++i) fb[i] = static_cast<real>(b[i]);
    std::vector<real> s(3), work(200);
    int rank = 0, info = -1;
    // A negative RCOND makes the routine use machine precision as the threshold.
    SGELSS(m, n, 1, fa.data(), ld, fb.data(), ld, s.data(), -1.0f, rank, work.data(), 200, info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(rank, 3);
    const std::vector<double> x = minimumNormUnderdetermined(a, b);
    EXPECT_LE(maxAbsDiff(fb.data(), x), 1e-5 * (1.0 + maxAbs(x)));
}

TEST(Sgelss, DependentColumnGivesRankTwoAndMinimumNorm) {
    // Column 3 = column 1 + column 2 exactly.  Every least-squares solution
    // x has (x1 + x3, x2 + x3) = y, the fit of b by the first two columns;
    // the shortest is x = P'(PP')^-1 y with P = [1 0 1; 0 1 1].
    const int m = 8, n = 3, ld = 10;
    DMat a(m, std::vector<double>(n));
    // Small integers keep the sums exact in float, so the dependence of column 3 survives the
    // conversion.
    const double c1[m] = {1, 2, 0, -1, 3, 1, 0, 2};
    const double c2[m] = {0, 1, 1, 2, -1, 1, 3, 0};
    for (int i = 0; i < m; ++i) a[i] = {c1[i], c2[i], c1[i] + c2[i]};
    const std::vector<double> b = {1, 0, 2, -1, 0.5, 3, 1, -2};
    DMat a2(m, std::vector<double>(2));
    for (int i = 0; i < m; ++i) a2[i] = {c1[i], c2[i]};
    const std::vector<double> y = normalEquations(a2, b);
    // (PP')^-1 = [2 1; 1 2]^-1 = [2 -1; -1 2] / 3
    const double u = (2 * y[0] - y[1]) / 3.0, v = (-y[0] + 2 * y[1]) / 3.0;
    // Worked example: y = (3, 0) gives u = 2, v = -1 and x = (2, -1, 1), and indeed x1 + x3 = 3
    // and x2 + x3 = 0.
    const std::vector<double> x = {u, v, u + v};

    for (real rcond : {1e-4f, 1e-5f}) {
        std::vector<real> fa = toColumnMajor(a, ld, n);
        std::vector<real> fb(ld, 0.0f);
        for (int i = 0; i < m; ++i) fb[i] = static_cast<real>(b[i]);
        std::vector<real> s(3), work(100);
        int rank = 0, info = -1;
        SGELSS(m, n, 1, fa.data(), ld, fb.data(), ld, s.data(), rcond, rank, work.data(), 100,
               info);
        ASSERT_EQ(info, 0);
        EXPECT_EQ(rank, 2);
        // The third singular value is zero in exact arithmetic and of rounding size in float.
        // Staying below 1e-5 of the first puts it under both thresholds, so both runs must find
        // rank 2.
        EXPECT_LT(s[2], 1e-5f * s[0]);
        EXPECT_LE(maxAbsDiff(fb.data(), x), 2e-5 * (1.0 + maxAbs(x)));
    }
}

TEST(Sgelss, RcondSetsTheRankAndTruncatesTheSolution) {
    // A = U diag(10, 3, 0.1, 1e-6) V' with orthonormal U, V.  RCOND 1e-4
    // keeps three singular values (rank 3); RCOND 0.05 keeps two.  The
    // solution is then sum over the kept i of (u_i'b / s_i) v_i.
    std::mt19937 gen(13);
    const int m = 12, n = 4, ld = 12;
    const double sv[n] = {10.0, 3.0, 0.1, 1e-6};
    const DMat u = orthonormalColumns(m, n, gen);
    const DMat v = orthonormalColumns(n, n, gen);
    DMat a(m, std::vector<double>(n, 0.0));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) a[i][j] += u[i][k] * sv[k] * v[j][k];
    std::vector<double> b(m);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    for (double& e : b) e = static_cast<double>(static_cast<real>(d(gen)));

    // The cut-off is RCOND times the largest value, 10: 1e-4 gives 0.001 and drops 1e-6, 0.05
    // gives 0.5 and also drops 0.1, 0.5 gives 5 and leaves 10 alone.
    const struct {
        real rcond;
        int rank;
    } cases[] = {{1e-4f, 3}, {0.05f, 2}, {0.5f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rcond);
        std::vector<real> fa = toColumnMajor(a, ld, n);
        std::vector<real> fb(ld);
        for (int i = 0; i < m; ++i) fb[i] = static_cast<real>(b[i]);
        std::vector<real> s(n), work(100);
        int rank = 0, info = -1;
        SGELSS(m, n, 1, fa.data(), ld, fb.data(), ld, s.data(), c.rcond, rank, work.data(), 100,
               info);
        ASSERT_EQ(info, 0);
        EXPECT_EQ(rank, c.rank);
        // The singular values do not depend on RCOND, so the same three are expected in each case.
        // The fourth, 1e-6, is lost in the float rounding of a matrix of norm 10 and is not
        // compared.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k], sv[k], 1e-5 * sv[0]);
        std::vector<double> x(n, 0.0);
        for (int k = 0; k < c.rank; ++k) {
            double ub = 0.0;
            for (int i = 0; i < m; ++i) ub += u[i][k] * b[i];
            for (int j = 0; j < n; ++j) x[j] += ub / sv[k] * v[j][k];
        }
        EXPECT_LE(maxAbsDiff(fb.data(), x), 1e-4 * (1.0 + maxAbs(x)));
    }
}

TEST(Sgelss, WorkQueryAndShortWorkArrayReportWithoutEndingTheProgram) {
    // Baseline-sized problem: 1024 rows, columns 1, (i - c), (i - c)^2.
    const int m = 1024, n = 3;
    std::vector<real> a0(static_cast<std::size_t>(m) * n), b0(m);
    for (int i = 0; i < m; ++i) {
        // t runs from -512.5 to 510.5. Centring keeps the three columns from being nearly
        // dependent, yet t^2 reaches 262656.25 beside a column of ones, so the smallest singular
        // value is only a few millionths of the largest. That is why the calls pass an RCOND as
        // low as 1e-9.
        const real t = static_cast<real>(i) - 512.5f;
        a0[static_cast<std::size_t>(i)] = 1.0f;
        a0[static_cast<std::size_t>(m + i)] = t;
        a0[static_cast<std::size_t>(2 * m + i)] = t * t;
        b0[static_cast<std::size_t>(i)] = 2.0f - 0.01f * t + 1e-4f * t * t;
    }
    std::vector<real> a = a0, b = b0, s(n), work(8192);
    int rank = 0, info = -1;
    // A work length of -1 asks for the best length, which comes back in work[0]; nothing is
    // solved, so b must be unchanged.
    SGELSS(m, n, 1, a.data(), m, b.data(), m, s.data(), 1e-9f, rank, work.data(), -1, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(b, b0);
    const int optimal = static_cast<int>(work[0]);
    EXPECT_GE(optimal, 4 * n);
    // An assertion that ends the test, because optimal is passed on below as the length of an
    // array of 8192.
    ASSERT_LE(optimal, 8192);

    // A work length below the minimum is an invalid 12th argument, and so is
    // a leading dimension below M the 5th: the call returns with INFO = -i,
    // touches nothing and the program goes on.
    SGELSS(m, n, 1, a.data(), m, b.data(), m, s.data(), 1e-9f, rank, work.data(), 4, info);
    EXPECT_EQ(info, -12);
    SGELSS(m, n, 1, a.data(), 0, b.data(), m, s.data(), 1e-9f, rank, work.data(), optimal, info);
    EXPECT_EQ(info, -5);
    // Besides checking the rejected calls, this makes sure the real solve below starts from the
    // original data.
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);

    // Tall problems need little work space: a work length of 100 suffices.
    SGELSS(m, n, 1, a.data(), m, b.data(), m, s.data(), 1e-9f, rank, work.data(), 100, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(rank, 3);
    // Each tolerance follows the size of its coefficient, since an error in the t^2 term weighs
    // far more at the ends of the range than one in the constant.
    EXPECT_NEAR(b[0], 2.0f, 1e-3f);
    EXPECT_NEAR(b[1], -0.01f, 1e-5f);
    EXPECT_NEAR(b[2], 1e-4f, 1e-8f);
}

// Even with no rows, LDA must be at least 1 and LDB at least N, here 3, for the arguments to be
// valid.
TEST(Sgelss, NoRowsReturnsRankZero) {
    real a[3] = {0, 0, 0}, b[3] = {7, 7, 7}, s[3], work[10];
    int rank = -1, info = -1;
    SGELSS(0, 3, 1, a, 1, b, 3, s, 1e-4f, rank, work, 10, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(rank, 0);
}

namespace {

using CMat = std::vector<std::complex<double>>;  // column-major n x n

// The diagonal is real and each element below it is mirrored as its conjugate, so the full matrix
// is available to the checks. Parts are rounded to float first, so packing it for LAPACK loses
// nothing.
CMat randomHermitian(int n, std::mt19937& gen) {
    std::normal_distribution<double> g(0.0, 1.0);
    CMat h(static_cast<std::size_t>(n * n));
    auto at = [&](int i, int j) -> std::complex<double>& {
        return h[static_cast<std::size_t>(i + n * j)];
    };
    for (int j = 0; j < n; ++j) {
        at(j, j) = static_cast<double>(static_cast<real>(g(gen)));
        for (int i = j + 1; i < n; ++i) {
            const std::complex<double> z(static_cast<real>(g(gen)), static_cast<real>(g(gen)));
            at(i, j) = z;
            at(j, i) = std::conj(z);
        }
    }
    return h;
}

// The matrix in float with leading dimension lda; only the triangle uplo is
// filled, the other one holds garbage that must not be read.
std::vector<cplx> packForLapack(const CMat& h, int n, int lda, char uplo) {
    // The padding rows below row n hold the same marker. It is far larger than the matrix
    // elements, so reading it would throw the eigenvalues well outside the tolerances.
    std::vector<cplx> a(static_cast<std::size_t>(lda * n), cplx(1e6f, -1e6f));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if ((uplo == 'L' && i >= j) || (uplo == 'U' && i <= j)) {
                const std::complex<double> z = h[static_cast<std::size_t>(i + n * j)];
                a[static_cast<std::size_t>(i + lda * j)] =
                    cplx(static_cast<real>(z.real()), static_cast<real>(z.imag()));
            }
    return a;
}

// For a Hermitian matrix this is the root of the sum of squared eigenvalues, hence a bound on the
// largest one and a natural scale for the tolerances. std::norm is already the squared modulus.
double frobenius(const CMat& h) {
    double s = 0.0;
    for (const auto& z : h) s += std::norm(z);
    return std::sqrt(s);
}

// Only the first m values of w and the first m columns of z are results. z has leading dimension n
// + 1, which checkPairs assumes as well.
struct EigResult {
    int info = -1, m = -1;
    std::vector<real> w;
    std::vector<cplx> z;
    std::vector<int> ifail;
};

// Runs CHEEVX twice with the same arguments, first to ask for the work length and then to compute.
// The caller must check info before using the rest.
EigResult cheevx(const CMat& h, int n, char jobz, char range, char uplo, real vl, real vu, int il,
                 int iu) {
    // Two different leading dimensions, both larger than n, expose a routine that confuses them
    // with each other or with n. checkPairs repeats n + 1 for ldz, so the two must change
    // together.
    const int lda = n + 2, ldz = n + 1;
    std::vector<cplx> a = packForLapack(h, n, lda, uplo);
    EigResult r;
    r.w.assign(static_cast<std::size_t>(n), 0.0f);
    r.z.assign(static_cast<std::size_t>(ldz * n), cplx(0.0f, 0.0f));
    r.ifail.assign(static_cast<std::size_t>(n), -1);
    std::vector<real> rwork(static_cast<std::size_t>(7 * n));
    std::vector<int> iwork(static_cast<std::size_t>(5 * n));
    cplx query;
    CHEEVX(jobz, range, uplo, n, a.data(), lda, vl, vu, il, iu, 0.0f, r.m, r.w.data(), r.z.data(),
           ldz, &query, -1, rwork.data(), iwork.data(), r.ifail.data(), r.info);
    // An argument error already shows in the query, whose length would then mean nothing.
    if (r.info != 0) return r;
    const int lwork = static_cast<int>(query.real());
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_GE(lwork, 2 * n);
    std::vector<cplx> work(static_cast<std::size_t>(lwork));
    CHEEVX(jobz, range, uplo, n, a.data(), lda, vl, vu, il, iu, 0.0f, r.m, r.w.data(), r.z.data(),
           ldz, work.data(), lwork, rwork.data(), iwork.data(), r.ifail.data(), r.info);
    return r;
}

// Checks the M pairs found: A v = lambda v, orthonormal vectors, ascending values.
void checkPairs(const CMat& h, int n, const EigResult& r, double scale) {
    const int ldz = n + 1;
    // 1.2e-7 is about the float machine epsilon, and the factor n allows for accumulated rounding.
    // For n = 60 the bound is 7.2e-5 times scale.
    const double tol = 10.0 * n * 1.2e-7 * scale;
    for (int k = 1; k < r.m; ++k) EXPECT_LE(r.w[k - 1], r.w[k]);
    for (int k = 0; k < r.m; ++k) {
        double res = 0.0;
        for (int i = 0; i < n; ++i) {
            std::complex<double> s = 0.0;
            for (int j = 0; j < n; ++j)
                s += h[static_cast<std::size_t>(i + n * j)] *
                     std::complex<double>(r.z[static_cast<std::size_t>(j + ldz * k)]);
            s -= static_cast<double>(r.w[k]) *
                 std::complex<double>(r.z[static_cast<std::size_t>(i + ldz * k)]);
            res = std::max(res, std::abs(s));
        }
        EXPECT_LE(res, tol) << "residual of pair " << k + 1;
        // l runs up to k, so each pair of vectors is checked once and l = k checks the unit
        // length. The bound has no scale factor, as the vectors do not grow with the matrix.
        for (int l = 0; l <= k; ++l) {
            std::complex<double> d = 0.0;
            for (int i = 0; i < n; ++i)
                d += std::conj(std::complex<double>(r.z[static_cast<std::size_t>(i + ldz * l)])) *
                     std::complex<double>(r.z[static_cast<std::size_t>(i + ldz * k)]);
            EXPECT_NEAR(std::abs(d - (k == l ? 1.0 : 0.0)), 0.0, 10.0 * n * 1.2e-7)
                << "vectors " << l + 1 << ", " << k + 1;
        }
    }
}

}  // namespace

TEST(Cheevx, AllPairsOfRandomHermitianMatrices) {
    std::mt19937 gen(21);
    for (int n = 2; n <= 60; ++n) {
        SCOPED_TRACE(n);
        const CMat h = randomHermitian(n, gen);
        // Alternating by the parity of n exercises both triangles without doubling the runs.
        const char uplo = n % 2 == 0 ? 'L' : 'U';
        const EigResult r = cheevx(h, n, 'V', 'A', uplo, 0.0f, 0.0f, 0, 0);
        ASSERT_EQ(r.info, 0);
        ASSERT_EQ(r.m, n);
        const double fro = frobenius(h);
        checkPairs(h, n, r, fro);
        // Trace identities, in double: sum of values = trace, sum of squares
        // = squared Frobenius norm.
        double tr = 0.0, s1 = 0.0, s2 = 0.0;
        for (int i = 0; i < n; ++i) tr += h[static_cast<std::size_t>(i + n * i)].real();
        for (int k = 0; k < n; ++k) {
            s1 += r.w[k];
            s2 += static_cast<double>(r.w[k]) * r.w[k];
        }
        // Small residuals show that each pair is valid; the two sums additionally tie the whole
        // set of values to the matrix.
        EXPECT_NEAR(s1, tr, 10.0 * n * 1.2e-7 * fro);
        EXPECT_NEAR(s2, fro * fro, 10.0 * n * 1.2e-7 * fro * fro);
        // Values only: the same values.
        const EigResult v = cheevx(h, n, 'N', 'A', uplo, 0.0f, 0.0f, 0, 0);
        ASSERT_EQ(v.info, 0);
        ASSERT_EQ(v.m, n);
        for (int k = 0; k < n; ++k) EXPECT_NEAR(v.w[k], r.w[k], 10.0 * n * 1.2e-7 * fro);
    }
}

TEST(Cheevx, IndexAndValueRangesSelectTheRightPairs) {
    std::mt19937 gen(22);
    // Orders 2 to 10 one by one, then 17, 24 and so on up to 59.
    for (int n = 2; n <= 60; n += (n < 10 ? 1 : 7)) {
        SCOPED_TRACE(n);
        const CMat h = randomHermitian(n, gen);
        const EigResult all = cheevx(h, n, 'V', 'A', 'L', 0.0f, 0.0f, 0, 0);
        ASSERT_EQ(all.info, 0);
        const double fro = frobenius(h);
        const double tol = 10.0 * n * 1.2e-7 * fro;

        // For n = 10 this asks for pairs 4 to 6, so three are expected, and the first is compared
        // with all.w[3].
        const int il = n / 3 + 1, iu = std::max(il, (2 * n) / 3);
        const EigResult byIndex = cheevx(h, n, 'V', 'I', 'U', 0.0f, 0.0f, il, iu);
        ASSERT_EQ(byIndex.info, 0);
        ASSERT_EQ(byIndex.m, iu - il + 1);
        for (int k = 0; k < byIndex.m; ++k) EXPECT_NEAR(byIndex.w[k], all.w[il - 1 + k], tol);
        checkPairs(h, n, byIndex, fro);

        // (VL, VU] with both ends in gaps of the spectrum.
        const int lo = n / 4, hi = std::max(lo + 1, (3 * n) / 4);  // values lo+1 .. hi inside
        // The limits lie midway between neighbouring values, as far from both as possible, so
        // rounding is unlikely to move one across. For n = 10, lo = 2 and hi = 7 select values 3
        // to 7. Below n = 4, lo is 0 and the limit is set 1 under the smallest value.
        const real vl = lo == 0 ? all.w[0] - 1.0f : 0.5f * (all.w[lo - 1] + all.w[lo]);
        const real vu = hi == n ? all.w[n - 1] + 1.0f : 0.5f * (all.w[hi - 1] + all.w[hi]);
        const EigResult byValue = cheevx(h, n, 'V', 'V', 'L', vl, vu, 0, 0);
        ASSERT_EQ(byValue.info, 0);
        ASSERT_EQ(byValue.m, hi - lo);
        for (int k = 0; k < byValue.m; ++k) {
            EXPECT_GT(byValue.w[k], vl);
            EXPECT_LE(byValue.w[k], vu);
            EXPECT_NEAR(byValue.w[k], all.w[lo + k], tol);
        }
        checkPairs(h, n, byValue, fro);
    }
}

TEST(Cheevx, SpinOperatorHasEquallySpacedSpectrum) {
    // S_y of a spin S: purely imaginary off-diagonal, eigenvalues -S, .., S.
    // Called as the one-spin model does: order up to 10, leading dimensions 10,
    // complex work 30, real work 7N, integer work 5N, ABSTOL 0, lower triangle.
    for (int n : {2, 4, 6, 10}) {
        SCOPED_TRACE(n);
        const double s = (n - 1) / 2.0;
        std::vector<cplx> a(100, cplx(0.0f, 0.0f)), z(100), work(30);
        for (int k = 0; k + 1 < n; ++k) {
            const double mk = s - k;  // m of row k; row k+1 has mk - 1
            const double c = 0.5 * std::sqrt(s * (s + 1) - mk * (mk - 1));
            // Only the subdiagonal is set, as the lower triangle is the one passed. For n = 2, s =
            // 0.5 and mk = 0.5 give c = 0.5 sqrt(0.75 + 0.25) = 0.5, and the eigenvalues are -0.5
            // and 0.5.
            a[static_cast<std::size_t>((k + 1) + 10 * k)] = cplx(0.0f, static_cast<real>(-c));
        }
        std::vector<real> w(10), rwork(70);
        std::vector<int> iwork(50), ifail(10);
        int m = -1, info = -1;
        CHEEVX('V', 'A', 'L', n, a.data(), 10, 0.0f, 0.0f, 0, 0, 0.0f, m, w.data(), z.data(), 10,
               work.data(), 30, rwork.data(), iwork.data(), ifail.data(), info);
        ASSERT_EQ(info, 0);
        ASSERT_EQ(m, n);
        for (int k = 0; k < n; ++k) EXPECT_NEAR(w[k], -s + k, 2e-6 * n);
        // A zero in IFAIL means that the vector converged.
        for (int k = 0; k < n; ++k) EXPECT_EQ(ifail[k], 0);
    }
}

TEST(Cheevx, InvalidArgumentsReportWithoutEndingTheProgram) {
    // The arrays fit order 4 exactly: complex work 2N = 8, real work 7N = 28, integer work 5N =
    // 20. Each call below then has a single invalid argument, and INFO is minus its position.
    std::vector<cplx> a(16), z(16), work(8);
    std::vector<real> w(4), rwork(28);
    std::vector<int> iwork(20), ifail(4);
    int m = 0, info = 0;
    CHEEVX('X', 'A', 'L', 4, a.data(), 4, 0.0f, 0.0f, 0, 0, 0.0f, m, w.data(), z.data(), 4,
           work.data(), 8, rwork.data(), iwork.data(), ifail.data(), info);
    EXPECT_EQ(info, -1);
    // IL = 3 lies above IU = 2; the error is reported against IU, the 10th argument.
    CHEEVX('V', 'I', 'L', 4, a.data(), 4, 0.0f, 0.0f, 3, 2, 0.0f, m, w.data(), z.data(), 4,
           work.data(), 8, rwork.data(), iwork.data(), ifail.data(), info);
    EXPECT_EQ(info, -10);
    // A work length of 7 is one short of 2N, and LWORK is the 17th argument.
    CHEEVX('V', 'A', 'L', 4, a.data(), 4, 0.0f, 0.0f, 0, 0, 0.0f, m, w.data(), z.data(), 4,
           work.data(), 7, rwork.data(), iwork.data(), ifail.data(), info);
    EXPECT_EQ(info, -17);
}
