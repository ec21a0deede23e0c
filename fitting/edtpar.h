#pragma once
// The parameter editor: one page at a time in a pop-up window, working in
// place on PARTAB and FITCTL (every accepted field is stored at once; Esc
// keeps all changes).  Pages: 1 fit controls, file names and titles
// (EDTFIT), 2 global areas and baselines (EDTBLA), 3 global parameters and
// the number of sites (EDTGL2), 4 .. NSUB + 3 one site each (EDTLOC).  Every
// page returns its step: -1 previous page, +1 next page, 0 leave; paging
// wraps round at both ends.

// EDTPAR: runs the editor to its end.  When page 3 raises the number of
// sites, each new site starts as a copy of the last old site with every
// constraint code 0 and area-fraction weight 1.0 (CPYLOC(n, J, true)); raised
// from 0, each new site starts empty (no parameters, no area fraction).
// Site pages are counted for at most 14 sites.
void EDTPAR();

// EDTFIT: page 1.  Fit controls 3 .. FITCTL(1) (GETI at column 25, rows 6 ..),
// the names PARIN and PAROUT (GETS, 40 columns) and title lines 1 and 2
// (GETS, 57 columns); title lines 3 and 4 are shown only.  Up and Down step
// through the fields without wrapping; Page Up -1, Page Down +1, Esc 0 at
// once.  The two names pass the gate of typed names (shellkit/fipath.h
// typedFileName: as typed, a leading "~" expanded); a refused one is said
// with ERRMSG ("~Error~:  " and the reason) and the name stays as it was.
// The numbers are not checked.
int EDTFIT();
