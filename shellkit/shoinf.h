#pragma once
// The information panel of the current spectrum: area, baseline, centroid and
// effect on the three text rows under the plot.
#include "runtime/farray.h"
#include "runtime/real.h"

struct InfoValues {
    real area = 0;    // sum of the used normalised values
    real cent = 0;    // centroid channel, 0 when the area is 0
    real bl20 = 0;    // mean of the first and last ten channels (fewer when N < 10)
    real effect = 0;  // depth of the deepest point in percent of the baseline
};

// The panel's numbers for N values Y with header RHDR and channel flags MASK.
// AREA and the centroid sum over the used channels; BL20 over the first and
// last min(N, 10) channels, masked or not; EFFECT 0 when the baseline RHDR(3)
// is 0.  N <= 0 gives zeros.
InfoValues infoValues(int N, FView1<const real> Y, FView1<const real> RHDR,
                      FView1<const bool> MASK);

// SHOINF: the panel on text rows ROWS-2..ROWS, groups at columns C, C+13,
// C+26, C+39 (C = COLUMNS/10): "Area:", "BL20:", "Centroid:", "% Effect:"
// with the normalised and the count values, the centroid as a velocity
// (RHDR(6) zero channel, RHDR(7) step) and as a channel ("None" without area).
void SHOINF(int N, FView1<const real> Y, FView1<const real> RHDR, FView1<const bool> MASK);
