#pragma once
// Constraint resolution of the parameter classes and the optimizer vectors.
//
// A class is one of the five parameter tables of PARTAB, seen as ROWS x COLS
// (column-major, rows fastest): 1 GLOPAR (64 x NGLOB), 2 LOCPAR (48 x NSUB),
// 3 GARPAR (1 x NTAB), 4 AFRPAR (1 x NSUB), 5 BASPAR (1 x NTAB).  Entry (i, j)
// has the position code 100 j + i; KON = own code is free, 0 fixed, another
// code ties it to that entry.  The optimizer variable of a free entry is in
// table units; every entry that uses it multiplies it by its own scale.
#include "blocks/fitdata.h"
#include "runtime/farray.h"
#include "runtime/real.h"

// OPTVEC: per class the start point X, the optimizer's working/result vector
// XWORK (classes 4 and 5: the latest linear solution), the bounds XL, XU and
// the number of free variables NFREE.  Entries 1..NFREE are meaningful.
struct OptvecRecord {
    Arr1<real, kMaxFree> X;
    Arr1<real, kMaxFree> XWORK;
    Arr1<real, kMaxFree> XL;
    Arr1<real, kMaxFree> XU;
    int4 NFREE = 0;
};
struct OptvecBlock {
    Arr1<OptvecRecord, kNumClasses> CLS;
    OptvecRecord& operator()(int c) { return CLS(c); }
};
extern OptvecBlock OPTVEC;
void resetOptvec();

// Views of one class of PARTAB with its rows and the columns in use (NGLOB,
// NSUB or NTAB, held to the table's capacity), and its working values in
// PARWRK (PGLO, PLOC, PGAREA, PFRAC, PBASE).
struct ParClass {
    int rows = 0, cols = 0;
    FView2<real> VAL, LOW, UPP, SCALE, P;
    FView2<int4> KON, IDX;
};
ParClass parClass(int c);

// Decodes a position code: row ((code - 1) mod 100) + 1, column code / 100.
inline int codeRow(int code) { return ((code - 1) % 100) + 1; }
inline int codeCol(int code) { return code / 100; }

// CNSTRN: resolves KON of one class into IDX and NFREE.  Free entries are
// numbered in column order, rows fastest; a tie takes the position of the
// free entry its chain ends at, or minus the code of the fixed entry.
// IERR 0, or -1 for a cycle of ties or a tie to no entry of the class (code
// <= 0, or row or column outside ROWS x COLS); BAD is then the code of the
// entry whose tie closes the cycle or names nothing.
void CNSTRN(FView2<const int4> KON, FView2<int4> IDX, int4& NFREE, int ROWS, int COLS, int4& IERR,
            int4& BAD);

// VBOUND: XL(IDX), XU(IDX) := the table bounds LO, HI of every free entry.
void VBOUND(int ROWS, int COLS, FView2<const real> LO, FView2<const real> HI,
            FView2<const int4> KON, FView2<const int4> IDX, int NMAX, FView1<real> XL,
            FView1<real> XU);

// INTVAR: start vector of the free entries: the table value, or with RANDOM
// XL + (XU - XL)(0.1 + 0.8 r), one RANMAR draw per free entry in order.
void INTVAR(bool RANDOM, int ROWS, int COLS, FView2<const real> VAL, int NMAX, FView1<real> X,
            FView1<const real> XL, FView1<const real> XU, FView2<const int4> KON,
            FView2<const int4> IDX);

// CNSAPP: working values P of the class from the optimizer vector X(N): the
// table value when fixed, the fixed target's table value when tied to a fixed
// entry, X(IDX) x the entry's own scale otherwise.  LO, HI, KON are not used.
void CNSAPP(int N, FView1<const real> X, int ROWS, int COLS, FView2<const real> VAL,
            FView2<const real> LO, FView2<const real> HI, FView2<real> P, FView2<const int4> IDX,
            FView2<const int4> KON, FView2<const real> SCALE);

// TESTIN: INSIDE := XL(i) <= X(i) <= XU(i) for every i (a bound is inside).
void TESTIN(int N, FView1<const real> X, FView1<const real> XU, FView1<const real> XL,
            bool& INSIDE);

// FORCIN: moves X into its bounds (crossed bounds: the upper wins) and
// returns SUM of (|move| / (XU - XL))^PEN.  Where the interval is empty or
// crossed (XU <= XL) the move counts unscaled.
void FORCIN(int N, FView1<real> X, FView1<const real> XU, FView1<const real> XL, int PEN,
            real& SUM);

// The same routines on class c of PARTAB with its OPTVEC record.
// cnstrnClass with pinEqualBounds resolves a free entry whose lower and upper
// bounds are equal as fixed (IDX 0; ties to it take its table value).
void cnstrnClass(int c, int4& IERR, bool pinEqualBounds = false);
void vboundClass(int c);
void intvarClass(int c, bool random);
void cnsappClass(int c, FView1<const real> X, int N);
// The working unit of each free variable 1..N of class c in table values:
// one over the magnitude of the scale of the entry that owns it (its
// working value is the table value times that scale); 1 where that is not
// a finite positive number or no entry owns the variable.
void unitClass(int c, int N, FView1<real> U);
