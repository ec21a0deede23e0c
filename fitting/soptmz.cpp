#include "fitting/soptmz.h"

#include <cmath>

#include "blocks/fitdata.h"
#include "fitting/fitmsg.h"
#include "shellkit/message.h"

namespace {
constexpr int kNmax = kMaxFree;
constexpr int kDepth = 3;  // one simplex per fit level

struct SimplexWork {
    Arr2<real, kNmax + 1, kNmax + 1> P;  // (coordinate 1..N, value N+1; vertex)
    Arr2<real, kNmax + 1, 4> T;          // reflected, expanded, outside, inside contraction
    Arr1<real, kNmax> C;                 // centroid
};
SimplexWork gWork[kDepth];
int gDepth = 0;

struct DepthGuard {
    DepthGuard() { ++gDepth; }
    ~DepthGuard() { --gDepth; }
};

real worstIfFailed(real f) { return std::isfinite(f) ? f : kRealMax; }
}  // namespace

void SOPTMZ(FView1<const real> XU, FView1<const real> XL, FView1<const real> X, FView1<real> XOUT,
            int N, SimplexFn FUNC, real& F, int MAXIT) {
    F = 1.0e38f;
    if (N > kNmax) {
        ERRMSG("Too many variables to optimize!  Aborting.");
        FITSTA.FITSTA = kFsError;
        return;
    }
    if (MAXIT <= 0 || N < 1) {
        for (int j = 1; j <= N; ++j) XOUT(j) = X(j);
        FUNC(XOUT, N, XU, XL, F);
        F = worstIfFailed(F);
        return;
    }
    if (gDepth >= kDepth) {
        ERRMSG("Too many nested optimizations!  Aborting.");
        FITSTA.FITSTA = kFsError;
        return;
    }
    DepthGuard guard;
    SimplexWork& w = gWork[gDepth - 1];
    auto& P = w.P;
    const int V = N + 1;  // value slot
    constexpr real kFrac = 0.3f;

    // Start simplex: the start point; vertex 1 moves every coordinate towards
    // its lower bound, vertex i + 1 the same but coordinate i towards its
    // upper bound.  Only vertex 1 moves the last coordinate, so where that
    // coordinate starts on its lower bound vertex 1 moves it alone, upwards:
    // otherwise the simplex would be flat in it and never move it.
    for (int j = 1; j <= N; ++j) P(j, N + 1) = X(j);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j)
            P(j, i) = (j == i - 1) ? kFrac * XU(j) + (1.0f - kFrac) * X(j)
                                   : kFrac * XL(j) + (1.0f - kFrac) * X(j);
    if (P(N, 1) == X(N)) {
        for (int j = 1; j < N; ++j) P(j, 1) = X(j);
        P(N, 1) = kFrac * XU(N) + (1.0f - kFrac) * X(N);
    }

    int count = 0;
    int ilo = N + 1, ihi = 1, inhi = 1, lastrep = 0, lastimp = 0;
    real fbest = 0.0f;
    bool first = true;
    auto eval = [&](real* pt, real& val) {
        FUNC(FView1<real>(pt, N), N, XU, XL, val);
        val = worstIfFailed(val);
        ++count;
        return FITSTA.FITSTA >= 2;
    };
    auto finish = [&]() {
        for (int j = 1; j <= N; ++j) XOUT(j) = P(j, ilo);
        F = P(V, ilo);
    };
    for (int i = N + 1; i >= 1; --i) {
        if (eval(P.col(i), P(V, i))) {
            // Before the first iteration the start vertex is the answer.
            ilo = N + 1;
            finish();
            return;
        }
    }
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
            break;
        }
        bool collapsed = true;
        for (int j = 1; j <= N && collapsed; ++j) {
            real lo = P(j, 1), hi = P(j, 1);
            for (int i = 2; i <= N + 1; ++i) {
                if (P(j, i) < lo) lo = P(j, i);
                if (P(j, i) > hi) hi = P(j, i);
            }
            collapsed = !(hi - lo > 0.002f * (XU(j) - XL(j)));
        }
        if (collapsed) break;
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
        if (eval(w.T.col(1), w.T(V, 1))) break;
        const real fr = w.T(V, 1);
        if (FITSTA.FITSTA != 0) {
            replace(1);
        } else if (fr < P(V, ilo)) {
            if (eval(w.T.col(2), w.T(V, 2))) break;
            replace(w.T(V, 2) <= fr ? 2 : 1);
        } else if (fr <= P(V, ihi)) {
            replace(1);
        } else {
            if (eval(w.T.col(3), w.T(V, 3))) break;
            if (FITSTA.FITSTA != 0 || !(w.T(V, 3) > P(V, ihi))) {
                replace(3);
            } else {
                if (eval(w.T.col(4), w.T(V, 4))) break;
                replace(4);
            }
        }
        lastrep = ihi;
        if (count > MAXIT) {
            fitNoticeOnce(" ITER .GE. ITMAX : OPTIMIZATION STOPPED.");
            break;
        }
    }
    finish();
}
