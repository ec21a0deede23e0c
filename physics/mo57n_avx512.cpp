// Sixteen fields per call; built with AVX-512F where the compiler targets
// x86-64 (see CMakeLists.txt) and called only on processors that have it.
#define MO57N_LANES 16
#define MO57N_KERNEL mo57nKernel16
#include "physics/mo57n_kernel.inc"

bool mo57nHave16() {
#if defined(__x86_64__) && defined(__AVX512F__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}
