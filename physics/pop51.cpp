#include "physics/pop51.h"

#include <type_traits>

#include "runtime/block.h"

constinit Pop51Block POP51;

// Populations of one site and spectrum: a contiguous column of 10 levels.
static_assert(std::is_same_v<decltype(Pop51Block::POP), Arr3<real, 10, 14, 6>>);

void resetPop51() { resetBlock(POP51); }
