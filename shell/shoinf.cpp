/*
 * Computes the panel's numbers in one call from 1-based arrays, touching no shared state.
 */
#include "shell/shoinf.h"

#include <algorithm>

InfoValues infoValues(int N, FView1<const real> Y, FView1<const real> RHDR,
                      FView1<const bool> MASK) {
    InfoValues v;
    if (N <= 0) return v;
    real area = 0.0f, cent = 0.0f;
    for (int i = 1; i <= N; ++i) {
        if (!MASK(i)) continue;
        area += Y(i);
        cent += real(i) * Y(i);
    }
    // The ends of the spectrum: ten channels at each end, fewer for a short one.
    const int m = std::min(N, 10);
    real ends = 0.0f;
    // With N = 4, m is 4 and each channel is added twice, so the divisor 8 still gives the mean.
    for (int i = 1; i <= m; ++i) ends += Y(i) + Y(N + 1 - i);
    v.bl20 = ends / real(2 * m);
    v.area = area;
    v.cent = area != 0.0f ? cent / area : 0.0f;
    if (RHDR(3) != 0.0f) {
        real ymin = Y(1);
        // Masked channels count here too, unlike in the area.
        for (int i = 2; i <= N; ++i) ymin = std::min(ymin, Y(i));
        v.effect = -(ymin * RHDR(4) * 100.0f / RHDR(3));
    }
    return v;
}
