#include "fitting/calgl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fitting/calopt.h"
#include "fitting/cnstrn.h"
#include "blocks/fitdata.h"
#include "fitting/linfit.h"
#include "blocks/partab.h"
#include "fitting/report.h"
#include "fitting/store.h"
#include "physics/intfun.h"
#include "physics/uloloc.h"
#include "runtime/status.h"
#include "blocks/fittab.h"

namespace {
// Residuals of the inner optimisation, one array per calling level: scratch
// of one call.
Arr1<real, kMaxPts> gInner[2];

FView1<const real> col(FView2<real> xp, int p, int n) {
    return FView1<const real>(&xp(1, p), n > 0 ? n : 0);
}
FView1<const real> cv(const Arr1<real, kMaxFree>& a) { return FView1<const real>(a); }
FView1<const real> cv(FView1<real> a, int n) { return FView1<const real>(a.data(), n); }

void restart(int c) {
    OptvecRecord& o = OPTVEC(c);
    for (int i = 1; i <= o.NFREE; ++i) o.X(i) = o.XWORK(i);
}

// The status after a progress report: 2 or 3 end the batch with 0, 4 with -708.
bool stopAfterReport(int& IERR) {
    if (FITSTA.FITSTA == 2 || FITSTA.FITSTA == kFsAbort) {
        IERR = 0;
        return true;
    }
    if (FITSTA.FITSTA == kFsError) {
        IERR = St::kFitError;
        return true;
    }
    return false;
}

// The local level's evaluations under one point of the global level, where
// no inner level below the local one has free variables: each is then a
// function of the global point and the local point alone (the site models,
// the linear sub-fit), and the local level's fits at one global point -
// the method's, its end check's runs and probes, a verdict's re-evaluation
// of the global best point and the inner level's judgement there - evaluate
// many local points more than once (the end check's first Jacobian is the
// method's last, a repeated global point repeats its whole local fit).  A
// repeated local point takes its value and residuals from here, counted,
// reported and limited as an evaluation is; one that would become the
// level's best is evaluated (its model and inner results are stored with
// it).  The entries hold while the global level evaluates one point after
// another with nothing else between: a global point of another value, a
// count of the global level that is not the one the last evaluation left
// (a level begun afresh, a fit of another problem), other data, or a change
// in the number of residuals empties them.
constexpr int kLocalMemo = 48;
struct LocalMemo {
    struct Entry {
        std::vector<real> x, fvec;
        real w = 0.0f, fv = 0.0f;
        int m = -1;
    };
    Entry e[kLocalMemo];
    int next = 0;
    bool active = false;  // within an evaluation of the global level
    std::vector<real> global;
    int count = -1;  // the global level's count after the last evaluation
    double data = 0.0;
    int m = -1;
    void clear() {
        for (Entry& k : e) k.m = -1;
        next = 0;
    }
};
LocalMemo gLocal;
bool gLocalOn = true;  // calglLocalMemo
int gLocalHits = 0;

double dataSum() {
    double t = 0.0;
    const int ntab = fitTabCount();
    for (int k = 1; k <= ntab; ++k) {
        const int nch = fitChannels(k);
        for (int i = 1; i <= nch; ++i) t += double(FITTAB.TDATA(i, k)) * double(i + 7 * k);
    }
    return t;
}

// The memo's entries for the global point XP(.,p) of CALGL's evaluation.
void enterGlobal(FView2<real> xp, int p, int n, int M) {
    LocalMemo& g = gLocal;
    g.active = gLocalOn && n >= 1 && OPTVEC(3).NFREE < 1 && OPTVEC(2).NFREE >= 1 && M >= 0 &&
               M <= kMaxPts;
    if (!g.active) {
        g.clear();
        g.count = -1;
        return;
    }
    bool same = g.count == PARWRK.NEVGL && g.m == M && g.global.size() == std::size_t(n);
    for (int i = 1; i <= n && same; ++i) same = g.global[std::size_t(i - 1)] == xp(i, p);
    const double d = dataSum();
    same = same && d == g.data;
    if (!same) {
        g.clear();
        g.global.assign(&xp(1, p), &xp(1, p) + n);
        g.data = d;
        g.m = M;
    }
}

const LocalMemo::Entry* localFound(FView2<real> xp, int p, int n, int M, real w) {
    if (!gLocal.active || M != gLocal.m) return nullptr;
    for (const LocalMemo::Entry& k : gLocal.e) {
        if (k.m != M || k.x.size() != std::size_t(n) || k.w != w) continue;
        bool same = true;
        for (int i = 1; i <= n && same; ++i) same = k.x[std::size_t(i - 1)] == xp(i, p);
        if (same) return &k;
    }
    return nullptr;
}

void localKeep(FView2<real> xp, int p, int n, int M, real w, real fv, FView1<const real> fvec) {
    if (!gLocal.active || M != gLocal.m || !std::isfinite(fv)) return;
    LocalMemo::Entry& k = gLocal.e[gLocal.next];
    gLocal.next = (gLocal.next + 1) % kLocalMemo;
    k.x.assign(&xp(1, p), &xp(1, p) + n);
    k.fvec.assign(fvec.data(), fvec.data() + M);
    k.w = w;
    k.fv = fv;
    k.m = M;
}
}  // namespace

