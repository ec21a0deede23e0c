#include "spectra/plotcall.h"

#include "blocks/shellblk.h"
#include "shellkit/intprn.h"
#include "shellkit/screens.h"
#include "shellkit/shodat.h"

LastpltBlock LASTPLT;

namespace {

// The curves drawn over the last frame since it was drawn (the first ones
// when there were more).
struct Overlays {
    static constexpr int kMax = 8;
    PlotCall call[kMax];
    int n = 0;
    // The same curve drawn again (a marking that redraws its points) is
    // kept once: it shows what its data hold when it is drawn.
    bool has(const PlotCall& c) const {
        for (int i = 0; i < n; ++i) {
            const PlotCall& o = call[i];
            if (o.n == c.n && o.x == c.x && o.y == c.y && o.mask == c.mask && o.kind == c.kind &&
                o.yfactor == c.yfactor && o.flag == c.flag)
                return true;
        }
        return false;
    }
};
Overlays gOverlays;

}  // namespace

void resetLastplt() {
    LASTPLT = LastpltBlock{};
    gOverlays.n = 0;
}

namespace {

void drawPlot(const PlotCall& c, bool hardcopy) {
    // Channel numbers are plotted as they are: the X scale of channels
    // gives them their title.
    const int4 keptScale = SWITCH.XSCALE;
    if (c.channels) SWITCH.XSCALE = 1;
    SHODAT(c.newFrame, c.n, FView1<const real>(c.x, c.n), FView1<const real>(c.y, c.n),
           FView1<const real>(c.sig, c.n), FView1<const int4>(c.ihdr, 10),
           FView1<const real>(c.rhdr, 10), FView1<const bool>(c.mask, c.n), c.yfactor, c.flag != 0,
           c.kind, c.name, FView1<const FText<72>>(c.comments, 6), hardcopy);
    SWITCH.XSCALE = keptScale;
}

}  // namespace

void showPlot(const PlotCall& call) {
    if (call.newFrame) {
        LASTPLT.CALL = call;
        gOverlays.n = 0;
    } else if (LASTPLT.CALL.n >= 1 && !gOverlays.has(call) && gOverlays.n < Overlays::kMax) {
        gOverlays.call[gOverlays.n++] = call;
    }
    drawPlot(call, call.hardcopy);
}

void redrawLastPlot() {
    if (LASTPLT.CALL.n < 1) return;
    drawPlot(LASTPLT.CALL, false);
    for (int i = 0; i < gOverlays.n; ++i) drawPlot(gOverlays.call[i], false);
}

void printLastPlot() {
    if (LASTPLT.CALL.n < 1) return;
    hardCopyOf([] { drawPlot(LASTPLT.CALL, true); });
    CLRALL();
}
