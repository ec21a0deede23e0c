#include "runtime/lapack.h"

#include <cstddef>

// The Fortran entry points (gfortran calling convention: everything by
// reference, the lengths of character arguments appended as size_t).
extern "C" {
void sgelss_(const int* m, const int* n, const int* nrhs, float* a, const int* lda, float* b,
             const int* ldb, float* s, const float* rcond, int* rank, float* work, const int* lwork,
             int* info);
void cheevx_(const char* jobz, const char* range, const char* uplo, const int* n, cplx* a,
             const int* lda, const float* vl, const float* vu, const int* il, const int* iu,
             const float* abstol, int* m, float* w, cplx* z, const int* ldz, cplx* work,
             const int* lwork, float* rwork, int* iwork, int* ifail, int* info,
             std::size_t jobz_len, std::size_t range_len, std::size_t uplo_len);

// LAPACK and BLAS report an invalid argument through this routine and then
// return with INFO < 0.  The library's own version prints and stops the
// process; defining it here (the program's definition takes precedence over
// the shared library's) keeps the program running and leaves the report to
// INFO.
void xerbla_(const char* /*srname*/, const int* /*info*/, std::size_t /*srname_len*/) {}
}

void SGELSS(int M, int N, int NRHS, real* A, int LDA, real* B, int LDB, real* S, real RCOND,
            int& RANK, real* WORK, int LWORK, int& INFO) {
    sgelss_(&M, &N, &NRHS, A, &LDA, B, &LDB, S, &RCOND, &RANK, WORK, &LWORK, &INFO);
}

void CHEEVX(char JOBZ, char RANGE, char UPLO, int N, cplx* A, int LDA, real VL, real VU, int IL,
            int IU, real ABSTOL, int& M, real* W, cplx* Z, int LDZ, cplx* WORK, int LWORK,
            real* RWORK, int* IWORK, int* IFAIL, int& INFO) {
    cheevx_(&JOBZ, &RANGE, &UPLO, &N, A, &LDA, &VL, &VU, &IL, &IU, &ABSTOL, &M, W, Z, &LDZ, WORK,
            &LWORK, RWORK, IWORK, IFAIL, &INFO, 1, 1, 1);
}
