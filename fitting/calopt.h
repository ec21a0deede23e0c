#pragma once
// Optimizer dispatch of the fit engine.  For now this holds only the
// interrupt hook that the optimizer library polls.

// True when the fit status word FITSTA.FITSTA is above 0 (a level's evaluation
// limit, an abort requested from the in-fit menu, or an error).  IDUMMY is
// not used.  The one place where the optimizers' stop request is read.
bool STOPX(int& IDUMMY);
