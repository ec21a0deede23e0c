// Optimizer library: defaults and checks of the work arrays, limits, the
// interrupt hook, evaluations that fail or give non-finite values, and runs
// nested inside another run's objective.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Lib1Dir/parck.h"
#include "Lib1Dir/rmngb.h"
#include "Lib1Dir/stopx.h"
#include "blocks/fitdata.h"
#include "fitting/calopt.h"
#include "tests/Lib1Dir/optharness.h"

using namespace optharness;

TEST(OptSetup, DefaultsOfTheGeneralKind) {
    std::vector<int4> iv(59 + 672);
    std::vector<real> v(77 + 672 * 695 / 2);
    IVec IV(iv.data(), int(iv.size()));
    RVec V(v.data(), int(v.size()));
    IVSET(2, IV, int(iv.size()), int(v.size()), V);
    EXPECT_EQ(IV(1), 12);
    EXPECT_EQ(IV(PUNIT), 2);
    EXPECT_EQ(IV(FEVLIM), 200);
    EXPECT_EQ(IV(ITLIM), 150);
    EXPECT_EQ(IV(NVDFLT), 25);
    EXPECT_EQ(IV(VPSAVE), 47);
    EXPECT_EQ(IV(LLOC), 72);
    EXPECT_EQ(IV(PRMLOC), 60);
    EXPECT_EQ(IV(DTYPE), 0);
    EXPECT_EQ(IV(INITH), 1);
    EXPECT_EQ(V(DINIT), -1.0f);
    EXPECT_FLOAT_EQ(V(ETA0), 1.1920929e-4f);
    EXPECT_FLOAT_EQ(V(BIAS), 0.8f);
    EXPECT_FLOAT_EQ(V(AFCTOL), 1.4210855e-14f);
    EXPECT_FLOAT_EQ(V(RFCTOL), 2.422181e-5f);
    EXPECT_FLOAT_EQ(V(SCTOL), 2.422181e-5f);
    EXPECT_FLOAT_EQ(V(XCTOL), 3.4526698e-4f);
    EXPECT_FLOAT_EQ(V(XFTOL), 1.1920929e-5f);
    EXPECT_FLOAT_EQ(V(DECFAC), 0.5f);
    EXPECT_FLOAT_EQ(V(RDFCMX), 4.0f);
    EXPECT_FLOAT_EQ(V(TUNER2), 1.0e-4f);
}

TEST(OptSetup, DefaultsOfTheRegressionKind) {
    std::vector<int4> iv(200);
    std::vector<real> v(200);
    IVec IV(iv.data(), 200);
    RVec V(v.data(), 200);
    IVSET(1, IV, 200, 200, V);
    EXPECT_EQ(IV(1), 12);
    EXPECT_EQ(IV(NVDFLT), 32);
    EXPECT_EQ(IV(VSVLOC), 58);
    EXPECT_EQ(IV(VPSAVE), 67);
    EXPECT_EQ(IV(LLOC), 99);
    EXPECT_EQ(IV(PRMLOC), 83);
    EXPECT_EQ(IV(DTYPE), 1);
    EXPECT_EQ(IV(RDASK), 3);
    EXPECT_FLOAT_EQ(V(COSMIN), 1.1920929e-5f);
    EXPECT_FLOAT_EQ(V(DLTFDC), 4.9215658e-3f);
    EXPECT_FLOAT_EQ(V(DLTFDJ), 3.4526698e-4f);
    EXPECT_FLOAT_EQ(V(RLIMIT), 1.8446743e19f);
    EXPECT_FLOAT_EQ(V(FUZZ), 1.5f);
}

