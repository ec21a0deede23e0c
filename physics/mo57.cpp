#include "physics/mo57.h"

#include <cmath>

#include "physics/physmsg.h"
#include "physics/xch.h"
#include "blocks/shellblk.h"

namespace {
constexpr real kSqrt3 = 1.7320508f;
constexpr real kTwoSqrt3 = 3.4641016f;
constexpr real kGroundSplit = 0.0059146f;  // mm/s per kG, half the ground Zeeman splitting
constexpr real kExc = 0.00676207f;         // excited Zeeman factor, mm/s per kG per unit m
constexpr real kExc32 = 0.0101431f;        // kExc · 3/2
constexpr real kExcOff = 0.00585612f;      // kExc · sqrt(3)/2
// A field component below this is none (kG): its square would underflow
// (beside a strong component the solvers then lose the levels; alone, the
// ground state's normalisation would overflow).
constexpr real kNoField = 1e-10f;

}  // namespace

void flushGradient(real& VXX, real& VYY, real& VZZ, real& VXY, real& VXZ, real& VYZ) {
    real* v[6] = {&VXX, &VYY, &VZZ, &VXY, &VXZ, &VYZ};
    real m = 0.0f;
    for (real* p : v) m = std::fmax(m, std::fabs(*p));
    const real floor = std::fmax(1e-10f * m, 1e-20f);
    for (real* p : v)
        if (std::fabs(*p) < floor) *p = 0.0f;
}

// |re + i·im| <= t decided from the squared magnitude where that lies clear
// of t² (LO and HI bound the rounding band about it); within the band by
// the magnitude itself, so every decision is that of the magnitude (a NaN
// lands there and fails; squares that underflow pass, as their tiny
// magnitudes do; squares that overflow fail, as their huge magnitudes do).
static inline bool within(real re, real im, real lo, real hi, real t) {
    const real a2 = re * re + im * im;
    if (a2 <= lo) return true;
    if (a2 > hi) return false;
    return std::abs(cplx(re, im)) <= t;
}

// The residuals and inner products are those the check was first written
// with (the same products and sums in the same order for every element);
// the four rows of a residual and the four inner products of a vector run
// side by side (physics/mo57.cpp is compiled with vectorisation, which keeps
// each element's operations), squared magnitudes decide almost every
// comparison, and the first vector that fails ends the check.
bool eigvecsSound(const Ham4& h, const Vec4& ev, const CMat4& z) {
    constexpr real kTol = 1e-4f;
    constexpr real kBand = 1e-5f;  // far wider than the rounding of a squared magnitude
    // hr[j][i] + i·hi[j][i] = H(i, j) of the full matrix; zr[L][i] + i·zi[L][i]
    // component i of vector L, and zrt/zit the same by component first.
    alignas(16) real hr[4][4], hi[4][4], zr[4][4], zi[4][4], zrt[4][4], zit[4][4];
    for (int j = 0; j < 4; ++j) {
        for (int i = j; i < 4; ++i) {
            hr[j][i] = hr[i][j] = h(i + 1, j + 1, 1);
            hi[i][j] = -h(i + 1, j + 1, 2);
            hi[j][i] = h(i + 1, j + 1, 2);
        }
        for (int i = 0; i < 4; ++i) {
            zrt[i][j] = zr[j][i] = z(i + 1, j + 1).real();
            zit[i][j] = zi[j][i] = z(i + 1, j + 1).imag();
        }
    }
    real scale = 1.0f;
    for (int L = 1; L <= 4; ++L) scale = std::fmax(scale, std::fabs(ev(L)));
    const real rt = kTol * scale, rt2 = rt * rt;
    const real rlo = rt2 * (1.0f - kBand), rhi = rt2 * (1.0f + kBand);
    const real ot2 = kTol * kTol, olo = ot2 * (1.0f - kBand), ohi = ot2 * (1.0f + kBand);
    for (int L = 0; L < 4; ++L) {
        const real lam = ev(L + 1);
        const real* vr = zr[L];
        const real* vi = zi[L];
        alignas(16) real rr[4], ri[4];
        for (int i = 0; i < 4; ++i) {
            rr[i] = -lam * vr[i];
            ri[i] = -lam * vi[i];
        }
        for (int j = 0; j < 4; ++j) {
            const real a = vr[j], b = vi[j];
            for (int i = 0; i < 4; ++i) {
                rr[i] += hr[j][i] * a - hi[j][i] * b;
                ri[i] += hr[j][i] * b + hi[j][i] * a;
            }
        }
        for (int i = 0; i < 4; ++i)
            if (!within(rr[i], ri[i], rlo, rhi, rt)) return false;
        // Inner products with every vector M (those below L were checked
        // with L's turn as theirs: conj of these, the same magnitudes).
        alignas(16) real dr[4] = {}, di[4] = {};
        for (int i = 0; i < 4; ++i) {
            const real a = vr[i], b = vi[i];
            for (int M = 0; M < 4; ++M) {
                dr[M] += a * zrt[i][M] + b * zit[i][M];
                di[M] += a * zit[i][M] - b * zrt[i][M];
            }
        }
        dr[L] -= 1.0f;
        for (int M = L; M < 4; ++M)
            if (!within(dr[M], di[M], olo, ohi, kTol)) return false;
    }
    return true;
}

