/*
 * Holds the one shared spectrum list and clears it through resetBlock.
 */
#include "spectra/spclst.h"

#include "runtime/block.h"

SpclstBlock SPCLST;

void resetSpclst() { resetBlock(SPCLST); }
