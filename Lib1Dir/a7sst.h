#pragma once
// Step assessment and trust radius, shared by the bounded minimiser and the
// bounded least-squares iteration.
#include "Lib1Dir/ivset.h"

// Judges the trial step whose function value is in V(FVAL) (or, with code 6,
// a step only computed), against the prediction V(PRDRED), and runs the
// convergence tests.  Reads and writes IV and V only; never touches X.
// On entry IV(ASTCOD) is 3 or 4 for the first trial of an iteration and is
// otherwise unchanged since the last return.  Out: IV(ASTCOD) 1 smaller step /
// other model, 2 other model or accept, 3 accept (radius by the driver's
// gradient tests), 4 accept (V(RADMUL) set), 5 recompute with the new radius,
// 6 compute a step of length V(LMAXS) and call again unevaluated, 7..12
// X-, relative function, both, absolute function, singular, false
// convergence, 13 bad incoming code.  IV(RESTX): 0 nothing, 1 restore X0,
// 2 save X as the last good point, 3 restore the last good point.
void A7SST(IVec IV, int LIV, int LV, RVec V);
