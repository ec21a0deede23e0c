/*
 * Minimises a function within bounds from its values alone. MNFB evaluates the function whenever
 * RMNFB returns with IV(1) of 1 or 2; RMNFB drives RMNGB and answers its gradient requests with
 * differences from S3GRD. S3GRD changes one component of X, returns for a value, and picks up at
 * the same component on the next call. IV, V and the perturbed X hold the progress between
 * returns, so the caller must not alter them in between, apart from reporting a failed evaluation.
 */
#include "Lib1Dir/mnfb.h"

#include <cmath>

#include "Lib1Dir/rmngb.h"

void MNFB(int N, RVec D, RVec X, FView2<real> B, OptCalcf CALCF, IVec IV, int LIV, int LV, RVec V,
          IVec UIPARM, RVec URPARM, void* UFPARM) {
    real f = 0.0f;
    for (;;) {
        RMNFB(B, D, f, IV, LIV, LV, N, V, X);
        if (IV(1) > 2) return;
        int nf = IV(NFEVAL);
        CALCF(N, X, nf, f, UIPARM, URPARM, UFPARM);
        // NOEVAL = 1 tells the next call that no usable value came back, whether X was a trial
        // point or a difference point.
        if (nf <= 0 || !std::isfinite(f)) IV(NOEVAL) = 1;
    }
}

void RMNFB(FView2<real> B, RVec D, real& FX, IVec IV, int LIV, int LV, int N, RVec V, RVec X) {
    enum Lbl { A, C };
    Lbl go = A;
    bool withGrad = true;
    bool asked13 = false;
    const int iv1 = IV(1);
    if (iv1 == 1) {
        go = A;
    } else if (iv1 == 2) {
        if (IV(NOEVAL) == 0) {
            go = C;
        } else {
            // the finite difference failed: put the perturbed component back,
            // so that the run ends at the point whose gradient was wanted
            const int st = IV(FDGST);
            // FDGST encodes the component plus 0, N or 2N: with N = 3, -8 means component 2. The
            // two V entries read below are XISAVE and FX0 of S3GRD's W.
            int i = std::abs(st);
            if (i > 2 * N) i -= 2 * N;
            if (i > N) i -= N;
            if (st != 0 && i >= 1 && i <= N) {
                X(i) = V(IV(GLOC) - N - 1);
                FX = V(IV(GLOC) - N - 3);
            }
            go = A;
        }
    } else {
        if (iv1 == 0) IVSET(2, IV, LIV, LV, V);
        const int c = IV(1);
        // The extra 2N + 6 reals hold W (6), the curvatures (N) and the gradient (N), in that
        // order just below the updated VFREE.
        if (c == 12 || c == 13) IV(VSHRT) = IV(VSHRT) + 2 * N + 6;
        if (c == 14 || (c >= 3 && c <= 11)) {
            withGrad = true;
        } else {
            withGrad = false;
            asked13 = (c == 13);
            // A fresh start is turned into a layout request first; the answer 14 is handled below
            // and the run goes on without returning.
            if (c == 12) IV(1) = 13;
        }
    }
    for (;;) {
        if (go == A) {
            if (withGrad) {
                RMNGB(B, D, FX, vsub(V, IV(GLOC), N), IV, LIV, LV, N, V, X);
            } else {
                RMNGB(B, D, FX, X, IV, LIV, LV, N, V, X);
            }
            const int c = IV(1);
            if (c == 1) return;
            if (c == 14) {
                if (withGrad) return;  // not expected: storage was laid out before
                IV(GLOC) = IV(VFREE) + N + 6;
                IV(VFREE) = IV(GLOC) + N;
                if (asked13) return;
                withGrad = true;
                continue;
            }
            if (c != 2) return;
            // the iteration wants the gradient at X
            RVec g = vsub(V, IV(GLOC), N);
            RVec alpha = vsub(V, IV(GLOC) - N, N);
            if (IV(ITCNT) == 0) V7SCP(N, g, 0.0f);
            RVec L = vsub(V, IV(LLOC), N * (N + 1) / 2);
            // The diagonal of L L' is the curvature estimate for each variable: a second row (1,
            // 2) gives 1 + 4 = 5, stored under the variable's own number.
            for (int k = 1; k <= N; ++k) {
                int row0 = k * (k - 1) / 2;
                real t = 0.0f;
                for (int j = 1; j <= k; ++j) t = t + L(row0 + j) * L(row0 + j);
                alpha(IV(IV(PRMLOC) + k - 1)) = t;
            }
            IV(NGEVAL) = IV(NGEVAL) - 1;
            IV(FDGST) = 0;
            FX = V(FVAL);
            go = C;
        }
        // C: continue the finite-difference gradient
        RVec g = vsub(V, IV(GLOC), N);
        RVec alpha = vsub(V, IV(GLOC) - N, N);
        RVec w = vsub(V, IV(GLOC) - N - 6, 6);
        int irc = IV(FDGST);
        S3GRD(alpha, B, D, V(ETA0), FX, g, irc, N, w, X);
        IV(FDGST) = irc;
        if (irc == 0) {
            IV(1) = 2;
            go = A;
            continue;
        }
        // Negative codes and codes up to N wait for a value; a larger one means that no difference
        // fitted between the bounds.
        if (irc <= N) {
            IV(NGEVAL) = IV(NGEVAL) + 1;
            IV(1) = 2;
            return;
        }
        IV(NOEVAL) = 1;
        IV(1) = 2;
        go = A;
    }
}

