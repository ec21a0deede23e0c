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
// A field whose components are all below this is no field (kG): its squares
// would underflow and the ground state's normalisation overflow.
constexpr real kNoField = 1e-10f;

inline real re(cplx a) { return a.real(); }
inline real im(cplx a) { return a.imag(); }
inline real abs2(cplx a) { return a.real() * a.real() + a.imag() * a.imag(); }
// conj(a)·b written out
inline cplx cjmul(cplx a, cplx b) {
    return {a.real() * b.real() + a.imag() * b.imag(), a.real() * b.imag() - a.imag() * b.real()};
}

// True when the columns of z are eigenvectors of the Hermitian matrix whose
// lower triangle h holds (plane 1 real, 2 imaginary), for ev, and
// orthonormal.  The closed form loses its vectors when eigenvalues draw close
// (weak fields with a gradient): they may then be far from orthogonal while
// each still nearly solves its equation.
bool eigvecsSound(const Ham4& h, const Vec4& ev, const CMat4& z) {
    constexpr real kTol = 1e-4f;
    auto at = [&](int i, int j) {
        return i >= j ? cplx(h(i, j, 1), h(i, j, 2)) : cplx(h(j, i, 1), -h(j, i, 2));
    };
    real scale = 1.0f;
    for (int L = 1; L <= 4; ++L) scale = std::fmax(scale, std::fabs(ev(L)));
    for (int L = 1; L <= 4; ++L) {
        for (int i = 1; i <= 4; ++i) {
            cplx r = -ev(L) * z(i, L);
            for (int j = 1; j <= 4; ++j) r += at(i, j) * z(j, L);
            if (!(std::abs(r) <= kTol * scale)) return false;
        }
        for (int M = L; M <= 4; ++M) {
            cplx d(0.0f, 0.0f);
            for (int i = 1; i <= 4; ++i) d += std::conj(z(i, L)) * z(i, M);
            if (M == L) d -= 1.0f;
            if (!(std::abs(d) <= kTol)) return false;
        }
    }
    return true;
}

}  // namespace

void N57G(real BX, real BY, real BZ, real& EG, real& U1, real& U2R, real& U2I) {
    // A field too weak to split anything is no field.
    if (std::fabs(BX) < kNoField && std::fabs(BY) < kNoField && std::fabs(BZ) < kNoField) {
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
    const bool beamOnly = (MODEL == 5 || MODEL == 51);
    const real kk = KX * KX + KY * KY + KZ * KZ;
    const real kn = std::sqrt(kk);
    const cplx u2(U2R, U2I);
    for (int L = 1; L <= 4; ++L) {
        const cplx z1(ZR(1, L), ZI(1, L)), z2(ZR(2, L), ZI(2, L));
        const cplx z3(ZR(3, L), ZI(3, L)), z4(ZR(4, L), ZI(4, L));
        for (int pass = 0; pass < 2; ++pass) {
            const cplx a = pass == 0 ? cplx(U1, 0.0f) : cplx(-U2R, U2I);  // -conj(U2)
            const cplx b = pass == 0 ? u2 : cplx(U1, 0.0f);
            const int line = L + 4 * pass;
            cplx p1 = cjmul(a, z1);
            p1 = cplx(kSqrt3 * re(p1), kSqrt3 * im(p1)) + cjmul(b, z2);
            const cplx p2 = cjmul(a, z2) + cjmul(b, z3);
            cplx p3b = cjmul(b, z4);
            const cplx p3 = cjmul(a, z3) + cplx(kSqrt3 * re(p3b), kSqrt3 * im(p3b));
            const real a1 = abs2(p1), a2 = abs2(p2), a3 = abs2(p3);
            const cplx p13 = cjmul(p1, p3);  // conj(P1)·P3
            const cplx p31 = cjmul(p3, p1);  // conj(P3)·P1
            const cplx p12 = cjmul(p1, p2);
            const cplx p32 = cjmul(p3, p2);
            const real t11 = a2 + (a1 + a3) / 4.0f + re(p13) / 2.0f;
            const real t22 = a2 + (a1 + a3) / 4.0f - re(p13) / 2.0f;
            const real t33 = (a1 + a3) / 2.0f;
            const real t12 = -im(p31) / 2.0f;
            const real t13 = (re(p12) - re(p32)) / 2.0f;
            const real t23 = (im(p12) + im(p32)) / 2.0f;
            const real av1 = re(p12) + re(p32);
            const real av2 = im(p12) - im(p32);
            const real av3 = (a1 - a3) / 2.0f;
            if (tensor) {
                const real v[9] = {t11, t22, t33, t12, t13, t23, av1, av2, av3};
                for (int k = 0; k < 9; ++k) TI(line + 8 * k) = v[k];
                continue;
            }
            const real tr = t11 + t22 + t33;
            real ktk = 0.0f;
            if (GEO != kGeoPowder)
                ktk = (KX * KX * t11 + KY * KY * t22 + KZ * KZ * t33 + 2.0f * KX * KY * t12 +
                       2.0f * KX * KZ * t13 + 2.0f * KY * KZ * t23) /
                      kk;
            real ti;
            if (GEO == kGeoPowder)
                ti = tr / 3.0f;
            else if (beamOnly || GEO == kGeoAlong)
                ti = ktk;
            else if (GEO == kGeoAcross)
                ti = (tr - ktk) / 2.0f;
            else if (GEO == kGeoCircular)
                ti = ktk + (av1 * KX + av2 * KY + av3 * KZ) / kn;
            else
                ti = tr - 2.0f * ktk;
            TI(line) = ti;
        }
    }
    for (int i = 1; i <= nout; ++i) TI(i) = TI(i) / 4.0f;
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
    // A field too weak to split anything is no field, for the excited state
    // as for the ground state (see N57G).
    if (std::fabs(BX) < kNoField && std::fabs(BY) < kNoField && std::fabs(BZ) < kNoField)
        BX = BY = BZ = 0.0f;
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
