#pragma once
// SHOLST: the spectrum-list panel right of the plot box: the loaded
// parameter file (blanked when none is loaded), one page of entries around
// the current one ("@" current, ">" picked; underlined blue when in the fit
// table), "[MORE]" above and below when the list goes on, and the key hint.
// Reads TXTSCR, SPCLST, SWITCH.SHOWPATHS/HAVEPAR; writes PARTAB.PARIN when
// no parameter set is loaded.
#include <string_view>

void SHOLST();

// Length of the directory part of NAME as FIPATH gives it (up to and
// including its last path separator; 2 for a drive prefix "x:"; else 0).
int dirPartLength(std::string_view name);
// Length of the label that a fit puts before the file name of the entries it
// adds to the list: 3 for "Th " (the theory), 6 for "Sub n:" (a
// subspectrum); 0 for other names.
int labelLength(std::string_view name);
