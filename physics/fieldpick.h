#pragma once
// States of close and coinciding electronic levels.
//
// The solvers work in single precision: where levels of a spin Hamiltonian
// lie close together (Kramers doublets and the doublets of a small
// rhombicity at weak fields, the multiplet without zero-field splitting),
// their states are uncertain within the group and differ between XCH and
// CHEEVX, and a solver's energies of such a group may be off by 1e-2 of
// their size.  For a direction where neighbouring levels lie within kLevelTol
// times the largest |energy| (one pass over the energies; no other work
// otherwise), the states are refined in double: the Hamiltonian, built in
// double, is brought to the solver's basis and diagonalised by Jacobi
// rotations.  Every split that double precision resolves is kept: the states
// of a level split by the crystal field, however slightly, are its own, and
// where a weak field competes with such a split the states are those of the
// whole Hamiltonian, as a direct diagonalisation gives them.  Only levels
// that coincide to the rounding of double precision (relative
// kDegenerateTol·N·epsilon of the size of the Hamiltonian's terms) are one level: its
// states are those a vanishing field along the direction picks, the
// eigenvectors of the Zeeman operator restricted to the level (first-order
// degenerate perturbation), the limit B -> 0 of the finite-field states.
#include <complex>
#include <vector>

#include "runtime/real.h"

// Neighbouring levels closer than this, relative to the largest |W|, have
// their states refined in double: up to kSmallOrder states 2e-3 (the
// single-precision states of levels further apart are accurate to about
// 1e-4, spectra to a few 1e-3 of their depth); above it 2e-4, as the
// refinement costs some N^3 operations per direction (60 states at 40 kG
// have levels closer than 2e-3 in most directions).
inline constexpr int kSmallOrder = 16;
inline constexpr double kLevelTolSmall = 2e-3;
inline constexpr double kLevelTol = 2e-4;
// Levels of the refined Hamiltonian closer than this times N·epsilon·SCALE
// are one degenerate level (SCALE: the size of the Hamiltonian's terms before
// they cancel, so that a Hamiltonian that is rounding alone is one level).
inline constexpr double kDegenerateTol = 16.0;

// A field whose Zeeman terms are at most this times the size of the
// zero-field and exchange terms is left out of the single-precision matrix
// the solvers see (it is below their rounding, and terms 1e-8 to 1e-30 of
// the others made XCH's energies of a degenerate multiplet wrong by up to a
// third of their size); the refinement in double keeps it.
inline constexpr double kSolverFieldFloor = 1e-8;

// The field step the solvers see: H, or 0 where ZEE (the size of the Zeeman
// terms at H) is at most kSolverFieldFloor times ZFS (the size of the other
// terms) and ZFS is not 0.
float solverField(float H, double ZEE, double ZFS);

// True when two neighbours of W(1..N) (ascending) lie within the tolerance above.
bool levelsCoincide(int4 N, const real* W);

// Eigenvectors as a solver leaves them: component r (0-based) of vector c at
// RE[c·LDC + r·STRIDE] and IM[c·LDC + r·STRIDE] (separate real and imaginary
// arrays: STRIDE 1; interleaved complex: IM = RE + 1, STRIDE 2).
struct StateVecs {
    real* re;
    real* im;
    int ldc;
    int stride;
};

// Where levelsCoincide(N, W): the vectors in Z are refined against H (the
// direction's Hamiltonian in double, N x N by columns, Hermitian; SCALE the
// size of its terms: sum of |coefficient| times the spin powers) and the
// vectors and energies of every level within kLevelTol of a neighbour (by the
// solver's energies or by the refined ones: the solver's energies of a nearly
// degenerate level may be off by far more than single-precision rounding)
// are replaced by the refined ones, in ascending order of energy; within a level that coincides to
// rounding, the eigenvectors of V (the Zeeman operator without the field's
// size, N x N by columns) restricted to it, in ascending order of V's
// eigenvalues (descending when DESCEND: a field against the direction lowers
// the states of large eigenvalue).  False when no level is close to another
// (Z and W untouched).
bool pickFieldStates(int4 N, real* W, const std::vector<std::complex<double>>& H,
                     double SCALE, const std::vector<std::complex<double>>& V, bool DESCEND,
                     StateVecs Z);

// Spin matrices Sx, Sy, Sz of N states (m = S, S-1, .., -S) in double, by
// columns: the operators the models use, without single-precision rounding.
void spinMatricesD(int N, std::vector<std::complex<double>>& SX,
                   std::vector<std::complex<double>>& SY, std::vector<std::complex<double>>& SZ);
