#pragma once
// The data header editor: a full-screen form over one entry of the spectrum
// list (its ten real and ten integer header slots, its name and its six
// comment lines), and the check of an entry's velocity step.
#include "runtime/real.h"

// EDTCAL(K, PAGING): the form over entry K (1..NSPEC) of SPCLST.  Each field's
// new value goes into the list when its editor ends (no undo).  Arrow keys
// move between fields; with PAGING, Page Up / Page Down move to the previous
// or next entry and K follows the entry shown last.  Esc leaves, but only
// when the velocity step (real slot 7) is strictly positive; otherwise the
// cursor goes to the step field.  A channel count (integer slot 1) outside
// 0..1024 is refused with a message and the old count kept.  On leaving the
// saved screen comes back and CALADJ recomputes velocities and noise of K.
// Sets SWITCH.GETIW to 9 while open and to 5 afterwards.
void EDTCAL(int4& K, bool PAGING);

// CHKCAL(K, BAD, COLUMN, ROW): BAD := true, with "Step must be strictly
// positive!" and COLUMN := 1 (the real column), ROW := 7, when real slot 7 of
// entry K is not strictly positive.  Otherwise the entry's velocities are
// recomputed as (i - RHDR(6)) * RHDR(7) for its channels, and the fit table is
// rebuilt (MAKTAB(0)) when the entry is in it; COLUMN and ROW are left.
void CHKCAL(int4 K, bool& BAD, int& COLUMN, int& ROW);
