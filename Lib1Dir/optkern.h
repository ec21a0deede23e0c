#pragma once
// Vector, permutation and packed-matrix kernels of the optimizer library.
//
// Storage forms:
//  - packed lower triangle by rows: element (i,j), j <= i, at i(i-1)/2 + j;
//    also used for symmetric matrices (only the lower triangle is kept);
//  - upper triangle compact by columns: element (i,j), i <= j, at j(j-1)/2 + i,
//    which is the same memory as the transpose packed by rows (the triangular
//    kernels applied to it work with L = R');
//  - permutation vectors IP(1..n): applying IP to x gives x_new(i) = x_old(IP(i)).
// All reals are 32-bit, all indices count from 1, nothing is allocated.  "In
// place" means the output may share storage with the input named.
#include "runtime/farray.h"
#include "runtime/real.h"

using RVec = FView1<real>;
using IVec = FView1<int4>;

// View of n elements of v starting at position loc (an empty view when n <= 0).
inline RVec vsub(RVec v, int loc, int n) {
    if (n <= 0) return RVec(v.data(), 0);
    (void)v(loc + n - 1);  // range check in checked builds
    return RVec(&v(loc), n);
}
inline IVec isub(IVec v, int loc, int n) {
    if (n <= 0) return IVec(v.data(), 0);
    (void)v(loc + n - 1);
    return IVec(&v(loc), n);
}

// X = diag(Y)^K * Z for packed lower-triangular Z (K < 0 divides row i by
// Y(i), otherwise multiplies); in place with Z.
void D7MLP(int N, RVec X, RVec Y, RVec Z, int K);
// Inner product X'Y; terms that would underflow are skipped.  0 for P <= 0.
real D7TPR(int P, RVec X, RVec Y);
// Applies the reflection (X,Y,Z) to N pairs: t = A(i)X + B(i)Y, A(i) += t, B(i) += tZ.
void H2RFA(int N, RVec A, RVec B, real X, real Y, real Z);
// Reflection I + (1,Z)'(X,Y) that sends (A,B)' to (c,0)'; returns c.
real H2RFG(real A, real B, real& X, real& Y, real& Z);
void I7COPY(int N, IVec Y, IVec X);  // Y = X
void I7PNVR(int N, IVec X, IVec Y);  // X = inverse of the permutation Y
// For K < N: X(K..N) shifted left circularly by one (X(K) moves to X(N)).
void I7SHFT(int N, int K, IVec X);
void L7ITV(int N, RVec X, RVec L, RVec Y);  // solves L'x = y; in place
void L7IVM(int N, RVec X, RVec L, RVec Y);  // solves L x = y; in place
void L7SQR(int N, RVec A, RVec L);          // A = lower triangle of L L'; in place
// Rows N1..N of the Cholesky factor L of packed symmetric A (rows before N1
// already hold the factor).  KFAIL = 0, or the failing row, whose non-positive
// pivot is left in L(KFAIL,KFAIL).  L may overwrite A.
void L7SRT(int N1, int N, RVec L, RVec A, int& KFAIL);
// Estimate of the smallest singular value of lower-triangular L; X gets a unit
// vector and Y the solution of L Y = X.
real L7SVN(int P, RVec L, RVec X, RVec Y);
void L7TVM(int N, RVec X, RVec L, RVec Y);  // x = L'y; in place
void L7VML(int N, RVec X, RVec L, RVec Y);  // x = L y; in place
// Moves column K of the compact upper-triangular R to column P and restores
// the triangle by reflections, applied also to QTRES when UPDQ.  W: P reals.
void Q7RSH(int K, int P, bool UPDQ, RVec QTRES, RVec R, RVec W);
// y = R'x for R with diagonal D and strict upper triangle in U (N x P);
// components min(N,P) down to 1 are formed; in place.
void R7TVM(int N, int P, RVec Y, RVec D, FView2<real> U, RVec X);
// Relative distance max|D(i)(X(i)-X0(i))| / max D(i)(|X(i)|+|X0(i)|), 0 when
// the denominator is not positive.
real RLDST(int P, RVec D, RVec X, RVec X0);
// X = diag(Z)^K Y diag(Z)^K for packed symmetric Y (K < 0 divides); in place.
void S7DMP(int N, RVec X, RVec Y, RVec Z, int K);
// H_new(i,j) = H_old(IP(i),IP(j)) for packed symmetric H.  IP unchanged on exit.
void S7IPR(int P, IVec IP, RVec H);
// Symmetric secant update of packed A with step S and image Y; U and W work
// (W keeps the scaled update direction); WSC out.
void S7LUP(RVec A, real CMIN, int P, real SZ, RVec S, RVec U, RVec W, RVec WCH, real& WSC, RVec Y);
void S7LVM(int P, RVec Y, RVec S, RVec X);          // y = S x, S packed symmetric
void V2AXY(int P, RVec W, real A, RVec X, RVec Y);  // w = a x + y; in place
real V2NRM(int P, RVec X);                          // 2-norm without overflow
void V7CPY(int P, RVec Y, RVec X);                  // Y = X
void V7IPR(int N, IVec IP, RVec X);                 // x_new(i) = x_old(IP(i)); in place
void V7SCL(int N, RVec X, real A, RVec Y);          // x = a y
void V7SCP(int P, RVec Y, real S);                  // Y(i) = s
void V7SHF(int N, int K, RVec X);                   // as I7SHFT for reals
// X = Y*Z componentwise when K >= 0, X = Y/Z when K < 0; in place.
void V7VMP(int N, RVec X, RVec Y, RVec Z, int K);
