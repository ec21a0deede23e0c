// Four fields per call, baseline instruction set.
#define MO57N_LANES 4
#define MO57N_KERNEL mo57nKernel4
#include "physics/mo57n_kernel.inc"
