/*
 * Minimises a function of N variables within the bounds B by reverse communication: it returns
 * with IV(1) = 1 to ask for the function value at X and 2 to ask for the gradient G, and the
 * caller calls again with the answer. What must survive between calls sits in IV and V, and the
 * tests on IV(1) at entry choose the state where the loop resumes. S10 computes a trial step, S12
 * judges it, S13A and S13B accept it and request a gradient, S5 picks the free variables, and S14
 * updates the factor L for the next iteration.
 */
#include "Lib1Dir/rmngb.h"

#include <cmath>

#include "Lib1Dir/a7sst.h"
#include "Lib1Dir/d7dgb.h"
#include "Lib1Dir/itsum.h"
#include "Lib1Dir/parck.h"
#include "Lib1Dir/w7zbf.h"
#include "Lib1Dir/stopx.h"

namespace {
// Clamps X into its bounds. S4 refuses a lower bound above the upper one, so the order of the two
// tests does not matter.
void project(FView2<real> B, int N, RVec X) {
    for (int i = 1; i <= N; ++i) {
        if (X(i) < B(1, i)) X(i) = B(1, i);
        if (X(i) > B(2, i)) X(i) = B(2, i);
    }
}

// The trial point, the trust radius and the step's norm and predicted
// reduction are numbers.
bool finiteModel(int N, RVec X, RVec V) {
    for (int i = 1; i <= N; ++i)
        if (!std::isfinite(X(i))) return false;
    return std::isfinite(V(TRRAD)) && std::isfinite(V(STPNRM)) && std::isfinite(V(PRDRED));
}
}  // namespace

