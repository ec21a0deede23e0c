#pragma once
// PARVEC: every parameter of the loaded set and of the fit table as one
// labelled list in display order, for the Flash explorer, its series and the
// custom PostScript plot.  Identifier = 100 * block + index (0 for header and
// separator lines).
#include "blocks/partab.h"
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/fittab.h"

// Room for full tables: the global parameters; per site a header, its local
// parameters and its area fraction; per fitted spectrum a header, global
// area, baseline, separator, field and temperature.
inline constexpr int kMaxPv =
    kMaxGloBlk * kMaxGloPar + kMaxSites * (1 + kMaxLocPar + 1) + kMaxTab * 6;
static_assert(kMaxPv == 800);

// Entry kinds PVKIND.
inline constexpr int kPvLine = 0;  // header or separator line
inline constexpr int kPvFieldTemp =
    1;  // field (index 1) or temperature (index 2) of a fitted spectrum
inline constexpr int kPvGlobal = 2;  // global nonlinear parameter
inline constexpr int kPvLocal = 3;   // local nonlinear parameter
inline constexpr int kPvGArea = 4;   // global area
inline constexpr int kPvFrac = 5;    // area fraction
inline constexpr int kPvBase = 6;    // baseline

struct ParvecBlock {
    int4 PVNUM = 0;                           // entries in use
    Arr1<real, kMaxPv> PVVAL;                 // value
    Arr1<real, kMaxPv> PVUPP;                 // upper bound
    Arr1<real, kMaxPv> PVLOW;                 // lower bound
    Arr1<int4, kMaxPv> PVKIND;                // kind of entry
    Arr1<int4, kMaxPv> PVID;                  // identifier
    Arr1<FText<kParNameLen>, kMaxPv> PVNAME;  // label
};

extern ParvecBlock PARVEC;

// Empty list: count 0, zeros, blank labels.
void resetParvec();
