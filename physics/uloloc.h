#pragma once
// Site part of the model: for every site s = 1..NSUB whose first n(s) =
// LOCINT(2, s) local parameters PLOC(1..n, s) differ from the site cache
// FITTAB.PLOCSV(1..n, s), the cache is refreshed and the site routine of
// FITCTL.MODEL() writes the site's subspectrum of every fit-table spectrum
// into FITTAB.SUBSP(., k, s).  Sites with n < 1 are never computed.  NSUB
// counts at most 14 sites and n at most 48 parameters.
// An invalid model number shows "Invalid model specified in ULOLOC." (once
// per evaluation run) and sets FITSTA to 4; the changed sites' caches are
// refreshed all the same.  A local parameter that is not a finite number
// (NaN or infinite) is named: "~ERROR~: parameter j of site s is not a finite
// number." (once per evaluation run and parameter); the site is computed
// all the same (its subspectrum may come out NaN, a failed evaluation).
//
// Site routines (each takes the site number S, 1..14, and writes SUBSP(1..N,
// k, S) for k = 1..NTAB, N = TIHDR(1, k)):
//   1 ULOLC1, 11 ULOLC11, 4 ULOLC4, 41 ULOLC41 (physics/ulolc1.h),
//   2 ULOLC2, 3 ULOLC3, 8 ULOLC8 (physics/ulolc2.h),
//   5 ULOLC5, 51 ULOLC51 (physics/ulolc5.h), 6 ULOLC6, 7 ULOLC7 (physics/ulolc6.h).
#include "runtime/real.h"

void ULOLOC();

// Shared by the site routines: the fit-table count clamped to 0..6, and the
// channel count of spectrum k when it lies in 1..1024 (else 0: the spectrum
// is skipped).
int siteTableCount();
int siteChannels(int k);
