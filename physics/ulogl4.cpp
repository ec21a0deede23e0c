/*
 * Computes energies, Boltzmann populations, per-state spin values and thermal averages of two
 * exchange-coupled spins for the fit-table spectra and the directions of the orientation grid.
 * Operator lists, tensors and field-free parts are set up once per evaluation. For a new field the
 * product-space Hamiltonians of several directions are built, diagonalised together and reduced to
 * spin values; a spectrum at nearly the field of the one before copies its results, so the spectra
 * must be worked in order. The spin matrices and their products must already stand in SPINOP, and
 * the results go to ELSTAT. A solver failure ends the run at once.
 */
#include "physics/ulogl4.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physics/bopop.h"
#include "physics/elstat.h"
#include "physics/eul2mat.h"
#include "physics/fieldpick.h"
#include "physics/origrd.h"
#include "physics/physmsg.h"
#include "physics/spinop.h"
#include "physics/xch.h"
#include "physics/xchn.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

namespace {
constexpr int kLd = kMaxSt12;
// Work space of one evaluation.
struct Work {
    Spin1Mat gZfs1, gH1;  // spin-1 zero-field part; plus the Zeeman part of a direction
    Spin2Mat gZfs2, gH2;  // the same for spin 2
    // XCH on kXchLanes directions at once: each direction's H, Z and levels.
    Arr2<real, kLd, kLd> lAR[kXchLanes], lAI[kXchLanes], lZR[kXchLanes], lZI[kXchLanes];
    // Levels land here first and are copied to ELSTAT direction by direction, so those of lanes
    // after a failing one do not reach it.
    Arr1<real, kLd> lW[kXchLanes];
    // Directions whose levels coincide: the solver's own spin values (for the
    // thermal averages, which do not depend on a level's basis) and the
    // vectors of the states a vanishing field along the direction picks.
    std::vector<char> picked;
    // The six arrays follow the order of the operator lists: Sx, Sy, Sz of spin 1, then of spin 2.
    std::vector<real> own[6];  // state i of direction d at (d - 1)·kLd + i - 1
    // Copy of one direction's vectors for pickFieldStates to work on, which leaves the solver's
    // lane arrays alone.
    Arr2<real, kLd, kLd> pR, pI;
    std::vector<std::complex<double>> zee, ham;
};
}  // namespace

