#include "physics/fftwrk.h"

#include "runtime/block.h"

FftwrkBlock FFTWRK;

void resetFftwrk() { resetBlock(FFTWRK); }
