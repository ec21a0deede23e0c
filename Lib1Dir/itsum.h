#pragma once
// Progress and result reports of the optimizer library.
#include "Lib1Dir/ivset.h"

// Writes, to the unit IV(PUNIT), the iteration summary line, the start report
// or the end report with the message of the final code in IV(1), statistics
// and the solution (D, G, X of P components).  IV(PUNIT) = 0: returns at once
// and changes nothing.  Otherwise keeps IV(HDRDUE) and IV(SUMNOW) and clears
// V(STPNRM), V(FDIFF), V(NWTRED), V(PRDRED), V(RELSTP) at the start report.
void ITSUM(RVec D, RVec G, IVec IV, int LIV, int LV, int P, RVec V, RVec X);
