#include "Lib1Dir/n2fb.h"

#include <cmath>
#include <limits>

#include "Lib1Dir/g7itb.h"
#include "Lib1Dir/itsum.h"

namespace {
inline int uc(int i, int j) { return j * (j - 1) / 2 + i; }
const real kEps34 = std::pow(std::numeric_limits<real>::epsilon(), 0.75f);
// How far a bound span may lie from the unit before it, not the unit, sets
// a variable's first scale.
constexpr real kOffUnit = 1.0e3f;
// Component K's unit: UNIT's where given and positive, else 1.
inline real unitOf(const real* UNIT, int k) {
    return UNIT != nullptr && UNIT[k - 1] > 0.0f ? UNIT[k - 1] : 1.0f;
}
bool allFinite(int n, RVec r) {
    for (int i = 1; i <= n; ++i)
        if (!std::isfinite(r(i))) return false;
    return true;
}
}  // namespace

void N2FB(int N, int P, RVec X, FView2<real> B, OptCalcr CALCR, IVec IV, int LIV, int LV, RVec V,
          IVec UIPARM, RVec URPARM, void* UFPARM, const real* SPAN, const real* UNIT) {
    if (IV(1) == 0) IVSET(1, IV, LIV, LV, V);
    IV(COVASK) = 0;
    int n1 = 1, n2 = N;
    const int iv1 = IV(1);
    if (!(iv1 == 14 || (iv1 >= 3 && iv1 <= 11))) {
        if (IV(1) == 12) IV(1) = 13;
        if (IV(1) == 13) IV(VSHRT) = IV(VSHRT) + P + N * (P + 2);
        FView2<real> dummy(X.data(), 1, 1);
        RN2GB(B, X, dummy, IV, LIV, LV, N, N, n1, n2, P, X, X, V, X);
        if (IV(1) != 14) return;
        IV(DCPLOC) = IV(VFREE);
        IV(RESLOC) = IV(DCPLOC) + P;
        IV(RGDSAV) = IV(RESLOC) + N;
        IV(JACLOC) = IV(RGDSAV) + N;
        IV(VFREE) = IV(JACLOC) + N * P;
        if (iv1 == 13) return;
    }
    RVec D = vsub(V, IV(DCPLOC), P);
    RVec R = vsub(V, IV(RESLOC), N);
    RVec RD = vsub(V, IV(RGDSAV), N);
    (void)vsub(V, IV(JACLOC), N * P);
    FView2<real> DR(&V(IV(JACLOC)), N, P);
    for (;;) {
        RN2GB(B, D, DR, IV, LIV, LV, N, N, n1, n2, P, R, RD, V, X);
        const int c = IV(1);
        if (c > 2) return;
        if (c < 2) {
            int nf = IV(NFEVAL);
            CALCR(N, P, X, nf, R, UIPARM, URPARM, UFPARM);
            if (nf <= 0 || !allFinite(N, R)) {
                IV(NOEVAL) = 1;
                continue;
            }
            if (c == 1) continue;
        }
        // finite-difference Jacobian at X (R holds the residuals there)
        // The first scale is the unit, but where a component's span (SPAN,
        // else its bounds') is a scale more than kOffUnit times off the
        // unit, one over the span: a variable held in a table as its value
        // over a large scale lives near 1e-4, and the unit's difference
        // step of sqrt(eps) left its box both ways (the column failed and
        // the run never moved); one living near 1e6 was held to steps of
        // about 1.  The scale update's floor for a column that barely
        // changes (below DTINIT, D becomes D0INIT) is then on the span's
        // scale likewise: the unit floor put D back to 1 for a variable
        // near 1e6 (its column near 1e-6) and ended its runs in false
        // convergence.  The unit is the variable's own (UNIT) where given:
        // a table value over a scale of 1e-4 has a unit of 1e4, and its
        // first scale, its floors and what counts as an open bound are
        // measured against that, as those of the working value against 1.
        if (IV(ITMODE) < 0 && V(DINIT) == 0.0f) {
            RVec jtol = vsub(V, IV(DTLLOC), 2 * P);
            for (int k = 1; k <= P; ++k) {
                const real unit = unitOf(UNIT, k);
                const real box = B(2, k) - B(1, k);
                const real span =
                    SPAN != nullptr && SPAN[k - 1] > 0.0f ? std::min(SPAN[k - 1], box) : box;
                const bool scale = span > 0.0f && span <= 1.0e4f * std::max(unit, std::abs(X(k)));
                const bool off = scale && (span < unit / kOffUnit || span > unit * kOffUnit);
                const real s = off ? span : unit;
                D(k) = 1.0f / s;
                if ((off || unit != 1.0f) && V(DTINIT) > 0.0f) jtol(k) = V(DTINIT) / s;
                if ((off || unit != 1.0f) && V(D0INIT) > 0.0f) jtol(P + k) = V(D0INIT) / s;
            }
        }
        int ng = IV(NGEVAL) - 1;
        if (IV(1) == -1) IV(NGCOVM) = IV(NGCOVM) - 1;
        for (int k = 1; k <= P; ++k) {
            RVec col(&DR(1, k), N);
            if (B(1, k) >= B(2, k)) {
                V7SCP(N, col, 0.0f);
                continue;
            }
            const real xk = X(k);
            // The step is at least a fraction DLTFDJ of the bound span: the
            // adaptive scale D grows with the column's norm and would leave
            // a variable near 0 a step too small to change the residuals.
            // A span above 1e4 max(unit, |x|) is an open bound, not a scale.
            const real span = B(2, k) - B(1, k);
            real h = V(DLTFDJ) * std::max(std::abs(xk), 1.0f / D(k));
            if (span <= 1.0e4f * std::max(unitOf(UNIT, k), std::abs(xk)))
                h = std::max(h, V(DLTFDJ) * span);
            // Once D holds the Jacobian's column scale, the step is the one
            // that moves the largest residual by 0.1 (at least eps^(3/4)
            // of the variable's size): chi-squared of a spectrum bends
            // wherever a line crosses a channel boundary, and a wider step
            // differences across the bend.
            if (IV(ITMODE) >= 0 && D(k) > 0.0f)
                h = std::min(h, std::max(0.1f / D(k), kEps34 * h / V(DLTFDJ)));
            const real h0 = h;
            real t = -0.5f;
            real x1 = xk + h;
            bool ok = true;
            if (xk - h < B(1, k)) {
                t = 0.5f;
                if (x1 > B(2, k)) ok = false;
            }
            if (ok && x1 > B(2, k)) {
                t = -t;
                h = -h;
                x1 = xk + h;
                if (x1 < B(1, k)) ok = false;
            }
            bool done = false;
            while (ok) {
                X(k) = x1;
                int nf = IV(NFGEV);
                CALCR(N, P, X, nf, col, UIPARM, URPARM, UFPARM);
                ng = ng + 1;
                if (nf > 0 && allFinite(N, col)) {
                    X(k) = xk;
                    IV(NGEVAL) = ng;
                    for (int i = 1; i <= N; ++i) col(i) = (col(i) - R(i)) / h;
                    done = allFinite(N, col);  // an overflowing quotient fails the column
                    break;
                }
                h = t * h;
                x1 = xk + h;
                if (std::abs(h / h0) < 0.1f) break;
            }
            if (!done) {
                X(k) = xk;
                IV(NOEVAL) = 1;
                IV(NGEVAL) = ng;
                break;
            }
        }
    }
}

