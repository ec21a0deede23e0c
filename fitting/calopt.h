#pragma once
// Optimizer dispatch of the fit engine: CALOPT optimises one level of the
// nested fit with the optimizer of METHOD; CALFUN is the common wrapper that
// applies the bound policy and calls the level's objective; five adapters per
// level turn the optimizers' calling forms into CALFUN calls.
//
// METHOD: 1 the bounded simplex (SOPTMZ), 2 LMDIF1 (-2: no bound test in the
// adapters), 3 the optimizer library's bounded minimiser, 5 its bounded
// least-squares driver, 4 not available (notice, nothing optimised).
// Methods 3 and 5 run with the library's defaults except the evaluation and
// iteration limits (674 x the level's limit) and no printing; the library's
// work arrays IV (2770) and V (5,058,441) exist once per level.  A library
// run that ends in singular or false convergence is started again from its
// end point (see caloptLevelEnd).
// LMDIF1's difference steps have the bound spans as floors.
//
// Every level owns its work arrays (LMDIF1's, the library's, CALFUN's trial point,
// the residual tables), so an inner optimisation leaves the outer one as it
// was.  The stop request is read from FITSTA.FITSTA only.
#include "Lib1Dir/mnfb.h"
#include "Lib1Dir/n2fb.h"
#include "runtime/farray.h"
#include "runtime/minpack.h"
#include "runtime/real.h"

// The objective form of the three levels (CALGL, CALLC, CALGA): FV(p) of the
// NP trial points XP(., p) (leading dimension LD) with weights W(p); FVEC(M)
// the weighted residuals of point 1; IERR 0 or the status of a failed step.
using FitObjective = void (*)(int N, int LD, int NP, FView2<real> XP, int M, FView1<const real> W,
                              FView1<real> FV, FView1<real> FVEC, int& IERR);

// Adapter forms: 1 the simplex's, 2 LMDIF1's, 3 the bounded minimiser's
// function routine, 5 the bounded least-squares driver's residual routine
// (UFPARM carries adapter 1, never called by the library).  Method 3 is fed
// through adapter 5 (chi-squared and its gradient from the residuals), so
// CALOPT leaves adapter 3 uncalled.  Method 4 has no optimizer in the
// program; its adapter slot is unused.
using Adapter1 = void (*)(FView1<real> X, int N, FView1<const real> XU, FView1<const real> XL,
                          real& F);
using Adapter2 = Lmdif1Fcn;
using Adapter3 = OptCalcf;
using Adapter4 = void (*)();
using Adapter5 = OptCalcr;

// CALOPT: N free variables, start X, bounds XL/XU, M residuals, MAXIT the
// level's evaluation limit, LEVEL 1..3, the level's five adapters; XWORK out
// the optimizer's final point; F out the chi-squared of the level's best
// model, FVEC(M) out its packed residuals; IERR out 0, -708 (FITSTA was 4) or
// 707 (bad level or method, FITSTA := 4).  Resets the level's best value and
// count first; afterwards FITSTA 1 goes back to 0, 3 stays; reports the end
// of levels 1 and 2 to the progress panel.
void CALOPT(int N, FView1<const real> X, FView1<const real> XL, FView1<const real> XU, int M,
            int MAXIT, int LEVEL, int METHOD, Adapter1 F1, Adapter2 F2, Adapter3 F3, Adapter4 F4,
            Adapter5 F5, FView1<real> XWORK, real& F, FView1<real> FVEC, int& IERR);

// CALFUN: one evaluation of FUNC at X.  PEN 0: no bound test; < 0 (wall): a
// point outside the bounds gets F = 1e10 without an evaluation; > 0: the
// point is moved inside (FORCIN) and weighted 1 + penalty.  GRAD and G
// keep the calling form: every caller passes GRAD 0, no gradient is formed
// and G is left as it is.  An objective value that is not finite comes back as the largest real
// (a failed evaluation).
void CALFUN(FitObjective FUNC, int N, FView1<const real> X, FView1<const real> XL,
            FView1<const real> XU, int PEN, int GRAD, int M, real& F, FView1<real> G,
            FView1<real> FVEC, int& IERR);

