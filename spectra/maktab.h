#pragma once
// The fit table FITTAB: choosing its entries on the list panel, the reset
// of the baseline and global-area parameters, and the keyboard picker over
// the list panel.  Filling the table from the list's in-table flags, the
// packing of per-channel arrays (MSKAPP) and the baseline basis (MAKBAS)
// are block operations of blocks/fittab.h.
#include "blocks/fittab.h"
#include "runtime/farray.h"
#include "runtime/real.h"

// MAKTAB: rebuilds FITTAB from SPCLST.  The table is emptied first
// (CLRTAB).  N = 0: from the in-table flags as they stand.  N > 0: all flags
// cleared, then up to N entries (at most 6) picked on the list panel (GETSPC;
// picking a chosen entry again un-chooses it; Esc ends); a newly chosen entry
// becomes current.  N < 0: all flags cleared and entry -N (1..NSPEC, else
// none) taken alone.  With N != 0 the baseline and global-area parameters are
// reset (INTBLA).  The table is then filled from the flags (fillFitTable,
// blocks/fittab.h).
void MAKTAB(int4 N);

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
