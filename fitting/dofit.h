#pragma once
// The fit command and the fit driver.
//
// DOFIT(MODE): 1 Do Fit (rebuilds the fit table, appends the best models to
// the list, post-fit display), 3 calibration fit (nothing shown, nothing
// appended; the caller reads FITSTA: a result is usable while it is below 2).
// PSUBAY(IERR): the fit: model set-up, constraint resolution of the five
// classes, FITCTL(9) + 1 passes (random restarts, or Monte Carlo repetitions
// on synthetic spectra when FITCTL(10) is on), write-back of the best pass,
// parameter file, Monte Carlo file, fit log.  IERR 0; -1 model set-up or a
// constraint cycle; -708 a fit refused at its start (method 4 or unknown, no
// spectra, every channel masked, a channel or sigma that is not a number,
// crossed bounds of a free parameter, fewer used channels than free
// parameters) or an error in the optimisation, or a first pass that made no
// evaluation or none that gave a number.  Every failure shows its message,
// sets FITSTA 4 and writes nothing: the parameter tables and the output
// parameter file stay as they were.  FITSTA afterwards: 0, 3 aborted or 4.
// A free nonlinear parameter with equal bounds is held fixed for the fit.
// NUDATA(SYNTH): TDATA := TMEAS, or THEO level 0 plus GASDEV x TSIG.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

void DOFIT(int MODE);
void PSUBAY(int& IERR);
void NUDATA(bool SYNTH);

// The Monte Carlo sample table of the last fit.
inline constexpr int kMcSamples = 500;
struct McsampBlock {
    int4 NS = 0;                      // samples
    int4 NP = 0;                      // values per sample
    Arr2<real, 672, kMcSamples> VAL;  // (value, sample)
    Arr1<real, kMcSamples> RCHI;      // reduced chi-squared of each sample
    Arr1<FText<10>, 672> NAMES;       // names of the sampled parameters
    Arr1<int4, 672> CLS;              // their class
    Arr1<int4, 672> POS;              // their free position
};
extern McsampBlock MCSAMP;
