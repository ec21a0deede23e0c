#pragma once
// Installs the shell's and the screen library's routines as the services the
// instrument readers, the raw-spectrum preparation and the spectrum
// arithmetic call (PREPHOOK, spectra/prephook.h).  The calibration services
// (SELCAL, FIXSPC, NLAPP) keep their fallbacks until they are built; the
// header check is CHKCAL (status 1 when the step is refused).
void installPrepHooks();
