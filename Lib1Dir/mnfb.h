#pragma once
// Bounded minimiser driven by function values only.
#include "Lib1Dir/ivset.h"

// The caller's function routine: F = f(X) for the N components of X.  NF
// arrives as the evaluation number; setting NF <= 0 declares that f cannot be
// computed at X.  UIPARM, URPARM and UFPARM are the caller's own data, handed
// through unchanged.
using OptCalcf = void (*)(int N, RVec X, int& NF, real& F, IVec UIPARM, RVec URPARM, void* UFPARM);

// Minimises f over the box B(1,i) <= X(i) <= B(2,i) (B is 2 x N; equal bounds
// fix a variable), calling CALCF whenever a value is needed; gradients are
// estimated by finite differences.  D (N) scale vector (1/D(i) is the smallest
// magnitude assumed for X(i)); IV (LIV) and V (LV) the work arrays, prepared by
// IVSET with kind 2 (or IV(1) = 0).  Needs LIV >= 59 + N and
// LV >= 77 + N(N+23)/2.  Returns with a final code (3 or above) in IV(1) and
// X the best point found, V(FVAL) its value.  A value that is not finite
// counts as an evaluation that failed.
void MNFB(int N, RVec D, RVec X, FView2<real> B, OptCalcf CALCF, IVec IV, int LIV, int LV, RVec V,
          IVec UIPARM, RVec URPARM, void* UFPARM);

// One reverse-communication step of MNFB: on return IV(1) = 1 or 2 asks for f
// at X in FX and another call; above 2 is final.
void RMNFB(FView2<real> B, RVec D, real& FX, IVec IV, int LIV, int LV, int N, RVec V, RVec X);

// Finite-difference gradient with Stewart's step choice, keeping every
// perturbed point inside the bounds.  ALPHA (N) Hessian diagonal estimates,
// ETA0 relative error of f, FX the value at the current X, G (N) the previous
// gradient on the first call and the new one on completion, IRC the state
// word (0 finished, i forward difference of component i pending, negative a
// central or one-sided second-order difference pending, above N component
// IRC - N cannot be perturbed inside its bounds), W 6 work values.
void S3GRD(RVec ALPHA, FView2<real> B, RVec D, real ETA0, real& FX, RVec G, int& IRC, int N, RVec W,
           RVec X);