TEST(OptSetup, RefusalsOfIvset) {
    struct Case {
        int alg, liv, lv, code;
    };
    const Case cases[] = {{5, 200, 200, 67}, {0, 200, 200, 67}, {2, 58, 200, 15},
                          {2, 59, 70, 16},   {1, 81, 200, 15},  {1, 82, 97, 16}};
    for (const auto& c : cases) {
        std::vector<int4> iv(c.liv, -7);
        std::vector<real> v(c.lv, -7.0f);
        IVSET(c.alg, IVec(iv.data(), c.liv), c.liv, c.lv, RVec(v.data(), c.lv));
        EXPECT_EQ(iv[0], c.code) << c.alg << " " << c.liv << " " << c.lv;
        if (c.code == 67) {
            EXPECT_EQ(iv[PUNIT - 1], 2);
            EXPECT_EQ(iv[FEVLIM - 1], -7);  // nothing else changed
        }
    }
    EXPECT_EQ(R7MDC(7), R7MDC(1));
    EXPECT_EQ(R7MDC(1), std::numeric_limits<real>::min());
    EXPECT_FLOAT_EQ(R7MDC(2), 1.0842022e-19f);
    EXPECT_EQ(I1MACH(6), 1);
}

// The smallest accepted array lengths of both drivers, and one element less.
TEST(OptSetup, ArrayLengthsOfTheDrivers) {
    const OptProblem& p = *findProblem("wood");
    const double x0[] = {-3.0, -1.0, -3.0, -1.0};
    struct Case {
        bool lsq;
        int livShort, lvShort, code;
    };
    const Case cases[] = {{false, 1, 0, 15}, {false, 0, 1, 16}, {false, 0, 0, 3},
                          {true, 1, 0, 15},  {true, 0, 1, 16},  {true, 0, 0, 4}};
    for (const auto& c : cases) {
        RunSetup s;
        s.livShort = c.livShort;
        s.lvShort = c.lvShort;
        Ctx ctx;
        Result r = c.lsq ? runLsq(p, s, &ctx) : runMin(p, s, &ctx);
        if (c.code >= 15) {
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(ctx.evals, 0);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(r.x[i], x0[i]);
        } else {
            EXPECT_GE(r.code, 3);
            EXPECT_LE(r.code, 8);
        }
    }
}

