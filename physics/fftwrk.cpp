/*
 * Defines the shared FFT work block and its reset.
 */
#include "physics/fftwrk.h"

#include "runtime/block.h"

constinit FftwrkBlock FFTWRK;

void resetFftwrk() { resetBlock(FFTWRK); }
