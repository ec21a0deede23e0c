#pragma once
// Bounded Newton step of the least-squares step routines.
#include "Lib1Dir/ivset.h"

// Turns the model step STEP (free positions 1..NFVAR of QRPERM) into a step
// inside the box: takes the largest feasible fraction, holds the variable that
// stops it (moving it behind the free ones in QRPERM, LFAC, GRDPRM, ACCSTP),
// re-solves the model on the remaining free variables and repeats.  KBND in:
// negative on the first call of a trial step (clears ACCSTP); out: 1 finished,
// 0 the caller must recompute the model step on the reduced set with the
// radius not yet used.  ACCSTP accumulated scaled step, FRPERM the permutation
// applied to the free list, SHFLOG(k) = j when free position j moved to k,
// NSHIFT the number of moves; STEP out is the whole unscaled step, X = X0 +
// STEP (held variables pushed just past their bound).  W work of P.  Writes
// V(STPNRM) and V(PRDRED).
void S7BQN(FView2<real> B, RVec D, RVec ACCSTP, IVec QRPERM, IVec FRPERM, IVec SHFLOG, int& KBND,
           RVec LFAC, int LV, int& NSHIFT, int P, int& NFVAR, RVec STEP, RVec SCLPRM, RVec GRDPRM,
           RVec V, RVec W, RVec X, RVec X0);
