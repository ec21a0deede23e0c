#pragma once
// General numerical routines: singular value decomposition with its
// back-substitution, a polynomial basis and the logarithm of the gamma function.
#include "runtime/farray.h"
#include "runtime/real.h"

// A (M x N, leading dimension MP) = U diag(W) V': U replaces A, the singular
// values (not sorted) go to W (N), V (leading dimension NP) receives the N x N
// orthogonal factor itself.  Householder bidiagonalisation and implicit-shift
// QR sweeps.  N is held to 1..100 (the size of the work vector); another N
// leaves everything unchanged.  A value that has not converged after 30
// sweeps is reported on the standard error stream and the routine goes on.
void SVDCMP(FView2<real> A, int M, int N, int MP, int NP, FView1<real> W, FView2<real> V);

// X = V diag(1/W) U' B, a W(j) of 0 contributing 0.  N is held to 1..100.
void SVBKSB(FView2<real> U, FView1<real> W, FView2<real> V, int M, int N, int MP, int NP,
            FView1<real> B, FView1<real> X);

// P(1) = 1, P(j) = P(j-1) X for j = 2..NP.
void FPOLY(real X, FView1<real> P, int NP);

// ln Gamma(XX) by a six-term Lanczos series, computed in double precision.
real GAMMLN(real XX);
