#pragma once
// EDTBLA: page 2 of the parameter editor, the global areas (value, code,
// bounds) and baselines (value, code) of the fitted spectra, followed by the
// names of the fitted spectra.  Baselines are shown and typed as absorption
// per cent of their spectrum: on entry every baseline of spectra 1..NTAB is
// converted in place with YTOYS(value, FITTAB.TRHDR(., I)); it is converted
// back with YSTOY on every way out, so the tables hold normalised values
// whenever anything else sees them.  A spectrum whose header baseline or area
// is 0 (or not finite) has no per-cent scale: its baseline is shown with the
// sign turned (as YTOYS does for a zero baseline) and taken back the same
// way, so paging through never changes it.
//
// Leaving checks (Page Up, Page Down and Esc alike), spectrum by spectrum,
// global areas before baselines, code 0 skipped, s = code / 100 and
// p = ((code - 1) mod 100) + 1:
//   free global area: "Lower bound > Upper bound!" (cursor on the lower
//     bound), "Variable not started within bounds!" (on the value);
//   tied global area: "Error in constraint (bad spectrum)!" when s is not
//     within 1..NTAB, "Error in constraint (bad parameter)!" when p is not
//     within 1..GAINT(2, s) (cursor on the code);
//   baseline with a code: the same two against NTAB and BLINT(2, s).
// A failed check shows its message (ERRMSG) and editing goes on.
// Returns -1, +1 or 0 (the page step of the editor loop).  Reads FITTAB (NTAB, TRHDR, TNAME).
int EDTBLA();
