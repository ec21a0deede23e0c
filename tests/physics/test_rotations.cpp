/*
 * Checks the two Euler-angle conventions and the 3x3 matrix helpers. The reference matrices are
 * built in double from rotations about single axes, multiplied together and compared with the
 * single-precision results. Fixed cases then pin down the third column, the tensor rotation, the
 * product and the transpose.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/eul2mat.h"

namespace {
// Elementary rotations in double, written from their definitions.
struct M3 {
    double a[3][3];
};
M3 mul(const M3& x, const M3& y) {
    // Must start at zero, because the inner loop adds into it.
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.a[i][j] += x.a[i][k] * y.a[k][j];
    return r;
}
M3 rz(double p) {
    return {{{std::cos(p), -std::sin(p), 0}, {std::sin(p), std::cos(p), 0}, {0, 0, 1}}};
}
M3 rx(double p) {
    return {{{1, 0, 0}, {0, std::cos(p), -std::sin(p)}, {0, std::sin(p), std::cos(p)}}};
}
M3 ry(double p) {
    return {{{std::cos(p), 0, std::sin(p)}, {0, 1, 0}, {-std::sin(p), 0, std::cos(p)}}};
}

// Mat3 counts from 1 and M3 from 0, hence the shift.
void expectNear(const Mat3& r, const M3& e, double tol) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(r(i, j), e.a[i - 1][j - 1], tol) << i << "," << j;
}
}  // namespace

TEST(Rotations, EulerAnglesMatchProductsOfElementaryRotations) {
    const double angles[][3] = {
        {0, 0, 0}, {0.3, 1.1, -0.7}, {2.5, 0.4, 1.9}, {-1.2, 2.8, 0.05}, {0, M_PI / 2, 0}};
    for (const auto& g : angles) {
        Mat3 r;
        EUL2MAT(float(g[0]), float(g[1]), float(g[2]), r);
        // The two conventions differ only in the middle turn, about x here and about y for E2MZIM.
        expectNear(r, mul(mul(rz(g[0]), rx(g[1])), rz(g[2])), 2e-6);
        E2MZIM(float(g[0]), float(g[1]), float(g[2]), r);
        expectNear(r, mul(mul(rz(g[0]), ry(g[1])), rz(g[2])), 2e-6);
    }
}

TEST(Rotations, QuarterTurnAboutSecondAxis) {
    Mat3 r;
    // With both outer angles zero only the middle turn is left: it sends the third axis to (0, -1,
    // 0) about x, but to (1, 0, 0) about y.
    EUL2MAT(0.0f, 1.5707964f, 0.0f, r);
    EXPECT_NEAR(r(1, 3), 0.0f, 1e-7);
    EXPECT_NEAR(r(2, 3), -1.0f, 1e-7);
    EXPECT_NEAR(r(3, 3), 0.0f, 1e-7);
    E2MZIM(0.0f, 1.5707964f, 0.0f, r);
    EXPECT_NEAR(r(1, 3), 1.0f, 1e-7);
    EXPECT_NEAR(r(2, 3), 0.0f, 1e-7);
    EXPECT_NEAR(r(3, 3), 0.0f, 1e-7);
}

TEST(Rotations, TensorRotation) {
    Mat3 r, d, t, id;
    MIDENT3(id);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(id(i, j), i == j ? 1.0f : 0.0f);
    // R = identity returns D.
    d = id;
    d(1, 1) = -0.4f;
    d(2, 2) = -0.6f;
    d(3, 3) = 1.0f;
    STRNF3(id, d, t);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(t(i, j), d(i, j));
    // D = diag(0,0,1) returns the outer product of R's third column.
    E2MZIM(0.7f, 1.2f, -0.3f, r);
    MIDENT3(d);
    d(1, 1) = 0.0f;
    d(2, 2) = 0.0f;
    // With t = R D R^T only the third column survives; using R transposed would give r(3, i) *
    // r(3, j) and fail.
    STRNF3(r, d, t);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(t(i, j), r(i, 3) * r(j, 3), 1e-6);
    // Product and transpose against hand values.
    Mat3 a, b, c;
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) {
            a(i, j) = float(i + 3 * j);
            b(i, j) = float(i * j - 2);
        }
    // The entries are small whole numbers, exact in float, so strict equality holds: c(1, 1) = 4 *
    // -1 + 7 * 0 + 10 * 1 = 6.
    MMIP3(a, b, c);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            float s = 0;
            for (int k = 1; k <= 3; ++k) s += float(i + 3 * k) * float(k * j - 2);
            EXPECT_EQ(c(i, j), s);
        }
    // a is not symmetric (a(1, 2) = 7, a(2, 1) = 5), so a plain copy would fail.
    TRANS3(a, c);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(c(i, j), a(j, i));
}
