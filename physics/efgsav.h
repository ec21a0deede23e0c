#pragma once
// EFGSAV: the EFG tensor of site 1 in the molecular frame, mm/s, as last
// computed by a spin-coupled site model; stored by columns, only the lower
// triangle and the diagonal are ever written.
#include "runtime/farray.h"
#include "runtime/real.h"

struct EfgsavBlock {
    Arr2<real, 3, 3> EFG;
    real& operator()(int i, int j) { return EFG(i, j); }
    const real& operator()(int i, int j) const { return EFG(i, j); }
};

extern EfgsavBlock EFGSAV;

// All elements zero.
void resetEfgsav();
