#pragma once
// LMDIF1: nonlinear least squares (Levenberg-Marquardt with a forward-
// difference Jacobian) on the program's 32-bit arrays, computed by cminpack's
// double-precision routines.
//
// Conversion happens at the boundary only: the trial points are rounded to
// float for FCN, FCN's float residuals are widened to double, and the final
// point and residuals are rounded back into X and FVEC.  The difference step
// of the Jacobian is sqrt(float epsilon) relative to |x| (a double-sized
// step would vanish when the point is rounded to float).  Where the caller
// gives SCALE, the step has a floor of sqrt(float epsilon) times the
// variable's scale (the Jacobian is then formed here and handed to
// cminpack's lmder; without SCALE cminpack's lmdif forms it): without the
// floor a variable near 0 gets a step too small to change the residuals,
// its Jacobian column is noise and the run stalls there.  The other
// settings are
// LMDIF1's: FTOL = XTOL = TOL, GTOL = 0, at most 200 (N + 1) evaluations,
// automatic scaling, initial step factor 100.
//
// The routine keeps no state of its own between or during calls: each call
// carries its context on its own stack, so FCN may call LMDIF1 again (the
// nested fit levels do).  The double working storage is carved out of the
// caller's WA when WA is long enough to hold it, which it is whenever
// LWA >= 2 (M N + 6 N + 2 M) + 1 (the fit's fixed WA of 4,138,272 reals
// holds it up to M N of about two million, e.g. 6144 residuals and 334
// variables); otherwise the call takes it from the heap for its duration.
// That is the one allocation here, reached only by very large problems,
// where it costs less than a single Jacobian.
//
// A residual that FCN returns as NaN or infinite counts as a failed
// evaluation: the optimizer sees 1e30 in its place, so a trial step that
// lands there is rejected and shortened, and a difference step of the
// Jacobian that reaches it yields a steep but finite slope instead of
// poisoning the whole Jacobian (in FVEC at return such a residual reads 1e30).

#include <vector>

#include "runtime/real.h"

// The residual routine: computes FVEC(1..M) at X(1..N).  IFLAG comes in
// positive (1 for a plain evaluation, 2 inside the Jacobian); setting it
// negative ends LMDIF1, which then returns that value in INFO.  X points at
// the caller's X array of LMDIF1, which holds the trial point during the
// run; FVEC at the caller's FVEC.
using Lmdif1Fcn = void (*)(int M, int N, real* X, real* FVEC, int& IFLAG);

// LMDIF1(FCN, M, N, X, FVEC, TOL, INFO, IWA, WA, LWA)
//   M        number of residuals, N number of variables (N <= M).
//   X(N)     in: start point; out: the final estimate.
//   FVEC(M)  out: the residuals at the final X.
//   TOL      relative tolerance of the sum of squares and of X (>= 0).
//   INFO     out: 0 improper input (N <= 0, M < N, TOL < 0, LWA too short;
//            nothing is evaluated and X is left alone); 1 sum of squares
//            within TOL; 2 X within TOL; 3 both; 4 FVEC orthogonal to the
//            Jacobian's columns; 5 200 (N + 1) evaluations used; 6, 7 TOL too
//            small for further progress; negative: the IFLAG that FCN set.
//   IWA(N)   integer work; WA(LWA) real work, LWA >= M N + 5 N + M.
//   SCALE(N) optional: the typical size of each variable (e.g. its bound
//            span); entries that are not positive, or above 1e4
//            max(unit, |x|) (an open bound), give no floor.
//   LAST     optional (with SCALE): the last Jacobian formed, handed over
//            for a check of the end (see Lmdif1Columns).
//   UNIT(N)  optional (with SCALE): each variable's unit (a variable that
//            stands for a value times a scale has the unit one over the
//            scale), else 1: what an open bound is measured against, and
//            the step of a variable at 0 with no floor is sqrt(float
//            epsilon) times it.
struct Lmdif1Columns;
void LMDIF1(Lmdif1Fcn FCN, int M, int N, real* X, real* FVEC, real TOL, int& INFO, int* IWA,
            real* WA, int LWA, const real* SCALE = nullptr, Lmdif1Columns* LAST = nullptr,
            const real* UNIT = nullptr);

// The last forward-difference Jacobian an LMDIF1 run with SCALE formed: its
// point X (as FCN saw it), the residuals R there, and per variable the step H
// and the norm CN of the column (-1 for a column not formed, the run having
// ended in it, or one that met a residual that was not finite).  Empty where
// no Jacobian was formed.
struct Lmdif1Columns {
    std::vector<real> x, r;
    std::vector<double> h, cn;
};