void RN2GB(FView2<real> B, RVec D, FView2<real> DR, IVec IV, int LIV, int LV, int N, int ND,
           int& N1, int& N2, int P, RVec R, RVec RD, RVec V, RVec X) {
    const int lh = P * (P + 1) / 2;
    auto askFirst = [&]() {
        N1 = 1;
        N2 = N;
    };
    int iv1 = IV(1);
    enum Lbl { ITER, TAKE };
    Lbl go = TAKE;
    if (iv1 > 2 || iv1 == 0) {
        if (iv1 == 0) {
            IVSET(1, IV, LIV, LV, V);
            iv1 = IV(1);
        }
        if (ND < 1 || P < 1 || N < 1 || ND < N) {
            IV(1) = 66;
            ITSUM(D, X, IV, LIV, LV, P, V, X);
            return;
        }
        if (iv1 != 14) {
            if (iv1 > 16) {
                ITSUM(D, X, IV, LIV, LV, P, V, X);
                return;
            }
            if (iv1 < 12) {
                go = ITER;
            } else {
                if (IV(1) == 12) IV(1) = 13;
                if (IV(1) == 13) IV(VSHRT) = IV(VSHRT) + P * (P + 15) / 2;
                FView2<real> bx = B;
                G7ITB(bx, X, X, IV, LIV, LV, P, P, V, X, X);
                if (IV(1) != 14) return;
                IV(GLOC) = IV(VFREE);
                IV(JCNLOC) = IV(GLOC) + 2 * P;
                IV(RMTLOC) = IV(JCNLOC) + P;
                IV(QTRLOC) = IV(RMTLOC) + lh;
                IV(DTLLOC) = IV(QTRLOC) + 2 * P;
                IV(VFREE) = IV(DTLLOC) + 2 * P;
                IV(RDASK) = 0;
                if (iv1 == 13) return;
            }
        }
        if (go != ITER) {
            if (V(DINIT) >= 0.0f) V7SCP(P, D, V(DINIT));
            if (V(DTINIT) > 0.0f) V7SCP(P, vsub(V, IV(DTLLOC), P), V(DTINIT));
            if (V(D0INIT) > 0.0f) V7SCP(P, vsub(V, IV(DTLLOC) + P, P), V(D0INIT));
            IV(NFBAS) = 0;
            IV(NFTRY) = 0;
            IV(NFFRST) = 0;
            IV(1) = 14;
            go = ITER;
        }
    }
    RVec G = vsub(V, IV(GLOC), P);
    RVec Y = vsub(V, IV(GLOC) + P, P);
    RVec RMAT = vsub(V, IV(RMTLOC), lh);
    RVec QTR = vsub(V, IV(QTRLOC), 2 * P);
    RVec DIAG = vsub(V, IV(QTRLOC) + P, P);

    if (go == TAKE) {
        const int k = N2 - N1 + 1;
        IV(RESTX) = 0;
        if (IV(NOEVAL) != 0) {
            // R now holds whatever the failed evaluation left there
            if (IV(1) == 1) IV(NFTRY) = 0;
            if (IV(1) != 1) IV(1) = 2;
        } else if (IV(1) == 1) {
            real t = V2NRM(k, R);
            if (!(t <= V(RLIMIT))) {
                IV(NOEVAL) = 1;
            } else {
                V(FVAL) = V(FVAL) + 0.5f * t * t;
                IV(NFTRY) = IV(NFEVAL);
            }
        } else if (IV(1) == -2) {
            for (int l = 1; l <= P; ++l) Y(l) = Y(l) + D7TPR(k, RVec(&DR(1, l), k), R);
            IV(1) = 2;
            askFirst();
            return;
        } else if (IV(ITMODE) > 0) {
            // Hessian stage: the gradient J'r only
            for (int l = 1; l <= P; ++l) G(l) = G(l) + D7TPR(k, R, RVec(&DR(1, l), k));
            IV(NFFRST) = 1;  // DR now holds a plain Jacobian, not reflections
            IV(1) = 2;
        } else {
            if (IV(DTYPE) > 0) D7UPD(D, DR, IV, LIV, LV, N, ND, k, N2, P, V);
            Q7RAD(k, ND, P, QTR, true, RMAT, DR, R);
            IV(NFFRST) = 0;
            IV(NFTRY) = 0;
            for (int i = 1; i <= P; ++i) DIAG(i) = RMAT(i * (i + 1) / 2);
            L7VML(P, G, RMAT, QTR);
            IV(1) = 2;
        }
    }
    // the iteration
    G7ITB(B, D, G, IV, LIV, LV, P, P, V, X, Y);
    const int c = IV(1);
    if (c == 1) {
        V(FVAL) = 0.0f;
        if (IV(NFTRY) != 0 && IV(RESTX) == 2) {
            V7CPY(N, RD, R);
            IV(NFBAS) = IV(NFTRY);
            IV(RGDLOC) = 0;
        }
        askFirst();
        return;
    }
    if (c > 2) {
        ITSUM(D, G, IV, LIV, LV, P, V, X);
        return;
    }
    // c == 2: a Jacobian is wanted
    V7SCP(P, G, 0.0f);
    if (IV(ITMODE) > 0) {
        IV(NFCOVM) = IV(NFCOVM) + 1;
        IV(NFEVAL) = IV(NFEVAL) + 1;
        IV(NFGEV) = IV(NFEVAL);
        IV(1) = -1;
        askFirst();
        return;
    }
    V7SCP(P, QTR, 0.0f);
    IV(RGDLOC) = 0;
    if (IV(ITMODE) < 0) {
        V7SCP(P, Y, 0.0f);
        V7SCP(lh, RMAT, 0.0f);
        askFirst();
        return;
    }
    if (IV(NFFRST) == 1) {
        // the reflections of the previous Jacobian are gone (overwritten by the
        // Hessian stage): form Y from the new Jacobian, as the blocked path does
        IV(1) = -2;
        V7SCP(P, Y, 0.0f);
        V7SCP(lh, RMAT, 0.0f);
        askFirst();
        return;
    }
    if (IV(NFTRY) == IV(NFGEV)) {
        V7CPY(N, RD, R);
    } else if (IV(NFBAS) == IV(NFGEV)) {
        V7CPY(N, R, RD);
    } else {
        IV(1) = -2;
        V7SCP(P, Y, 0.0f);
        V7SCP(lh, RMAT, 0.0f);
        askFirst();
        return;
    }
    optJacTRes(N, P, DR, DIAG, RD, Y);
    IV(RGDLOC) = 0;
    V7SCP(lh, RMAT, 0.0f);
    askFirst();
}

