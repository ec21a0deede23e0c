#pragma once
// Trust-region step of the bounded least-squares iteration for the augmented
// model (Hessian J'J + S, not necessarily positive definite).
#include "Lib1Dir/ivset.h"

// Step s = -(H + alpha D^2)^-1 g of scaled length about V(TRRAD), by a
// Hebden-More iteration on the shift alpha with Cholesky factorisations,
// Gerschgorin bounds and a special case for a (nearly) singular shifted
// matrix.  DGS = D^-1 g, DHD = D^-1 H D^-1 (packed lower; its diagonal is used
// as work and restored).  KHEB in: negative fresh start, else restart; out:
// number of passes (0 = Newton step).  LFAC out: factor of DHD + alpha I.
// STEP out: the unscaled step.  WKQT (4P + 7) kept between calls.
void G7QTS(RVec D, RVec DGS, RVec DHD, int& KHEB, RVec LFAC, int P, RVec STEP, RVec V, RVec WKQT);

// G7QTS made to respect the bounds B (2 x P) through S7BQN, on the free
// variables (first NFVAR of QRPERM), repeated on the smaller free set with the
// radius left.  DHD is the scaled Hessian in the order of QRPERM; STEP is P x 2;
// W (4P + 7) serves as G7QTS's work array and as S7BQN's work vector.
void G7QSB(FView2<real> B, RVec D, RVec DHD, RVec G, IVec QRPERM, IVec FRPERM, IVec SHFLOG,
           int& KHEB, RVec LFAC, int LV, int P, int& NFPREV, int NFVAR, FView2<real> STEP,
           RVec SCLPRM, RVec GRDPRM, RVec V, RVec W, RVec X, RVec X0);
