#pragma once
// Closed-form eigen-system of the traceless Hermitian 4x4 excited-state
// matrix of 57Fe given by its ten coefficients (see XN57E in physics/mo57.h).
// In the basis m = +3/2, +1/2, -1/2, -3/2 the lower triangle is
//   H11 = c1 + 3c2, H22 = -c1 + c2, H33 = -c1 - c2, H44 = c1 - 3c2,
//   H21 = (c3 + c4) + i(c5 + c6), H31 = H42 = c9 + i c10, H41 = 0,
//   H32 = c7 + i c8, H43 = (c4 - c3) + i(c6 - c5).
// No iteration: the characteristic quartic is solved by Ferrari's method and
// each vector comes from cofactors of H - λ.
#include "runtime/farray.h"
#include "runtime/real.h"

using Coef10 = Arr1<real, 10>;
using Vec4 = Arr1<real, 4>;
using CMat4 = Arr2<cplx, 4, 4>;

// EV: the four eigenvalues (mm/s) of the matrix of C, in POLY4's order (not sorted).
void EIGVAL4(const Coef10& C, Vec4& EV);

// The four real roots of x^4 + P x^2 + Q x + R, each refined by one Newton
// step, in the order h+a, h-a, b-h, -h-b (two pairs, each descending).
void POLY4(real P, real Q, real R, Vec4& X);

// The largest real root of y^3 + A y^2 + B y + C3 (three real roots assumed),
// refined by one Newton step.
real CUBIC(real A, real B, real C3);

// Z: unit eigenvectors by columns, column L for EV(L), second component real.
// IERR 0 success; 12, 13, 14, 23, 24, 34 when that pair of eigenvalues is closer
// than 0.0001 (Z untouched); L = 1..4 when the vector of EV(L) vanishes (norm
// at most 0.0001; columns before L written).  Non-finite eigenvalues or
// vectors are reported the same way, so the caller can fall back on the
// iterative solver.
void EIGVEC4(const Coef10& C, const Vec4& EV, CMat4& Z, int4& IERR);
