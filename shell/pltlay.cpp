/*
 * Holds the shared PLTLAY object and clears it through resetBlock.
 */
#include "shell/pltlay.h"

#include "runtime/block.h"

PltlayBlock PLTLAY;

void resetPltlay() { resetBlock(PLTLAY); }
