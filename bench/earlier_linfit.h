#pragma once
// The linear sub-fit's solve as it was before the normal equations took every
// column count: up to three columns through the normal equations, four and
// more by SGELSS on the weighted design, at every evaluation.  The
// benchmark runs it beside today's LINFIT (same basis routine CALBAS, same
// CALXI2 and STORE) to time the difference and compare the answers.
#include <algorithm>
#include <cmath>

#include "blocks/fitdata.h"
#include "blocks/fittab.h"
#include "blocks/shellblk.h"
#include "fitting/linfit.h"
#include "fitting/store.h"
#include "runtime/lapack.h"

namespace earlier {
namespace lin {
inline ChanTab gFixed;
inline BasisTab gBasis;
inline BasisPack gBasPck;
inline PackVec gYPack;
inline Arr2<real, kMaxPts, kLinCols> gDesign;
inline Arr1<real, kMaxPts> gRhs;
inline Arr1<real, kLinCols> gSing;
inline Arr1<real, 30720> gLwork;
inline Arr1<real, kLinCols> gSol;

constexpr int kSmallCols = 3;

inline bool solveSmall(int m, int ncol, const int* cols, real* sol) {
    double g[kSmallCols][kSmallCols] = {}, r[kSmallCols] = {};
    double a[kSmallCols];
    for (int p = 1; p <= m; ++p) {
        const real s = FITTAB.PACKSG(p);
        const double w = s <= 0.0f ? 1.0 : 1.0 / double(s);
        for (int c = 0; c < ncol; ++c) a[c] = double(gBasPck(p, cols[c])) * w;
        const double y = double(gYPack(p)) * w;
        for (int c = 0; c < ncol; ++c) {
            r[c] += a[c] * y;
            for (int d = 0; d <= c; ++d) g[c][d] += a[c] * a[d];
        }
    }
    for (int c = 0; c < ncol; ++c) {
        if (!std::isfinite(r[c])) return false;
        for (int d = 0; d <= c; ++d) {
            if (!std::isfinite(g[c][d])) return false;
            g[d][c] = g[c][d];
        }
    }
    // Cyclic Jacobi: v holds the eigenvectors as columns.
    double v[kSmallCols][kSmallCols] = {};
    for (int c = 0; c < ncol; ++c) v[c][c] = 1.0;
    for (int sweep = 0; sweep < 64; ++sweep) {
        bool rotated = false;
        for (int p = 0; p < ncol; ++p)
            for (int q = p + 1; q < ncol; ++q) {
                const double apq = g[p][q];
                if (apq == 0.0) continue;
                const double app = g[p][p], aqq = g[q][q];
                // Negligible beside the diagonal entries: the pair is done.
                if (std::fabs(apq) <= 1e-17 * std::sqrt(std::fabs(app) * std::fabs(aqq))) {
                    g[p][q] = g[q][p] = 0.0;
                    continue;
                }
                rotated = true;
                const double theta = (aqq - app) / (2.0 * apq);
                const double t = std::fabs(theta) > 1e150
                                     ? 0.5 / theta
                                     : std::copysign(1.0, theta) /
                                           (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double cs = 1.0 / std::sqrt(t * t + 1.0), sn = t * cs;
                g[p][p] = app - t * apq;
                g[q][q] = aqq + t * apq;
                g[p][q] = g[q][p] = 0.0;
                for (int k = 0; k < ncol; ++k) {
                    if (k == p || k == q) continue;
                    const double gkp = g[k][p], gkq = g[k][q];
                    g[k][p] = g[p][k] = cs * gkp - sn * gkq;
                    g[k][q] = g[q][k] = sn * gkp + cs * gkq;
                }
                for (int k = 0; k < ncol; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = cs * vkp - sn * vkq;
                    v[k][q] = sn * vkp + cs * vkq;
                }
            }
        if (!rotated) break;
    }
    double lmax = 0.0;
    for (int c = 0; c < ncol; ++c) lmax = std::max(lmax, g[c][c]);
    double x[kSmallCols] = {};
    for (int e = 0; e < ncol; ++e) {
        const double l = g[e][e];
        if (!(l > 1.0e-8 * lmax) || !(l > 0.0)) continue;  // a singular value at or below the cut
        double proj = 0.0;
        for (int k = 0; k < ncol; ++k) proj += v[k][e] * r[k];
        const double f = proj / l;
        for (int k = 0; k < ncol; ++k) x[k] += f * v[k][e];
    }
    for (int c = 0; c < ncol; ++c) {
        if (!std::isfinite(x[c])) return false;
        sol[c] = real(x[c]);
    }
    return true;
}
// The SVD solve (SGELSS, relative cut 1e-4, minimum-norm solution) of the
// weighted problem with the area columns still in the map and every
// baseline; the solution goes to gSol(1..ncol).
inline void solveSvd(int m, int ncol, int NA, int NB, int active, const Arr1<int, kMaxSites>& map) {
    for (int i = 1; i <= NA; ++i) {
        if (map(i) == 0) continue;
        for (int p = 1; p <= m; ++p) gDesign(p, map(i)) = gBasPck(p, i);
    }
    for (int j = 1; j <= NB; ++j)
        for (int p = 1; p <= m; ++p) gDesign(p, active + j) = gBasPck(p, NA + j);
    for (int p = 1; p <= m; ++p) gRhs(p) = gYPack(p);
    for (int p = 1; p <= m; ++p) {
        const real s = FITTAB.PACKSG(p);
        if (s <= 0.0f) continue;
        for (int c = 1; c <= ncol; ++c) gDesign(p, c) /= s;
        gRhs(p) /= s;
    }
    int rank = 0, info = 0;
    SGELSS(m, ncol, 1, gDesign.data(), kMaxPts, gRhs.data(), kMaxPts, gSing.data(), 1.0e-4f, rank,
           gLwork.data(), int(gLwork.size()), info);
    for (int c = 1; c <= ncol; ++c) gSol(c) = gRhs(c);
}
}  // namespace lin

inline void LINFIT(int NA, FView1<real> A, int NB, FView1<real> B, const ChanCounts& NCH,
            const ChanTab& DATA, const SiteTab& SUBS, const ChanTab& SIGMA, BasisFn BASFUN,
            real& CHI2, ChanTab& TOTAL) {
    NA = std::clamp(NA, 0, kMaxSites);
    NB = std::clamp(NB, 0, kMaxTab);
    using namespace lin;
    BASFUN(NCH, DATA, SUBS, gYPack, gBasis, gBasPck, gFixed);
    const int m = FITTAB.NPTS;
    for (int i = 1; i <= NA; ++i) A(i) = 0.0f;
    for (int j = 1; j <= NB; ++j) B(j) = 0.0f;
    bool finite = true;
    for (int p = 1; p <= m && finite; ++p) {
        finite = std::isfinite(gYPack(p));
        for (int c = 1; c <= NA + NB && finite; ++c) finite = std::isfinite(gBasPck(p, c));
    }
    if (NA + NB > 0 && m > 0 && finite) {
        Arr1<int, kMaxSites> map;
        for (int i = 1; i <= NA; ++i) map(i) = i;
        int active = NA;
        for (;;) {
            const int ncol = active + NB;
            if (ncol == 0) break;  // every coefficient stays 0
            if (ncol <= kSmallCols) {
                // Column c of the solve is BASPCK column cols[c - 1].
                int cols[kSmallCols] = {};
                for (int i = 1; i <= NA; ++i)
                    if (map(i) != 0) cols[map(i) - 1] = i;
                for (int j = 1; j <= NB; ++j) cols[active + j - 1] = NA + j;
                real x[kSmallCols] = {};
                if (!solveSmall(m, ncol, cols, x)) break;  // every coefficient stays 0
                for (int c = 1; c <= ncol; ++c) gSol(c) = x[c - 1];
            } else {
                solveSvd(m, ncol, NA, NB, active, map);
            }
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
}  // namespace earlier
