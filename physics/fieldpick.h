#pragma once
// States of degenerate electronic levels in the limit of a vanishing field.
//
// Where levels of a spin Hamiltonian coincide (Kramers doublets at zero
// field, the whole multiplet when nothing splits it), an eigen-solver returns
// any orthonormal basis of each level, and two solvers return different
// ones.  Per-state expectation values (slow relaxation) must not depend on
// that: a field along the grid direction, however weak, picks the states
// that diagonalise the Zeeman operator V inside the level (first-order
// degenerate perturbation), and these are what the limit of a vanishing
// field gives.  Levels count as one where neighbouring energies lie within
// kLevelTol times the largest |energy| (well above the solvers' rounding,
// below any splitting they resolve), so the branch is taken only for fields
// too weak to be resolved and costs one pass over the energies otherwise.
#include <complex>
#include <vector>

#include "runtime/real.h"

// Neighbouring levels closer than this, relative to the largest |W|, are one level.
inline constexpr double kLevelTol = 2e-4;

// True when two neighbours of W(1..N) (ascending) count as one level.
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

// Within every group of coinciding levels of W(1..N), the group's vectors in
// Z are replaced by the eigenvectors of V restricted to the group (V complex
// N x N by columns, Hermitian), in ascending order of V's eigenvalues
// (descending when DESCEND: a field against the direction lowers the states
// of large eigenvalue).  Energies are left as they are.  False when no
// group exists (Z untouched).
bool pickFieldStates(int4 N, const real* W, const std::vector<std::complex<double>>& V,
                     bool DESCEND, StateVecs Z);
