#include "fitting/dofit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "Lib1Dir/ranmar.h"
#include "fitting/calopt.h"
#include "fitting/cnstrn.h"
#include "blocks/fitdata.h"
#include "fitting/fitmsg.h"
#include "fitting/makvec.h"
#include "blocks/partab.h"
#include "fitting/prtpar.h"
#include "fitting/pwrite.h"
#include "fitting/report.h"
#include "fitting/stomc.h"
#include "fitting/store.h"
#include "physics/intfun.h"
#include "runtime/recio.h"
#include "runtime/status.h"
#include "shellkit/repplt.h"
#include "shellkit/shodat.h"
#include "shellkit/convrt.h"
#include "shellkit/message.h"
#include "shellkit/intprn.h"
#include "shellkit/opntxt.h"
#include "shellkit/options41.h"
#include "blocks/shellblk.h"
#include "shellkit/sholst.h"
#include "shellkit/screens.h"
#include "blocks/ad2lst.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"

constinit McsampBlock MCSAMP;

namespace {
// Level-1 best vectors of the best pass: state of one DOFIT call, set anew
// at its first pass.
Arr2<real, kMaxFree, kNumClasses> gBestPass;
Arr1<real, kMaxPts> gResid;  // residuals of the outer optimisation: scratch of one call

const char* const kCycleMsg[kNumClasses] = {
    "Error:  Invalid global constraint!", "Error:  Invalid local constraint!",
    "Error:  Invalid global area constraint!", "Error:  Invalid area fraction constraint!",
    "Error:  Invalid baseline constraint!"};

bool isOwn(int kon, int i, int j) { return kon == 100 * j + i; }

void addName(int c, int pos, const FText<10>& name) {
    if (MCSAMP.NP >= 672) {
        fitNoticeOnce("Monte Carlo: only the first 672 free parameters are sampled.");
        return;
    }
    ++MCSAMP.NP;
    MCSAMP.NAMES(MCSAMP.NP) = name;
    MCSAMP.CLS(MCSAMP.NP) = c;
    MCSAMP.POS(MCSAMP.NP) = pos;
}

void buildMcNames() {
    MCSAMP.NP = 0;
    for (int j = 1; j <= std::min<int>(PARTAB.NGLOB, kMaxGloBlk); ++j)
        for (int i = 1; i <= kMaxGloPar; ++i)
            if (isOwn(PARTAB.GLOPAR.KON(i, j), i, j) && PARTAB.GLOPAR.IDX(i, j) >= 1)
                addName(1, PARTAB.GLOPAR.IDX(i, j), PARTAB.GLOPAR.NAME(i, j));
    for (int s = 1; s <= fitSiteCount(); ++s) {
        for (int i = 1; i <= kMaxLocPar; ++i)
            if (isOwn(PARTAB.LOCPAR.KON(i, s), i, s) && PARTAB.LOCPAR.IDX(i, s) >= 1)
                addName(2, PARTAB.LOCPAR.IDX(i, s), PARTAB.LOCPAR.NAME(i, s));
        if (isOwn(PARTAB.AFRPAR.KON(1, s), 1, s))
            addName(4, PARTAB.AFRPAR.IDX(1, s), PARTAB.AFRPAR.NAME(1, s));
    }
    for (int k = 1; k <= fitTabCount(); ++k) {
        if (isOwn(PARTAB.GARPAR.KON(1, k), 1, k) && PARTAB.GARPAR.IDX(1, k) >= 1)
            addName(3, PARTAB.GARPAR.IDX(1, k), PARTAB.GARPAR.NAME(1, k));
        if (isOwn(PARTAB.BASPAR.KON(1, k), 1, k))
            addName(5, PARTAB.BASPAR.IDX(1, k), PARTAB.BASPAR.NAME(1, k));
    }
}

FView1<const real> bestOf(int c, int level) {
    return FView1<const real>(BSTVEC.PBEST.col(c, level), OPTVEC(c).NFREE);
}

// Fit-log lines of one pass.
void logPass(int unit, int pass, real rchpas, bool first, int end) {
    if (first) (void)writeList(unit, "Annealing Log:");
    (void)writeFmt(unit, "(/A,I5)", "ineal =", pass);
    (void)writeFmt(unit, "(1X,' this chi^2 = ',F10.3)", rchpas);
    if (end & kFitEndLimit)
        (void)writeFmt(unit, "(1X,A)", " evaluation limit reached before a minimum");
    else if (end & kFitEndShort)
        (void)writeFmt(unit, "(1X,A)", " stopped short of a minimum (false convergence)");
}

void logBest(int unit) {
    (void)writeFmt(unit, "(1X,' best chi^2 = ',F10.3/'  global = ',25F10.3)", PARWRK.RCHMIN,
                   bestOf(1, 1));
    (void)writeFmt(unit, "(1X,' local  = ',25F10.3)", bestOf(2, 1));
    (void)writeFmt(unit, "(1X,' g area =',25F10.3)", bestOf(3, 1));
    (void)writeFmt(unit, "(1X,' linear = ',25F10.3)", bestOf(4, 1));
    (void)writeFmt(unit, "(1X,' blines = ',25F10.3)", bestOf(5, 1));
}

void logEnd(int unit) {
    for (int k = 1; k <= fitTabCount(); ++k)
        for (int i = 1; i <= std::min<int>(PARTAB.GAINT(2, k), 1); ++i)
            (void)writeFmt(unit, "(5X,I5,1X,A10,1X,F8.3,1X,I5,1X,F8.3,1X,F8.3)", 100 * k + i,
                           PARTAB.GARPAR.NAME(i, k), PARTAB.GARPAR.VAL(i, k),
                           PARTAB.GARPAR.KON(i, k), PARTAB.GARPAR.LOW(i, k),
                           PARTAB.GARPAR.UPP(i, k));
    for (int k = 1; k <= fitTabCount(); ++k)
        for (int i = 1; i <= std::min<int>(PARTAB.BLINT(2, k), 1); ++i)
            (void)writeFmt(unit, "(5X,I5,1X,A10,1X,F8.3,1X,I5)", 100 * k + i,
                           PARTAB.BASPAR.NAME(i, k), PARTAB.BASPAR.VAL(i, k),
                           PARTAB.BASPAR.KON(i, k));
    if (!SWITCH.SYSTEM) (void)writeFmt(unit, "(A)", "\f");
}

// Refusal of a fit that has nothing sound to work on: the message says why
// and the fit ends failed before anything is evaluated or written.
bool refuse(std::string_view why, int& IERR) {
    ERRMSG(why);
    FITSTA.FITSTA = kFsError;
    IERR = St::kFitError;
    return true;
}

// Checks of the data and the method that do not need the model: true (with
// its message, FITSTA 4 and IERR) when the fit cannot run.
bool refuseData(int& IERR) {
    const int method = FITCTL.METHOD();
    if (method == 4) return refuse("Error:  Optimizer VE08AD (method 4) is not available!", IERR);
    if (method != 1 && method != 2 && method != -2 && method != 3 && method != 5)
        return refuse("Error:  Bad Optimization method to the fit!", IERR);
    if (fitTabCount() < 1) return refuse("Error:  No spectra to fit!", IERR);
    int used = 0;
    for (int k = 1; k <= fitTabCount(); ++k)
        for (int i = 1; i <= fitChannels(k); ++i) {
            if (!FITTAB.TMASK(i, k)) continue;
            ++used;
            if (!std::isfinite(FITTAB.TMEAS(i, k)) || !std::isfinite(FITTAB.TSIG(i, k)))
                return refuse("Error:  Spectrum " + std::string(trimRight(FITTAB.TNAME(k).view())) +
                                  " holds a channel that is not a number!",
                              IERR);
        }
    if (used < 1 || FITTAB.NPTS < 1) return refuse("Error:  Every channel is masked!", IERR);
    return false;
}

// Bounds of the free nonlinear parameters: crossed (or not numbers) refuse
// the fit naming the parameter; equal bounds hold it fixed for this fit.
template <int R, int C>
bool refuseBounds(const ParTable<R, C>& t, int cols, int& IERR) {
    for (int j = 1; j <= std::min(cols, C); ++j)
        for (int i = 1; i <= R; ++i) {
            if (!isOwn(t.KON(i, j), i, j)) continue;
            if (!(t.LOW(i, j) <= t.UPP(i, j)))
                return refuse("Error:  Lower bound above upper bound of " +
                                  std::string(trimRight(t.NAME(i, j).view())) + "!",
                              IERR);
        }
    return false;
}

// Values the fit would compute with or write: the value and scale of every
// entry in use, and the bounds of every nonlinear entry in use (free, tied
// or fixed: the parameter file holds them all), must be finite numbers;
// otherwise the fit is refused naming the entry.
template <int R, int C>
bool refuseValues(const ParTable<R, C>& t, int cols, bool nonlinear,
                  const std::function<int(int)>& rows, int& IERR) {
    for (int j = 1; j <= std::min(cols, C); ++j)
        for (int i = 1; i <= std::min(rows(j), R); ++i) {
            bool ok = std::isfinite(t.VAL(i, j)) && std::isfinite(t.SCALE(i, j));
            if (nonlinear)
                ok = ok && std::isfinite(t.LOW(i, j)) && std::isfinite(t.UPP(i, j));
            if (!ok)
                return refuse("Error:  " + std::string(trimRight(t.NAME(i, j).view())) +
                                  " holds a value that is not a finite number!",
                              IERR);
        }
    return false;
}

bool refuseTableValues(int& IERR) {
    return refuseValues(PARTAB.GLOPAR, PARTAB.NGLOB, true,
                        [](int j) { return PARTAB.GLOINT(2, j); }, IERR) ||
           refuseValues(PARTAB.LOCPAR, fitSiteCount(), true,
                        [](int s) { return PARTAB.LOCINT(2, s); }, IERR) ||
           refuseValues(PARTAB.GARPAR, fitTabCount(), true,
                        [](int k) { return std::min<int>(PARTAB.GAINT(2, k), 1); }, IERR) ||
           refuseValues(PARTAB.AFRPAR, fitSiteCount(), false,
                        [](int s) { return std::min<int>(PARTAB.LOCINT(3, s), 1); }, IERR) ||
           refuseValues(PARTAB.BASPAR, fitTabCount(), false,
                        [](int k) { return std::min<int>(PARTAB.BLINT(2, k), 1); }, IERR);
}

// Count data (type 0) whose rebuilt counts fall below zero in channels in
// use are not raw counts (a subtracted background, a difference): their
// noise is not that of the counts.  Said once per such spectrum.
bool isCountData(int k) { return FITTAB.TIHDR(10, k) == 0 && FITTAB.TRHDR(4, k) != 0.0f; }

int countsBelowZero(int k) {
    int below = 0;
    for (int i = 1; i <= fitChannels(k); ++i)
        if (FITTAB.TMASK(i, k) &&
            FITTAB.TRHDR(4, k) * FITTAB.TMEAS(i, k) + FITTAB.TRHDR(3, k) < -0.5f)
            ++below;
    return below;
}

void noteNegativeCounts() {
    for (int k = 1; k <= fitTabCount(); ++k) {
        if (!isCountData(k)) continue;
        const int below = countsBelowZero(k);
        if (below > 0)
            ERRMSG("Note:  " + std::string(trimRight(FITTAB.TNAME(k).view())) + ": " +
                   std::to_string(below) +
                   " channels below 0 counts, chi-squared and errors not Poisson!");
    }
}

// The sentence said when the result's chi-squared lies beyond what the
// noise of Poisson counts allows (empty when it does not, or when a
// spectrum in the fit is not raw counts, whose sigma is not that noise).
// The rule: chi-squared above nu + 5 sqrt(2 nu) (five standard deviations
// of the chi-squared distribution of nu degrees of freedom) and reduced
// chi-squared above 2.  A good fit of Poisson counts lies near 1.
std::string chi2BeyondNoise(real rchi, int dof) {
    if (dof < 1 || fitTabCount() < 1 || !(rchi < 1.7e38f)) return {};
    for (int k = 1; k <= fitTabCount(); ++k)
        if (!isCountData(k) || countsBelowZero(k) > 0) return {};
    const double nu = dof, chi2 = double(rchi) * nu;
    if (!(rchi > 2.0f && chi2 > nu + 5.0 * std::sqrt(2.0 * nu))) return {};
    char n[24];
    std::snprintf(n, sizeof n, rchi < 999999.5f ? "%.0f" : "%.0e", double(rchi));
    return std::string("Warning:  Chi-squared ") + n +
           " x what noise allows: false minimum or wrong model!";
}

// Checks after the constraints are resolved: at least as many used channels
// as free parameters (each class's free count).
bool refuseCounts(int& IERR) {
    int free = 0;
    for (int c = 1; c <= kNumClasses; ++c) free += OPTVEC(c).NFREE;
    if (FITTAB.NPTS < free)
        return refuse("Error:  Fewer unmasked channels than free parameters!", IERR);
    return false;
}

void writeBack() {
    for (int c = 1; c <= kNumClasses; ++c)
        cnsappClass(c, FView1<const real>(gBestPass.col(c), kMaxFree), OPTVEC(c).NFREE);
    for (int j = 1; j <= std::min<int>(PARTAB.NGLOB, kMaxGloBlk); ++j)
        for (int i = 1; i <= std::clamp<int>(PARTAB.GLOINT(2, j), 0, kMaxGloPar); ++i)
            PARTAB.GLOPAR.VAL(i, j) = PARWRK.PGLO(i, j);
    for (int k = 1; k <= fitTabCount(); ++k) {
        if (PARTAB.GAINT(2, k) >= 1) PARTAB.GARPAR.VAL(1, k) = PARWRK.PGAREA(1, k);
        if (PARTAB.BLINT(2, k) >= 1) PARTAB.BASPAR.VAL(1, k) = PARWRK.PBASE(1, k);
    }
    for (int s = 1; s <= fitSiteCount(); ++s) {
        for (int i = 1; i <= std::clamp<int>(PARTAB.LOCINT(2, s), 0, kMaxLocPar); ++i)
            PARTAB.LOCPAR.VAL(i, s) = PARWRK.PLOC(i, s);
        if (PARTAB.LOCINT(3, s) >= 1) PARTAB.AFRPAR.VAL(1, s) = PARWRK.PFRAC(1, s);
    }
}
}  // namespace

