/*
 * Computes a trust-region step in segments that stay within simple bounds. D7DGB asks D7DOG for a
 * double-dogleg segment on the variables still free, cuts it at the first bound met, holds that
 * variable, updates gradient and factor, and repeats with the radius that is left. The two share
 * V: D7DGB sets TRRAD, SGNORM, NWTNRM, NWTRED and GHINRM before the call and reads GRDMUL and
 * NWTMUL after it. Since the loop overwrites entries that belong to the caller, they are saved
 * first and put back at the end.
 */
#include "Lib1Dir/d7dgb.h"

#include <cmath>

void D7DOG(RVec DIG, int LV, int N, RVec NWTSTP, RVec STEP, RVec V) {
    (void)LV;
    V(GRDMUL) = 0.0f;
    V(NWTMUL) = 0.0f;
    // Written as a negated test so that a NaN radius also ends in the zero step.
    if (!(V(TRRAD) > 0.0f)) {
        // no trust region: the zero step
        V(STPARM) = 0.0f;
        V(STPNRM) = 0.0f;
        V(GTSTP) = 0.0f;
        V(PRDRED) = 0.0f;
        for (int i = 1; i <= N; ++i) STEP(i) = 0.0f;
        return;
    }
    const real nwtnrm = V(NWTNRM);
    const real rlambd = (nwtnrm > 0.0f) ? V(TRRAD) / nwtnrm : 1.0f;
    const real gnorm = V(SGNORM);
    // NWTRED is half of g' H^-1 g, so doubling it recovers the full product.
    const real ghinvg = 2.0f * V(NWTRED);
    V(GRDMUL) = 0.0f;
    V(NWTMUL) = 0.0f;
    if (rlambd >= 1.0f) {
        V(STPARM) = 0.0f;
        V(STPNRM) = nwtnrm;
        V(GTSTP) = -ghinvg;
        V(PRDRED) = V(NWTRED);
        V(NWTMUL) = -1.0f;
        for (int i = 1; i <= N; ++i) STEP(i) = -NWTSTP(i);
        return;
    }
    V(STPNRM) = V(TRRAD);
    real cfact = (gnorm / V(GHINRM));
    cfact = cfact * cfact;
    // cnorm is the length of the Cauchy step, the model's minimiser along the scaled steepest
    // descent direction.
    const real cnorm = gnorm * cfact;
    // Fraction of the Newton step at which the dogleg's second leg ends: BIAS = 0 gives 1, and a
    // larger BIAS moves it towards gnorm * cnorm / ghinvg.
    const real relax = 1.0f - V(BIAS) * (1.0f - gnorm * cnorm / ghinvg);
    if (rlambd >= relax) {
        // The divisor is positive because relax <= rlambd < 1. With relax = 0.6 and rlambd = 0.8
        // the result is 1 - 0.2 / 0.4 = 0.5.
        V(STPARM) = 1.0f - (rlambd - relax) / (1.0f - relax);
        real t = -rlambd;
        V(GTSTP) = t * ghinvg;
        V(PRDRED) = rlambd * (1.0f - 0.5f * rlambd) * ghinvg;
        V(NWTMUL) = t;
        for (int i = 1; i <= N; ++i) STEP(i) = t * NWTSTP(i);
        return;
    }
    const real r = V(TRRAD);
    if (cnorm >= r) {
        real t = -r / gnorm;
        V(GRDMUL) = t;
        V(STPARM) = 1.0f + cnorm / r;
        V(GTSTP) = -r * gnorm;
        real q = V(GHINRM) / gnorm;
        V(PRDRED) = r * (gnorm - 0.5f * r * (q * q));
        for (int i = 1; i <= N; ++i) STEP(i) = t * DIG(i);
        return;
    }
    const real ctrnwt = cfact * relax * ghinvg / gnorm;
    const real t1 = ctrnwt - gnorm * cfact * cfact;
    const real t2 = r * (r / gnorm) - gnorm * cfact * cfact;
    const real u = relax * nwtnrm;
    const real femnsq = (u / gnorm) * u - ctrnwt - t1;
    // t is the fraction of the way from the Cauchy point to the relaxed Newton point at which the
    // length equals r. This form of the root avoids subtracting nearly equal numbers and dividing
    // by femnsq.
    const real t = t2 / (t1 + std::sqrt(t1 * t1 + femnsq * t2));
    // t = 0 gives the pure Cauchy step and t = 1 the relaxed Newton step.
    const real a = (t - 1.0f) * cfact;
    const real b = -t * relax;
    V(GRDMUL) = a;
    V(NWTMUL) = b;
    V(STPARM) = 2.0f - t;
    V(GTSTP) = a * gnorm * gnorm + b * ghinvg;
    real ga = V(GHINRM) * a;
    V(PRDRED) =
        -a * gnorm * ((b + 1.0f) * gnorm) - b * (1.0f + 0.5f * b) * ghinvg - 0.5f * (ga * ga);
    for (int i = 1; i <= N; ++i) STEP(i) = a * DIG(i) + b * NWTSTP(i);
}

