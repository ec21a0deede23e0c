/*
 * Draws one curve in plot units, either as a new frame with axes and titles or over the frame
 * already there. SHODAT scales the points with SCLDAT, chooses the axis limits, lets NEWBOX build
 * the frame when asked, and hands the points to DATPLT in the style KIND calls for. SHOACT feeds
 * it the current list entry and marks the main picture as shown. Switches, zoom window and layout
 * come from shared blocks, and the work arrays are static, so a call overwrites the previous
 * call's values.
 */
#include "shellkit/shodat.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "blocks/partab.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zscreen.h"
#include "shellkit/datplt.h"
#include "shellkit/newbox.h"
#include "blocks/pltlay.h"
#include "shellkit/scldat.h"
#include "shellkit/screens.h"
#include "blocks/shellblk.h"
#include "shellkit/shoinf.h"
#include "blocks/spclst.h"

namespace {
// Plot work arrays: scratch of one call (static for their size).
struct PlotWork {
    Arr1<real, kPlotPts> yw, xp, yp, sp, yo;
    Arr1<bool, kPlotPts> mp;
};
PlotWork gWork;
}  // namespace

// LO and HI stay untouched when no value is finite, so a caller must test the result or set them
// beforehand.
bool finiteRange(FView1<const real> A, int N, real& lo, real& hi) {
    bool any = false;
    for (int i = 1; i <= N; ++i) {
        const real v = A(i);
        if (!std::isfinite(v)) continue;
        if (!any) {
            lo = hi = v;
            any = true;
        } else {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return any;
}

void SHODAT(bool NEWFRAME, int N, FView1<const real> X, FView1<const real> Y,
            FView1<const real> SIG, FView1<const int4> IHDR, FView1<const real> RHDR,
            FView1<const bool> MASK, real YFACTOR, bool FLAG, int KIND, std::string_view NAME,
            FView1<const FText<72>> COMMENTS, bool HARDCOPY) {
    (void)FLAG;
    const SwitchBlock& sw = SWITCH;
    PltlayBlock& p = PLTLAY;
    if (!sw.GRAPHICS) return;
    PLTFNT.HCFRAME = HARDCOPY;
    const bool whole = HARDCOPY || sw.SYSTEM;

    // The count is cut to the shortest input view and to the work arrays, which keeps the loops
    // below in range even if N is too large.
    const int np =
        std::clamp(std::min({N, X.size(), Y.size(), SIG.size(), MASK.size()}), 0, kPlotPts);
    PlotWork& w = gWork;
    for (int i = 1; i <= np; ++i) w.yw(i) = YFACTOR * Y(i);
    // An unknown data type ends the call here, after SCLDAT's message and before the frame is
    // touched.
    if (!SCLDAT(IHDR(10), np, X, FView1<const real>(w.yw.data(), np), SIG, MASK, RHDR, sw.XSCALE,
                sw.YSCALE, w.xp, w.yp, w.sp, w.mp))
        return;
    const FView1<const real> xp(w.xp.data(), np), yp(w.yp.data(), np), sp(w.sp.data(), np);

    real spmin = 0.0f, spmax = 0.0f;
    if (!finiteRange(sp, np, spmin, spmax)) spmax = 0.0f;

    // The limits reach the axes only through NEWBOX; an overlay computes them too but keeps the
    // existing frame. A zoom takes precedence over both automatic and fixed limits.
    real xmin = 0.0f, xmax = 1.0f, ymin = 0.0f, ymax = 1.0f;
    if (!sw.NOTZOOMED) {
        xmin = p.ZOOMXMIN;
        xmax = p.ZOOMXMAX;
    } else if (sw.AUTOX) {
        if (!finiteRange(xp, np, xmin, xmax)) {
            xmin = 0.0f;
            xmax = 1.0f;
        }
    } else {
        xmin = p.FIXXMIN;
        xmax = p.FIXXMAX;
    }
    if (!sw.NOTZOOMED) {
        ymin = p.ZOOMYMIN;
        ymax = p.ZOOMYMAX;
    } else if (sw.AUTOY) {
        bool any = false;
        for (int i = 1; i <= np; ++i) {
            // With error bars on, y = 2 and error 0.5 widen the range to 1.5..2.5, so the bars fit
            // in the frame. Points with a non-finite end are skipped; masked points still count.
            const real s = sw.ERRORBARS ? sp(i) : 0.0f;
            const real lo = yp(i) - s, hi = yp(i) + s;
            if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
            ymin = any ? std::min(ymin, lo) : lo;
            ymax = any ? std::max(ymax, hi) : hi;
            any = true;
        }
        if (!any) {
            ymin = 0.0f;
            ymax = 1.0f;
        }
    } else {
        ymin = p.FIXYMIN;
        ymax = p.FIXYMAX;
    }

    // Title lines and the legend label.
    Arr1<FText<72>, 2> titles;
    const FText<72> comm1 = COMMENTS.size() >= 1 ? COMMENTS(1) : FText<72>();
    if (lenTrim(NAME) > 0) {
        titles(1) = std::string(trimRight(NAME)) + ": " + comm1;
    } else {
        titles(1) = comm1;
    }
    if (COMMENTS.size() >= 2) titles(2) = COMMENTS(2);
    Arr1<FText<8>, 1> leg;
    // The legend is the first 8 characters of the title: name "FE57" with comment "foil 300K"
    // gives "FE57: fo".
    leg(1) = titles(1).sub(1, 8);

    if (NEWFRAME) {
        real llx, lly, urx, ury;
        if (whole) {
            llx = 0.0f, lly = 0.0f, urx = 1.0f, ury = 1.0f;
        } else if (sw.FITRUN) {
            // During a fit the ten rightmost text columns stay free for the progress boxes of
            // REPPLT: 80 columns give a right edge of 0.875. A width of 10 or less would leave no
            // room for the plot, so 80 is assumed.
            const int cols = TXTSCR.COLUMNS > 10 ? TXTSCR.COLUMNS : 80;
            llx = 0.0f, lly = 0.0f, urx = 1.0f - 10.0f / real(cols), ury = p.BOX_URY;
        } else {
            llx = p.BOX_LLX, lly = p.BOX_LLY, urx = p.BOX_URX, ury = p.BOX_URY;
        }
        FText<72> xt, yt;
        PLTITL(sw.XSCALE, sw.YSCALE, 10, RHDR, IHDR, xt, yt);
        const int nsub = (sw.PLOTSUBS && sw.FITRUN) ? std::clamp(PARTAB.NSUB(), 0, 14) : 0;
        NEWBOX(xmin, ymin, xmax, ymax, llx, lly, urx, ury, nsub, 1, leg, titles, xt, yt);
    }

    const FView1<const bool> mp(w.mp.data(), np);
    const real size = 0.5f;
    if (KIND == 0) {
        if (sw.ERRORBARS) {
            // Bars are drawn only if the largest error reaches 1/500 of the Y range: for a range
            // of 5 that is 0.01. Below that, plain lines are drawn.
            const int mode = (ymax - ymin) / 500.0f <= spmax ? kModeBars : kModeLines;
            DATPLT(np, xp, yp, sp, mp, mode, size, 0);
        }
        if (sw.LINES) DATPLT(np, xp, yp, sp, mp, kModeLines, size, 0);
        if (sw.SYMBOLS) DATPLT(np, xp, yp, sp, mp, 1, size, 0);
        if (sw.POINTS) DATPLT(np, xp, yp, sp, mp, kModeCircles, size, 0);
    } else if (KIND < 0) {
        // The offset is added after scaling, so YSTEP is in plot units: with a step of 0.5, KIND
        // -2 is raised by 1.0. With FLASHON every site gets the same third of a step.
        const real shift = sw.FLASHON ? 0.33f * p.YSTEP : real(-KIND) * p.YSTEP;
        for (int i = 1; i <= np; ++i) w.yo(i) = yp(i) + shift;
        DATPLT(np, xp, FView1<const real>(w.yo.data(), np), sp, mp, kModeLines, size, KIND);
    } else {
        DATPLT(np, xp, yp, sp, mp, kModeLines, size, KIND);
    }
    ZLibNoOp("FL");
}

void SHOACT(bool HARDCOPY) {
    SpclstBlock& s = SPCLST;
    const int k = s.ICUR;
    if (k < 1 || k > kMaxSpec) {
        if (SWITCH.GRAPHICS) {
            const PltlayBlock& p = PLTLAY;
            ZGrArea(p.BOX_LLX, p.BOX_LLY, p.BOX_URX, p.BOX_URY);
            ZGrAreaClear();
        }
        ZScreenClear();
        // The cleared screen counts as the main picture too, so a later redraw comes back through
        // SHOACT.
        if (!HARDCOPY) mainPictureShown(true);
        return;
    }
    const int n = std::clamp(s.IHDR(1, k), 0, kMaxChan);
    const FView1<const real> vel(s.VEL.col(k), n), y(s.Y.col(k), n), sig(s.SIG.col(k), n);
    const FView1<const bool> mask(s.MASK.col(k), n);
    const FView1<const real> rhdr(s.RHDR.col(k), kHdrLen);
    const FView1<const int4> ihdr(s.IHDR.col(k), kHdrLen);
    SHODAT(true, n, vel, y, sig, ihdr, rhdr, mask, 1.0f, true, 0, s.SPNAME(k).view(),
           FView1<const FText<72>>(s.SPCOMM.col(k), kCommLines), HARDCOPY);
    if (SWITCH.SHOPAN && !HARDCOPY) SHOINF(n, y, rhdr, mask);
    // CLRALL drops this mark before a redraw, so it has to be set again here; otherwise the next
    // resize would keep the old picture instead of drawing a new one.
    if (!HARDCOPY) mainPictureShown(true);
}
