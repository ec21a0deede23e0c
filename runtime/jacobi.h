#pragma once
// Eigenvalues and eigenvectors of small dense matrices by cyclic Jacobi
// rotations in double: complex Hermitian and real symmetric, one routine.
// Accurate to rounding of the matrix's norm and robust on coinciding
// eigenvalues; the cost is a few sweeps of n^3, so it suits matrices of a few
// dozen rows.
#include <complex>
#include <vector>

// Complex Hermitian: A is n x n by columns (A(i, j) at A[j·n + i]); both
// triangles are read.  On return L holds the eigenvalues (the diagonal the
// rotations leave, in no particular order) and X the eigenvectors by columns
// (component i of vector j at X[j·n + i]), A(X(:, j)) = L[j]·X(:, j).  A is
// overwritten (its diagonal is L).  MINANGLE > 0 leaves out rotations by
// less than that angle (|A(p, q)| < MINANGLE·|A(q, q) - A(p, p)|): the
// vectors are then accurate to MINANGLE, the eigenvalues to its square times
// the gaps, and a nearly diagonal matrix finishes in one sweep but for its
// close pairs; 0 rotates to the rounding of the diagonal.
void jacobiHermitian(int n, std::vector<std::complex<double>>& A, std::vector<double>& L,
                     std::vector<std::complex<double>>& X, double minAngle = 0.0);

// Real symmetric, in place: A is n x n (either layout: it is symmetric).  On
// return the eigenvalues are A's diagonal, A[i·n + i] (in no particular
// order), and V holds the eigenvectors by rows of components: component a of
// the vector of eigenvalue A[e·n + e] at V[a·n + e].
void jacobiSymmetric(int n, std::vector<double>& A, std::vector<double>& V);
