#include "physics/elstat.h"

#include <type_traits>

#include "runtime/block.h"

constinit ElstatBlock ELSTAT;

// E(1..N, d, k) is the eigenvalue vector one diagonalisation writes: states
// run fastest (60), then the 1860 directions, then the 6 spectra.
static_assert(std::is_same_v<ElStateArr, Arr3<real, 60, 1860, 6>>);
static_assert(std::is_same_v<ElDirArr, Arr2<real, 1860, 6>>);
static_assert(std::is_same_v<decltype(ElstatBlock::NSTATE), Arr1<int4, 3>>);

void resetElstat() { resetBlock(ELSTAT); }
