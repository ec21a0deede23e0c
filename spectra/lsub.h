#pragma once
// Line subtraction (Analysis LSub): one model absorption line placed and
// sized over the current entry ICUR, adjusted with the arrow keys while the
// plot shows it (and the difference when SWITCH.DIFFSPEC is on), and the
// entry minus the line stored as a new list entry.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/real.h"

// Key codes that count as "no key" in the adjusting loops: nothing waiting
// (code <= 0), mouse buttons and moves, window events.
bool idleCode(int key);

// The list slot of a result appended to the list: NSPEC + 1 (NSPEC rises),
// or entry 128 of a full list, which is replaced (the message row says so).
int4 appendSlot();

// LSUB: works on ICUR of SPCLST (nothing with no current entry, or with a
// channel count outside 1..1024 or a step that is zero or not finite:
// message).  Asks position, width, baseline (percent of the entry's
// baseline) and area fraction on the message row (Esc at any of them ends
// the command), then adjusts (Left/Right position, Ctrl+Left/Right width,
// Up/Down area, Ctrl+Up/Down baseline; the line follows after 15 idle polls;
// Ctrl+P hard copy, F8 zoom) until Esc, then "Store Difference? ": a name
// and a comment, and the entry minus the line as last drawn is appended
// (noise, velocities, headers of the entry; every channel used) and becomes
// current.  The entry itself is never changed.  Reads SWITCH.XSCALE and
// DIFFSPEC, PHYCON.WIDDEF.
void LSUB();

// The stored difference of LSUB: new entry := entry k minus L(1..n) with
// k's noise, velocities, headers and comment line 1 = comm, every channel
// used; returns the new slot (appendSlot) and makes it current.
int4 lsubStore(int4 k, FView1<const real> L, std::string_view name, std::string_view comm);
