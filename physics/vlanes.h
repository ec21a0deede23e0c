#pragma once
// Helpers for code that runs one problem per vector lane (the batched solver
// kernels).  Include only from a kernel file that defines VLANES_N first;
// everything here has internal linkage, so a kernel built for AVX2 never
// lends a function to code of another file.
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <immintrin.h>
#endif

namespace {
constexpr int kLanes = VLANES_N;
typedef float vf __attribute__((vector_size(4 * kLanes)));
typedef int vi __attribute__((vector_size(4 * kLanes)));

inline vf splat(float x) {
    vf v;
    for (int i = 0; i < kLanes; ++i) v[i] = x;
    return v;
}
// a in the lanes of m (all bits set), b elsewhere (m has all or no bits set).
inline vf sel(vi m, vf a, vf b) {
#if defined(__AVX512F__)
    return (vf)((m & (vi)a) | (~m & (vi)b));
#elif defined(__AVX__)
    static_assert(kLanes == 8);
    __m256 r, x, y, k;
    std::memcpy(&x, &a, 32);
    std::memcpy(&y, &b, 32);
    std::memcpy(&k, &m, 32);
    r = _mm256_blendv_ps(y, x, k);
    vf v;
    std::memcpy(&v, &r, 32);
    return v;
#else
    return (vf)((m & (vi)a) | (~m & (vi)b));
#endif
}
inline vi seli(vi m, vi a, vi b) { return (m & a) | (~m & b); }
inline vf vabs(vf a) { return (vf)((vi)a & 0x7fffffff); }
// True when a lane of m (all or no bits set in each) is set.
inline bool any(vi m) {
#if defined(__AVX512F__)
    __m512i k;
    std::memcpy(&k, &m, 64);
    return _mm512_test_epi32_mask(k, k) != 0;
#elif defined(__AVX__)
    __m256 k;
    std::memcpy(&k, &m, 32);
    return _mm256_movemask_ps(k) != 0;
#elif defined(__SSE__)
    int r = 0;
    for (int i = 0; i < kLanes; i += 4) {
        __m128 k;
        std::memcpy(&k, reinterpret_cast<const int*>(&m) + i, 16);
        r |= _mm_movemask_ps(k);
    }
    return r != 0;
#else
    int r = 0;
    for (int i = 0; i < kLanes; ++i) r |= m[i];
    return r != 0;
#endif
}
// Correctly rounded square root per lane (the instruction the scalar
// std::sqrt compiles to).  16 lanes take the 512-bit instruction in the
// register, through the masked form with every lane set (GCC 12's plain
// 512-bit square-root intrinsic trips -Wmaybe-uninitialized; two 8-lane
// halves through memory stall on every call, as a 64-byte load cannot be
// forwarded from two 32-byte stores).
inline vf vsqrt(vf a) {
    vf r;
#if defined(__AVX512F__)
    static_assert(kLanes == 16);
    const __m512 x = (__m512)a;
    r = (vf)_mm512_mask_sqrt_ps(x, (__mmask16)0xFFFF, x);
#elif defined(__AVX__)
    static_assert(kLanes % 8 == 0);
    for (int i = 0; i < kLanes; i += 8) {
        __m256 x;
        std::memcpy(&x, reinterpret_cast<const float*>(&a) + i, 32);
        x = _mm256_sqrt_ps(x);
        std::memcpy(reinterpret_cast<float*>(&r) + i, &x, 32);
    }
#elif defined(__SSE__)
    static_assert(kLanes % 4 == 0);
    for (int i = 0; i < kLanes; i += 4) {
        __m128 x;
        std::memcpy(&x, reinterpret_cast<const float*>(&a) + i, 16);
        x = _mm_sqrt_ps(x);
        std::memcpy(reinterpret_cast<float*>(&r) + i, &x, 16);
    }
#else
    for (int i = 0; i < kLanes; ++i) r[i] = std::sqrt(a[i]);
#endif
    return r;
}
// x = v in the lanes of m, unchanged elsewhere.
inline void st(vf& x, vi m, vf v) { x = sel(m, v, x); }
}  // namespace
