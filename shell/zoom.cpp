/*
 * Converts between spectrum and displayed scales and stores zoom limits in PLTLAY.
 */
#include "shell/zoom.h"

#include <algorithm>

#include "shell/pltlay.h"
#include "shell/shellblk.h"

real XSTOX(real X, FView1<const real> RHDR) {
    // With RHDR(6) = 128.5 and RHDR(7) = 0.04, channel 178.5 becomes 2.0.
    return SWITCH.XSCALE == 1 ? (X - RHDR(6)) * RHDR(7) : X;
}

real YTOYS(real Y, FView1<const real> RHDR) {
    if (RHDR(3) == 0.0f) return -Y;
    return -(RHDR(4) * Y * 100.0f / RHDR(3));
}

// Undoes YTOYS while RHDR(3) and RHDR(4) are both nonzero.
real YSTOY(real YP, FView1<const real> RHDR) {
    if (RHDR(4) == 0.0f) return -YP;
    return -(RHDR(3) * YP * 0.01f / RHDR(4));
}

void setZoomLimits(real X1, real Y1, real DX, real DY, real XFIRST, real XLAST) {
    PltlayBlock& p = PLTLAY;
    // DX may be negative: X1 = 5 and DX = -3 give 2 to 5, then clipped to the data.
    p.ZOOMXMIN = std::max(std::min(X1, X1 + DX), std::min(XFIRST, XLAST));
    p.ZOOMXMAX = std::min(std::max(X1, X1 + DX), std::max(XFIRST, XLAST));
    if (SWITCH.CALMODE) {
        // Negating swaps the ends: 1 and 3 become maximum -1, minimum -3.
        p.ZOOMYMAX = -std::min(Y1, Y1 + DY);
        p.ZOOMYMIN = -std::max(Y1, Y1 + DY);
    } else {
        p.ZOOMYMAX = std::max(Y1, Y1 + DY);
        p.ZOOMYMIN = std::min(Y1, Y1 + DY);
    }
    SWITCH.NOTZOOMED = false;
}
