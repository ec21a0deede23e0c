#include "blocks/fitdata.h"

#include "runtime/block.h"

constinit FitstaBlock FITSTA;
constinit ParwrkBlock PARWRK;
constinit BstvecBlock BSTVEC;
constinit ModspcBlock MODSPC;

void resetFitsta() { resetBlock(FITSTA); }
void resetParwrk() { resetBlock(PARWRK); }
void resetBstvec() { resetBlock(BSTVEC); }
void resetModspc() { resetBlock(MODSPC); }
