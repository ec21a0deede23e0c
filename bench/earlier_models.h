#pragma once
// The one-spin and two-spin global models as they were computed before the
// speed work (general solver in its first loop order, expectation values
// with the operator scanned for every direction and state), kept so that the
// benchmark can print today's figures beside those of the earlier path.
#include <cmath>
#include <cstdio>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physics/bopop.h"
#include "physics/elstat.h"
#include "physics/eul2mat.h"
#include "physics/origrd.h"
#include "physics/physmsg.h"
#include "physics/spinop.h"
#include "runtime/lapack.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"
#include "tests/physics/xch_reference.h"

namespace earlier {
inline void EXS1(const cplx* OP, const cplx* Z, int4 N, int4 LD, real* EV) {
    for (int k = 1; k <= N; ++k) {
        const cplx* z = Z + (k - 1) * LD;
        real acc = 0.0f;
        for (int i = 1; i <= N; ++i) {
            // conj(z_i) · OP(i, j) · z_j, real part, in real arithmetic.
            const real zr = z[i - 1].real(), zi = -z[i - 1].imag();
            for (int j = 1; j <= N; ++j) {
                const cplx o = OP[(j - 1) * LD + (i - 1)];
                if (o.real() == 0.0f && o.imag() == 0.0f) continue;
                const real tr = zr * o.real() - zi * o.imag();
                const real ti = zr * o.imag() + zi * o.real();
                acc += tr * z[j - 1].real() - ti * z[j - 1].imag();
            }
        }
        EV[k - 1] = acc;
    }
}

namespace ex {
// Nonzero elements of Z1 (x) Z2, in the order of the sum over p then q.
struct OpTerm {
    int p, q;
    real ar, ai, br, bi;  // Z1(m', m) and Z2(l', l)
};
inline OpTerm gTerms[3600];
}  // namespace ex
using namespace ex;

inline void EXSU(int4 LDA, int4 LD1, int4 LD2, const real* ZR, const real* ZI, int4 NS, const cplx* Z1,
          int4 N1, const cplx* Z2, int4 N2, real* EV) {
    if (N1 < 1 || N2 < 1 || N1 * N2 > 3600 || N1 > LD1 || N2 > LD2) return;
    // The operator is sparse (one factor is an identity for every caller):
    // terms whose operator element is exactly zero add nothing and are skipped.
    int nt = 0;
    for (int l = 1; l <= N2; ++l)
        for (int m = 1; m <= N1; ++m)
            for (int lq = 1; lq <= N2; ++lq) {
                const cplx b = Z2[(l - 1) * LD2 + (lq - 1)];
                if (b.real() == 0.0f && b.imag() == 0.0f) continue;
                for (int mq = 1; mq <= N1; ++mq) {
                    const cplx a = Z1[(m - 1) * LD1 + (mq - 1)];
                    if (a.real() == 0.0f && a.imag() == 0.0f) continue;
                    gTerms[nt++] = {(l - 1) * N1 + m, (lq - 1) * N1 + mq, a.real(),
                                    a.imag(),         b.real(),           b.imag()};
                }
            }
    for (int s = 1; s <= NS; ++s) {
        const real* zr = ZR + (s - 1) * LDA;
        const real* zi = ZI + (s - 1) * LDA;
        real accr = 0.0f, acci = 0.0f;
        for (int t = 0; t < nt; ++t) {
            const OpTerm& o = gTerms[t];
            // z(p) · conj(z(q)) · Z1 · Z2, left to right.
            const real pr = zr[o.p - 1], pi = zi[o.p - 1];
            const real qr = zr[o.q - 1], qi = -zi[o.q - 1];
            real xr = pr * qr - pi * qi, xi = pr * qi + pi * qr;
            real yr = xr * o.ar - xi * o.ai, yi = xr * o.ai + xi * o.ar;
            xr = yr * o.br - yi * o.bi;
            xi = yr * o.bi + yi * o.br;
            accr += xr;
            acci += xi;
        }
        if (std::fabs(acci) > 0.0001f) {
            std::printf(" expectation value not real\n %3d\n", s);
            return;
        }
        EV[s - 1] = accr;
    }
}

namespace u1 {
constexpr int kLd = kMaxSt1;
Spin1Mat gH, gZ;                          // Hamiltonian, eigenvectors
Arr2<real, kLd, kLd> gAR, gAI, gZR, gZI;  // XCH: parts of H and of Z
Arr1<real, kLd> gFV1, gFV2;
Arr2<real, 2, kLd> gFM1;
Arr1<cplx, 3 * kLd> gWork;  // CHEEVX work arrays
Arr1<real, 7 * kLd> gRWork;
Arr1<int, 5 * kLd> gIWork, gIFail;
}  // namespace u1
using namespace u1;

inline void ULOGL1(int4& IERR) {
    IERR = St::kOk;
    const int4 n = PARTAB.GLOINT(kGiSt1, 1);
    if (n < 1 || n > kMaxSt1) {
        physMessage("Nstates is invalid! ");
        IERR = St::kInvalidArg;
        return;
    }
    SpinopBlock& o = SPINOP;
    ElstatBlock& el = ELSTAT;
    const OrigrdBlock& g = ORIGRD;
    o.N1 = n;
    el.NSTATE(1) = n;
    const real s = real(n - 1) / 2.0f;
    const real c = s * (s + 1.0f) / 3.0f;
    const real d = PARWRK.PGLO(1, 1), ed = PARWRK.PGLO(2, 1);
    const real gx = PARWRK.PGLO(4, 1), gy = PARWRK.PGLO(5, 1), gz = PARWRK.PGLO(6, 1);
    const int ntab = FITTAB.NTAB < 0 ? 0 : (FITTAB.NTAB > kMaxTab ? kMaxTab : FITTAB.NTAB);
    const int nor = g.NOR;
    bool havePrev = false;
    real bprev = 0.0f;
    for (int k = 1; k <= ntab; ++k) {
        const real b = FITTAB.TRHDR(1, k), t = FITTAB.TRHDR(2, k);
        if (havePrev && std::fabs(b - bprev) <= 0.01f) {
            for (int dd = 1; dd <= nor; ++dd)
                for (int i = 1; i <= n; ++i) {
                    el.E(i, dd, k) = el.E(i, dd, k - 1);
                    el.SX1(i, dd, k) = el.SX1(i, dd, k - 1);
                    el.SY1(i, dd, k) = el.SY1(i, dd, k - 1);
                    el.SZ1(i, dd, k) = el.SZ1(i, dd, k - 1);
                }
        } else {
            const real h = PHYCON.BOHRM * b;
            for (int dd = 1; dd <= nor; ++dd) {
                const real fx = gx * g.DX(dd), fy = gy * g.DY(dd), fz = gz * g.DZ(dd);
                for (int cc = 1; cc <= n; ++cc)
                    for (int r = 1; r <= n; ++r) {
                        const cplx zee =
                            fx * o.OPX1(r, cc) + fy * o.OPY1(r, cc) + fz * o.OPZ1(r, cc);
                        cplx zfs = o.OPZZ1(r, cc) + ed * (o.OPXX1(r, cc) - o.OPYY1(r, cc));
                        if (r == cc) zfs -= c;
                        gH(r, cc) = h * zee + d * zfs;
                    }
                real* w = &el.E(1, dd, k);
                if (SWITCH.DIAG == 2) {
                    int m = 0, info = 0;
                    CHEEVX('V', 'A', 'L', n, gH.data(), kLd, 0.0f, 0.0f, 0, 0, 0.0f, m, w,
                           gZ.data(), kLd, gWork.data(), 30, gRWork.data(), gIWork.data(),
                           gIFail.data(), info);
                } else {
                    for (int cc = 1; cc <= n; ++cc)
                        for (int r = 1; r <= n; ++r) {
                            gAR(r, cc) = gH(r, cc).real();
                            gAI(r, cc) = gH(r, cc).imag();
                        }
                    int4 ierr = 0;
                    xchref::XCH(kLd, n, gAR.data(), gAI.data(), w, 1, gZR.data(), gZI.data(), gFV1.data(),
                        gFV2.data(), gFM1.data(), ierr);
                    if (ierr != 0) physMessageOnce("WARNING: Nonzero error code from CH!");
                    for (int cc = 1; cc <= n; ++cc)
                        for (int r = 1; r <= n; ++r) gZ(r, cc) = cplx(gZR(r, cc), gZI(r, cc));
                }
                EXS1(o.OPX1.data(), gZ.data(), n, kLd, &el.SX1(1, dd, k));
                EXS1(o.OPY1.data(), gZ.data(), n, kLd, &el.SY1(1, dd, k));
                EXS1(o.OPZ1.data(), gZ.data(), n, kLd, &el.SZ1(1, dd, k));
            }
        }
        for (int dd = 1; dd <= nor; ++dd) {
            BOPOP(kLd, n, t, &el.E(1, dd, k), &el.WPOP(1, dd, k));
            real ax = 0.0f, ay = 0.0f, az = 0.0f;
            for (int i = 1; i <= n; ++i) {
                const real p = el.WPOP(i, dd, k);
                ax += p * el.SX1(i, dd, k);
                ay += p * el.SY1(i, dd, k);
                az += p * el.SZ1(i, dd, k);
            }
            el.FX1(dd, k) = ax;
            el.FY1(dd, k) = ay;
            el.FZ1(dd, k) = az;
        }
        bprev = b;
        havePrev = true;
    }
}

namespace u4 {
constexpr int kLd = kMaxSt12;
Arr2<real, kLd, kLd> gAR, gAI, gZR, gZI;
Arr1<real, kLd> gFV1, gFV2;
Arr2<real, 2, kLd> gFM1;
Spin1Mat gZfs1, gH1;  // spin-1 zero-field part; plus the Zeeman part of a direction
Spin2Mat gZfs2, gH2;  // the same for spin 2
}  // namespace u4

inline void ULOGL4(int4& IERR) {
    IERR = St::kOk;
    const int4 n1 = PARTAB.GLOINT(kGiSt1, 1), n2 = PARTAB.GLOINT(kGiSt2, 1);
    if (n1 < 1 || n1 > kMaxSt1) {
        physMessage("Illegal number of states for spin #1!");
        IERR = St::kInvalidArg;
        return;
    }
    if (n2 < 1 || n2 > kMaxSt2) {
        physMessage("Illegal number of states for spin #2!");
        IERR = St::kInvalidArg;
        return;
    }
    SpinopBlock& o = SPINOP;
    ElstatBlock& el = ELSTAT;
    const OrigrdBlock& g = ORIGRD;
    const int n12 = n1 * n2;
    o.N1 = n1;
    o.N2 = n2;
    o.N12 = n12;
    el.NSTATE(1) = n1;
    el.NSTATE(2) = n2;
    el.NSTATE(3) = n12;
    auto P = [](int i) { return PARWRK.PGLO(i, 1); };
    const real d1 = P(1), ed1 = P(2), g1x = P(3), g1y = P(4), g1z = P(5);
    const real d2 = P(6), ed2 = P(7);
    const real jx = P(14), jy = P(15), jz = P(16);
    const real s1 = real(n1 - 1) / 2.0f;
    const real c1 = s1 * (s1 + 1.0f) / 3.0f;
    // Spin-2 tensors in the molecular frame.
    Mat3 r, dg, g2, t2;
    const real dr = PHYCON.DEGRAD;
    EUL2MAT(P(11) * dr, P(12) * dr, P(13) * dr, r);
    MIDENT3(dg);
    dg(1, 1) = P(8);
    dg(2, 2) = P(9);
    dg(3, 3) = P(10);
    STRNF3(r, dg, g2);
    MIDENT3(dg);
    const real third = 1.0f / 3.0f;
    dg(1, 1) = d2 * (ed2 - third);
    dg(2, 2) = d2 * (-ed2 - third);
    dg(3, 3) = d2 * (2.0f / 3.0f);
    STRNF3(r, dg, t2);
    // Direction-independent zero-field parts.
    for (int c = 1; c <= n1; ++c)
        for (int q = 1; q <= n1; ++q)
            u4::gZfs1(q, c) =
                d1 * (o.OPZZ1(q, c) - c1 * o.ONE1(q, c) + ed1 * (o.OPXX1(q, c) - o.OPYY1(q, c)));
    for (int c = 1; c <= n2; ++c)
        for (int q = 1; q <= n2; ++q)
            u4::gZfs2(q, c) = t2(1, 1) * o.OPXX2(q, c) + t2(2, 2) * o.OPYY2(q, c) +
                          t2(3, 3) * o.OPZZ2(q, c) + t2(1, 2) * (o.OPXY2(q, c) + o.OPYX2(q, c)) +
                          t2(1, 3) * (o.OPXZ2(q, c) + o.OPZX2(q, c)) +
                          t2(2, 3) * (o.OPYZ2(q, c) + o.OPZY2(q, c));
    const int ntab = FITTAB.NTAB < 0 ? 0 : (FITTAB.NTAB > kMaxTab ? kMaxTab : FITTAB.NTAB);
    const int nor = g.NOR;
    bool havePrev = false;
    real bprev = 0.0f;
    for (int k = 1; k <= ntab; ++k) {
        const real b = FITTAB.TRHDR(1, k), t = FITTAB.TRHDR(2, k);
        if (havePrev && std::fabs(b - bprev) <= 0.01f) {
            for (int dd = 1; dd <= nor; ++dd)
                for (int i = 1; i <= n12; ++i) {
                    el.E(i, dd, k) = el.E(i, dd, k - 1);
                    el.SX1(i, dd, k) = el.SX1(i, dd, k - 1);
                    el.SY1(i, dd, k) = el.SY1(i, dd, k - 1);
                    el.SZ1(i, dd, k) = el.SZ1(i, dd, k - 1);
                    el.SX2(i, dd, k) = el.SX2(i, dd, k - 1);
                    el.SY2(i, dd, k) = el.SY2(i, dd, k - 1);
                    el.SZ2(i, dd, k) = el.SZ2(i, dd, k - 1);
                }
        } else {
            const real h = PHYCON.BOHRM * b;
            for (int dd = 1; dd <= nor; ++dd) {
                const real lx = g.DX(dd), ly = g.DY(dd), lz = g.DZ(dd);
                const real fx = g1x * lx, fy = g1y * ly, fz = g1z * lz;
                for (int c = 1; c <= n1; ++c)
                    for (int q = 1; q <= n1; ++q)
                        u4::gH1(q, c) = u4::gZfs1(q, c) +
                                    h * (fx * o.OPX1(q, c) + fy * o.OPY1(q, c) + fz * o.OPZ1(q, c));
                // (G2ᵀ·l)(a)
                const real u1 = g2(1, 1) * lx + g2(2, 1) * ly + g2(3, 1) * lz;
                const real u2 = g2(1, 2) * lx + g2(2, 2) * ly + g2(3, 2) * lz;
                const real u3 = g2(1, 3) * lx + g2(2, 3) * ly + g2(3, 3) * lz;
                for (int c = 1; c <= n2; ++c)
                    for (int q = 1; q <= n2; ++q)
                        u4::gH2(q, c) = u4::gZfs2(q, c) +
                                    h * (u1 * o.OPX2(q, c) + u2 * o.OPY2(q, c) + u3 * o.OPZ2(q, c));
                for (int lq = 1; lq <= n2; ++lq)
                    for (int mq = 1; mq <= n1; ++mq) {
                        const int q = (lq - 1) * n1 + mq;
                        for (int lp = lq; lp <= n2; ++lp)
                            for (int mp = 1; mp <= n1; ++mp) {
                                const int p = (lp - 1) * n1 + mp;
                                if (p < q) continue;
                                const cplx v = u4::gH1(mp, mq) * o.ONE2(lp, lq) +
                                               o.ONE1(mp, mq) * u4::gH2(lp, lq) +
                                               jx * o.OPX1(mp, mq) * o.OPX2(lp, lq) +
                                               jy * o.OPY1(mp, mq) * o.OPY2(lp, lq) +
                                               jz * o.OPZ1(mp, mq) * o.OPZ2(lp, lq);
                                u4::gAR(p, q) = v.real();
                                u4::gAI(p, q) = v.imag();
                            }
                    }
                int4 ierr = 0;
                xchref::XCH(u4::kLd, n12, u4::gAR.data(), u4::gAI.data(), &el.E(1, dd, k), 1, u4::gZR.data(), u4::gZI.data(),
                    u4::gFV1.data(), u4::gFV2.data(), u4::gFM1.data(), ierr);
                if (ierr != 0) {
                    physMessage("On return from CH, ierr .ne. 0");
                    IERR = St::kFitLimit702;
                    return;
                }
                const real* zr = u4::gZR.data();
                const real* zi = u4::gZI.data();
                EXSU(u4::kLd, kMaxSt1, kMaxSt2, zr, zi, n12, o.OPX1.data(), n1, o.ONE2.data(), n2,
                     &el.SX1(1, dd, k));
                EXSU(u4::kLd, kMaxSt1, kMaxSt2, zr, zi, n12, o.OPY1.data(), n1, o.ONE2.data(), n2,
                     &el.SY1(1, dd, k));
                EXSU(u4::kLd, kMaxSt1, kMaxSt2, zr, zi, n12, o.OPZ1.data(), n1, o.ONE2.data(), n2,
                     &el.SZ1(1, dd, k));
                EXSU(u4::kLd, kMaxSt1, kMaxSt2, zr, zi, n12, o.ONE1.data(), n1, o.OPX2.data(), n2,
                     &el.SX2(1, dd, k));
                EXSU(u4::kLd, kMaxSt1, kMaxSt2, zr, zi, n12, o.ONE1.data(), n1, o.OPY2.data(), n2,
                     &el.SY2(1, dd, k));
                EXSU(u4::kLd, kMaxSt1, kMaxSt2, zr, zi, n12, o.ONE1.data(), n1, o.OPZ2.data(), n2,
                     &el.SZ2(1, dd, k));
            }
        }
        for (int dd = 1; dd <= nor; ++dd) {
            BOPOP(u4::kLd, n12, t, &el.E(1, dd, k), &el.WPOP(1, dd, k));
            real a[6] = {0, 0, 0, 0, 0, 0};
            for (int i = 1; i <= n12; ++i) {
                const real p = el.WPOP(i, dd, k);
                a[0] += p * el.SX1(i, dd, k);
                a[1] += p * el.SY1(i, dd, k);
                a[2] += p * el.SZ1(i, dd, k);
                a[3] += p * el.SX2(i, dd, k);
                a[4] += p * el.SY2(i, dd, k);
                a[5] += p * el.SZ2(i, dd, k);
            }
            el.FX1(dd, k) = a[0];
            el.FY1(dd, k) = a[1];
            el.FZ1(dd, k) = a[2];
            el.FX2(dd, k) = a[3];
            el.FY2(dd, k) = a[4];
            el.FZ2(dd, k) = a[5];
        }
        bprev = b;
        havePrev = true;
    }
}

}  // namespace earlier
