#pragma once
// Normalisation of an entry's values and its velocity axis and noise, both
// by the entry's data type (integer header slot 10).
#include "runtime/farray.h"
#include "runtime/real.h"

// MBNORM: normalises the values y(1..N) in place by the data type
// T = ihdr(10); writes rhdr(3) (baseline) and rhdr(4) (area).
//   T < 1000, T != 60 (counts): baseline B = mean of the first ten and the last
//     ten channels, summed in single precision in the order y(1), y(N), y(2),
//     y(N-1), ...; for 10 <= N < 20 the two groups overlap and shared channels
//     count twice; for N < 10 the groups are the N channels each (B is the plain
//     mean), and N = 0 gives B = 0.  Then y := y - B, the area A = |sum of y|
//     (single precision, index order), and y := y / A when A > 0.
//   T = 60: rhdr(4) := 1, rhdr(3) := 0, y unchanged.
//   4000 <= T <= 4999 (energy spectra): y := y - rhdr(3); rhdr(4) := the signed
//     sum of the new y; y not divided.
//   Other T: nothing.
// nhdr is the header length (10); a shorter header changes nothing.  N is
// limited to 0..length of y.
void MBNORM(int4 N, FView1<real> y, int4 nhdr, FView1<const int4> ihdr, FView1<real> rhdr);

// CALADJ: computes the velocities x(1..N) in mm/s and the scaled noise
// sig(1..N) from the headers and the values y, by T = ihdr(10):
//   T < 1000: x(i) = (i - rhdr(6)) * rhdr(7); for T = 0 and rhdr(4) != 0
//     sig(i) = sqrt(max(rhdr(4)*y(i) + rhdr(3), 1)) / |rhdr(4)| (Poisson noise
//     of the rebuilt counts, an empty or negative channel taken as one count);
//     otherwise sig = 0.
//   4000 <= T <= 4999: x as above; sig(i) = sqrt(y(i)), 0 for y(i) < 0.
//   Other T: x and sig unchanged.
// nhdr as for MBNORM; N limited to 0..the shortest of x, y, sig.
void CALADJ(int4 nhdr, FView1<const real> rhdr, FView1<const int4> ihdr, int4 N, FView1<real> x,
            FView1<const real> y, FView1<real> sig);