void NUDATA(bool SYNTH) {
    int idum = 0;
    for (int k = 1; k <= fitTabCount(); ++k) {
        const int nch = fitChannels(k);
        for (int i = 1; i <= nch; ++i) {
            if (SYNTH)
                FITTAB.TDATA(i, k) = MODSPC.THEO(i, k, 0, 0) + GASDEV(idum) * FITTAB.TSIG(i, k);
            else
                FITTAB.TDATA(i, k) = FITTAB.TMEAS(i, k);
        }
    }
}

namespace {
void psubayRun(int& IERR);
}  // namespace

void PSUBAY(int& IERR) {
    // Constraint resolution writes the free indices into the tables; a fit
    // that fails puts the tables back exactly as they were.
    static PartabBlock saved;  // scratch of one call (static for its size)
    saved = PARTAB;
    psubayRun(IERR);
    if (IERR != 0) PARTAB = saved;
}

namespace {
void psubayRun(int& IERR) {
    IERR = 0;
    fitRearmNotices();
    if (refuseData(IERR)) return;
    if (refuseBounds(PARTAB.GLOPAR, PARTAB.NGLOB, IERR) ||
        refuseBounds(PARTAB.LOCPAR, fitSiteCount(), IERR) ||
        refuseBounds(PARTAB.GARPAR, fitTabCount(), IERR))
        return;
    if (refuseTableValues(IERR)) return;
    INTFUN(0, IERR);
    if (IERR != 0) {
        FITSTA.FITSTA = kFsError;
        IERR = -1;
        return;
    }
    for (int c = 1; c <= kNumClasses; ++c) {
        int4 ierr = 0;
        cnstrnClass(c, ierr, c <= 3);
        if (ierr != 0) {
            ERRMSG(kCycleMsg[c - 1]);
            FITSTA.FITSTA = kFsError;
            IERR = -1;
            return;
        }
    }
    if (refuseCounts(IERR)) return;
    noteNegativeCounts();
    bool logOn = false, wasOpen = false;
    const int logu = IOUNIT.ITXT;
    if (FITCTL(kFcLog) != 0) {
        bool ok = true;
        CHKPRN(CFGPTH.TEXT.view(), ok);
        IOUNIT.LOGU = IOUNIT.ITXT;
        int ierr = 0;
        OPNTXT(wasOpen, ierr);
        logOn = ierr == 0;
        if (!logOn) reportNotWritten();  // the fit runs on without its log
    }
    MCSAMP.NS = 0;
    for (int c = 1; c <= 3; ++c) vboundClass(c);
    const bool monte = FITCTL(kFcMonte) != 0;
    if (FITCTL(kFcMonte) > 0) {
        buildMcNames();
    } else {
        MCSAMP.NP = 0;
    }
    PARWRK.RCHMIN = 1.7e38f;
    FITCTL(kFcPass) = 0;
    const int passes = std::max<int>(FITCTL(kFcPasses), 0);
    real rchfst = 0.0f;
    bool aborted = false;
    // How the pass shown as the result ended (kFitEnd... of calopt.h); the
    // Monte Carlo passes that did not end at a minimum are only counted.
    int resultEnd = 0, mcShort = 0;
    reportRestart();
    // A resize or Alt+R while the fit polls for keys draws its plot and panel
    // again at the window's size; the fit goes on.
    const ScreenPicture picture(reportRedraw);
    // With the window hidden the passes' data are not drawn (a Monte Carlo
    // fit would spend a quarter of its time on them); the data of the last
    // pass that ran are drawn once when the passes end, as the last pass
    // would have left them.
    bool dataOwed = false;
    for (int pass = 0; pass <= passes; ++pass) {
        FITCTL(kFcPass) = pass;
        FITSTA.FITSTA = kFsRunning;
        for (int c = 1; c <= 3; ++c) intvarClass(c, !monte && pass > 0);
        NUDATA(pass > 0 && monte);
        dataOwed = reportWindowHidden();
        if (!dataOwed) REPPLT(false);
        reportDataDrawn();
        FITSTA.IREPLT(1) = -1;
        FITSTA.IREPLT(2) = -1;
        OptvecRecord& gl = OPTVEC(1);
        real f = 0.0f;
        int ierr = 0;
        caloptLevel(1, gl.NFREE, FView1<const real>(gl.X), FView1<const real>(gl.XL),
                    FView1<const real>(gl.XU), FITTAB.NPTS, FITCTL(kFcEvalGlo), FITCTL.METHOD(),
                    gl.XWORK, f, gResid, ierr);
        if (FITSTA.FITSTA != kFsError && pass == 0 &&
            (PARWRK.NEVGL < 1 || !(PARWRK.BSTGL < 1.7e38f))) {
            // Nothing evaluated, or no evaluation gave a number: nothing to keep.
            ERRMSG(PARWRK.NEVGL < 1 ? "Error:  The fit made no evaluation!"
                                       : "Error:  No evaluation of the fit gave a number!");
            FITSTA.FITSTA = kFsError;
        }
        if (FITSTA.FITSTA == kFsError) {
            IERR = St::kFitError;
            if (logOn) CLSTXT(wasOpen);
            NUDATA(false);
            return;
        }
        if (pass > 0 && !(PARWRK.BSTGL < 1.7e38f)) {  // a pass with nothing finite is dropped
            if (FITSTA.FITSTA == kFsAbort) {
                aborted = true;
                break;
            }
            continue;
        }
        const int dof = FITTAB.NPTS - OPTVEC(1).NFREE - OPTVEC(2).NFREE - OPTVEC(4).NFREE;
        const real rchpas = f / static_cast<real>(dof < 1 ? 1 : dof);
        const int passEnd = caloptLevelEnd(1);
        if (pass == 0) rchfst = rchpas;
        if (logOn) logPass(logu, pass, rchpas, pass == 0, passEnd);
        if (monte && pass > 0 && passEnd != 0) ++mcShort;
        if (pass == 0 || (rchpas < PARWRK.RCHMIN && !monte)) {
            resultEnd = passEnd;
            for (int c = 1; c <= kNumClasses; ++c)
                for (int i = 1; i <= kMaxFree; ++i)
                    gBestPass(i, c) = i <= OPTVEC(c).NFREE ? BSTVEC.PBEST(i, c, 1) : 0.0f;
            for (int k = 1; k <= fitTabCount(); ++k)
                for (int s = 0; s <= fitSiteCount(); ++s)
                    for (int ch = 1; ch <= fitChannels(k); ++ch)
                        MODSPC.THEO(ch, k, s, 0) = MODSPC.THEO(ch, k, s, 1);
            PARWRK.RCHMIN = rchpas;
        }
        if (logOn && passes > 0) logBest(logu);
        if (monte && rchpas - rchfst < 2.0f && MCSAMP.NS < kMcSamples) {
            ++MCSAMP.NS;
            for (int q = 1; q <= MCSAMP.NP; ++q) {
                const int pos = MCSAMP.POS(q);
                MCSAMP.VAL(q, MCSAMP.NS) =
                    pos >= 1 && pos <= kMaxFree ? BSTVEC.PBEST(pos, MCSAMP.CLS(q), 1) : 0.0f;
            }
            MCSAMP.RCHI(MCSAMP.NS) = rchpas;
        }
        if (FITSTA.FITSTA == kFsAbort) {
            aborted = true;
            break;
        }
    }
    if (dataOwed) REPPLT(false);
    if (!aborted) FITCTL(kFcPass) = passes;
    writeBack();
    const bool limit = !aborted && (resultEnd & kFitEndLimit) != 0;
    const bool shortEnd = !aborted && !limit && (resultEnd & kFitEndShort) != 0;
    PARTAB.PARTTL(3) = std::string("Reduced Chi squared = ") +
                       std::string(convrtText(PARWRK.RCHMIN, false).view()) +
                       (limit ? " LIMIT REACHED, data:"
                              : shortEnd ? " NOT CONVERGED, data:" : " for fit to data:");
    {
        int ierr = 0;
        PWRITE(trimRight(PARTAB.PAROUT.view()), ierr);
        if (ierr != 0) ERRMSG("Error:  Could not save parameters!");
    }
    if (monte)
        STOMC(MCSAMP.NS, 672, MCSAMP.NP, FView2<const real>(MCSAMP.VAL.data(), 672, kMcSamples),
              FView1<const real>(MCSAMP.RCHI), FView1<const FText<10>>(MCSAMP.NAMES));
    NUDATA(false);
    reportFlush();
    REPORT(1, PARWRK.NEVGL, PARWRK.RCHMIN, PARWRK.RCHMIN);
    // The result's end is said on the message row and kept in FITSTA (1:
    // the evaluation limit stopped it), as in the title line above.
    if (limit) {
        FITSTA.FITSTA = kFsLimit;
        ERRMSG("Warning:  The evaluation limit stopped the fit short of a minimum!");
    } else if (shortEnd) {
        ERRMSG("Warning:  The optimizer stopped short of a minimum (false convergence)!");
    }
    const std::string beyond =
        aborted ? std::string()
                : chi2BeyondNoise(PARWRK.RCHMIN, FITTAB.NPTS - OPTVEC(1).NFREE -
                                                     OPTVEC(2).NFREE - OPTVEC(4).NFREE);
    if (!beyond.empty()) ERRMSG(beyond);
    if (logOn) {
        if (mcShort > 0)
            (void)writeFmt(logu, "(1X,A,I5)",
                           " Monte Carlo passes stopped short or at the limit:", mcShort);
        if (!beyond.empty()) (void)writeFmt(logu, "(1X,A)", beyond);
        PRTPAR(false);
        logEnd(logu);
        CLSTXT(wasOpen);
    }
}
}  // namespace