int calglLocalMemo(bool on) {
    gLocalOn = on;
    gLocal.clear();
    gLocal.active = false;
    gLocal.count = -1;
    const int hits = gLocalHits;
    gLocalHits = 0;
    return hits;
}

void CALGL(int N, int /*LD*/, int NP, FView2<real> XP, int M, FView1<const real> W, FView1<real> FV,
           FView1<real> FVEC, int& IERR) {
    IERR = 0;
    const real dof = reducedDof(M, 0x1f);
    OptvecRecord& lc = OPTVEC(2);
    for (int p = 1; p <= NP; ++p) {
        cnsappClass(1, col(XP, p, N), N);
        INTFUN(2, IERR);
        if (IERR != 0) {
            FITSTA.FITSTA = kFsError;
            return;
        }
        ULOGLO(IERR);
        if (IERR != 0) {
            FITSTA.FITSTA = kFsError;
            return;
        }
        enterGlobal(XP, p, N, M);
        caloptLevel(2, lc.NFREE, cv(lc.X), cv(lc.XL), cv(lc.XU), M, FITCTL(kFcEvalLoc),
                    FITCTL.METHOD(), lc.XWORK, FV(p), gInner[0], IERR);
        gLocal.active = false;
        if (IERR != 0) return;
        const real chi2 = FV(p);
        FV(p) = W(p) * W(p) * FV(p);
        if (p == 1)
            for (int i = 1; i <= M; ++i) FVEC(i) = gInner[0](i) * W(1);
        restart(2);
        ++PARWRK.NEVGL;
        if (FV(p) < PARWRK.BSTGL) {
            PARWRK.BSTGL = FV(p);
            caloptNoteBest(1, chi2);
            STORE(1, N, col(XP, p, N));
            FITSTA.IREPLT(1) = -1;
        }
        const int every = FITCTL(kFcRepGlo);
        if (every > 0 && PARWRK.NEVGL % every == 0) {
            if (reportDue()) {
                REPORT(1, PARWRK.NEVGL, PARWRK.BSTGL / dof, FV(p) / dof);
                FITSTA.IREPLT(1) = 0;
            }
            if (stopAfterReport(IERR)) return;
        }
        if (FITSTA.FITSTA < 2 && PARWRK.NEVGL > FITCTL(kFcEvalGlo)) FITSTA.FITSTA = kFsLimit;
        gLocal.count = PARWRK.NEVGL;
    }
}