void N57G(real BX, real BY, real BZ, real& EG, real& U1, real& U2R, real& U2I) {
    // A component too weak to split anything is none (see MO57); a field
    // with none is no field.
    if (std::fabs(BX) < kNoField) BX = 0.0f;
    if (std::fabs(BY) < kNoField) BY = 0.0f;
    if (std::fabs(BZ) < kNoField) BZ = 0.0f;
    if (BX == 0.0f && BY == 0.0f && BZ == 0.0f) {
        EG = 0.0f;
        U1 = 1.0f;
        U2R = 0.0f;
        U2I = 0.0f;
        return;
    }
    real b = std::sqrt(BX * BX + BY * BY + BZ * BZ);
    if (BZ < 0.0f) b = -b;
    EG = -kGroundSplit * b;
    U1 = std::sqrt(0.5f * BZ / b + 0.5f);
    real f = std::sqrt(0.5f / ((b + BZ) * b));
    if (BZ < 0.0f) f = -f;
    U2R = f * BX;
    U2I = f * BY;
}

void N57E(real BX, real BY, real BZ, real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ,
          Ham4& H) {
    for (int j = 1; j <= 4; ++j)
        for (int i = j; i <= 4; ++i) H(i, j, 2) = 0.0f;
    H(1, 1, 1) = VZZ / 2.0f + kExc32 * BZ;
    H(2, 2, 1) = -VZZ / 2.0f + (kExc32 / 3.0f) * BZ;
    H(3, 3, 1) = -VZZ / 2.0f - (kExc32 / 3.0f) * BZ;
    H(4, 4, 1) = VZZ / 2.0f - kExc32 * BZ;
    H(2, 1, 1) = kExcOff * BX + VXZ / kSqrt3;
    H(2, 1, 2) = kExcOff * BY + VYZ / kSqrt3;
    H(3, 1, 1) = (VXX - VYY) / kTwoSqrt3;
    H(3, 1, 2) = VXY / kSqrt3;
    H(4, 1, 1) = 0.0f;
    H(4, 1, 2) = 0.0f;
    H(3, 2, 1) = kExc * BX;
    H(3, 2, 2) = kExc * BY;
    H(4, 2, 1) = (VXX - VYY) / kTwoSqrt3;
    H(4, 2, 2) = VXY / kSqrt3;
    H(4, 3, 1) = kExcOff * BX - VXZ / kSqrt3;
    H(4, 3, 2) = kExcOff * BY - VYZ / kSqrt3;
}

void XN57E(real BX, real BY, real BZ, real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ,
           Coef10& C) {
    C(1) = 0.5f * VZZ;
    C(2) = 0.0033810334f * BZ;
    C(3) = VXZ / kSqrt3;
    C(4) = kExcOff * BX;
    C(5) = VYZ / kSqrt3;
    C(6) = kExcOff * BY;
    C(7) = kExc * BX;
    C(8) = kExc * BY;
    C(9) = 0.28867513f * (VXX - VYY);
    C(10) = VXY / kSqrt3;
}

