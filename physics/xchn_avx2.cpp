// Eight matrices per call; built with AVX2 where the compiler targets x86-64
// (see CMakeLists.txt) and called only where mo57nHave8() says it may run.
#define XCHN_LANES 8
#define XCHN_KERNEL xchnKernel8
#include "physics/xchn_kernel.inc"
