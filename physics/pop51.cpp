#include "physics/pop51.h"

#include "runtime/block.h"

constinit Pop51Block POP51;

void resetPop51() { resetBlock(POP51); }
