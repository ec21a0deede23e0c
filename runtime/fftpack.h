#pragma once
// Real single-precision FFT with the classic three-routine interface
// (prepare a length, forward, backward), carried out by FFTW's float real
// transforms.
//
// Packed half-complex layout of a transform of length N (positions from 1):
//   R(1)            the zero-frequency term, sum of x(j)
//   R(2k), R(2k+1)  real and imaginary part of harmonic k, k = 1 .. (N-1)/2:
//                   R(2k) = sum x(j) cos(2 pi k (j-1) / N),
//                   R(2k+1) = -sum x(j) sin(2 pi k (j-1) / N)
//   R(N)            for even N, the real term of harmonic N/2 (Nyquist)
// Neither direction scales: RFFTB(RFFTF(x)) = N x.
//
// WSAVE is the caller's work array (2N + 15 reals, the program keeps it in
// the block FFTWRK).  The transforms do not read or write it: what a length
// needs (the FFTW plans and their aligned buffers) lives in a small cache
// keyed by N, filled by RFFTI or on the first call with a new length and
// kept for the run.  Plans are made with FFTW_ESTIMATE, so the algorithm and
// therefore every rounding is the same from run to run.  Any N >= 1 works;
// N = 1 leaves R as it is, N < 1 does nothing.  Not thread-safe (the program
// is single-threaded).

#include "runtime/real.h"

// Prepares the transforms of length N (makes and caches the plans).
void RFFTI(int N, real* WSAVE);

// Forward transform of R(1..N) in place, result in the packed layout above.
void RFFTF(int N, real* R, real* WSAVE);

// Backward transform of the packed R(1..N) in place (unscaled inverse).
void RFFTB(int N, real* R, real* WSAVE);

// Drops every cached plan (results stay the same; for tests that want a
// fresh start).
void fftPlanCacheClear();

// Number of lengths whose plans the cache holds at most; a further length
// replaces the one prepared longest ago.
inline constexpr int kFftPlanCache = 16;
