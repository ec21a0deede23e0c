/*
 * Converts between plot and header units, turns a dragged box into zoom limits, and draws
 * temporary marks on the current frame. ZOOM scales the current entry with SCLDAT, lets the user
 * drag a box, and passes it to setZoomLimits, which stores it in PLTLAY and clears NOTZOOMED; the
 * next ZOOM then starts from that stored box. MRKKEY and ARROW take area and units from PLTLAY,
 * draw in exclusive-or mode, and set draw mode "N" again afterwards.
 */
#include "shellkit/zoom.h"

#include <algorithm>
#include <cmath>

#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zscreen.h"
#include "shellkit/datplt.h"
#include "shellkit/plotmsg.h"
#include "blocks/pltlay.h"
#include "shellkit/scldat.h"
#include "shellkit/screens.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"

real XSTOX(real X, FView1<const real> RHDR) {
    return SWITCH.XSCALE == 1 ? (X - RHDR(6)) * RHDR(7) : X;
}

// With RHDR(3) = 1000 and RHDR(4) = 100, Y = -0.5 gives 5 percent, and YSTOY turns 5 back into
// -0.5. The two undo each other when both header values are nonzero.
real YTOYS(real Y, FView1<const real> RHDR) {
    if (RHDR(3) == 0.0f) return -Y;
    return -(RHDR(4) * Y * 100.0f / RHDR(3));
}

real YSTOY(real YP, FView1<const real> RHDR) {
    if (RHDR(4) == 0.0f) return -YP;
    return -(RHDR(3) * YP * 0.01f / RHDR(4));
}

void setZoomLimits(real X1, real Y1, real DX, real DY, real XFIRST, real XLAST) {
    PltlayBlock& p = PLTLAY;
    // DX may be negative, so the corners are sorted before the cut. X1 = 5 and DX = -8 over data
    // from -4 to 4 give -3..4. Y is not cut to the data.
    p.ZOOMXMIN = std::max(std::min(X1, X1 + DX), std::min(XFIRST, XLAST));
    p.ZOOMXMAX = std::min(std::max(X1, X1 + DX), std::max(XFIRST, XLAST));
    if (SWITCH.CALMODE) {
        // Negation swaps the ends: a box drawn from 2 to 5 is stored as -5..-2, so the smaller
        // drawn value supplies the maximum.
        p.ZOOMYMAX = -std::min(Y1, Y1 + DY);
        p.ZOOMYMIN = -std::max(Y1, Y1 + DY);
    } else {
        p.ZOOMYMAX = std::max(Y1, Y1 + DY);
        p.ZOOMYMIN = std::min(Y1, Y1 + DY);
    }
    SWITCH.NOTZOOMED = false;
}

namespace {
struct ZoomWork {
    Arr1<real, kMaxChan> xp, yp, sp;
    Arr1<bool, kMaxChan> mp;
};
ZoomWork gZoom;  // scratch of one call (static for its size)
}  // namespace

void ZOOM() {
    SpclstBlock& s = SPCLST;
    const int k = s.ICUR;
    if (k < 1 || k > kMaxSpec) {
        plotErrmsg("Before ZOOM, please load data to List.");
        return;
    }
    const int n = std::clamp(s.IHDR(1, k), 0, kMaxChan);
    if (n < 1) return;
    ZoomWork& w = gZoom;
    if (!SCLDAT(s.IHDR(10, k), n, FView1<const real>(s.VEL.col(k), n),
                FView1<const real>(s.Y.col(k), n), FView1<const real>(s.SIG.col(k), n),
                FView1<const bool>(s.MASK.col(k), n), FView1<const real>(s.RHDR.col(k), kHdrLen),
                SWITCH.XSCALE, SWITCH.YSCALE, w.xp, w.yp, w.sp, w.mp))
        return;
    PltlayBlock& p = PLTLAY;
    real x1, y1;
    if (SWITCH.NOTZOOMED) {
        x1 = w.xp(1);
        y1 = w.yp(1);
    } else {
        x1 = p.ZOOMXMIN;
        y1 = p.ZOOMYMAX;
    }
    // A non-finite start point cannot anchor the box, so the corner of the axes at their first X
    // and upper Y limit is used.
    if (!std::isfinite(x1) || !std::isfinite(y1)) {
        x1 = p.AXUNITS(1);
        y1 = p.AXUNITS(4);
    }
    real dx = 0.0f, dy = 0.0f;
    ZGrRubberBand(x1, y1, dx, dy, 3);
    // The locator's own record of what ended the input: 21 is the confirming
    // end (button 1, Enter).
    if (IGRLOC.exitClass != 21) return;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    // The box and the scaled X values are in the same plot units, which the cut to the first and
    // last channel relies on.
    setZoomLimits(x1, y1, dx, dy, w.xp(1), w.xp(n));
}

