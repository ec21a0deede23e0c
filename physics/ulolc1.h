#pragma once
// Spin-coupled site models: the site's EFG tensor and hyperfine tensor A
// turn the electronic spin values of the global model (ELSTAT) into internal
// fields, and SMGRID sums the 57Fe spectra over the orientation grid into
// FITTAB.SUBSP(., k, S) for every fit-table spectrum k.
//   P1 quadrupole splitting (mm/s, sign of Vzz), P2 asymmetry eta,
//   P3..P5 Euler angles of the EFG axes (degrees, z-y-z), P6..P8 Axx, Ayy,
//   Azz (kG per unit spin), P9..P11 Euler angles of A, P12 isomer shift
//   (mm/s), P13 line width (mm/s), P14 relaxation switch (models 11, 41).
// Relaxation: slow (per-state spin values with their populations WPOP, LD 60)
// when TIHDR(4, k) = 1, and for models 11 and 41 also when TIHDR(4, k) = 2
// and P14 truncated toward zero is 1; otherwise fast (thermal averages).
//   ULOLC1 / ULOLC11: spin 1, NSTATE(1) states.
//   ULOLC4 / ULOLC41: spin 1 when LOCINT(4, S) = 1, else spin 2; NSTATE(3) states.
// Site 1 also writes the lower triangle of its EFG tensor into EFGSAV.
// Geometry code TIHDR(3, k); field and velocity scale from TRHDR(., k).
#include "runtime/real.h"

void ULOLC1(const int4& S);
void ULOLC11(const int4& S);
void ULOLC4(const int4& S);
void ULOLC41(const int4& S);
