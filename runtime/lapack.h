#pragma once
// The two LAPACK routines the program uses, single precision, with LAPACK's
// argument order.  Arrays are column-major with the given leading dimension
// (data() of an FArray, or a column pointer); scalars going in are passed by
// value, results by reference.  Each call goes straight to the Fortran
// library (liblapack).
//
// A call with an invalid argument returns INFO = -(position of the argument)
// as LAPACK defines it; the program is not ended and nothing is printed (the
// library's error handler XERBLA is replaced here by a silent one).

#include "runtime/real.h"

// SGELSS: minimum-norm solution of the least-squares problems
// min || B(:,j) - A x ||, j = 1..NRHS, by the singular value decomposition of
// the M x N matrix A.
//   A(LDA, N)      in: the matrix; out: overwritten (right singular vectors).
//   B(LDB, NRHS)   in: the right-hand sides (LDB >= max(1, M, N));
//                  out: rows 1..N hold the solutions; when M > N and
//                  RANK = N, rows N+1..M hold the residual parts.
//   S(min(M, N))   out: singular values, descending.
//   RCOND          singular values <= RCOND x S(1) count as zero (RCOND < 0:
//                  machine precision).  RANK (out): the effective rank.
//   WORK(LWORK)    work array.  3 min(M,N) + max(2 min(M,N), M, N, NRHS)
//                  always suffices; the library accepts less for matrices
//                  with many more rows than columns (about 5 N + NRHS).
//                  LWORK = -1 is a size query: WORK(1) returns the optimal
//                  length, nothing else is done.
//   INFO (out)     0 success; -i argument i invalid; > 0 the SVD did not
//                  converge (INFO off-diagonal elements did not reach zero).
void SGELSS(int M, int N, int NRHS, real* A, int LDA, real* B, int LDB, real* S, real RCOND,
            int& RANK, real* WORK, int LWORK, int& INFO);

// CHEEVX: selected eigenvalues and, optionally, eigenvectors of the complex
// Hermitian N x N matrix A.
//   JOBZ   'N' eigenvalues only, 'V' eigenvalues and eigenvectors.
//   RANGE  'A' all; 'V' those in the half-open interval (VL, VU];
//          'I' the IL-th through IU-th in ascending order (1 <= IL <= IU <= N).
//   UPLO   'U' or 'L': which triangle of A holds the matrix.
//   A(LDA, N)  in: the matrix; out: that triangle, including the diagonal,
//              is destroyed.
//   ABSTOL absolute tolerance of the eigenvalues; <= 0 takes the library's
//          default (eps x the 1-norm of the tridiagonal form).
//   M (out)    the number of eigenvalues found.
//   W(N) (out) the eigenvalues in ascending order in W(1..M).
//   Z(LDZ, *)  (out, JOBZ = 'V') the orthonormal eigenvectors, column i
//              belonging to W(i); LDZ >= 1, >= N when JOBZ = 'V'.
//   WORK(LWORK) complex work; LWORK >= max(1, 2N); LWORK = -1 is a size
//              query (WORK(1) returns the optimal length).
//   RWORK(7N), IWORK(5N) real and integer work.
//   IFAIL(N)   (out, JOBZ = 'V') indices of eigenvectors that failed to
//              converge (0 in the first M when all did).
//   INFO (out) 0 success; -i argument i invalid; > 0 that many eigenvectors
//              failed to converge, their indices in IFAIL.
void CHEEVX(char JOBZ, char RANGE, char UPLO, int N, cplx* A, int LDA, real VL, real VU, int IL,
            int IU, real ABSTOL, int& M, real* W, cplx* Z, int LDZ, cplx* WORK, int LWORK,
            real* RWORK, int* IWORK, int* IFAIL, int& INFO);
