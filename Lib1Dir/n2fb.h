#pragma once
// Bounded nonlinear least squares driven by residual values only.
#include "Lib1Dir/ivset.h"

// The caller's residual routine: R(1..N) = r(X) for the P components of X,
// which it must not change.  NF arrives as the evaluation number; setting
// NF <= 0 declares that r cannot be computed at X.
using OptCalcr = void (*)(int N, int P, RVec X, int& NF, RVec R, IVec UIPARM, RVec URPARM,
                          void* UFPARM);

// Minimises F(x) = 1/2 sum r_i(x)^2 over the box B(1,k) <= X(k) <= B(2,k)
// (B is 2 x P; equal bounds fix a component); the Jacobian is formed by finite
// differences.  IV (LIV >= 82 + 4P) and V (LV >= 105 + 2P^2 + 21P + N(P+2))
// prepared by IVSET with kind 1 (or IV(1) = 0).  Returns with a final code in
// IV(1) (3..11 convergence or limits, 15/16 arrays too short, 63 r not
// computable at the start, 65 a Jacobian column not computable, 66 N or P
// below 1, 82 bounds reversed, ...), X the final iterate and V(FVAL) its F.
// Residuals that are not finite count as an evaluation that failed.
// SPAN, where given, holds each component's scale for its first scale D in
// place of its bound span (a box far wider than the variable's scale).
// UNIT, where given, holds each component's unit (a variable that stands
// for a value times a scale has the unit one over the scale), else 1: the
// first scale where the span gives none, and the size against which a span
// counts as an open bound (above 1e4 max(unit, |x|)).
void N2FB(int N, int P, RVec X, FView2<real> B, OptCalcr CALCR, IVec IV, int LIV, int LV, RVec V,
          IVec UIPARM, RVec URPARM, void* UFPARM, const real* SPAN = nullptr,
          const real* UNIT = nullptr);

// Reverse-communication layer under N2FB: turns residual vectors into F and
// Jacobians (in DR, N x P with leading dimension ND) into the packed QR factor,
// keeps residual copies (R, RD) for the secant term and updates D.  Only the
// one-block form ND >= N is provided (N1 = 1, N2 = N); ND < N gives 66.
void RN2GB(FView2<real> B, RVec D, FView2<real> DR, IVec IV, int LIV, int LV, int N, int ND,
           int& N1, int& N2, int P, RVec R, RVec RD, RVec V, RVec X);

// Scale update from the NN Jacobian rows just received (column maxima, the
// diagonal of S, the tolerances JTOL and V(DFAC)).
void D7UPD(RVec D, FView2<real> DR, IVec IV, int LIV, int LV, int N, int ND, int NN, int N2, int P,
           RVec V);

// Adds the N rows of W (leading dimension NN, P columns), with residual
// components Y, to the compact upper-triangular factor RMAT and, when QTRSET,
// to QTR, by Householder reflections.  W and Y are overwritten (W keeps the
// reflection vectors).
void Q7RAD(int N, int NN, int P, RVec QTR, bool QTRSET, RVec RMAT, FView2<real> W, RVec Y);

// Applies to R(1..N) the first P reflections kept in the columns of J, or
// only the first |IERR| - 1 when IERR is not 0.
void Q7APL(int NN, int N, int P, FView2<real> J, RVec R, int IERR);

// Y = J'r for the Jacobian J whose QR factorisation Q7RAD left in DR (N x P,
// leading dimension N: reflection vectors and the strict upper triangle of R)
// and DIAG (the diagonal of R), for the residual vector RD, which is
// overwritten with Q'r.  Columns that Q7RAD skipped (DIAG 0, no row used up)
// are accounted for: the reflection of a later column then starts higher up.
void optJacTRes(int N, int P, FView2<real> DR, RVec DIAG, RVec RD, RVec Y);
