#include "physics/ulogl1.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physics/bopop.h"
#include "physics/elstat.h"
#include "physics/fieldpick.h"
#include "physics/origrd.h"
#include "physics/physmsg.h"
#include "physics/spinop.h"
#include "physics/xch.h"
#include "physics/xchn.h"
#include "runtime/lapack.h"
#include "runtime/status.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

namespace {
constexpr int kLd = kMaxSt1;
// Work space of one evaluation.
struct Work {
    Spin1Mat gH, gZ;                          // Hamiltonian, eigenvectors
    Spin1Mat dZfs;                            // D times the zero-field part
    Arr1<cplx, 3 * kLd> gWork;  // CHEEVX work arrays
    Arr1<real, 7 * kLd> gRWork;
    Arr1<int, 5 * kLd> gIWork, gIFail;
    // XCH on kXchLanes directions at once: the parts of each direction's H
    // and Z.  Lane 0's ZI carries what the last direction left (as the one
    // work array of a loop over the directions would).
    Arr2<real, kLd, kLd> lAR[kXchLanes], lAI[kXchLanes], lZR[kXchLanes], lZI[kXchLanes];
    // Directions whose levels coincide: the solver's own spin values, from
    // which the thermal averages are taken (a sum over a level does not
    // depend on its basis), kept apart from the per-state values of the
    // states the field picks.  Filled only when such a direction occurs.
    std::vector<char> picked;
    std::vector<real> ownX, ownY, ownZ;  // state i of direction d at (d - 1)·kLd + i - 1
    // In double for the refinement: spin matrices, D times the zero-field
    // part, and a direction's Zeeman operator and Hamiltonian.
    std::vector<std::complex<double>> sx, sy, sz, zfs, zee, ham;
};
}  // namespace