// Checks of PARCK on restarts and on changed settings.
TEST(OptSetup, ParameterChecks) {
    const OptProblem& p = *findProblem("rosenbrock");
    struct Case {
        const char* what;
        void (*change)(IVec IV, RVec V, std::vector<real>& d);
        int code;
    };
    const Case cases[] = {
        {"DECFAC 0.9", [](IVec, RVec V, std::vector<real>&) { V(DECFAC) = 0.9f; }, 22},
        {"two out of range",
         [](IVec, RVec V, std::vector<real>&) {
             V(DECFAC) = 0.9f;
             V(TUNER1) = 0.7f;
         },
         26},
        {"range and NVDFLT",
         [](IVec IV, RVec V, std::vector<real>&) {
             V(DECFAC) = 0.9f;
             IV(NVDFLT) = 24;
         },
         51},
        {"ETA0 below eps", [](IVec, RVec V, std::vector<real>&) { V(ETA0) = 1.0e-9f; }, 42},
        {"BIAS above 1", [](IVec, RVec V, std::vector<real>&) { V(BIAS) = 1.5f; }, 43},
        {"D(2) zero", [](IVec, RVec, std::vector<real>& d) { d[1] = 0.0f; }, 18},
        {"D(2) zero, DINIT 1",
         [](IVec, RVec V, std::vector<real>& d) {
             d[1] = 0.0f;
             V(DINIT) = 1.0f;
         },
         0},
        {"IV(1) 13", [](IVec IV, RVec, std::vector<real>&) { IV(1) = 13; }, 14},
    };
    for (const auto& c : cases) {
        const int n = 2, liv = 59 + n, lv = 77 + n * (n + 23) / 2;
        std::vector<int4> iv(liv);
        std::vector<real> v(lv), d(n, 1.0f), x = {-1.2f, 1.0f}, b = {-5, 5, -5, 5};
        IVec IV(iv.data(), liv);
        RVec V(v.data(), lv);
        IVSET(2, IV, liv, lv, V);
        IV(PUNIT) = 0;
        c.change(IV, V, d);
        Ctx ctx;
        ctx.prob = &p;
        int4 ui = 0;
        real ur = 0.0f;
        MNFB(n, RVec(d.data(), n), RVec(x.data(), n), FView2<real>(b.data(), 2, n), calcf, IV, liv,
             lv, V, IVec(&ui, 1), RVec(&ur, 1), &ctx);
        if (c.code == 0) {
            EXPECT_GE(IV(1), 3) << c.what;
            EXPECT_LE(IV(1), 8) << c.what;
            EXPECT_EQ(d[1], 1.0f) << c.what;
        } else {
            EXPECT_EQ(IV(1), c.code) << c.what;
        }
        if (c.code == 14) {
            EXPECT_EQ(ctx.evals, 0);
            EXPECT_EQ(IV(IVUSED), 59 + n);
            EXPECT_EQ(IV(GLOC), IV(VFREE) - n);
            EXPECT_EQ(IV(VFREE), lv + 1);
        }
    }
    // restarts: another N, and an entry code out of range
    {
        const int n = 2, liv = 59 + 3, lv = 77 + 3 * 26 / 2;
        std::vector<int4> iv(liv);
        std::vector<real> v(lv), d(3, 1.0f), x = {-1.2f, 1.0f, 0.0f}, b = {-5, 5, -5, 5, -5, 5};
        IVec IV(iv.data(), liv);
        RVec V(v.data(), lv);
        IVSET(2, IV, liv, lv, V);
        IV(PUNIT) = 0;
        IV(FEVLIM) = 5;
        Ctx ctx;
        ctx.prob = &p;
        int4 ui = 0;
        real ur = 0.0f;
        MNFB(n, RVec(d.data(), n), RVec(x.data(), n), FView2<real>(b.data(), 2, n), calcf, IV, liv,
             lv, V, IVec(&ui, 1), RVec(&ur, 1), &ctx);
        EXPECT_EQ(IV(1), 9);
        MNFB(3, RVec(d.data(), 3), RVec(x.data(), 3), FView2<real>(b.data(), 2, 3), calcf, IV, liv,
             lv, V, IVec(&ui, 1), RVec(&ur, 1), &ctx);
        EXPECT_EQ(IV(1), 17);
        IV(1) = 20;
        MNFB(n, RVec(d.data(), n), RVec(x.data(), n), FView2<real>(b.data(), 2, n), calcf, IV, liv,
             lv, V, IVec(&ui, 1), RVec(&ur, 1), &ctx);
        EXPECT_EQ(IV(1), 80);
        // resuming after the evaluation limit with a raised limit finishes the run
        IV(1) = 9;
        IV(FEVLIM) = 2000;
        MNFB(n, RVec(d.data(), n), RVec(x.data(), n), FView2<real>(b.data(), 2, n), calcf, IV, liv,
             lv, V, IVec(&ui, 1), RVec(&ur, 1), &ctx);
        EXPECT_GE(IV(1), 3);
        EXPECT_LE(IV(1), 8);
        EXPECT_NEAR(x[0], 1.0f, 2e-3f);
        EXPECT_NEAR(x[1], 1.0f, 4e-3f);
    }
}

