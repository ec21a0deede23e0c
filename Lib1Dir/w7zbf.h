#pragma once
// BFGS secant update of the minimiser's Cholesky factor L (packed lower
// triangle by rows, H = L L').
#include "Lib1Dir/ivset.h"

// From the step S and gradient change Y computes W and Z such that the updated
// Hessian is L (I + Z W')(I + W Z') L'; Y is damped when y's < 0.1 s'Hs so that
// the update stays positive definite.
void W7ZBF(RVec L, int N, RVec S, RVec W, RVec Y, RVec Z);
// Cholesky factor LPLUS of L (I + Z W')(I + W Z') L' by Goldfarb's recurrence;
// BETA, GAMMA, LAMBDA are scratch vectors of N; W and Z are destroyed; LPLUS
// may share storage with L.
void L7UPD(RVec BETA, RVec GAMMA, RVec L, RVec LAMBDA, RVec LPLUS, int N, RVec W, RVec Z);
