#pragma once
// Iteration of the bounded nonlinear least-squares method.
#include "Lib1Dir/ivset.h"

// Reverse-communication iteration on F = 1/2 |r|^2: chooses per iteration
// between the Gauss-Newton model and the augmented model with a secant
// approximation S of the second-order term, computes a bounded trust-region
// step (L7MSB or G7QSB), lets A7SST judge it, updates S after every accepted
// step and polls the interrupt hook STOPX once per iteration.
// B (2 x P) bounds, D (P) scale vector, G (P) gradient J'r (valid when
// IV(1) = 2 comes in, together with the factor R at IV(RMTLOC) and Q'r at
// IV(QTRLOC)), Y (PS) J_old'r at the new point on a gradient return, else
// scratch; X (P) the current point (projected into the box before every
// request).  IV(1) in: 12/13 fresh start (13: allocate only, answer 14), 14
// initialise, 1 F is in V(FVAL) (or IV(NOEVAL) set), 2 gradient ready, 3..11
// continue.  Out: 1, 2, 14 or a final code (3..11, 63, 64, 65, 70, 82, 1400,
// or 15 and up from PARCK).  With IV(INITS) 3 or 4 the initial S comes from a
// finite-difference Hessian (F7DHB) at the start: 70 when it fails.
void G7ITB(FView2<real> B, RVec D, RVec G, IVec IV, int LIV, int LV, int P, int PS, RVec V, RVec X,
           RVec Y);
