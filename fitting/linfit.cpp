#include "fitting/linfit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fitting/cnstrn.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "fitting/store.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"
#include "runtime/jacobi.h"

namespace {
// Work areas of the sub-fit: scratch of one call (static for their size).
ChanTab gFixed;
BasisTab gBasis;
BasisPack gBasPck;
PackVec gYPack;
ChanTab gWork;
Arr1<real, kLinCols> gSol;

// The weight 1/sigma of each packed row (a sigma at or below zero weighs 1),
// kept while the packed sigmas keep their bits, and the weighted data, made
// once per solve: read by every run of rows.
Arr1<double, kMaxPts> gRowW, gRowY;

// The sums of one run of rows p0 .. p1 - 1 over its NL live columns COLP
// (1-based row pointers): each sum takes its products in the order of the
// rows, so every NL gives the sums of the general loop below.
template <int NL>
void sumRun(int p0, int p1, const real* const* colp, double (*gl)[kLinCols], double* rl) {
    double gs[NL][NL] = {}, rs[NL] = {};
    for (int q = 0; q < NL; ++q) {
        rs[q] = rl[q];
        for (int t = 0; t <= q; ++t) gs[q][t] = gl[q][t];
    }
    const real* cp[NL];
    for (int q = 0; q < NL; ++q) cp[q] = colp[q];
    for (int p = p0; p < p1; ++p) {
        const double w = gRowW(p), y = gRowY(p);
        double a[NL];
        for (int q = 0; q < NL; ++q) a[q] = double(cp[q][p]) * w;
        for (int q = 0; q < NL; ++q) {
            rs[q] += a[q] * y;
            for (int t = 0; t <= q; ++t) gs[q][t] += a[q] * a[t];
        }
    }
    for (int q = 0; q < NL; ++q) {
        rl[q] = rs[q];
        for (int t = 0; t <= q; ++t) gl[q][t] = gs[q][t];
    }
}

void sumRunAny(int nl, int p0, int p1, const real* const* colp, double (*gl)[kLinCols],
               double* rl) {
    double a[kLinCols];
    for (int p = p0; p < p1; ++p) {
        const double w = gRowW(p), y = gRowY(p);
        for (int q = 0; q < nl; ++q) a[q] = double(colp[q][p]) * w;
        for (int q = 0; q < nl; ++q) {
            rl[q] += a[q] * y;
            for (int t = 0; t <= q; ++t) gl[q][t] += a[q] * a[t];
        }
    }
}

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
// The cut on lambda / lambda_max: kEigenCut, or kFineEigenCut while the
// end check's descent past a cut's jump runs (linfitFineCut).  What the
// solves met near the cut is kept for that check (linfitNearCut).
constexpr double kEigenCut = 1.0e-8;
constexpr double kFineEigenCut = 1.0e-12;
double gEigenCut = kEigenCut;
bool gDroppedNear = false;  // a solve dropped a direction the fine cut keeps
bool solveLinear(int m, int ncol, const int* cols, real* sol) {
    constexpr int kN = kLinCols;
    double g[kN][kN], r[kN];
    for (int c = 0; c < ncol; ++c) {
        r[c] = 0.0;
        for (int d = 0; d < ncol; ++d) g[c][d] = 0.0;
    }
    // The weights depend on the packed sigmas alone: made again only when
    // their bits differ from those they were made from.
    static PackVec wFor;  // the sigmas gRowW was made from (its first wRows)
    static int wRows = -1;
    const real* const sg = FITTAB.PACKSG.data();
    if (wRows != m || std::memcmp(wFor.data(), sg, sizeof(real) * std::size_t(m)) != 0) {
        for (int p = 1; p <= m; ++p) {
            const real s = FITTAB.PACKSG(p);
            gRowW(p) = s <= 0.0f ? 1.0 : 1.0 / double(s);
        }
        std::copy_n(sg, m, wFor.data());
        wRows = m;
    }
    for (int p = 1; p <= m; ++p) gRowY(p) = double(gYPack(p)) * gRowW(p);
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
        double gl[kN][kN], rl[kN];
        for (int q = 0; q < nl; ++q) {
            rl[q] = r[live[q]];
            for (int t = 0; t <= q; ++t) gl[q][t] = g[live[q]][live[t]];
        }
        switch (nl) {
            case 1:
                sumRun<1>(p0, p1, colp, gl, rl);
                break;
            case 2:
                sumRun<2>(p0, p1, colp, gl, rl);
                break;
            case 3:
                sumRun<3>(p0, p1, colp, gl, rl);
                break;
            case 4:
                sumRun<4>(p0, p1, colp, gl, rl);
                break;
            default:
                sumRunAny(nl, p0, p1, colp, gl, rl);
                break;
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
        if (!(l > gEigenCut * lmax) || !(l > 0.0)) {  // a singular value at or below the cut
            if (l > kFineEigenCut * lmax) gDroppedNear = true;
            continue;
        }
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

void linfitFineCut(bool on) { gEigenCut = on ? kFineEigenCut : kEigenCut; }
bool linfitNearCut(bool reset) {
    const bool was = gDroppedNear;
    if (reset) gDroppedNear = false;
    return was;
}

namespace {
// Whether the N values at V are all finite / any is not a number, by their
// bits (exponent all ones: infinite or not a number; with a nonzero
// fraction: not a number), a pass the compiler can run several values at a
// time.
bool allFinite(const real* v, int n) {
    std::uint32_t bad = 0;
    for (int i = 0; i < n; ++i) {
        std::uint32_t b;
        std::memcpy(&b, v + i, sizeof b);
        bad |= std::uint32_t((b & 0x7f800000u) == 0x7f800000u);
    }
    return bad == 0;
}
bool anyNan(const real* v, int n) {
    std::uint32_t bad = 0;
    for (int i = 0; i < n; ++i) {
        std::uint32_t b;
        std::memcpy(&b, v + i, sizeof b);
        bad |= std::uint32_t((b & 0x7fffffffu) > 0x7f800000u);
    }
    return bad != 0;
}
}  // namespace

ChanCounts fitChannelCounts() {
    ChanCounts n;
    for (int k = 1; k <= kMaxTab; ++k) n(k) = k <= fitTabCount() ? fitChannels(k) : 0;
    return n;
}

void CALBAS(const ChanCounts& NCH, const ChanTab& DATA, const SiteTab& SUBS, PackVec& YPACK,
            BasisTab& BASIS, BasisPack& BASPCK, ChanTab& FIXED) {
    const int ntab = fitTabCount(), nsub = fitSiteCount();
    const int nafree = OPTVEC(4).NFREE;
    const int ncol = std::min(kLinCols, nafree + OPTVEC(5).NFREE);
    auto nch = [&](int k) { return std::clamp(int(NCH(k)), 0, kMaxChan); };
    // Channel runs of spectrum k as plain pointers (the loops below run over
    // independent channels).
    auto basis = [&](int k, int c) { return &BASIS(1, k, c); };
    for (int c = 1; c <= ncol; ++c)
        for (int k = 1; k <= ntab; ++k) std::fill_n(basis(k, c), nch(k), 0.0f);
    FIXED.fill(0.0f);
    for (int k = 1; k <= ntab; ++k) std::copy_n(&DATA(1, k), nch(k), &gWork(1, k));

    // A fixed part V x COL (COL null: V alone) of spectrum k: into FIXED, out
    // of the data.
    auto takeFixed = [&](int k, real v, const real* col) {
        real* const fx = &FIXED(1, k);
        real* const wk = &gWork(1, k);
        const int n = nch(k);
        for (int ch = 0; ch < n; ++ch) {
            const real t = col ? v * col[ch] : v;
            fx[ch] += t;
            wk[ch] -= t;
        }
    };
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
        if (fixedPart) takeFixed(k, v, nullptr);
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
        for (int k = 1; k <= ntab; ++k) takeFixed(k, v, &SUBS(1, k, s));
    }
    // W x COL added to basis column C of spectrum k.
    auto addTo = [&](int k, int c, real w, const real* col) {
        real* const b = basis(k, c);
        const int n = nch(k);
        for (int ch = 0; ch < n; ++ch) b[ch] += w * col[ch];
    };
    for (int k = 1; k <= ntab; ++k) {
        const int idx = bl.IDX(1, k);
        if (idx <= 0 || nafree + idx > kLinCols) continue;
        const int c = nafree + idx;
        const real w = bl.SCALE(1, k);  // the value is coefficient x own scale, as CNSAPP has it
        for (int kk = 1; kk <= ntab; ++kk) addTo(kk, c, w, &BLNBAS.BAS((kk - 1) * kMaxChan + 1, k));
    }
    for (int s = 1; s <= nsub; ++s) {
        const int c = af.IDX(1, s);
        if (c <= 0 || c > kLinCols) continue;
        const real w = af.SCALE(1, s);  // the value is coefficient x own scale, as CNSAPP has it
        for (int k = 1; k <= ntab; ++k) addTo(k, c, w, &SUBS(1, k, s));
    }
    const FView2<const bool> mask(FITTAB.TMASK.data(), kMaxChan, kMaxTab);
    int4 m = 0;
    for (int c = 1; c <= ncol; ++c)
        MSKAPP(NCH, FView2<const real>(BASIS.col(1, c), kMaxChan, kMaxTab), mask,
               FView1<real>(BASPCK.col(c), kMaxPts), m);
    MSKAPP(NCH, FView2<const real>(gWork.data(), kMaxChan, kMaxTab), mask, YPACK, m);
    FITTAB.NPTS = m;
}

void CALXI2(int NA, FView1<const real> A, int NB, FView1<const real> B, const ChanTab& FIXED,
            const BasisTab& BASIS, const ChanTab& SIGMA, ChanTab& TOTAL, real& CHI2) {
    const int ntab = fitTabCount();
    CHI2 = 0.0f;
    // Each channel's model is summed column by column (areas, then
    // baselines), the channels side by side: every channel takes the same
    // products in the same order as alone.  Then the chi-squared, channel
    // after channel.
    static Arr1<real, kMaxChan> sum;  // scratch of one call (static for its size)
    real* const sm = sum.data();
    for (int k = 1; k <= ntab; ++k) {
        const int nch = fitChannels(k);
        for (int ch = 0; ch < nch; ++ch) sm[ch] = 0.0f;
        for (int c = 1; c <= NA + NB; ++c) {
            const real a = c <= NA ? A(c) : B(c - NA);
            const real* const bc = &BASIS(1, k, c);
            for (int ch = 0; ch < nch; ++ch) sm[ch] += a * bc[ch];
        }
        const real* const fx = &FIXED(1, k);
        real* const tot = &TOTAL(1, k);
        for (int ch = 0; ch < nch; ++ch) tot[ch] = sm[ch] + fx[ch];
        const real* const data = &FITTAB.TDATA(1, k);
        const real* const sig = &SIGMA(1, k);
        const bool* const mask = &FITTAB.TMASK(1, k);
        real chi2 = CHI2;
        for (int ch = 0; ch < nch; ++ch) {
            if (!mask[ch]) continue;
            const real d = data[ch] - tot[ch];
            const real s = sig[ch];
            chi2 += s <= 0.0f ? d * d : (d / s) * (d / s);
        }
        CHI2 = chi2;
    }
    cnsappClass(4, A, NA);
    cnsappClass(5, B, NB);
}


void LINFIT(int NA, FView1<real> A, int NB, FView1<real> B, const ChanCounts& NCH,
            const ChanTab& DATA, const SiteTab& SUBS, const ChanTab& SIGMA, BasisFn BASFUN,
            real& CHI2, ChanTab& TOTAL) {
    NA = std::clamp(NA, 0, kMaxSites);
    NB = std::clamp(NB, 0, kMaxTab);
    BASFUN(NCH, DATA, SUBS, gYPack, gBasis, gBasPck, gFixed);
    const int m = FITTAB.NPTS;
    for (int i = 1; i <= NA; ++i) A(i) = 0.0f;
    for (int j = 1; j <= NB; ++j) B(j) = 0.0f;
    // A sigma that is not a number spoils every sum (its row's y·w is NaN).
    bool finite = allFinite(gYPack.data(), m) && !anyNan(FITTAB.PACKSG.data(), m);
    for (int c = 1; c <= NA + NB && finite; ++c) finite = allFinite(&gBasPck(1, c), m);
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
    CALXI2(NA, a, NB, b, gFixed, gBasis, SIGMA, TOTAL, CHI2);
    STORE(4, NA, a);
    STORE(5, NB, b);
}