// Limits, a fixed component, a start outside the box, reversed bounds.
TEST(OptRun, LimitsAndBounds) {
    const OptProblem& p = *findProblem("rosenbrock");
    for (bool lsq : {false, true}) {
        {
            RunSetup s;
            s.itlim = 0;
            Ctx ctx;
            Result r = lsq ? runLsq(p, s, &ctx) : runMin(p, s, &ctx);
            EXPECT_EQ(r.code, 10);
            EXPECT_EQ(ctx.evals, 3);  // the start and one difference per component
            EXPECT_FLOAT_EQ(r.x[0], -1.2f);
        }
        {
            RunSetup s;
            s.fevlim = 1;
            Ctx ctx;
            Result r = lsq ? runLsq(p, s, &ctx) : runMin(p, s, &ctx);
            EXPECT_EQ(r.code, 9);
            EXPECT_EQ(ctx.evals, 3);
        }
        {
            // x2 fixed at 2: the minimum over x1 of 100 (2 - x1^2)^2 + (1 - x1)^2
            RunSetup s;
            s.lo = {-5, 2};
            s.hi = {5, 2};
            s.x0 = {1.2, 7};  // outside: projected before the first evaluation
            Ctx ctx;
            Result r = lsq ? runLsq(p, s, &ctx) : runMin(p, s, &ctx);
            EXPECT_GE(r.code, 3);
            EXPECT_LE(r.code, 8);
            EXPECT_EQ(r.x[1], 2.0);
            EXPECT_NEAR(r.x[0], 1.4133, 2e-3);
        }
        {
            // x1 free in an interval too short for any difference step
            RunSetup s;
            s.lo = {0.5, -5};
            s.hi = {0.5f + 1e-6, 5};
            Ctx ctx;
            Result r = lsq ? runLsq(p, s, &ctx) : runMin(p, s, &ctx);
            EXPECT_EQ(r.code, 65);
            EXPECT_EQ(r.x[0], 0.5f);
            EXPECT_EQ(r.x[1], 1.0f);
        }
        {
            RunSetup s;
            s.lo = {-5, 3};
            s.hi = {5, 2};
            Ctx ctx;
            Result r = lsq ? runLsq(p, s, &ctx) : runMin(p, s, &ctx);
            EXPECT_EQ(r.code, 82);
            EXPECT_EQ(ctx.evals, 0);
        }
    }
}

namespace {
// Sets the fit status word from inside the objective after a number of calls.
void abortAfter(Ctx& c) {
    if (c.evals == c.hookArg) FITSTA.FITSTA = kFsAbort;
}
bool nanRegion(const double* x) { return x[1] > 1.2; }
bool nanEverywhere(const double*) { return true; }
}  // namespace

// The interrupt hook the start-up installs reads the fit status word: a run
// ends with 11, at the best point found, when the status is above 0 before a
// trial step.  Without a hook the status word does not stop a run.
TEST(OptRun, InterruptHookStopsARun) {
    const OptProblem& p = *findProblem("rosenbrock");
    for (bool lsq : {false, true}) {
        optSetInterruptHook(nullptr);
        resetFitsta();
        RunSetup s0;
        Ctx free;
        free.hook = abortAfter;
        free.hookArg = 20;
        Result r0 = lsq ? runLsq(p, s0, &free) : runMin(p, s0, &free);
        EXPECT_NE(r0.code, 11);
        EXPECT_GT(free.evals, 30);
        optSetInterruptHook(fitInterruptRequested);
        resetFitsta();
        RunSetup s;
        Ctx full;
        Result ref = lsq ? runLsq(p, s, &full) : runMin(p, s, &full);
        ASSERT_GT(full.evals, 30);
        Ctx ctx;
        ctx.hook = abortAfter;
        ctx.hookArg = 20;
        Result r = lsq ? runLsq(p, s, &ctx) : runMin(p, s, &ctx);
        EXPECT_EQ(r.code, 11);
        EXPECT_LT(ctx.evals, full.evals);
        // the gradient in progress is finished, then at most one more
        EXPECT_LE(ctx.evals, 20 + 2 * 2 * 2);
        EXPECT_LT(r.fval, 24.2f);  // better than the start
        EXPECT_FLOAT_EQ(r.fval, static_cast<real>(lsq ? r.f / 2 : r.f));
        // a status already set when the run starts: stops before the first trial
        Ctx ctx2;
        Result r2 = lsq ? runLsq(p, s, &ctx2) : runMin(p, s, &ctx2);
        EXPECT_EQ(r2.code, 11);
        EXPECT_EQ(ctx2.evals, 3);
        resetFitsta();
        optSetInterruptHook(nullptr);
        (void)ref;
    }
}

