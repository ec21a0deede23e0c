#pragma once
// Area scaling of the site subspectra and the best-result store of the fit
// levels.  Only spectra 1..NTAB, channels 1..TIHDR(1, k) and sites 0/1..NSUB
// are touched.
#include "runtime/farray.h"
#include "runtime/real.h"

// ULOGAR: FITTAB.SUBSC(ch, k, s) := PARWRK.PGAREA(1, k) x FITTAB.SUBSP(ch, k, s).
void ULOGAR();

// STORE: keeps the vector X(1..N) of class LEVEL (1..5; 4 and 5 are the
// linear sub-fit's classes, kept at level 4) in BSTVEC.PBEST, positions above
// N cleared.  Levels 1 and 2 first take the model spectra THEO of the level
// below, level 3 the total TMODEL and the site contributions (STORLN); levels
// 1..3 then copy the deeper classes' vectors from the level below.  Any other
// LEVEL does nothing.
void STORE(int LEVEL, int N, FView1<const real> X);

// STORLN: THEO(ch, k, s, 3) := SUBSC(ch, k, s) x PFRAC(1, s), s = 1..NSUB.
void STORLN();

// Channel count of fitted spectrum k held to 0..1024, the table and site
// counts held to their capacities (shared by the fit routines).
int fitChannels(int k);
int fitTabCount();
int fitSiteCount();
