/*
 * Builds rotation matrices from Euler angles and applies them to 3x3 tensors. STRNF3 chains the
 * transpose and product helpers, which write their output while still reading the inputs, so the
 * arrays must not overlap.
 */
#include "physics/eul2mat.h"

#include <cmath>

void EUL2MAT(real A, real B, real G, Mat3& R) {
    const real ca = std::cos(A), sa = std::sin(A);
    const real cb = std::cos(B), sb = std::sin(B);
    const real cg = std::cos(G), sg = std::sin(G);
    R(1, 1) = ca * cg - sa * cb * sg;
    R(1, 2) = -ca * sg - sa * cb * cg;
    R(1, 3) = sa * sb;
    R(2, 1) = ca * cb * sg + sa * cg;
    R(2, 2) = ca * cb * cg - sa * sg;
    R(2, 3) = -ca * sb;
    R(3, 1) = sb * sg;
    R(3, 2) = sb * cg;
    R(3, 3) = cb;
}

void E2MZIM(real A, real B, real G, Mat3& R) {
    constexpr real kHalfPi = 1.5707964f;
    // Ry(B) equals Rz(pi/2)·Rx(B)·Rz(-pi/2); the two quarter turns merge into the outer z
    // rotations.
    EUL2MAT(A + kHalfPi, B, G - kHalfPi, R);
}

void MIDENT3(Mat3& M) {
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) M(i, j) = (i == j) ? 1.0f : 0.0f;
}

void MMIP3(const Mat3& A, const Mat3& B, Mat3& C) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            real s = 0.0f;
            for (int k = 1; k <= 3; ++k) s += A(i, k) * B(k, j);
            C(i, j) = s;
        }
}

void TRANS3(const Mat3& A, Mat3& B) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) B(i, j) = A(j, i);
}

void STRNF3(const Mat3& R, const Mat3& D, Mat3& T) {
    static Mat3 w;  // scratch of one call
    // T first holds Rᵀ; the last product may overwrite it because w already contains D·Rᵀ.
    TRANS3(R, T);
    MMIP3(D, T, w);
    MMIP3(R, w, T);
}