// An objective that is NaN in a region: those evaluations count as failed,
// the run shrinks its steps and still reaches the minimum; NaN at the start
// ends the run with 63.
TEST(OptRun, NonFiniteValuesAreFailedEvaluations) {
    const OptProblem& p = *findProblem("rosenbrock");
    for (bool lsq : {false, true}) {
        RunSetup s;
        Ctx ctx;
        ctx.failRegion = nanRegion;  // a trial step from the start lands there
        Result r = lsq ? runLsq(p, s, &ctx) : runMin(p, s, &ctx);
        EXPECT_GT(ctx.failed, 0) << lsq;
        EXPECT_GE(r.code, 3) << lsq;
        EXPECT_LE(r.code, 8) << lsq;
        EXPECT_TRUE(std::isfinite(r.fval));
        EXPECT_NEAR(r.x[0], 1.0, 2e-3);
        EXPECT_NEAR(r.x[1], 1.0, 4e-3);
        s.x0 = {2.0, 0.0};
        Ctx bad;
        bad.failRegion = nanEverywhere;
        Result r2 = lsq ? runLsq(p, s, &bad) : runMin(p, s, &bad);
        EXPECT_EQ(r2.code, 63);
        EXPECT_EQ(bad.evals, 1);
        // a gradient that cannot be formed: NaN everywhere except at the start
        Ctx half;
        half.failRegion = [](const double* x) { return !(x[0] == 2.0 && x[1] == 0.0); };
        Result r3 = lsq ? runLsq(p, s, &half) : runMin(p, s, &half);
        EXPECT_EQ(r3.code, 65);
        EXPECT_EQ(r3.x[0], 2.0);
        EXPECT_EQ(r3.x[1], 0.0);
    }
}

namespace {
// Objective whose every evaluation runs a whole inner optimisation with its
// own arrays: min over y of (y - x1)^2 + (y - 1)^2 = (x1 - 1)^2 / 2.
struct Nested {
    bool innerLsq = false;
    bool useInner = true;  // false: the inner result is discarded
    int innerRuns = 0;
};
Nested gNested;

void innerRes(const double* y, double* r) {
    r[0] = y[0] - y[1];  // y[1] carries x1 as a fixed component
    r[1] = y[0] - 1.0;
}
const OptProblem kInner = {"inner", 2, 2, {0.0, 0.0}, innerRes};

void outerRes(const double* x, double* r) {
    RunSetup s;
    s.lo = {-10.0, x[0]};
    s.hi = {10.0, x[0]};
    s.x0 = {0.0, x[0]};
    Ctx c;
    Result in = gNested.innerLsq ? runLsq(kInner, s, &c) : runMin(kInner, s, &c);
    ++gNested.innerRuns;
    double inner = gNested.useInner ? in.f : 0.5 * (x[0] - 1.0) * (x[0] - 1.0);
    r[0] = std::sqrt(std::max(inner, 0.0));
    r[1] = 3.0 * (x[1] - x[0] * x[0]);
    r[2] = 0.0;
}
void outerClosed(const double* x, double* r) {
    r[0] = std::sqrt(0.5) * std::abs(x[0] - 1.0);
    r[1] = 3.0 * (x[1] - x[0] * x[0]);
    r[2] = 0.0;
}
const OptProblem kOuter = {"outer", 2, 3, {3.0, -2.0}, outerRes};
const OptProblem kOuterClosed = {"outer_closed", 2, 3, {3.0, -2.0}, outerClosed};
}  // namespace

