#pragma once
// Model set-up (INTFUN and one routine per model) and the global part of the
// model (ULOGLO and the global routines of the models that have no Part of
// their own).  MODEL is FITCTL.MODEL(): 1, 11 one spin; 2, 3, 8 single lines
// and doublets; 4, 41 two spins; 5 static field over a texture grid; 51 the
// same with electronic levels; 6, 7 distributions.
//
// LEVEL: 0 or 1 start of a fit or of the Flash explorer (grid and spin
// operators rebuilt, site cache reset, repeated messages rearmed); 2 every
// global evaluation (site cache reset); 3 and above nothing, except that
// model 51 checks its state count and rebuilds its spin operators at every
// level.  The site cache reset fills all 48 x 14 values of FITTAB.PLOCSV
// with -9876543.0.
//
// Reads FITCTL.MODEL(), GLOINT(4..7), PGLO(1); writes ORIGRD (DEFGRD,
// DEFGRD090), SPINOP (SOP1, SOP2; N1 for model 51), FITTAB.PLOCSV, and
// GLOINT(7) when model 51's electronic state count is not 2, 4 or 6.
#include "runtime/real.h"

inline constexpr real kSiteCacheMarker = -9876543.0f;

// IERR 0 done; -1 invalid model ("Invalid MODEL number."); a grid status of
// DEFGRD (100 too many directions, 707 bad symmetry code or ring count); 707
// for a state count out of range (the message of SOP1 or SOP2).  A failure
// leaves the site cache as it was.
void INTFUN(int4 LEVEL, int4& IERR);

void INTFN1(int4 LEVEL, int4& IERR);   // models 1, 11: grid, SOP1(GLOINT(6))
void INTFN2(int4 LEVEL, int4& IERR);   // models 2, 3, 8: site cache only
void INTFN4(int4 LEVEL, int4& IERR);   // models 4, 41: grid, SOP2(GLOINT(6), GLOINT(7))
void INTFN5(int4 LEVEL, int4& IERR);   // model 5: site cache only (grid per evaluation)
void INTFN51(int4 LEVEL, int4& IERR);  // model 51: state count 2, 4, 6 and SOP1
void INTFN6(int4 LEVEL, int4& IERR);   // model 6: site cache only
void INTFN7(int4 LEVEL, int4& IERR);   // model 7: site cache only

// Fills FITTAB.PLOCSV with the marker, so every site is computed again.
void resetSiteCache();

// Global part of the current model.  IERR 0 done; 702 invalid model number
// (no message); otherwise the status of the global routine (ULOGL1, ULOGL4).
void ULOGLO(int4& IERR);

void ULOGL2();
void ULOGL3();
// Model 5: texture grid with both direction sets from GLOINT(4) (symmetry),
// GLOINT(5) (rings), GLOINT(6) (texture kind) and PGLO(1) (width, degrees).
// A grid status shows "Error on return from DEFGRD in ULOGL5." (once per
// evaluation run) and leaves the grid as the grid routine left it.
void ULOGL5();
// Model 51: SPINOP.N1 := GLOINT(7), then as ULOGL5.
void ULOGL51();
void ULOGL6();
void ULOGL7();
void ULOGL8();
