#pragma once
// Check of the optimizer library's arrays and settings, run by both drivers at
// every call that brings no function or gradient value.
#include <cstdio>

#include "Lib1Dir/ivset.h"

// ALG the kind the driver runs (2 minimiser, 1 least squares), D the scale
// vector (N), N the number of variables.  Sizes the arrays on a fresh start
// (IV(1) 12 or 13: IVUSED, VUSED, IVFREE, VFREE, after the driver has added its
// storage to IVSHRT and VSHRT), refuses bad input with a code in IV(1) (15, 16,
// 17, 18, 19..50, 51, 67, 80, 81), checks every tunable V value against its
// bounds, and lists nondefault values when IV(PUNIT) is not 0.
void PARCK(int ALG, RVec D, IVec IV, int LIV, int LV, int N, RVec V);

// Output stream of a print unit of the library (nullptr for unit 0).
std::FILE* optPrintStream(int unit);
// Fortran-style Ew.d text of x (mantissa 0.d...d), right-justified in w columns.
void optFmtE(char* out, int w, int d, real x);
