#pragma once
// Velocity calibration against alpha iron: the arithmetic.  Line positions
// (channels of the raw spectrum) of the six (or inner four) lines of each
// half give, by straight-line fits of standard velocity against position,
// the step, the zero-velocity channel and the folding point; the spectrum is
// then resampled onto a linear velocity scale.  32-bit arithmetic.
#include "runtime/farray.h"
#include "runtime/real.h"

// Standard velocities of the alpha-iron lines, mm/s: 1..6 the first half in
// order of rising channel on a rising ramp, 7..12 the second half (falling).
inline constexpr real kFeVel[12] = {-5.33f, -3.085f, -0.84f, 0.84f,  3.085f,  5.33f,
                                    5.33f,  3.085f,  0.84f,  -0.84f, -3.085f, -5.33f};
// Standard velocity of table entry i (1..12).
inline real feVel(int i) { return kFeVel[i - 1]; }

// Result of the line fits of NLAPP.
struct NlappFit {
    real a1 = 0.0f, b1 = 0.0f, c1 = 0.0f;  // first half: slope, intercept, zero channel
    real a2 = 0.0f, b2 = 0.0f, c2 = 0.0f;  // second half (two parts)
    real step = 0.0f;                      // |slope|, averaged over the halves
    real fp = 0.0f;                        // folding point (c1 + c2) / 2, 0 for one part
    Arr1<real, 12> resid;                  // velocity residuals, mm/s, line layout
    bool ok = false;                       // every slope non-zero and every value finite
};

// The line fits: velocity against position over lines 1..nl (first half)
// and, with parts = 2, 7..6+nl (second half); nl 4 takes the inner four
// table velocities.  nl other than 4 or 6, or parts other than 1 or 2, give
// ok = false and nothing else.
void nlappFit(int4 parts, int4 nl, FView1<const real> lines, NlappFit& f);

// Resampling of y(1..n) onto the linear scale of f: channel K of a part is
// given the value of the spectrum at the measured position of its ideal
// velocity, interpolated between the bracketing lines and wrapped into the
// spectrum.  Part 1 covers 1..m (m = n, or the integer part of fp for two
// parts), part 2 m+1..n.  n is held to 1..2048.
void nlappResample(int4 parts, int4 n, FView1<real> y, int4 nl, FView1<const real> lines,
                   const NlappFit& f);

// NLAPP: fits, residual plots (show true: one plot per half, a key to go
// on, Ctrl+P prints it), resampling of y in place; fp, zero (V=0 channel of
// the folded spectrum for two parts, whose channel k lies at raw channel
// fp - n / 2 + k - 0.5, n / 2 an integer division) and step (> 0).  Line positions whose
// fits are unusable (coincident positions, non-finite values) leave y as it
// was and set fp, zero and step to 0.
void NLAPP(int4 parts, int4 n, FView1<real> y, int4 nl, FView1<const real> lines, real& fp,
           real& zero, real& step, bool show);

// The pair values of the result window: P (centre channel) and S (step,
// mm/s per channel) for Avg, 3-4, 2-5, 1-6 in slots 1..4; with four lines the
// 1-6 slot is 0 and the average is over two pairs.
void shocbrPairs(int4 parts, int4 nl, FView1<const real> lines, int4 n, Arr1<real, 4>& P,
                 Arr1<real, 4>& S);

// SHOCBR: the result window "Fe Metal Calibration" with the pair values;
// waits for a key, then redraws the list panel and the current entry.
void SHOCBR(int4 parts, int4 nl, FView1<const real> lines, real fp, int4 n);

// The automatic line search of CALLIN over y(1..n): channels 6..n-5 that
// stand out by more than a fifth of the range, are the highest of their
// nine neighbours and fall off by that much on both sides before a higher
// value; at most six.  lpos(1..6) := nint(x(i)), nl the count.
void callinSearch(int4 n, FView1<const real> y, FView1<const real> x, int4& nl,
                  Arr1<int4, 6>& lpos);
