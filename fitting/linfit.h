#pragma once
// Linear sub-fit: the free area fractions (class 4) and free baselines
// (class 5) that minimise the weighted squared residual over the unmasked
// channels of every fitted spectrum, by one least-squares solve with a
// relative singular-value cut of 1e-4 (minimum-norm solution), through the
// normal equations in double precision and their eigen-directions (the
// answers of an SVD to the float rounding, with no SVD at any evaluation;
// each column summed over the rows where it is not zero).  With
// SWITCH.NNEGAREAS on, negative area coefficients are dropped and the rest
// solved again.  Reads FITTAB (NTAB, TMASK, PACKSG), BLNBAS, PARTAB (AFRPAR,
// BASPAR: values, scales, KON, IDX), OPTVEC(4).NFREE; writes FITTAB.NPTS,
// the total model, PARWRK.PFRAC/PBASE and PBEST level 4.
#include "runtime/farray.h"
#include "runtime/real.h"
#include "blocks/fittab.h"

inline constexpr int kLinCols = kMaxSites + kMaxTab;  // 20 linear columns at most

using ChanTab = Arr2<real, kMaxChan, kMaxTab>;
using SiteTab = Arr3<real, kMaxChan, kMaxTab, kMaxSites>;
using BasisTab = Arr3<real, kMaxChan, kMaxTab, kLinCols>;
using BasisPack = Arr2<real, kMaxPts, kLinCols>;
using PackVec = Arr1<real, kMaxPts>;
using ChanCounts = Arr1<int4, kMaxTab>;

// The basis routine: fills YPACK (data minus the fixed part, packed), BASIS
// (unpacked columns 1 to the free areas plus free baselines; the columns
// beyond are not touched), BASPCK (packed columns) and FIXED (the part no
// free linear parameter multiplies).
using BasisFn = void (*)(const ChanCounts& NCH, const ChanTab& DATA, const SiteTab& SUBS,
                         PackVec& YPACK, BasisTab& BASIS, BasisPack& BASPCK, ChanTab& FIXED);

// LINFIT: A(1..NA), B(1..NB) out, the coefficients; CHI2 out (not reduced;
// a channel with SIGMA <= 0 counts unweighted); TOTAL out, the model at every
// channel.  With no unmasked channel the coefficients are 0 and CHI2 is 0.
// A basis or data value that is not finite skips the solve (coefficients 0);
// the chi-squared then comes out non-finite, a failed evaluation.
void LINFIT(int NA, FView1<real> A, int NB, FView1<real> B, const ChanCounts& NCH,
            const ChanTab& DATA, const SiteTab& SUBS, const ChanTab& SIGMA, BasisFn BASFUN,
            real& CHI2, ChanTab& TOTAL);

// The relative cut of the solve is 1e-4 on the singular values; with
// linfitFineCut(true) it is 1e-6 until linfitFineCut(false) (the end check's
// descent across the points where the cut drops a direction: there
// chi-squared jumps).  linfitNearCut: whether a solve since the last reset
// dropped a direction that the finer cut keeps; RESET clears that record.
void linfitFineCut(bool on);
bool linfitNearCut(bool reset);

void CALBAS(const ChanCounts& NCH, const ChanTab& DATA, const SiteTab& SUBS, PackVec& YPACK,
            BasisTab& BASIS, BasisPack& BASPCK, ChanTab& FIXED);

// CALXI2: TOTAL and CHI2 for the coefficients; then the working area
// fractions and baselines (CNSAPP of classes 4 and 5).
void CALXI2(int NA, FView1<const real> A, int NB, FView1<const real> B, const ChanTab& FIXED,
            const BasisTab& BASIS, const ChanTab& SIGMA, ChanTab& TOTAL, real& CHI2);

// The packing of per-channel arrays over the unmasked channels is MSKAPP
// (blocks/fittab.h).

// Channel counts of the fitted spectra (TIHDR slot 1, held to 0..1024).
ChanCounts fitChannelCounts();
