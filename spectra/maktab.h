#pragma once
// The fit table FITTAB (blocks/fittab.h): building it from the list's
// in-table flags, packing per-channel arrays over the used channels, the
// baseline basis BLNBAS, the reset of the baseline and global-area
// parameters, and the keyboard picker over the list panel.
#include "runtime/farray.h"
#include "runtime/real.h"

// MAKTAB: rebuilds FITTAB from SPCLST.  N = 0: from the in-table flags as
// they stand.  N > 0: all flags cleared, then up to N entries (at most 6)
// picked on the list panel (GETSPC; picking a chosen entry again un-chooses
// it; Esc ends); a newly chosen entry becomes current.  N < 0: all flags
// cleared and entry -N (1..NSPEC, else none) taken alone.  With N != 0 the
// baseline and global-area parameters are reset (INTBLA).  The table gets
// the flagged entries 1..NSPEC in ascending order (at most 6): name,
// comments, headers, values (TDATA and TMEAS), noise, velocities and flags
// of channels 1..IHDR(1) (a channel count outside 0..1024 is held within
// it); NPTS counts the used channels; PACKSG the packed noise; BLNBAS
// rebuilt; SWITCH.HAVETAB := NTAB > 0.  The table is emptied first (CLRTAB
// through PREPHOOK).
void MAKTAB(int4 N);

// MSKAPP: DST(1..M) := SRC(i, k) for the channels i = 1..NCH(k) of the
// table slots k = 1..FITTAB.NTAB whose MASK(i, k) is true, in order; M the
// count.  NCH(k) is held within 0..1024; writing stops at the end of DST.
void MSKAPP(FView1<const int4> NCH, FView2<const real> SRC, FView2<const bool> MASK,
            FView1<real> DST, int4& M);

// MAKBAS: BLNBAS.BAS := 0, and 1 in rows 1024(k-1)+1 .. 1024k of column k.
void MAKBAS();

// INTBLA: for table slots 1..6, the baseline parameter "Baseline  " free at
// 0 within -1..1 (KON 100k+1) and the global area "G.Area    " fixed at 1
// within 0.8..1.2, scales 1, free indices 0, BLINT/GAINT(1..2, k) = 2, 1.
void INTBLA();

// GETSPC: moves the current entry ICUR over the list with Ctrl+Up/Down (136,
// 137), keypad minus/plus (160, 162) and Page Up/Down (132, 133, a list page
// TXTSCR.LSTPAG); Enter (13, 166) negates PICK(ICUR) and returns ICUR,
// putting ICUR back where it was at the call; Esc returns -1 with ICUR left
// where the cursor is.  An empty list returns -1 at once.
int4 GETSPC();