void D7DGB(FView2<real> B, RVec D, RVec DIG, RVec DST, RVec G, IVec IPIV, int& KA, RVec L, int LV,
           int N, int PC, RVec NWTST, RVec STEP, RVec TD, RVec TG, RVec V, RVec W, RVec X0) {
    static const real meps2 = 2.0f * R7MDC(3);
    const real gnorm0 = V(SGNORM);
    V(STPNRM) = 0.0f;
    real dnwt = 0.0f;
    real nred = 0.0f;
    // Later calls of an iteration keep the Newton norm and reduction of its first call; with KA <
    // 0 the first pass of the loop records them.
    if (KA >= 0) {
        dnwt = V(NWTNRM);
        nred = V(NWTRED);
    }
    real pred = 0.0f;
    V(STPARM) = 0.0f;
    const real rad = V(TRRAD);
    int p1 = PC;
    if (PC <= 0) {
        dnwt = 0.0f;
        V7SCP(N, STEP, 0.0f);
    } else {
        for (int i = 1; i <= PC; ++i) {
            int j = IPIV(i);
            TD(i) = D(j);
            TG(i) = G(j);
        }
        // held positions keep D and g too, in case they are reached by a shift
        for (int i = PC + 1; i <= N; ++i) {
            int j = IPIV(i);
            TD(i) = D(j);
            TG(i) = G(j);
        }
        V7SCP(PC, DST, 0.0f);
        for (;;) {
            // a. Newton step on the first p1 variables
            L7IVM(p1, W, L, TG);
            real ghinvg = D7TPR(p1, W, W);
            V(NWTRED) = 0.5f * ghinvg;
            L7ITV(p1, NWTST, L, W);
            V7VMP(p1, STEP, NWTST, TD, 1);
            V(NWTNRM) = V2NRM(PC, STEP);
            if (KA < 0) {
                KA = 0;
                dnwt = V(NWTNRM);
                nred = V(NWTRED);
            }
            // Segment lengths add up to no more than rad by the triangle inequality: rad = 2 with
            // 0.5 already covered leaves 1.5.
            V(TRRAD) = rad - V(STPNRM);
            if (V(TRRAD) <= 0.0f) break;
            V7VMP(p1, DIG, TG, TD, -1);
            // The norm needs D^-1 g, so it is taken between the two divisions by TD; after the
            // second one DIG is D^-2 g.
            real gnorm = V2NRM(p1, DIG);
            if (gnorm <= 0.0f) break;
            V(SGNORM) = gnorm;
            V7VMP(p1, DIG, DIG, TD, -1);
            L7TVM(p1, W, L, DIG);
            V(GHINRM) = V2NRM(p1, W);
            KA = KA + 1;
            D7DOG(DIG, LV, p1, NWTST, STEP, V);
            // f. largest feasible fraction
            real t = 1.0f;
            int k = 0;
            for (int i = 1; i <= p1; ++i) {
                int j = IPIV(i);
                // DST is kept in scaled units, hence the division by TD to get the position
                // reached so far.
                real xi0 = X0(j) + DST(i) / TD(i);
                real xi = xi0 + STEP(i);
                real ti = 0.0f;
                int cand = 0;
                if (xi < B(1, j)) {
                    // Fraction of the segment that ends on the bound: xi0 = 1, STEP = -4 and a
                    // lower bound of -1 give -2 / -4 = 0.5. The sign of cand tells lower from
                    // upper.
                    ti = (B(1, j) - xi0) / STEP(i);
                    cand = -i;
                } else if (xi > B(2, j)) {
                    ti = (B(2, j) - xi0) / STEP(i);
                    cand = i;
                }
                if (cand != 0 && ti < t) {
                    t = ti;
                    k = cand;
                }
            }
            // g. move
            V7VMP(p1, STEP, STEP, TD, 1);
            V2AXY(p1, DST, t, STEP, DST);
            V(STPNRM) = V2NRM(PC, DST);
            real t1 = t * V(GRDMUL);
            real t2 = t * V(NWTMUL);
            real gh = V(GHINRM) * t1;
            // Repeats the dogleg reduction formula with the cut multipliers, since the PRDRED set
            // by D7DOG is for the whole segment.
            pred = pred - t1 * gnorm * ((t2 + 1.0f) * gnorm) - t2 * (1.0f + 0.5f * t2) * ghinvg -
                   0.5f * (gh * gh);
            if (k == 0) break;
            // i. hold the blocking variable.  The model gradient at the point
            // reached, g + H s with s = t1 DIG + t2 H^-1 g, is (1 + t2) g +
            // t1 H DIG (W holds L' DIG, so L W = H DIG).  Moving a variable to
            // the end permutes the gradient; the reflections that restore the
            // triangle of L act on L alone.
            L7VML(p1, W, L, W);
            t2 = 1.0f + t2;
            // W must be used here, before it is handed to Q7RSH below.
            for (int i = 1; i <= p1; ++i) TG(i) = t2 * TG(i) + t1 * W(i);
            int ka = std::abs(k);
            if (ka != p1) {
                Q7RSH(ka, p1, false, TG, L, W);
                // The same shift goes through IPIV, TG, TD and DST, so that position i means one
                // variable in all of them and in L.
                I7SHFT(p1, ka, IPIV);
                V7SHF(p1, ka, TG);
                V7SHF(p1, ka, TD);
                V7SHF(p1, ka, DST);
            }
            // A negative entry marks a variable held at its lower bound until the nudge at the end
            // reads and clears the sign.
            if (k < 0) IPIV(p1) = -IPIV(p1);
            p1 = p1 - 1;
            if (p1 <= 0) break;
        }
        // 5. the step in the caller's order
        V7SCP(N, STEP, 0.0f);
        for (int i = 1; i <= PC; ++i) {
            int j = std::abs(IPIV(i));
            STEP(j) = DST(i) / TD(i);
        }
        if (p1 < PC) {
            // The scales in TD are no longer needed, so it now holds the end point, whose size
            // sets the nudge.
            V2AXY(N, TD, 1.0f, STEP, X0);
            for (int i = p1 + 1; i <= PC; ++i) {
                int j = IPIV(i);
                real t = meps2;
                if (j < 0) {
                    t = -t;
                    j = -j;
                    IPIV(i) = j;
                }
                STEP(j) = STEP(j) + t * std::max(std::abs(TD(j)), std::abs(X0(j)));
            }
        }
    }
    V(SGNORM) = gnorm0;
    V(NWTRED) = nred;
    V(PRDRED) = pred;
    V(TRRAD) = rad;
    V(NWTNRM) = dnwt;
    // Taken from the final STEP, nudges included, and the caller's own gradient, since TG has been
    // updated along the way.
    V(GTSTP) = D7TPR(N, STEP, G);
}