// Runs started from inside another run's objective keep to their own arrays:
// an outer run whose objective also runs (and discards) inner optimisations
// takes exactly the path of the same run without them, and an outer run that
// uses the inner minima reaches the closed-form minimum.
TEST(OptRun, NestedRunsShareNoState) {
    for (bool outerLsq : {false, true}) {
        for (bool innerLsq : {false, true}) {
            RunSetup s;
            Ctx plain;
            Result ref =
                outerLsq ? runLsq(kOuterClosed, s, &plain) : runMin(kOuterClosed, s, &plain);
            gNested = Nested{innerLsq, false, 0};
            Ctx nested;
            Result r = outerLsq ? runLsq(kOuter, s, &nested) : runMin(kOuter, s, &nested);
            EXPECT_GT(gNested.innerRuns, 10);
            EXPECT_EQ(r.code, ref.code);
            EXPECT_EQ(nested.evals, plain.evals);
            EXPECT_EQ(r.x, ref.x);
            EXPECT_EQ(r.fval, ref.fval);
            gNested = Nested{innerLsq, true, 0};
            Ctx used;
            Result r2 = outerLsq ? runLsq(kOuter, s, &used) : runMin(kOuter, s, &used);
            EXPECT_GE(r2.code, 3);
            EXPECT_LE(r2.code, 8);
            EXPECT_NEAR(r2.x[0], 1.0, 1e-2);
            EXPECT_NEAR(r2.x[1], 1.0, 2e-2);
        }
    }
}

// The iteration summary: nothing at all with print unit 0, a report with the
// message of the final code otherwise.
TEST(OptRun, SummaryPrinting) {
    const OptProblem& p = *findProblem("rosenbrock");
    for (bool lsq : {false, true}) {
        for (int unit : {0, 2}) {
            if (unit) setenv("OPTPRINT", "1", 1);
            testing::internal::CaptureStdout();
            RunSetup s;
            Result r = lsq ? runLsq(p, s) : runMin(p, s);
            const std::string out = testing::internal::GetCapturedStdout();
            unsetenv("OPTPRINT");
            if (unit == 0) {
                EXPECT_TRUE(out.empty());
                continue;
            }
            EXPECT_NE(out.find(" ***** X-CONVERGENCE *****"), std::string::npos) << out;
            EXPECT_NE(out.find("     I     INITIAL X(I)        D(I)"), std::string::npos);
            EXPECT_NE(out.find(lsq ? "   IT   NF      F       RELDF"
                                   : "    IT   NF       F        RELDF"),
                      std::string::npos);
            EXPECT_NE(out.find(" FUNC. EVALS"), std::string::npos);
            EXPECT_EQ(r.code, 3);
        }
    }
}

// The fit engine's largest level: 672 free variables and 6144 residuals fit
// exactly in the lengths the least-squares driver asks for.
TEST(OptSetup, LargestFitLevelFits) {
    const int P = 672, N = 6144;
    const int liv = 82 + 4 * P, lv = 105 + 2 * P * P + 21 * P + N * (P + 2);
    EXPECT_EQ(liv, 2770);
    EXPECT_EQ(lv, 5058441);
    std::vector<int4> ivv(liv);
    std::vector<real> vv(lv), x(P, 0.5f), b(2 * P);
    for (int i = 0; i < P; ++i) {
        b[2 * i] = 0.0f;
        b[2 * i + 1] = 1.0f;
    }
    IVec IV(ivv.data(), liv);
    RVec V(vv.data(), lv);
    IVSET(1, IV, liv, lv, V);
    IV(PUNIT) = 0;
    IV(1) = 13;  // lay out the storage only
    int4 ui = 0;
    real ur = 0.0f;
    N2FB(N, P, RVec(x.data(), P), FView2<real>(b.data(), 2, P), calcr, IV, liv, lv, V, IVec(&ui, 1),
         RVec(&ur, 1), nullptr);
    EXPECT_EQ(IV(1), 14);
    EXPECT_EQ(IV(IVUSED), liv);
    EXPECT_EQ(IV(VFREE), lv + 1);
    std::vector<int4> iv2(liv - 1);
    IVec IV2(iv2.data(), liv - 1);
    IVSET(1, IV2, liv - 1, lv, V);
    IV2(PUNIT) = 0;
    N2FB(N, P, RVec(x.data(), P), FView2<real>(b.data(), 2, P), calcr, IV2, liv - 1, lv, V,
         IVec(&ui, 1), RVec(&ur, 1), nullptr);
    EXPECT_EQ(IV2(1), 15);
}

