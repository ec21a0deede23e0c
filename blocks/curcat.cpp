/*
 * Defines the shared CURCAT block and resets it through resetBlock.
 */
#include "blocks/curcat.h"

#include "runtime/block.h"

constinit CurcatBlock CURCAT;

void resetCurcat() { resetBlock(CURCAT); }
