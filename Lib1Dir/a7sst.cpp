/*
 * Decides what to do with a trial step by comparing the reduction achieved with the one predicted,
 * then tests for convergence. Control runs as a small state machine: the incoming code picks a
 * block, blocks hand over through blk, and the loop ends when one of them returns. What has to
 * outlive a call sits in IV and V, above all the last good trial (FLSTG, GDMODL, STNSAV, PRDLG,
 * GTSLG) and the code kept in XCIRC. The caller must carry out RESTX after a return, since the
 * next assessment assumes that X and the saved step match these entries.
 */
#include "Lib1Dir/a7sst.h"

#include <cmath>

void A7SST(IVec IV, int LIV, int LV, RVec V) {
    (void)LIV;
    (void)LV;
    // The evaluation number that belongs to FVAL; G replaces it when it falls back to the saved
    // trial, so that NFGEV names the point really kept.
    int nfc = IV(NFEVAL);
    IV(MODSWT) = 0;
    IV(RESTX) = 0;
    real rfac1 = 1.0f;
    bool goodx = true;
    int i = IV(ASTCOD);
    if (i < 1 || i > 12) {
        IV(ASTCOD) = 13;
        return;
    }
    real emax = 0.0f, emaxs = 0.0f;

    enum Blk { D, E, F, G, H, I, J, K, L, N, O, P };
    Blk blk;
    switch (i) {
        case 3:
        case 4:
            IV(STPSTG) = 1;
            IV(NRADUP) = 0;
            // With no good trial yet, the base value stands in for it, so the test FLSTG < FPREV
            // in G fails and nothing is restored.
            V(FLSTG) = V(FPREV);
            if (IV(NOEVAL) != 0) {
                // The minus sign records that this stage could not be evaluated. D flips it back
                // once a value arrives and resumes from the code in XCIRC.
                IV(STPSTG) = -1;
                IV(XCIRC) = i;
                blk = E;
            } else {
                blk = H;
            }
            break;
        case 1:
            // An unchanged model means that the radius was cut instead, so the stage count is
            // closed and NRADUP = -1 bars an enlargement in H.
            if (IV(MODSEL) == IV(GDMODL)) {
                IV(STPSTG) = IV(STGMAX);
                IV(NRADUP) = -1;
                blk = H;
            } else {
                IV(STPSTG) = IV(STPSTG) + 1;
                blk = D;
            }
            break;
        case 2:
            IV(STPSTG) = IV(STPSTG) + 1;
            blk = D;
            break;
        case 5:
            blk = D;
            break;
        case 6:
            blk = P;
            break;
        case 12:
            blk = J;
            break;
        default:  // 7..11
            IV(ASTCOD) = IV(XCIRC);
            if (V(STNSAV) < 0.0f) IV(ASTCOD) = 12;
            blk = N;
            break;
    }

    for (;;) {
        switch (blk) {
            case D: {
                bool decided = false;
                while (IV(STPSTG) <= 0) {
                    if (IV(NOEVAL) != 0) {
                        blk = E;
                        decided = true;
                        break;
                    }
                    IV(STPSTG) = -IV(STPSTG);
                    int x = IV(XCIRC);
                    if (x == 1) {
                        if (IV(MODSEL) == IV(GDMODL)) {
                            IV(STPSTG) = IV(STGMAX);
                            IV(NRADUP) = -1;
                            blk = H;
                            decided = true;
                            break;
                        }
                        IV(STPSTG) = IV(STPSTG) + 1;
                        continue;
                    }
                    if (x == 2) {
                        IV(STPSTG) = IV(STPSTG) + 1;
                        continue;
                    }
                    if (x == 3 || x == 4) {
                        blk = H;
                    } else {
                        blk = F;
                    }
                    decided = true;
                    break;
                }
                if (decided) break;
                if (IV(NOEVAL) == 0) {
                    blk = F;
                } else if (IV(NRADUP) <= 0) {
                    IV(STPSTG) = -IV(STPSTG);
                    IV(XCIRC) = IV(ASTCOD);
                    blk = E;
                } else {
                    // NRADUP > 0 means that the failed trial was an enlargement: the shorter step
                    // already has a value, so G returns to it instead of cutting the radius.
                    blk = G;
                }
                break;
            }
            case E:
                V(RADMUL) = V(DECFAC);
                IV(NRADUP) = IV(NRADUP) - 1;
                IV(ASTCOD) = 5;
                IV(RESTX) = 1;
                V(FVAL) = V(FLSTG);
                return;
            case F:
                if (V(FVAL) < V(FLSTG)) {
                    blk = H;
                    break;
                }
                // The trial with the other model was no better, so the model of the last good
                // trial comes back; MODSWT tells the driver to restore what belongs to it.
                if (IV(MODSEL) != IV(GDMODL)) {
                    IV(MODSEL) = IV(GDMODL);
                    IV(MODSWT) = 1;
                }
                blk = G;
                break;
            case G:
                if (V(FLSTG) < V(FPREV)) {
                    IV(RESTX) = 1;
                    V(FVAL) = V(FLSTG);
                    V(PRDRED) = V(PRDLG);
                    V(GTSTP) = V(GTSLG);
                    if (IV(MODSWT) == 0) rfac1 = V(STPNRM) / V(STNSAV);
                    V(STPNRM) = V(STNSAV);
                    nfc = IV(NFGEV);
                    goodx = false;
                }
                blk = H;
                break;
            case H:
                V(FDIFF) = V(FPREV) - V(FVAL);
                // Too little of the prediction was achieved. After an enlargement (NRADUP > 0)
                // this branch is skipped, because a good shorter step is already at hand.
                if (V(FDIFF) <= V(TUNER2) * V(PRDRED) && IV(NRADUP) <= 0) {
                    if (V(FVAL) >= V(FPREV)) {
                        IV(GDMODL) = IV(MODSEL);
                        V(FLSTG) = V(FVAL);
                        V(FVAL) = V(FPREV);
                        IV(RESTX) = 1;
                    } else {
                        IV(NFGEV) = nfc;
                    }
                    IV(ASTCOD) = 1;
                    if (IV(STPSTG) >= IV(STGMAX)) {
                        IV(ASTCOD) = 5;
                        IV(NRADUP) = IV(NRADUP) - 1;
                    }
                    blk = I;
                    break;
                }
                IV(NFGEV) = nfc;
                rfac1 = 1.0f;
                V(STNSAV) = V(STPNRM);
                if (V(FDIFF) <= V(PRDRED) * V(TUNER1)) {
                    IV(ASTCOD) = (IV(STPSTG) < IV(STGMAX)) ? 2 : 4;
                    blk = I;
                    break;
                }
                // An enlargement needs a decrease that is large against the slope, no earlier cut
                // in this iteration, and no fallback in this call; otherwise the search could
                // swing between cutting and growing.
                if (V(FDIFF) >= -V(TUNER3) * V(GTSTP) && IV(NRADUP) >= 0 && IV(RESTX) != 1) {
                    blk = K;
                    break;
                }
                V(RADMUL) = 1.0f;
                IV(ASTCOD) = 3;
                IV(XCIRC) = 3;
                blk = N;
                break;
            case I: {
                IV(XCIRC) = IV(ASTCOD);
                real em = V(GTSTP) + V(FDIFF);
                V(RADMUL) = 0.5f * rfac1;
                // The em test holds when f rose. The factor is then the minimiser of the parabola
                // through the base value, the slope and the trial value: GTSTP = -2 and FDIFF = -1
                // give em = -3 and 0.5 * -2 / -3 = 0.33, with RDFCMN as the floor.
                if (em < V(GTSTP)) V(RADMUL) = rfac1 * std::max(V(RDFCMN), 0.5f * V(GTSTP) / em);
                blk = J;
                break;
            }
            case J:
                if (V(RELSTP) <= V(XFTOL)) {
                    IV(ASTCOD) = 12;
                    blk = N;
                    break;
                }
                IV(ASTCOD) = IV(XCIRC);
                blk = (V(FVAL) < V(FPREV)) ? L : N;
                break;
            case K: {
                V(RADMUL) = V(RDFCMX);
                real gts = V(GTSTP);
                // Same parabola, used for growth. The test keeps the quotient below RDFCMX and its
                // denominator away from zero: with RDFCMX = 4 and gts = -2 the limit is 1.75, so
                // FDIFF = 1.5 gives 0.5 * -2 / -0.5 = 2.
                if (V(FDIFF) < (0.5f / V(RADMUL) - 1.0f) * gts)
                    V(RADMUL) = std::max(V(INCFAC), 0.5f * gts / (gts + V(FDIFF)));
                IV(ASTCOD) = 4;
                // Growing does not pay if this was the full Newton step, or if the Newton step is
                // known and is less than twice as long or promises under 1.2 times the decrease
                // already won.
                if (V(STPARM) == 0.0f || (V(NWTNRM) >= 0.0f && (V(NWTNRM) < 2.0f * V(STPNRM) ||
                                                                V(NWTRED) < 1.2f * V(FDIFF)))) {
                    IV(XCIRC) = 4;
                    blk = N;
                    break;
                }
                IV(ASTCOD) = 5;
                IV(NRADUP) = IV(NRADUP) + 1;
                blk = L;
                break;
            }
            case L:
                V(FLSTG) = V(FVAL);
                IV(GDMODL) = IV(MODSEL);
                // A pending restore must not be overwritten; N turns that 1 into 3, because FLSTG
                // now lies below FPREV.
                if (IV(RESTX) != 1) IV(RESTX) = 2;
                V(STNSAV) = V(STPNRM);
                IV(NFGEV) = nfc;
                V(PRDLG) = V(PRDRED);
                V(GTSLG) = V(GTSTP);
                IV(XCIRC) = IV(ASTCOD);
                blk = N;
                break;
            case N:
                if (IV(RESTX) == 1 && V(FLSTG) < V(FPREV)) IV(RESTX) = 3;
                if (std::abs(V(FVAL)) < V(AFCTOL)) IV(ASTCOD) = 10;
                // A decrease of more than twice the prediction shows that the model is poor here,
                // so tests built on its predictions are skipped.
                if (0.5f * V(FDIFF) > V(PRDRED)) return;
                emax = V(RFCTOL) * std::abs(V(FPREV));
                emaxs = V(SCTOL) * std::abs(V(FPREV));
                if (V(PRDRED) <= emaxs && (V(STPNRM) > V(LMAXS) || V(STPARM) == 0.0f))
                    IV(ASTCOD) = 11;
                if (V(NWTNRM) >= 0.0f) {
                    int k = 0;
                    if ((V(NWTRED) > 0.0f && V(NWTRED) <= emax) ||
                        (V(NWTRED) == 0.0f && V(PRDRED) == 0.0f))
                        k = 2;
                    // RELSTP was measured for the X passed in, so it says nothing about a point
                    // restored by G; goodx blocks the test in that case.
                    if (V(STPARM) == 0.0f && V(RELSTP) <= V(XCTOL) && goodx) k = k + 1;
                    // k = 1, 2 or 3 gives code 7, 8 or 9 and replaces a code 10 or 11 set above.
                    if (k > 0) IV(ASTCOD) = k + 6;
                }
                blk = O;
                break;
            case O: {
                int a = IV(ASTCOD);
                if ((a > 5 && a != 12) || V(STPARM) == 0.0f) return;
                if (V(STPNRM) <= V(LMAXS)) {
                    if (V(PRDRED) >= emaxs) return;
                    if (V(NWTNRM) > 0.0f && 0.5f * V(NWTNRM) <= V(LMAXS)) return;
                } else {
                    if (0.5f * V(STPNRM) <= V(LMAXS)) return;
                    real xmax = V(LMAXS) / V(STPNRM);
                    // A fraction x of a step that minimises the quadratic along itself yields x(2
                    // - x) of its reduction: xmax = 0.25 gives 0.4375. If that already reaches
                    // emaxs, no extra step is needed.
                    if (xmax * (2.0f - xmax) * V(PRDRED) >= emaxs) return;
                }
                // P stores the reduction predicted for the LMAXS step with a minus sign, so a
                // negative value means that the answer is known and code 6 is not requested again.
                if (V(NWTRED) < 0.0f) {
                    if (-V(NWTRED) <= V(SCTOL) * std::abs(V(FPREV))) IV(ASTCOD) = 11;
                    return;
                }
                V(GTSLG) = V(GTSTP);
                // The sign of STNSAV carries code 12 through the round trip; P reads it back and
                // takes the absolute value as the length.
                V(STNSAV) = (a == 12) ? -V(STPNRM) : V(STPNRM);
                V(PRDLG) = V(PRDRED);
                // With RESTX = 3 the driver already holds the last good step, so saving again
                // would store the wrong one.
                IV(RESTX) = (IV(RESTX) == 3) ? 0 : 2;
                IV(ASTCOD) = 6;
                return;
            }
            case P:
                // Undoes the LMAXS step: the scalars saved in O return, and RESTX = 3 makes the
                // driver bring the real step back as well.
                V(GTSTP) = V(GTSLG);
                V(STPNRM) = std::abs(V(STNSAV));
                IV(ASTCOD) = IV(XCIRC);
                if (V(STNSAV) <= 0.0f) IV(ASTCOD) = 12;
                V(NWTRED) = -V(PRDRED);
                V(PRDRED) = V(PRDLG);
                IV(RESTX) = 3;
                if (-V(NWTRED) <= V(SCTOL) * std::abs(V(FPREV))) IV(ASTCOD) = 11;
                return;
        }
    }
}
