#pragma once
// Distribution site models: a Gaussian distribution (full width at half
// maximum P3, centre P2) of one hyperfine quantity, sampled on a fixed grid of
// M values (M odd, about ±1.5 P3; M = 1 for zero width), whose lines go as
// weighted sticks into a channel histogram per fit-table spectrum, convolved
// by SHAPE (Lorentzian half width P1/2, Voigt for P1 <= 0) into
// FITTAB.SUBSP(., k, S) and normalised to a channel sum of -1 (a column that
// sums to zero stays zero).
//   ULOLC6 (model 6): quadrupole splitting q, grid step 0.1 mm/s; a doublet
//     at P4 + P5·q ∓ q/2 with areas 1 and P6.
//   ULOLC7 (model 7): excited-state magnetic splitting z, grid step one kG
//     (0.0068080 mm/s); a sextet with isomer shift P4 + P5·z, quadrupole
//     shift P6 + P7·z, areas P9:P8:1:1:P8:P9.
// Velocity scale per spectrum as in the plain-line models (positions v/step +
// zero channel, widths in channels of |step|; a zero or non-finite step gives
// a zero column and a message).  A distribution wider than 200001 grid
// values is refused: "~ERROR~: distribution too wide for its grid" (once per
// evaluation run), zero columns.
#include "runtime/real.h"

void ULOLC6(const int4& S);
void ULOLC7(const int4& S);