void S3GRD(RVec ALPHA, FView2<real> B, RVec D, real ETA0, real& FX, RVec G, int& IRC, int N, RVec W,
           RVec X) {
    constexpr real c2000 = 2000.0f, hmax0 = 0.02f, hmin0 = 50.0f, p002 = 0.002f;
    enum { MACHEP = 1, H0 = 2, FH = 3, FX0 = 4, HSAVE = 5, XISAVE = 6 };
    int i = 0;
    if (IRC < 0) {
        int a = -IRC;
        if (a <= N) {
            i = a;
            // The sign of HSAVE tells the two central values apart: positive after x + h, negative
            // after x - h.
            if (W(HSAVE) > 0.0f) {
                W(FH) = FX;
                X(i) = W(XISAVE) - W(HSAVE);
                W(HSAVE) = -W(HSAVE);
                return;
            }
            real h = -W(HSAVE);
            G(i) = (W(FH) - FX) / (2.0f * h);
            X(i) = W(XISAVE);
        } else if (a <= 2 * N) {
            i = a - N;
            W(FH) = FX;
            W(HSAVE) = 2.0f * W(HSAVE);
            X(i) = W(XISAVE) + W(HSAVE);
            IRC = -(i + 2 * N);
            return;
        } else {
            i = a - 2 * N;
            // HSAVE is 2h by now. For x^2 at x = 1 with h = 1 the values 1, 4 and 9 give (16 - 9 -
            // 3) / 2 = 2, the exact slope.
            G(i) = (4.0f * W(FH) - FX - 3.0f * W(FX0)) / W(HSAVE);
            X(i) = W(XISAVE);
            IRC = i;
        }
    } else if (IRC > 0) {
        i = IRC;
        G(i) = (FX - W(FX0)) / W(HSAVE);
        X(i) = W(XISAVE);
    } else {
        W(MACHEP) = R7MDC(3);
        W(H0) = std::sqrt(W(MACHEP));
        W(FX0) = FX;
    }
    for (;;) {
        i = std::abs(IRC) + 1;
        if (i > N) {
            FX = W(FX0);
            IRC = 0;
            return;
        }
        IRC = i;
        // A variable held by equal bounds gets a zero slope without an evaluation.
        if (B(1, i) >= B(2, i)) {
            G(i) = 0.0f;
            continue;
        }
        break;
    }
    const real machep = W(MACHEP);
    const real h0 = W(H0);
    const real afx = std::abs(W(FX0));
    const real hmin = hmin0 * machep;
    const real xi = X(i);
    W(XISAVE) = xi;
    // The size of the variable: |x|, 1/D, and at least its bound span, so a
    // variable near 0 is not differentiated over a vanishing step.  A span
    // above 1e4 max(1, |x|) is an open bound, not a scale.
    const real span = B(2, i) - B(1, i);
    const bool scaled = span <= 1.0e4f * std::max(1.0f, std::abs(xi));
    const real axibar = std::max(std::max(std::abs(xi), 1.0f / D(i)), scaled ? span : 0.0f);
    const real gi = G(i);
    const real agi = std::abs(gi);
    real eta = std::abs(ETA0);
    if (afx > 0.0f) eta = std::max(eta, agi * std::abs(xi) * machep / afx);
    const real alphai = ALPHA(i);
    real h = 0.0f;
    bool central = false;
    if (alphai == 0.0f) {
        h = axibar;
    } else if (gi == 0.0f || FX == 0.0f) {
        h = h0 * axibar;
    } else {
        const real afxeta = afx * eta;
        const real aai = std::abs(alphai);
        // The step balances noise in f against curvature: noise 1e-4 and curvature 1 give 0.02
        // before the correction on the next line.
        if (gi * gi > afxeta * aai) {
            h = 2.0f * std::sqrt(afxeta / aai);
            h = h * (1.0f - aai * h / (3.0f * aai * h + 4.0f * agi));
        } else {
            h = 2.0f * std::pow(afxeta * agi, 1.0f / 3.0f) * std::pow(aai, -2.0f / 3.0f);
            h = h * (1.0f - 2.0f * agi / (3.0f * aai * h + 4.0f * agi));
        }
        h = std::max(h, hmin * axibar);
        // A one-sided difference is kept while its curvature error is small beside the slope;
        // otherwise a central one, costing a second evaluation, is used.
        if (aai * h <= p002 * agi) {
            if (h >= hmax0 * axibar) h = h0 * axibar;
            if (alphai * gi < 0.0f) h = -h;
        } else {
            central = true;
            h = c2000 * afxeta / (agi + std::sqrt(gi * gi + c2000 * afxeta * aai));
            h = std::max(h, hmin * axibar);
            if (h >= hmax0 * axibar) h = axibar * std::pow(h0, 2.0f / 3.0f);
        }
    }
    auto fail = [&]() {
        IRC = i + N;
        FX = W(FX0);
    };
    if (central) {
        // With no room below, the points x + h and x + 2h are used; the mirrored case takes a
        // negative h. The code left in IRC tells the next call which formula applies.
        if (xi - h < B(1, i)) {
            if (xi + 2.0f * h > B(2, i)) {
                fail();
                return;
            }
            IRC = -(i + N);
        } else {
            IRC = -i;
            if (xi + h <= B(2, i)) {
                X(i) = xi + h;
                W(HSAVE) = h;
                return;
            }
            h = -h;
            if (xi + 2.0f * h < B(1, i)) {
                fail();
                return;
            }
            IRC = -(i + N);
        }
        X(i) = xi + h;
        W(HSAVE) = h;
        return;
    }
    real xih = xi + h;
    auto inside = [&](real hh, real xx) { return (hh > 0.0f) ? xx <= B(2, i) : xx >= B(1, i); };
    // A step across a bound is tried in the opposite direction before giving up.
    if (!inside(h, xih)) {
        h = -h;
        xih = xi + h;
        if (!inside(h, xih)) {
            fail();
            return;
        }
    }
    X(i) = xih;
    W(HSAVE) = h;
}
