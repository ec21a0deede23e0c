#include "physics/efgsav.h"

#include "runtime/block.h"

EfgsavBlock EFGSAV;

void resetEfgsav() { resetBlock(EFGSAV); }
