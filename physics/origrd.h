#pragma once
// ORIGRD: the orientation grid the powder, frozen-solution and texture models
// sum over.  Direction k of the first set (DX, DY, DZ; weight WT) and
// direction k of the second set (DX2, DY2, DZ2; weight WT2, polar axis along
// x) are built in the same step and belong together.  NOR counts both sets.
#include "runtime/farray.h"
#include "runtime/real.h"

inline constexpr int kMaxDir = 1860;

struct OrigrdBlock {
    Arr1<real, kMaxDir> DX, DY, DZ;     // first set: unit vectors
    Arr1<real, kMaxDir> WT;             // weights of the first set, sum 1
    int4 NOR = 0;                       // directions in use, 1..1860
    Arr1<real, kMaxDir> DX2, DY2, DZ2;  // second set (DEFGRD090 only)
    Arr1<real, kMaxDir> WT2;            // weights of the second set, sum 1
    int4 KSYM = 0;                      // symmetry code the grid was built for (0: by hand)
};

extern OrigrdBlock ORIGRD;

// Empty grid: every value zero, NOR = 0.
void resetOrigrd();
