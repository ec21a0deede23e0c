#include "physics/fftwrk.h"

FftwrkBlock FFTWRK;

void resetFftwrk() {
    FFTWRK.WSAVE.fill(0.0f);
    FFTWRK.NFFT = 0;
}
