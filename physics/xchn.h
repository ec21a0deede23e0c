#pragma once
// XCH (physics/xch.h) on up to kXchLanes matrices of the same order at once,
// one matrix per vector lane.  Every lane does the operations of XCH in
// their order, so each result is XCH's for that matrix, bit for bit.
#include "runtime/real.h"

inline constexpr int kXchLanes = 16;

// NL matrices (1..kXchLanes) of order N, leading dimension LD (N <= LD).
// Matrix n: AR[n], AI[n] in (lower triangle and diagonal read, not changed
// unless the iteration fails); W[n], ZR[n], ZI[n] out, IERR[n] as XCH's.
// Where the iteration of a matrix fails, XCH itself is run on it; it leaves
// ZI untouched, so ZI[n] is first given the contents of ZI[n-1] (matrix 0:
// the caller's ZI[0] holds what the previous matrix left), as in a loop
// that calls XCH with one work array.
void XCHN(int NL, int LD, int N, real* const* AR, real* const* AI, real* const* W,
          real* const* ZR, real* const* ZI, int4* IERR);
