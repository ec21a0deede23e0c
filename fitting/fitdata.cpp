/*
 * Defines the four shared fit data blocks and resets each separately through resetBlock.
 */
#include "fitting/fitdata.h"

#include "runtime/block.h"

FitstaBlock FITSTA;
ParwrkBlock PARWRK;
BstvecBlock BSTVEC;
ModspcBlock MODSPC;

void resetFitsta() { resetBlock(FITSTA); }
void resetParwrk() { resetBlock(PARWRK); }
void resetBstvec() { resetBlock(BSTVEC); }
void resetModspc() { resetBlock(MODSPC); }
