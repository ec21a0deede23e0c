#include "fitting/report.h"

#include <cstdint>

#include "fitting/cnstrn.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "platform/host.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/ztext.h"
#include "shellkit/repplt.h"
#include "shellkit/message.h"
#include "shellkit/options41.h"
#include "blocks/shellblk.h"

real reducedDof(int M, unsigned CLASSES) {
    int dof = M;
    for (int c = 1; c <= kNumClasses; ++c)
        if (CLASSES & (1u << (c - 1))) dof -= OPTVEC(c).NFREE;
    return dof < 1 ? 1.0f : static_cast<real>(dof);
}

namespace {
bool isEventCode(int key) { return key >= 251 && key <= 260; }

// The report's state between calls (listed in the map): the host clock of
// the last report drawn, the end-of-level blocks not yet drawn and the count
// of draws; reportRestart() gives the start values.
// Host clock of the last report drawn; none yet after reportRestart().
struct PanelClock {
    bool drawn = false;
    std::uint32_t at = 0;
};
PanelClock gPanel;

// The local level's end-of-level block that was not due: drawn by
// reportFlush() (the global level's is drawn by the closing REPORT(1)).
struct PendingBlock {
    bool waiting = false;
    int iter = 0;
    real best = 0.0f, last = 0.0f;
};
PendingBlock gPending;
int gDraws = 0;

// What the panel shows: each level's block as last drawn, the level drawn
// last (its title bright) and the level whose model curves were drawn last
// over the data (0: none since the data were drawn).
struct PanelShown {
    bool drawn[2] = {false, false};
    int iter[2] = {0, 0};
    real best[2] = {0.0f, 0.0f}, last[2] = {0.0f, 0.0f};
    int lastLevel = 0;
    int curves = 0;
};
PanelShown gShown;

void drawPanel(int LEVEL, int ITER, real RBEST, real RLAST) {
    const int C = TXTSCR.COLUMNS;
    NORMAL();
    ZTextWriteAt(C - 9, 4, "Annealing");
    ZTextWriteIntAt(C - 9, 5, FITCTL(kFcPass), 3);
    ZTextWriteAt(C - 6, 5, "/");
    ZTextWriteIntAt(C - 5, 5, FITCTL(kFcPasses), 3);
    const int r0 = LEVEL == 1 ? 7 : 19;
    if (LEVEL == 1) {
        ZTextWriteAt(C - 8, 19, "LOCAL");
        BRIGHT();
        ZTextWriteAt(C - 8, 7, "GLOBAL");
    } else {
        if (FITCTL(kFcEvalGlo) > 0) ZTextWriteAt(C - 8, 7, "GLOBAL");
        BRIGHT();
        ZTextWriteAt(C - 8, 19, "LOCAL");
    }
    NORMAL();
    // The evaluations of the iteration in progress run past the limit; the
    // panel counts up to the limit and no further.
    const int limit = FITCTL(LEVEL == 1 ? kFcEvalGlo : kFcEvalLoc);
    ZTextWriteAt(C - 8, r0 + 2, "ITER:");
    ZTextWriteIntAt(C - 5, r0 + 3, ITER > limit ? (limit > 0 ? limit : 0) : ITER, 5);
    ZTextWriteAt(C - 8, r0 + 4, "OF:");
    ZTextWriteIntAt(C - 5, r0 + 5, limit, 5);
    ZTextWriteAt(C - 8, r0 + 6, "rChiSQ:");
    PUTR(C - 8, r0 + 7, RBEST);
    ZTextWriteAt(C - 8, r0 + 8, LEVEL == 1 ? "LAST:" : "TO:");
    PUTR(C - 8, r0 + 9, RLAST);
}

bool windowShown() { return haveHost() && hostInstance().windowShown(); }
}  // namespace

bool reportDue() {
    if (!windowShown()) return false;
    return !gPanel.drawn || hostInstance().ticks() - gPanel.at >= kPanelFrameMs;
}

void reportRestart() {
    gPanel = PanelClock{};
    gPending = PendingBlock{};
    gDraws = 0;
    gShown = PanelShown{};
}

void reportDataDrawn() { gShown.curves = 0; }

void reportRedraw() {
    REPPLT(false);
    const PanelShown& p = gShown;
    if (p.curves != 0) SIMPLT(p.curves, false);
    if (!windowShown()) return;
    // The other level's block first: the level drawn last keeps its title bright.
    for (int level : {3 - p.lastLevel, p.lastLevel})
        if (level >= 1 && level <= 2 && p.drawn[level - 1])
            drawPanel(level, p.iter[level - 1], p.best[level - 1], p.last[level - 1]);
}

int reportDrawCount() { return gDraws; }

bool reportWindowHidden() { return haveHost() && !hostInstance().windowShown(); }

void reportLevelEnd(int LEVEL, int ITER, real RBEST, real RLAST) {
    if (LEVEL != 1 && LEVEL != 2) return;
    if (reportDue()) {
        REPORT(LEVEL, ITER, RBEST, RLAST);
        FITSTA.IREPLT(LEVEL) = 0;
        return;
    }
    if (LEVEL == 2) gPending = PendingBlock{true, ITER, RBEST, RLAST};
}

void reportFlush() {
    const PendingBlock p = gPending;
    if (p.waiting) REPORT(2, p.iter, p.best, p.last);
}

void REPORT(int LEVEL, int ITER, real RBEST, real RLAST) {
    if (LEVEL != 1 && LEVEL != 2) return;
    if (!windowShown()) return;
    if (LEVEL == 2) gPending.waiting = false;  // a newer block of the level
    ++gDraws;
    gPanel.drawn = true;
    gPanel.at = hostInstance().ticks();
    drawPanel(LEVEL, ITER, RBEST, RLAST);
    PanelShown& p = gShown;
    p.drawn[LEVEL - 1] = true;
    p.iter[LEVEL - 1] = ITER;
    p.best[LEVEL - 1] = RBEST;
    p.last[LEVEL - 1] = RLAST;
    p.lastLevel = LEVEL;
    if (FITSTA.IREPLT(LEVEL) != 0) {
        SIMPLT(LEVEL, false);
        FITSTA.IREPLT(LEVEL) = 0;
        p.curves = LEVEL;
    }
    int key = -999;
    ZKeyPoll(key);
    if (key > 0 && !isEventCode(key)) {
        REPMNU(LEVEL, RBEST);
        gShown.curves = LEVEL;  // the menu's plot
    }
    MESSAGE("Calculating...");
}
