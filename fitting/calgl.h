#pragma once
// The objectives of the three nested fit levels, in the form CALFUN calls
// (see FitObjective in fitting/calopt.h).  Each counts its evaluations, keeps
// its best (STORE), reports progress (levels 1 and 2) and turns its
// evaluation limit into FITSTA 1.
//
// CALGL, level 1: global parameters -> INTFUN(2), ULOGLO (a non-zero status
// is a failed evaluation: FITSTA 4, that status returned), then a whole
// local-level optimisation.  Limit: count above FITCTL(4).
// CALLC, level 2: local parameters -> ULOLOC, then a whole global-area
// optimisation.  Limit: count reaching FITCTL(5).
// CALGA, level 3: global areas -> ULOGAR and the linear sub-fit.  Limit:
// count reaching FITCTL(6).
#include "runtime/farray.h"
#include "runtime/real.h"

void CALGL(int N, int LD, int NP, FView2<real> XP, int M, FView1<const real> W, FView1<real> FV,
           FView1<real> FVEC, int& IERR);
void CALLC(int N, int LD, int NP, FView2<real> XP, int M, FView1<const real> W, FView1<real> FV,
           FView1<real> FVEC, int& IERR);
void CALGA(int N, int LD, int NP, FView2<real> XP, int M, FView1<const real> W, FView1<real> FV,
           FView1<real> FVEC, int& IERR);

// The local level's memo of repeated local points under one global point
// (see gLocal in calgl.cpp): ON switches it (it is on by default); returns
// the evaluations it served since the last call.
int calglLocalMemo(bool on);
