#pragma once
// Eigenvalues and eigenvectors of a complex Hermitian matrix A = AR + i·AI in
// single precision: Householder reduction to real tridiagonal form, implicit QL
// iteration (convergence tested with 4-byte sums), back-transformation.
//
// Matrices are stored by columns with leading dimension NM; only the leading
// N x N block and only its lower triangle (i >= j) are read; the diagonal of
// AI must be zero.  On return AR and AI hold reduction data, not A.
#include "runtime/real.h"

// NM, N    leading dimension and order.
// AR, AI   (NM, N) in: the matrix (lower triangle); out: reduction data.
// W        (N) out: eigenvalues in ascending order.
// MATZ     eigenvector switch: every caller passes 1; eigenvectors are always computed.
// ZR, ZI   (NM, N) out: unit eigenvectors by columns (component N real).
// FV1, FV2 (N), FM1 (2, N): work space.
// IERR     0 success; 10·N when N > NM (nothing else written); j when
//          eigenvalue j did not settle within 30 iterations (W unsorted, ZI untouched).
void XCH(int4 NM, int4 N, real* AR, real* AI, real* W, int4 MATZ, real* ZR, real* ZI, real* FV1,
         real* FV2, real* FM1, int4& IERR);

// Reduction to the tridiagonal matrix (D, E) with E(1) = 0, E2 = E², and the
// diagonal unitary factor TAU (2, N), column N = (1, 0).
void XHTRIDI(int4 NM, int4 N, real* AR, real* AI, real* D, real* E, real* E2, real* TAU);

// QL iteration with the tst1/tst2 test: D in the diagonal, out the sorted
// eigenvalues; E the sub-diagonal in E(2..N), destroyed; Z accumulates the
// rotations (identity in, eigenvectors of the tridiagonal matrix out).
void XTQL2(int4 NM, int4 N, real* D, real* E, real* Z, int4& IERR);

// Back-transformation of M eigenvectors of the tridiagonal matrix (in ZR) to
// those of A (out in ZR, ZI).
void HTRIBK(int4 NM, int4 N, const real* AR, const real* AI, const real* TAU, int4 M, real* ZR,
            real* ZI);
