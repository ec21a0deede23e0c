#include "physics/elstat.h"

#include "runtime/block.h"

ElstatBlock ELSTAT;

void resetElstat() { resetBlock(ELSTAT); }
