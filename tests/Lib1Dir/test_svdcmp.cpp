// Singular value decomposition, its back-substitution, the polynomial basis
// and ln Gamma, checked by identities and against the C library's lgamma.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Lib1Dir/svdcmp.h"

// SVDCMP overwrites A with U, so the expected values are read from a0. The views index from 1 over
// column-major vectors that index from 0, hence w[k - 1] beside A(i, k).
TEST(Svdcmp, ReconstructsAndIsOrthogonal) {
    // A = U diag(W) V', U'U = I, V'V = I, W >= 0, sum W^2 = |A|_F^2.
    const int m = 5, n = 3;
    const double a0[5][3] = {{4, 1, -2}, {1, 3, 0.5}, {-2, 0.5, 5}, {0, 1, 1}, {2, -1, 0.25}};
    std::vector<real> a(m * n), v(n * n), w(n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) a[i + m * j] = static_cast<real>(a0[i][j]);
    FView2<real> A(a.data(), m, n), V(v.data(), n, n);
    SVDCMP(A, m, n, m, n, FView1<real>(w.data(), n), V);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j) {
            double s = 0;
            // V itself is returned, not its transpose, so the column index k is shared by both
            // factors. Summing in double keeps the check's own rounding small.
            for (int k = 1; k <= n; ++k) s += double(A(i, k)) * w[k - 1] * V(j, k);
            EXPECT_NEAR(s, a0[i - 1][j - 1], 2e-5);
        }
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            double su = 0, sv = 0;
            // U is 5 by 3, so only its columns can be orthonormal; U U' would not be the identity.
            for (int k = 1; k <= m; ++k) su += double(A(k, i)) * A(k, j);
            for (int k = 1; k <= n; ++k) sv += double(V(k, i)) * V(k, j);
            EXPECT_NEAR(su, i == j ? 1.0 : 0.0, 1e-6);
            EXPECT_NEAR(sv, i == j ? 1.0 : 0.0, 1e-6);
        }
    for (real x : w) EXPECT_GE(x, 0.0f);
    // sum of squared singular values = Frobenius norm squared
    double fro = 0, ws = 0;
    for (auto& r : a0)
        for (double x : r) fro += x * x;
    for (real x : w) ws += double(x) * x;
    EXPECT_NEAR(ws, fro, 1e-4 * fro);
}

TEST(Svdcmp, BacksubstitutionSolvesAndDropsZeroValues) {
    const int n = 3;
    const double a0[3][3] = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}};
    const double xs[3] = {1.0, -2.0, 0.5};
    std::vector<real> a(9), v(9), w(3), b(3), x(3);
    for (int i = 0; i < 3; ++i) {
        double s = 0;
        for (int j = 0; j < 3; ++j) {
            a[i + 3 * j] = static_cast<real>(a0[i][j]);
            // Gives b = (0, -4.5, 0) for the known solution xs.
            s += a0[i][j] * xs[j];
        }
        b[i] = static_cast<real>(s);
    }
    FView2<real> A(a.data(), 3, 3), V(v.data(), 3, 3);
    FView1<real> W(w.data(), 3), B(b.data(), 3), X(x.data(), 3);
    SVDCMP(A, n, n, n, n, W, V);
    SVBKSB(A, W, V, n, n, n, n, B, X);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], xs[i], 1e-5);
    // a zero singular value leaves its component out: X has no part along V(:,k)
    auto k = std::max_element(w.begin(), w.end()) - w.begin();
    // W views w, so this write reaches the next SVBKSB call. The largest value is 3 + sqrt(3), and
    // xs has a part of about 0.55 in size along its column, so a component left in would fail the
    // check below.
    w[k] = 0.0f;
    SVBKSB(A, W, V, n, n, n, n, B, X);
    double along = 0;
    for (int i = 0; i < 3; ++i) along += double(x[i]) * V(i + 1, int(k) + 1);
    EXPECT_NEAR(along, 0.0, 1e-6);
}

TEST(Svdcmp, PolynomialBasisAndLnGamma) {
    // The -1 fill shows that one requested term leaves p[1] untouched.
    std::vector<real> p(5, -1.0f);
    FPOLY(2.0f, FView1<real>(p.data(), 5), 1);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[1], -1.0f);
    FPOLY(-1.5f, FView1<real>(p.data(), 5), 5);
    // Powers of -1.5 up to the fourth are exact in binary floating point, so equality is tested
    // without a tolerance.
    const real expect[] = {1.0f, -1.5f, 2.25f, -3.375f, 5.0625f};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i], expect[i]);
    EXPECT_NEAR(GAMMLN(1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(GAMMLN(2.0f), 0.0f, 1e-6f);
    // Gamma(5) = 4! = 24.
    EXPECT_NEAR(GAMMLN(5.0f), std::log(24.0f), 1e-6f);
    // The tolerance grows with x above 1, reaching 2e-4 at 100, where ln Gamma is about 359 and
    // float spacing about 3e-5.
    for (real x : {0.5f, 3.7f, 12.25f, 100.0f})
        EXPECT_NEAR(GAMMLN(x), static_cast<real>(std::lgamma(double(x))), 2e-6f * std::max(1.0f, x))
            << x;
}
