/*
 * Runs a batch of matrices through a vector kernel whose width comes from mo57nLanes(), in one
 * call or in groups. Kernels need every lane filled, so spare lanes get matrix 0 as input and
 * scratch as output. Matrices whose lane reports failure are then redone singly with XCH.
 */
#include "physics/xchn.h"

#include <cstring>
#include <vector>

#include "physics/mo57n_kernel.h"
#include "physics/xch.h"
#include "physics/xchn_kernel.h"

void XCHN(int NL, int LD, int N, real* const* AR, real* const* AI, real* const* W,
          real* const* ZR, real* const* ZI, int4* IERR) {
    if (NL < 1) return;
    if (NL > kXchLanes) NL = kXchLanes;
    if (N < 1 || N > LD) {
        for (int n = 0; n < NL; ++n) IERR[n] = 10 * N;
        return;
    }
    static const int lanes = mo57nLanes();
    // Lanes past NL solve matrix 0 again into scratch space.
    std::vector<real> scratch;
    const real* ar[kXchLanes];
    const real* ai[kXchLanes];
    real* w[kXchLanes];
    real* zr[kXchLanes];
    real* zi[kXchLanes];
    // One W and two LD x N arrays, shared by the spare lanes: N = 3, LD = 4 takes 27 reals, ZR at
    // 3, ZI at 15.
    if (NL < kXchLanes) scratch.resize(size_t(N + 2 * LD * N));
    for (int n = 0; n < kXchLanes; ++n) {
        if (n < NL) {
            ar[n] = AR[n];
            ai[n] = AI[n];
            w[n] = W[n];
            zr[n] = ZR[n];
            zi[n] = ZI[n];
        } else {
            ar[n] = AR[0];
            ai[n] = AI[0];
            w[n] = scratch.data();
            zr[n] = scratch.data() + N;
            zi[n] = scratch.data() + N + LD * N;
        }
    }
    int ierr[kXchLanes];
    static_assert(kXchLanes == 16);
    if (lanes == 16) {
        xchnKernel16(N, LD, ar, ai, w, zr, zi, ierr);
    } else {
        // Groups of lanes that hold none of the NL matrices are not run.
        for (int o = 0; o < NL; o += lanes) {
            // With NL = 5 and 4 lanes, groups start at 0 and 4, and lanes 5 to 7 repeat matrix 0.
            if (lanes == 8)
                xchnKernel8(N, LD, ar + o, ai + o, w + o, zr + o, zi + o, ierr + o);
            else
                xchnKernel4(N, LD, ar + o, ai + o, w + o, zr + o, zi + o, ierr + o);
        }
    }
    std::vector<real> fv;
    // Runs after the kernels because XCH overwrites AR and AI, and spare lanes read matrix 0.
    // Ascending order makes ZI[n - 1] final before it is copied.
    for (int n = 0; n < NL; ++n) {
        IERR[n] = 0;
        if (ierr[n] == 0) continue;
        // As XCH does it in a loop over the matrices.
        if (n > 0) std::memcpy(ZI[n], ZI[n - 1], sizeof(real) * size_t(LD * N));
        fv.assign(size_t(4 * N), 0.0f);
        XCH(LD, N, AR[n], AI[n], W[n], 1, ZR[n], ZI[n], fv.data(), fv.data() + N,
            fv.data() + 2 * N, IERR[n]);
    }
}
