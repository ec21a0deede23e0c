#pragma once
// The custom PostScript plot: PLOT(2) from the Plot2File menu runs PSPM, a
// dialog on the text screen that writes a publication plot of list entries
// as an Encapsulated PostScript file (records in shellkit/psfile.h) behind the
// prolog CFGPTH.PSINIT.  The plot is built in a temporary file beside the
// output file and renamed over it when complete (or when Esc ends the dialog:
// the file keeps what was written); a failed write deletes the temporary
// file, leaves an older output file whole and says so.  A printer port's
// plot goes to `lp` through a new file of this run in the temporary
// directory (zorva_psplot_<pid>.ps, made with O_EXCL); when that fails the
// plot is kept there and the message names it.  After every spectrum the
// file is kept as a numbered temporary copy "tmpNN_<name>" beside it (so the
// last spectrum can be taken back) and shown with the viewer `gv`; copies
// are only ever made new (O_EXCL): a file or link of that name that this
// run did not make is left alone and the copy gets a name of its own,
// "tmpNN_XXXXXX_<name>".  The copies this run made are deleted at the end,
// whatever way the dialog ends.  Copies and the join with the
// prolog are file operations of the program; the viewer is started without
// a shell, and when it is missing the message row says so and the plot is
// written all the same.
#include <string>
#include <vector>

#include "runtime/farray.h"
#include "runtime/workfile.h"
#include "blocks/spclst.h"
#include "shellkit/psfile.h"

// PLOT: MODE 2 starts the custom plot ("There are no spectra to plot!" with
// an empty list); any other MODE does nothing.
void PLOT(int MODE);
// PSPM: the dialog and the file.
void PSPM();

// The temporary copies the last PSPM made (all deleted when it returned).
const std::vector<std::string>& psTemporaryFiles();

// Shows FILE with `gv` (looked up on PATH, started without a shell, waited
// for); when gv is missing the message row says so, naming SHOWN (the file
// the plot becomes; blank: FILE).
void psRunViewer(const std::string& file, const std::string& shown = {});
// Tests: every view goes to HOOK instead (null: psRunViewer again).  The
// program runner drops the keys queued while a program runs, so a scripted
// dialog cannot go on past a real viewer.
void psSetViewerHook(void (*hook)(const std::string& file));

// PSDLG: the dialogue's state, kept from one of its steps to the next and,
// for the temporary copies, until the next PSPM: the plot and the spectrum
// being set up, the mask of the scaled points, the temporary copies made,
// the target (the output file, or the printer's temporary file), the work
// file the plot is built in, whether that is in place, whether the plot goes
// to a printer port and whether the printer's copy stays after a failed
// print.  resetPsdlg gives the start values (PSPM starts the files afresh).
struct PsdlgBlock {
    PsPlot PLOT;
    PsSpectrum SPEC;
    Arr1<bool, kMaxChan> MP;
    std::vector<std::string> TEMPS;
    std::vector<std::string> SNAPS;  // by piece 0..19: the snapshot this run made (blank: none)
    std::string TARGET;
    WorkFile WORK;
    bool DONE = false;
    bool PRINTER = false;
    bool MADE = false;  // the printer's file was made by this run
    bool PRINTERKEPT = false;
};
extern PsdlgBlock PSDLG;
void resetPsdlg();
