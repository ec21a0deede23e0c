#pragma once
// ELSTAT: results of the electronic spin models for every fit-table spectrum
// and orientation-grid direction: energies, Boltzmann populations and spin
// expectation values of each eigenstate (slow relaxation), and their thermal
// averages (fast relaxation).  Index order (state, direction, spectrum), the
// state running fastest, so E(1..N, d, k) is one contiguous vector.
#include "physics/spinop.h"
#include "runtime/farray.h"
#include "runtime/real.h"
#include "blocks/fittab.h"

inline constexpr int kElstatStates = 60;  // eigenstates (up to 10 x 6 coupled states)
inline constexpr int kElstatDirs = 1860;  // directions of the orientation grid

static_assert(kElstatStates == kMaxSt12);
using ElStateArr = Arr3<real, kElstatStates, kElstatDirs, kMaxTab>;
using ElDirArr = Arr2<real, kElstatDirs, kMaxTab>;

struct ElstatBlock {
    ElStateArr E;          // energy of eigenstate i, cm^-1
    ElStateArr WPOP;       // Boltzmann population of eigenstate i
    ElStateArr SX1;        // <Sx> of spin 1 in eigenstate i, molecular frame
    ElStateArr SY1;        // <Sy> of spin 1
    ElStateArr SZ1;        // <Sz> of spin 1
    ElDirArr FX1;          // thermal average of <Sx> of spin 1
    ElDirArr FY1;          // thermal average of <Sy> of spin 1
    ElDirArr FZ1;          // thermal average of <Sz> of spin 1
    ElStateArr SX2;        // <Sx> of spin 2 in eigenstate i
    ElStateArr SY2;        // <Sy> of spin 2
    ElStateArr SZ2;        // <Sz> of spin 2
    ElDirArr FX2;          // thermal average of <Sx> of spin 2
    ElDirArr FY2;          // thermal average of <Sy> of spin 2
    ElDirArr FZ2;          // thermal average of <Sz> of spin 2
    Arr1<int4, 3> NSTATE;  // 1: states of spin 1, 2: of spin 2, 3: product states
};

extern ElstatBlock ELSTAT;

// All values and counts zero.
void resetElstat();
