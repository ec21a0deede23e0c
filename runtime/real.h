#pragma once
// Numeric kinds of the program: computation is in 32-bit floating point
// (real and complex); the few sums that must be 64-bit say so explicitly.
#include <complex>
#include <cstdint>
#include <limits>

using real = float;
using cplx = std::complex<float>;
using int4 = std::int32_t;
using int2 = std::int16_t;
using real8 = double;  // explicit 64-bit sums only

inline constexpr real kRealMax = std::numeric_limits<real>::max();
inline constexpr real kRealEps = std::numeric_limits<real>::epsilon();
