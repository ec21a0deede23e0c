#pragma once
// Double-dogleg trust-region step of the bounded minimiser, bent at the bounds.
#include "Lib1Dir/ivset.h"

// One double-dogleg step on N free variables from DIG = D^-2 g, the Newton
// step NWTSTP = H^-1 g and V(SGNORM), V(NWTNRM), V(NWTRED), V(TRRAD), V(BIAS),
// V(GHINRM).  STEP (unscaled) = V(GRDMUL) DIG + V(NWTMUL) NWTSTP; sets
// V(STPNRM), V(GTSTP), V(PRDRED), V(STPARM) (0 full Newton, 0..1 shortened
// Newton, 1..2 dogleg, above 2 shortened Cauchy step).
void D7DOG(RVec DIG, int LV, int N, RVec NWTSTP, RVec STEP, RVec V);

// Piecewise feasible double-dogleg step on the PC free variables of the
// permutation IPIV (free first; variables held during the step move behind
// the free ones, L is re-triangularised to match).  B (2 x N) bounds, D scale,
// G gradient (caller's order), KA the step state (-1 at an iteration's first
// call), X0 the iteration's start point.  Out: STEP (caller's order; held
// variables pushed just past their bound), V(STPNRM), V(GTSTP), V(PRDRED),
// V(STPARM), V(NWTNRM), V(NWTRED).  DIG, DST, NWTST, TD, TG, W are work
// vectors of N.
void D7DGB(FView2<real> B, RVec D, RVec DIG, RVec DST, RVec G, IVec IPIV, int& KA, RVec L, int LV,
           int N, int PC, RVec NWTST, RVec STEP, RVec TD, RVec TG, RVec V, RVec W, RVec X0);
