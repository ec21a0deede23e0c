#pragma once
// EDTGL2(IBLK): page 3 of the parameter editor for global block IBLK (1):
// the global nonlinear parameters (value, code, bounds) on rows 6 .., and the
// global integer slots 3 .. GLOINT(1) (slot 3 is NSUB) from row NGP + 8 on,
// each one GETI field at column 25.  Beside slots 4, 6 and 7 it names their
// meaning for the current MODEL (grid symmetry, distribution type,
// electronic spin), rewritten after each integer field.
//
// Leaving checks (Page Up, Page Down, Esc), for each parameter K in turn:
// free and lower > upper "Lower bound greater than upper bound!"; code < 0
// "Bad constraint to global parameter!"; free and value outside its bounds
// "Variable not started within bounds!"; then NSUB outside 1..14 "Invalid
// number of subspectra!".  Tie codes above 0 are not range-tested here.
// With no field at all (GLOINT(1) = 2, no parameter) the page only waits for
// Page Up, Page Down or Esc.  When NSUB has no row on the page (GLOINT(1) =
// 2) an invalid count is reported but does not hold the page, since it
// cannot be mended here.  Returns -1, +1 or 0.
int EDTGL2(int IBLK);
