#include "physics/spinop.h"

#include <type_traits>

#include "runtime/block.h"

constinit SpinopBlock SPINOP;

// The eigen-solvers and the complex products take the matrices with leading
// dimensions 10 and 6; a complex element is a pair of 4-byte reals.
static_assert(std::is_same_v<Spin1Mat, Arr2<cplx, 10, 10>>);
static_assert(std::is_same_v<Spin2Mat, Arr2<cplx, 6, 6>>);
static_assert(sizeof(cplx) == 2 * sizeof(real) && sizeof(real) == 4);

void resetSpinop() { resetBlock(SPINOP); }
