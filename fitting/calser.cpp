#include "fitting/calser.h"

#include <algorithm>
#include <string>

#include "fitting/cnstrn.h"
#include "blocks/fitdata.h"
#include "fitting/flasher.h"
#include "fitting/linfit.h"
#include "fitting/makvec.h"
#include "blocks/partab.h"
#include "blocks/parvec.h"
#include "fitting/store.h"
#include "physics/intfun.h"
#include "physics/uloloc.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zstr.h"
#include "shellkit/convrt.h"
#include "shellkit/zoom.h"
#include "blocks/ad2lst.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"

namespace {
FView1<const real> hdr(int t) { return FView1<const real>(FITTAB.TRHDR.col(t), kHdrLen); }

void recompute(int level, int kind, int& IERR) {
    if (level <= 2 && kind > 2) ULOGLO(IERR);
    if (level <= 3 && kind > 3) ULOLOC();
    if (level <= 4 && kind > 4) ULOGAR();
}

// Stores the model of fitted spectrum 1 at value X into slot FLLAST.
void storeCurve(FTextRef NAME, real x, real chi2, int isel) {
    SpclstBlock& s = SPCLST;
    const int k = FLSTAT.FLLAST;
    FText<16> num;
    CONVRT(x, num, true);
    ZStrJustify(num, "Left");
    const std::string name =
        std::string(trimRight(NAME.view())) + "=" + std::string(trimRight(num.view()));
    Arr1<FText<kCommLen>, kCommLines> comm;
    FText<16> c1;
    CONVRT(chi2, c1, true);
    comm(1) = c1.view();
    const int n = std::clamp<int>(FITTAB.TIHDR(1, 1), 0, kMaxChan);
    static Arr1<real, kMaxChan> y, sig, vel;  // scratch of one call (static for its size)
    static Arr1<bool, kMaxChan> mask;  // scratch of one call (static for its size)
    for (int i = 1; i <= n; ++i) {
        y(i) = FITTAB.TMODEL(i, 1);
        sig(i) = 0.0f;
        vel(i) = FITTAB.TVEL(i, 1);
        mask(i) = s.MASK(i, k);  // the slot's channel mask is left as it is
    }
    Arr1<int4, kHdrLen> ih;
    for (int i = 1; i <= kHdrLen; ++i) ih(i) = FITTAB.TIHDR(i, 1);
    ih(10) = (FITTAB.TIHDR(10, 1) / 1000) * 1000 + FITCTL.MODEL() + 100;
    ih(1) = n;
    AD2LST(k, name, comm, FView1<const real>(y.data(), n), FView1<const real>(sig.data(), n),
           FView1<const real>(vel.data(), n), FView1<const bool>(mask.data(), n), hdr(1), ih);
    FLSTAT.FLPVAL(k) = x;
    FLSTAT.FLPIDX(k) = isel;
}
}  // namespace

