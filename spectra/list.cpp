/*
 * Carries out the list commands that LIST selects by number. They work directly on SPCLST and keep
 * the fit table in step with it: a change to an entry flagged INTAB leads to a rebuild through
 * MAKTAB. SWITCH holds the zoom state and whether a table exists.
 */
#include "spectra/list.h"

#include "fitting/makvec.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "shellkit/zoom.h"
#include "blocks/ad2lst.h"
#include "blocks/fittab.h"
#include "spectra/fixbl.h"
#include "spectra/maktab.h"
#include "blocks/spclst.h"

namespace {

void zoom() {
    if (SPCLST.NSPEC < 1) return;
    if (SWITCH.NOTZOOMED)
        ZOOM();
    else
        SWITCH.NOTZOOMED = true;
    SHOACT(false);
}

void deleteEntries() {
    if (SPCLST.NSPEC < 1) return;
    MESSAGE("Choose spectra to delete from LIST: CTRL[+] V.ARROWS & [ENTER]. ~ESC~ when done.");
    // Clears picks left from earlier use, which would otherwise be deleted too.
    for (int i = 1; i <= kMaxSpec; ++i) SPCLST.PICK(i) = false;
    for (;;) {
        const int4 k = GETSPC();
        if (k < 1) break;
        SPCLST.ICUR = k;
        SHOLST();
    }
    bool fitted = false;
    // Runs downwards so that closing a gap does not shift entries still to be visited. INTAB and
    // the last-entry test are read before DELSPC changes the list.
    for (int i = SPCLST.NSPEC; i >= 1; --i) {
        if (!SPCLST.PICK(i)) continue;
        if (SPCLST.INTAB(i)) fitted = true;
        const bool last = i == SPCLST.NSPEC;
        DELSPC(i);
        // Keeps ICUR on its spectrum: with ICUR 5, deleting entry 3 makes it 4. If the current
        // entry was the last it steps back one, reaching 0 when the list becomes empty.
        if (SPCLST.ICUR > i || (SPCLST.ICUR == i && last)) --SPCLST.ICUR;
        SPCLST.PICK(i) = false;
    }
    MESSAGE(" ");
    if (fitted) {
        if (FITTAB.NTAB < 1) {
            SWITCH.HAVETAB = false;
        } else {
            ERRMSG("~WARNING~:  Baselines & Global Areas have been reset!");
            INTBLA();
            MAKTAB(0);
        }
    }
    SHOLST();
    SHOACT(false);
}

void addMask() {
    if (SPCLST.NSPEC < 1) return;
    const int4 k = SPCLST.ICUR;
    if (k < 1 || k > SPCLST.NSPEC) return;
    MARK(spY(k), spSIG(k), spVEL(k), spRHDR(k), spIHDR(k), spMASK(k), SPCLST.SPNAME(k).view(),
         SPCLST.SPCOMM(1, k).view());
    if (SPCLST.INTAB(k)) MAKTAB(0);
    SHOACT(false);
}

void pickData() {
    if (SPCLST.NSPEC < 1) {
        ERRMSG("There is no data to choose from!");
        return;
    }
    if (SPCLST.NSPEC == 1) {
        MAKTAB(-1);
        MAKVEC();
        return;
    }
    SWITCH.NOTZOOMED = true;
    MESSAGE("~ENTER~ to pick highlighted spectrum (max 6), ~ESC~ when done.");
    MAKTAB(6);
    SWITCH.HAVETAB = FITTAB.NTAB > 0;
    MESSAGE(" ");
    MAKVEC();
}

}  // namespace

void LIST(int4 IOPT) {
    switch (IOPT) {
        case 1:
            zoom();
            break;
        case 2:
            deleteEntries();
            break;
        case 3:
            addMask();
            break;
        case 4:
            pickData();
            break;
        default:
            break;
    }
}
