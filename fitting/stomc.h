#pragma once
// Monte Carlo results: the result file written at the end of a Monte Carlo
// fit and the histograms of the Monte Carlo plot.
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

inline constexpr int kMcMaxSamples = 500;
inline constexpr int kMcUnit = 8;

// STOMC: writes NS samples of NP values (sample s in column s of SAMPLES,
// leading dimension LD) with their reduced chi-squared RCHI and the names
// NAMES to the file named by CFGPTH.MONTE, on unit 8:
//   "(2X,I10,', ',I10,', ')"  NS, NP
//   "(2X,A20)"                the first 20 characters of PARTAB.PAROUT
//   "(2X,21(A10,3X))"         "Red. xi2  " and the names
//   "(1X,20(E12.5,','))"      per sample its chi-squared and values
// The file is replaced only when complete (temporary file renamed over it);
// an open failure, any failed write and a failed close leave the old file
// and say so
// ("Error:  Monte Carlo results ~NOT~ written to <name>!").  NS is held to
// 0..500; NP above LD writes the first LD with a notice saying so.
void STOMC(int NS, int LD, int NP, FView2<const real> SAMPLES, FView1<const real> RCHI,
           FView1<const FText<10>> NAMES);

// MAKHST: per parameter j = 1..NPAR the range XMIN(j)..XMAX(j) of
// SAMPLES(1..NSAMP, j) (widened by 0.01 each way when empty) and HIST(., j),
// the fraction of the samples in each of NBIN bins; the bin is the truncated
// (x - XMIN) / width, plus 1, held to 1..NBIN.  Values that are not finite
// are left out of the range and of the counts.  NSAMP = 0: ranges -0.01..0.01,
// empty histograms.  NPAR is held to 0..NPMAX.
void MAKHST(int LD, int NPMAX, FView2<const real> SAMPLES, int NSAMP, int NPAR, int NBIN,
            FView2<real> HIST, FView1<real> XMIN, FView1<real> XMAX);
