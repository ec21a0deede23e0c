#pragma once
// Kernels of MO57N (physics/mo57n.h): the unrolled 4x4 path of MO57 for the
// codes -2..2 on 4 fields (plain SSE), 8 fields (AVX2) or 16 fields
// (AVX-512F), the last two taken only where the processor has them.  Arrays of the fields and directions hold one value per
// lane; E8 and TI8 receive line i of lane n at (i-1)·lanes + n; FAILED(n) is
// 1 where that lane's QL iteration did not converge (its lines are then to be
// taken from MO57 itself).  V: Vxx, Vyy, Vzz, Vxy, Vxz, Vyz.
#include "runtime/real.h"

void mo57nKernel4(const real* V, const real* BX, const real* BY, const real* BZ, const real* KX,
                  const real* KY, const real* KZ, int4 GEO, int4 MODEL, real* E8, real* TI8,
                  int* FAILED);
void mo57nKernel8(const real* V, const real* BX, const real* BY, const real* BZ, const real* KX,
                  const real* KY, const real* KZ, int4 GEO, int4 MODEL, real* E8, real* TI8,
                  int* FAILED);
void mo57nKernel16(const real* V, const real* BX, const real* BY, const real* BZ, const real* KX,
                   const real* KY, const real* KZ, int4 GEO, int4 MODEL, real* E8, real* TI8,
                   int* FAILED);
// True when mo57nKernel16 may run here.
bool mo57nHave16();
// True when mo57nKernel8 may run here.
bool mo57nHave8();
// The widest kernel this processor runs: 16, 8 or 4 lanes.
int mo57nLanes();
