#pragma once
// FFTWRK: the work array of the real FFT and the transform length it was
// last prepared for.  The start-up prepares it for length 2048; afterwards
// only SHAPE (physics/shape.h) touches it.
#include "runtime/farray.h"
#include "runtime/real.h"

inline constexpr int kMaxFft = 16384;                 // longest transform
inline constexpr int kFftWorkLen = 2 * kMaxFft + 15;  // 32783
static_assert(kFftWorkLen == 32783);

struct FftwrkBlock {
    Arr1<real, kFftWorkLen> WSAVE;  // RFFTI work array for length NFFT
    int4 NFFT = 0;                  // length WSAVE is prepared for (0: none)
};

extern FftwrkBlock FFTWRK;

// Empty block: nothing prepared.
void resetFftwrk();
