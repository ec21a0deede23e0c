#pragma once
// PostScript driver: turns the graphics ops of the device channel into a
// PostScript program, or an encapsulated PostScript (EPSF 3.0) file when
// hardcopy option 22 is set, on plot-file unit 2.  Lines end in CR LF.
//
// Co-ordinates: points = device units x option 1 / DEVW (y: option 2 / DEVH).
// Line segments are collected in one path and stroked (or filled) in batches
// of at most option 16 segments; the colour is written only when it changed,
// just before the path that uses it.
//
// Reads IGROPND, IGRPOINTS, IPATHBF (op 22 text), IGRSTAT (options, colours,
// clip, area, fill style, line type), IGRTEXT (character size, angle,
// direction vectors), IPALETTE; writes the capability fields of IDEVSEL at
// op 1 and its x, y scale at op 18, IGRSTAT.HCPAGE, IDEVSEL.IHCON (0 when the
// file cannot be created).
#include <string>
#include <string_view>

#include "runtime/real.h"

// OP 1..35 (any other OP is handled as op 1).
void ZGrPostScriptDriver(int op);
// Gives the driver's state its start values (as before the first plot).
void ZGrPostScriptReset();

// The number text of a PostScript line: a field of 9 with 2 decimals, one
// "0" dropped when the decimals are "00" (12 -> "12.0", 0.5 -> "0.50").
std::string ZPsNumber(real v);
