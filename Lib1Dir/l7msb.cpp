/*
 * Computes a Levenberg-Marquardt step within a scaled trust region and keeps it inside simple
 * bounds. L7MSB runs L7MST on the free variables, hands the step and a matching factor to S7BQN,
 * and repeats with the remaining radius until kbnd comes back positive. L7MST moves between
 * labelled stages: Gauss-Newton trial, bounds on the parameter, factor update, parameter
 * correction, finish. WKLM, KHEB and several entries of V carry its state from call to call, so
 * the caller must leave them alone while the factor is unchanged.
 */
#include "Lib1Dir/l7msb.h"

#include <cmath>

#include "Lib1Dir/s7bqn.h"

namespace {
// Columns are packed one after another: uc(2, 3) = 3 + 2 = 5. Column P+1 starts at lr + 1, so rw
// reaches the Q'r copy qw through the same index.
inline int uc(int i, int j) { return j * (j - 1) / 2 + i; }  // compact upper (i <= j)
}  // namespace

void L7MST(RVec D, RVec G, int RNKCOD, IVec QRPERM, int& KHEB, int P, RVec QTRES, RVec RFAC,
           RVec STEP, RVec V, RVec WKLM) {
    static const real big = R7MDC(6);
    const int lr = P * (P + 1) / 2;
    RVec rs = vsub(WKLM, 1, P);           // row scales
    RVec rw = vsub(WKLM, P + 5, lr + P);  // working R, then Q'r as column P+1
    RVec qw = vsub(WKLM, P + 5 + lr, P);  // working Q'r
    const real delta = V(TRRAD);
    if (!(delta > 0.0f)) {
        // no trust region: the zero step
        V7SCP(P, STEP, 0.0f);
        V(STPNRM) = 0.0f;
        V(STPARM) = 0.0f;
        V(GTSTP) = 0.0f;
        V(PRDRED) = 0.0f;
        WKLM(P + 4) = 0.0f;
        if (KHEB < 0) KHEB = 0;
        return;
    }
    const real psifac = V(EPSLON) / ((8.0f * (V(PHMNFC) + 1.0f) + 3.0f) * delta * delta);
    const real phimax = V(PHMXFC) * delta;
    const real phimin = V(PHMNFC) * delta;
    real oldphi = 0.0f;
    real alphak = 0.0f, lk = 0.0f, uk = 0.0f, dst = 0.0f, phi = 0.0f;
    int limit = KHEB + 12;
    // Passes of this call: the secular iteration ends within a dozen; the
    // cap ends a cycle that rounding might keep going.
    int passes = 0;
    constexpr int kMaxPasses = 100;
    enum Lbl { GN, UPPER, PASS, NEWTON, FINISH12, FINISH13, FINISH14 };
    Lbl go;

    if (KHEB < 0) {
        KHEB = 0;
        limit = 12;
        int k = (RNKCOD != 0) ? std::abs(RNKCOD) - 1 : P;
        V(NWTRED) = 0.5f * D7TPR(k, QTRES, QTRES);
        go = GN;
    } else if (KHEB == 0) {
        go = GN;
    } else {
        lk = WKLM(P + 1);
        uk = WKLM(P + 3);
        if (V(NWTNRM) > 0.0f && V(NWTNRM) - delta <= phimax) {
            go = GN;
        } else {
            alphak = std::abs(V(STPARM));
            dst = WKLM(P + 4);
            phi = dst - delta;
            real t = V(SGNORM) / delta;
            // The step gets shorter as the parameter grows. A smaller radius therefore keeps the
            // old lower bound and resets the upper one; a larger radius keeps the upper bound if
            // it is still tighter than t and drops the lower one to zero.
            if (delta <= V(TRRAD0)) {
                uk = t;
                if (alphak <= 0.0f) lk = 0.0f;
            } else {
                if (alphak <= 0.0f || uk > t) uk = t;
                lk = 0.0f;
            }
            if (V(NWTNRM) > 0.0f) lk = std::max(lk, (V(NWTNRM) - delta) * WKLM(P + 2));
            if (phi < 0.0f) uk = std::min(uk, alphak);
            // NEWTON reads rw, qw and rs as the last pass left them in WKLM, so it can run before
            // any new factor update.
            go = NEWTON;
        }
    }

    for (;;) {
        switch (go) {
            case GN: {
                V(NWTNRM) = -1.0f;
                go = UPPER;
                if (RNKCOD != 0) break;
                real sigma = L7SVN(P, RFAC, rs, STEP);
                // Refuses the solve where dividing by sigma could overflow. The sigma < 1 test
                // comes first so that big * sigma cannot itself overflow; sigma = 0 is refused
                // too.
                if (sigma < 1.0f && V2NRM(P, QTRES) >= big * sigma) break;
                L7ITV(P, rs, RFAC, QTRES);  // w, order of R
                for (int i = 1; i <= P; ++i) STEP(i) = D(QRPERM(i)) * rs(i);
                dst = V2NRM(P, STEP);
                V(NWTNRM) = dst;
                phi = dst - delta;
                if (phi <= phimax) {
                    for (int i = 1; i <= P; ++i) STEP(i) = rs(i);
                    for (int i = 1; i <= P; ++i) {
                        // scatter -w into variable order; rs is free again afterwards
                        rs(i) = -STEP(i);
                    }
                    for (int i = 1; i <= P; ++i) STEP(QRPERM(i)) = rs(i);
                    alphak = 0.0f;
                    go = FINISH12;
                    break;
                }
                if (KHEB > 0) {
                    go = PASS;
                    break;
                }
                for (int i = 1; i <= P; ++i) {
                    real di = D(QRPERM(i));
                    STEP(i) = di * di * rs(i) / dst;
                }
                L7IVM(P, STEP, RFAC, STEP);
                real t = 1.0f / V2NRM(P, STEP);
                WKLM(P + 2) = t * t / delta;
                lk = phi * WKLM(P + 2);
                break;
            }
            case UPPER: {
                for (int i = 1; i <= P; ++i) STEP(i) = G(i) / D(i);
                V(SGNORM) = V2NRM(P, STEP);
                // The scaled step is no longer than |G / D| / alpha, so this parameter already
                // brings it within delta: a norm of 6 and delta 2 give uk = 3 and a length of at
                // most 2.
                uk = V(SGNORM) / delta;
                if (uk <= 0.0f) {
                    V7SCP(P, STEP, 0.0f);
                    V(STPARM) = 0.0f;
                    dst = 0.0f;
                    lk = 0.0f;
                    uk = 0.0f;
                    V(GTSTP) = 0.0f;
                    V(PRDRED) = 0.0f;
                    go = FINISH14;
                    break;
                }
                // The old parameter is rescaled by the change of radius, so 0.5 with the radius
                // halved starts at 1. The absolute value is needed because STPARM may carry a
                // minus sign as a mark.
                alphak = std::abs(V(STPARM)) * V(TRRAD0) / delta;
                alphak = std::min(uk, std::max(alphak, lk));
                go = PASS;
                break;
            }
            case PASS: {
                KHEB = KHEB + 1;
                V7CPY(lr, rw, RFAC);
                V7CPY(P, qw, QTRES);
                if (alphak <= 0.0f || alphak < lk || alphak >= uk) {
                    // Outside the bracket, restart at the geometric mean of the bounds but no
                    // lower than 0.001 uk: bounds 1 and 4 give 2, bounds 0 and 4 give 0.004.
                    alphak = uk * std::max(0.001f, std::sqrt(lk / uk));
                    if (alphak <= 0.0f) alphak = 0.5f * uk;
                }
                V7SCP(P, rs, 1.0f);
                const real sqrtak = std::sqrt(alphak);
                // tlim limits the growth of a row in one rotation. A squared scale below small is
                // multiplied by 65536 = 256^2 while its row is divided by 256, which leaves
                // sqrt(scale) times row unchanged.
                constexpr real tlim = 2.5f, small = 1.0f / 256.0f;
                // fold the rows sqrt(alpha) D into the factor by fast Givens rotations;
                // STEP(j) holds column j+1 of the added row
                for (int i = 1; i <= P; ++i) {
                    for (int j = i; j <= P; ++j) STEP(j) = 0.0f;
                    // Row i of sqrt(alpha) D has one nonzero, in column i; rotating it away fills
                    // the columns to its right, which the later k remove in turn.
                    real ek = sqrtak * D(QRPERM(i));
                    real d2 = 1.0f;
                    bool firstRot = true;
                    for (int k = i; k <= P; ++k) {
                        if (!firstRot) {
                            ek = STEP(k - 1);
                            if (ek == 0.0f) continue;
                            if (rs(k) < small) {
                                rs(k) = rs(k) * 65536.0f;
                                for (int j = k; j <= P + 1; ++j)
                                    rw(uc(k, j)) = rw(uc(k, j)) / 256.0f;
                            }
                        }
                        real& w = rw(uc(k, k));
                        real& d1 = rs(k);
                        // Both forms zero the added element; the one with the smaller multiplier
                        // is tried first and the other taken if t exceeds tlim. With unit scales,
                        // w = 3 and ek = 4, form B gives b = 0.75, t = 1.5625, w = 6.25 and scale
                        // 0.64; 6.25 * 0.8 = 5 is the length of (3, 4).
                        bool formB =
                            firstRot ? std::abs(ek) >= std::abs(w) : std::abs(ek) > std::abs(w);
                        real a, b, t;
                        if (formB) {
                            b = w / ek;
                            a = d1 * b / d2;
                            t = a * b + 1.0f;
                            if (t > tlim) formB = false;
                        }
                        if (!formB) {
                            a = ek / w;
                            b = d2 * a / d1;
                            t = a * b + 1.0f;
                            if (t > tlim) {
                                formB = true;
                                b = w / ek;
                                a = d1 * b / d2;
                                t = a * b + 1.0f;
                            }
                        }
                        if (formB) {
                            w = t * ek;
                            real d1old = d1;
                            d1 = d2 / t;
                            d2 = d1old / t;
                            for (int j = k + 1; j <= P + 1; ++j) {
                                real rj = rw(uc(k, j));
                                real ej = STEP(j - 1);
                                rw(uc(k, j)) = a * rj + ej;
                                STEP(j - 1) = b * ej - rj;
                            }
                        } else {
                            w = t * w;
                            d1 = d1 / t;
                            d2 = d2 / t;
                            for (int j = k + 1; j <= P + 1; ++j) {
                                real rj = rw(uc(k, j));
                                real ej = STEP(j - 1);
                                rw(uc(k, j)) = rj + b * ej;
                                STEP(j - 1) = ej - a * rj;
                            }
                        }
                        if (!firstRot && d2 < small) {
                            d2 = d2 * 65536.0f;
                            for (int j = k + 1; j <= P + 1; ++j) STEP(j - 1) = STEP(j - 1) / 256.0f;
                        }
                        firstRot = false;
                    }
                }
                // solve the updated triangle; keep D w in the Q'r copy
                L7ITV(P, qw, rw, qw);
                for (int i = 1; i <= P; ++i) STEP(QRPERM(i)) = -qw(i);
                for (int i = 1; i <= P; ++i) qw(i) = D(QRPERM(i)) * qw(i);
                dst = V2NRM(P, qw);
                phi = dst - delta;
                if (!std::isfinite(phi)) {
                    // A scale, gradient or factor that is not finite (a
                    // variable far beyond its scale) gives no step length to
                    // iterate on: every test below fails for a NaN and the
                    // passes never ended.  The zero step, with no predicted
                    // reduction, ends the iteration.
                    V7SCP(P, STEP, 0.0f);
                    alphak = lk = uk = 0.0f;
                    dst = 0.0f;
                    V(STPARM) = 0.0f;
                    V(GTSTP) = 0.0f;
                    V(PRDRED) = 0.0f;
                    go = FINISH14;
                    break;
                }
                if ((phi >= phimin && phi <= phimax) || phi == oldphi || ++passes >= kMaxPasses) {
                    go = FINISH12;
                    break;
                }
                oldphi = phi;
                if (phi <= 0.0f) {
                    if (KHEB >= limit) {
                        go = FINISH12;
                        break;
                    }
                    // twopsi is twice the predicted reduction of this step. If alphak times delta
                    // squared is tiny beside it, stretching the step to the radius would gain
                    // little, so the short step is accepted and the minus sign in STPARM marks
                    // this case.
                    real twopsi = alphak * dst * dst - D7TPR(P, STEP, G);
                    if (alphak < twopsi * psifac) {
                        V(STPARM) = -alphak;
                        go = FINISH13;
                        break;
                    }
                }
                if (phi < 0.0f) uk = alphak;
                go = NEWTON;
                break;
            }
            case NEWTON: {
                for (int i = 1; i <= P; ++i) STEP(i) = D(QRPERM(i)) * qw(i) / dst;
                L7IVM(P, STEP, rw, STEP);
                // rw holds the factor without its row scales, so the solve is completed by
                // dividing by their square roots.
                for (int i = 1; i <= P; ++i) STEP(i) = STEP(i) / std::sqrt(rs(i));
                real t = 1.0f / V2NRM(P, STEP);
                // Hebden correction: alpha = 1, phi = 0.5, t^2 = 0.4 and delta = 1 give 1.2. The
                // result can also raise the lower bound, and PASS replaces it if it reaches uk.
                alphak = alphak + phi * t * t / delta;
                lk = std::max(lk, alphak);
                alphak = lk;
                go = PASS;
                break;
            }
            case FINISH12:
                V(STPARM) = alphak;
                go = FINISH13;
                break;
            case FINISH13:
                V(GTSTP) = std::min(D7TPR(P, STEP, G), 0.0f);
                V(PRDRED) = 0.5f * (alphak * dst * dst - V(GTSTP));
                go = FINISH14;
                break;
            case FINISH14:
                V(STPNRM) = dst;
                WKLM(P + 4) = dst;
                WKLM(P + 1) = lk;
                WKLM(P + 3) = uk;
                V(TRRAD0) = delta;
                return;
        }
    }
}

