#pragma once
// The in-fit menu, the post-fit menu and the Options window.
#include "runtime/real.h"

// REPMNU: the in-fit bar "Paused: " over the saved top two rows: Next Spec,
// Print, Options, Zoom, Continue, Abort (asks; yes sets FITSTA 3).  LEVEL is
// the fit level whose best model is drawn; RBEST is not used.  Returns after
// Continue or a confirmed Abort.
void REPMNU(int LEVEL, real RBEST);

// PFMENU: the post-fit bar: Next Spec, Print (also Ctrl+P), Options, Zoom
// (also F8), Return.  Redraws fit-table slot ITAB with the final model.
void PFMENU();

// OPTIONS41: the Options window of seven switches; Up/Down move, Enter
// toggles (the autoscale rows ask for fixed limits when switched off), Esc
// closes it.  The caller redraws.
void OPTIONS41();

// The seven rows: item text and whether its switch shows "ON ".
const char* optionText(int row);
bool optionOn(int row);
