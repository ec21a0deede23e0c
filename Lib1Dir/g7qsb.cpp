/*
 * Computes a trust-region step in scaled variables by searching for the shift alpha that brings
 * the step length close to the radius, then fits that step into the bounds. G7QSB is the driver:
 * it permutes and scales the gradient, lets G7QTS solve on the free variables, hands the result to
 * S7BQN and repeats with the radius left. G7QTS runs as a small state machine and keeps its shift
 * bounds, matrix diagonal and last step in WKQT and V, so a call with KHEB not negative can resume
 * for a new radius. Resuming needs DHD, LFAC, WKQT and the saved V entries to belong to the same
 * matrix.
 */
#include "Lib1Dir/g7qsb.h"

#include <cmath>

#include "Lib1Dir/s7bqn.h"

namespace {
// Position in the packed lower triangle stored by rows, valid for j <= i; lt(3,2) = 3 + 2 = 5.
inline int lt(int i, int j) { return i * (i - 1) / 2 + j; }
inline real symAt(RVec H, int i, int j) { return (j <= i) ? H(lt(i, j)) : H(lt(j, i)); }
}  // namespace

// WKQT holds row sums in 1..P, then seven scalars: P+1 the largest |DHD| entry, P+2 and P+3 the
// upper and lower eigenvalue bounds, P+4 and P+6 the bounds lk and uk on the shift, P+5 a factor
// for a lower shift bound, P+7 the last step length. The saved diagonal, q and xs follow.
// V(NWTNRM) has two meanings: positive, it is the Newton step length; negative, its magnitude is a
// lower bound on the shift.
void G7QTS(RVec D, RVec DGS, RVec DHD, int& KHEB, RVec LFAC, int P, RVec STEP, RVec V, RVec WKQT) {
    static const real big = R7MDC(6);
    static const real epsfac = 50.0f * R7MDC(3);
    const real eps = V(EPSLON);
    RVec rsum = vsub(WKQT, 1, P);
    RVec diag = vsub(WKQT, P + 8, P);
    RVec q = vsub(WKQT, 2 * P + 8, P);
    RVec xs = vsub(WKQT, 3 * P + 8, P);
    const real delta = V(TRRAD);
    const real phimax = V(PHMXFC) * delta;
    const real phimin = V(PHMNFC) * delta;
    real psifac = big;
    {
        // The comparison keeps t1 / delta from overflowing for a tiny radius. If it fails, psifac
        // stays at big, which later forces the special-case test whenever the step is too short.
        real t1 = 2.0f * eps / ((36.0f * V(PHMNFC) + 48.0f) * delta);
        if (t1 < big * std::min(delta, 1.0f)) psifac = t1 / delta;
    }
    if (!(delta > 0.0f)) {
        // no trust region: the zero step
        V7SCP(P, STEP, 0.0f);
        V(STPNRM) = 0.0f;
        V(STPARM) = 0.0f;
        V(GTSTP) = 0.0f;
        V(PRDRED) = 0.0f;
        if (KHEB < 0) KHEB = 0;
        return;
    }
    real oldphi = 0.0f;
    bool restart = false;
    int limit = KHEB + 50;
    int m = 3;
    real alphak = 0.0f, lk = 0.0f, uk = 0.0f, dst = 0.0f, phi = 0.0f, gamma = 0.0f;
    bool pd = false;  // DHD positive definite with the Newton step formed in this call
    // S3 factors the unshifted matrix, S3PD tries the Newton step, S4 brackets the shift, S6 tries
    // a shift, S7 updates it, S8 forms the ordinary step and S11 saves the state and returns. A
    // break leaves only the switch, so the loop continues with whatever go holds.
    enum Lbl { S3, S3PD, S4, S6, S7, S8, S11 };
    Lbl go;

    auto restoreDiag = [&]() {
        for (int i = 1; i <= P; ++i) DHD(lt(i, i)) = diag(i);
    };
    // With v solving L'v = e_r, v'Hv equals the failed pivot, so the quotient pivot / |v|^2 is no
    // less than the smallest eigenvalue and its negative is a lower bound on the shift needed. For
    // a 1 x 1 matrix with pivot -4, v is 1 and the bound is 4. STEP is overwritten as scratch.
    auto failBound = [&](int r) {
        // unit-vector bound on the smallest eigenvalue from the failed pivot
        real piv = LFAC(lt(r, r));
        LFAC(lt(r, r)) = 1.0f;
        V7SCP(r, STEP, 0.0f);
        STEP(r) = 1.0f;
        L7ITV(r, STEP, LFAC, STEP);
        real vn = V2NRM(r, STEP);
        return -piv / (vn * vn);
    };

    if (KHEB < 0) {
        KHEB = 0;
        limit = 50;
        V(SGNORM) = V2NRM(P, DGS);
        V(NWTRED) = 0.0f;
        V(NWTNRM) = 0.0f;
        // A zero gradient sets m to 0, which forces the special-case test on a short step and
        // turns off the Newton update in S7.
        m = (V(SGNORM) == 0.0f) ? 0 : 3;
        real amax = 0.0f;
        for (int i = 1; i <= P; ++i) diag(i) = DHD(lt(i, i));
        for (int k = 1; k <= P * (P + 1) / 2; ++k) amax = std::max(amax, std::abs(DHD(k)));
        WKQT(P + 1) = amax;
        uk = -1.0f;
        go = S3;
    } else {
        // The known Newton step fits the new radius. LFAC may hold a shifted factor, so the
        // unshifted matrix is factored again.
        if (V(NWTNRM) > 0.0f && V(NWTNRM) - delta <= phimax) {
            restart = true;
            KHEB = KHEB + 1;
            restoreDiag();
            uk = -1.0f;
            go = S3;
        } else {
            m = (V(SGNORM) == 0.0f) ? 0 : KHEB + 3;
            // KHEB = 0 means the last call ended with the Newton step, so LFAC is still the
            // unshifted factor and S3 can be skipped.
            if (KHEB == 0) {
                go = S3PD;
            } else {
                dst = WKQT(P + 7);
                // The stored shift is negative after the special case; only its size matters here.
                alphak = std::abs(V(STPARM));
                phi = dst - delta;
                real t = V(SGNORM) / delta;
                uk = t - WKQT(P + 3);
                if (V(SGNORM) == 0.0f) uk = uk + 0.001f + 0.001f * uk;
                if (uk <= 0.0f) uk = 0.001f;
                // The shift grows as the radius shrinks. A smaller radius therefore keeps the old
                // lower bound, and a larger one keeps the old upper bound.
                if (delta <= V(TRRAD0)) {
                    lk = (alphak > 0.0f) ? WKQT(P + 4) : 0.0f;
                    lk = std::max(lk, t - WKQT(P + 2));
                } else {
                    if (alphak > 0.0f) uk = std::min(uk, WKQT(P + 6));
                    lk = std::max(std::max(0.0f, -V(NWTNRM)), t - WKQT(P + 2));
                }
                if (V(NWTNRM) > 0.0f) lk = std::max(lk, (V(NWTNRM) - delta) * WKQT(P + 5));
                // gamma is not saved between calls, so it is rebuilt as |L^-1 DGS|^2 from the kept
                // factor; STEP is only scratch.
                L7IVM(P, STEP, LFAC, DGS);
                gamma = D7TPR(P, STEP, STEP);
                go = S7;
            }
        }
    }

    for (;;) {
        switch (go) {
            case S3: {
                int kfail = 0;
                L7SRT(1, P, LFAC, DHD, kfail);
                if (kfail != 0) {
                    lk = failBound(kfail);
                    V(NWTNRM) = -lk;
                    go = restart ? S6 : S4;
                    break;
                }
                go = S3PD;
                break;
            }
            case S3PD: {
                lk = 0.0f;
                real sigma = L7SVN(P, LFAC, xs, STEP);
                // This guard keeps the Newton step from overflowing when the factor is nearly
                // singular; if it fails, the search goes on with a positive shift.
                if (sigma >= 1.0f || V(SGNORM) < sigma * sigma * big) {
                    L7IVM(P, q, LFAC, DGS);
                    gamma = D7TPR(P, q, q);
                    V(NWTRED) = 0.5f * gamma;
                    L7ITV(P, q, LFAC, q);
                    dst = V2NRM(P, q);
                    V(NWTNRM) = dst;
                    phi = dst - delta;
                    pd = true;
                    if (phi <= phimax) {
                        alphak = 0.0f;
                        go = S8;
                        break;
                    }
                }
                go = restart ? S6 : S4;
                break;
            }
            // Gerschgorin row sums, sharpened for the extreme row k, bound the eigenvalues. A step
            // of length delta needs a shift between |g|/delta - emax and |g|/delta - emin. For
            // diagonal 1, 3 and off-diagonal 1, k = 1, tau = -1 and t = 0.414, giving emin =
            // 0.586; the second half gives emax = 3.414.
            case S4: {
                for (int i = 1; i <= P; ++i) {
                    real s = 0.0f;
                    for (int j = 1; j <= P; ++j)
                        if (j != i) s = s + std::abs(symAt(DHD, i, j));
                    rsum(i) = s;
                }
                int k = 1;
                for (int i = 2; i <= P; ++i)
                    if (diag(i) - rsum(i) < diag(k) - rsum(k)) k = i;
                real t = 0.0f;
                for (int i = 1; i <= P; ++i) {
                    if (i == k) continue;
                    real aki = std::abs(symAt(DHD, k, i));
                    real tau = 0.5f * (diag(k) - diag(i) + rsum(i) - aki);
                    t = std::max(t, tau + std::sqrt(tau * tau + rsum(k) * aki));
                }
                real emin = diag(k) - t;
                WKQT(P + 3) = emin;
                uk = V(SGNORM) / delta - emin;
                if (V(SGNORM) == 0.0f) uk = uk + 0.001f + 0.001f * uk;
                if (uk <= 0.0f) uk = 0.001f;
                k = 1;
                for (int i = 2; i <= P; ++i)
                    if (diag(i) + rsum(i) > diag(k) + rsum(k)) k = i;
                t = 0.0f;
                for (int i = 1; i <= P; ++i) {
                    if (i == k) continue;
                    real aki = std::abs(symAt(DHD, k, i));
                    real tau = 0.5f * (diag(i) + rsum(i) - aki - diag(k));
                    t = std::max(t, tau + std::sqrt(tau * tau + rsum(k) * aki));
                }
                real emax = diag(k) + t;
                WKQT(P + 2) = emax;
                lk = std::max(lk, V(SGNORM) / delta - emax);
                // start value
                alphak = std::min(uk, std::max(std::abs(V(STPARM)) * V(TRRAD0) / delta, lk));
                // The length falls convexly with the shift, so a tangent at zero shift gives a
                // lower bound. Using delta, which is below dst here, instead of dst only weakens
                // the bound, so the saved factor can be reused for other radii. S6 replaces alphak
                // if it now lies below lk.
                if (pd) {
                    L7IVM(P, STEP, LFAC, q);
                    real zn = V2NRM(P, STEP);
                    WKQT(P + 5) = delta / (zn * zn);
                    lk = std::max(lk, phi * WKQT(P + 5));
                }
                go = S6;
                break;
            }
            case S6: {
                KHEB = KHEB + 1;
                // A shift outside its bracket is replaced by the geometric mean of the bounds, but
                // at least 0.001 uk: lk = 1 and uk = 4 give 2, while lk = 0 gives 0.004.
                if (-V(NWTNRM) >= alphak || alphak < lk || alphak >= uk) {
                    alphak = uk * std::max(0.001f, std::sqrt(lk / uk));
                    if (alphak <= 0.0f) alphak = 0.5f * uk;
                    if (alphak <= 0.0f) alphak = uk;
                }
                for (int i = 1; i <= P; ++i) DHD(lt(i, i)) = diag(i) + alphak;
                int kfail = 0;
                L7SRT(1, P, LFAC, DHD, kfail);
                if (kfail != 0) {
                    lk = alphak + failBound(kfail);
                    V(NWTNRM) = -lk;
                    uk = std::max(uk, lk);
                    // go is still S6, so the raised lk makes the next pass choose another shift.
                    // If the bound did not pass alphak, lk is pushed just above it, from 2 to
                    // 2.002 for example, so that the same shift cannot be tried again.
                    if (alphak < lk) break;
                    real t = 0.001f * alphak;
                    if (t <= 0.0f) t = 0.001f;
                    lk = alphak + t;
                    if (uk <= lk) uk = lk + t;
                    break;
                }
                L7IVM(P, q, LFAC, DGS);
                gamma = D7TPR(P, q, q);
                L7ITV(P, q, LFAC, q);
                dst = V2NRM(P, q);
                phi = dst - delta;
                // An unchanged phi means that the search has stalled at working precision, so the
                // step is taken as it is.
                if ((phi >= phimin && phi <= phimax) || phi == oldphi) {
                    go = S8;
                    break;
                }
                oldphi = phi;
                if (phi < 0.0f) {
                    // special case: a (nearly) singular shifted matrix
                    real deltap = alphak + std::min(0.0f, V(NWTNRM));
                    real twopsi = gamma + alphak * dst * dst;
                    // The costly test runs only after m passes, when psifac is unusable, or when
                    // the shift is close to its known lower bound relative to the model reduction
                    // twopsi / 2.
                    if (KHEB >= m || psifac == big || deltap < psifac * twopsi) {
                        real sigma = L7SVN(P, LFAC, xs, STEP);
                        V7SCL(P, STEP, sigma, STEP);
                        L7ITV(P, STEP, LFAC, STEP);
                        real tau2 = 1.0f / V2NRM(P, STEP);
                        V7SCL(P, STEP, tau2, STEP);
                        sigma = sigma * tau2;
                        real sw = D7TPR(P, q, STEP);
                        // zeta solves |q + zeta STEP| = delta for the unit vector STEP. Giving rho
                        // the sign of sw avoids cancellation in the divisor. With dst = 3, delta =
                        // 5 and sw = 0, t1 = 16 and zeta = 4, and indeed 9 + 16 = 25.
                        real t1 = (delta - dst) * (dst + delta);
                        real rho = std::sqrt(sw * sw + t1);
                        if (sw < 0.0f) rho = -rho;
                        real zeta = t1 / (rho + sw);
                        if ((tau2 * zeta) * (tau2 * zeta) <=
                            eps * (delta * delta * alphak + dst * dst)) {
                            // The negative sign marks the special case in V(STPARM).
                            alphak = -alphak;
                            V(PRDRED) = 0.5f * twopsi;
                            // Model gain of the extension along STEP (alphak
                            // now negative): alpha zeta sw + zeta^2 (alpha -
                            // z'(H + alpha I) z) / 2.
                            real t = zeta * (-alphak * sw -
                                             0.5f * zeta * (alphak + sigma * D7TPR(P, xs, STEP)));
                            // A gain lost in the tolerance is not worth the extension; the shorter
                            // step -q is then kept together with its own length dst.
                            if (t >= eps * twopsi / 6.0f) {
                                V(PRDRED) = V(PRDRED) + t;
                                dst = delta;
                                for (int i = 1; i <= P; ++i) q(i) = -zeta * STEP(i) - q(i);
                            } else {
                                for (int i = 1; i <= P; ++i) q(i) = -q(i);
                            }
                            for (int i = 1; i <= P; ++i) STEP(i) = q(i) / D(i);
                            V(GTSTP) = D7TPR(P, DGS, q);
                            go = S11;
                            break;
                        }
                        if (V(NWTNRM) <= 0.0f)
                            V(NWTNRM) = std::min(V(NWTNRM), tau2 * tau2 - alphak);
                        lk = std::max(lk, -V(NWTNRM));
                    }
                    // Once the margin above the lower bound is down to rounding level relative to
                    // the largest matrix entry, further shifts mean nothing and the short step is
                    // accepted.
                    if (deltap > epsfac * WKQT(P + 1)) {
                        go = S7;
                    } else {
                        go = S8;
                    }
                    break;
                }
                go = S7;
                break;
            }
            case S7: {
                if (KHEB >= limit) {
                    go = S8;
                    break;
                }
                if (phi < 0.0f) uk = std::min(uk, alphak);
                go = S6;
                // With a zero gradient q is zero and the update below would divide by zero; S6
                // picks the next shift from the reduced bracket instead.
                if (m == 0) break;
                L7IVM(P, STEP, LFAC, q);
                real t1 = V2NRM(P, STEP);
                // Newton's method on 1/delta - 1/dst. For H = 1, g = 4, delta = 1 and alphak = 1:
                // dst = 2, phi = 1, t1^2 = 2, so alphak becomes 3 and the step length 4 / (1 + 3)
                // = 1. These iterates do not overshoot, so the result is also a lower bound.
                alphak = alphak + (phi / t1) * (dst / t1) * (dst / delta);
                lk = std::max(lk, alphak);
                alphak = lk;
                break;
            }
            case S8:
                for (int i = 1; i <= P; ++i) STEP(i) = -q(i) / D(i);
                V(GTSTP) = -gamma;
                // For H = 1, g = 4 and shift 3, gamma = 4 and dst = 1, which gives 3.5, the same
                // as 4 * 1 - 0.5 * 1.
                V(PRDRED) = 0.5f * (std::abs(alphak) * dst * dst + gamma);
                go = S11;
                break;
            case S11:
                V(STPNRM) = dst;
                V(STPARM) = alphak;
                WKQT(P + 4) = lk;
                WKQT(P + 6) = uk;
                V(TRRAD0) = delta;
                WKQT(P + 7) = dst;
                // The shift was added on the diagonal of DHD itself, so the caller's matrix must
                // be put back before returning.
                restoreDiag();
                return;
        }
    }
}

