#pragma once
#include "blocks/fitdata.h"  // kMaxFree: the most free parameters a fit has
#include "fitting/stomc.h"    // kMcMaxSamples
// The Monte Carlo plot: SCAPLT reads the Monte Carlo result file named by
// CFGPTH.MONTE and shows a matrix of small charts, on the diagonal the
// histogram of each parameter, above it the scatter plot of each pair.  The
// arrow keys move the highlight over the cells on and above the diagonal;
// Enter enlarges the cell, Ctrl+P prints the enlarged cell, Alt+R redraws,
// Esc returns to the current list entry.
#include <string>
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

inline constexpr int kMcMaxPars = kMaxFree;
inline constexpr int kMcBins = 50;

// MCPLOT: the samples, names and histograms of the file last read, and the
// selected cell (I the X parameter, J the Y parameter, 1 <= I <= J <= NPAR).
struct McplotBlock {
    int4 NSAMP = 0;
    int4 NPAR = 0;
    Arr2<real, kMcMaxSamples, kMcMaxPars> SAMPLES;  // column per parameter
    Arr1<FText<10>, kMcMaxPars> NAMES;
    Arr2<real, kMcBins, kMcMaxPars> HIST;  // normalised histograms
    Arr1<real, kMcMaxPars> XMIN, XMAX;     // histogram ranges
    int4 I = 1, J = 1;
};
extern McplotBlock MCPLOT;

// Reads the file NAME into MCPLOT (names centred) and makes the histograms.
// 0 on success; 1 the file cannot be opened; 2 it cannot be read (a read
// error, the end of the file inside the first three records, a sample or
// parameter count out of range, or no sample at all).
// 0 read, 1 the file cannot be opened, 2 not a Monte Carlo file, 3 larger
// than a Monte Carlo file can be.
int readMonteCarlo(std::string_view name);

// The histograms of the samples through the fit's MAKHST: for each
// parameter j the smallest and largest sample (both widened by 0.01 when
// equal); each sample adds 1/NSAMP to the truncated bin, held to 1..NBIN.
void mcHistograms(int nbin);

// The selection after KEY (131 left, 130 right, 128 up, 129 down); others
// leave it.  I stays within 1..J, J within I..NPAR.
void mcMoveSelection(int key, int& i, int& j, int npar);

void SCAPLT();