// The adapters of the three levels.
void CALGL1(FView1<real> X, int N, FView1<const real> XU, FView1<const real> XL, real& F);
void CALGL2(int M, int N, real* X, real* FVEC, int& IFLAG);
void CALGL3(int N, FView1<real> X, int& NF, real& F, FView1<int4> UIPARM, FView1<real> URPARM,
            void* UFPARM);
void CALGL5(int N, int P, FView1<real> X, int& NF, FView1<real> R, FView1<int4> UIPARM,
            FView1<real> URPARM, void* UFPARM);
void CALLC1(FView1<real> X, int N, FView1<const real> XU, FView1<const real> XL, real& F);
void CALLC2(int M, int N, real* X, real* FVEC, int& IFLAG);
void CALLC3(int N, FView1<real> X, int& NF, real& F, FView1<int4> UIPARM, FView1<real> URPARM,
            void* UFPARM);
void CALLC5(int N, int P, FView1<real> X, int& NF, FView1<real> R, FView1<int4> UIPARM,
            FView1<real> URPARM, void* UFPARM);
void CALGA1(FView1<real> X, int N, FView1<const real> XU, FView1<const real> XL, real& F);
void CALGA2(int M, int N, real* X, real* FVEC, int& IFLAG);
void CALGA3(int N, FView1<real> X, int& NF, real& F, FView1<int4> UIPARM, FView1<real> URPARM,
            void* UFPARM);
void CALGA5(int N, int P, FView1<real> X, int& NF, FView1<real> R, FView1<int4> UIPARM,
            FView1<real> URPARM, void* UFPARM);

// How the last optimisation of a level (1..3) ended: 0 at a minimum,
// kFitEndShort a library run that kept ending in singular or false
// convergence while its restarts still gained (or, on a level the end check
// judges, a descent from the end still gaining after its runs),
// kFitEndLimit stopped by the evaluation limit short of the minimum (FITSTA
// 1, the simplex's or the library's own limit, or a limit of 0 or below with
// free variables).  On a level the end check judges (the outermost, or an
// inner one judged at the best point) the end is the check's: a descent
// from the method's end (fitting/calopt.cpp, checkEnd).  Levels 1 and 2 include the end
// of the inner optimisation behind their best point (caloptNoteBest, called
// by the level's objective at every new best with the chi-squared of the
// best point itself: a point moved into its bounds is kept with its value
// weighted by the move's penalty, which the end check must not take for
// the point's chi-squared); where the end
// check of the fit's outermost level finds its minimum, that inner end is
// judged afresh at the best point by the inner level's own end check, so an
// inner level's limit per run labels only a result short of its minimum.
inline constexpr int kFitEndShort = 1;
inline constexpr int kFitEndLimit = 2;
int caloptLevelEnd(int level);
void caloptNoteBest(int level, real chi2);

// The end check's shortcuts on a level whose every evaluation is a whole
// inner fit (on unless switched off; the tests compare the verdicts with
// and without them): at the evaluation limit the Gauss-Newton step from
// the forward probes' columns judges a wide valley before the
// central-difference estimate is made, which then takes the points the
// verdict already evaluated from its memo.
// Returns how often they served since the last call (memo hits, verdicts).
int caloptNestedShortcuts(bool on);

// The optimizers' interrupt question (installed for STOPX, Lib1Dir/stopx.h,
// at start-up): true when the fit status word FITSTA.FITSTA is above 0 (a
// level's evaluation limit, an abort requested from the in-fit menu, or an
// error).
bool fitInterruptRequested();

// CALOPT for level L (1..3) with the level's adapters.
void caloptLevel(int L, int N, FView1<const real> X, FView1<const real> XL, FView1<const real> XU,
                 int M, int MAXIT, int METHOD, FView1<real> XWORK, real& F, FView1<real> FVEC,
                 int& IERR);

