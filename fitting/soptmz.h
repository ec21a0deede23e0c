#pragma once
// The program's own bounded downhill simplex (optimizer method 1).
#include "runtime/farray.h"
#include "runtime/real.h"

// The objective as the simplex calls it: F at the point X(1..N); XU, XL are
// the bounds, handed on unchanged.
using SimplexFn = void (*)(FView1<real> X, int N, FView1<const real> XU, FView1<const real> XL,
                           real& F);

// SOPTMZ: minimises FUNC from the start point X (not modified) over N <= 672
// variables, starting from a simplex laid 30 % of the way towards the bounds.
// Stops on collapse of the simplex (every coordinate's spread within 0.002 of
// its bound interval), a stall (no 1 % improvement in 10 N evaluations), the
// evaluation count exceeding MAXIT (message, checked at the end of an
// iteration) or FITSTA >= 2 after any evaluation; while FITSTA is 1 every
// reflected point is accepted.  XOUT, F: the best vertex and its value.
// N > 672: "Too many variables to optimize!  Aborting.", FITSTA := 4, F = 1e38,
// no evaluation.  MAXIT <= 0: one evaluation at X.  A value that is not
// finite is a failed evaluation and ranks as the worst possible.
// Calls nest (one per fit level, three at most); each keeps its own simplex.
void SOPTMZ(FView1<const real> XU, FView1<const real> XL, FView1<const real> X, FView1<real> XOUT,
            int N, SimplexFn FUNC, real& F, int MAXIT);
