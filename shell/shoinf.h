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
