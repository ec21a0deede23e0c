#pragma once
// Rotations from Euler angles and small 3x3 tensor helpers.  A 3x3 matrix is
// nine reals stored by columns: M(i, j), row i and column j counted from 1.
// Angles are in radians; all arithmetic is single precision.  Output matrices
// must be other arrays than the inputs.
#include "runtime/farray.h"
#include "runtime/real.h"

using Mat3 = Arr2<real, 3, 3>;

// R = Rz(A)·Rx(B)·Rz(G): active rotations, z-x-z convention.
void EUL2MAT(real A, real B, real G, Mat3& R);

// R = Rz(A)·Ry(B)·Rz(G), z-y-z convention, computed as EUL2MAT(A + pi/2, B, G - pi/2).
void E2MZIM(real A, real B, real G, Mat3& R);

// M = identity.
void MIDENT3(Mat3& M);

// C = A·B.
void MMIP3(const Mat3& A, const Mat3& B, Mat3& C);

// B = transpose of A.
void TRANS3(const Mat3& A, Mat3& B);

// T = R·D·Rᵀ: the tensor D of a principal-axis frame expressed in the frame
// whose axes are the columns of R.
void STRNF3(const Mat3& R, const Mat3& D, Mat3& T);
