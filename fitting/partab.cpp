/*
 * Defines the shared PARTAB and FITCTL blocks and their separate resets.
 */
#include "fitting/partab.h"

#include "runtime/block.h"

PartabBlock PARTAB;
FitctlBlock FITCTL;

void resetPartab() { resetBlock(PARTAB); }
void resetFitctl() { resetBlock(FITCTL); }
