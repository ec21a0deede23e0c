#pragma once
// Operations on the list of sites of PARTAB that keep every constraint code
// pointing at the same parameter: delete, insert and exchange.  A site code c
// names site s = c / 100 and parameter p = ((c - 1) mod 100) + 1; a rewritten
// code is 100 * s' + p; code 0 (fixed) is never rewritten.  The codes touched
// are those of the local nonlinear parameters (1 .. LOCINT(2, S)) and the
// area fraction (1 .. LOCINT(3, S)) of every site S = 1 .. NSUB.  Global
// parameters, global areas and baselines are untouched.

inline constexpr int kSitesFull = 700;    // the table holds 14 sites already
inline constexpr int kSitesTooFew = 701;  // too few sites to delete, or no such site

// DELSUB(I, IERR): deletes site I; higher sites move down one (CPYLOC with
// their codes), NSUB falls by one, codes naming site I become 0 and codes
// naming a higher site name the site below.  IERR 0 done; 701 with
// "~Error~:  Too few subsites to do delete!" when NSUB < 2 or I is not a
// site (then nothing changes).
void DELSUB(int I, int& IERR);

// INSSUB(I, M, IERR): inserts a site before (M = 1) or after (M = 2) site I;
// the new site N = I + M - 1 is a copy of the old site I with every code 0,
// sites from N on move up one and codes naming them follow.  IERR 0 done;
// 700 when the table holds 14 sites already; 707 when M is not 1 or 2 or I is
// not a site.  Nothing changes on a failure.
void INSSUB(int I, int M, int& IERR);

// SWPLOC(I, J): exchanges sites I and J (integer slots and their names, area
// fractions, nonlinear parameters) and the codes naming them.  The area
// fractions are named "Arfrac " with their new site number in two characters
// and a blank.  Sites outside 1..NSUB change nothing.
void SWPLOC(int I, int J);
