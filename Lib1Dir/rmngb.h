#pragma once
// Iteration of the bounded general minimiser (reverse communication).
#include "Lib1Dir/ivset.h"

// Trust-region quasi-Newton iteration on a Cholesky factor of the Hessian
// approximation, with double-dogleg steps, step assessment and BFGS updates,
// restricted to the box B(1,i) <= X(i) <= B(2,i) by an active set.  B (2 x N)
// bounds, D (N) scale vector, FX the function value at X (read when IV(1) = 1
// on entry), G (N) the gradient at X (read when IV(1) = 2 on entry), X (N).
// Returns IV(1) = 1 (evaluate f at X, projected into the box), 2 (gradient at
// X) or a final code; polls the interrupt hook STOPX before every trial step.
void RMNGB(FView2<real> B, RVec D, real FX, RVec G, IVec IV, int LIV, int LV, int N, RVec V,
           RVec X);
