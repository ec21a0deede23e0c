#pragma once
// Line shapes: FFT convolution of stick spectra with Lorentzian or Voigt
// lines, single normalised lines, width and area estimates, and two small
// helpers.  Positions and widths are in channels (channel i at coordinate i)
// unless stated.  Not reentrant: private work arrays and FFTWRK.
// Blocks: SHAPE reads PHYCON.PI and prepares FFTWRK for its transform length;
// LNORM and CALWA reach them through SHAPE.  Messages through physMessage.

#include "runtime/farray.h"
#include "runtime/real.h"

// Convolves YIN(1..N) with a line shape by a real FFT of length 2N (zero
// padded, so lines do not wrap round) and writes YOUT(1..N) scaled so that its
// sum has the magnitude of YIN's sum.  YIN and YOUT may be the same array.
//   G > 0: Lorentzian of half width G (S ignored);
//   G = 0: Lorentzian of half width |S|;
//   G < 0: Voigt, Lorentzian half width |S| and Gaussian exp(-x²/G²).
// N above 8192 shows "~INTERNAL ERROR~:  nchan too big in SHAPE" and leaves
// YOUT unwritten; N below 1 does nothing.  Prepares FFTWRK when the length changes.
void SHAPE(int4 N, FView1<const real> YIN, real G, real S, FView1<real> YOUT);

// One absorption line in OUT(1..N) at position POS with baseline BASE.
//   W > 0: Lorentzian of full width W at half maximum, always a dip whose
//          values below BASE add up to |AREA|;
//   W <= 0: Voigt computed on a four-times finer grid, Lorentzian full width G
//          and Gaussian exp(-4x²/W²); a positive AREA gives a dip, a negative
//          one a peak.  A position off the fine grid (or not finite) gives BASE
//          everywhere.
// N above 1024 shows "~INTERNAL ERROR~: nchan too big in LNORM", OUT unwritten.
void LNORM(int4 N, FView1<real> OUT, real POS, real W, real G, real BASE, real AREA);

// Width and area of the dip of Y(1..N) at POS from its half-depth crossing.
// WIDTH is read for its sign (a negative WIDTH selects the Voigt shape in
// LNORM, and so comes back negated) and overwritten; with no crossing (or a
// curve that has no dip at POS) the width is 10.0.  AREA = Y(K0) over the
// value of a unit-area model line at the nearest channel K0 (0 when that is 0).
void CALWA(real POS, int4 N, FView1<const real> Y, real G, real& WIDTH, real& AREA);

// Channel position of velocity V (mm/s): V / STEP + C0.
real VEL2CH(real V, real C0, real STEP);

// Unit-height Gaussian of full width W at half maximum: 0.5^((2X/W)²);
// for W = 0, 1 at X = 0 and 0 elsewhere.
real GAUSSN(real X, real W);
