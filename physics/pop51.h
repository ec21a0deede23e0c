#pragma once
// POP51: Boltzmann populations of the electronic levels of each site of the
// static-field model with level populations, POP51(j, s, k) for level j
// (ms = -S + (j - 1)), site s and fit-table spectrum k.  The column
// (1..NST, s, k) is one contiguous vector.
#include "runtime/farray.h"
#include "runtime/real.h"
#include "blocks/fittab.h"

inline constexpr int kPop51Levels = 10;

struct Pop51Block {
    Arr3<real, kPop51Levels, kMaxSites, kMaxTab> POP;
    real& operator()(int j, int s, int k) { return POP(j, s, k); }
    const real& operator()(int j, int s, int k) const { return POP(j, s, k); }
};

extern Pop51Block POP51;

// All populations zero.
void resetPop51();
