#pragma once
// Orientation grids on a spherical midpoint grid, written into ORIGRD
// (physics/origrd.h).
//
// KSYM   symmetry of the spin system: 0 "Isotropic" (the z axis only; N
//        becomes 1), 1 "Axial" (N polar angles on the xz meridian), 2
//        "Rhombic" (one octant, N(N+1)/2 directions), 3 "Monoclinic"
//        (0 < phi < 90°, both hemispheres, N(N+1)), 4 "None" (0 < phi < 180°,
//        both hemispheres, 2N(N+1)).
// N      number of polar rings, at least 1.
// KDIST  texture: 1 "Isotropic moments" (no factor), 2 "Gaussian centered on
//        Z-axis" exp(-(θ/σ)²), 3 "Gaussian centered on XY-plane"
//        exp(-((π/2-θ)/σ)²); other codes apply no factor.
// SIGTHE texture width σ in degrees.
// IERR   0 success; 1 SIGTHE = 0 with KDIST other than 1 ("SIGTHE = 0.0 in
//        DEFGRD", grid unchanged), or a texture so narrow that every weight
//        of a set underflows ("SIGTHE too small: ...", grid and N unchanged); 100 more than 1860
//        directions ("Too many grid points! "); 707 KSYM outside 0..4 ("Invalid value for symmetry
//        parameter KSYM.") or N below 1, grid unchanged.
// Weights of each set add up to 1.  Reads PHYCON.PI and PHYCON.DEGRAD;
// writes ORIGRD; messages through physMessage.
#include "runtime/real.h"

// First set only; NOR.
void DEFGRD(int4 KSYM, int4& N, int4 KDIST, real SIGTHE, int4& IERR);

// First set and, at the same indices, the second set whose polar axis is x.
void DEFGRD090(int4 KSYM, int4& N, int4 KDIST, real SIGTHE, int4& IERR);
