#pragma once
// The Analysis commands: Flash, line subtraction, spectrum subtraction and
// the fit, with their preconditions (data loaded, parameters loaded, spectra
// chosen for the fit table) supplied through the matching commands.
#include "runtime/real.h"

// ANALYZE(IOPT): 1 Flash, 2 LSub, 3 SSub, 4 Do Fit; another IOPT shows
// "Internal Error! Bad argument to ANALYZE".  A missing precondition is told
// on the message row and the command that supplies it runs (Data Load,
// parameter load, Pick Data); when it supplies nothing the command ends.
// Data Load and parameter load are FILES(1) and FILES(5), the explorer
// FLASHER, the fit DOFIT(1).
void ANALYZE(int4 IOPT);