void ULOGL4(int4& IERR) {
    IERR = St::kOk;
    const int4 n1 = PARTAB.GLOINT(kGiSt1, 1), n2 = PARTAB.GLOINT(kGiSt2, 1);
    // Both counts are checked before anything is stored, so a rejected call changes neither SPINOP
    // nor ELSTAT.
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
    // Each lane has four 60 x 60 arrays of 4-byte reals, 57600 bytes of elements, which is a lot
    // for the stack. The unique_ptr also releases the work space on the early return after a
    // solver failure.
    const auto wk = std::make_unique<Work>();
    auto &gZfs1 = wk->gZfs1, &gH1 = wk->gH1;
    auto &gZfs2 = wk->gZfs2, &gH2 = wk->gH2;
    // The six operators' non-zero elements, listed once for every direction.
    std::vector<ExsTerm> terms[6];
    // On the product space an operator of one spin is paired with the identity of the other: Sx,
    // Sy, Sz of spin 1 with ONE2 here, ONE1 with those of spin 2 below. The list numbers 0 to 5
    // are relied on wherever the six components are looped over.
    exsuTerms(kMaxSt1, kMaxSt2, o.OPX1.data(), n1, o.ONE2.data(), n2, terms[0]);
    exsuTerms(kMaxSt1, kMaxSt2, o.OPY1.data(), n1, o.ONE2.data(), n2, terms[1]);
    exsuTerms(kMaxSt1, kMaxSt2, o.OPZ1.data(), n1, o.ONE2.data(), n2, terms[2]);
    exsuTerms(kMaxSt1, kMaxSt2, o.ONE1.data(), n1, o.OPX2.data(), n2, terms[3]);
    exsuTerms(kMaxSt1, kMaxSt2, o.ONE1.data(), n1, o.OPY2.data(), n2, terms[4]);
    exsuTerms(kMaxSt1, kMaxSt2, o.ONE1.data(), n1, o.OPZ2.data(), n2, terms[5]);
    int np = 0;  // vector components the six operators read
    for (const auto& t : terms) np = std::max(np, exsuComponents(t));
    ExsuLayout lay;
    o.N1 = n1;
    o.N2 = n2;
    o.N12 = n12;
    el.NSTATE(1) = n1;
    el.NSTATE(2) = n2;
    el.NSTATE(3) = n12;
    auto P = [](int i) { return PARWRK.PGLO(i, 1); };
    // Spin 1's g and zero-field tensors are diagonal in the frame of the grid directions; only the
    // tensors of spin 2 are turned by the Euler angles P(11..13).
    const real d1 = P(1), ed1 = P(2), g1x = P(3), g1y = P(4), g1z = P(5);
    const real d2 = P(6), ed2 = P(7);
    const real jx = P(14), jy = P(15), jz = P(16);
    const real s1v = real(n1 - 1) / 2.0f;
    // Subtracting S(S+1)/3 makes the zero-field term traceless, so it splits the levels without
    // moving their mean. For S = 3/2 this is 1.25.
    const real c1 = s1v * (s1v + 1.0f) / 3.0f;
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
    // These principal values are D(E/D - 1/3), D(-E/D - 1/3) and 2D/3. They sum to zero, so spin 2
    // needs no separate constant like c1: d2 = 3 and ed2 = 0.1 give -0.7, -1.3 and 2.
    dg(1, 1) = d2 * (ed2 - third);
    dg(2, 2) = d2 * (-ed2 - third);
    dg(3, 3) = d2 * (2.0f / 3.0f);
    STRNF3(r, dg, t2);
    // Direction-independent zero-field parts.
    for (int c = 1; c <= n1; ++c)
        for (int q = 1; q <= n1; ++q)
            gZfs1(q, c) =
                d1 * (o.OPZZ1(q, c) - c1 * o.ONE1(q, c) + ed1 * (o.OPXX1(q, c) - o.OPYY1(q, c)));
    // The turned tensor is symmetric, so each off-diagonal element is read once from the upper
    // triangle and multiplies the sum of both operator orders, for example SxSy + SySx. That sum
    // is Hermitian, while a single mixed product in general is not.
    for (int c = 1; c <= n2; ++c)
        for (int q = 1; q <= n2; ++q)
            gZfs2(q, c) = t2(1, 1) * o.OPXX2(q, c) + t2(2, 2) * o.OPYY2(q, c) +
                          t2(3, 3) * o.OPZZ2(q, c) + t2(1, 2) * (o.OPXY2(q, c) + o.OPYX2(q, c)) +
                          t2(1, 3) * (o.OPXZ2(q, c) + o.OPZX2(q, c)) +
                          t2(2, 3) * (o.OPYZ2(q, c) + o.OPZY2(q, c));
    // The size of the field-free matrix the solver sees (its largest
    // elements; a zero-field term of spin 1/2 is none).
    double zfsSize = 0.0, zfs2Size = 0.0;
    for (int c = 1; c <= n1; ++c)
        for (int q = 1; q <= n1; ++q) zfsSize = std::max(zfsSize, double(std::abs(gZfs1(q, c))));
    for (int c = 1; c <= n2; ++c)
        for (int q = 1; q <= n2; ++q) zfs2Size = std::max(zfs2Size, double(std::abs(gZfs2(q, c))));
    // The exchange term is bounded by the sum of |J| times S1·S2: with all three J equal to -10,
    // S1 = 2 and S2 = 1/2 it adds 30. The total is the yardstick solverField gets for judging the
    // Zeeman energy.
    zfsSize += zfs2Size + (std::fabs(double(jx)) + std::fabs(double(jy)) + std::fabs(double(jz))) *
                              double(s1v) * (double(n2 - 1) / 2.0);
    // The spectrum count is held within 0..kMaxTab, so the loop over k cannot run past the table.
    const int ntab = FITTAB.NTAB < 0 ? 0 : (FITTAB.NTAB > kMaxTab ? kMaxTab : FITTAB.NTAB);
    const int nor = g.NOR;
    // The Zeeman operator V of direction dd without the field's size (both
    // spins, their g tensors as above) and the Hamiltonian H at the field
    // step h, on the product space in double (spin matrices without
    // single-precision rounding), for the refinement of close levels.
    using Cd = std::complex<double>;
    // Left empty here and filled by the first call of fieldOperator, so an evaluation without
    // coinciding levels does not pay for them.
    std::vector<Cd> s1[3], s2[3], h1z, h2z;  // spin matrices; zero-field parts
    // Spin 2's g and zero-field tensors turned in double (in single
    // precision the turn splits an axial tensor's equal values by 1e-7,
    // which would split levels that coincide).
    double g2d[3][3] = {}, t2d[3][3] = {};
    // V and H come out as full n12 x n12 matrices stored by columns without padding, unlike the
    // single-precision work arrays, whose leading dimension stays at 60. The argument hd is the
    // field in energy units, BOHRM·B.
    auto fieldOperator = [&](int dd, double hd, std::vector<Cd>& V, std::vector<Cd>& H) {
        const size_t m1 = size_t(n1), m2 = size_t(n2);
        // An empty h1z marks the first call; n1 is at least 1, so it is not empty afterwards. The
        // block must run only once, because the tensor sums below add onto g2d and t2d, which
        // start at zero.
        if (h1z.empty()) {
            const double rad = 3.14159265358979323846 / 180.0;
            const double A = double(P(11)) * rad, B = double(P(12)) * rad, G = double(P(13)) * rad;
            const double ca = std::cos(A), sa = std::sin(A), cb = std::cos(B), sb = std::sin(B),
                         cg = std::cos(G), sg = std::sin(G);
            // Rotation about z by G, then about x by B, then about z by A. With all angles zero it
            // is the identity.
            const double R[3][3] = {{ca * cg - sa * cb * sg, -ca * sg - sa * cb * cg, sa * sb},
                                    {ca * cb * sg + sa * cg, ca * cb * cg - sa * sg, -ca * sb},
                                    {sb * sg, sb * cg, cb}};
            const double dd2 = double(d2), e2 = double(ed2);
            const double gd[3] = {double(P(8)), double(P(9)), double(P(10))};
            const double td[3] = {dd2 * (e2 - 1.0 / 3.0), dd2 * (-e2 - 1.0 / 3.0), dd2 * (2.0 / 3.0)};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    for (int k = 0; k < 3; ++k) {
                        // Element (i, j) of R·diag·Rᵀ, which carries the principal values into the
                        // frame of the grid directions.
                        g2d[i][j] += R[i][k] * gd[k] * R[j][k];
                        t2d[i][j] += R[i][k] * td[k] * R[j][k];
                    }
            spinMatricesD(n1, s1[0], s1[1], s1[2]);
            spinMatricesD(n2, s2[0], s2[1], s2[2]);
            auto prod = [](const std::vector<Cd>& A, const std::vector<Cd>& B, size_t m, size_t i,
                           size_t j) {
                Cd v = 0.0;
                // Element (i, j) of A·B for column-stored matrices: row i of A has stride m, while
                // column j of B is contiguous.
                for (size_t q = 0; q < m; ++q) v += A[q * m + i] * B[j * m + q];
                return v;
            };
            const double cc1 = double(s1v) * (double(s1v) + 1.0) / 3.0;
            h1z.assign(m1 * m1, Cd(0.0, 0.0));
            for (size_t j = 0; j < m1; ++j)
                for (size_t i = 0; i < m1; ++i) {
                    // The same traceless expression as gZfs1, rebuilt from the double-precision
                    // spin matrices; the constant is taken off the diagonal only.
                    Cd v = prod(s1[2], s1[2], m1, i, j) +
                           double(ed1) * (prod(s1[0], s1[0], m1, i, j) - prod(s1[1], s1[1], m1, i, j));
                    if (i == j) v -= cc1;
                    h1z[j * m1 + i] = double(d1) * v;
                }
            h2z.assign(m2 * m2, Cd(0.0, 0.0));
            for (size_t j = 0; j < m2; ++j)
                for (size_t i = 0; i < m2; ++i) {
                    Cd v = 0.0;
                    for (int a = 0; a < 3; ++a)
                        for (int c = 0; c < 3; ++c) {
                            // Both (a, c) and (c, a) use the upper-triangle element, so the two
                            // operator orders get exactly equal weights, as in gZfs2.
                            const int lo = std::min(a, c), hi = std::max(a, c);
                            v += t2d[lo][hi] * prod(s2[a], s2[c], m2, i, j);
                        }
                    h2z[j * m2 + i] = v;
                }
        }
        const double lx = double(g.DX(dd)), ly = double(g.DY(dd)), lz = double(g.DZ(dd));
        const double f[3] = {double(g1x) * lx, double(g1y) * ly, double(g1z) * lz};
        auto G = [&](int i, int j) { return g2d[i - 1][j - 1]; };
        // The coupling is l·g·S, so the direction multiplies g from the left: component b of u is
        // the sum of l(a)·g(a, b) over a.
        const double u[3] = {G(1, 1) * lx + G(2, 1) * ly + G(3, 1) * lz,
                             G(1, 2) * lx + G(2, 2) * ly + G(3, 2) * lz,
                             G(1, 3) * lx + G(2, 3) * ly + G(3, 3) * lz};
        const double jj[3] = {double(jx), double(jy), double(jz)};
        const size_t nn = size_t(n12);
        V.assign(nn * nn, Cd(0.0, 0.0));
        H.assign(nn * nn, Cd(0.0, 0.0));
        for (size_t lq = 0; lq < m2; ++lq)
            for (size_t mq = 0; mq < m1; ++mq) {
                // Spin 1 runs fastest in the product basis. With n1 = 6, the zero-based pair lq =
                // 1, mq = 2 gives q = 8. The operator lists and the single-precision Hamiltonian
                // need the same order.
                const size_t q = lq * m1 + mq;
                for (size_t lp = 0; lp < m2; ++lp)
                    for (size_t mp = 0; mp < m1; ++mp) {
                        const size_t p = lp * m1 + mp;
                        Cd v(0.0, 0.0), z0(0.0, 0.0);
                        // Equal spin-2 states stand for the identity of spin 2, so the terms of
                        // spin 1 alone enter only here; the test on mp and mq does the same for
                        // spin 2.
                        if (lp == lq) {
                            for (int a = 0; a < 3; ++a) v += f[a] * s1[a][mq * m1 + mp];
                            z0 += h1z[mq * m1 + mp];
                        }
                        if (mp == mq) {
                            for (int a = 0; a < 3; ++a) v += u[a] * s2[a][lq * m2 + lp];
                            z0 += h2z[lq * m2 + lp];
                        }
                        for (int a = 0; a < 3; ++a)
                            z0 += jj[a] * s1[a][mq * m1 + mp] * s2[a][lq * m2 + lp];
                        V[q * nn + p] = v;
                        // V stays per unit of field energy. H gets V times hd plus the zero-field
                        // and exchange terms, which do not depend on the field.
                        H[q * nn + p] = z0 + hd * v;
                    }
            }
    };
    bool havePrev = false;
    real bprev = 0.0f;
    for (int k = 1; k <= ntab; ++k) {
        const real b = FITTAB.TRHDR(1, k), t = FITTAB.TRHDR(2, k);
        // The comparison is with the spectrum just before, which may itself be a copy: fields of
        // 10.000, 10.008 and 10.016 all carry the levels of the first. The flags and own values in
        // the work space are left as they are, since they belong to the copied levels and are
        // needed again for the averages.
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
            // The field the solver sees: none where it is below its rounding.
            const double a1s = double(s1v), a2s = double(n2 - 1) / 2.0;
            auto F = [](real v) { return std::fabs(double(v)); };
            // The second argument bounds the Zeeman energy: |h| times the summed g values of each
            // spin times its S. Only the solver's matrices use hs; the refinement further down
            // works with the full h.
            const real hs = solverField(
                h, F(h) * ((F(g1x) + F(g1y) + F(g1z)) * a1s + (F(P(8)) + F(P(9)) + F(P(10))) * a2s),
                zfsSize);
            // Flags from an earlier field must go before new levels are examined, or the averages
            // would use that field's spin values. The vector keeps its size, so the own arrays are
            // allocated at most once.
            if (!wk->picked.empty()) std::fill(wk->picked.begin(), wk->picked.end(), char(0));
            // XCH on kXchLanes directions at once (the same bits as one at a time).
            for (int d0 = 1; d0 <= nor; d0 += kXchLanes) {
                // The last group may be short: 10 directions with 4 lanes would be worked as 4, 4
                // and 2.
                const int nl = nor - d0 + 1 < kXchLanes ? nor - d0 + 1 : kXchLanes;
                real *par[kXchLanes], *pai[kXchLanes], *pw[kXchLanes], *pzr[kXchLanes],
                    *pzi[kXchLanes];
                for (int lane = 0; lane < nl; ++lane) {
                    const int dd = d0 + lane;
                    auto& ar = wk->lAR[lane];
                    auto& ai = wk->lAI[lane];
                    const real lx = g.DX(dd), ly = g.DY(dd), lz = g.DZ(dd);
                    const real fx = g1x * lx, fy = g1y * ly, fz = g1z * lz;
                    // gH1 and gH2 are shared by all lanes and overwritten for each direction, so
                    // the product matrix has to be assembled before the next lane starts.
                    for (int c = 1; c <= n1; ++c)
                        for (int q = 1; q <= n1; ++q)
                            gH1(q, c) = gZfs1(q, c) + hs * (fx * o.OPX1(q, c) + fy * o.OPY1(q, c) +
                                                           fz * o.OPZ1(q, c));
                    // (G2ᵀ·l)(a)
                    const real u1 = g2(1, 1) * lx + g2(2, 1) * ly + g2(3, 1) * lz;
                    const real u2 = g2(1, 2) * lx + g2(2, 2) * ly + g2(3, 2) * lz;
                    const real u3 = g2(1, 3) * lx + g2(2, 3) * ly + g2(3, 3) * lz;
                    for (int c = 1; c <= n2; ++c)
                        for (int q = 1; q <= n2; ++q)
                            gH2(q, c) = gZfs2(q, c) + hs * (u1 * o.OPX2(q, c) + u2 * o.OPY2(q, c) +
                                                           u3 * o.OPZ2(q, c));
                    for (int lq = 1; lq <= n2; ++lq)
                        for (int mq = 1; mq <= n1; ++mq) {
                            // One-based form of the product index, spin 1 fastest: n1 = 6, lq = 2,
                            // mq = 3 gives q = 9.
                            const int q = (lq - 1) * n1 + mq;
                            for (int lp = lq; lp <= n2; ++lp)
                                for (int mp = 1; mp <= n1; ++mp) {
                                    const int p = (lp - 1) * n1 + mp;
                                    // Only the lower triangle is stored, the matrix being
                                    // Hermitian. Starting lp at lq drops the blocks above the
                                    // diagonal, and this test drops the upper part of the diagonal
                                    // blocks: n1 = 2, lp = lq = 1, mq = 2, mp = 1 gives p = 1 < q
                                    // = 2.
                                    if (p < q) continue;
                                    // The terms of each single spin are paired with the other
                                    // spin's identity, while the exchange terms multiply matching
                                    // components of both spins.
                                    const cplx v = gH1(mp, mq) * o.ONE2(lp, lq) +
                                                   o.ONE1(mp, mq) * gH2(lp, lq) +
                                                   jx * o.OPX1(mp, mq) * o.OPX2(lp, lq) +
                                                   jy * o.OPY1(mp, mq) * o.OPY2(lp, lq) +
                                                   jz * o.OPZ1(mp, mq) * o.OPZ2(lp, lq);
                                    ar(p, q) = v.real();
                                    ai(p, q) = v.imag();
                                }
                        }
                    par[lane] = ar.data();
                    pai[lane] = ai.data();
                    pw[lane] = wk->lW[lane].data();
                    pzr[lane] = wk->lZR[lane].data();
                    pzi[lane] = wk->lZI[lane].data();
                }
                int4 ierr[kXchLanes];
                XCHN(nl, kLd, n12, par, pai, pw, pzr, pzi, ierr);
                // Direction by direction, as far as the first failure.
                for (int lane = 0; lane < nl; ++lane) {
                    const int dd = d0 + lane;
                    for (int i = 1; i <= n12; ++i) el.E(i, dd, k) = wk->lW[lane](i);
                    // A failure ends the whole evaluation, where ULOGL1 warns and goes on. The
                    // levels of the failing direction are already in ELSTAT, but its spin values
                    // and this spectrum's populations and averages are not formed.
                    if (ierr[lane] != 0) {
                        physMessage("On return from CH, ierr .ne. 0");
                        IERR = St::kFitLimit702;
                        return;
                    }
                    // These point at the solver's vectors and are moved to the refined copy when
                    // levels coincide, so the spin values below come from whichever set applies.
                    const real* zr = pzr[lane];
                    const real* zi = pzi[lane];
                    if (levelsCoincide(n12, &el.E(1, dd, k))) {
                        // Levels too close to be split by the field: the
                        // solver's own values for the averages; per state,
                        // the states a vanishing field along the direction picks.
                        if (wk->picked.empty()) {
                            wk->picked.assign(size_t(nor), char(0));
                            for (auto& v : wk->own) v.assign(size_t(nor) * kLd, 0.0f);
                        }
                        const size_t at = size_t(dd - 1) * kLd;
                        wk->picked[size_t(dd - 1)] = 1;
                        // The own values must be taken before the states are picked. The layout is
                        // shared, so it is filled again afterwards from the vectors finally
                        // chosen.
                        exsuLay(np, kLd, zr, zi, n12, lay);
                        for (int c = 0; c < 6; ++c) exsuApplyLaid(terms[c], lay, &wk->own[c][at]);
                        wk->pR = wk->lZR[lane];
                        wk->pI = wk->lZI[lane];
                        // The operators are built with the true field h, even when the solver was
                        // given none because the field was below its rounding.
                        fieldOperator(dd, double(h), wk->zee, wk->ham);
                        const double a1 = double(s1v), a2 = double(n2 - 1) / 2.0;
                        auto A = [](real v) { return std::fabs(double(v)); };
                        // Size estimate of the whole Hamiltonian, summed from the zero-field terms
                        // of both spins, the exchange and the Zeeman energy.
                        const double scale =
                            A(d1) * (1.0 + A(ed1)) * a1 * (a1 + 1.0) + A(d2) * (1.0 + A(ed2)) * a2 * (a2 + 1.0) +
                            (A(jx) + A(jy) + A(jz)) * a1 * a2 +
                            A(h) * ((A(g1x) + A(g1y) + A(g1z)) * a1 + (A(P(8)) + A(P(9)) + A(P(10))) * a2);
                        // V carries no sign of the field, so a negative h is signalled separately.
                        // Real and imaginary parts lie in two arrays with element stride 1, while
                        // ULOGL1 passes interleaved complex values with stride 2.
                        pickFieldStates(n12, &el.E(1, dd, k), wk->ham, scale, wk->zee, h < 0.0f,
                                        StateVecs{wk->pR.data(), wk->pI.data(), kLd, 1});
                        zr = wk->pR.data();
                        zi = wk->pI.data();
                    }
                    // The vectors laid out once for the six operators.
                    exsuLay(np, kLd, zr, zi, n12, lay);
                    exsuApplyLaid(terms[0], lay, &el.SX1(1, dd, k));
                    exsuApplyLaid(terms[1], lay, &el.SY1(1, dd, k));
                    exsuApplyLaid(terms[2], lay, &el.SZ1(1, dd, k));
                    exsuApplyLaid(terms[3], lay, &el.SX2(1, dd, k));
                    exsuApplyLaid(terms[4], lay, &el.SY2(1, dd, k));
                    exsuApplyLaid(terms[5], lay, &el.SZ2(1, dd, k));
                }
            }
        }
        for (int dd = 1; dd <= nor; ++dd) {
            // Populations are formed for copied levels too, because two spectra at the same field
            // may differ in temperature.
            BOPOP(kLd, n12, t, &el.E(1, dd, k), &el.WPOP(1, dd, k));
            const bool own = !wk->picked.empty() && wk->picked[size_t(dd - 1)] != 0;
            const size_t at = size_t(dd - 1) * kLd;
            const real* sv[6] = {&el.SX1(1, dd, k), &el.SY1(1, dd, k), &el.SZ1(1, dd, k),
                                 &el.SX2(1, dd, k), &el.SY2(1, dd, k), &el.SZ2(1, dd, k)};
            if (own)
                for (int c = 0; c < 6; ++c) sv[c] = &wk->own[c][at];
            real a[6] = {0, 0, 0, 0, 0, 0};
            for (int i = 1; i <= n12; ++i) {
                const real p = el.WPOP(i, dd, k);
                // Each average is the sum of population times spin value: populations 0.75 and
                // 0.25 with values -0.5 and 0.5 give -0.25.
                a[0] += p * sv[0][i - 1];
                a[1] += p * sv[1][i - 1];
                a[2] += p * sv[2][i - 1];
                a[3] += p * sv[3][i - 1];
                a[4] += p * sv[4][i - 1];
                a[5] += p * sv[5][i - 1];
            }
            el.FX1(dd, k) = a[0];
            el.FY1(dd, k) = a[1];
            el.FZ1(dd, k) = a[2];
            el.FX2(dd, k) = a[3];
            el.FY2(dd, k) = a[4];
            el.FZ2(dd, k) = a[5];
        }
        // Updated after copied spectra as well, so the next comparison is with the direct
        // neighbour, whose slot k - 1 is the one copied from.
        bprev = b;
        havePrev = true;
    }
}
