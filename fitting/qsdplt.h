#pragma once
// Distribution plots of the two distribution models: QSDPLT for the
// quadrupole-splitting distribution (model 6) and HFDPLT for the
// hyperfine-field distribution (model 7).  Each site s of the loaded
// parameter set carries a Gaussian of centre LOCPAR(2, s) and full width at
// half maximum LOCPAR(3, s) (mm/s) with the area AFRPAR(1, s); the plot shows
// the sum over the sites on a grid of 256 points, and with PLOTSUBS each
// site's part.  Keys in the plot: K keep the curves as list entries (data
// type 202 QSD, 203 HFD; the sites too with KEEPSUBS), P print the
// parameters, Ctrl+P or L print the plot, F8 or Z zoom, O Options, Esc back
// to the current entry.  The switches ERRORBARS, LINES, POINTS and SYMBOLS
// are set to lines only while the plot is shown and restored on every way
// out.
#include "runtime/farray.h"
#include "runtime/real.h"
#include "blocks/fittab.h"

inline constexpr int kDistPts = 256;

// The curves of one plot: the grid X, the total and the site parts.
struct DistCurves {
    int nsub = 0;  // sites summed (0..14)
    real step = 0.0f;
    Arr1<real, kDistPts> X;
    Arr1<real, kDistPts> TOTAL;
    Arr2<real, kDistPts, kMaxSites> SITE;
};

// Computes the curves from PARTAB (NSUB, LOCPAR values 2 and 3, AFRPAR).
// False (curves unchanged) when a site's width is below 0.02 mm/s or a centre
// or width is not a finite number.
bool distributionCurves(DistCurves& c);

void QSDPLT();
void HFDPLT();
