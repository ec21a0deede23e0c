#pragma once
// Thermal populations and spin expectation values of the eigenstates of an
// electronic spin Hamiltonian.  Complex matrices by columns (pairs of 4-byte
// reals); eigenvectors in columns, in the solver's ascending order.
// Reads PHYCON.BOLTZ (cm^-1/K).
#include <vector>

#include "runtime/real.h"

// Populations POP(1..N) of N states with energies E(1..N) (cm^-1) at the
// temperature T (K), ND the declared length of E and POP.
//   T = 0: all weight on state 1.
//   T < -0.5: all weight on state nint(|T|) (none when that exceeds N).
//   otherwise Boltzmann weights exp(-(E - Emin)/kT), kT = BOLTZ·T, states
//   more than 10 kT above the lowest dropped, normalised by a 64-bit sum;
//   for -0.5 <= T < 0 every state counts and the highest weighs most.
// A temperature or energies that give no finite sum (NaN) leave every
// population 0.
void BOPOP(int4 ND, int4 N, real T, const real* E, real* POP);

// EV(k) = real part of <k| OP |k> for the eigenvectors Z(., k), k = 1..N;
// OP and Z complex with leading dimension LD.
void EXS1(const cplx* OP, const cplx* Z, int4 N, int4 LD, real* EV);

// EV(s), s = 1..NS: expectation value of Z1 (x) Z2 in eigenstate s of the
// product space, eigenvector (ZR + i·ZI)(., s) with leading dimension LDA;
// product state p = (l - 1)·N1 + m, the spin-1 index m fastest.  Z1 is
// complex LD1 x LD1 (spin 1), Z2 complex LD2 x LD2 (spin 2).  A result with
// an imaginary part above 0.0001 writes " expectation value not real" and the
// state number to standard output and returns at once (EV(s..NS) unchanged).
void EXSU(int4 LDA, int4 LD1, int4 LD2, const real* ZR, const real* ZI, int4 NS, const cplx* Z1,
          int4 N1, const cplx* Z2, int4 N2, real* EV);

// The same sums for many eigenvector sets with one operator: its non-zero
// elements are listed once (in the order the sums above run over them) and
// applied to each set; the results are those of EXS1 and EXSU, bit for bit.
struct ExsTerm {
    int p, q;             // 0-based row and column (product-state indices for EXSU)
    real ar, ai, br, bi;  // EXS1: OP(p, q); EXSU: Z1(m', m) and Z2(l', l)
};
void exs1Terms(const cplx* OP, int4 N, int4 LD, std::vector<ExsTerm>& T);
void exs1Apply(const std::vector<ExsTerm>& T, const cplx* Z, int4 N, int4 LD, real* EV);
// False (T empty) for the dimensions EXSU ignores.
bool exsuTerms(int4 LD1, int4 LD2, const cplx* Z1, int4 N1, const cplx* Z2, int4 N2,
               std::vector<ExsTerm>& T);
void exsuApply(const std::vector<ExsTerm>& T, int4 LDA, const real* ZR, const real* ZI, int4 NS,
               real* EV);
// exsuApply in two steps, for several operators on one eigenvector set: the
// vectors laid out once by component (components 0..NP-1; NP at least the
// largest index in the terms of every operator applied), then each
// operator's sums on that copy (the same operations, the same bits).
struct ExsuLayout {
    std::vector<real> r, i;  // component p of state s at [p·nsp + s]
    int np = 0, nsp = 0, ns = 0;
};
int exsuComponents(const std::vector<ExsTerm>& T);
void exsuLay(int NP, int4 LDA, const real* ZR, const real* ZI, int4 NS, ExsuLayout& L);
void exsuApplyLaid(const std::vector<ExsTerm>& T, const ExsuLayout& L, real* EV);
