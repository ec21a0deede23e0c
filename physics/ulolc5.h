#pragma once
// Static-field site models over the texture grid that the global part of
// models 5 and 51 builds (ORIGRD, both direction sets); SMGRID1 sums the
// 57Fe spectra into FITTAB.SUBSP(., k, S) for every fit-table spectrum k.
//   P1 line width (mm/s), P2 isomer shift (mm/s), P3 internal field H (kG),
//   P4, P5 polar and azimuthal angle of the field (degrees), P6 quadrupole
//   splitting (mm/s), P7 asymmetry eta, P8..P10 Euler angles of the EFG axes
//   (degrees, z-y-z), P11 zero-field splitting D (cm^-1, model 51), P12 the
//   relaxation switch of model 51 (truncated toward zero: 1 slow, 0 no
//   internal field, -1 no field and isotropic intensities, other: full field).
// Per spectrum: geometry TIHDR(3, k) (-1: the polar axes of the field and of
// the EFG angle beta are turned onto x), relaxation code TIHDR(4, k) (0 no
// internal field, -1 no field and isotropic intensities), field and
// temperature TRHDR(1..2, k).
// Both write FX1, FY1, FZ1 of ELSTAT (the negated unit vector of the field)
// for every grid direction; ULOLC5 also WPOP(1, d, k) = 1.  ULOLC51 writes
// POP51(., S, k) and takes its level count from SPINOP.N1 (2, 4 or 6; any
// other count shows " Number of Electronic States is improperly set!
// Temporarily use Nst=6 (Default) " once per evaluation run and uses 6).
// Reads PHYCON.DEGRAD.
#include "runtime/real.h"

void ULOLC5(const int4& S);
void ULOLC51(const int4& S);

// Populations POP(1..NST) of the levels ms = -S .. +S (NST = 2, 4 or 6; other
// counts do nothing) of an electronic spin with zero-field splitting D
// (cm^-1) in a field B (kG, raised in place to 0.05 when below) along its
// axis at temperature T (K), g = 2; 32-bit sums.  Reduced energies beyond
// ±35.5 are clamped with "                Overflow!!! Decrease D vs. T ! "
// (once per evaluation run).  A temperature of zero or below, or not a
// number, is taken as the limit T -> 0: the lowest level(s) share every
// weight, the others get none, and no message is shown.
void BPOP5R(real D, real& B, int4 NST, real T, real* POP);
