#pragma once
// The flat parameter vector PARVEC (blocks/parvec.h): building it from the
// parameter tables and the fit table, and writing it back.

// MAKVEC: rebuilds PARVEC from a count of 0, in display order: the global
// nonlinear parameters (kind 2); per site a header "#<site>-------", its
// local nonlinear parameters (kind 3) and, when it has one, its area
// fraction (kind 5); per fitted spectrum a header "S<slot>-------", its
// global area (kind 4) and baseline (kind 6) when their counts are 1, a
// separator "==========", and its field and temperature (kind 1, from the
// fit table's real-header copy, bounds 0.8 and 1.2 times the value, labels
// the first ten characters of HDRLAB.RLABEL(1) and (2)).  Identifier =
// 100 * block + index, 0 for header and separator lines, whose value, bounds
// and kind are 0.  Counts are taken within the tables' capacity; the list
// never passes its own.  Reads PARTAB, FITTAB (NTAB, TRHDR), HDRLAB.
void MAKVEC();

// GETVEC: copies value, upper and lower bound of every entry of kinds 2 to 6
// back into GLOPAR, LOCPAR, GARPAR, AFRPAR, BASPAR by its identifier.
// Nothing else of PARTAB changes.  An identifier outside its table is skipped.
void GETVEC();

// GETVC2: copies the value of every entry into the tables a model
// computation reads: kind 1 into FITTAB.TRHDR, 2 into PARWRK.PGLO, 3 into
// PARWRK.PLOC, 4 into PARWRK.PGAREA, 5 and 6 into the values of AFRPAR and
// BASPAR.  An identifier outside its table is skipped.
void GETVC2();

// Block and index of an identifier: block = id / 100, index = ((id - 1) mod 100) + 1.
constexpr int pvBlock(int id) { return id / 100; }
constexpr int pvIndex(int id) { return (id - 1) % 100 + 1; }
