#pragma once
// EDTLOC(ISITE): a site page of the parameter editor ("SUBSITE #<site>"):
// the site's local nonlinear parameters (value, code, bounds) on rows 3 ..,
// its area fraction (value, code, weight) under a header of its own, and its
// local integer slots 4 .. LOCINT(1) in two columns (GETI at columns 25 and
// 55).  Leaving checks (Page Up, Page Down, Esc): first every free
// parameter's value within its bounds ("Variable not started within
// bounds!", cursor on the lower bound); then every parameter's code other
// than 0 names a site within 1..NSUB ("Error in constraint (bad site)!") and
// a parameter within that site's count ("Error in constraint (bad
// parameter)!"); then the same for the area fraction against LOCINT(3, s).
// Returns -1, +1 or 0.
int EDTLOC(int ISITE);

// CPYLOC(I, J, RESET): overwrites site J with site I: the 32 integer slots
// and their names, the area fraction's value and bounds (its weight and code
// too unless RESET, which sets them to 1.0 and 0), the 48 nonlinear
// parameters' names, values, scales and bounds (their codes too unless
// RESET, which sets them to 0).  The area fraction is named "Rel Area" and J
// in two characters.  Free indexes are not copied and codes are not
// renumbered.  Sites outside 1..14 change nothing.
void CPYLOC(int I, int J, bool RESET);
