#pragma once
// The Flash explorer: the flat parameter vector PARVEC edited one entry at a
// time against fitted spectrum 1, with model curves computed on request
// (CALSER), browsed and kept as list entries.
#include "runtime/farray.h"
#include "runtime/real.h"
#include "blocks/spclst.h"

// FLSTAT: the state of the explorer; kept after it ends, reset at entry.
struct FlstatBlock {
    int4 FLCUR = 0;                    // list slot of the curve shown as the model
    int4 FLLAST = 0;                   // last slot holding a computed curve (NSPEC: none)
    int4 FLFIRST = 0;                  // first slot shown in the curve window
    Arr1<real, kMaxSpec> FLPVAL;       // per slot: the varied entry's value for that curve
    Arr1<int4, kMaxSpec> FLPIDX;       // per slot: the index in PARVEC of the varied entry
    int4 FLSEL = 0;                    // selected entry of PARVEC
    int4 FLTOP = 0;                    // entry on the top row of the parameter window
};
extern FlstatBlock FLSTAT;

// FLASHER: runs the explorer until the user leaves it (Esc, confirmed).
// Expects spectra in the list, a parameter set and a fit table holding the
// current entry ICUR alone with PARVEC built from it (MAKVEC).  While it
// runs SWITCH.FLASHON is set and the baselines of PARVEC are in the plotted
// absorption scale.  On leaving, the vector's values and bounds go back into
// the parameter tables (GETVEC), the screen is cleared and the list and the
// current entry shown again.  A failing model set-up or first computation
// ends it at once through the same exit.
void FLASHER();

// CORDAT: new frame in the Flash plot area above text row IROW with the
// measured data of list entry ISPEC.
void CORDAT(int ISPEC, int IROW);
// CORPLT: over that frame the model curve of slot ISLOT, with DIFFSPEC the
// residual, with PLOTSUBS (while Flash runs) the site curves, and the reduced
// chi-squared of slot ISLOT against fitted spectrum 1.  Each curve replaces
// (exclusive-or) the one of its kind drawn before.
void CORPLT(int ISPEC, int ISLOT);
// WINSTK: the names of the slots FLFIRST.. in the curve window, FLCUR inverted.
void WINSTK();
// FLSHBX: text style 6, bold white on blue.
void FLSHBX();
