#pragma once
// Kernels of XCHN (physics/xchn.h): XCH on 4 matrices (plain SSE), 8
// matrices (AVX2) or 16 matrices (AVX-512F) in vector lanes, the last two
// taken only where the processor has them.
// Lane n reads AR[n], AI[n] (LD, N; lower triangle with diagonal) and, unless
// IERR[n] comes back non-zero (the iteration failed: nothing of that lane is
// written), writes W[n] (N), ZR[n], ZI[n] (LD, N) as XCH does.
#include "runtime/real.h"

void xchnKernel4(int N, int LD, const real* const* AR, const real* const* AI, real* const* W,
                 real* const* ZR, real* const* ZI, int* IERR);
void xchnKernel8(int N, int LD, const real* const* AR, const real* const* AI, real* const* W,
                 real* const* ZR, real* const* ZI, int* IERR);
void xchnKernel16(int N, int LD, const real* const* AR, const real* const* AI, real* const* W,
                  real* const* ZR, real* const* ZI, int* IERR);
