#pragma once
// Global part of the one-spin models (1, 11): for every fit-table spectrum
// and every direction of the orientation grid, the spin Hamiltonian
//   H = BOHRM·B·(l·g·S) + D·[Sz² - S(S+1)/3 + (E/D)·(Sx² - Sy²)]   (cm^-1)
// of one spin with N = GLOINT(6) states is diagonalised (SWITCH.DIAG = 2:
// CHEEVX, else XCH), and its energies, Boltzmann populations, per-state spin
// values and thermal averages go into ELSTAT (E, WPOP, SX1..SZ1, FX1..FZ1).
// A spectrum whose field lies within 0.01 kG of the previous one's copies
// that spectrum's energies and spin values; populations are always redone.
// Levels that coincide (a field too weak to split them: physics/fieldpick.h)
// take as per-state values those of the states a vanishing field along the
// direction picks; the thermal averages are summed from the solver's vectors.
//
// Reads PGLO(1) D (cm^-1), PGLO(2) E/D, PGLO(4..6) gx, gy, gz; GLOINT(6);
// NTAB and TRHDR(1..2, k) (field kG, temperature K) of FITTAB; ORIGRD (NOR,
// DX, DY, DZ); SPINOP spin-1 operators and squares (built by SOP1 at set-up);
// PHYCON.BOHRM, PHYCON.BOLTZ; SWITCH.DIAG.  Writes SPINOP.N1, ELSTAT.NSTATE(1).
// IERR 0 done; 707 when GLOINT(6) lies outside 1..10 ("Nstates is
// invalid! ", nothing written).  A solver failure of XCH shows
// "WARNING: Nonzero error code from CH!" (once per evaluation run) and the
// computation goes on with the solver's output.
#include "runtime/real.h"

void ULOGL1(int4& IERR);