namespace {
// The nine values of the eight lines side by side (line q of level L =
// q mod 4 + 1 from ground state q / 4): T11, T22, T33, T12, T13, T23, A1,
// A2, A3 in V[0..8][q], each with the operations of the one-line form in
// their order, so the loops run in vector lanes (physics/mo57.cpp is
// compiled with vectorisation) and give its bits.
constexpr int kLines = 8;
struct LineValues {
    alignas(32) real v[9][kLines];
};

void lineValues(const Mat4& ZR, const Mat4& ZI, real U1, real U2R, real U2I, LineValues& out) {
    constexpr int Q = kLines;
    alignas(32) real ar[Q], ai[Q], br[Q], bi[Q], z1r[Q], z1i[Q], z2r[Q], z2i[Q], z3r[Q], z3i[Q],
        z4r[Q], z4i[Q];
    for (int q = 0; q < Q; ++q) {
        const int L = q % 4 + 1;
        const bool first = q < 4;
        ar[q] = first ? U1 : -U2R;  // a = U1, or -conj(U2)
        ai[q] = first ? 0.0f : U2I;
        br[q] = first ? U2R : U1;  // b = U2, or U1
        bi[q] = first ? U2I : 0.0f;
        z1r[q] = ZR(1, L);
        z1i[q] = ZI(1, L);
        z2r[q] = ZR(2, L);
        z2i[q] = ZI(2, L);
        z3r[q] = ZR(3, L);
        z3i[q] = ZI(3, L);
        z4r[q] = ZR(4, L);
        z4i[q] = ZI(4, L);
    }
    real* t11 = out.v[0];
    real* t22 = out.v[1];
    real* t33 = out.v[2];
    real* t12 = out.v[3];
    real* t13 = out.v[4];
    real* t23 = out.v[5];
    real* av1 = out.v[6];
    real* av2 = out.v[7];
    real* av3 = out.v[8];
    for (int q = 0; q < Q; ++q) {
        // conj(a)·b written out
        const real p1ar = ar[q] * z1r[q] + ai[q] * z1i[q], p1ai = ar[q] * z1i[q] - ai[q] * z1r[q];
        const real bz2r = br[q] * z2r[q] + bi[q] * z2i[q], bz2i = br[q] * z2i[q] - bi[q] * z2r[q];
        const real p1r = kSqrt3 * p1ar + bz2r, p1i = kSqrt3 * p1ai + bz2i;
        const real az2r = ar[q] * z2r[q] + ai[q] * z2i[q], az2i = ar[q] * z2i[q] - ai[q] * z2r[q];
        const real bz3r = br[q] * z3r[q] + bi[q] * z3i[q], bz3i = br[q] * z3i[q] - bi[q] * z3r[q];
        const real p2r = az2r + bz3r, p2i = az2i + bz3i;
        const real p3br = br[q] * z4r[q] + bi[q] * z4i[q], p3bi = br[q] * z4i[q] - bi[q] * z4r[q];
        const real az3r = ar[q] * z3r[q] + ai[q] * z3i[q], az3i = ar[q] * z3i[q] - ai[q] * z3r[q];
        const real p3r = az3r + kSqrt3 * p3br, p3i = az3i + kSqrt3 * p3bi;
        const real a1 = p1r * p1r + p1i * p1i, a2 = p2r * p2r + p2i * p2i;
        const real a3 = p3r * p3r + p3i * p3i;
        const real p13r = p1r * p3r + p1i * p3i;          // re conj(P1)·P3
        const real p31i = p3r * p1i - p3i * p1r;          // im conj(P3)·P1
        const real p12r = p1r * p2r + p1i * p2i, p12i = p1r * p2i - p1i * p2r;
        const real p32r = p3r * p2r + p3i * p2i, p32i = p3r * p2i - p3i * p2r;
        t11[q] = a2 + (a1 + a3) / 4.0f + p13r / 2.0f;
        t22[q] = a2 + (a1 + a3) / 4.0f - p13r / 2.0f;
        t33[q] = (a1 + a3) / 2.0f;
        t12[q] = -p31i / 2.0f;
        t13[q] = (p12r - p32r) / 2.0f;
        t23[q] = (p12i + p32i) / 2.0f;
        av1[q] = p12r + p32r;
        av2[q] = p12i - p32i;
        av3[q] = (a1 - a3) / 2.0f;
    }
}

// INT57 for the codes -2..2 from the lines' values.
void int57Lines(bool beamOnly, const LineValues& t, real KX, real KY, real KZ, real kk, real kn,
                int4 GEO, FView1<real> TI) {
    constexpr int Q = kLines;
    const real* t11 = t.v[0];
    const real* t22 = t.v[1];
    const real* t33 = t.v[2];
    const real* t12 = t.v[3];
    const real* t13 = t.v[4];
    const real* t23 = t.v[5];
    const real* av1 = t.v[6];
    const real* av2 = t.v[7];
    const real* av3 = t.v[8];
    alignas(32) real ti[Q];
    if (GEO == kGeoPowder) {
        for (int q = 0; q < Q; ++q) ti[q] = (t11[q] + t22[q] + t33[q]) / 3.0f;
    } else {
        alignas(32) real ktk[Q];
        for (int q = 0; q < Q; ++q)
            ktk[q] = (KX * KX * t11[q] + KY * KY * t22[q] + KZ * KZ * t33[q] +
                      2.0f * KX * KY * t12[q] + 2.0f * KX * KZ * t13[q] +
                      2.0f * KY * KZ * t23[q]) /
                     kk;
        if (beamOnly || GEO == kGeoAlong) {
            for (int q = 0; q < Q; ++q) ti[q] = ktk[q];
        } else if (GEO == kGeoAcross) {
            for (int q = 0; q < Q; ++q) ti[q] = ((t11[q] + t22[q] + t33[q]) - ktk[q]) / 2.0f;
        } else if (GEO == kGeoCircular) {
            for (int q = 0; q < Q; ++q)
                ti[q] = ktk[q] + (av1[q] * KX + av2[q] * KY + av3[q] * KZ) / kn;
        } else {
            for (int q = 0; q < Q; ++q) ti[q] = (t11[q] + t22[q] + t33[q]) - 2.0f * ktk[q];
        }
    }
    for (int q = 0; q < Q; ++q) TI(q + 1) = ti[q] / 4.0f;
}
}  // namespace