void D7UPD(RVec D, FView2<real> DR, IVec IV, int LIV, int LV, int N, int ND, int NN, int N2, int P,
           RVec V) {
    (void)LIV;
    (void)LV;
    (void)ND;
    if (IV(DTYPE) != 1 && IV(ITCNT) > 0) return;
    if (IV(JCNLOC) > 0) {
        IV(JCNLOC) = -IV(JCNLOC);
        V7SCP(P, vsub(V, -IV(JCNLOC), P), 0.0f);
    }
    RVec cmax = vsub(V, -IV(JCNLOC), P);
    for (int k = 1; k <= P; ++k) {
        real t = cmax(k);
        for (int i = 1; i <= NN; ++i) t = std::max(t, std::abs(DR(i, k)));
        cmax(k) = t;
    }
    if (N2 < N) return;
    RVec jtol = vsub(V, IV(DTLLOC), 2 * P);
    const int sm = IV(SMLOC);
    for (int i = 1; i <= P; ++i) {
        real t = cmax(i);
        real sii = V(sm - 1 + i * (i + 1) / 2);
        if (sii > 0.0f) t = std::max(std::sqrt(sii), t);
        if (t < jtol(i)) t = std::max(jtol(P + i), jtol(i));
        D(i) = std::max(V(DFAC) * D(i), t);
    }
}

