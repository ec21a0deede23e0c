#pragma once
// Plain-line site models, one absorption shape of unit area per fit-table
// spectrum written as a dip into FITTAB.SUBSP(1..N, k, S) (channel sum -1):
//   ULOLC2 (model 2): one line, P1 position (mm/s), P2 full width at half
//     maximum (mm/s); P2 <= 0 gives a Voigt line (Lorentzian part WIDDEF,
//     Gaussian part of 1/e full width |P2|).
//   ULOLC3 (model 3): a doublet of two lines of area 0.5 each, P1 centre,
//     P2 splitting, P3 width of the line at P1 - P2/2, P4 of the one at
//     P1 + P2/2 (mm/s); each width selects Lorentzian or Voigt for its line.
//   ULOLC8 (model 8): one Gaussian line, P1 position, P2 full width at half
//     maximum (mm/s), evaluated at the channels.  A line with no value left
//     inside the channels (or no width) shows "Area of Gaussian = 0 in
//     subroutine ULOCL7." (once per evaluation run) and gives a zero column.
// P1.. = PARWRK.PLOC(1.., S).  Per spectrum k: TRHDR(6, k) zero-velocity
// channel, TRHDR(7, k) velocity step (mm/s per channel), TIHDR(1, k) channel
// count.  Positions are v/step + channel of zero velocity; widths are taken
// in channels of |step|.  A zero or non-finite step or zero channel gives a
// zero column and a message (once per evaluation run).  Reads PHYCON.WIDDEF.
#include "runtime/real.h"

void ULOLC2(const int4& S);
void ULOLC3(const int4& S);
void ULOLC8(const int4& S);

// True when spectrum k has a usable velocity scale; otherwise the message is
// shown, SUBSP(1..N, k, S) is set to zero and false returned.
bool siteVelocityScale(int k, int S, int N);
