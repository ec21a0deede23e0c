#include "shell/commands.h"

#include "fitting/dofit.h"
#include "fitting/prtpar.h"
#include "fitting/edtpar.h"
#include "fitting/flasher.h"
#include "fitting/makvec.h"
#include "shell/intprn.h"
#include "shell/message.h"
#include "shell/pspm.h"
#include "shell/qsdplt.h"
#include "shell/scaplt.h"
#include "shell/repplt.h"
#include "shell/shellblk.h"
#include "shell/shodat.h"
#include "shell/zoom.h"
#include "shell/sholst.h"
#include "spectra/files.h"
#include "spectra/fittab.h"
#include "spectra/maktab.h"
#include "spectra/spclst.h"

std::string gLastUnavailable;

namespace {
void notYet(const char* what) {
    gLastUnavailable = what;
    ERRMSG(std::string(what) + ": this command is not available yet.");
}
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
void runList(int mode) {
    static const char* const what[] = {"Zoom", "Delete", "Add Mask", "Pick Data"};
    if (mode == 1) {
        // Zoom: a box when the whole range shows, else back to the whole range.
        if (SPCLST.NSPEC < 1) return;
        if (SWITCH.NOTZOOMED) {
            ZOOM();
        } else {
            SWITCH.NOTZOOMED = true;
        }
        SHOACT(false);
        return;
    }
    if (mode >= 2 && mode <= 4) notYet(what[mode - 1]);
}
void runAnalyze(int mode) {
    static const char* const what[] = {"Flash", "LSub", "SSub", "Do Fit"};
    if (mode == 4) {
        if (SPCLST.NSPEC < 1) {
            ERRMSG("Please load some data first!");
            runFiles(1);
            if (SPCLST.NSPEC < 1) return;
        }
        if (!SWITCH.HAVEPAR) {
            ERRMSG("No parameters have been entered yet!");
            runFiles(5);
            if (!SWITCH.HAVEPAR) return;
        }
        if (!SWITCH.HAVETAB) {
            ERRMSG("Please choose some data!");
            runList(4);
            if (!SWITCH.HAVETAB) return;
        }
        MAKTAB(0);
        DOFIT(1);
        return;
    }
    if (mode == 1) {
        if (SPCLST.NSPEC < 1) {
            ERRMSG("Please load some data first!");
            runFiles(1);
            if (SPCLST.NSPEC < 1) return;
        }
        if (!SWITCH.HAVEPAR) {
            ERRMSG("No parameters have been entered yet!");
            runFiles(5);
            if (!SWITCH.HAVEPAR) return;
        }
        MAKTAB(-SPCLST.ICUR);
        MAKVEC();
        FLASHER();
        MAKTAB(-SPCLST.ICUR);
        return;
    }
    if (mode >= 2 && mode <= 3) notYet(what[mode - 1]);
}
void runCndns() { notYet("Condense by 2"); }
void runStrtch() { notYet("Stretch"); }
void runAddexp() { notYet("Exp. Add"); }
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
