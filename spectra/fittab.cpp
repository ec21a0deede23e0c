/*
 * Defines the shared blocks FITTAB and BLNBAS and resets each separately.
 */
#include "spectra/fittab.h"

#include "runtime/block.h"

FittabBlock FITTAB;
BlnbasBlock BLNBAS;

void resetFittab() { resetBlock(FITTAB); }
void resetBlnbas() { resetBlock(BLNBAS); }
