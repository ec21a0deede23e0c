#include "blocks/parvec.h"

#include "runtime/block.h"

constinit ParvecBlock PARVEC;

void resetParvec() { resetBlock(PARVEC); }
