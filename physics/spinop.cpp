#include "physics/spinop.h"

#include "runtime/block.h"

SpinopBlock SPINOP;

void resetSpinop() { resetBlock(SPINOP); }
