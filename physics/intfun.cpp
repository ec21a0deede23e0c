/*
 * Prepares and updates the model-wide state of a fit, choosing the routine by FITCTL.MODEL().
 * INTFUN does the set-up, with LEVEL deciding how much is redone: below 2 the grid and spin
 * operators of the models that use them, below 3 the site cache too, from 3 on neither, except
 * that model 51 rebuilds its operators at each level. ULOGLO dispatches the global step, which for
 * several models is empty.
 */
#include "physics/intfun.h"

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physics/defgrd.h"
#include "physics/physmsg.h"
#include "physics/sop1.h"
#include "physics/spinop.h"
#include "physics/ulogl1.h"
#include "physics/ulogl4.h"
#include "runtime/status.h"
#include "blocks/fittab.h"

namespace {
int4& gloint(int slot) { return PARTAB.GLOINT(slot, 1); }
}  // namespace

// Overwrites the saved local parameters of each site with the marker, so no values from an earlier
// set-up remain.
void resetSiteCache() {
    for (int s = 1; s <= kMaxSites; ++s)
        for (int j = 1; j <= kMaxLocPar; ++j) FITTAB.PLOCSV(j, s) = kSiteCacheMarker;
}

void INTFUN(int4 LEVEL, int4& IERR) {
    IERR = St::kOk;
    // Done before the dispatch, so it also happens for a MODEL number that is then rejected.
    if (LEVEL < 2) physRearmMessages();
    switch (FITCTL.MODEL()) {
        case 1:
        case 11:
            INTFN1(LEVEL, IERR);
            break;
        case 2:
        case 3:
        case 8:
            INTFN2(LEVEL, IERR);
            break;
        case 4:
        case 41:
            INTFN4(LEVEL, IERR);
            break;
        case 5:
            INTFN5(LEVEL, IERR);
            break;
        case 6:
            INTFN6(LEVEL, IERR);
            break;
        case 7:
            INTFN7(LEVEL, IERR);
            break;
        case 51:
            INTFN51(LEVEL, IERR);
            break;
        default:
            physMessage("Invalid MODEL number.");
            IERR = -1;
            break;
    }
}

void INTFN1(int4 LEVEL, int4& IERR) {
    IERR = St::kOk;
    if (LEVEL < 2) {
        // A copy, because DEFGRD changes N (to 1 for isotropic symmetry) and the setting in GLOINT
        // must keep its value.
        int4 n = gloint(kGiGrid);
        DEFGRD(gloint(kGiSym), n, 1, 1.0f, IERR);
        // An error here or in SOP1 leaves before the cache reset, so the saved site parameters
        // stay as they were.
        if (IERR != 0) return;
        SOP1(gloint(kGiSt1), IERR);
        if (IERR != 0) return;
    }
    if (LEVEL < 3) resetSiteCache();
}

void INTFN4(int4 LEVEL, int4& IERR) {
    IERR = St::kOk;
    if (LEVEL < 2) {
        int4 n = gloint(kGiGrid);
        DEFGRD(gloint(kGiSym), n, 1, 1.0f, IERR);
        if (IERR != 0) return;
        SOP2(gloint(kGiSt1), gloint(kGiSt2), IERR);
        if (IERR != 0) return;
    }
    if (LEVEL < 3) resetSiteCache();
}

void INTFN2(int4 LEVEL, int4& IERR) {
    IERR = St::kOk;
    if (LEVEL < 3) resetSiteCache();
}
void INTFN5(int4 LEVEL, int4& IERR) { INTFN2(LEVEL, IERR); }
void INTFN6(int4 LEVEL, int4& IERR) { INTFN2(LEVEL, IERR); }
void INTFN7(int4 LEVEL, int4& IERR) { INTFN2(LEVEL, IERR); }

void INTFN51(int4 LEVEL, int4& IERR) {
    IERR = St::kOk;
    // A reference, so the default of 6 is stored in GLOINT and ULOGL51 later reads the corrected
    // count.
    int4& nst = gloint(kGiSt2);
    if (nst != 2 && nst != 4 && nst != 6) {
        physMessage(
            " Number of Electronic States is improperly set! Temporarily use Nst=6 (Default) ");
        nst = 6;
    }
    SOP1(nst, IERR);
    if (IERR != 0) return;
    if (LEVEL < 3) resetSiteCache();
}

void ULOGLO(int4& IERR) {
    IERR = St::kOk;
    switch (FITCTL.MODEL()) {
        case 1:
        case 11:
            ULOGL1(IERR);
            break;
        case 2:
            ULOGL2();
            break;
        case 3:
            ULOGL3();
            break;
        case 4:
        case 41:
            ULOGL4(IERR);
            break;
        case 5:
            ULOGL5();
            break;
        case 6:
            ULOGL6();
            break;
        case 7:
            ULOGL7();
            break;
        case 8:
            ULOGL8();
            break;
        case 51:
            ULOGL51();
            break;
        default:
            // Unlike INTFUN, an unknown model gives a status code here without a message.
            IERR = St::kFitLimit702;
            break;
    }
}

void ULOGL2() {}
void ULOGL3() {}
void ULOGL6() {}
void ULOGL7() {}
void ULOGL8() {}

void ULOGL5() {
    int4 n = gloint(kGiGrid), ierr = 0;
    const PhysOnceScope once;  // the grid routine's own messages, once per run
    // The kGiSt1 slot serves as texture code and the first global parameter as width in degrees,
    // so the grid is rebuilt on each call as the width may change. A failure is only reported; the
    // caller gets no status.
    DEFGRD090(gloint(kGiSym), n, gloint(kGiSt1), PARWRK.PGLO(1, 1), ierr);
    if (ierr != 0) physMessageOnce("Error on return from DEFGRD in ULOGL5.");
}

void ULOGL51() {
    // Set again from GLOINT before the grid step, which does not touch the spin operators.
    SPINOP.N1 = gloint(kGiSt2);
    ULOGL5();
}
