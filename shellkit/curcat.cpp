/*
 * Holds the one curve catalogue that the plotting code shares, checks its column types and sizes
 * at compile time, and sets it back to zeros on request.
 */
#include "shellkit/curcat.h"

#include <type_traits>

#include "runtime/block.h"

constinit CurcatBlock CURCAT;

// Each kept curve is one column of 2048 points; 14 offset curves.
static_assert(std::is_same_v<decltype(CurcatBlock::THX), Arr1<real, 2048>>);
static_assert(std::is_same_v<decltype(CurcatBlock::RSY), Arr1<real, 2048>>);
static_assert(std::is_same_v<decltype(CurcatBlock::OTY), Arr2<real, 2048, 14>>);
static_assert(std::is_same_v<decltype(CurcatBlock::OTX), Arr2<real, 2048, 14>>);
static_assert(std::is_same_v<decltype(CurcatBlock::OTLAST), Arr1<int4, 14>>);

void resetCurcat() { resetBlock(CURCAT); }
