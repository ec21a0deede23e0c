#pragma once
// Uniform random numbers (lagged subtractive Fibonacci generator with lags 97
// and 33, combined with an arithmetic sequence modulo 16777213/16777216) and
// standard normal deviates by the polar Box-Muller method.  One generator for
// the whole run, seeded once from the clock.
#include "runtime/real.h"

// Seeds the generator from the time of day (ZOsTime).  Called once at start-up.
void RMARIN();

// Seeds the generator from the two seeds IJ (0..31328) and KL (0..30081).
// Seeds out of range end the program with the two messages on standard output.
void RMARIN_SEED(int IJ, int KL);

// Seeds the generator from a time of day (hour 0..23, minute and second 0..59).
void RMARIN_CLOCK(int IHOUR, int IMINUT, int ISECND);

// Next uniform number: a multiple of 2^-24 in [0, 1).  Ends the program with a
// message when called before seeding.
real RANMAR();

// Standard normal deviate.  IDUM is neither read nor written.
real GASDEV(int& IDUM);

// Forgets the seeding and any stored deviate (tests).
void RANMAR_RESET();
