#include "physics/elstat.h"

#include "runtime/block.h"

constinit ElstatBlock ELSTAT;

void resetElstat() { resetBlock(ELSTAT); }
