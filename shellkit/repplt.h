#pragma once
// The plots of a fit: the data of the fit-table slot being shown (ITAB of
// SPCLST) and over them the model of an optimisation level with its residual
// and site subspectra.

// REPPLT: new frame with the data of slot ITAB ("Calculating..." on the
// message row); on the screen (HARDCOPY false) the progress boxes "GLOBAL"
// and "LOCAL" in the ten rightmost text columns.  Nothing with GRAPHICS off
// or ITAB outside 1..6.
void REPPLT(bool HARDCOPY);

// SIMPLT: over the current frame the total model THEO(., ITAB, 0, LEVEL)
// (theory), with DIFFSPEC the residual data - model, with PLOTSUBS the
// subspectra of sites 1..NSUB as offset curves; each replaces its
// predecessor of the same kind.  LEVEL 0..3.
void SIMPLT(int LEVEL, bool HARDCOPY);
