/*
 * Draws one fit-table slot through SHODAT: first its data as a new frame, then the model, residual
 * and site curves over it. REPPLT has to run before SIMPLT, since only its call asks SHODAT for a
 * new frame and the later curves rely on those axes. Both take the slot from SPCLST.ITAB and leave
 * without drawing when it is out of range.
 */
#include "shellkit/repplt.h"

#include <algorithm>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zscreen.h"
#include "shellkit/plotmsg.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"

namespace {
Arr1<real, kMaxChan> gResid;  // scratch of one call (static for its size)

bool slotOk(int t) { return t >= 1 && t <= kMaxTab; }
int slotPoints(int t) { return std::clamp(FITTAB.TIHDR(1, t), 0, kMaxChan); }

// KIND tells SHODAT what the curve is: 0 data, 1 total model, 2 residual, -s the subspectrum of
// site s.
void drawSlotCurve(bool newframe, int t, FView1<const real> y, int kind, bool hc) {
    const FittabBlock& f = FITTAB;
    const int n = slotPoints(t);
    SHODAT(newframe, n, FView1<const real>(f.TVEL.col(t), n), y,
           FView1<const real>(f.TSIG.col(t), n), FView1<const int4>(f.TIHDR.col(t), kHdrLen),
           FView1<const real>(f.TRHDR.col(t), kHdrLen), FView1<const bool>(f.TMASK.col(t), n), 1.0f,
           true, kind, f.TNAME(t).view(), FView1<const FText<72>>(f.TCOMM.col(t), kCommLines), hc);
}
}  // namespace

void REPPLT(bool HARDCOPY) {
    if (!SWITCH.GRAPHICS) return;
    const int t = SPCLST.ITAB;
    if (!slotOk(t)) return;
    ZGrArea(0.0f, 0.0f, 0.8625f, 1.0f);
    ZGrAreaClear();
    plotMessage("Calculating...");
    const int n = slotPoints(t);
    drawSlotCurve(true, t, FView1<const real>(FITTAB.TDATA.col(t), n), 0,
                  HARDCOPY || SWITCH.SYSTEM);
    if (!HARDCOPY) {
        const int c = TXTSCR.COLUMNS;
        ZTextFrameTitleJustify(c - 9, 6, c, 17, "Left", "GLOBAL");
        ZTextFrameTitleJustify(c - 9, 18, c, 29, "Left", "LOCAL");
    }
}

void SIMPLT(int LEVEL, bool HARDCOPY) {
    const int t = SPCLST.ITAB;
    if (!slotOk(t) || LEVEL < 0 || LEVEL > kTheoLevels) return;
    const int n = slotPoints(t);
    auto& theo = MODSPC.THEO;
    drawSlotCurve(false, t, FView1<const real>(&theo(1, t, 0, LEVEL), n), 1, HARDCOPY);
    if (SWITCH.DIFFSPEC) {
        // The difference is taken before scaling, so SHODAT treats it like data: for a spectrum
        // with YSCALE 1 a residual of 0 lands on the baseline, RHDR(3) / 1e6.
        for (int i = 1; i <= n; ++i) gResid(i) = FITTAB.TDATA(i, t) - theo(i, t, 0, LEVEL);
        drawSlotCurve(false, t, FView1<const real>(gResid.data(), n), 2, HARDCOPY);
    }
    if (SWITCH.PLOTSUBS) {
        const int nsub = std::clamp(PARTAB.NSUB(), 0, kMaxSites);
        // Site index 0 of THEO is the total, so the sites start at 1.
        for (int s = 1; s <= nsub; ++s)
            drawSlotCurve(false, t, FView1<const real>(&theo(1, t, s, LEVEL), n), -s, HARDCOPY);
    }
}
