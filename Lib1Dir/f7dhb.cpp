/*
 * Builds a second-derivative matrix by differences, one perturbed point per call. Each call first
 * takes in the value or gradient that has arrived, restores the perturbed component, and then
 * either sets up the next point in X or finishes. Progress is kept in IV(ITMODE), the variable
 * being worked on, and IV(FDHSVI), the partner of a running cross difference; XMSAV and FDSTEP
 * hold what is needed to undo a change. The caller must therefore leave X, IV and V alone between
 * calls, apart from the requested result.
 */
#include "Lib1Dir/f7dhb.h"

#include <cmath>

void F7DHB(FView2<real> B, RVec D, RVec G, int& FDHCOD, IVec IV, int LIV, int LV, int P, RVec V,
           RVec X) {
    (void)LIV;
    (void)LV;
    if (IV(ITMODE) > P) {
        FDHCOD = 4;
        return;
    }
    const int h = std::abs(IV(HLOC));
    // Packed lower triangle by rows, valid for j <= i: H(3,2) is V(h - 1 + 3 + 2) = V(h + 4).
    auto H = [&](int i, int j) -> real& { return V(h - 1 + i * (i - 1) / 2 + j); };
    // Holds the base gradient in the gradient kind and the step of each variable already started
    // in the function kind.
    RVec work = vsub(V, IV(WKLOC) + P, P);
    const bool gradKind = IV(COVASK) >= 0;
    auto fixed = [&](int i) { return B(1, i) >= B(2, i); };
    int m = IV(ITMODE);

    auto finish = [&](bool ok) {
        if (!ok) IV(FDHST) = -2;
        V(FVAL) = V(FXSAV);
        FDHCOD = 3;
        if (gradKind) {
            IV(NFGEV) = IV(MODSWT);
            V7CPY(P, G, work);
        }
        // Puts the stage past P, so a further call returns code 4 at once.
        IV(ITMODE) = P + 1;
    };
    // both sides of x inside the bounds at distance delta
    auto inside = [&](int j, real x, real d) { return x + d <= B(2, j) && x - d >= B(1, j); };

    // next variable with distinct bounds; returns false when all are done
    auto advance = [&]() {
        ++m;
        while (m <= P && fixed(m)) ++m;
        IV(ITMODE) = m;
        return m <= P;
    };

    if (m == 0) {
        // The negative location tells the driver that its own matrix there has been overwritten.
        IV(HLOC) = -h;
        IV(FDHST) = 0;
        IV(KASTEP) = -1;
        V(FXSAV) = V(FVAL);
        for (int k = 0; k < P * (P + 1) / 2; ++k) V(h + k) = 0.0f;
        if (gradKind) {
            V7CPY(P, work, G);
            // MODSWT is borrowed to keep NFGEV until finish puts it back.
            IV(MODSWT) = IV(NFGEV);
        }
        IV(FDHSVI) = 0;
    } else if (IV(NOEVAL) != 0) {
        X(m) = V(XMSAV);
        if (!gradKind && IV(FDHSVI) != 0) X(IV(FDHSVI)) = V(FDSTEP);
        finish(false);
        return;
    } else if (gradKind) {
        X(m) = V(XMSAV);
        for (int i = 1; i <= P; ++i) G(i) = (G(i) - work(i)) / V(FDSTEP);
        for (int i = 1; i <= P; ++i) {
            if (fixed(i)) continue;
            // For i < m the entry already holds the difference from variable i's turn, so
            // averaging the two makes the matrix symmetric.
            if (i < m)
                H(m, i) = 0.5f * (H(m, i) + G(i));
            else
                H(i, m) = G(i);
        }
    } else {
        // function kind: which value has arrived for variable m?
        const real f0 = V(FXSAV);
        const real f = V(FVAL);
        const real hm = work(m);
        const real xm = V(XMSAV);
        const bool central = inside(m, xm, std::abs(hm));
        int i = IV(FDHSVI);
        if (i != 0) {
            X(i) = V(FDSTEP);
            // Completes (f(m,k) - f(m) - f(k) + f0) / (h_k h_m); the numerator was started when
            // f(m) arrived.
            H(m, i) = (H(m, i) + f) / (work(i) * hm);
        } else if (X(m) == xm + hm) {
            // f(x + h_m e_m)
            H(P, m) = f;
            for (int k = 1; k < m; ++k) H(m, k) = fixed(k) ? 0.0f : f0 - f - H(P, k);
            // Starts f(+h) - 2 f0 + f(-h), or f0 - 2 f(+h) + f(+2h) near a bound. For f = x*x at 0
            // with h = 1 both give 2.
            H(m, m) = central ? f - 2.0f * f0 : f0 - 2.0f * f;
        } else {
            H(m, m) = (H(m, m) + f) / (hm * hm);
            X(m) = xm;
            i = -1;  // variable m is complete
        }
        if (i >= 0) {
            // next cross difference, then the last value of variable m
            int k = i + 1;
            while (k < m && fixed(k)) ++k;
            if (k < m) {
                IV(FDHSVI) = k;
                V(FDSTEP) = X(k);
                X(k) = X(k) + work(k);
                FDHCOD = 1;
                return;
            }
            IV(FDHSVI) = 0;
            X(m) = central ? xm - hm : xm + 2.0f * hm;
            FDHCOD = 1;
            return;
        }
        IV(FDHSVI) = 0;
    }

    // choose the step of the next variable
    if (!advance()) {
        // A fixed last variable has no turn of its own, so the values stored in its row must be
        // cleared.
        if (!gradKind && fixed(P))
            for (int k = 1; k <= P; ++k) H(P, k) = 0.0f;
        IV(FDHST) = h;
        finish(true);
        return;
    }
    const real x = X(m);
    V(XMSAV) = x;
    if (gradKind) {
        const real d = V(DELTA0) * std::max(1.0f / D(m), std::abs(x));
        real s;
        // Steps away from zero if the bounds allow it, otherwise the other way; s = 0 means that
        // neither side has room.
        if (x >= 0.0f)
            s = (x + d <= B(2, m)) ? d : ((x - d >= B(1, m)) ? -d : 0.0f);
        else
            s = (x - d >= B(1, m)) ? -d : ((x + d <= B(2, m)) ? d : 0.0f);
        if (s == 0.0f) {
            finish(false);
            return;
        }
        V(FDSTEP) = s;
        X(m) = x + s;
        FDHCOD = 2;
        return;
    }
    const real d = V(DLTFDC) * std::max(1.0f / D(m), std::abs(x));
    real s;
    if (inside(m, x, d)) {
        s = (x >= 0.0f) ? d : -d;
    } else if (x + 2.0f * d <= B(2, m)) {
        s = d;
    } else if (x - 2.0f * d >= B(1, m)) {
        s = -d;
    } else {
        finish(false);
        return;
    }
    work(m) = s;
    IV(FDHSVI) = 0;
    X(m) = x + s;
    FDHCOD = 1;
}
