#pragma once
// FITTAB: the fit table, the working copy of up to six list entries that a
// fit, the Flash explorer or the velocity calibration works on, with the
// per-site subspectra and the per-site parameter cache the models fill.
// BLNBAS: the baseline basis of the table, one column per table slot in the
// unpacked channel layout (row 1024*(s-1) + i is channel i of slot s).
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/spclst.h"

inline constexpr int kMaxTab = 6;                   // spectra in the fit table
inline constexpr int kMaxSites = 14;                // sites (subspectra)
inline constexpr int kMaxLocPar = 48;               // local nonlinear parameters of a site
inline constexpr int kMaxPts = kMaxTab * kMaxChan;  // used channels of the whole table
static_assert(kMaxPts == 6144);

struct FittabBlock {
    Arr2<real, kMaxChan, kMaxTab> TDATA;             // values fitted against
    Arr2<real, kMaxChan, kMaxTab> TMODEL;            // total model of the last linear sub-fit
    Arr2<real, kMaxChan, kMaxTab> TMEAS;             // measured values as copied at build time
    Arr2<real, kMaxChan, kMaxTab> TSIG;              // scaled noise, the residual weights
    Arr2<real, kMaxChan, kMaxTab> T5;                // 1.0 after emptying; read by nothing
    Arr2<real, kMaxChan, kMaxTab> TVEL;              // velocity of each channel, mm/s
    Arr3<real, kMaxChan, kMaxTab, kMaxSites> SUBSP;  // site subspectra (channel, slot, site)
    Arr3<real, kMaxChan, kMaxTab, kMaxSites> SUBSC;  // SUBSP times the slot's global area
    Arr2<real, kHdrLen, kMaxTab> TRHDR;              // copy of the real header
    Arr2<int4, kHdrLen, kMaxTab> TIHDR;              // copy of the integer header
    Arr1<real, kMaxPts> PACKSG;                      // TSIG of the used channels, packed
    Arr2<bool, kMaxChan, kMaxTab> TMASK;             // channel takes part in the fit
    int4 NTAB = 0;                                   // spectra in the table, 0..6
    int4 NPTS = 0;                                   // used channels of the table, 0..6144
    Arr2<real, kMaxLocPar, kMaxSites> PLOCSV;  // local parameters at each site's last computation
    Arr1<FText<kSpNameLen>, kMaxTab> TNAME;    // names of the table spectra
    Arr2<FText<kCommLen>, kCommLines, kMaxTab> TCOMM;  // comment lines (line, slot)
};

struct BlnbasBlock {
    Arr2<real, kMaxPts, kMaxTab> BAS;  // column k read as a 1024 x 6 channel array
};

extern FittabBlock FITTAB;
extern BlnbasBlock BLNBAS;

// Zero every field, blank names and comments.  This is not the emptied table
// of the start-up (which also sets TSIG and T5 to 1.0 and leaves some fields).
void resetFittab();
// Zero the whole basis; the basis itself is built when a table is built.
void resetBlnbas();

// CLRTAB: empties the fit table FITTAB (counts 0, names and comments blank,
// headers 0, data, model and measured copies 0, noise and T5 1).
void CLRTAB();

// fillFitTable: FITTAB rebuilt from the list's in-table flags as they stand
// (MAKTAB with N = 0, spectra/maktab.h): emptied (CLRTAB), then the flagged
// entries 1..NSPEC in ascending order (at most 6): name, comments, headers,
// values (TDATA and TMEAS), noise, velocities and flags of channels
// 1..IHDR(1) (a channel count outside 0..1024 is held within it); NPTS
// counts the used channels; PACKSG the packed noise; BLNBAS rebuilt;
// SWITCH.HAVETAB := NTAB > 0.
void fillFitTable();
// MSKAPP: DST(1..M) := SRC(i, k) for the channels i = 1..NCH(k) of the
// table slots k = 1..FITTAB.NTAB whose MASK(i, k) is true, in order; M the
// count.  NCH(k) is held within 0..1024; writing stops at the end of DST.
void MSKAPP(FView1<const int4> NCH, FView2<const real> SRC, FView2<const bool> MASK,
            FView1<real> DST, int4& M);

// MAKBAS: BLNBAS.BAS := 0, and 1 in rows 1024(k-1)+1 .. 1024k of column k.
void MAKBAS();
