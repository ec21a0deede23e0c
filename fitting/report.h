#pragma once
// Progress panel of a running fit, at the right edge of the text screen.
#include "runtime/real.h"

// REPORT: LEVEL 1 (global) or 2 (local): the pass line (FITCTL 13 / 9), the
// level's block (evaluation count ITER, its limit FITCTL 4/5, the best RBEST
// and latest RLAST reduced chi-squared) with the level's title bright; the
// level's model curves when IREPLT(LEVEL) is set; one key poll, a key opening
// the in-fit menu REPMNU (whose Abort sets FITSTA 3) - no key, mouse and
// window events are taken and ignored; then "Calculating..." on the message
// row.  LEVEL 3 and above: nothing.
void REPORT(int LEVEL, int ITER, real RBEST, real RLAST);

// Degrees of freedom of the reduced chi-squared: M minus the free counts of
// the classes whose bit (c - 1) is set in CLASSES; below 1 it is taken as 1.
real reducedDof(int M, unsigned CLASSES);