void INT57(int4 MODEL, const Mat4& ZR, const Mat4& ZI, real U1, real U2R, real U2I, real KX,
           real KY, real KZ, int4 GEO, FView1<real> TI) {
    const bool tensor = (GEO == kGeoTensor);
    const int nout = tensor ? kTensorValues : 8;
    if (GEO < kGeoTensor || GEO > kGeoLinear || TI.size() < nout) {
        physMessageOnce("~ERROR~: undefined geometry code for the line intensities");
        const int n = TI.size() < 8 ? TI.size() : 8;
        for (int i = 1; i <= n; ++i) TI(i) = 0.0f;
        return;
    }
    LineValues t;
    lineValues(ZR, ZI, U1, U2R, U2I, t);
    if (tensor) {  // value k of line q + 1 at q + 1 + 8k
        for (int k = 0; k < 9; ++k)
            for (int q = 0; q < kLines; ++q) TI(q + 1 + kLines * k) = t.v[k][q] / 4.0f;
        return;
    }
    const bool beamOnly = (MODEL == 5 || MODEL == 51);
    const real kk = KX * KX + KY * KY + KZ * KZ;
    const real kn = std::sqrt(kk);
    int57Lines(beamOnly, t, KX, KY, KZ, kk, kn, GEO, TI);
}

void MO57(real VXX, real VYY, real VZZ, real VXY, real VXZ, real VYZ, real BX, real BY, real BZ,
          real KX, real KY, real KZ, int4 GEO, Lines8& E, FView1<real> TI, int4 MODEL) {
    // Work space of this call (no state is kept between calls).
    Coef10 c;
    Vec4 ev, fv1, fv2;
    CMat4 z;
    Mat4 ar, ai, zr, zi;
    Tau4 fm1;
    Ham4 h;
    // A field component too weak to split anything is none, for the excited
    // state as for the ground state (see N57G): beside a strong component its
    // square underflows and the solvers lose the levels (NaN intensities).
    // Gradient components below 1e-10 of the largest (or below 1e-20 mm/s)
    // are none for the same reason.
    if (std::fabs(BX) < kNoField) BX = 0.0f;
    if (std::fabs(BY) < kNoField) BY = 0.0f;
    if (std::fabs(BZ) < kNoField) BZ = 0.0f;
    flushGradient(VXX, VYY, VZZ, VXY, VXZ, VYZ);
    real eg, u1, u2r, u2i;
    N57G(BX, BY, BZ, eg, u1, u2r, u2i);
    const int4 diag4 = SWITCH.DIAG4;
    bool solved = false;
    if (diag4 == 2) {
        int4 ierr = 0;
        XN57E(BX, BY, BZ, VXX, VYY, VZZ, VXY, VXZ, VYZ, c);
        EIGVAL4(c, ev);
        EIGVEC4(c, ev, z, ierr);
        if (ierr == 0) N57E(BX, BY, BZ, VXX, VYY, VZZ, VXY, VXZ, VYZ, h);
        if (ierr == 0 && eigvecsSound(h, ev, z)) {
            for (int j = 1; j <= 4; ++j)
                for (int i = 1; i <= 4; ++i) {
                    zr(i, j) = z(i, j).real();
                    zi(i, j) = z(i, j).imag();
                }
            solved = true;
        }
    }
    if (!solved) {
        int4 ierr = 0;
        N57E(BX, BY, BZ, VXX, VYY, VZZ, VXY, VXZ, VYZ, h);
        for (int j = 1; j <= 4; ++j)
            for (int i = j; i <= 4; ++i) {
                ar(i, j) = h(i, j, 1);
                ai(i, j) = h(i, j, 2);
            }
        if (diag4 == 0)
            XCH(4, 4, ar.data(), ai.data(), ev.data(), 1, zr.data(), zi.data(), fv1.data(),
                fv2.data(), fm1.data(), ierr);
        else
            X4CH(ar, ai, ev, 1, zr, zi, fv1, fv2, fm1, ierr);
        if (ierr != 0) physMessageOnce("WARNING: Nonzero error code from local CH!");
    }
    for (int L = 1; L <= 4; ++L) {
        E(L) = ev(L) - eg;
        E(L + 4) = ev(L) + eg;
    }
    INT57(MODEL, zr, zi, u1, u2r, u2i, KX, KY, KZ, GEO, TI);
}
