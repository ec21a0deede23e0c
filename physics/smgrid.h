#pragma once
// Orientation summation of one site's subspectrum: for every direction of the
// grid in ORIGRD and every electronic state, the eight 57Fe lines (MO57) are
// put as weighted sticks into a histogram four times finer than the channels,
// convolved once with the site's line shape (SHAPE) and sampled back.  The
// result is a dip whose channel values add up to minus the stick weight that
// fell inside the window (-1 when everything did).
//
// Common arguments (all in, SUB out):
//   SX, SY, SZ  spin expectation value of state j in direction k, (LD, NOR)
//   POP         population of state j in direction k (read when NST != 1)
//   A           hyperfine tensor (kG per unit spin), upper triangle read
//   EFG         EFG tensor (mm/s), upper triangle read
//   ISO         isomer shift (mm/s); WIDTH line width (mm/s), its sign selects
//               Lorentzian (> 0) or Voigt (<= 0, Lorentzian part WIDDEF)
//   GEO         geometry code of the spectrum, -2..2
//   NDECL, N    declared length of SUB and channel count (1..min(NDECL, 1024))
//   HDR         real header: 1 applied field (kG), 6 zero-velocity channel,
//               7 velocity step (mm/s per channel; negative runs the axis backwards)
// States with a population below 0.002 are skipped.  Refused with a message
// and an all-zero SUB: a geometry code outside -2..2, a zero or non-finite
// velocity step or zero-velocity channel; a channel count out of range is
// refused with SUB untouched.  Line widths are taken in channels of |step|.
// Reads MODEL of the fit controls, WIDDEF, ORIGRD.
#include "physics/eul2mat.h"
#include "runtime/farray.h"
#include "runtime/real.h"

// Spin-coupled site models: LD is the leading dimension of SX, SY, SZ, POP
// (60 for per-state results, 1 for thermal averages); NST the states summed,
// 1..LD (others are refused with a message, SUB zero).
void SMGRID(int4 LD, int4 NST, const real* SX, const real* SY, const real* SZ, const real* POP,
            const Mat3& A, const Mat3& EFG, real ISO, real WIDTH, int4 GEO, int4 NDECL, int4 N,
            FView1<const real> HDR, FView1<real> SUB);

// Static-field site models 5 and 51: NST is also the leading dimension.
// Model 51 takes one spin vector (SX(1), SY(1), SZ(1)) spread over NST = 1, 2,
// 4 or 6 levels with populations POP(1..NST) (other NST are refused with a
// message, SUB zero).  KSPEC is not read.  FLAG = -1 asks for powder
// intensities (code -2).  With GEO = -1 the applied field and the weights
// follow the second direction set while the beam follows the first.  On a
// grid reduced by symmetry (ORIGRD.KSYM 1..4) with an applied field (HDR(1)
// at least 1e-10 kG in size) and an internal field (A·S non-zero for some
// state), every direction is also summed reversed (field and beam), each
// half the weight: -d is then not equivalent to d, and the grid's half (or
// less) of the sphere becomes the whole.
void SMGRID1(int4 NST, int4 KSPEC, const real* SX, const real* SY, const real* SZ, const real* POP,
             const Mat3& A, const Mat3& EFG, real ISO, real WIDTH, int4 GEO, int4 NDECL, int4 N,
             FView1<const real> HDR, int4 FLAG, FView1<real> SUB);

// Empties the cache of recent summations' lines (results stay the same; for
// tests that want a fresh start).
void smgridLinesCacheClear();
