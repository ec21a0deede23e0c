#pragma once
// STOPX: the interrupt hook of the optimizers.  G7ITB and RMNGB ask it once
// per iteration, before a trial step; true ends the run with code 11 at the
// best point found.  IDUMMY is not used.  STOPX answers through the hook the
// program installs at start-up (optSetInterruptHook; the fit engine's
// fitInterruptRequested, fitting/calopt.h); without one it answers false.
bool STOPX(int& IDUMMY);

// Installs the question STOPX asks (nullptr: never interrupt).
using OptInterruptHook = bool (*)();
void optSetInterruptHook(OptInterruptHook hook);
