#pragma once
// The File commands of the spectrum side and the two format windows.
#include "runtime/real.h"

// FILES(IOPT): one File command.
//   1 Data Load: names (SPECMASK proposed) read with READSP after the list;
//     a pattern opens the selection window for several files.  NSPEC and
//     ICUR follow the files loaded (a full list replaces entry 128); a
//     pattern from which a file loaded becomes the next proposal.
//   2 Edit Data Header: EDTCAL on ICUR with paging (ICUR follows), the fit
//     table rebuilt when there is one.
//   3 Data Save: entry ICUR written in output format OUTTYP to a name
//     proposed from its own (".b" appended when it fits); on success the
//     entry takes the file name.
//   5 Parm Load: a parameter file (PARMASK proposed; a pattern offers the
//     matching names and the "*.spi" files of the data directory) read by
//     GETPAR; a fit table keeps its baselines (value, code, name) across the
//     load.  A file that cannot be opened or read clears HAVEPAR, HAVETAB,
//     the table and the in-table flags and asks again.  On success PARIN is
//     the name, HAVEPAR set, MAKVEC.
//   7 Parm Save: PWRITE to a name (PARIN proposed); PARIN follows.
//   9 Change Dir: CHGDIR.
// Edit Param (6) needs the parameter editor and the fit-table commands; like
// every other value it does nothing here.  The list panel (SHOLST) and the
// plot (SHOACT) are drawn anew after a change.
void FILES(int4& IOPT);

// FILIOP: the "Data Load Format" window; SWITCH.INFTYP := the highlighted row
// (1..17) after every key; Enter or Esc closes it.
void FILIOP();
// FILOOP: the "Data Save Format" window for SWITCH.OUTTYP (1..5), alike.
void FILOOP();

// SAVELIST: List Save.  Comment line 6 of every entry becomes "listname = "
// and its name; then the whole list is written as one plain binary list file
// (replaced only when complete).
void SAVELIST();
