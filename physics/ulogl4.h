#pragma once
// Global part of the two-spin models (4, 41): spin 1 (N1 = GLOINT(6) states)
// with its zero-field splitting and g tensor along the molecular axes, spin 2
// (N2 = GLOINT(7) states) whose g and zero-field tensors are turned by the
// z-x-z Euler angles, and a diagonal exchange coupling:
//   H = HS1 (x) 1 + 1 (x) HS2 + sum_a Ja·S1a (x) S2a   (cm^-1)
// in the product basis p = (l - 1)·N1 + m.  For every fit-table spectrum and
// grid direction it is diagonalised by XCH, and energies, populations, the
// per-state spin values of both spins and their thermal averages go into
// ELSTAT.  Field repeat within 0.01 kG as in the one-spin model.  Levels
// that coincide take as per-state values those of the states a vanishing
// field along the direction picks (Zeeman operator of both spins restricted
// to the level, physics/fieldpick.h); the thermal averages are summed from
// the solver's vectors.
//
// Reads PGLO(1..16): D1, E1/D1, g1x, g1y, g1z, D2, E2/D2, g2x, g2y, g2z,
// alpha, beta, gamma (degrees), Jx, Jy, Jz; GLOINT(6), GLOINT(7); NTAB and
// TRHDR(1..2, k); ORIGRD; every matrix of SPINOP (built by SOP2 at set-up);
// PHYCON.BOHRM, BOLTZ, DEGRAD.  Writes SPINOP.N1, N2, N12 and ELSTAT.NSTATE.
// IERR 0 done; 707 when a state count is out of range (the messages of
// SOP2, nothing written); 702 when the solver does not converge
// ("On return from CH, ierr .ne. 0"; the evaluation stops there and the
// directions not yet reached keep their old values).
#include "runtime/real.h"

void ULOGL4(int4& IERR);
