/*
 * Defines the shared PARVEC block and its reset through resetBlock.
 */
#include "fitting/parvec.h"

#include "runtime/block.h"

ParvecBlock PARVEC;

void resetParvec() { resetBlock(PARVEC); }
