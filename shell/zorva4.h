#pragma once
// The main routine, the start-up sequence and the screen open/close routines
// that commands call again.
#include <string>

// ZORVA4: the program: start-up, the main loop, the end.  Returns the exit
// code (0) instead of ending the process itself; the caller ends it.
int ZORVA4();

// Start values of PHYCON, PATHSEP, PROGID, HDRLAB, CFGPTH and IOUNIT.  The
// home directory is ~/TAV/ and the data directory ~/TAV/QOR/ (HOME from the
// environment); a home path too long for the 40-character field leaves both
// relative to the current directory ("TAV/", "TAV/QOR/").
void setStartValues();

// The directory that HOMEDIR stands for, from HOME (for the run command and tests).
std::string homeDirectory();

// CLRTAB: empties the fit table FITTAB (counts 0, names and comments blank,
// headers 0, data, model and measured copies 0, noise and T5 1).
void CLRTAB();

// CLRMSK: marks every channel of list entry I (1..128) as used; any other I
// does nothing.  Writes SPCLST.MASK.
void CLRMSK(int I);

// INTMSK: CLRMSK for every entry 1..128.
void INTMSK();

// INTCOM: the parameter tables with the markers of unset values, bounds,
// constraint codes and scales 0, the integer parameters of an empty set, the
// working values with their own marker, the best reduced chi-squared 1e38,
// and the zoom limits of PLTLAY to the whole range.
void INTCOM();

// Screen-facing start-up and end (need the screen library).
void CLRALL();  // clears the graphics area (when GRAPHICS) and the text screen
void INTTXT();  // opens the text screen; sets the list-panel geometry
void INTGRA();  // opens or reopens the graphics screen; draws the list panel and the current entry
void BANNER();  // the start-up banner; waits for Enter or Esc
void ENDGR();   // leaves graphics for the 80 x 25 text screen (once)
void ENDTXT();  // ends the screen library

// Installs the shell's message row, error message and yes/no pop-up as the
// services the spectra routines call (SPHOOK), and the services of the
// instrument readers and the preparation (PREPHOOK, installPrepHooks).
void installShellHooks();

// The list-panel geometry from ROWS, COLUMNS and BOX_URX (LSTBOT, LSTPAG, LSTCOL).
void setListGeometry();
