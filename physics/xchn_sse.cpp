// Four matrices per call, baseline instruction set.
#define XCHN_LANES 4
#define XCHN_KERNEL xchnKernel4
#include "physics/xchn_kernel.inc"
