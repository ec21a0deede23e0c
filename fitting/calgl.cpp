#include "fitting/calgl.h"

#include <algorithm>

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
}  // namespace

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
        caloptLevel(2, lc.NFREE, cv(lc.X), cv(lc.XL), cv(lc.XU), M, FITCTL(kFcEvalLoc),
                    FITCTL.METHOD(), lc.XWORK, FV(p), gInner[0], IERR);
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
    }
}

void CALLC(int N, int /*LD*/, int NP, FView2<real> XP, int M, FView1<const real> W, FView1<real> FV,
           FView1<real> FVEC, int& IERR) {
    IERR = 0;
    const real dof = reducedDof(M, 0x1f);
    OptvecRecord& ga = OPTVEC(3);
    for (int p = 1; p <= NP; ++p) {
        cnsappClass(2, col(XP, p, N), N);
        ULOLOC();
        caloptLevel(3, ga.NFREE, cv(ga.X), cv(ga.XL), cv(ga.XU), M, FITCTL(kFcEvalArea),
                    FITCTL.METHOD(), ga.XWORK, FV(p), gInner[1], IERR);
        if (IERR != 0) return;
        const real chi2 = FV(p);
        FV(p) = W(p) * W(p) * FV(p);
        if (p == 1)
            for (int i = 1; i <= M; ++i) FVEC(i) = gInner[1](i) * W(1);
        restart(3);
        ++PARWRK.NEVLC;
        if (FV(p) < PARWRK.BSTLC) {
            PARWRK.BSTLC = FV(p);
            caloptNoteBest(2, chi2);
            STORE(2, N, col(XP, p, N));
            FITSTA.IREPLT(2) = -1;
        }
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
