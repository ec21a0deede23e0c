#pragma once
// Working data of a running fit, shared by the fit driver, the optimizer
// dispatch, the three nested level objectives, the linear sub-fit, the
// progress panel, the model computation and the fit plots.
//
// Parameter classes (and the optimisation levels that solve them): 1 global
// nonlinear (level 1), 2 local nonlinear (level 2), 3 global area (level 3),
// 4 area fraction and 5 baseline (the linear sub-fit inside every level-3
// evaluation, level 4 of BSTVEC).
#include "blocks/partab.h"
#include "runtime/farray.h"
#include "runtime/real.h"
#include "blocks/fittab.h"

inline constexpr int kMaxFree = 672;   // free positions of one class's optimizer vector
inline constexpr int kNumClasses = 5;  // parameter classes
inline constexpr int kNumLevels = 4;   // levels 1..3 and the linear sub-fit
inline constexpr int kTheoLevels = 3;  // MODSPC levels 0 (shown result) .. 3

// Values of the fit status word FITSTA.FITSTA.
inline constexpr int kFsRunning = 0;  // running
inline constexpr int kFsLimit = 1;    // evaluation limit of the running level reached
inline constexpr int kFsAbort = 3;    // abort requested
inline constexpr int kFsError = 4;    // error
// (2 is never set; every test treats it as a stop request.)

struct FitstaBlock {
    int4 FITSTA = 0;                // fit status word
    Arr1<int4, kNumLevels> IREPLT;  // -1: level found a new best since the last replot
};

struct ParwrkBlock {
    real BSTGA = 0.0f;                        // best objective of the global-area level
    int4 NEVGA = 0;                           // its evaluations
    real BSTGL = 0.0f;                        // best objective of the global level in this pass
    int4 NEVGL = 0;                           // its evaluations
    real BSTLC = 0.0f;                        // best objective of the local level
    int4 NEVLC = 0;                           // its evaluations
    Arr2<real, 1, kMaxSites> PFRAC;           // working area fraction of each site
    Arr2<real, 1, kMaxTab> PBASE;             // working baseline of each fitted spectrum
    Arr2<real, 1, kMaxTab> PGAREA;            // working global area of each fitted spectrum
    Arr2<real, kMaxLocPar, kMaxSites> PLOC;   // working local nonlinear parameters
    Arr2<real, kMaxGloPar, kMaxGloBlk> PGLO;  // working global nonlinear parameters
    real RCHMIN = 0.0f;                       // best reduced chi-squared over the passes
};

struct BstvecBlock {
    Arr3<real, kMaxFree, kNumClasses, kNumLevels> PBEST;  // (position, class, level)
};

struct ModspcBlock {
    // (channel, fitted spectrum, site 0 = total 1..14 = site contribution, level 0..3)
    FArray<real, Ext<1, kMaxChan>, Ext<1, kMaxTab>, Ext<0, kMaxSites>, Ext<0, kTheoLevels>> THEO;
};

extern FitstaBlock FITSTA;
extern ParwrkBlock PARWRK;
extern BstvecBlock BSTVEC;
extern ModspcBlock MODSPC;

// All values zero.  The start-up markers of PARWRK are set by the start-up.
void resetFitsta();
void resetParwrk();
void resetBstvec();
void resetModspc();
