#pragma once
// The model curves of the Flash explorer: the current parameter set with one
// entry of PARVEC set to one value or stepped over its bound range.
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

// CALSER: NSER curves (1: one curve at VAL; more: XLOW .. XUPP in equal
// steps, both ends included) of the entry ISEL of PARVEC, labelled NAME, of
// kind KIND and identifier ID.  The area fractions and baselines are taken as
// they stand (their constraint codes are set to 0 for the computation and put
// back after it; every baseline then is free at its own position).  The
// values of PARVEC go into the working tables (GETVC2, baselines from the
// plotted scale), and the model levels are recomputed from LEVEL (the lowest
// kind changed since the last computation, 99999 for none) upward; in a
// series LEVEL becomes KIND.  Curve k goes into list slot NSPEC + k (never
// beyond 128) as a fit result ("<name>=<value>", chi-squared in comment 1);
// FLSTAT's FLLAST, FLPVAL, FLPIDX follow.  IERR 0, or the status of the
// failing constraint resolution or model set-up; curves stored before a
// failure stay.  Keys typed during the computation are discarded.
void CALSER(int NSER, FTextRef NAME, real VAL, real XLOW, real XUPP, int KIND, int ID, int ISEL,
            int& LEVEL, int& IERR);