void L7MSB(FView2<real> B, RVec D, RVec G, int RNKCOD, IVec QRPERM, IVec FRPERM, IVec SHFLOG,
           int& KHEB, RVec LFAC, int LV, int P, int& NFPREV, int NFVAR, RVec QTRES, RVec RFAC,
           FView2<real> STEP, RVec SCLPRM, RVec GRDPRM, RVec V, RVec W, RVec WKLM, RVec X,
           RVec X0) {
    RVec step1(&STEP(1, 1), P), step2(&STEP(1, 2), P), step3(&STEP(1, 3), P);
    int n = NFVAR;
    real nwtred = 0.0f, nwtnrm = 0.0f;
    bool newR = false;
    if (KHEB < 0) {
        NFPREV = 0;
        KHEB = -1;
        newR = true;
    } else {
        nwtred = V(NWTRED);
        nwtnrm = V(NWTNRM);
    }
    V7CPY(P, X, X0);
    for (int i = 1; i <= P; ++i) SCLPRM(i) = D(QRPERM(i));
    V7CPY(P, step3, QTRES);
    real sum = 0.0f;
    const real rad0 = V(TRRAD);
    int kbnd = -1;
    V(STPNRM) = 0.0f;
    if (n <= 0) {
        V7SCP(P, step1, 0.0f);
        nwtred = 0.0f;
        nwtnrm = 0.0f;
    } else {
        for (int i = 1; i <= P; ++i) GRDPRM(i) = G(QRPERM(i)) / D(QRPERM(i));
        const int n0 = n;
        bool firstCall = true;
        for (;;) {
            // L7MST takes its radius from V, so the remaining length is lent to it here and the
            // full radius put back after the call: 2 with 1.5 already used leaves 0.5.
            V(TRRAD) = rad0 - V(STPNRM);
            // L7MST divides by D itself, so the gradient is multiplied back before the call and
            // divided again after it.
            V7VMP(n, GRDPRM, GRDPRM, SCLPRM, 1);
            for (int i = 1; i <= n; ++i) FRPERM(i) = i;
            // Offsets in WKLM depend on n, and a shifted factor sets NFPREV to 0; both cases make
            // the saved state useless and force a fresh start.
            if (NFPREV != n) KHEB = -1;
            const int k0 = std::max(0, KHEB);
            const bool fresh = KHEB < 0;
            L7MST(SCLPRM, GRDPRM, RNKCOD, FRPERM, KHEB, n, step3, RFAC, step1, V, WKLM);
            V7VMP(n, GRDPRM, GRDPRM, SCLPRM, -1);
            NFPREV = n;
            // Only the first solve covers all the free variables; its Newton values are kept and
            // written back at the end, over those of later solves.
            if (firstCall && newR && fresh) {
                nwtred = V(NWTRED);
                nwtnrm = V(NWTNRM);
            }
            firstCall = false;
            V(TRRAD) = rad0;
            // factor of the scaled model Hessian of the step just computed
            if (KHEB <= k0) {
                D7MLP(n, LFAC, SCLPRM, RFAC, -1);
            } else {
                const int lr = n * (n + 1) / 2;
                RVec rw = vsub(WKLM, n + 5, lr);
                int l = 0;
                for (int i = 1; i <= n; ++i) {
                    for (int j = 1; j <= i; ++j) {
                        ++l;
                        LFAC(l) = std::sqrt(WKLM(j)) * rw(l) / SCLPRM(i);
                    }
                }
            }
            int nshift = 0;
            S7BQN(B, D, step2, QRPERM, FRPERM, SHFLOG, kbnd, LFAC, LV, nshift, P, n, step1, SCLPRM,
                  GRDPRM, V, W, X, X0);
            sum = sum + V(PRDRED);
            if (nshift != 0) {
                NFPREV = 0;
                for (int j = n0; j >= n + 1; --j) {
                    int i = SHFLOG(j);
                    if (i < j) Q7RSH(i, j, true, QTRES, RFAC, W);
                }
            }
            if (kbnd > 0) break;
            // Q'(residual of the linear model) at the part of the step already taken
            V7VMP(n0, W, step2, SCLPRM, -1);
            L7TVM(n0, W, RFAC, W);
            // The next solve starts from this right side, so its step continues from the point
            // reached rather than from X0.
            V2AXY(n0, step3, 1.0f, W, QTRES);
        }
    }
    V(NWTNRM) = nwtnrm;
    V(NWTRED) = nwtred;
    V(PRDRED) = sum;
    V(GTSTP) = D7TPR(P, G, step1);
}
