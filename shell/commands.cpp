/*
 * Entry points for menu and key commands that need more than one subsystem call.
 */
#include "shell/commands.h"

#include "blocks/fittab.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"
#include "fitting/edtpar.h"
#include "fitting/makvec.h"
#include "shellkit/message.h"
#include "shellkit/sholst.h"
#include "spectra/files.h"
#include "spectra/list.h"
#include "spectra/maktab.h"

void runFiles(int4 code) { FILES(code); }

void editParameters() {
    if (!SWITCH.HAVEPAR) {
        ERRMSG("No parameters have been entered yet!");
        return;
    }
    if (!SWITCH.HAVETAB || FITTAB.NTAB < 1) {
        // With a single list entry there is nothing to choose, so the table is built here;
        // otherwise LIST must leave a non-empty table or editing is abandoned.
        if (SPCLST.NSPEC == 1) {
            MAKTAB(-1);
            SWITCH.HAVETAB = true;
            SHOLST();
        } else {
            ERRMSG("Please choose some data!");
            LIST(4);
            if (!SWITCH.HAVETAB || FITTAB.NTAB < 1) return;
        }
    }
    EDTPAR();
    MAKVEC();
}
