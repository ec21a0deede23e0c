#pragma once
// Spectrum subtraction (Analysis SSub): a scaled copy of spectrum #2,
// resampled onto the velocity scale of spectrum #1, is subtracted from
// spectrum #1 while both (and, with SWITCH.DIFFSPEC, the difference) are
// drawn; the scale is chosen with the arrow keys; the difference can be
// stored as a new list entry.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/real.h"

// SSUB: K1, K2 entries 1..NSPEC (K2 may equal K1); others do nothing.
// Spectrum #2 is resampled with INTERP; a zero (or not finite) area A =
// |sum| of the resampled values ends the command with "Spectrum #2 has zero
// area.  Exit SSub.".  The area p/100 starts at A with step 0.01: Up/Down
// +-step, Ctrl+Up/Down +-10 steps, Right/Left double/halve the step, Home
// back to the start; the curves follow after 85 idle polls; Enter or Esc
// (no change pending) finishes, Ctrl+P prints, F8 zooms, Alt+R redraws.
// Finishing asks "Store Difference?", a name and a comment; the difference
// is appended (ssubStore) and becomes current; otherwise ICUR := K1.
// Spectra #1 and #2 are never changed.
void SSUB(int4 K1, int4 K2);

// The stored difference: new entry := Y(.,K1) - a y2 / A, noise
// sqrt(SIG(.,K1)^2 + (a e2 / A)^2), K1's velocities and headers, data type
// 0 when either spectrum has type 0 else 1, RHDR(8) := the first channel's
// noise, every channel used, comment line 1 = comm.  Returns the new slot
// (the list's append rule) and makes it current.
int4 ssubStore(int4 K1, int4 K2, FView1<const real> y2, FView1<const real> e2, real a, real A,
               std::string_view name, std::string_view comm);
