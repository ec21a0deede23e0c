/*
 * Holds the shared CURCAT object and clears it through resetBlock.
 */
#include "shell/curcat.h"

#include "runtime/block.h"

CurcatBlock CURCAT;

void resetCurcat() { resetBlock(CURCAT); }