void ULOGL1(int4& IERR) {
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
    Work wk;
    Spin1Mat &gH = wk.gH, &gZ = wk.gZ;
    auto& gWork = wk.gWork;
    auto& gRWork = wk.gRWork;
    auto &gIWork = wk.gIWork, &gIFail = wk.gIFail;
    // The operators' non-zero elements, listed once for every direction.
    std::vector<ExsTerm> tx, ty, tz;
    exs1Terms(o.OPX1.data(), n, kLd, tx);
    exs1Terms(o.OPY1.data(), n, kLd, ty);
    exs1Terms(o.OPZ1.data(), n, kLd, tz);
    // D times the zero-field part, the same for every direction.
    for (int cc = 1; cc <= n; ++cc)
        for (int r = 1; r <= n; ++r) {
            cplx zfs = o.OPZZ1(r, cc) + ed * (o.OPXX1(r, cc) - o.OPYY1(r, cc));
            if (r == cc) zfs -= c;
            wk.dZfs(r, cc) = d * zfs;
        }
    // The size of the field-free matrix the solvers see (its largest element).
    double zfsSize = 0.0;
    for (int cc = 1; cc <= n; ++cc)
        for (int r = 1; r <= n; ++r) zfsSize = std::max(zfsSize, double(std::abs(wk.dZfs(r, cc))));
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
            // The field the solvers see: none where it is below their rounding.
            const real hs = solverField(
                h, std::fabs(double(h)) * (std::fabs(double(gx)) + std::fabs(double(gy)) + std::fabs(double(gz))) * double(s),
                zfsSize);
            if (!wk.picked.empty()) std::fill(wk.picked.begin(), wk.picked.end(), char(0));
            // Per-state spin values of direction dd from the vectors in gZ.
            // Where levels coincide (fields too weak to split them), the
            // solver's own values are kept for the thermal averages and the
            // per-state values are those of the states a vanishing field
            // along the direction picks.
            auto spinValues = [&](int dd) {
                real* w = &el.E(1, dd, k);
                if (levelsCoincide(n, w)) {
                    if (wk.picked.empty()) {
                        wk.picked.assign(size_t(nor), char(0));
                        wk.ownX.assign(size_t(nor) * kLd, 0.0f);
                        wk.ownY.assign(size_t(nor) * kLd, 0.0f);
                        wk.ownZ.assign(size_t(nor) * kLd, 0.0f);
                    }
                    const size_t at = size_t(dd - 1) * kLd;
                    wk.picked[size_t(dd - 1)] = 1;
                    exs1Apply(tx, gZ.data(), n, kLd, &wk.ownX[at]);
                    exs1Apply(ty, gZ.data(), n, kLd, &wk.ownY[at]);
                    exs1Apply(tz, gZ.data(), n, kLd, &wk.ownZ[at]);
                    if (wk.zfs.empty()) {
                        // Built once per evaluation, when first needed.
                        spinMatricesD(n, wk.sx, wk.sy, wk.sz);
                        const size_t nn = size_t(n) * size_t(n);
                        wk.zfs.assign(nn, {});
                        const double dd0 = double(d), ed0 = double(ed), cc0 = double(s) * (double(s) + 1.0) / 3.0;
                        for (int j = 0; j < n; ++j)
                            for (int i = 0; i < n; ++i) {
                                std::complex<double> zz = 0.0, xx = 0.0, yy = 0.0;
                                for (int q = 0; q < n; ++q) {
                                    zz += wk.sz[size_t(q) * n + i] * wk.sz[size_t(j) * n + q];
                                    xx += wk.sx[size_t(q) * n + i] * wk.sx[size_t(j) * n + q];
                                    yy += wk.sy[size_t(q) * n + i] * wk.sy[size_t(j) * n + q];
                                }
                                std::complex<double> v = zz + ed0 * (xx - yy);
                                if (i == j) v -= cc0;
                                wk.zfs[size_t(j) * n + i] = dd0 * v;
                            }
                    }
                    const double fx = double(gx) * double(g.DX(dd)),
                                 fy = double(gy) * double(g.DY(dd)),
                                 fz = double(gz) * double(g.DZ(dd));
                    const size_t nn = size_t(n) * size_t(n);
                    wk.zee.resize(nn);
                    wk.ham.resize(nn);
                    for (size_t q = 0; q < nn; ++q) {
                        wk.zee[q] = fx * wk.sx[q] + fy * wk.sy[q] + fz * wk.sz[q];
                        wk.ham[q] = wk.zfs[q] + double(h) * wk.zee[q];
                    }
                    real* re = reinterpret_cast<real*>(gZ.data());
                    const double sd = double(s),
                                 scale = std::fabs(double(d)) * (1.0 + std::fabs(double(ed))) * sd * (sd + 1.0) +
                                         std::fabs(double(h)) * (std::fabs(double(gx)) + std::fabs(double(gy)) + std::fabs(double(gz))) * sd;
                    pickFieldStates(n, w, wk.ham, scale, wk.zee, h < 0.0f, StateVecs{re, re + 1, 2 * kLd, 2});
                }
                exs1Apply(tx, gZ.data(), n, kLd, &el.SX1(1, dd, k));
                exs1Apply(ty, gZ.data(), n, kLd, &el.SY1(1, dd, k));
                exs1Apply(tz, gZ.data(), n, kLd, &el.SZ1(1, dd, k));
            };
            if (SWITCH.DIAG != 2) {
                // XCH on kXchLanes directions at once (the same bits as one at a time).
                for (int d0 = 1; d0 <= nor; d0 += kXchLanes) {
                    const int nl = nor - d0 + 1 < kXchLanes ? nor - d0 + 1 : kXchLanes;
                    real *par[kXchLanes], *pai[kXchLanes], *pw[kXchLanes], *pzr[kXchLanes],
                        *pzi[kXchLanes];
                    for (int q = 0; q < nl; ++q) {
                        const int dd = d0 + q;
                        const real fx = gx * g.DX(dd), fy = gy * g.DY(dd), fz = gz * g.DZ(dd);
                        for (int cc = 1; cc <= n; ++cc)
                            for (int r = 1; r <= n; ++r) {
                                const cplx zee =
                                    fx * o.OPX1(r, cc) + fy * o.OPY1(r, cc) + fz * o.OPZ1(r, cc);
                                const cplx hv = hs * zee + wk.dZfs(r, cc);
                                wk.lAR[q](r, cc) = hv.real();
                                wk.lAI[q](r, cc) = hv.imag();
                            }
                        par[q] = wk.lAR[q].data();
                        pai[q] = wk.lAI[q].data();
                        pw[q] = &el.E(1, dd, k);
                        pzr[q] = wk.lZR[q].data();
                        pzi[q] = wk.lZI[q].data();
                    }
                    int4 ierr[kXchLanes];
                    XCHN(nl, kLd, n, par, pai, pw, pzr, pzi, ierr);
                    for (int q = 0; q < nl; ++q) {
                        const int dd = d0 + q;
                        if (ierr[q] != 0) physMessageOnce("WARNING: Nonzero error code from CH!");
                        for (int cc = 1; cc <= n; ++cc)
                            for (int r = 1; r <= n; ++r)
                                gZ(r, cc) = cplx(wk.lZR[q](r, cc), wk.lZI[q](r, cc));
                        spinValues(dd);
                    }
                    if (nl > 1) wk.lZI[0] = wk.lZI[nl - 1];
                }
            }
            for (int dd = 1; dd <= nor && SWITCH.DIAG == 2; ++dd) {
                // LAPACK's CHEEVX one direction at a time.
                const real fx = gx * g.DX(dd), fy = gy * g.DY(dd), fz = gz * g.DZ(dd);
                for (int cc = 1; cc <= n; ++cc)
                    for (int r = 1; r <= n; ++r) {
                        const cplx zee =
                            fx * o.OPX1(r, cc) + fy * o.OPY1(r, cc) + fz * o.OPZ1(r, cc);
                        gH(r, cc) = hs * zee + wk.dZfs(r, cc);
                    }
                real* w = &el.E(1, dd, k);
                int m = 0, info = 0;
                CHEEVX('V', 'A', 'L', n, gH.data(), kLd, 0.0f, 0.0f, 0, 0, 0.0f, m, w, gZ.data(),
                       kLd, gWork.data(), 30, gRWork.data(), gIWork.data(), gIFail.data(), info);
                spinValues(dd);
            }
        }
        for (int dd = 1; dd <= nor; ++dd) {
            BOPOP(kLd, n, t, &el.E(1, dd, k), &el.WPOP(1, dd, k));
            const bool own = !wk.picked.empty() && wk.picked[size_t(dd - 1)] != 0;
            const size_t at = size_t(dd - 1) * kLd;
            const real* sx = own ? &wk.ownX[at] : &el.SX1(1, dd, k);
            const real* sy = own ? &wk.ownY[at] : &el.SY1(1, dd, k);
            const real* sz = own ? &wk.ownZ[at] : &el.SZ1(1, dd, k);
            real ax = 0.0f, ay = 0.0f, az = 0.0f;
            for (int i = 1; i <= n; ++i) {
                const real p = el.WPOP(i, dd, k);
                ax += p * sx[i - 1];
                ay += p * sy[i - 1];
                az += p * sz[i - 1];
            }
            el.FX1(dd, k) = ax;
            el.FY1(dd, k) = ay;
            el.FZ1(dd, k) = az;
        }
        bprev = b;
        havePrev = true;
    }
}