void Q7RAD(int N, int NN, int P, RVec QTR, bool QTRSET, RVec RMAT, FView2<real> W, RVec Y) {
    (void)NN;
    static const real big = R7MDC(6);
    static const real tiny = [] {
        real t = R7MDC(1);
        if (t * R7MDC(6) < 1.0f) t = 1.0f / R7MDC(6);
        return t;
    }();
    static const real tinyrt = R7MDC(2);
    static const real bigrt = R7MDC(5);
    (void)big;
    int k = 1;
    int nk = N;
    for (int i = 1; i <= P; ++i) {
        const int ii = i * (i + 1) / 2;
        RVec wi_col(&W(k, i), nk);
        real t = (nk == 1) ? std::abs(W(k, i)) : V2NRM(nk, wi_col);
        if (t < tiny) continue;
        real rii = RMAT(ii);
        if (rii == 0.0f) {
            if (nk == 1) {
                for (int j = i; j <= P; ++j) RMAT(uc(i, j)) = W(k, j);
                if (QTRSET) QTR(i) = Y(k);
                W(k, i) = 0.0f;
                return;
            }
            real wi = W(k, i);
            real s;
            if (tinyrt < t && t < bigrt) {
                if (wi < 0.0f) t = -t;
                wi = wi + t;
                s = std::sqrt(t * wi);
            } else {
                s = std::sqrt(t);
                if (wi < 0.0f) {
                    t = -t;
                    wi = wi + t;
                    s = s * std::sqrt(-wi);
                } else {
                    wi = wi + t;
                    s = s * std::sqrt(wi);
                }
            }
            W(k, i) = wi;
            for (int r = k; r <= N; ++r) W(r, i) = W(r, i) / s;
            RMAT(ii) = -t;
            RVec u(&W(k, i), nk);
            if (QTRSET) {
                RVec yk(&Y(k), nk);
                real tau = -D7TPR(nk, yk, u);
                V2AXY(nk, yk, tau, u, yk);
                QTR(i) = Y(k);
            }
            for (int j = i + 1; j <= P; ++j) {
                RVec wj(&W(k, j), nk);
                real tau = -D7TPR(nk, wj, u);
                V2AXY(nk, wj, tau, u, wj);
                RMAT(uc(i, j)) = W(k, j);
            }
            if (i >= P) return;
            k = k + 1;
            nk = nk - 1;
            continue;
        }
        real a = std::abs(rii);
        if (a > t) {
            real q = t / a;
            t = a * std::sqrt(1.0f + q * q);
        } else {
            real q = a / t;
            t = t * std::sqrt(1.0f + q * q);
        }
        if (rii < 0.0f) t = -t;
        real ri = rii + t;
        RMAT(ii) = -t;
        real s = -ri / t;
        if (nk == 1) {
            real wi = W(k, i) / ri;
            W(k, i) = wi;
            if (QTRSET) {
                real tau = s * (QTR(i) + Y(k) * wi);
                QTR(i) = QTR(i) + tau;
                if (i < P) Y(k) = Y(k) + tau * wi;
            }
            for (int j = i + 1; j <= P; ++j) {
                real tau = s * (RMAT(uc(i, j)) + W(k, j) * wi);
                RMAT(uc(i, j)) = RMAT(uc(i, j)) + tau;
                W(k, j) = W(k, j) + tau * wi;
            }
            continue;
        }
        for (int r = k; r <= N; ++r) W(r, i) = W(r, i) / ri;
        RVec wcol(&W(k, i), nk);
        if (QTRSET) {
            RVec yk(&Y(k), nk);
            real tau = s * (QTR(i) + D7TPR(nk, yk, wcol));
            QTR(i) = QTR(i) + tau;
            V2AXY(nk, yk, tau, wcol, yk);
        }
        for (int j = i + 1; j <= P; ++j) {
            RVec wj(&W(k, j), nk);
            real tau = s * (RMAT(uc(i, j)) + D7TPR(nk, wj, wcol));
            V2AXY(nk, wj, tau, wcol, wj);
            RMAT(uc(i, j)) = RMAT(uc(i, j)) + tau;
        }
    }
}

