#pragma once
// What the menus and hot keys run beside the subsystems' own routines,
// which the menu tables (shell/topmnu.cpp) and HOTKEY name directly.
#include "runtime/real.h"

// FILES with its code (the argument is passed in and out): 1 load, 2
// header, 3 save, 5 parm load, 7 parm save, 9 directory.
void runFiles(int4 code);

// Files/Parm Edit: needs a parameter set and a fit table (one list entry
// alone becomes the table, otherwise the user picks the spectra first);
// then EDTPAR, and the flat parameter vector is rebuilt (MAKVEC).
void editParameters();
