#pragma once
// MO57 for several fields at once: up to kMo57Lanes fields and beam
// directions against one EFG tensor, the unrolled 4x4 solver (X4CH) run with
// one field in each lane of a vector.  Every lane does the operations the
// single-field path does, in the same order (the QL iteration of each lane
// stops where its own convergence test says so), so every result is the one
// MO57 gives for that field, bit for bit.
//
// Taken by the orientation sums (physics/smgrid.cpp), which give each
// direction's lines to the histogram in their order afterwards.
#include "physics/mo57.h"

inline constexpr int kMo57Lanes = 16;

// The eight line energies and intensities (as E and TI of MO57) of a batch
// of up to kMo57Lanes fields: line i (0..7) of field n at e[i][n], ti[i][n],
// the layout the kernels give.
struct Mo57Lines {
    real e[8][kMo57Lanes];
    real ti[8][kMo57Lanes];
};

// Lines of fields n = 0..N-1 (N at most kMo57Lanes) into OUT: field (BX[n],
// BY[n], BZ[n]) with beam direction (KX[n], KY[n], KZ[n]); EFG, GEO (-2..2)
// and MODEL as for MO57; the places of OUT from N on are unspecified.  Where the batched path does not apply (DIAG4 = 0 or
// 2, another geometry code) and for a field whose QL iteration fails, MO57
// itself is called for that field.  True when every field came from the
// batched kernel (then no message was given and the result depends on the
// arguments and SWITCH.DIAG4 only); false when MO57 did any of them.
bool MO57N(int N, real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ, const real* BX,
           const real* BY, const real* BZ, const real* KX, const real* KY, const real* KZ,
           int4 GEO, int4 MODEL, Mo57Lines& OUT);
