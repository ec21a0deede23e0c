#pragma once
// Finite-difference Hessian of the least-squares objective, by reverse
// communication.
#include "Lib1Dir/ivset.h"

// Builds the packed Hessian at V(|IV(HLOC)|) at the base point X, from
// gradient differences when IV(COVASK) >= 0 or from function differences
// otherwise; components with B(1,i) >= B(2,i) are skipped (their rows stay 0).
// FDHCOD out: 1 evaluate f at X and call again (value in V(FVAL)), 2 evaluate
// the gradient at X into G and call again, 3 finished (IV(FDHST) = the
// Hessian's location, or -2 when no admissible step or a failed evaluation),
// 4 nothing to do.  At the end X, V(FVAL) and (gradient kind) G and IV(NFGEV)
// are as at the start.
void F7DHB(FView2<real> B, RVec D, RVec G, int& FDHCOD, IVec IV, int LIV, int LV, int P, RVec V,
           RVec X);
