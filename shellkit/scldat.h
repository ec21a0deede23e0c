#pragma once
// Plot units of a spectrum-like curve and the axis titles that go with them.
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

// Plot values of N points (N <= size of every array):
//   XP(i) = i when XSCALE is 1 (channels), else X(i);
//   data types below 200 except 60 (spectra): YSCALE 1 counts in millions,
//     (Y*RHDR(4) + RHDR(3)) / 1e6 and SIG*RHDR(4) / 1e6; any other YSCALE
//     the deviation from the baseline RHDR(3) in percent,
//     Y*RHDR(4)/RHDR(3)*100 and SIG*RHDR(4)/RHDR(3)*100 (non-finite when
//     the baseline is 0: the plot routines skip such points);
//   60, 201..203, 4000..4999: Y and SIG unchanged;
//   MP(i) = MASK(i).
// Returns false for any other data type: then YP and SP are not written (XP
// and MP are).
bool scaleData(int DATTYP, int N, FView1<const real> X, FView1<const real> Y,
               FView1<const real> SIG, FView1<const bool> MASK, FView1<const real> RHDR, int XSCALE,
               int YSCALE, FView1<real> XP, FView1<real> YP, FView1<real> SP, FView1<bool> MP);

// Axis titles for data type IHDR(10) and the scale switches; both blank for
// an unknown data type, then false is returned.
bool plotTitles(int XSCALE, int YSCALE, FView1<const int4> IHDR, FTextRef XT, FTextRef YT);

// True for the data types the plot routines know.
bool knownDataType(int DATTYP);

// SCLDAT: scaleData, and for an unknown data type the message "Invalid Data
// Type in subroutine SCLDAT." (YP, SP not written).  Returns what scaleData
// returns, so that callers can draw nothing for an unknown type.
bool SCLDAT(int DATTYP, int N, FView1<const real> X, FView1<const real> Y, FView1<const real> SIG,
            FView1<const bool> MASK, FView1<const real> RHDR, int XSCALE, int YSCALE,
            FView1<real> XP, FView1<real> YP, FView1<real> SP, FView1<bool> MP);

// PLTITL: plotTitles for IHDR(10), NHDR slots of IHDR; an unknown data type
// shows "Invalid Data Type in Pltitl" and leaves both titles blank.
void PLTITL(int XSCALE, int YSCALE, int NHDR, FView1<const real> RHDR, FView1<const int4> IHDR,
            FTextRef XT, FTextRef YT);
