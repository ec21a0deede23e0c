#include "fitting/soptmz.h"

#include <algorithm>
#include <cmath>

#include "blocks/fitdata.h"
#include "fitting/fiteng.h"
#include "fitting/fitmsg.h"
#include "shellkit/message.h"

namespace {
constexpr int kNmax = kMaxFree;
constexpr int kDepth = 3;  // one simplex per fit level

// Work arrays of one SOPTMZ run, one set per nesting depth: scratch of one
// call (the depth lives in FITENG).
struct SimplexWork {
    Arr2<real, kNmax + 1, kNmax + 1> P;  // (coordinate 1..N, value N+1; vertex)
    Arr2<real, kNmax + 1, 4> T;          // reflected, expanded, outside, inside contraction
    Arr1<real, kNmax> C;                 // centroid
    Arr1<real, kNmax> S;                 // start point of the run
    Arr1<real, kNmax> H;                 // start step of each coordinate (signed)
    Arr1<real, kNmax> W;                 // each coordinate's scale (reach)
};
SimplexWork gWork[kDepth];

struct DepthGuard {
    DepthGuard() { ++FITENG.SIMPLEXDEPTH; }
    ~DepthGuard() { --FITENG.SIMPLEXDEPTH; }
};

real worstIfFailed(real f) { return std::isfinite(f) ? f : kRealMax; }

// How one run of the simplex ended.
enum class RunEnd { kSettled, kLimit, kStopped };

// One run from w.S; the best vertex ends in column ilo.
struct Run {
    SimplexWork& w;
    int N;
    FView1<const real> XU, XL;
    SimplexFn FUNC;
    int MAXIT;
    int& count;  // evaluations of every run of this call
    int ilo = 0;
    bool restart = false;  // fit the start steps to the objective's scale

    // A restart's start steps, fitted after the start simplex is evaluated:
    // a vertex whose value lies more than 4 R above the start point's (R =
    // simplexRestartRise) has its step cut by sqrt(R / rise), at most
    // sixteenfold, and is evaluated again, up to four times.  Near a minimum
    // of chi-squared a step along which it rises by about R is some standard
    // errors of that coordinate with the others held; a step of a fixed share
    // of the box may be many of them in one coordinate and a fraction of one
    // in another, and such a simplex stalls before it has found its scale.
    bool fitSteps() {
        auto& P = w.P;
        const int V = N + 1;
        const real f0 = P(V, N + 1);
        const real rise = simplexRestartRise(f0);
        for (int i = 1; i <= N; ++i) {
            for (int k = 0; k < 4 && count <= MAXIT; ++k) {
                const real d = P(V, i) - f0;
                if (!(d > 4.0f * rise)) break;
                const real h = (P(i, i) - w.S(i)) * std::max(std::sqrt(rise / d), 0.0625f);
                if (w.S(i) + h == w.S(i)) break;
                P(i, i) = w.S(i) + h;
                if (eval(P.col(i), P(V, i))) return true;
            }
        }
        return false;
    }

    bool eval(real* pt, real& val) {
        FUNC(FView1<real>(pt, N), N, XU, XL, val);
        val = worstIfFailed(val);
        ++count;
        return FITSTA.FITSTA >= 2;
    }

