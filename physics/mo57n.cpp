#include "physics/mo57n.h"

#include "physics/mo57n_kernel.h"
#include "shell/shellblk.h"

namespace {
void single(real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ, real BX, real BY, real BZ,
            real KX, real KY, real KZ, int4 GEO, int4 MODEL, Mo57Lines& out) {
    Lines8 e;
    Arr1<real, 8> ti;
    MO57(VXX, VYY, VZZ, VXY, VXZ, VYZ, BX, BY, BZ, KX, KY, KZ, GEO, e, ti, MODEL);
    for (int i = 0; i < 8; ++i) {
        out.e[i] = e(i + 1);
        out.ti[i] = ti(i + 1);
    }
}
}  // namespace

void MO57N(int N, real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ, const real* BX,
           const real* BY, const real* BZ, const real* KX, const real* KY, const real* KZ,
           int4 GEO, int4 MODEL, Mo57Lines* OUT) {
    if (N < 1) return;
    if (N > kMo57Lanes) N = kMo57Lanes;
    const int4 diag4 = SWITCH.DIAG4;
    if (diag4 == 0 || diag4 == 2 || GEO < kGeoPowder || GEO > kGeoLinear) {
        for (int n = 0; n < N; ++n)
            single(VXX, VYY, VZZ, VXY, VXZ, VYZ, BX[n], BY[n], BZ[n], KX[n], KY[n], KZ[n], GEO,
                   MODEL, OUT[n]);
        return;
    }
    static_assert(kMo57Lanes == 8);
    const real v[6] = {VXX, VYY, VZZ, VXY, VXZ, VYZ};
    // Unused lanes repeat field 0.
    real b[6][8];
    for (int n = 0; n < 8; ++n) {
        const int s = n < N ? n : 0;
        b[0][n] = BX[s];
        b[1][n] = BY[s];
        b[2][n] = BZ[s];
        b[3][n] = KX[s];
        b[4][n] = KY[s];
        b[5][n] = KZ[s];
    }
    real e[8 * 8], ti[8 * 8];
    int failed[8];
    static const bool have8 = mo57nHave8();
    if (have8) {
        mo57nKernel8(v, b[0], b[1], b[2], b[3], b[4], b[5], GEO, MODEL, e, ti, failed);
    } else {
        real e4[8 * 4], ti4[8 * 4];
        for (int h = 0; h < 2; ++h) {
            if (4 * h >= N) break;
            mo57nKernel4(v, b[0] + 4 * h, b[1] + 4 * h, b[2] + 4 * h, b[3] + 4 * h, b[4] + 4 * h,
                         b[5] + 4 * h, GEO, MODEL, e4, ti4, failed + 4 * h);
            for (int i = 0; i < 8; ++i)
                for (int n = 0; n < 4; ++n) {
                    e[i * 8 + 4 * h + n] = e4[i * 4 + n];
                    ti[i * 8 + 4 * h + n] = ti4[i * 4 + n];
                }
        }
    }
    for (int n = 0; n < N; ++n) {
        if (failed[n]) {
            // As MO57 does it, message included.
            single(VXX, VYY, VZZ, VXY, VXZ, VYZ, BX[n], BY[n], BZ[n], KX[n], KY[n], KZ[n], GEO,
                   MODEL, OUT[n]);
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            OUT[n].e[i] = e[i * 8 + n];
            OUT[n].ti[i] = ti[i * 8 + n];
        }
    }
}
