#include "physics/origrd.h"

#include "physics/elstat.h"
#include "runtime/block.h"

// The electronic-state results are kept per grid direction.
static_assert(kElstatDirs == kMaxDir);

constinit OrigrdBlock ORIGRD;

void resetOrigrd() { resetBlock(ORIGRD); }
