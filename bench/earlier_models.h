/*
 * Solves a spin Hamiltonian for each data table and grid direction and leaves energies, spin
 * expectation values, populations and thermal averages in ELSTAT: ULOGL1 for one spin, ULOGL4 for
 * two coupled spins. ULOLC1 then reads those arrays and sums eight-line patterns over directions
 * and states into FITTAB.SUBSP, so a global model has to fill ELSTAT first. Parameters, table
 * headers, grid and operator matrices come from shared blocks and must be set before either step.
 * The work arrays are namespace-level objects, so two threads must not run these models at once.
 */
#pragma once
// The one-spin and two-spin global models as they were computed before the
// speed work (general solver in its first loop order, expectation values
// with the operator scanned for every direction and state), kept so that the
// benchmark can print today's figures beside those of the earlier path.
#include <cmath>
#include <cstdio>

#include "fitting/fitdata.h"
#include "fitting/partab.h"
#include "physics/bopop.h"
#include "physics/elstat.h"
#include "physics/eul2mat.h"
#include "physics/origrd.h"
#include "physics/uloloc.h"
#include "physics/efgsav.h"
#include "physics/shape.h"
#include "physics/mo57.h"
#include "physics/physmsg.h"
#include "physics/spinop.h"
#include "runtime/lapack.h"
#include "runtime/status.h"
#include "shell/shellblk.h"
#include "spectra/fittab.h"
#include "tests/physics/xch_reference.h"

