#pragma once
// Levenberg-Marquardt trial step of the bounded least-squares iteration.
#include "Lib1Dir/ivset.h"

// Levenberg-Marquardt step of scaled length about V(TRRAD) from the compact
// upper-triangular factor RFAC of the column-permuted Jacobian (order QRPERM)
// and QTRES = Q'r, by a Hebden-More iteration on the Marquardt parameter.
// D, G in variable order; RNKCOD 0 full rank, else |RNKCOD|-1 leading
// components of Q'r count and no Gauss-Newton step is tried.  KHEB in:
// negative fresh start, 0 or above restart from the saved bounds; out: the
// number of Hebden passes (0 = Gauss-Newton step).  STEP out (variable order).
// WKLM (P(P+5)/2 + 4) is kept between calls.  Writes V(SGNORM), V(STPNRM),
// V(NWTNRM), V(GTSTP), V(STPARM), V(NWTRED), V(PRDRED), V(TRRAD0).
void L7MST(RVec D, RVec G, int RNKCOD, IVec QRPERM, int& KHEB, int P, RVec QTRES, RVec RFAC,
           RVec STEP, RVec V, RVec WKLM);

// The step of L7MST made to respect the bounds B (2 x P): repeated on the free
// variables (the first NFVAR of QRPERM), cut by S7BQN at the first bound, the
// held variable's column moved to the end of RFAC (and QTRES), until done.
// STEP is P x 3 (column 1 the step; 2 and 3 work).  KHEB and NFPREV are kept
// by the caller between calls (KHEB < 0 for a new factor).  X = X0 + step.
void L7MSB(FView2<real> B, RVec D, RVec G, int RNKCOD, IVec QRPERM, IVec FRPERM, IVec SHFLOG,
           int& KHEB, RVec LFAC, int LV, int P, int& NFPREV, int NFVAR, RVec QTRES, RVec RFAC,
           FView2<real> STEP, RVec SCLPRM, RVec GRDPRM, RVec V, RVec W, RVec WKLM, RVec X, RVec X0);
