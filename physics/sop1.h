#pragma once
// Spin operators of one spin (SOP1) and of a coupled pair (SOP2) in the
// basis of magnetic sub-states, state k with m = S - (k - 1), written into
// SPINOP (physics/spinop.h); the raising-operator elements (SPLUS) and the
// complex matrix product (PROCM) they use.  Matrices are complex, stored by
// columns; only the leading N x N block of the state count is written.
// The state counts N1, N2, N12 of SPINOP are left to the global models.
#include "runtime/real.h"

// Fills OPX1, OPY1, OPZ1 and their squares OPXX1, OPYY1, OPZZ1 for N states
// (N = 2S + 1).  IERR 0 done; 707 (St::kInvalidArg) when N lies outside
// 1..10: message "Nstates is invalid! ", SPINOP untouched.
void SOP1(int4 N, int4& IERR);

// Fills every matrix of SPINOP for N1 states of spin 1 and N2 of spin 2:
// the single-spin operators, the spin-1 squares, the identities ONE1 and
// ONE2 and the nine spin-2 products.  IERR 0 done; 707 with
// "Illegal number of states for spin #1!" when N1 lies outside 1..10, else
// with "Illegal number of states for spin #2!" when N2 lies outside 1..6;
// SPINOP untouched.
void SOP2(int4 N1, int4 N2, int4& IERR);

// V(k), k = 1..N-1: element (k, k+1) of S+ for N states; V(N) = 0.
// V has ND elements, 1 <= N <= ND.
void SPLUS(int4 ND, int4 N, real* V);

// C = op(A)·op(B) of order M = |IA + JA|, complex ND x ND matrices by columns.
// A is used plain when IA != 0, transposed when IA = 0; B plain when IB = 0,
// transposed otherwise; a negative selector of A (of B) conjugates A (B).
// M above ND: one console line "m.gt.nd in subroutine procm" and C is left
// as it was.  Selector pairs that are both zero or both nonzero are reported
// through the message row (" improper ia or ja in procm", "improper ib or jb
// in procm") and the product is still formed.
void PROCM(const cplx* A, int4 IA, int4 JA, const cplx* B, int4 IB, int4 JB, cplx* C, int4 ND);