void RMNGB(FView2<real> B, RVec D, real FX, RVec G, IVec IV, int LIV, int LV, int N, RVec V,
           RVec X) {
    const int n1 = N;
    auto vec = [&](int loc) { return vsub(V, loc, n1); };
    auto finish = [&](int code) {
        IV(1) = code;
        ITSUM(D, G, IV, LIV, LV, N, V, X);
    };
    enum Lbl { S5, S7A, S7B, S8A, S8B, S10, S12, S13A, S13B, S14, S4 };
    Lbl go;
    // Value that IV(RESTX) receives after S12 has restored a saved point; the path into S12
    // chooses it.
    int rs = 3;

    const int iv1 = IV(1);
    if (iv1 == 1) {
        V(FVAL) = FX;
        // A negative ITMODE marks the first function value of a run: there is no step to judge
        // yet, so the gradient is requested next.
        if (IV(ITMODE) >= 0) {
            go = S12;
            rs = 3;
        } else {
            if (IV(NOEVAL) != 0) {
                finish(63);
                return;
            }
            IV(1) = 2;
            return;
        }
    } else if (iv1 == 2) {
        if (IV(NOEVAL) != 0) {
            finish(65);
            return;
        }
        go = S5;
    } else {
        if (iv1 == 0) IVSET(2, IV, LIV, LV, V);
        if (IV(1) == 12 || IV(1) == 13) {
            // Room for L plus nine vectors of N reals, and N integers for the permutation. For N =
            // 4 that is 10 + 36 = 46 = 4*23/2. It must be added before PARCK, which checks LV and
            // LIV against it.
            IV(VSHRT) = IV(VSHRT) + N * (N + 19) / 2;
            IV(IVSHRT) = IV(IVSHRT) + N;
        }
        PARCK(2, D, IV, LIV, LV, N, V);
        const int c = IV(1);
        if (c > 14) return;
        // Resuming after a stop: codes 3..8 judge the last step again, 9 and 11 start a new
        // iteration if the function fell and otherwise try another step, and 10 tests the
        // iteration limit again.
        if (c >= 3 && c <= 8) {
            go = S12;
            rs = 3;
        } else if (c == 9 || c == 11) {
            if (V(FVAL) < V(FPREV)) {
                V(RADMUL) = 1.0f;
                go = S7B;
            } else {
                go = S8B;
            }
        } else if (c == 10) {
            go = S7A;
        } else if (c == 12 || c == 13) {
            const int nn = N * (N + 1) / 2;
            // Carves V into consecutive blocks. Those advanced by 2 * N hold two vectors, the
            // second reached as the block's start plus N.
            IV(LLOC) = IV(VFREE);
            IV(X0LOC) = IV(LLOC) + nn;
            IV(STPLOC) = IV(X0LOC) + 2 * N;
            IV(LGSLOC) = IV(STPLOC) + 2 * N;
            IV(NWTLOC) = IV(LGSLOC) + N;
            IV(DGLOC) = IV(NWTLOC) + 2 * N;
            IV(VFREE) = IV(DGLOC) + 2 * N;
            IV(IVFREE) = IV(PRMLOC) + N;
            // 13 asks for the layout alone; the 14 left behind lets the next call start without
            // repeating it.
            if (c == 13) {
                IV(1) = 14;
                return;
            }
            go = S4;
        } else {
            go = S4;
        }
    }

    // These views depend on the locations set above, so they cannot be formed earlier.
    IVec perm = isub(IV, IV(PRMLOC), N);
    RVec L = vsub(V, IV(LLOC), N * (N + 1) / 2);

    for (;;) {
        switch (go) {
            case S4: {
                IV(ITCNT) = 0;
                // The counts start at 1 because they include the first evaluations, which are
                // about to be requested.
                IV(NFEVAL) = 1;
                IV(NGEVAL) = 1;
                IV(NFGEV) = 1;
                IV(ITMODE) = -1;
                IV(MODSEL) = 1;
                IV(STGMAX) = 1;
                IV(NOEVAL) = 0;
                IV(CNVSAV) = 0;
                IV(NRADUP) = 0;
                IV(NFRVAR) = N;
                V(TRRAD0) = 0.0f;
                for (int i = 1; i <= N; ++i) {
                    perm(i) = i;
                    if (B(1, i) > B(2, i)) {
                        finish(82);
                        return;
                    }
                }
                if (V(DINIT) >= 0.0f) V7SCP(N, D, V(DINIT));
                // Starts from L = diag(D), so that L L' is diag(D)^2, with 1 in place of a
                // nonpositive D(i). Any other INITH keeps the L already in V.
                if (IV(INITH) == 1) {
                    V7SCP(N * (N + 1) / 2, L, 0.0f);
                    for (int i = 1; i <= N; ++i) {
                        real t = D(i);
                        if (t <= 0.0f) t = 1.0f;
                        L(i * (i + 1) / 2) = t;
                    }
                }
                IV(1) = 1;
                project(B, N, X);
                return;
            }
            case S5: {
                // active set at a new gradient
                const int nfprev = IV(NFRVAR);
                int m = N;
                // The X0LOC block is free as work space here: an accepted step has already been
                // formed from it, and S7B fills it again.
                RVec work = vec(IV(X0LOC));
                // Sorts perm so that its first m entries are the free variables. Going downwards
                // keeps the positions still to be visited unmoved. If only variable 2 of 3 is
                // held, perm 1,2,3 becomes 1,3,2 with m = 2.
                for (int p = N; p >= 1; --p) {
                    int j = perm(p);
                    // A variable is held when its bounds coincide, or when it sits on a bound and
                    // a move against the gradient would leave the box.
                    bool held = B(1, j) >= B(2, j) || (X(j) <= B(1, j) && G(j) > 0.0f) ||
                                (X(j) >= B(2, j) && G(j) < 0.0f);
                    if (held) {
                        if (p < m) {
                            I7SHFT(m, p, perm);
                            // L has to follow the same reordering, or its rows would no longer
                            // match perm.
                            Q7RSH(p, m, false, work, L, work);
                        }
                        // A variable that was held at the last gradient and is now free cancels a
                        // pending stop, as there is a new direction to try.
                        m = m - 1;
                    } else if (p > nfprev) {
                        IV(CNVSAV) = 0;
                    }
                }
                IV(NFRVAR) = m;
                // scaled gradient
                V(SGNORM) = 0.0f;
                if (m > 0) {
                    RVec dg = vec(IV(DGLOC));
                    // Stored in perm order, so the norm over the first m entries covers just the
                    // free variables.
                    for (int i = 1; i <= N; ++i) {
                        int j = perm(i);
                        dg(i) = G(j) / D(j);
                    }
                    V(SGNORM) = V2NRM(m, dg);
                }
                if (!std::isfinite(V(SGNORM))) {
                    finish(65);  // a gradient that is not finite cannot be used
                    return;
                }
                // A stop put off until the gradient at the final point was known is delivered
                // here.
                if (IV(CNVSAV) != 0) {
                    int c = IV(CNVSAV);
                    IV(CNVSAV) = 0;
                    finish(c);
                    return;
                }
                if (IV(ITMODE) == 0) {
                    go = S14;
                    break;
                }
                V(TRRAD) = V(LMAX0);
                IV(ITMODE) = 0;
                ITSUM(D, G, IV, LIV, LV, N, V, X);
                go = S7A;
                break;
            }
            case S7A:
                if (IV(ITCNT) >= IV(ITLIM)) {
                    finish(10);
                    return;
                }
                go = S7B;
                break;
            case S7B: {
                IV(ITCNT) = IV(ITCNT) + 1;
                // The first iteration keeps the radius LMAX0 from S5. Later the radius shrinks
                // with RADMUL < 1 but otherwise only grows: with radius 1 and step norm 0.6,
                // RADMUL 1 keeps 1, 2 gives 1.2 and 0.5 gives 0.3.
                if (IV(ITCNT) > 1) {
                    real t = V(RADMUL) * V(STPNRM);
                    if (V(RADMUL) < 1.0f || t > V(TRRAD)) V(TRRAD) = t;
                }
                V(FPREV) = V(FVAL);
                IV(ASTCOD) = 4;
                IV(KASTEP) = -1;
                V7CPY(N, vec(IV(X0LOC)), X);
                go = S8A;
                break;
            }
            case S8A: {
                int idum = 0;
                if (STOPX(idum)) {
                    // With no progress since FPREV the run can end at once; otherwise the gradient
                    // at the better point is fetched first and the code waits in CNVSAV.
                    if (V(FVAL) >= V(FPREV)) {
                        finish(11);
                        return;
                    }
                    IV(CNVSAV) = 11;
                    go = S13B;
                    break;
                }
                go = S8B;
                break;
            }
            case S8B:
                if (IV(NFEVAL) >= IV(FEVLIM)) {
                    if (V(FVAL) >= V(FPREV)) {
                        finish(9);
                        return;
                    }
                    IV(CNVSAV) = 9;
                    go = S13B;
                    break;
                }
                go = S10;
                break;
            case S10: {
                int ka = IV(KASTEP);
                D7DGB(B, D, vec(IV(DGLOC)), vec(IV(STPLOC) + N), G, perm, ka, L, LV, N, IV(NFRVAR),
                      vec(IV(NWTLOC)), vec(IV(STPLOC)), vec(IV(DGLOC) + N), vec(IV(X0LOC) + N), V,
                      vec(IV(NWTLOC) + N), vec(IV(X0LOC)));
                IV(KASTEP) = ka;
                // This step was computed with radius LMAXS for the assessment alone, so no
                // function value is requested.
                if (IV(ASTCOD) == 6) {
                    rs = (IV(RESTX) == 2) ? 2 : 3;
                    go = S12;
                    break;
                }
                IV(NOEVAL) = 0;
                if (V(STPNRM) <= 0.0f) {
                    rs = 3;
                    go = S12;
                    break;
                }
                // A longer retry is skipped when it promises little more than was already gained:
                // with FDIFF = 1, a predicted 1.1 is not evaluated but 1.5 is.
                if (IV(ASTCOD) == 5 && V(RADMUL) > 1.0f && V(PRDRED) <= 1.2f * V(FDIFF)) {
                    rs = (IV(RESTX) == 2) ? 0 : 3;
                    go = S12;
                    break;
                }
                V2AXY(N, X, 1.0f, vec(IV(STPLOC)), vec(IV(X0LOC)));
                // Tested before the clamp, which would let a NaN through and could hide an
                // infinity behind a finite bound.
                if (!finiteModel(N, X, V)) {
                    // A step or radius that is not a number leaves no model to
                    // judge a trial point by: the run ends at the last point.
                    V7CPY(N, X, vec(IV(X0LOC)));
                    finish(65);
                    return;
                }
                IV(NFEVAL) = IV(NFEVAL) + 1;
                IV(1) = 1;
                project(B, N, X);
                return;
            }
            case S12: {
                RVec x0 = vec(IV(X0LOC));
                RVec lgs = vec(IV(LGSLOC));
                RVec stp = vec(IV(STPLOC));
                V(RELSTP) = RLDST(N, D, X, x0);
                A7SST(IV, LIV, LV, V);
                // RESTX 1 returns to the iteration's start, 2 saves the current point, and 3 goes
                // back to the saved point, whose step and relative size must then be formed again.
                switch (IV(RESTX)) {
                    case 1:
                        V7CPY(N, X, x0);
                        break;
                    case 2:
                        V7CPY(N, lgs, X);
                        break;
                    case 3:
                        V7CPY(N, X, lgs);
                        V2AXY(N, stp, -1.0f, x0, X);
                        V(RELSTP) = RLDST(N, D, X, x0);
                        IV(RESTX) = rs;
                        break;
                    default:
                        break;
                }
                const int a = IV(ASTCOD);
                // Codes 1 and 5 retry from the same x0 with a new radius, without counting an
                // iteration.
                if (a == 1 || a == 5) {
                    V(TRRAD) = V(RADMUL) * V(STPNRM);
                    go = S8A;
                } else if (a >= 2 && a <= 4) {
                    go = S13A;
                } else if (a == 6) {
                    V(TRRAD) = V(LMAXS);
                    go = S10;
                } else if (a >= 7 && a <= 12) {
                    // Maps 7..12 to the stop codes 3..8. If the function fell, XCIRC = 14 marks
                    // that the gradient is being fetched first, so a second pass ends the run.
                    IV(CNVSAV) = a - 4;
                    if (V(FVAL) < V(FPREV) && IV(XCIRC) != 14) {
                        IV(XCIRC) = 14;
                        go = S13A;
                    } else {
                        int c = IV(CNVSAV);
                        IV(CNVSAV) = 0;
                        finish(c);
                        return;
                    }
                } else {
                    finish(64);
                    return;
                }
                break;
            }
            case S13A: {
                RVec x0 = vec(IV(X0LOC));
                RVec stp = vec(IV(STPLOC));
                // Recomputed from the points because X was clamped after the step was added.
                V2AXY(N, stp, -1.0f, x0, X);
                // Forms L L' times the step, the gradient change the model predicts. The step is
                // permuted to the order of L first, and the result is scattered back to the
                // original order for S14.
                if (IV(ASTCOD) == 3) {
                    RVec lgs = vec(IV(LGSLOC));
                    V7CPY(N, x0, stp);
                    V7IPR(N, perm, x0);
                    L7TVM(N, x0, L, x0);
                    L7VML(N, x0, L, x0);
                    for (int i = 1; i <= N; ++i) lgs(perm(i)) = x0(i);
                }
                go = S13B;
                break;
            }
            case S13B:
                // The caller will overwrite G, so the old gradient is kept for the difference
                // taken in S14.
                V7CPY(N, vec(IV(NWTLOC) + N), G);
                IV(NGEVAL) = IV(NGEVAL) + 1;
                IV(NOEVAL) = 0;
                IV(1) = 2;
                return;
            case S14: {
                RVec y = vec(IV(NWTLOC) + N);
                RVec stp = vec(IV(STPLOC));
                RVec lgs = vec(IV(LGSLOC));
                RVec x0 = vec(IV(X0LOC));
                for (int i = 1; i <= N; ++i) y(i) = G(i) - y(i);
                // If the predicted and actual gradient changes agree closely, or the slope along
                // the step has dropped enough, the next radius is enlarged by INCFAC.
                if (IV(ASTCOD) == 3) {
                    for (int i = 1; i <= N; ++i) lgs(i) = (lgs(i) - y(i)) / D(i);
                    if (V2NRM(N, lgs) <= V(SGNORM) * V(TUNER4) ||
                        D7TPR(N, G, stp) < V(GTSTP) * V(TUNER5))
                        V(RADMUL) = V(INCFAC);
                }
                // S5 may have reordered L, so the step and the gradient change are put into the
                // current perm order before the update.
                V7IPR(N, perm, stp);
                V7IPR(N, perm, y);
                RVec w = vec(IV(NWTLOC));
                W7ZBF(L, N, stp, w, y, x0);
                L7UPD(lgs, stp, L, y, L, N, w, x0);
                // An update that overflowed leaves no usable model: the run
                // ends here rather than stepping to points that are not numbers.
                bool finite = true;
                for (int i = 1; i <= N * (N + 1) / 2 && finite; ++i) finite = std::isfinite(L(i));
                if (!finite || !finiteModel(N, X, V)) {
                    finish(65);
                    return;
                }
                IV(1) = 2;
                ITSUM(D, G, IV, LIV, LV, N, V, X);
                go = S7A;
                break;
            }
        }
    }
}