void Q7APL(int NN, int N, int P, FView2<real> J, RVec R, int IERR) {
    (void)NN;
    int k = (IERR != 0) ? std::abs(IERR) - 1 : P;
    for (int l = 1; l <= k; ++l) {
        int nl = N - l + 1;
        if (nl <= 0) break;
        RVec jl(&J(l, l), nl);
        RVec rl(&R(l), nl);
        real t = -D7TPR(nl, jl, rl);
        V2AXY(nl, rl, t, jl, rl);
    }
}

void optJacTRes(int N, int P, FView2<real> DR, RVec DIAG, RVec RD, RVec Y) {
    bool skipped = false;
    for (int i = 1; i <= P; ++i)
        if (DIAG(i) == 0.0f) skipped = true;
    if (!skipped) {
        Q7APL(N, N, P, DR, RD, 0);
        R7TVM(N, P, Y, DIAG, DR, RD);
        return;
    }
    // row of R (and of Q'r) that column i's reflection produced
    int k = 0;
    for (int i = 1; i <= P; ++i) {
        if (DIAG(i) == 0.0f) continue;
        ++k;
        if (k > N) break;
        int nl = N - k + 1;
        RVec u(&DR(k, i), nl);
        RVec r(&RD(k), nl);
        real t = -D7TPR(nl, u, r);
        V2AXY(nl, r, t, u, r);
    }
    for (int i = 1; i <= P; ++i) {
        real y = 0.0f;
        int kj = 0;
        for (int j = 1; j <= i; ++j) {
            if (DIAG(j) == 0.0f) continue;
            ++kj;
            if (kj > N) break;
            y = y + ((j == i) ? DIAG(i) : DR(kj, i)) * RD(kj);
        }
        Y(i) = y;
    }
}
