// Sixteen matrices per call; built with AVX-512F where the compiler targets
// x86-64 (see CMakeLists.txt) and called only where mo57nHave16() says it
// may run.
#define XCHN_LANES 16
#define XCHN_KERNEL xchnKernel16
#include "physics/xchn_kernel.inc"
