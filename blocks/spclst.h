#pragma once
// SPCLST: the spectrum list, the one store of spectra of the whole run.
// Entry k is column k of Y, SIG, MASK, VEL, RHDR and IHDR, with SPNAME(k),
// the six comment lines SPCOMM(1..6, k) and the flags PICK(k), INTAB(k).
// Only channels 1..IHDR(1,k) of an entry mean anything; entries past NSPEC
// keep old contents until filled again.
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

inline constexpr int kMaxSpec = 128;   // entries of the list
inline constexpr int kMaxChan = 1024;  // channels of an entry
inline constexpr int kHdrLen = 10;     // slots of the real and the integer header
inline constexpr int kCommLines = 6;   // comment lines of an entry
inline constexpr int kSpNameLen = 40;  // characters of an entry name
inline constexpr int kCommLen = 72;    // characters of a comment line

struct SpclstBlock {
    Arr1<bool, kMaxSpec> PICK;                           // picked in the on-screen chooser
    Arr1<bool, kMaxSpec> INTAB;                          // entry is in the fit table
    int4 ITAB = 0;                                       // fit-table slot the fit plots show
    Arr2<real, kMaxChan, kMaxSpec> Y;                    // normalised values
    Arr2<real, kMaxChan, kMaxSpec> SIG;                  // scaled noise, units of Y
    Arr2<real, kHdrLen, kMaxSpec> RHDR;                  // real header
    Arr2<int4, kHdrLen, kMaxSpec> IHDR;                  // integer header
    Arr2<bool, kMaxChan, kMaxSpec> MASK;                 // channel takes part in fits
    Arr2<real, kMaxChan, kMaxSpec> VEL;                  // source velocity, mm/s
    int4 NSPEC = 0;                                      // entries in use, 0..128
    int4 ICUR = 0;                                       // current entry, 0 = none
    Arr1<FText<kSpNameLen>, kMaxSpec> SPNAME;            // entry names
    Arr2<FText<kCommLen>, kCommLines, kMaxSpec> SPCOMM;  // comment lines (line, entry)
};

extern SpclstBlock SPCLST;

// Empties the list: zeros, false flags, blank names and comments.
void resetSpclst();

// CLRMSK: marks every channel of list entry I (1..128) as used; any other I
// does nothing.  Writes SPCLST.MASK.
void CLRMSK(int I);

// INTMSK: CLRMSK for every entry 1..128.
void INTMSK();
