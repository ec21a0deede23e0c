#include "shell/commands.h"

#include "fitting/dofit.h"
#include "fitting/edtpar.h"
#include "fitting/flasher.h"
#include "fitting/makvec.h"
#include "fitting/prtpar.h"
#include "shell/intprn.h"
#include "shell/message.h"
#include "shell/pspm.h"
#include "shell/qsdplt.h"
#include "shell/repplt.h"
#include "shell/scaplt.h"
#include "shell/shellblk.h"
#include "shell/shodat.h"
#include "shell/sholst.h"
#include "shell/zoom.h"
#include "shell/zorva4.h"
#include "spectra/analyze.h"
#include "spectra/anhook.h"
#include "spectra/files.h"
#include "spectra/fittab.h"
#include "spectra/list.h"
#include "spectra/interp.h"
#include "spectra/maktab.h"
#include "spectra/spclst.h"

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

void installAnalysisHooks() {
    ANHOOK.files = [](int code) { runFiles(code); };
    ANHOOK.dofit = [](int mode) { DOFIT(mode); };
    ANHOOK.flasher = [] { FLASHER(); };
    ANHOOK.intprn = [] { runIntprn(); };
    ANHOOK.clsprn = [] { runClsprn(); };
    ANHOOK.clrall = [] { CLRALL(); };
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
void runIntprn() { INTPRN(); }
void runClsprn() { CLSPRN(); }
void runZoom() { ZOOM(); }
void runShoact(bool hardcopy) { SHOACT(hardcopy); }
void runRepplt(bool hardcopy) { REPPLT(hardcopy); }
void runSimplt(int level, bool hardcopy) { SIMPLT(level, hardcopy); }
