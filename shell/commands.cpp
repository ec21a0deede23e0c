#include "shell/commands.h"

#include "fitting/edtpar.h"
#include "fitting/makvec.h"
#include "fitting/prtpar.h"
#include "shellkit/message.h"
#include "shellkit/pspm.h"
#include "fitting/qsdplt.h"
#include "shellkit/repplt.h"
#include "fitting/scaplt.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "shellkit/zoom.h"
#include "shell/zorva4.h"
#include "spectra/analyze.h"
#include "spectra/files.h"
#include "blocks/fittab.h"
#include "spectra/list.h"
#include "spectra/interp.h"
#include "spectra/maktab.h"
#include "blocks/spclst.h"

namespace {
// Parameter editor of the File menu: needs a parameter set and a fit table;
// one list entry alone becomes the table, otherwise the user picks the
// spectra first.  The flat parameter vector is rebuilt afterwards.
void editParameters() {
    if (!SWITCH.HAVEPAR) {
        ERRMSG("No parameters have been entered yet!");
        return;
    }
    if (!SWITCH.HAVETAB || FITTAB.NTAB < 1) {
        if (SPCLST.NSPEC == 1) {
            MAKTAB(-1);
            SWITCH.HAVETAB = true;
            SHOLST();
        } else {
            ERRMSG("Please choose some data!");
            runList(4);
            if (!SWITCH.HAVETAB || FITTAB.NTAB < 1) return;
        }
    }
    EDTPAR();
    MAKVEC();
}

}  // namespace

void runFiles(int code) {
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 7:
        case 9: {
            int4 iopt = code;
            FILES(iopt);
            break;
        }
        case 6:
            editParameters();
            break;
        default:
            break;
    }
}
void runFiliop() { FILIOP(); }
void runFiloop() { FILOOP(); }
void runSavelist() { SAVELIST(); }
// LIST: 1 Zoom (a box, or back to the whole range), 2 Delete, 3 Add Mask, 4 Pick Data.
void runList(int mode) { LIST(mode); }
// ANALYZE: 1 Flash, 2 line and 3 spectrum subtraction, 4 the fit.
void runAnalyze(int mode) {
    ANALYZE(mode);
}

void runCndns() { CNDNS(); }
void runStrtch() { STRTCH(); }
void runAddexp() { ADDEXP(); }
void runMaktab(int n) { MAKTAB(n); }
void runLstpar() { LSTPAR(); }
void runScaplt() { SCAPLT(); }
void runQsdplt() { QSDPLT(); }
void runHfdplt() { HFDPLT(); }
void runPlot(int mode) { PLOT(mode); }
