/*
 * Computes the eight lines for up to 16 fields against one gradient tensor, by vector kernel where
 * that applies and by one-field MO57 calls otherwise. The gradient is flushed first, then the
 * solver switch and geometry code choose the route. On the kernel route a short batch is padded,
 * run in blocks of the processor's lane width and gathered into OUT. Fields flagged as failed are
 * then overwritten one by one, so the kernels must run before that pass.
 */
#include "physics/mo57n.h"

#include "physics/mo57n_kernel.h"
#include "blocks/shellblk.h"

namespace {
// Field n of the batch by MO57 itself.
void single(real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ, real BX, real BY, real BZ,
            real KX, real KY, real KZ, int4 GEO, int4 MODEL, Mo57Lines& out, int n) {
    Lines8 e;
    // Eight places only, so GEO = -3 makes INT57 give its message and zero intensities.
    Arr1<real, 8> ti;
    MO57(VXX, VYY, VZZ, VXY, VXZ, VYZ, BX, BY, BZ, KX, KY, KZ, GEO, e, ti, MODEL);
    for (int i = 0; i < 8; ++i) {
        out.e[i][n] = e(i + 1);
        out.ti[i][n] = ti(i + 1);
    }
}

}  // namespace

int mo57nLanes() {
    if (mo57nHave16()) return 16;
    if (mo57nHave8()) return 8;
    return 4;
}

bool MO57N(int N, real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ, const real* BX,
           const real* BY, const real* BZ, const real* KX, const real* KY, const real* KZ, int4 GEO,
           int4 MODEL, Mo57Lines& OUT) {
    constexpr int L = kMo57Lanes;
    static_assert(L == 16);
    // An empty batch leaves OUT untouched.
    if (N < 1) return true;
    if (N > L) N = L;
    flushGradient(VXX, VYY, VZZ, VXY, VXZ, VYZ);
    const int4 diag4 = SWITCH.DIAG4;
    if (diag4 == 0 || diag4 == 2 || GEO < kGeoPowder || GEO > kGeoLinear) {
        for (int n = 0; n < N; ++n)
            single(VXX, VYY, VZZ, VXY, VXZ, VYZ, BX[n], BY[n], BZ[n], KX[n], KY[n], KZ[n], GEO,
                   MODEL, OUT, n);
        return false;
    }
    const real v[6] = {VXX, VYY, VZZ, VXY, VXZ, VYZ};
    // A full batch is read where it lies; otherwise the unused lanes repeat
    // field 0.
    real pad[6][L];
    const real* b[6] = {BX, BY, BZ, KX, KY, KZ};
    if (N < L) {
        for (int n = 0; n < L; ++n) {
            // With N = 10, lanes 10 to 15 copy field 0, so no kernel reads past the caller's
            // arrays or works on unset values.
            const int s = n < N ? n : 0;
            pad[0][n] = BX[s];
            pad[1][n] = BY[s];
            pad[2][n] = BZ[s];
            pad[3][n] = KX[s];
            pad[4][n] = KY[s];
            pad[5][n] = KZ[s];
        }
        for (int q = 0; q < 6; ++q) b[q] = pad[q];
    }
    // The kernels write line i of field n at [i·L + n], OUT's layout.
    real* e = &OUT.e[0][0];
    real* ti = &OUT.ti[0][0];
    int failed[L];
    // The processor is queried on the first call that gets here, and the answer is kept.
    static const int lanes = mo57nLanes();
    if (lanes == 16) {
        mo57nKernel16(v, b[0], b[1], b[2], b[3], b[4], b[5], GEO, MODEL, e, ti, failed);
    } else {
        real ep[8 * 8], tp[8 * 8];
        // N = 10 with 8 lanes takes two blocks, at offsets 0 and 8.
        for (int h = 0; h * lanes < N; ++h) {
            const int o = h * lanes;
            if (lanes == 8)
                mo57nKernel8(v, b[0] + o, b[1] + o, b[2] + o, b[3] + o, b[4] + o, b[5] + o, GEO,
                             MODEL, ep, tp, failed + o);
            else
                mo57nKernel4(v, b[0] + o, b[1] + o, b[2] + o, b[3] + o, b[4] + o, b[5] + o, GEO,
                             MODEL, ep, tp, failed + o);
            for (int i = 0; i < 8; ++i)
                for (int n = 0; n < lanes; ++n) {
                    e[i * L + o + n] = ep[i * lanes + n];
                    ti[i * L + o + n] = tp[i * lanes + n];
                }
        }
    }
    bool batched = true;
    // Stops at N, so a failure in a padding lane doesn't count.
    for (int n = 0; n < N; ++n) {
        if (failed[n]) {
            batched = false;
            // As MO57 does it, message included.
            single(VXX, VYY, VZZ, VXY, VXZ, VYZ, BX[n], BY[n], BZ[n], KX[n], KY[n], KZ[n], GEO,
                   MODEL, OUT, n);
        }
    }
    return batched;
}
