#pragma once
// PARTAB: the parameter set a fit starts from and writes its result into:
// five tables of real parameters (row = index within the block, column =
// block), the integer parameters that size them, four title lines and the
// two parameter-file names.  FITCTL: the fit controls with their names.
//
// Constraint code KON of entry (i, j): 100*j + i free, 0 fixed, any other
// 100*j' + i' tied to entry (i', j') of the same table.  Free index IDX:
// above 0 the position in the class's optimizer vector, 0 fixed, below 0
// -(100*j' + i') of the fixed entry a tie chain ends at.
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/fittab.h"

inline constexpr int kMaxGloPar = 64;   // global nonlinear parameters
inline constexpr int kMaxGloBlk = 1;    // global blocks
inline constexpr int kMaxGloInt = 24;   // global integer parameters
inline constexpr int kMaxLocInt = 32;   // local integer parameters of a site
inline constexpr int kParNameLen = 10;  // characters of a parameter name
inline constexpr int kTitleLines = 4;   // title lines of a parameter set
inline constexpr int kTitleLen = 57;    // characters of a title line
inline constexpr int kParFileLen = 40;  // characters of a parameter-file name
inline constexpr int kMaxFitCtl = 13;   // fit controls

// One table of real parameters, R rows by C columns; every field has the
// table's shape.
template <int R, int C>
struct ParTable {
    Arr2<real, R, C> VAL;                 // value
    Arr2<real, R, C> LOW;                 // lower bound
    Arr2<real, R, C> UPP;                 // upper bound
    Arr2<real, R, C> SCALE;               // value = optimizer variable * scale
    Arr2<int4, R, C> KON;                 // constraint code
    Arr2<int4, R, C> IDX;                 // free index
    Arr2<FText<kParNameLen>, R, C> NAME;  // label
};

struct PartabBlock {
    ParTable<kMaxGloPar, kMaxGloBlk> GLOPAR;    // class 1, global nonlinear
    ParTable<kMaxLocPar, kMaxSites> LOCPAR;     // class 2, local nonlinear, a column per site
    ParTable<1, kMaxTab> GARPAR;                // class 3, global area of each fitted spectrum
    ParTable<1, kMaxSites> AFRPAR;              // class 4, area fraction of each site
    ParTable<1, kMaxTab> BASPAR;                // class 5, baseline of each fitted spectrum
    Arr2<int4, kMaxGloInt, kMaxGloBlk> GLOINT;  // global integer parameters
    Arr2<FText<kParNameLen>, kMaxGloInt, kMaxGloBlk> GLOINM;  // their names
    Arr2<int4, kMaxLocInt, kMaxSites> LOCINT;                 // local integer parameters
    Arr2<FText<kParNameLen>, kMaxLocInt, kMaxSites> LOCINM;   // their names
    Arr2<int4, 2, kMaxTab> GAINT;                // 1 slots in use, 2 global areas of the spectrum
    Arr2<int4, 2, kMaxTab> BLINT;                // 1 slots in use, 2 baselines of the spectrum
    int4 NGLOB = 0;                              // global blocks in use, 0 or 1
    Arr1<FText<kTitleLen>, kTitleLines> PARTTL;  // title lines
    FText<kParFileLen> PARIN;                    // current parameter file
    FText<kParFileLen> PAROUT;                   // output file written after a fit
    // NSUB, the number of sites: GLOINT(3, 1).
    int4& NSUB() { return GLOINT(3, 1); }
    int4 NSUB() const { return GLOINT(3, 1); }
};

// Slots of the global integer parameters GLOINT(slot, 1) with a fixed meaning.
inline constexpr int kGiCount = 1;  // slots in use
inline constexpr int kGiNGlo = 2;   // global nonlinear parameters in use
inline constexpr int kGiNSub = 3;   // NSUB, number of sites
inline constexpr int kGiSym = 4;    // symmetry of the orientation distribution
inline constexpr int kGiGrid = 5;   // size of the orientation grid
inline constexpr int kGiSt1 = 6;    // states of spin 1, or the distribution / texture kind
inline constexpr int kGiSt2 = 7;    // states of spin 2, or model 51's electronic states
// Slots of the local integer parameters LOCINT(slot, site) with a fixed meaning.
inline constexpr int kLiCount = 1;  // slots in use
inline constexpr int kLiNLoc = 2;   // local nonlinear parameters in use
inline constexpr int kLiNFrac = 3;  // area fractions of the site, 0 or 1
inline constexpr int kLiSpin = 4;   // models 4 and 41: the electronic spin the site couples to

// Fit-control slots of FITCTL.
inline constexpr int kFcCount = 1;     // controls in use
inline constexpr int kFcVersion = 2;   // parameter-file version code, -6 current
inline constexpr int kFcLog = 3;       // fit log and report switch
inline constexpr int kFcEvalGlo = 4;   // evaluation limit of the global level
inline constexpr int kFcEvalLoc = 5;   // evaluation limit of the local level
inline constexpr int kFcEvalArea = 6;  // evaluation limit of the global-area level
inline constexpr int kFcRepGlo = 7;    // progress-report interval, global level
inline constexpr int kFcRepLoc = 8;    // progress-report interval, local level
inline constexpr int kFcPasses = 9;    // extra passes: a fit runs this + 1 passes
inline constexpr int kFcMonte = 10;    // Monte Carlo switch
inline constexpr int kFcModel = 11;    // MODEL
inline constexpr int kFcMethod = 12;   // METHOD
inline constexpr int kFcPass = 13;     // current pass, counted from 0
static_assert(kFcPass == kMaxFitCtl);

struct FitctlBlock {
    Arr1<int4, kMaxFitCtl> CTL;                   // the controls, FITCTL(slot)
    Arr1<FText<kParNameLen>, kMaxFitCtl> FITCTN;  // their names, carried by the file
    int4& operator()(int slot) { return CTL(slot); }
    int4 operator()(int slot) const { return CTL(slot); }
    int4& MODEL() { return CTL(kFcModel); }
    int4 MODEL() const { return CTL(kFcModel); }
    int4& METHOD() { return CTL(kFcMethod); }
    int4 METHOD() const { return CTL(kFcMethod); }
};

extern PartabBlock PARTAB;
extern FitctlBlock FITCTL;

// Zero every number, blank every name, title and file name.  The start-up
// markers for unset values are set by the start-up, not here.
void resetPartab();
void resetFitctl();

// Constraint codes: 100 * column + row.  A code splits as row =
// ((code - 1) mod 100) + 1 and column = code / 100 (integer division).
constexpr int4 konCode(int row, int col) { return 100 * col + row; }
constexpr int konRow(int4 code) { return (code - 1) % 100 + 1; }
constexpr int konCol(int4 code) { return code / 100; }

// Version code of the current parameter-file layout (FITCTL(2)).
inline constexpr int4 kParVersion = -6;
// Value of every parameter-table entry before anything sets it (a marker that
// no routine tests).
inline constexpr real kParUnset = -9.7182818e12f;
// Name of every table entry beyond the counts a parameter-file load reads.
inline constexpr const char* kParErrorName = "Error     ";

// The parameter tables' part of the start-up contents: no global block and no
// site, GLOINT slots 1 and 2 = 2 and 0, site 1's LOCINT slots 1..3 = 3, 0, 0,
// spectrum 1's BLINT = (2, 0) and GAINT = (0, 0); every value of the five
// tables = kParUnset, every KON and bound = 0, the scales of AFRPAR = 0 (the
// other scales are left as they are).  Writes PARTAB only.
void setPartabStartContents();
