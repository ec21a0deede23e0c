#pragma once
// SPINOP: matrices of the electronic spin operators in the basis of magnetic
// sub-states (state k has m = S - (k - 1)), complex, stored by columns with
// leading dimension 10 (spin 1) or 6 (spin 2); only the leading N x N block
// of the current state count is defined.  The state counts at the end are
// written by the global models, not by the routines that fill the matrices.
#include "runtime/farray.h"
#include "runtime/real.h"

inline constexpr int kMaxSt1 = 10;                  // states of spin 1 (S up to 9/2)
inline constexpr int kMaxSt2 = 6;                   // states of spin 2 (S up to 5/2)
inline constexpr int kMaxSt12 = kMaxSt1 * kMaxSt2;  // states of the two-spin product space
static_assert(kMaxSt12 == 60);

using Spin1Mat = Arr2<cplx, kMaxSt1, kMaxSt1>;
using Spin2Mat = Arr2<cplx, kMaxSt2, kMaxSt2>;

struct SpinopBlock {
    Spin1Mat OPX1;   // Sx of spin 1
    Spin1Mat OPY1;   // Sy of spin 1
    Spin1Mat OPZ1;   // Sz of spin 1
    Spin2Mat OPX2;   // Sx of spin 2
    Spin2Mat OPY2;   // Sy of spin 2
    Spin2Mat OPZ2;   // Sz of spin 2
    Spin1Mat OPXX1;  // Sx.Sx of spin 1
    Spin1Mat OPYY1;  // Sy.Sy of spin 1
    Spin1Mat OPZZ1;  // Sz.Sz of spin 1
    Spin1Mat ONE1;   // identity on the leading N1 x N1 block
    Spin2Mat ONE2;   // identity on the leading N2 x N2 block
    Spin2Mat OPXX2;  // Sx.Sx of spin 2
    Spin2Mat OPYY2;  // Sy.Sy of spin 2
    Spin2Mat OPZZ2;  // Sz.Sz of spin 2
    Spin2Mat OPXY2;  // Sx.Sy of spin 2
    Spin2Mat OPYX2;  // Sy.Sx of spin 2
    Spin2Mat OPXZ2;  // Sx.Sz of spin 2
    Spin2Mat OPZX2;  // Sz.Sx of spin 2
    Spin2Mat OPYZ2;  // Sy.Sz of spin 2
    Spin2Mat OPZY2;  // Sz.Sy of spin 2
    int4 N1 = 0;     // states of spin 1 (model 51: electronic states)
    int4 N2 = 0;     // states of spin 2
    int4 N12 = 0;    // N1 * N2
};

extern SpinopBlock SPINOP;

// All matrices and counts zero.
void resetSpinop();