namespace earlier {
// Evaluates the double sum for each eigenvector, column k of Z, and keeps only the real part,
// since a Hermitian operator has a real expectation value. Both matrices are column-major with
// leading dimension LD; only the leading N by N block is read.
inline void EXS1(const cplx* OP, const cplx* Z, int4 N, int4 LD, real* EV) {
    for (int k = 1; k <= N; ++k) {
        const cplx* z = Z + (k - 1) * LD;
        real acc = 0.0f;
        for (int i = 1; i <= N; ++i) {
            // conj(z_i) · OP(i, j) · z_j, real part, in real arithmetic.
            const real zr = z[i - 1].real(), zi = -z[i - 1].imag();
            for (int j = 1; j <= N; ++j) {
                const cplx o = OP[(j - 1) * LD + (i - 1)];
                // Only an element with both parts exactly zero is skipped, so no contribution is
                // lost. A diagonal operator with N = 6 leaves at most 6 of the 36 products.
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
    // One-based product-basis indices with the first factor's state running fastest: N1 = 6, l =
    // 2, m = 3 gives p = 1 * 6 + 3 = 9.
    int p, q;
    real ar, ai, br, bi;  // Z1(m', m) and Z2(l', l)
};
// Refilled from the start by each EXSU call that passes the size test; entries past that call's
// term count are leftovers.
inline OpTerm gTerms[3600];
}  // namespace ex
using namespace ex;

// Expectation values of Z1 (x) Z2 for NS eigenvectors held as separate real and imaginary columns.
// The nonzero terms are collected once and replayed for each state, so the zero tests are not
// repeated per state. If the sizes are refused, EV stays untouched.
inline void EXSU(int4 LDA, int4 LD1, int4 LD2, const real* ZR, const real* ZI, int4 NS, const cplx* Z1,
          int4 N1, const cplx* Z2, int4 N2, real* EV) {
    if (N1 < 1 || N2 < 1 || N1 * N2 > 3600 || N1 > LD1 || N2 > LD2) return;
    // The operator is sparse (one factor is an identity for every caller):
    // terms whose operator element is exactly zero add nothing and are skipped.
    int nt = 0;
    // The nesting fixes the order of summation, p outside and q inside. Reordering it can change
    // the last digits, because floating-point sums depend on their order.
    for (int l = 1; l <= N2; ++l)
        for (int m = 1; m <= N1; ++m)
            for (int lq = 1; lq <= N2; ++lq) {
                const cplx b = Z2[(l - 1) * LD2 + (lq - 1)];
                if (b.real() == 0.0f && b.imag() == 0.0f) continue;
                for (int mq = 1; mq <= N1; ++mq) {
                    const cplx a = Z1[(m - 1) * LD1 + (mq - 1)];
                    if (a.real() == 0.0f && a.imag() == 0.0f) continue;
                    // Both factors were read at row mq or lq and column m or l, so the stored
                    // product is element (q, p), which belongs with conj(z(q)) and z(p).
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
        // A Hermitian operator gives a real sum, so a larger imaginary part points to inconsistent
        // input. The function then stops: EV holds results for the states before s and its former
        // contents from s on.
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
// XCH takes real and imaginary parts as separate arrays, so H is split before the call and the
// eigenvectors are joined again in gZ.
Arr2<real, kLd, kLd> gAR, gAI, gZR, gZI;  // XCH: parts of H and of Z
Arr1<real, kLd> gFV1, gFV2;
Arr2<real, 2, kLd> gFM1;
Arr1<cplx, 3 * kLd> gWork;  // CHEEVX work arrays
Arr1<real, 7 * kLd> gRWork;
Arr1<int, 5 * kLd> gIWork, gIFail;
}  // namespace u1
using namespace u1;

// For each table and direction, builds H, diagonalises it and takes expectation values, then
// weights these with the populations. An invalid state count ends the call before anything in
// ELSTAT changes.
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
    // From n = 2S + 1: six states give S = 2.5 and c = 2.5 * 3.5 / 3 = 2.917. Subtracting c on the
    // diagonal makes the zero-field term traceless.
    const real s = real(n - 1) / 2.0f;
    const real c = s * (s + 1.0f) / 3.0f;
    const real d = PARWRK.PGLO(1, 1), ed = PARWRK.PGLO(2, 1);
    const real gx = PARWRK.PGLO(4, 1), gy = PARWRK.PGLO(5, 1), gz = PARWRK.PGLO(6, 1);
    // A negative count becomes 0 and runs no table; a count above kMaxTab stops at kMaxTab.
    const int ntab = FITTAB.NTAB < 0 ? 0 : (FITTAB.NTAB > kMaxTab ? kMaxTab : FITTAB.NTAB);
    const int nor = g.NOR;
    bool havePrev = false;
    real bprev = 0.0f;
    for (int k = 1; k <= ntab; ++k) {
        const real b = FITTAB.TRHDR(1, k), t = FITTAB.TRHDR(2, k);
        // Energies and expectation values depend on the field but not on the temperature, so a
        // table whose field lies within 0.01 of the preceding one takes them over without a new
        // diagonalisation. The comparison is with table k - 1 because that is the one copied from.
        // The populations are computed further down for both branches, as t may differ.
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
                // Each g value scales one direction cosine, so the g tensor is taken as diagonal
                // in the axes of the grid.
                const real fx = gx * g.DX(dd), fy = gy * g.DY(dd), fz = gz * g.DZ(dd);
                for (int cc = 1; cc <= n; ++cc)
                    for (int r = 1; r <= n; ++r) {
                        const cplx zee =
                            fx * o.OPX1(r, cc) + fy * o.OPY1(r, cc) + fz * o.OPZ1(r, cc);
                        // ed is multiplied by d below, so it is a ratio and not an energy: d = 2
                        // and ed = 0.1 give the OPXX1 - OPYY1 difference a factor of 0.2.
                        cplx zfs = o.OPZZ1(r, cc) + ed * (o.OPXX1(r, cc) - o.OPYY1(r, cc));
                        if (r == cc) zfs -= c;
                        gH(r, cc) = h * zee + d * zfs;
                    }
                // The solver writes the eigenvalues straight into the ELSTAT column of this
                // direction and table.
                real* w = &el.E(1, dd, k);
                if (SWITCH.DIAG == 2) {
                    int m = 0, info = 0;
                    // 'A' requests all eigenvalues, so the zero range bounds and index limits are
                    // ignored. CHEEVX works from the lower triangle and overwrites the matrix,
                    // which is why gH has to be built anew for each direction.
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
                    // A nonzero code only gives a message here and the loop goes on; ULOGL4 ends
                    // the call instead.
                    if (ierr != 0) physMessageOnce("WARNING: Nonzero error code from CH!");
                    for (int cc = 1; cc <= n; ++cc)
                        for (int r = 1; r <= n; ++r) gZ(r, cc) = cplx(gZR(r, cc), gZI(r, cc));
                }
                // Has to follow the diagonalisation: both solver branches leave the eigenvector
                // that belongs to E(i, dd, k) in column i of gZ.
                EXS1(o.OPX1.data(), gZ.data(), n, kLd, &el.SX1(1, dd, k));
                EXS1(o.OPY1.data(), gZ.data(), n, kLd, &el.SY1(1, dd, k));
                EXS1(o.OPZ1.data(), gZ.data(), n, kLd, &el.SZ1(1, dd, k));
            }
        }
        for (int dd = 1; dd <= nor; ++dd) {
            BOPOP(kLd, n, t, &el.E(1, dd, k), &el.WPOP(1, dd, k));
            // Population-weighted averages over the levels. spinSite passes them on as a single
            // effective state when it does not sum over the levels.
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

// Same loop over tables and directions as ULOGL1, but in the product space: n1 = 6 and n2 = 5 give
// 30 levels. Spin 1 keeps its tensors along the grid axes, while those of spin 2 are first rotated
// by three angles given in degrees. A bad state count returns before ELSTAT is touched.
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
    // Slot 3 is the size of the coupled system, which spinSite uses as its number of states in the
    // two-spin case.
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
    // Principal values of the traceless zero-field tensor. With d2 = 3 and ed2 = 0.1 they are
    // -0.7, -1.3 and 2.0, which sum to zero, so unlike spin 1 no separate S(S + 1)/3 term is
    // subtracted.
    dg(1, 1) = d2 * (ed2 - third);
    dg(2, 2) = d2 * (-ed2 - third);
    dg(3, 3) = d2 * (2.0f / 3.0f);
    STRNF3(r, dg, t2);
    // Direction-independent zero-field parts.
    for (int c = 1; c <= n1; ++c)
        for (int q = 1; q <= n1; ++q)
            u4::gZfs1(q, c) =
                d1 * (o.OPZZ1(q, c) - c1 * o.ONE1(q, c) + ed1 * (o.OPXX1(q, c) - o.OPYY1(q, c)));
    // The rotated tensor can have off-diagonal elements. Each one multiplies both operator orders,
    // such as OPXY2 + OPYX2, because spin components do not commute and only the sum of both
    // orders is Hermitian.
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
        // Same reuse rule as in ULOGL1, extended to the expectation values of the second spin.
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
                // The one-spin matrices are completed for this direction first, so the product
                // loop below only has to combine finished elements.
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
                        // The same index rule as in EXSU, with spin 1 fastest: n1 = 6, lq = 2, mq
                        // = 1 gives q = 7. Both have to agree, or the expectation values would mix
                        // up the two spins.
                        const int q = (lq - 1) * n1 + mq;
                        for (int lp = lq; lp <= n2; ++lp)
                            for (int mp = 1; mp <= n1; ++mp) {
                                const int p = (lp - 1) * n1 + mp;
                                // Only elements with p >= q are filled. Starting lp at lq leaves
                                // out the blocks above the diagonal, and this test drops the upper
                                // part of the diagonal block. Elements above the diagonal keep old
                                // values, so the solver must work from the lower triangle alone.
                                if (p < q) continue;
                                // Each one-spin matrix acts with the identity of the other spin.
                                // The coupling enters with a plus sign, so positive jx, jy and jz
                                // lower the energy of antiparallel spins.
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
                // Ends the whole call: this direction gets no expectation values, and neither its
                // table nor later ones get populations or averages.
                if (ierr != 0) {
                    physMessage("On return from CH, ierr .ne. 0");
                    IERR = St::kFitLimit702;
                    return;
                }
                const real* zr = u4::gZR.data();
                const real* zi = u4::gZI.data();
                // Spin-1 operators are paired with the identity of spin 2, and further down the
                // roles are exchanged. EXSU's term list therefore stays short.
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

// The orientation sum with one field at a time (MO57 per direction and
// state), and site model 1 on top of it, as before the batched solver.
namespace sm {
// Four fine positions for each of the at most 1024 channels that beginSum admits.
constexpr int kMaxFine = 4096;
constexpr real kMinPop = 0.002f;

// Shared by all sums and cleared in beginSum, so one summation must finish before the next begins.
inline Arr1<real, kMaxFine> gHist;
inline Arr1<real, kMaxFine> gFineOut;

inline int4 fitModel() { return FITCTL.MODEL(); }

// Everything one summation needs besides the per-state vectors.
struct SumSetup {
    int nf = 0;
    real x0 = 0.0f;  // fine position of zero velocity
    real fs = 0.0f;  // velocity step of one fine position
    real b0 = 0.0f;  // applied field, kG
    // Signed total of what binLines put into the histogram; it turns negative for positive weights
    // because the sticks are subtracted.
    real sumw = 0.0f;
};

// Checks the channel count, geometry code and velocity scale; clears the
// histogram.  False when the call is refused.
inline bool beginSum(int4 NDECL, int4 N, int4 geo, FView1<const real> HDR, FView1<real> SUB, SumSetup& s) {
    // Refused before N serves as a loop bound, so SUB is not written here, whereas the refusals
    // below set its N channels to zero.
    if (N < 1 || N > 1024 || N > NDECL) {
        physMessageOnce("~ERROR~: channel count out of range in the orientation sum");
        return false;
    }
    const real c0 = HDR(6), step = HDR(7);
    const char* why = nullptr;
    if (geo < -2 || geo > 2)
        why = "~ERROR~: undefined geometry code (Pol.) for this model";
    else if (!(step != 0.0f) || !std::isfinite(step) || !std::isfinite(c0))
        why = "~ERROR~: velocity step is zero or undefined in the header";
    if (why) {
        physMessageOnce(why);
        for (int i = 1; i <= N; ++i) SUB(i) = 0.0f;
        return false;
    }
    s.nf = 4 * N;
    // Channel i sits at fine position 4i - 3, so channel 1 is position 1 and channel 2 is position
    // 5. A zero-velocity channel of 512.5 becomes 2047.
    s.x0 = 4.0f * c0 - 3.0f;
    s.fs = step / 4.0f;
    s.b0 = HDR(1);
    s.sumw = 0.0f;
    for (int i = 1; i <= s.nf; ++i) gHist(i) = 0.0f;
    return true;
}

// The eight lines of one direction and state as sticks in the histogram.
inline void binLines(SumSetup& s, const Lines8& e, const real* ti, real iso, real weight) {
    const real lim = real(s.nf + 1);
    for (int i = 1; i <= 8; ++i) {
        // Converts a velocity to a fine position: a step of 0.025 gives fs = 0.00625, so a line at
        // 1.0 lies 160 positions, or 40 channels, from x0.
        const real x = (e(i) + iso) / s.fs + s.x0;
        // Decided in real arithmetic first: a stick touches fine positions
        // 1..NF only for 0 <= x < NF + 1; NaN and huge values never reach the
        // integer conversion.
        if (!(x >= 0.0f && x < lim)) continue;
        const int j = int(std::floor(x));
        // The stick is shared linearly between two neighbours: x = 10.25 puts 75 % into position
        // 10 and 25 % into 11. At either edge only the part that falls within 1..nf is stored and
        // counted in sumw.
        const real f = x - real(j);
        const real a = weight * ti[i - 1];
        if (j >= 1) {
            gHist(j) -= (1.0f - f) * a;
            s.sumw -= (1.0f - f) * a;
        }
        if (j + 1 <= s.nf) {
            gHist(j + 1) -= f * a;
            s.sumw -= f * a;
        }
    }
}

// Broadens the histogram, picks every fourth position and rescales the result. The widths are
// halved and expressed in fine positions: width 0.25 with fs = 0.00625 gives 20. The absolute
// value of fs allows for a negative velocity step.
inline void finishSum(const SumSetup& s, real width, int4 N, FView1<real> SUB) {
    const real afs = std::fabs(s.fs);
    SHAPE(s.nf, gHist, width / (2.0f * afs), PHYCON.WIDDEF / (2.0f * afs), gFineOut);
    real t = 0.0f;
    for (int i = 1; i <= N; ++i) {
        SUB(i) = gFineOut(4 * i - 3);
        t += SUB(i);
    }
    if (std::fabs(t) > 0.0f) {
        // Makes the channel sum equal in size to the weight that was binned, which makes up for
        // the positions left out. The factor is not negative, so the sign of the spectrum is kept;
        // a zero sum is left as it is.
        const real f = std::fabs(s.sumw / t);
        for (int i = 1; i <= N; ++i) SUB(i) = f * SUB(i);
    }
}

// Effective field B - A·S with A symmetric from its upper triangle.
inline void effField(const Mat3& A, real bx, real by, real bz, real sx, real sy, real sz, real& ex,
                     real& ey, real& ez) {
    ex = bx - (A(1, 1) * sx + A(1, 2) * sy + A(1, 3) * sz);
    ey = by - (A(1, 2) * sx + A(2, 2) * sy + A(2, 3) * sz);
    ez = bz - (A(1, 3) * sx + A(2, 3) * sy + A(3, 3) * sz);
}

// For each direction and state, turns the spin expectation value into an effective field, obtains
// eight lines from MO57 and bins them. LD is the state dimension of the spin and population
// arrays, with directions as the second index.
inline void SMGRID(int4 LD, int4 NST, const real* SX, const real* SY, const real* SZ, const real* POP,
            const Mat3& A, const Mat3& EFG, real ISO, real WIDTH, int4 GEO, int4 NDECL, int4 N,
            FView1<const real> HDR, FView1<real> SUB) {
    SumSetup s;
    if (!beginSum(NDECL, N, GEO, HDR, SUB, s)) return;
    if (NST < 1 || NST > LD) {
        physMessageOnce("~ERROR~: number of electronic states out of range in the orientation sum");
        for (int i = 1; i <= N; ++i) SUB(i) = 0.0f;
        return;
    }
    const OrigrdBlock& g = ORIGRD;
    const int nor = g.NOR;
    FView2<const real> sx(SX, LD, nor), sy(SY, LD, nor), sz(SZ, LD, nor);
    FView2<const real> pop(POP, LD, nor);
    const int4 model = fitModel();
    Lines8 e;
    Arr1<real, 8> ti;
    for (int k = 1; k <= nor; ++k) {
        const real dx = g.DX(k), dy = g.DY(k), dz = g.DZ(k);
        const real bx = s.b0 * dx, by = s.b0 * dy, bz = s.b0 * dz;
        real w = 1.0f;
        for (int j = 1; j <= NST; ++j) {
            // A single state has weight 1 and its population is not read, so averaged spins can be
            // passed with any valid population pointer.
            if (NST != 1) w = pop(j, k);
            // States populated below 0.002 are skipped to save the MO57 call. Written as a negated
            // test, it also drops a NaN population.
            if (!(w >= kMinPop)) continue;
            real ex, ey, ez;
            effField(A, bx, by, bz, sx(j, k), sy(j, k), sz(j, k), ex, ey, ez);
            MO57(EFG(1, 1), EFG(2, 2), EFG(3, 3), EFG(1, 2), EFG(1, 3), EFG(2, 3), ex, ey, ez, dx,
                 dy, dz, GEO, e, ti, model);
            binLines(s, e, ti.data(), ISO, w * g.WT(k));
        }
    }
    finishSum(s, WIDTH, N, SUB);
}

}  // namespace sm

namespace site1 {
using sm::SMGRID;
inline constexpr real kDeg = 0.017453292f;

// The site's EFG tensor (stored into EFGSAV for site 1) and A tensor.
inline void siteTensors(int S, Mat3& efg, Mat3& a) {
    auto P = [S](int j) { return PARWRK.PLOC(j, S); };
    Mat3 r, d;
    E2MZIM(P(3) * kDeg, P(4) * kDeg, P(5) * kDeg, r);
    const real p2 = P(2);
    // Splits P(1) and the asymmetry P(2) into principal values that sum to zero and satisfy vxx -
    // vyy = P(2) * vzz. P(1) = 2 and P(2) = 1 give vzz = 1.732, vxx = 0 and vyy = -1.732.
    const real vzz = P(1) / std::sqrt(1.0f + p2 * p2 / 3.0f);
    const real vxx = (p2 - 1.0f) * vzz / 2.0f;
    const real vyy = -vxx - vzz;
    MIDENT3(d);
    d(1, 1) = vxx;
    d(2, 2) = vyy;
    d(3, 3) = vzz;
    STRNF3(r, d, efg);
    // Only the lower triangle, i >= j, is stored.
    if (S == 1)
        for (int j = 1; j <= 3; ++j)
            for (int i = j; i <= 3; ++i) EFGSAV(i, j) = efg(i, j);
    // r is reused, so the EFG rotation has to be finished before this call. The A tensor has its
    // own three angles.
    E2MZIM(P(9) * kDeg, P(10) * kDeg, P(11) * kDeg, r);
    MIDENT3(d);
    d(1, 1) = P(6);
    d(2, 2) = P(7);
    d(3, 3) = P(8);
    STRNF3(r, d, a);
}

// P14 with its fraction cut off equals 1, tested without conversion.
inline bool switchIsOne(real p) { return p >= 1.0f && p < 2.0f; }

// twoSpin: models 4, 41; perSite: models 11, 41.
inline void spinSite(int S, bool twoSpin, bool perSite) {
    // Needs ELSTAT filled by the matching global model, as the spin values, populations and state
    // counts are read from there.
    Mat3 efg, a;
    siteTensors(S, efg, a);
    ElstatBlock& el = ELSTAT;
    // A one-spin model has only spin 1; with two spins the site's integer parameter picks which
    // one it belongs to.
    const bool spin1 = !twoSpin || PARTAB.LOCINT(kLiSpin, S) == 1;
    const int nst = twoSpin ? el.NSTATE(3) : el.NSTATE(1);
    const real iso = PARWRK.PLOC(12, S), width = PARWRK.PLOC(13, S);
    const bool p14 = perSite && switchIsOne(PARWRK.PLOC(14, S));
    const int ntab = siteTableCount();
    for (int k = 1; k <= ntab; ++k) {
        const int n = siteChannels(k);
        if (n == 0) continue;
        const int4 geo = FITTAB.TIHDR(3, k), rlx = FITTAB.TIHDR(4, k);
        // Header code 1 sums over the single levels, code 2 does so only if the site's own switch
        // is on, and other codes use the averaged spin. With perSite false, code 2 therefore means
        // the averaged spin.
        const bool slow = rlx == 1 || (rlx == 2 && p14);
        FView1<const real> hdr(&FITTAB.TRHDR(1, k), kHdrLen);
        FView1<real> sub(&FITTAB.SUBSP(1, k, S), kMaxChan);
        if (slow) {
            const real* sx = spin1 ? &el.SX1(1, 1, k) : &el.SX2(1, 1, k);
            const real* sy = spin1 ? &el.SY1(1, 1, k) : &el.SY2(1, 1, k);
            const real* sz = spin1 ? &el.SZ1(1, 1, k) : &el.SZ2(1, 1, k);
            SMGRID(kElstatStates, nst, sx, sy, sz, &el.WPOP(1, 1, k), a, efg, iso, width, geo,
                   kMaxChan, n, hdr, sub);
        } else {
            const real* sx = spin1 ? &el.FX1(1, k) : &el.FX2(1, k);
            const real* sy = spin1 ? &el.FY1(1, k) : &el.FY2(1, k);
            const real* sz = spin1 ? &el.FZ1(1, k) : &el.FZ2(1, k);
            // One state with leading dimension 1, so the direction index runs contiguously through
            // the averages. WPOP is passed only to fill the argument.
            SMGRID(1, 1, sx, sy, sz, &el.WPOP(1, 1, k), a, efg, iso, width, geo, kMaxChan, n, hdr,
                   sub);
        }
    }
}
}  // namespace site1
// With both flags false, the site uses spin 1 and parameter 14 is not consulted.
inline void ULOLC1(const int4& S) { site1::spinSite(S, false, false); }

}  // namespace earlier
