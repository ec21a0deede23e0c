#pragma once
// Installs the shell's and the screen library's routines as the services the
// instrument readers, the raw-spectrum preparation and the spectrum
// arithmetic call (PREPHOOK, spectra/prephook.h).  The calibration services
// (SELCAL, FIXSPC, NLAPP), the mask editor, FOLDOP and the two key reads are
// left empty: their fallbacks (the spectra routines themselves and the
// screen library's key reads) are what the program runs.
void installPrepHooks();
