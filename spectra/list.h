#pragma once
// The List commands: Zoom, Delete, Add Mask and Pick Data, on the list
// SPCLST as a whole.
#include "runtime/real.h"

// LIST(IOPT): 1 Zoom (a zoom box, or back to the whole range), 2 Delete
// (entries picked on the list panel are removed; a removed entry of the fit
// table resets the baselines and global areas and rebuilds the table from
// the remaining flagged entries), 3 Add Mask (the mask editor on the current
// entry; the table rebuilt when the entry is in it), 4 Pick Data (the
// spectra of the fit table: one entry taken at once, several picked on the
// panel, up to six; then the flat parameter vector).  Zoom, Delete and Add
// Mask do nothing on an empty list; Pick Data says "There is no data to
// choose from!".  Other IOPT do nothing.
void LIST(int4 IOPT);
