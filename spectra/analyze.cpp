/*
 * Runs the four analysis commands, first obtaining whatever data, parameters or fit table they
 * lack. The loaders report through shared state, SPCLST and the HAVEPAR and HAVETAB switches, so
 * the helpers test that state again after a load and give up if it is still missing.
 */
#include "spectra/analyze.h"

#include "fitting/makvec.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/sholst.h"
#include "fitting/dofit.h"
#include "fitting/flasher.h"
#include "spectra/files.h"
#include "spectra/list.h"
#include "spectra/lsub.h"
#include "spectra/maktab.h"
#include "blocks/spclst.h"
#include "spectra/ssub.h"

namespace {

// Data Load until the list holds an entry; false when it stays empty.
bool haveData() {
    while (SPCLST.NSPEC < 1) {
        ERRMSG("Please load some data first!");
        int4 load = 1;
        FILES(load);
        if (SPCLST.NSPEC < 1) return false;
    }
    return true;
}

// Parameter load when none is loaded; false when still none.
bool loadParameters() {
    ERRMSG("No parameters have been entered yet!");
    int4 load = 5;
    FILES(load);
    return SWITCH.HAVEPAR;
}

void flash() {
    // A parameter load goes round the loop again, so the data are checked once more before the
    // table is built.
    for (;;) {
        if (!haveData()) return;
        if (SWITCH.HAVEPAR) break;
        if (!loadParameters()) return;
    }
    if (SPCLST.ICUR < 1 || SPCLST.ICUR > SPCLST.NSPEC) SPCLST.ICUR = 1;
    MAKTAB(-SPCLST.ICUR);
    SWITCH.HAVETAB = true;
    MAKVEC();
    FLASHER();
    // ICUR is tested again because it was brought into range only before FLASHER ran.
    if (SPCLST.ICUR >= 1 && SPCLST.ICUR <= SPCLST.NSPEC) MAKTAB(-SPCLST.ICUR);
}

void specSub() {
    if (!haveData()) return;
    // The first spectrum is fixed before the user chooses the second.
    const int4 k1 = SPCLST.ICUR;
    MESSAGE("Please choose spectrum #2 from the list...");
    for (int i = 1; i <= kMaxSpec; ++i) SPCLST.PICK(i) = false;
    const int4 k2 = GETSPC();
    if (k2 < 1) {
        MESSAGE(" ");
        return;
    }
    SHOLST();
    SSUB(k1, k2);
    SPCLST.PICK(k2) = false;
    SHOLST();
}

// Loops until table and parameters are both present. With one entry and parameters loaded the
// table is built without asking, and the next pass fits it; otherwise LIST(4) must supply the
// table. HAVETAB is tested again after a parameter load, so a table lost there is chosen anew.
void doFit() {
    for (;;) {
        while (SWITCH.HAVETAB) {
            if (SWITCH.HAVEPAR) {
                MAKTAB(0);
                DOFIT(1);
                return;
            }
            if (!loadParameters()) return;
        }
        if (SWITCH.HAVEPAR && SPCLST.NSPEC == 1) {
            MAKTAB(-1);
            SWITCH.HAVETAB = true;
            SHOLST();
            MAKVEC();
            continue;
        }
        ERRMSG("Please choose some data!");
        LIST(4);
        if (!SWITCH.HAVETAB) return;
    }
}

}  // namespace

void ANALYZE(int4 IOPT) {
    switch (IOPT) {
        case 1:
            flash();
            break;
        case 2:
            if (haveData()) LSUB();
            break;
        case 3:
            specSub();
            break;
        case 4:
            doFit();
            break;
        default:
            ERRMSG("Internal Error! Bad argument to ANALYZE");
    }
}