void CALSER(int NSER, FTextRef NAME, real VAL, real XLOW, real XUPP, int KIND, int ID, int ISEL,
            int& LEVEL, int& IERR) {
    IERR = 0;
    // A site spectrum that is not a number stops the series (the site
    // evaluation says so, with the model and the site): no such curve is
    // stored.  The fit status word is the evaluation's to set; what a fit
    // left there comes back at the end.
    const int keptStatus = FITSTA.FITSTA;
    FITSTA.FITSTA = kFsRunning;
    const auto failed = [&IERR] {
        if (FITSTA.FITSTA != kFsError) return false;
        IERR = 1;
        return true;
    };
    PartabBlock& p = PARTAB;
    const int nsub = std::clamp<int>(p.NSUB(), 0, kMaxSites);
    const int ntab = std::clamp<int>(FITTAB.NTAB, 0, kMaxTab);
    // 1. The linear parameters fixed for the computation.
    static Arr2<int4, 1, kMaxSites> keptAfr;  // scratch of one call (static for its size)
    for (int s = 1; s <= nsub; ++s) {
        const int nf = std::clamp<int>(p.LOCINT(3, s), 0, 1);
        keptAfr(1, s) = p.AFRPAR.KON(1, s);
        if (nf >= 1) p.AFRPAR.KON(1, s) = 0;
    }
    for (int t = 1; t <= ntab; ++t)
        if (p.BLINT(2, t) >= 1) p.BASPAR.KON(1, t) = 0;

    [&] {
        // 2. Resolve the two linear classes.
        for (int c = 4; c <= 5; ++c) {
            cnstrnClass(c, IERR);
            if (IERR != 0) return;
        }
        // 3.-4. The vector into the working tables, baselines from the plotted scale.
        GETVC2();
        for (int t = 1; t <= ntab; ++t)
            if (p.BLINT(2, t) >= 1) p.BASPAR.VAL(1, t) = YSTOY(p.BASPAR.VAL(1, t), hdr(t));
        // 5.
        const int nspec = std::clamp<int>(SPCLST.NSPEC, 0, kMaxSpec);
        FLSTAT.FLLAST = nspec;
        // 6. The levels below, once.
        if (LEVEL < 99) {
            INTFUN(LEVEL, IERR);
            if (IERR != 0) return;
        }
        int st = 0;
        recompute(LEVEL, KIND, st);
        if (failed()) return;
        const int b = pvBlock(ID), j = pvIndex(ID);
        const ChanCounts nch = fitChannelCounts();
        for (int k = 1; k <= NSER; ++k) {
            if (nspec >= kMaxSpec) break;  // no free slot: never overwrite a counted entry
            real x = VAL;
            if (NSER > 1) {
                x = XLOW + (XUPP - XLOW) * real(k - 1) / real(NSER - 1);
                LEVEL = KIND;
            }
            switch (KIND) {
                case kPvFieldTemp:
                    if (b >= 1 && b <= kMaxTab && j >= 1 && j <= kHdrLen) FITTAB.TRHDR(j, b) = x;
                    break;
                case kPvGlobal:
                    if (b >= 1 && b <= kMaxGloBlk && j >= 1 && j <= kMaxGloPar) PARWRK.PGLO(j, b) = x;
                    break;
                case kPvLocal:
                    if (b >= 1 && b <= kMaxSites && j >= 1 && j <= kMaxLocPar) PARWRK.PLOC(j, b) = x;
                    break;
                case kPvGArea:
                    if (b >= 1 && b <= kMaxTab && j == 1) PARWRK.PGAREA(j, b) = x;
                    break;
                case kPvFrac:
                    if (b >= 1 && b <= kMaxSites && j == 1) p.AFRPAR.VAL(j, b) = x;
                    break;
                case kPvBase:
                    if (b >= 1 && b <= kMaxTab && j == 1) p.BASPAR.VAL(j, b) = YSTOY(x, hdr(b));
                    break;
                default: break;
            }
            if (LEVEL < 99) {
                INTFUN(LEVEL, IERR);
                if (IERR != 0) return;
            }
            if (LEVEL <= 2) ULOGLO(st);
            if (LEVEL <= 3) ULOLOC();
            if (LEVEL <= 4) ULOGAR();
            if (failed()) return;
            real chi2 = 0.0f;
            LINFIT(OPTVEC(4).NFREE, OPTVEC(4).XWORK, OPTVEC(5).NFREE, OPTVEC(5).XWORK, nch,
                   FITTAB.TDATA, FITTAB.SUBSC, FITTAB.TSIG, CALBAS, chi2, FITTAB.TMODEL);
            FLSTAT.FLLAST = std::min(FLSTAT.FLLAST + 1, kMaxSpec);
            storeCurve(NAME, x, chi2, ISEL);
        }
    }();
    // 9.
    ZKeyFlush();
    for (int s = 1; s <= nsub; ++s) p.AFRPAR.KON(1, s) = keptAfr(1, s);
    for (int t = 1; t <= ntab; ++t) p.BASPAR.KON(1, t) = 100 * t + 1;
    FITSTA.FITSTA = keptStatus;
}
