#include "spectra/plotcall.h"

#include "blocks/shellblk.h"
#include "shellkit/intprn.h"
#include "shellkit/screens.h"
#include "shellkit/shodat.h"

LastpltBlock LASTPLT;

void resetLastplt() { LASTPLT = LastpltBlock{}; }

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
    if (call.newFrame) LASTPLT.CALL = call;
    drawPlot(call, call.hardcopy);
}

void printLastPlot() {
    if (LASTPLT.CALL.n < 1) return;
    hardCopyOf([] { drawPlot(LASTPLT.CALL, true); });
    CLRALL();
}
