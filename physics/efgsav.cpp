#include "physics/efgsav.h"

#include "runtime/block.h"

constinit EfgsavBlock EFGSAV;

void resetEfgsav() { resetBlock(EFGSAV); }
