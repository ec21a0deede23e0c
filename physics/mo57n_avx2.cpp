// Eight fields per call; built with AVX2 where the compiler targets x86-64
// (see CMakeLists.txt) and called only on processors that have it.
#define MO57N_LANES 8
#define MO57N_KERNEL mo57nKernel8
#include "physics/mo57n_kernel.inc"

bool mo57nHave8() {
#if defined(__x86_64__) && defined(__AVX2__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#elif defined(__x86_64__)
    return false;  // built without AVX2: the 4-lane kernel is as good
#else
    return true;
#endif
}
