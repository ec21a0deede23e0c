/*
 * Each pass of the loop walks the trial step to the nearest bound, adds that piece to ACCSTP and
 * solves again over the variables still free. Free positions stay packed in 1..n and held ones
 * collect behind them, so QRPERM, FRPERM, LFAC, GRDPRM and ACCSTP have to be shifted together. The
 * scaled step returns to the units of X only after the loop.
 */
#include "Lib1Dir/s7bqn.h"

#include <cmath>

void S7BQN(FView2<real> B, RVec D, RVec ACCSTP, IVec QRPERM, IVec FRPERM, IVec SHFLOG, int& KBND,
           RVec LFAC, int LV, int& NSHIFT, int P, int& NFVAR, RVec STEP, RVec SCLPRM, RVec GRDPRM,
           RVec V, RVec W, RVec X, RVec X0) {
    (void)LV;
    static const real eps2 = 2.0f * R7MDC(3);
    const real dmax = 1.0001f * (1.0f + V(PHMXFC)) * V(TRRAD);
    const real dmin = (1.0f + V(PHMNFC)) * V(TRRAD);
    real d1 = 0.0f;
    const int n0 = NFVAR;
    int n = NFVAR;
    NSHIFT = 0;
    for (int i = 1; i <= P; ++i) {
        FRPERM(i) = i;
        SHFLOG(i) = i;
    }
    // W is the negated scaled step, hence the minus signs where it is applied.
    for (int i = 1; i <= n; ++i) W(i) = -STEP(i) * SCLPRM(i);
    const real alpha = std::abs(V(STPARM));
    V(PRDRED) = 0.0f;
    real gts = -V(GTSTP);
    if (KBND < 0) V7SCP(P, ACCSTP, 0.0f);
    KBND = 1;
    for (;;) {
        real t = 1.0f;
        int k = 0;
        for (int i = 1; i <= n; ++i) {
            int j = QRPERM(i);
            real dx = W(i) / D(j);
            real xi = X(j) - dx;
            real ratio = 0.0f;
            int cand = 0;
            // With lower bound 0, X(j) = 1 and dx = 4, xi is -3 and ratio is 0.25.
            if (xi < B(1, j)) {
                ratio = (X(j) - B(1, j)) / dx;
                cand = -i;
            } else if (xi > B(2, j)) {
                ratio = (X(j) - B(2, j)) / dx;
                cand = i;
            }
            if (cand != 0 && ratio < t) {
                t = ratio;
                k = cand;
            }
        }
        for (int i = 1; i <= n; ++i) STEP(i) = ACCSTP(i) - t * W(i);
        for (int i = n + 1; i <= P; ++i) STEP(i) = ACCSTP(i);
        real d0 = d1;
        d1 = V2NRM(P, STEP);
        // Once a variable is held, an overlong piece is dropped before it reaches ACCSTP; an
        // overlong first piece is kept and ends the loop.
        if (d1 > dmax) {
            if (n < n0) {
                if (d0 < dmin) KBND = 0;
                break;
            }
            k = 0;
        }
        V(STPNRM) = d1;
        for (int i = 1; i <= n; ++i) ACCSTP(i) = STEP(i);
        for (int i = 1; i <= n; ++i) GRDPRM(i) = (1.0f - t) * GRDPRM(i);
        if (alpha > 0.0f)
            for (int i = 1; i <= n; ++i) GRDPRM(i) = GRDPRM(i) + t * alpha * W(i);
        // With alpha 0, t = 0.5 adds 0.375 gts and t = 1 adds 0.5 gts.
        V(PRDRED) = V(PRDRED) + t * ((1.0f - 0.5f * t) * gts + (0.5f * alpha * t) * D7TPR(n, W, W));
        if (k == 0) break;
        int j = std::abs(k);
        if (j != n) {
            NSHIFT = NSHIFT + 1;
            SHFLOG(n) = j;
            Q7RSH(j, n, false, W, LFAC, W);
            I7SHFT(n, j, QRPERM);
            I7SHFT(n, j, FRPERM);
            V7SHF(n, j, GRDPRM);
            V7SHF(n, j, ACCSTP);
        }
        // The minus sign marks a lower bound until the last loop reads and removes it.
        if (k < 0) QRPERM(n) = -QRPERM(n);
        n = n - 1;
        if (n <= 0) break;
        L7IVM(n, W, LFAC, GRDPRM);
        gts = D7TPR(n, W, W);
        L7ITV(n, W, LFAC, W);
    }
    for (int i = 1; i <= P; ++i) {
        int j = std::abs(QRPERM(i));
        STEP(j) = ACCSTP(i) / D(j);
    }
    for (int i = n + 1; i <= n0; ++i) {
        int j = QRPERM(i);
        real tt = eps2;
        if (j < 0) {
            tt = -eps2;
            j = -j;
            QRPERM(i) = j;
        }
        // The nudge is sized by X as it came in, so V2AXY must overwrite X afterwards.
        STEP(j) = STEP(j) + tt * std::max(std::abs(X(j)), std::abs(X0(j)));
    }
    V2AXY(P, X, 1.0f, STEP, X0);
    NFVAR = n;
    if (NSHIFT > 0) V7IPR(n0, FRPERM, SCLPRM);
}
