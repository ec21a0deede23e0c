#pragma once
// STOPX: the interrupt hook of the optimizers.  G7ITB and RMNGB ask it once
// per iteration, before a trial step; true ends the run with code 11 at the
// best point found.  IDUMMY is not used.  The library only declares it: the
// program that calls the optimizers defines it (the fit engine, in
// fitting/calopt.cpp, answers from the fit status word).
bool STOPX(int& IDUMMY);
