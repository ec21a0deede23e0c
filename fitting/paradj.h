#pragma once
// Upgrade of parameter sets read from files of older versions.  The version
// code is fit control 2: -6 the current layout; -5; -4, -3, -2 (alike); -1;
// 0 or above (a file whose slot 2 was the log switch and slot 3 the number of
// sites).  The older versions lack the site count among the global integers
// (0 and above), the area-fraction count in local integer slot 3 (-4 and
// above), number their constraint codes otherwise (-4 and above: a global
// code was the row, a local code the running number of the local parameter
// over all sites, an area-fraction code the site), carry the 10 local
// parameters of the old one-spin site model (0 and above) and another name
// for fit control 10 (-5 and above).
#include "blocks/partab.h"

// PARADJ: brings PARTAB and FITCTL from the version in FITCTL(2) to the
// current form in place and sets FITCTL(2) to -6.  Runs after every
// successful read; a current set passes unchanged.  Touches the sites 1 to
// min(NSUB, 14) only.  When an older set has no room for the slot the upgrade
// inserts (24 global or 32 local integers already in use; see paradjFits),
// nothing is changed.
void PARADJ();

// The same on the given blocks (the reader upgrades its scratch copy).
void paradjBlocks(PartabBlock& p, FitctlBlock& f);
// Whether the integer tables have room for the slots the upgrade inserts.
bool paradjFits(const PartabBlock& p, const FitctlBlock& f);