void G7QSB(FView2<real> B, RVec D, RVec DHD, RVec G, IVec QRPERM, IVec FRPERM, IVec SHFLOG,
           int& KHEB, RVec LFAC, int LV, int P, int& NFPREV, int NFVAR, FView2<real> STEP,
           RVec SCLPRM, RVec GRDPRM, RVec V, RVec W, RVec X, RVec X0) {
    RVec step1(&STEP(1, 1), P), step2(&STEP(1, 2), P);
    int n = NFVAR;
    real nwtred = 0.0f, nwtnrm = 0.0f;
    bool newModel = false;
    if (KHEB < 0) {
        NFPREV = 0;
        KHEB = -1;
        newModel = true;
    } else {
        // The inner solves overwrite these two entries, so the values for the first, largest free
        // set are carried around the loop and put back at the end.
        nwtred = V(NWTRED);
        nwtnrm = V(NWTNRM);
    }
    V7CPY(P, X, X0);
    real sum = 0.0f;
    const real rad0 = V(TRRAD);
    int kbnd = -1;
    V(STPNRM) = 0.0f;
    if (n <= 0) {
        V7SCP(P, step1, 0.0f);
        nwtred = 0.0f;
        nwtnrm = 0.0f;
    } else {
        for (int i = 1; i <= P; ++i) {
            int j = QRPERM(i);
            SCLPRM(i) = D(j);
            GRDPRM(i) = G(j) / D(j);
        }
        bool firstCall = true;
        do {
            V(TRRAD) = rad0 - V(STPNRM);
            // The saved factor and bounds fit one size and order of the free set; a change in
            // either forces a fresh start.
            if (NFPREV != n) KHEB = -1;
            // Must be read before the call, because G7QTS resets a negative KHEB.
            const bool fresh = KHEB < 0;
            G7QTS(SCLPRM, GRDPRM, DHD, KHEB, LFAC, n, step1, V, W);
            NFPREV = n;
            if (firstCall && newModel && fresh) {
                nwtred = V(NWTRED);
                nwtnrm = V(NWTNRM);
            }
            firstCall = false;
            V(TRRAD) = rad0;
            const int n0 = n;
            int nshift = 0;
            S7BQN(B, D, step2, QRPERM, FRPERM, SHFLOG, kbnd, LFAC, LV, nshift, P, n, step1, SCLPRM,
                  GRDPRM, V, W, X, X0);
            // DHD has to follow the new order of the variables over the old size n0, since n may
            // have changed by now. Clearing NFPREV then makes the next solve start afresh.
            if (nshift > 0) S7IPR(n0, FRPERM, DHD);
            sum = sum + V(PRDRED);
            if (nshift != 0) NFPREV = 0;
        } while (kbnd <= 0 && n > 0);
    }
    V(NWTNRM) = nwtnrm;
    V(NWTRED) = nwtred;
    V(PRDRED) = sum;
    // G7QTS left the slope of its last subproblem only, so it is recomputed here for the whole
    // step.
    V(GTSTP) = D7TPR(P, G, step1);
}
