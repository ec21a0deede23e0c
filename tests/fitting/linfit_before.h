#pragma once
// The linear sub-fit as it was before its channel loops were rewritten for
// speed (basis, packing, normal sums, model and chi-squared): the same
// routines word for word in a namespace of their own, with their own work
// areas, so that a test can run both on the same tables and require the
// same bits.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/fittab.h"
#include "blocks/partab.h"
#include "blocks/shellblk.h"
#include "fitting/cnstrn.h"
#include "fitting/linfit.h"
#include "fitting/store.h"
#include "runtime/jacobi.h"

namespace linfit_before {
namespace {
// Work areas of the sub-fit: scratch of one call (static for their size).
ChanTab gFixed;
BasisTab gBasis;
BasisPack gBasPck;
PackVec gYPack;
ChanTab gWork;
Arr1<real, kLinCols> gSol;

// The least-squares solve of the weighted design.  The weighted normal
// matrix G = A'A and A'y are summed in double precision (float data can
// neither overflow nor lose the float digits there), G is diagonalised by
// the shared cyclic Jacobi routine (runtime/jacobi.h), and the solution is
// the sum over the eigen-directions v of v (v'A'y) / lambda.  The
// eigenvalues of G are the squared singular values of A, so dropping the
// directions with lambda <= 1e-8 lambda_max is the SVD's relative cut of
// 1e-4 on the singular values, and gives the same minimum-norm solution
// when columns are zero, equal or nearly dependent, or rows are fewer than
// columns; the rounding of the double sums lies far below that of a float
// SVD for every condition the cut keeps.
// Each column is summed only over the rows from its first to its last
// nonzero value (the rows are cut into runs where the same columns are
// live): a spectrum's baseline is zero on the other spectra, so the work
// grows with the rows times the columns live on them, not the rows times all
// columns.  A product skipped is an exact zero, so the sums are those over
// every row.  COLS(c) is the BASPCK column of design column c.  False (and
// SOL untouched) when a sum is not finite.
bool solveLinear(int m, int ncol, const int* cols, real* sol) {
    constexpr int kN = kLinCols;
    double g[kN][kN] = {}, r[kN] = {};
    int first[kN], last[kN];
    int cuts[2 * kN + 2], ncut = 0;
    cuts[ncut++] = 1;
    cuts[ncut++] = m + 1;
    for (int c = 0; c < ncol; ++c) {
        const real* col = &gBasPck(1, cols[c]);
        int f = 1, l = m;
        while (f <= m && col[f - 1] == 0.0f) ++f;
        while (l >= f && col[l - 1] == 0.0f) --l;
        first[c] = f;
        last[c] = l;
        if (f <= l) {
            cuts[ncut++] = f;
            cuts[ncut++] = l + 1;
        }
    }
    std::sort(cuts, cuts + ncut);
    ncut = int(std::unique(cuts, cuts + ncut) - cuts);
    for (int k = 0; k + 1 < ncut; ++k) {
        const int p0 = cuts[k], p1 = cuts[k + 1];  // rows p0 .. p1 - 1
        int live[kN], nl = 0;
        for (int c = 0; c < ncol; ++c)
            if (first[c] <= p0 && last[c] >= p1 - 1) live[nl++] = c;
        if (nl == 0) continue;
        const real* colp[kN];
        for (int q = 0; q < nl; ++q) colp[q] = &gBasPck(1, cols[live[q]]) - 1;
        double gl[kN][kN] = {}, rl[kN] = {};
        for (int q = 0; q < nl; ++q) {
            rl[q] = r[live[q]];
            for (int t = 0; t <= q; ++t) gl[q][t] = g[live[q]][live[t]];
        }
        double a[kN];
        for (int p = p0; p < p1; ++p) {
            const real s = FITTAB.PACKSG(p);
            const double w = s <= 0.0f ? 1.0 : 1.0 / double(s);
            for (int q = 0; q < nl; ++q) a[q] = double(colp[q][p]) * w;
            const double y = double(gYPack(p)) * w;
            for (int q = 0; q < nl; ++q) {
                rl[q] += a[q] * y;
                for (int t = 0; t <= q; ++t) gl[q][t] += a[q] * a[t];
            }
        }
        for (int q = 0; q < nl; ++q) {
            r[live[q]] = rl[q];
            for (int t = 0; t <= q; ++t) g[live[q]][live[t]] = gl[q][t];
        }
    }
    for (int c = 0; c < ncol; ++c) {
        if (!std::isfinite(r[c])) return false;
        for (int d = 0; d <= c; ++d) {
            if (!std::isfinite(g[c][d])) return false;
            g[d][c] = g[c][d];
        }
    }
    // The eigen-directions by the shared Jacobi routine: eigenvalue e at
    // gv[e·n + e], component k of its vector at vv[k·n + e].  The buffers
    // are kept between calls (no allocation per evaluation), as the other
    // work areas of the sub-fit.
    static std::vector<double> gv, vv;
    const std::size_t n = std::size_t(ncol);
    gv.resize(n * n);
    for (int c = 0; c < ncol; ++c)
        for (int d = 0; d < ncol; ++d) gv[std::size_t(c) * n + std::size_t(d)] = g[c][d];
    jacobiSymmetric(ncol, gv, vv);
    auto lam = [&](int e) { return gv[std::size_t(e) * n + std::size_t(e)]; };
    auto vec = [&](int k, int e) { return vv[std::size_t(k) * n + std::size_t(e)]; };
    double lmax = 0.0;
    for (int c = 0; c < ncol; ++c) lmax = std::max(lmax, lam(c));
    double x[kN] = {};
    for (int e = 0; e < ncol; ++e) {
        const double l = lam(e);
        if (!(l > 1.0e-8 * lmax) || !(l > 0.0)) continue;  // a singular value at or below the cut
        double proj = 0.0;
        for (int k = 0; k < ncol; ++k) proj += vec(k, e) * r[k];
        const double f = proj / l;
        for (int k = 0; k < ncol; ++k) x[k] += f * vec(k, e);
    }
    for (int c = 0; c < ncol; ++c) {
        if (!std::isfinite(x[c])) return false;
        sol[c] = real(x[c]);
    }
    return true;
}
}  // namespace

inline void MSKAPP(FView1<const int4> NCH, FView2<const real> SRC, FView2<const bool> MASK,
            FView1<real> DST, int4& M) {
    M = 0;
    const int ntab = FITTAB.NTAB < NCH.size() ? FITTAB.NTAB : NCH.size();
    for (int k = 1; k <= ntab && k <= SRC.cols() && k <= MASK.cols(); ++k) {
        int n = NCH(k);
        if (n < 0) n = 0;
        if (n > SRC.ld()) n = SRC.ld();
        if (n > MASK.ld()) n = MASK.ld();
        for (int i = 1; i <= n; ++i) {
            if (!MASK(i, k)) continue;
            if (M == DST.size()) return;
            ++M;
            DST(M) = SRC(i, k);
        }
    }
}

inline void CALBAS(const ChanCounts& NCH, const ChanTab& DATA, const SiteTab& SUBS, PackVec& YPACK,
            BasisTab& BASIS, BasisPack& BASPCK, ChanTab& FIXED) {
    const int ntab = fitTabCount(), nsub = fitSiteCount();
    const int nafree = OPTVEC(4).NFREE;
    const int ncol = std::min(kLinCols, nafree + OPTVEC(5).NFREE);
    auto nch = [&](int k) { return std::clamp(int(NCH(k)), 0, kMaxChan); };
    for (int c = 1; c <= ncol; ++c)
        for (int k = 1; k <= ntab; ++k)
            for (int ch = 1; ch <= nch(k); ++ch) BASIS(ch, k, c) = 0.0f;
    FIXED.fill(0.0f);
    for (int k = 1; k <= ntab; ++k)
        for (int ch = 1; ch <= nch(k); ++ch) gWork(ch, k) = DATA(ch, k);

    ParTable<1, kMaxTab>& bl = PARTAB.BASPAR;
    ParTable<1, kMaxSites>& af = PARTAB.AFRPAR;
    for (int k = 1; k <= ntab; ++k) {
        real v = 0.0f;
        bool fixedPart = false;
        if (bl.KON(1, k) == 0) {
            v = bl.VAL(1, k);
            fixedPart = true;
        } else if (bl.IDX(1, k) < 0) {
            const int c = -bl.IDX(1, k);
            v = bl.VAL(codeRow(c), codeCol(c));
            fixedPart = true;
        }
        if (!fixedPart) continue;
        for (int ch = 1; ch <= nch(k); ++ch) {
            FIXED(ch, k) += v;
            gWork(ch, k) -= v;
        }
    }
    for (int s = 1; s <= nsub; ++s) {
        real v = 0.0f;
        bool fixedPart = false;
        if (af.KON(1, s) == 0) {
            v = af.VAL(1, s);
            fixedPart = true;
        } else if (af.IDX(1, s) < 0) {
            const int c = -af.IDX(1, s);
            v = af.VAL(codeRow(c), codeCol(c));
            fixedPart = true;
        }
        if (!fixedPart) continue;
        for (int k = 1; k <= ntab; ++k)
            for (int ch = 1; ch <= nch(k); ++ch) {
                const real t = v * SUBS(ch, k, s);
                FIXED(ch, k) += t;
                gWork(ch, k) -= t;
            }
    }
    for (int k = 1; k <= ntab; ++k) {
        const int idx = bl.IDX(1, k);
        if (idx <= 0 || nafree + idx > kLinCols) continue;
        const int c = nafree + idx;
        const real w = bl.SCALE(1, k);  // the value is coefficient x own scale, as CNSAPP has it
        for (int kk = 1; kk <= ntab; ++kk)
            for (int ch = 1; ch <= nch(kk); ++ch)
                BASIS(ch, kk, c) += w * BLNBAS.BAS((kk - 1) * kMaxChan + ch, k);
    }
    for (int s = 1; s <= nsub; ++s) {
        const int c = af.IDX(1, s);
        if (c <= 0 || c > kLinCols) continue;
        const real w = af.SCALE(1, s);  // the value is coefficient x own scale, as CNSAPP has it
        for (int k = 1; k <= ntab; ++k)
            for (int ch = 1; ch <= nch(k); ++ch) BASIS(ch, k, c) += w * SUBS(ch, k, s);
    }
    const FView2<const bool> mask(FITTAB.TMASK.data(), kMaxChan, kMaxTab);
    int4 m = 0;
    for (int c = 1; c <= ncol; ++c)
        linfit_before::MSKAPP(NCH, FView2<const real>(BASIS.col(1, c), kMaxChan, kMaxTab), mask,
               FView1<real>(BASPCK.col(c), kMaxPts), m);
    linfit_before::MSKAPP(NCH, FView2<const real>(gWork.data(), kMaxChan, kMaxTab), mask, YPACK, m);
    FITTAB.NPTS = m;
}

inline void CALXI2(int NA, FView1<const real> A, int NB, FView1<const real> B, const ChanTab& FIXED,
            const BasisTab& BASIS, const ChanTab& SIGMA, ChanTab& TOTAL, real& CHI2) {
    const int ntab = fitTabCount();
    CHI2 = 0.0f;
    for (int k = 1; k <= ntab; ++k) {
        const int nch = fitChannels(k);
        for (int ch = 1; ch <= nch; ++ch) {
            real sum = 0.0f;
            for (int i = 1; i <= NA; ++i) sum += A(i) * BASIS(ch, k, i);
            for (int j = 1; j <= NB; ++j) sum += B(j) * BASIS(ch, k, NA + j);
            TOTAL(ch, k) = sum + FIXED(ch, k);
            if (!FITTAB.TMASK(ch, k)) continue;
            const real d = FITTAB.TDATA(ch, k) - TOTAL(ch, k);
            const real s = SIGMA(ch, k);
            CHI2 += s <= 0.0f ? d * d : (d / s) * (d / s);
        }
    }
    cnsappClass(4, A, NA);
    cnsappClass(5, B, NB);
}


inline void LINFIT(int NA, FView1<real> A, int NB, FView1<real> B, const ChanCounts& NCH,
            const ChanTab& DATA, const SiteTab& SUBS, const ChanTab& SIGMA, BasisFn BASFUN,
            real& CHI2, ChanTab& TOTAL) {
    NA = std::clamp(NA, 0, kMaxSites);
    NB = std::clamp(NB, 0, kMaxTab);
    BASFUN(NCH, DATA, SUBS, gYPack, gBasis, gBasPck, gFixed);
    const int m = FITTAB.NPTS;
    for (int i = 1; i <= NA; ++i) A(i) = 0.0f;
    for (int j = 1; j <= NB; ++j) B(j) = 0.0f;
    bool finite = true;
    // A sigma that is not a number spoils every sum (its row's y·w is NaN).
    for (int p = 1; p <= m && finite; ++p) {
        finite = std::isfinite(gYPack(p)) && !std::isnan(FITTAB.PACKSG(p));
        for (int c = 1; c <= NA + NB && finite; ++c) finite = std::isfinite(gBasPck(p, c));
    }
    if (NA + NB > 0 && m > 0 && finite) {
        Arr1<int, kMaxSites> map;
        for (int i = 1; i <= NA; ++i) map(i) = i;
        int active = NA;
        for (;;) {
            const int ncol = active + NB;
            if (ncol == 0) break;  // every coefficient stays 0
            // Column c of the solve is BASPCK column cols[c - 1].
            int cols[kLinCols] = {};
            for (int i = 1; i <= NA; ++i)
                if (map(i) != 0) cols[map(i) - 1] = i;
            for (int j = 1; j <= NB; ++j) cols[active + j - 1] = NA + j;
            real x[kLinCols] = {};
            if (!solveLinear(m, ncol, cols, x)) break;  // every coefficient stays 0
            for (int c = 1; c <= ncol; ++c) gSol(c) = x[c - 1];
            if (!SWITCH.NNEGAREAS) {
                for (int i = 1; i <= NA; ++i) A(i) = gSol(i);
                for (int j = 1; j <= NB; ++j) B(j) = gSol(NA + j);
                break;
            }
            int d = 0;
            for (int i = 1; i <= NA; ++i) {
                if (map(i) == 0) continue;
                if (gSol(map(i)) < 0.0f) {
                    map(i) = 0;
                    ++d;
                } else {
                    map(i) -= d;
                }
            }
            // map now points at the columns of the next solve; the solution of
            // this one is still in gSol under the old numbering.
            if (d == 0) {
                for (int i = 1; i <= NA; ++i) A(i) = map(i) == 0 ? 0.0f : gSol(map(i));
                for (int j = 1; j <= NB; ++j) B(j) = gSol(active + j);
                break;
            }
            active -= d;
        }
    }
    const FView1<const real> a(A.data(), A.size()), b(B.data(), B.size());
    linfit_before::CALXI2(NA, a, NB, b, gFixed, gBasis, SIGMA, TOTAL, CHI2);
    STORE(4, NA, a);
    STORE(5, NB, b);
}

}  // namespace linfit_before
