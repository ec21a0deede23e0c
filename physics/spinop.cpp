#include "physics/spinop.h"

#include "runtime/block.h"

constinit SpinopBlock SPINOP;

void resetSpinop() { resetBlock(SPINOP); }
