#pragma once
// The eight magnetic-dipole lines of 57Fe for one effective field and one
// electric-field-gradient tensor, both in one common frame: line energies from
// the ground (I = 1/2) and excited (I = 3/2) nuclear Hamiltonians, intensities
// from the eigenvectors for a reference direction and a geometry code.
//
// Units: fields in kG; EFG components and energies in mm/s, scaled so that an
// axial gradient (Vxx = Vyy = -Vzz/2) splits the excited state by Vzz.
// Excited basis m = +3/2, +1/2, -1/2, -3/2; ground basis m = +1/2, -1/2.
#include "physics/eigval4.h"
#include "physics/x4ch.h"
#include "runtime/farray.h"
#include "runtime/real.h"

using Ham4 = Arr3<real, 4, 4, 2>;  // plane 1 real parts, plane 2 imaginary parts
using Lines8 = Arr1<real, 8>;

// Geometry codes of the line intensities (the spectrum header's polarisation code).
inline constexpr int4 kGeoTensor = -3;    // nine tensor values per line (72 values)
inline constexpr int4 kGeoPowder = -2;    // trace/3
inline constexpr int4 kGeoAcross = -1;    // beam across K, averaged
inline constexpr int4 kGeoAlong = 0;      // beam along K
inline constexpr int4 kGeoCircular = 1;   // circularly polarised beam along K
inline constexpr int4 kGeoLinear = 2;     // trace - 2·kTk
inline constexpr int kTensorValues = 72;  // room GEO = -3 needs

// Ground state in the field B: EG the energy of the returned state (U1, U2R + i U2I).
// Zero field gives EG = 0 and (1, 0); so does a field whose components are
// all below 1e-10 kG (splittings below 1e-12 mm/s).  For Bz < 0 the state against the field is
// returned.
void N57G(real BX, real BY, real BZ, real& EG, real& U1, real& U2R, real& U2I);

// Excited-state matrix: lower triangle with diagonal; imaginary parts of the
// lower triangle and diagonal cleared first; upper triangle never written.
void N57E(real BX, real BY, real BZ, real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ,
          Ham4& H);

// The same matrix as ten coefficients for the closed-form solver.
void XN57E(real BX, real BY, real BZ, real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ,
           Coef10& C);

// Line intensities for the excited vectors ZR + i·ZI (column L the L-th
// vector) and the ground vector from N57G; K the reference direction (any
// length), GEO the geometry code, MODEL the fit model number (models 5 and 51
// take kTk for every code from -1 up).  TI receives 8 values, or 72 for
// GEO = -3 (value v of line J at J + 8(v-1): T11, T22, T33, T12, T13, T23,
// A1, A2, A3).  An undefined code, or GEO = -3 with fewer than 72 places,
// shows a message and writes zero intensities (8 places at most).
void INT57(int4 MODEL, const Mat4& ZR, const Mat4& ZI, real U1, real U2R, real U2I, real KX,
           real KY, real KZ, int4 GEO, FView1<real> TI);

// The check MO57 puts the closed form's vectors to: true when every column L
// of Z solves H z = EV(L) z to 1e-4 times the largest of 1 and |EV|, and the
// columns are orthonormal to 1e-4 (H the lower triangle N57E writes).  Near
// degenerate levels (weak fields with a gradient) lose the vectors: they
// may then be far from orthogonal while each still nearly solves its
// equation.
bool eigvecsSound(const Ham4& H, const Vec4& EV, const CMat4& Z);

// Energies E (line L: excited level L from the ground state EG; line L+4: from
// the other ground state) and intensities TI of the eight lines.  The
// excited-state solver is chosen by the DIAG4 switch: 0 the general solver
// XCH, 2 the closed form with X4CH as fallback (taken also when the closed
// form's vectors fail the check of residual and orthonormality, as near
// degenerate levels make them), anything else X4CH.  A solver
// error shows "WARNING: Nonzero error code from local CH!" (once per
// evaluation run, see physics/physmsg.h) and the lines are computed from what the
// solver left.  The intensities of one call add up to 1 for codes -2..2.
// Gradient components below 1e-10 of the largest, or below 1e-20 mm/s, set
// to zero (MO57 and MO57N do it first: the solvers lose the levels beside
// components whose squares underflow).
void flushGradient(real& VXX, real& VYY, real& VZZ, real& VXY, real& VXZ, real& VYZ);

void MO57(real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ, real BX, real BY, real BZ,
          real KX, real KY, real KZ, int4 GEO, Lines8& E, FView1<real> TI, int4 MODEL);
