/*
 * Holds the one plot-geometry block, constant-initialised before any dynamic initialiser runs.
 */
#include "blocks/pltlay.h"

#include "runtime/block.h"

constinit PltlayBlock PLTLAY;

void resetPltlay() { resetBlock(PLTLAY); }