int MRKKEY(real X, real Y, real D) {
    const PltlayBlock& p = PLTLAY;
    ZGrArea(p.AXAREA(1), p.AXAREA(2), p.AXAREA(3), p.AXAREA(4));
    ZGrUserUnits(p.AXUNITS(1), p.AXUNITS(2), p.AXUNITS(3), p.AXUNITS(4));
    const real h = std::max(2.0f * D, (p.AXUNITS(4) - p.AXUNITS(2)) / 16.0f);
    // In calibration mode the marker is centred on -Y. With D = 0.5 and a Y axis of 0..32, h is 2
    // and the line runs 2 units either side of the centre.
    const real top = SWITCH.CALMODE ? h - Y : Y + h;
    // An undrawable end suppresses the marker only; the key is still awaited and returned.
    const bool ok = drawablePoint(X, top) && drawablePoint(X, top - 2.0f * h);
    // The closure keeps its own copy of the layout, so it draws in the same place even if PLTLAY
    // changes before it runs.
    const PltlayBlock layout = p;
    auto mark = [layout, X, top, h] {
        ZGrArea(layout.AXAREA(1), layout.AXAREA(2), layout.AXAREA(3), layout.AXAREA(4));
        ZGrUserUnits(layout.AXUNITS(1), layout.AXUNITS(2), layout.AXUNITS(3), layout.AXUNITS(4));
        ZGrColourN(kColTheory);
        ZGrDrawMode("E");
        ZGrMoveAbs(X, top);
        ZGrLineRel(0.0f, -2.0f * h);
    };
    if (ok) xorMarkDrawn(1, double(X), double(top), double(h), mark);
    int key = 0;
    ZKeyRead(key);
    // Drawing the same line again in exclusive-or mode restores the picture, so the arguments must
    // match those of the first call.
    if (ok) xorMarkDrawn(1, double(X), double(top), double(h), mark);  // erased
    ZGrDrawMode("N");
    return key;
}

void ARROW(real X, real Y, real D) {
    const PltlayBlock& p = PLTLAY;
    ZGrArea(p.AXAREA(1), p.AXAREA(2), p.AXAREA(3), p.AXAREA(4));
    ZGrUserUnits(p.AXUNITS(1), p.AXUNITS(2), p.AXUNITS(3), p.AXUNITS(4));
    const real ys = SWITCH.CALMODE ? 2.0f * std::fabs(D) - Y : Y + 2.0f * std::fabs(D);
    // The shaft is an eighth of the Y axis long; the head spreads 1/100 of the X axis to either
    // side and reaches a third up the shaft.
    const real l = (p.AXUNITS(4) - p.AXUNITS(2)) / 8.0f;
    const real h = (p.AXUNITS(3) - p.AXUNITS(1)) / 100.0f;
    if (!drawablePoint(X, ys) || !drawablePoint(X, ys + l)) return;
    const PltlayBlock layout = p;
    xorMarkDrawn(2, double(X), double(ys), double(D), [layout, X, ys, l, h] {
        ZGrArea(layout.AXAREA(1), layout.AXAREA(2), layout.AXAREA(3), layout.AXAREA(4));
        ZGrUserUnits(layout.AXUNITS(1), layout.AXUNITS(2), layout.AXUNITS(3), layout.AXUNITS(4));
        ZGrDrawMode("EOR");
        ZGrColourN(kColTheory);
        ZGrMoveAbs(X, ys);
        ZGrLineRel(0.0f, l);
        ZGrMoveAbs(X, ys);
        ZGrLineAbs(X + h, ys + l / 3.0f);
        ZGrMoveAbs(X - h, ys + l / 3.0f);
        ZGrLineAbs(X, ys);
    });
    ZGrDrawMode("N");
}