void DOFIT(int MODE) {
    if (MODE < 1 || MODE > 3) {
        ERRMSG("~Internal Error~:  Bad argument to DOFIT!");
        return;
    }
    CLRALL();
    NORMAL();
    SPCLST.ITAB = 1;
    SWITCH.FITRUN = true;
    const FText<kTitleLen> oldTitle3 = PARTAB.PARTTL(3), oldTitle4 = PARTAB.PARTTL(4);
    std::string t4;
    for (int k = 1; k <= fitTabCount(); ++k)
        t4 += " " + std::string(FITTAB.TNAME(k).view().substr(0, 8));
    PARTAB.PARTTL(4) = t4;
    PARTAB.PARTTL(3) = "Best chi-squared undetermined.";
    if (MODE == 1) {
        fillFitTable();
        NUDATA(false);
    }
    int ierr = 0;
    PSUBAY(ierr);
    if (ierr != 0) {
        // A failed fit leaves the parameter set as it was, titles included.
        PARTAB.PARTTL(3) = oldTitle3;
        PARTAB.PARTTL(4) = oldTitle4;
        SWITCH.FITRUN = false;
        return;
    }
    if (MODE == 1) {
        MAKVEC();
        static Arr1<real, kMaxChan> zeros;  // never written: zero errors (static for its size)
        static Arr1<bool, kMaxChan> used;   // scratch of one call (static for its size)
        used.fill(true);
        bool full = false;
        for (int k = 1; k <= fitTabCount() && !full; ++k) {
            const FView1<const FText<kCommLen>> comm(FITTAB.TCOMM.col(k), kCommLines);
            const FView1<const real> vel(FITTAB.TVEL.col(k), kMaxChan);
            const FView1<const real> rh(FITTAB.TRHDR.col(k), kHdrLen);
            const FView1<const int4> ih(FITTAB.TIHDR.col(k), kHdrLen);
            const std::string tname(trimRight(FITTAB.TNAME(k).view()));
            for (int s = 0; s <= (SWITCH.KEEPSUBS ? fitSiteCount() : 0); ++s) {
                if (SPCLST.NSPEC >= kMaxSpec) {
                    full = true;
                    break;
                }
                std::string name;
                if (s == 0) {
                    name = "Th " + tname;
                } else {
                    name =
                        std::string("Sub") + (s < 10 ? " " : "") + std::to_string(s) + ":" + tname;
                }
                if (name.size() > std::size_t(kSpNameLen)) name.resize(std::size_t(kSpNameLen));
                ++SPCLST.NSPEC;
                AD2LST(SPCLST.NSPEC, name, comm,
                       FView1<const real>(MODSPC.THEO.col(k, s, 0), kMaxChan),
                       FView1<const real>(zeros), vel, FView1<const bool>(used), rh, ih);
                const int type = SPCLST.IHDR(10, SPCLST.NSPEC);
                SPCLST.IHDR(10, SPCLST.NSPEC) = 1000 * (type / 1000) + 100 + FITCTL.MODEL();
            }
        }
        REPPLT(false);
        SIMPLT(0, false);
        PFMENU();
    }
    SWITCH.FITRUN = false;
    if (MODE == 1) {
        CLRALL();
        SHOLST();
        SHOACT(false);
    }
}
