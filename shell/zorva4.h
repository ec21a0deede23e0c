#pragma once
// The main routine, the start-up sequence and the screen open/close routines
// that commands call again.
#include <string>

#include "blocks/fittab.h"
#include "blocks/spclst.h"
#include "shellkit/screens.h"

// ZORVA4: the program: start-up, the main loop, the end.  Returns the exit
// code (0) instead of ending the process itself; the caller ends it.
int ZORVA4();

// Start values of PHYCON, PATHSEP, PROGID, HDRLAB, CFGPTH and IOUNIT.  The
// home directory is ~/TAV/ and the data directory ~/TAV/QOR/ (HOME from the
// environment) at any length the system allows; without HOME they lie under
// the current directory, with a start-up notice (shell/startnote.h).
void setStartValues();

// The directory that HOMEDIR stands for, from HOME (for the run command and tests).
std::string homeDirectory();

// CLRTAB (blocks/fittab.h), CLRMSK and INTMSK (blocks/spclst.h) are the
// block operations of the fit table and the list.

// INTCOM: the parameter tables with the markers of unset values, bounds,
// constraint codes and scales 0, the integer parameters of an empty set, the
// working values with their own marker, the best reduced chi-squared 1e38,
// and the zoom limits of PLTLAY to the whole range.
void INTCOM();

// Screen-facing start-up and end (need the screen library); CLRALL, INTGRA,
// ENDGR and the list-panel geometry are in shellkit/screens.h.
void INTTXT();  // opens the text screen; sets the list-panel geometry and the font directory
// The stroke fonts' directory: the data directory, wherever the program
// started, unless the screen library's configuration (CHARDIR, ZSCCHDIR)
// names one.  A data directory longer than the library's field is named
// through a descriptor of it held open ("/proc/self/fd/N/").
void setFontDirectory();
void BANNER();  // the start-up banner; waits for Enter or Esc
void ENDTXT();  // ends the screen library

// A write beyond the file-size limit (RLIMIT_FSIZE) fails with EFBIG like any
// other write error instead of ending the process with SIGXFSZ: the signal is
// ignored (the start-up calls this first).
void ignoreFileSizeSignal();

// Installs the hooks through which the folders below reach routines that lie
// above them, once at start-up: the physics message handler (ERRMSG) and the
// library hooks (installLibraryHooks).
void installShellHooks();
// The optimizers' interrupt question (STOPX asks the fit engine's
// fitInterruptRequested) and the hard-copy channel's driver dispatch (the
// shell's GHCDRVShell).  Tests that start the screens install these too.
void installLibraryHooks();
