#pragma once
// The program's own bounded downhill simplex (optimizer method 1).
#include <algorithm>
#include <cmath>

#include "runtime/farray.h"
#include "runtime/real.h"

// The objective as the simplex calls it: F at the point X(1..N); XU, XL are
// the bounds, handed on unchanged.
using SimplexFn = void (*)(FView1<real> X, int N, FView1<const real> XU, FView1<const real> XL,
                           real& F);

// A bound interval more than 1e4 times a variable's own size max(UNIT, |X|)
// is an open bound (a box of a million spans set to mean "free"), not the
// variable's scale: steps and scales measured against it would leap
// thousands of spans.  The size stands in its place.
inline bool openBound(real span, real unit, real x) {
    return span > 1.0e4f * std::max(unit, std::abs(x));
}

// SOPTMZ: minimises FUNC from the start point X (not modified) over N <= 672
// variables.  A run starts from a simplex of X and, for each coordinate, X
// with that coordinate alone moved 30 % of the way towards its farther bound
// (never flat in a coordinate whose bounds are apart).  A run ends on
// collapse of the simplex (every coordinate's spread within 0.002 of its
// bound interval), a stall (no 1 % improvement in 10 N evaluations), the
// evaluation count exceeding MAXIT (message, checked at the end of an
// iteration) or FITSTA >= 2 after any evaluation; while FITSTA is 1 every
// reflected point is accepted.  After a run that collapsed or stalled, a new
// run starts from the best point so far with steps of twice the last run's
// final spread per coordinate (at least 1 % of the bound interval, at most
// the first run's step; a step whose vertex lies more than 4
// simplexRestartRise above the start point is cut towards that rise), until
// two runs in a row (the second with its steps the other way) gain no more
// than simplexRestartGain of chi-squared; MAXIT counts the evaluations of
// all runs.  XOUT, F: the best point and its value; soptmzLastEnd() says whether
// the evaluation limit stopped the search while it still gained.
// N > 672: "Too many variables to optimize!  Aborting.", FITSTA := 4, F = 1e38,
// no evaluation.  MAXIT <= 0: one evaluation at X (with free variables that
// is the limit stopping the search).  A value that is not finite is a failed
// evaluation and ranks as the worst possible.
// Calls nest (one per fit level, three at most); each keeps its own simplex.
// A coordinate's bound interval stands in these rules for its scale only
// where it is at most 1e4 times the variable's own size max(unit, |x|) at
// X (UNIT: each variable's working unit, else 1); a wider one is an open
// bound, and the size takes its place (the first step is then 30 % of the
// size towards the farther bound).
void SOPTMZ(FView1<const real> XU, FView1<const real> XL, FView1<const real> X, FView1<real> XOUT,
            int N, SimplexFn FUNC, real& F, int MAXIT, const real* UNIT = nullptr);

// How the last SOPTMZ call ended: at a point a further run did not improve,
// or stopped by the evaluation limit while its runs still gained.
enum class SimplexEnd { kMinimum, kLimit };
SimplexEnd soptmzLastEnd();

// The gain of chi-squared F that a further run must exceed: 0.01 + 1e-5 |F|.
real simplexRestartGain(real F);
// The rise of chi-squared F along a restart's start step that the step is
// fitted to: 100 simplexRestartGain(F), about one unit near a good minimum.
real simplexRestartRise(real F);
