/*
 * Drives a bounded least-squares minimisation by reverse communication: it returns with IV(1) = 1
 * to ask for the function at X or 2 for the gradient, and the next call resumes from that code and
 * IV(ITMODE). An iteration computes a step in M9, requests its value, lets A7SST judge it in
 * ASSESS, and either retries from M5 or accepts and asks for the gradient, which NEWG turns into
 * an updated model. Model 1 uses R'R alone, model 2 adds the matrix S. All lasting state sits in
 * IV and V, so the caller has to hand both back untouched apart from the requested results and
 * IV(NOEVAL). HSTAGE runs the finite-difference Hessian through the same exchange.
 */
#include "Lib1Dir/g7itb.h"

#include <cmath>

#include "Lib1Dir/a7sst.h"
#include "Lib1Dir/f7dhb.h"
#include "Lib1Dir/g7qsb.h"
#include "Lib1Dir/itsum.h"
#include "Lib1Dir/l7msb.h"
#include "Lib1Dir/parck.h"
#include "Lib1Dir/stopx.h"

void G7ITB(FView2<real> B, RVec D, RVec G, IVec IV, int LIV, int LV, int P, int PS, RVec V, RVec X,
           RVec Y) {
    const int pp = P * (P + 1) / 2;
    auto vec = [&](int loc, int n) { return vsub(V, loc, n); };
    enum Lbl {
        M1,
        M2,
        M3,
        M5,
        M6,
        M9,
        ASSESS,
        ACCEPT,
        REQ_GRAD_SAVE,
        REQ_GRAD,
        REQ_F,
        NEWG,
        INIT,
        FINISH,
        HSTAGE
    };
    Lbl go;

    const int iv1 = IV(1);
    if (iv1 == 1) {
        // ITMODE tells what the value was for: 0 a trial step, above 0 a Hessian difference, below
        // 0 the start point.
        if (IV(ITMODE) == 0) {
            go = ASSESS;
        } else if (IV(ITMODE) > 0) {
            IV(RESTX) = 0;
            go = HSTAGE;
        } else {
            if (IV(NOEVAL) != 0) {
                // Without a value at the start point there is nothing to fall back on, so the run
                // ends here.
                IV(1) = 63;
                return;
            }
            go = REQ_GRAD;
        }
    } else if (iv1 == 2) {
        go = NEWG;
    } else {
        if (iv1 == 0) IVSET(1, IV, LIV, LV, V);
        if (IV(1) == 12 || IV(1) == 13) {
            // Matches the layout set up below: three packed triangles plus 11P + 7. For P = 2 that
            // is 9 + 22 + 7 = 38 = 2 * 31 / 2 + 7.
            IV(VSHRT) = IV(VSHRT) + P * (3 * P + 25) / 2 + 7;
            IV(IVSHRT) = IV(IVSHRT) + 4 * P;
        }
        PARCK(1, D, IV, LIV, LV, P, V);
        const int c = IV(1);
        if (c > 14) return;
        if (c >= 3 && c <= 8) {
            go = ASSESS;
        } else if (c == 9 || c == 11) {
            // Resuming after an evaluation limit or a stop request: an improved point starts a new
            // iteration with an unchanged radius factor, otherwise the interrupted iteration goes
            // on.
            if (V(FVAL) < V(FPREV)) {
                V(RADMUL) = 1.0f;
                go = M3;
            } else {
                go = M6;
            }
        } else if (c == 10) {
            // Enters after the summary call, so a raised iteration limit does not report the same
            // iteration twice.
            go = M2;
        } else if (c == 12 || c == 13) {
            // The blocks follow one another without gaps. A change in one size must also go into
            // the totals added to VSHRT and IVSHRT above.
            IV(LLOC) = IV(VFREE);
            IV(SMLOC) = IV(LLOC) + pp;
            IV(X0LOC) = IV(SMLOC) + pp;
            IV(STPLOC) = IV(X0LOC) + 2 * P;
            IV(DGLOC) = IV(STPLOC) + 3 * P;
            IV(WKLOC) = IV(DGLOC) + 2 * P;
            IV(HLOC) = IV(WKLOC) + 4 * P + 7;
            IV(VFREE) = IV(HLOC) + pp;
            IV(PIVLOC) = IV(PRMLOC) + 3 * P;
            IV(IVFREE) = IV(PIVLOC) + P;
            // Code 13 asks for the storage layout alone; a later call with 14 goes straight to
            // INIT.
            if (c == 13) {
                IV(1) = 14;
                return;
            }
            go = INIT;
        } else {
            go = INIT;
        }
    }

    // The views are rebuilt on each entry that gets this far, because the locations in IV are what
    // survives between calls. perm(i) is the variable at position i, free ones first.
    IVec perm = isub(IV, IV(PIVLOC), P);
    IVec inv = isub(IV, IV(PRMLOC), P);
    IVec scr1 = isub(IV, IV(PRMLOC) + P, P);
    IVec scr2 = isub(IV, IV(PRMLOC) + 2 * P, P);
    RVec wmat = vec(IV(LLOC), pp);
    RVec S = vec(IV(SMLOC), pp);
    RVec x0 = vec(IV(X0LOC), P);
    RVec lgs = vec(IV(X0LOC) + P, P);
    RVec stp = vec(IV(STPLOC), P);
    RVec stp2 = vec(IV(STPLOC) + P, P);
    // step3 and step2 start at the storage of stp, so the step solvers leave their result where M9
    // adds it to x0.
    FView2<real> step3(&V(IV(STPLOC)), P, 3);
    FView2<real> step2(&V(IV(STPLOC)), P, 2);
    RVec tg = vec(IV(DGLOC), P);
    RVec td = vec(IV(DGLOC) + P, P);
    RVec W = vec(IV(WKLOC), 4 * P + 7);
    RVec W1 = vec(IV(WKLOC), P);
    RVec W2 = vec(IV(WKLOC) + P, P);
    RVec W3 = vec(IV(WKLOC) + 2 * P, P);
    RVec H = vec(std::abs(IV(HLOC)), pp);
    // Step scalars of the model in use before a switch, kept so that ASSESS can return to that
    // model.
    RVec vsave = vec(IV(VSVLOC), 9);
    int stepModel = IV(MODSEL);
    int code = 0;

    auto clampX = [&]() {
        // Clipping makes sure that no request lies outside the bounds, even if a step was pushed
        // slightly past one. NOEVAL is cleared so that a nonzero value on return means a failed
        // evaluation.
        for (int i = 1; i <= P; ++i) X(i) = std::min(std::max(X(i), B(1, i)), B(2, i));
        IV(NOEVAL) = 0;
    };
    // A negative location means that the matrix is stale; M9 rebuilds it before the next quadratic
    // step.
    auto markH = [&]() { IV(HLOC) = -std::abs(IV(HLOC)); };
    // J'J s from R (in the current permutation), into out; tmp scratch
    auto jtjs = [&](RVec s, RVec out, RVec tmp) {
        RVec R = vec(IV(RMTLOC), pp);
        // R has its columns in permuted order, so the vector is permuted first and the product is
        // put back afterwards.
        for (int i = 1; i <= P; ++i) tmp(i) = s(perm(i));
        L7TVM(P, tmp, R, tmp);
        L7VML(P, tmp, R, tmp);
        for (int i = 1; i <= P; ++i) out(perm(i)) = tmp(i);
    };

    for (;;) {
        switch (go) {
            case INIT:
                IV(ITCNT) = 0;
                IV(NFEVAL) = 1;
                IV(NGEVAL) = 1;
                IV(NFGEV) = 1;
                // A negative mode marks the time before the first iteration; NEWG sets it to 0.
                IV(ITMODE) = -1;
                IV(STGMAX) = 2;
                IV(NOEVAL) = 0;
                IV(CNVSAV) = 0;
                IV(COVLOC) = 0;
                IV(NFCOVM) = 0;
                IV(NGCOVM) = 0;
                IV(NRADUP) = 0;
                IV(NFRCNT) = P;
                V(TRRAD0) = 0.0f;
                V(STPARM) = 0.0f;
                V(TRRAD) = V(LMAX0) / (1.0f + V(PHMXFC));
                for (int i = 1; i <= P; ++i) {
                    perm(i) = i;
                    // Equal bounds are accepted and fix the variable; crossed bounds end the run.
                    if (B(2, i) < B(1, i)) {
                        IV(1) = 82;
                        return;
                    }
                }
                // INITS above 1 starts with the model that includes S. S is cleared for 0 and for
                // values above 2; for 1 and 2 its present contents are kept.
                IV(MODSEL) = (IV(INITS) > 1) ? 2 : 1;
                if (IV(INITS) == 0 || IV(INITS) > 2) V7SCP(pp, S, 0.0f);
                go = REQ_F;
                break;
            case REQ_F:
                IV(1) = 1;
                clampX();
                return;
            case REQ_GRAD_SAVE:
                IV(NGEVAL) = IV(NGEVAL) + 1;
                // The old gradient must be saved before the caller overwrites G; NEWG subtracts it
                // to get the gradient change.
                V7CPY(P, W1, G);
                go = REQ_GRAD;
                break;
            case REQ_GRAD:
                IV(1) = 2;
                // inv records where each variable stood in the last iteration. perm then returns
                // to the identity, the order in which NEWG begins its shifts on the new R.
                I7PNVR(P, inv, perm);
                for (int i = 1; i <= P; ++i) perm(i) = i;
                clampX();
                return;
            case NEWG: {
                if (IV(NOEVAL) != 0) {
                    IV(1) = 65;
                    return;
                }
                IV(KASTEP) = -1;
                IV(KALMST) = -1;
                IV(FDHST) = 0;
                // This gradient belongs to a Hessian difference, so the iteration state below must
                // not be touched.
                if (IV(ITMODE) > 0) {
                    IV(RESTX) = 0;
                    go = HSTAGE;
                    break;
                }
                if (IV(HCLOC) <= 0 && IV(RMTLOC) <= 0) {
                    IV(1) = 1400;
                    return;
                }
                const int k = IV(NFRCNT);
                int p1 = P;
                // Going downwards keeps positions below j in natural order, so j is both the
                // variable and its position. For P = 3, holding variable 2 gives the order 1, 3, 2
                // and p1 = 2.
                for (int j = P; j >= 1; --j) {
                    // A variable is held if its bounds leave no room, or if it sits on a bound and
                    // descent would push it outwards.
                    bool held = B(1, j) >= B(2, j) || (X(j) <= B(1, j) && G(j) > 0.0f) ||
                                (X(j) >= B(2, j) && G(j) < 0.0f);
                    if (held) {
                        if (j < p1) {
                            I7SHFT(p1, j, perm);
                            if (IV(RMTLOC) > 0) {
                                RVec R = vec(IV(RMTLOC), pp);
                                const bool q = IV(QTRLOC) > 0;
                                RVec qtr = q ? vec(IV(QTRLOC), P) : W2;
                                // Moving a column spoils the triangle of R, so it is restored
                                // here, together with Q'r if that is stored.
                                Q7RSH(j, p1, q, qtr, R, W2);
                            }
                        }
                        // p1 shrinks with each held variable, so the free ones end up in positions
                        // 1 to p1.
                        p1 = p1 - 1;
                    } else if (inv(j) > k) {
                        // A variable held last time is now free to move, so a convergence code
                        // waiting in CNVSAV no longer applies.
                        IV(CNVSAV) = 0;
                    }
                }
                IV(NFRCNT) = p1;
                for (int i = 1; i <= P; ++i) {
                    int j = perm(i);
                    tg(i) = G(j) / D(j);
                }
                V(SGNORM) = V2NRM(p1, tg);
                if (!std::isfinite(V(SGNORM))) {
                    IV(1) = 65;  // a gradient that is not finite cannot be used
                    return;
                }
                // This gradient was requested just to finish at the accepted point, so no model
                // update is needed.
                if (IV(CNVSAV) != 0) {
                    go = FINISH;
                    break;
                }
                if (IV(ITMODE) == 0) {
                    // secant update of S
                    RVec y = W1;
                    for (int i = 1; i <= P; ++i) y(i) = G(i) - W1(i);
                    // Code 3 leaves the radius to the gradient. stp2 holds the model's gradient
                    // change, set in ACCEPT; the radius may grow if it matches the true change
                    // well or if the slope along the step is still steep.
                    if (IV(ASTCOD) == 3) {
                        for (int i = 1; i <= P; ++i) stp2(i) = (stp2(i) - y(i)) / D(i);
                        if (V2NRM(P, stp2) <= V(SGNORM) * V(TUNER4) ||
                            D7TPR(P, G, stp) < V(TUNER5) * V(GTSTP))
                            V(RADMUL) = V(INCFAC);
                    }
                    for (int i = 1; i <= PS; ++i) Y(i) = G(i) - Y(i);
                    S7LVM(PS, W2, S, stp);
                    // Shrinks S before the update if its curvature along the step is too large: 2
                    // against 8 gives 0.25. A zero denominator fails the test and leaves 1.
                    V(SSIZE) = 1.0f;
                    {
                        real num = std::abs(D7TPR(PS, stp, Y));
                        real den = std::abs(D7TPR(PS, stp, W2));
                        if (num < den) V(SSIZE) = num / den;
                    }
                    RVec w = W3;
                    RVec tmp = vec(IV(WKLOC) + 3 * P, P);
                    V7CPY(P, stp2, stp);
                    // S covers the first PS components, but jtjs works on all P, so the rest must
                    // be zero.
                    for (int i = PS + 1; i <= P; ++i) stp2(i) = 0.0f;
                    jtjs(stp2, w, tmp);
                    V2AXY(PS, w, 1.0f, Y, w);
                    real wsc = V(SWSCAL);
                    S7LUP(S, V(COSMIN), PS, V(SSIZE), stp, W2, tmp, w, wsc, Y);
                    V(SWSCAL) = wsc;
                    // An update that overflowed leaves no usable model: end.
                    bool finite = true;
                    for (int i = 1; i <= PS * (PS + 1) / 2 && finite; ++i)
                        finite = std::isfinite(S(i));
                    if (!finite) {
                        IV(1) = 65;
                        return;
                    }
                    IV(1) = 2;
                    go = M1;
                    break;
                }
                IV(ITMODE) = 0;
                V(FPREV) = V(FVAL);
                if (IV(INITS) > 2) {
                    // the initial S from a finite-difference Hessian at the start
                    IV(XCIRC) = IV(COVASK);
                    IV(COVASK) = (IV(INITS) == 4) ? 1 : -1;
                    IV(CNVSAV) = 70;
                    I7PNVR(P, scr2, perm);  // order of R, kept through the stage
                    go = HSTAGE;
                    break;
                }
                IV(1) = 2;
                go = M1;
                break;
            }
            case M1:
                ITSUM(D, G, IV, LIV, LV, P, V, X);
                go = M2;
                break;
            case M2:
                if (IV(ITCNT) >= IV(ITLIM)) {
                    IV(1) = 10;
                    return;
                }
                go = M3;
                break;
            case M3: {
                if (IV(ITCNT) > 0) {
                    V7VMP(P, stp, D, stp, 1);
                    real t = V(RADMUL) * V2NRM(P, stp);
                    // A factor of 1 or more may enlarge the radius but not reduce it: a step of
                    // length 1 with RADMUL = 2 gives t = 2 and leaves a radius of 3 alone.
                    if (V(RADMUL) < 1.0f || t > V(TRRAD)) V(TRRAD) = t;
                }
                IV(ITCNT) = IV(ITCNT) + 1;
                V(FPREV) = V(FVAL);
                // Code 4 makes A7SST treat the coming trial as the first of its iteration.
                IV(ASTCOD) = 4;
                markH();
                IV(SUSE) = IV(MODSEL);
                V7CPY(P, x0, X);
                go = M5;
                break;
            }
            case M5: {
                int idum = 0;
                if (STOPX(idum)) {
                    code = 11;
                } else {
                    go = M6;
                    break;
                }
                // A stop request returns at once if nothing was gained; otherwise the gradient at
                // the better point is fetched first and the code waits in CNVSAV.
                if (V(FVAL) >= V(FPREV)) {
                    IV(1) = code;
                    return;
                }
                IV(CNVSAV) = code;
                go = REQ_GRAD_SAVE;
                break;
            }
            case M6:
                // Evaluations spent on Hessian differences are added to the limit, so they do not
                // use up the iterations' share.
                if (IV(NFEVAL) >= IV(FEVLIM) + IV(NFCOVM)) {
                    if (V(FVAL) >= V(FPREV)) {
                        IV(1) = 9;
                        return;
                    }
                    IV(CNVSAV) = 9;
                    go = REQ_GRAD_SAVE;
                    break;
                }
                go = M9;
                break;
            case M9: {
                // The step can come straight from R and Q'r while S is not in use; otherwise the
                // full matrix is formed.
                if (IV(MODSEL) == 1 && IV(RMTLOC) > 0 && IV(QTRLOC) > 0) {
                    int kheb = IV(KALMST);
                    int nfprev = IV(NFRVAR);
                    RVec wklm = vsub(V, IV(WKLOC) + P, P * (P + 5) / 2 + 4);
                    L7MSB(B, D, G, IV(CHLERR), perm, scr1, scr2, kheb, wmat, LV, P, nfprev,
                          IV(NFRCNT), vec(IV(QTRLOC), P), vec(IV(RMTLOC), pp), step3, td, tg, V, W1,
                          wklm, X, x0);
                    IV(KALMST) = kheb;
                    IV(NFRVAR) = nfprev;
                    // The quadratic branch's matrix and step state are marked stale, so a later
                    // change of branch starts afresh.
                    markH();
                    IV(KASTEP) = -1;
                } else {
                    const int m = IV(NFRCNT);
                    if (IV(HLOC) < 0) {
                        IV(HLOC) = -IV(HLOC);
                        H = vec(IV(HLOC), pp);
                        I7COPY(P, inv, perm);
                        // H becomes R'R on the m free variables, plus S in the same order for
                        // model 2, and is then scaled by D^-1 on both sides.
                        L7SQR(m, H, vec(IV(RMTLOC), pp));
                        if (IV(MODSEL) != 1) {
                            V7CPY(pp, wmat, S);
                            S7IPR(P, inv, wmat);
                            for (int l = 1; l <= m * (m + 1) / 2; ++l) H(l) = H(l) + wmat(l);
                        }
                        for (int i = 1; i <= P; ++i) td(i) = D(perm(i));
                        S7DMP(m, H, H, td, -1);
                        IV(FDHST) = 0;
                        IV(KASTEP) = -1;
                    }
                    int kheb = IV(KASTEP);
                    int nfprev = IV(NFRVAR);
                    G7QSB(B, D, H, G, inv, scr1, scr2, kheb, wmat, LV, P, nfprev, m, step2, td, tg,
                          V, W, X, x0);
                    IV(KASTEP) = kheb;
                    IV(NFRVAR) = nfprev;
                    if (IV(KALMST) > 0) IV(KALMST) = 0;
                }
                // Code 6 wants just the prediction for this step, so it is judged without an
                // evaluation.
                if (IV(ASTCOD) == 6) {
                    go = ASSESS;
                    break;
                }
                IV(NOEVAL) = 0;
                if (V(STPNRM) <= 0.0f) {
                    go = ASSESS;
                    break;
                }
                // The longer step promises at most 1.2 times what is already won, so the
                // evaluation is saved. FVAL still equals FLSTG, which makes A7SST return to the
                // shorter step.
                if (IV(ASTCOD) == 5 && V(RADMUL) > 1.0f && V(PRDRED) <= 1.2f * V(FDIFF)) {
                    go = ASSESS;
                    break;
                }
                V2AXY(P, X, 1.0f, stp, x0);
                IV(NFEVAL) = IV(NFEVAL) + 1;
                go = REQ_F;
                break;
            }
            case ASSESS: {
                // Must come before A7SST, whose step-size tests read it; it is taken again below
                // if the last good point is restored.
                V(RELSTP) = RLDST(P, D, X, x0);
                A7SST(IV, LIV, LV, V);
                switch (IV(RESTX)) {
                    case 1:
                        V7CPY(P, X, x0);
                        break;
                    case 2:
                        V7CPY(P, lgs, stp);
                        break;
                    case 3:
                        V7CPY(P, stp, lgs);
                        V2AXY(P, X, 1.0f, stp, x0);
                        V(RELSTP) = RLDST(P, D, X, x0);
                        break;
                    default:
                        break;
                }
                // A7SST went back to the earlier model, so its step scalars return and the matrix
                // built for the other one is dropped.
                if (IV(MODSWT) != 0) {
                    markH();
                    IV(SUSE) = IV(SUSE) + 2;
                    for (int i = 1; i <= 9; ++i) V(i) = vsave(i);
                }
                // Recomputed from X, because clipping or a restore may have changed the step that
                // was solved for.
                V2AXY(P, stp, -1.0f, x0, X);
                // Shifts the codes so that 1 to 4 become -3 to 0, 5 and 6 become 1 and 2, and 7 to
                // 12 become the return codes 3 to 8.
                const int L = IV(ASTCOD) - 4;
                // Remembers which model made this step, since MODSEL may be switched just below
                // for the next one.
                stepModel = IV(MODSEL);
                if (L <= 0) {
                    real e = V(PRDRED) - V(FDIFF);
                    // Y serves as scratch for S times the step, so its earlier contents are lost
                    // here.
                    S7LVM(PS, Y, S, stp);
                    real t = 0.5f * D7TPR(PS, stp, Y);
                    if (IV(MODSEL) == 1) t = -t;
                    // e is this model's prediction error and e + t the other's, as the two differ
                    // by half of s'Ss. In model 1 with PRDRED = 3, FDIFF = 1 and half curvature
                    // 1.5, e = 2 against 0.5, so any V(FUZZ) below 4 causes a switch.
                    if (std::abs(e) > V(FUZZ) * std::abs(e + t)) {
                        IV(MODSEL) = 3 - IV(MODSEL);
                        // Codes 1 and 2 retry this iteration with the other model; codes 3 and 4
                        // accept the step and use the new model from the next iteration on.
                        if (L <= -2) {
                            markH();
                            IV(SUSE) = IV(SUSE) + 2;
                            for (int i = 1; i <= 9; ++i) vsave(i) = V(i);
                            go = M5;
                            break;
                        }
                        go = ACCEPT;
                        break;
                    }
                    if (L == -3) {
                        V(TRRAD) = V(RADMUL) * V(STPNRM);
                        go = M5;
                        break;
                    }
                    go = ACCEPT;
                    break;
                }
                if (L == 1) {
                    V(TRRAD) = V(RADMUL) * V(STPNRM);
                    go = M5;
                    break;
                }
                if (L == 2) {
                    // Goes straight to M9, past the stop and evaluation checks, because this step
                    // costs no evaluation.
                    V(TRRAD) = V(LMAXS);
                    go = M9;
                    break;
                }
                if (L >= 3 && L <= 8) {
                    IV(CNVSAV) = L;
                    // If the point improved, it is accepted and its gradient fetched before
                    // ending, which lets NEWG cancel the code if a held variable comes free.
                    if (V(FVAL) >= V(FPREV) || IV(XCIRC) == 14) {
                        go = FINISH;
                        break;
                    }
                    IV(XCIRC) = 14;
                    go = ACCEPT;
                    break;
                }
                IV(1) = 64;
                return;
            }
            case ACCEPT:
                IV(COVLOC) = 0;
                IV(RGDLOC) = 0;
                // The model's Hessian times the step has to be formed now, while R, S and perm
                // still belong to the old point.
                if (IV(ASTCOD) == 3) {
                    if (IV(RMTLOC) > 0) {
                        jtjs(stp, stp2, vec(IV(STPLOC) + 2 * P, P));
                    } else {
                        V7SCP(P, stp2, 0.0f);
                    }
                    if (stepModel == 2) {
                        // x0 can serve as scratch, because the step is accepted and M3 sets it
                        // again.
                        S7LVM(PS, x0, S, stp);
                        V2AXY(PS, stp2, 1.0f, x0, stp2);
                    }
                }
                go = REQ_GRAD_SAVE;
                break;
            case HSTAGE: {
                int k = 0;
                // Each pass either asks for one more function value or gradient, or reports the
                // end with k = 3 or 4.
                F7DHB(B, D, G, k, IV, LIV, LV, P, V, X);
                if (k == 2) {
                    IV(NGCOVM) = IV(NGCOVM) + 1;
                    IV(NGEVAL) = IV(NGEVAL) + 1;
                    IV(NFGEV) = IV(NGCOVM) + IV(NFEVAL);
                    go = REQ_GRAD;
                    break;
                }
                if (k == 1) {
                    IV(NFCOVM) = IV(NFCOVM) + 1;
                    IV(NFEVAL) = IV(NFEVAL) + 1;
                    go = REQ_F;
                    break;
                }
                if (IV(CNVSAV) != 70) {
                    go = FINISH;
                    break;
                }
                // No usable start-up Hessian was formed, so the run ends instead of going on with
                // an undefined S.
                if (IV(FDHST) <= 0) {
                    IV(1) = 70;
                    return;
                }
                IV(CNVSAV) = 0;
                IV(ITMODE) = 0;
                IV(NFCOVM) = 0;
                IV(NGCOVM) = 0;
                // Gives COVASK back its value from before the stage, with the mode and counters
                // reset for the first iteration.
                IV(COVASK) = IV(XCIRC);
                // S = H - R'R, R'R brought back to the component order
                RVec Hs = vec(IV(FDHST), pp);
                L7SQR(P, wmat, vec(IV(RMTLOC), pp));
                S7IPR(P, scr2, wmat);
                // With this S, R'R + S equals the difference Hessian on the leading PS components.
                for (int l = 1; l <= PS * (PS + 1) / 2; ++l) S(l) = Hs(l) - wmat(l);
                for (int i = 1; i <= PS; ++i) {
                    if (B(1, i) < B(2, i)) continue;
                    // Fixed components have zero rows in the difference Hessian, so S would be
                    // left with minus R'R there; the index picks the lower-triangle entry for
                    // either order of i and j.
                    for (int j = 1; j <= PS; ++j)
                        S(j <= i ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i) = 0.0f;
                }
                IV(1) = 2;
                go = M1;
                break;
            }
            case FINISH:
                // The waiting code becomes the return value. Clearing CNVSAV and ITMODE leaves the
                // state of an ordinary iteration for a call that continues.
                IV(1) = IV(CNVSAV);
                IV(CNVSAV) = 0;
                IV(ITMODE) = 0;
                return;
        }
    }
}
