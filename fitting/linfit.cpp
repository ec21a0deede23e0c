#include "fitting/linfit.h"

#include <algorithm>
#include <cmath>

#include "fitting/cnstrn.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "fitting/store.h"
#include "runtime/lapack.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

namespace {
// Work areas of the sub-fit, kept for the run.
ChanTab gFixed;
BasisTab gBasis;
BasisPack gBasPck;
PackVec gYPack;
ChanTab gWork;
Arr2<real, kMaxPts, kLinCols> gDesign;
Arr1<real, kMaxPts> gRhs;
Arr1<real, kLinCols> gSing;
Arr1<real, 30720> gLwork;
Arr1<real, kLinCols> gSol;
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
    auto nch = [&](int k) { return std::clamp(int(NCH(k)), 0, kMaxChan); };
    for (int c = 1; c <= kLinCols; ++c)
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
    const int ncol = std::min(kLinCols, nafree + OPTVEC(5).NFREE);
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

void LINFIT(int NA, FView1<real> A, int NB, FView1<real> B, const ChanCounts& NCH,
            const ChanTab& DATA, const SiteTab& SUBS, const ChanTab& SIGMA, BasisFn BASFUN,
            real& CHI2, ChanTab& TOTAL) {
    NA = std::clamp(NA, 0, kMaxSites);
    NB = std::clamp(NB, 0, kMaxTab);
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
            SGELSS(m, ncol, 1, gDesign.data(), kMaxPts, gRhs.data(), kMaxPts, gSing.data(), 1.0e-4f,
                   rank, gLwork.data(), int(gLwork.size()), info);
            for (int c = 1; c <= ncol; ++c) gSol(c) = gRhs(c);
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