// A secant update that overflows leaves no usable Hessian model: the
// minimiser's iteration ends with 65 at once instead of spending its
// evaluation limit on points that are not numbers.  Driven by reverse
// communication: f = |x|^2 / 4 from near its minimum (a short first step),
// then a gradient that is finite but so large along the step that the BFGS
// factor overflows.
TEST(OptRun, OverflowingSecantUpdateEndsTheRun) {
    const int n = 2, liv = 59 + n, lv = 77 + n * (n + 23) / 2;
    std::vector<int4> iv(liv);
    std::vector<real> v(lv), xs = {0.3f, -0.2f}, gs(n), d = {1.0f, 1.0f};
    std::vector<real> bs = {-10.0f, 10.0f, -10.0f, 10.0f};
    IVec IV(iv.data(), liv);
    RVec V(v.data(), lv), X(xs.data(), n), G(gs.data(), n), D(d.data(), n);
    FView2<real> B(bs.data(), 2, n);
    IVSET(2, IV, liv, lv, V);
    IV(PUNIT) = 0;
    real f = 0.0f;
    int gradients = 0, evaluations = 0;
    for (int call = 0; call < 200; ++call) {
        RMNGB(B, D, f, G, IV, liv, lv, n, V, X);
        if (IV(1) == 1) {
            f = 0.25f * (X(1) * X(1) + X(2) * X(2));
            ++evaluations;
        } else if (IV(1) == 2) {
            // the first step is -x/2 = (-0.15, 0.1); the second gradient
            // points along it with components near the largest real
            for (int i = 1; i <= n; ++i)
                G(i) = gradients == 0 ? 0.5f * X(i) : (i == 1 ? -2.0e38f : 2.0e38f);
            ++gradients;
        } else {
            break;
        }
    }
    EXPECT_EQ(IV(1), 65);
    EXPECT_EQ(gradients, 2);
    EXPECT_EQ(evaluations, 2);
    EXPECT_FLOAT_EQ(X(1), 0.15f);  // the point of the last gradient
    EXPECT_FLOAT_EQ(X(2), -0.1f);
}

// Second gradients of 1e30 and more along or against the first step: their
// outer product overflows every secant update, whatever L is left with.  The
// run ends with 65 at the last finite point; it never reports a convergence
// (3 to 6) reached through a step, radius or model that is not a number.
TEST(OptRun, OverflowingUpdatesNeverPassForConvergence) {
    const int n = 2, liv = 59 + n, lv = 77 + n * (n + 23) / 2;
    for (real scale : {1.0e30f, 1.0e33f, 1.0e35f, 1.0e36f, 1.0e37f, 3.0e37f, 1.0e38f, 3.0e38f}) {
        for (real sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(::testing::Message() << scale << " " << sign);
            std::vector<int4> iv(liv);
            std::vector<real> v(lv), xs = {0.3f, -0.2f}, gs(n), d = {1.0f, 1.0f};
            std::vector<real> bs = {-10.0f, 10.0f, -10.0f, 10.0f};
            IVec IV(iv.data(), liv);
            RVec V(v.data(), lv), X(xs.data(), n), G(gs.data(), n), D(d.data(), n);
            FView2<real> B(bs.data(), 2, n);
            IVSET(2, IV, liv, lv, V);
            IV(PUNIT) = 0;
            real f = 0.0f;
            int gradients = 0;
            for (int call = 0; call < 400; ++call) {
                RMNGB(B, D, f, G, IV, liv, lv, n, V, X);
                if (IV(1) == 1) {
                    f = 0.25f * (X(1) * X(1) + X(2) * X(2));
                } else if (IV(1) == 2) {
                    for (int i = 1; i <= n; ++i)
                        G(i) = gradients == 1 ? sign * (i == 1 ? -scale : scale) : 0.5f * X(i);
                    ++gradients;
                } else {
                    break;
                }
            }
            EXPECT_EQ(IV(1), 65);
            EXPECT_TRUE(std::isfinite(X(1)) && std::isfinite(X(2)));
        }
    }
}