    RunEnd go() {
        auto& P = w.P;
        const int V = N + 1;  // value slot
        // Start simplex: the start point (vertex N + 1) and, for each
        // coordinate i, vertex i with coordinate i alone moved by H(i)
        // towards its farther bound.  The edges from vertex N + 1 are then N
        // multiples of the unit vectors: the simplex spans every coordinate
        // whose bounds are apart, wherever the start lies in them.
        for (int j = 1; j <= N; ++j) P(j, N + 1) = w.S(j);
        for (int i = 1; i <= N; ++i) {
            for (int j = 1; j <= N; ++j) P(j, i) = w.S(j);
            P(i, i) = w.S(i) + w.H(i);
        }
        ilo = N + 1;
        int ihi = 1, inhi = 1, lastrep = 0, lastimp = 0;
        real fbest = 0.0f;
        bool first = true;
        for (int i = N + 1; i >= 1; --i)
            if (eval(P.col(i), P(V, i))) return RunEnd::kStopped;  // the start point stands
        if (restart && fitSteps()) return RunEnd::kStopped;
        auto replace = [&](int t) {
            for (int j = 1; j <= V; ++j) P(j, ihi) = w.T(j, t);
        };
        for (;;) {
            ilo = 1;
            ihi = 1;
            for (int i = 2; i <= N + 1; ++i) {
                if (P(V, i) < P(V, ilo)) ilo = i;
                if (P(V, i) > P(V, ihi)) ihi = i;
            }
            inhi = ilo;
            for (int i = 1; i <= N + 1; ++i)
                if (i != ihi && P(V, i) > P(V, inhi)) inhi = i;
            if (!first && ihi == lastrep) {
                const int t = ihi;
                ihi = inhi;
                inhi = t;
            }
            if (first) {
                fbest = P(V, ilo);
                lastimp = count;
                first = false;
            } else if (P(V, ilo) < 0.99f * fbest) {
                fbest = P(V, ilo);
                lastimp = count;
            } else if (count - lastimp >= 10 * N) {
                return RunEnd::kSettled;
            }
            bool collapsed = true;
            for (int j = 1; j <= N && collapsed; ++j) {
                real lo = P(j, 1), hi = P(j, 1);
                for (int i = 2; i <= N + 1; ++i) {
                    if (P(j, i) < lo) lo = P(j, i);
                    if (P(j, i) > hi) hi = P(j, i);
                }
                collapsed = !(hi - lo > 0.002f * w.W(j));
            }
            if (collapsed) return RunEnd::kSettled;
            for (int j = 1; j <= N; ++j) {
                real s = 0.0f;
                for (int i = 1; i <= N + 1; ++i)
                    if (i != ihi) s += P(j, i);
                w.C(j) = s / static_cast<real>(N);
            }
            for (int j = 1; j <= N; ++j) {
                const real c = w.C(j), x = P(j, ihi);
                w.T(j, 1) = 2.0f * c - x;
                w.T(j, 2) = 3.0f * c - 2.0f * x;
                w.T(j, 3) = 1.5f * c - 0.5f * x;
                w.T(j, 4) = 0.5f * x + 0.5f * c;
            }
            if (eval(w.T.col(1), w.T(V, 1))) return RunEnd::kStopped;
            const real fr = w.T(V, 1);
            if (FITSTA.FITSTA != 0) {
                replace(1);
            } else if (fr < P(V, ilo)) {
                if (eval(w.T.col(2), w.T(V, 2))) return RunEnd::kStopped;
                replace(w.T(V, 2) <= fr ? 2 : 1);
            } else if (fr <= P(V, ihi)) {
                replace(1);
            } else {
                if (eval(w.T.col(3), w.T(V, 3))) return RunEnd::kStopped;
                if (FITSTA.FITSTA != 0 || !(w.T(V, 3) > P(V, ihi))) {
                    replace(3);
                } else {
                    if (eval(w.T.col(4), w.T(V, 4))) return RunEnd::kStopped;
                    replace(4);
                }
            }
            lastrep = ihi;
            if (count > MAXIT) {
                fitNoticeOnce(" ITER .GE. ITMAX : OPTIMIZATION STOPPED.");
                return RunEnd::kLimit;
            }
        }
    }
};
}  // namespace

real simplexRestartGain(real f) { return 0.01f + 1.0e-5f * std::fabs(f); }
real simplexRestartRise(real f) { return 100.0f * simplexRestartGain(f); }

SimplexEnd soptmzLastEnd() { return FITENG.SIMPLEXEND; }