void CALLC(int N, int /*LD*/, int NP, FView2<real> XP, int M, FView1<const real> W, FView1<real> FV,
           FView1<real> FVEC, int& IERR) {
    IERR = 0;
    const real dof = reducedDof(M, 0x1f);
    OptvecRecord& ga = OPTVEC(3);
    for (int p = 1; p <= NP; ++p) {
        const LocalMemo::Entry* seen = p == 1 ? localFound(XP, p, N, M, W(p)) : nullptr;
        if (seen != nullptr && !(seen->fv < PARWRK.BSTLC)) {
            // a repeated local point that does not become the best (gLocal)
            FV(p) = seen->fv;
            for (int i = 1; i <= M; ++i) FVEC(i) = seen->fvec[std::size_t(i - 1)];
            ++gLocalHits;
        } else {
            cnsappClass(2, col(XP, p, N), N);
            ULOLOC();
            caloptLevel(3, ga.NFREE, cv(ga.X), cv(ga.XL), cv(ga.XU), M, FITCTL(kFcEvalArea),
                        FITCTL.METHOD(), ga.XWORK, FV(p), gInner[1], IERR);
            if (IERR != 0) return;
            const real chi2 = FV(p);
            FV(p) = W(p) * W(p) * FV(p);
            if (p == 1) {
                for (int i = 1; i <= M; ++i) FVEC(i) = gInner[1](i) * W(1);
                if (FITSTA.FITSTA < 2) localKeep(XP, p, N, M, W(p), FV(p), cv(FVEC, M));
            }
            restart(3);
            if (FV(p) < PARWRK.BSTLC) {
                PARWRK.BSTLC = FV(p);
                caloptNoteBest(2, chi2);
                STORE(2, N, col(XP, p, N));
                FITSTA.IREPLT(2) = -1;
            }
        }
        ++PARWRK.NEVLC;
        const int every = FITCTL(kFcRepLoc);
        if (every > 0 && PARWRK.NEVLC % every == 0) {
            if (reportDue()) {
                REPORT(2, PARWRK.NEVLC, PARWRK.BSTLC / dof, FV(p) / dof);
                FITSTA.IREPLT(2) = 0;
            }
            if (stopAfterReport(IERR)) return;
        }
        if (FITSTA.FITSTA < 2 && PARWRK.NEVLC >= FITCTL(kFcEvalLoc)) FITSTA.FITSTA = kFsLimit;
    }
}

void CALGA(int N, int /*LD*/, int NP, FView2<real> XP, int M, FView1<const real> W, FView1<real> FV,
           FView1<real> FVEC, int& IERR) {
    IERR = 0;
    OptvecRecord& af = OPTVEC(4);
    OptvecRecord& bl = OPTVEC(5);
    const ChanCounts nch = fitChannelCounts();
    for (int p = 1; p <= NP; ++p) {
        cnsappClass(3, col(XP, p, N), N);
        ULOGAR();
        LINFIT(af.NFREE, af.XWORK, bl.NFREE, bl.XWORK, nch, FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG,
               CALBAS, FV(p), FITTAB.TMODEL);
        const real chi2 = FV(p);
        FV(p) = W(p) * W(p) * FV(p);
        if (p == 1) {
            static Arr2<real, kMaxChan, kMaxTab> resid;  // scratch of one call (static for its size)
            const int ntab = fitTabCount();
            for (int k = 1; k <= ntab; ++k) {
                // The quotient made for every channel and kept where sigma
                // is above zero: no branch in the loop over the channels.
                const real* const data = &FITTAB.TDATA(1, k);
                const real* const model = &FITTAB.TMODEL(1, k);
                const real* const sig = &FITTAB.TSIG(1, k);
                real* const r = &resid(1, k);
                for (int i = 0; i < nch(k); ++i) {
                    const real d = data[i] - model[i];
                    const real q = d / sig[i];
                    r[i] = sig[i] > 0.0f ? q : d;
                }
            }
            int4 m = 0;
            MSKAPP(nch, FView2<const real>(resid.data(), kMaxChan, kMaxTab),
                   FView2<const bool>(FITTAB.TMASK.data(), kMaxChan, kMaxTab), FVEC, m);
            for (int i = 1; i <= std::min(m, M); ++i) FVEC(i) *= W(1);
        }
        ++PARWRK.NEVGA;
        if (FV(p) < PARWRK.BSTGA) {
            PARWRK.BSTGA = FV(p);
            caloptNoteBest(3, chi2);
            STORE(3, N, col(XP, p, N));
            FITSTA.IREPLT(3) = -1;
        }
        if (FITSTA.FITSTA < 2 && PARWRK.NEVGA >= FITCTL(kFcEvalArea)) FITSTA.FITSTA = kFsLimit;
    }
}
