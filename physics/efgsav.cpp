#include "physics/efgsav.h"

#include <type_traits>

#include "runtime/block.h"

constinit EfgsavBlock EFGSAV;

// The field gradient by columns, 3 x 3.
static_assert(std::is_same_v<decltype(EfgsavBlock::EFG), Arr2<real, 3, 3>>);

void resetEfgsav() { resetBlock(EFGSAV); }