void SOPTMZ(FView1<const real> XU, FView1<const real> XL, FView1<const real> X, FView1<real> XOUT,
            int N, SimplexFn FUNC, real& F, int MAXIT, const real* UNIT) {
    F = 1.0e38f;
    FITENG.SIMPLEXEND = SimplexEnd::kMinimum;
    if (N > kNmax) {
        ERRMSG("Too many variables to optimize!  Aborting.");
        FITSTA.FITSTA = kFsError;
        return;
    }
    if (MAXIT <= 0 || N < 1) {
        for (int j = 1; j <= N; ++j) XOUT(j) = X(j);
        FUNC(XOUT, N, XU, XL, F);
        F = worstIfFailed(F);
        if (N >= 1) FITENG.SIMPLEXEND = SimplexEnd::kLimit;  // the limit allows no step
        return;
    }
    if (FITENG.SIMPLEXDEPTH >= kDepth) {
        ERRMSG("Too many nested optimizations!  Aborting.");
        FITSTA.FITSTA = kFsError;
        return;
    }
    DepthGuard guard;
    SimplexWork& w = gWork[FITENG.SIMPLEXDEPTH - 1];
    const int V = N + 1;
    int count = 0;
    Run run{w, N, XU, XL, FUNC, MAXIT, count};
    // The first run from X with steps 30 % of the way to the farther bounds;
    // then runs from the best point so far with a new start simplex (the
    // stall rule and a flattened simplex end a run short of the minimum)
    // until a run no longer gains more than simplexRestartGain, the
    // evaluation limit ends one, or FITSTA >= 2.  A restart's step in a
    // coordinate is twice the spread the last run ended with, at least 1 %
    // of the bound interval and at most the first run's rule: near the
    // minimum a simplex of the whole box would stall (1 % of chi-squared in
    // 10 N evaluations) before it came back.  Once the restart's start
    // simplex is evaluated, steps that climb far above the start point are
    // cut to the objective's scale there (Run::fitSteps).
    // Each coordinate's scale (W): its bound interval, or where that is
    // more than 1e4 times the variable's own size max(unit, |x|) an open
    // bound (a box a million spans wide set to mean "free"), the size.  The
    // interval of such a box made the first step hundreds of thousands of
    // spans long, the collapse test blind and every restart's step at
    // least ten thousand spans: the simplex never resolved the coordinate
    // and settled where it had jumped (a width gone negative, 60-110 above
    // the minimum the same problem in a modest box reaches).
    for (int j = 1; j <= N; ++j) {
        const real unit = UNIT != nullptr && UNIT[j - 1] > 0.0f ? UNIT[j - 1] : 1.0f;
        const real span = XU(j) - XL(j);
        w.W(j) = openBound(span, unit, X(j)) ? std::max(unit, std::fabs(X(j))) : span;
    }
    constexpr real kFrac = 0.3f;
    auto firstStep = [&](int j, real x) {
        const real far = XU(j) - x >= x - XL(j) ? XU(j) : XL(j);
        const real d = far - x;
        return kFrac * (std::fabs(d) <= w.W(j) ? d : std::copysign(w.W(j), d));
    };
    for (int j = 1; j <= N; ++j) {
        w.S(j) = X(j);
        w.H(j) = firstStep(j, X(j));
    }
    bool haveBest = false;
    int idle = 0;  // restarts in a row that gained nothing
    real fbest = kRealMax;
    SimplexEnd end = SimplexEnd::kMinimum;
    for (;;) {
        run.restart = haveBest;
        const RunEnd e = run.go();
        const real f = w.P(V, run.ilo);
        const bool better = !haveBest || f < fbest;
        const real gain = haveBest ? fbest - f : kRealMax;
        // the next run's steps from this run's final spread
        for (int j = 1; j <= N; ++j) {
            real lo = w.P(j, 1), hi = w.P(j, 1);
            for (int i = 2; i <= N + 1; ++i) {
                lo = std::min(lo, w.P(j, i));
                hi = std::max(hi, w.P(j, i));
            }
            w.H(j) = 2.0f * (hi - lo);
        }
        if (better) {
            for (int j = 1; j <= N; ++j) w.S(j) = w.P(j, run.ilo);
            fbest = f;
            haveBest = true;
        }
        for (int j = 1; j <= N; ++j) {
            const real h0 = firstStep(j, w.S(j));
            const real h = std::max(w.H(j), 0.01f * w.W(j));
            w.H(j) = std::fabs(h0) <= h ? h0 : std::copysign(h, h0);
        }
        if (e == RunEnd::kStopped) break;
        if (e == RunEnd::kLimit || FITSTA.FITSTA == kFsLimit) {
            // Stopped by the limit: short of the minimum unless this run,
            // a restart, had not gained either.
            if (gain > simplexRestartGain(fbest)) end = SimplexEnd::kLimit;
            break;
        }
        if (gain > simplexRestartGain(fbest)) {
            idle = 0;
            continue;
        }
        // A restart that gained nothing is tried once more with its steps
        // the other way (where the bounds leave room): a simplex on one side
        // of a bent valley may miss the way down on the other.
        if (++idle >= 2) break;
        for (int j = 1; j <= N; ++j) {
            const real x = w.S(j), h = -w.H(j);
            const real room = h > 0.0f ? XU(j) - x : x - XL(j);
            if (room > 0.0f) w.H(j) = std::copysign(std::min(std::fabs(h), room), h);
        }
    }
    FITENG.SIMPLEXEND = end;
    for (int j = 1; j <= N; ++j) XOUT(j) = w.S(j);
    F = fbest;
}
