#include "physics/origrd.h"

#include "runtime/block.h"

OrigrdBlock ORIGRD;

void resetOrigrd() { resetBlock(ORIGRD); }
