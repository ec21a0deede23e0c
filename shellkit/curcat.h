#pragma once
// CURCAT: the curve catalogue, the points of the model curves last drawn in
// exclusive-or mode, kept so that drawing them again erases them.  Each kept
// curve also keeps what its erasing must repeat exactly: its own X values and
// point range, the colour it was drawn in and whether its Y values were drawn
// negated (calibration mode).
#include "runtime/farray.h"
#include "runtime/real.h"

inline constexpr int kMaxCurvePts = 2048;  // points of one kept curve
inline constexpr int kMaxOffsetCurves = 14;

struct CurcatBlock {
    Arr1<real, kMaxCurvePts> THX;                    // X of the kept theory curve, plot units
    Arr1<real, kMaxCurvePts> RSX;                    // X of the kept residual curve
    Arr2<real, kMaxCurvePts, kMaxOffsetCurves> OTX;  // X of kept offset curve k, column k
    int4 THFIRST = 0;  // first and last kept point of the theory curve
    int4 THLAST = 0;
    int4 RSFIRST = 0;  // the same for the residual curve
    int4 RSLAST = 0;
    Arr1<int4, kMaxOffsetCurves> OTFIRST;  // the same for offset curve k
    Arr1<int4, kMaxOffsetCurves> OTLAST;
    Arr1<real, kMaxCurvePts> THY;                    // Y of the kept theory curve
    Arr1<real, kMaxCurvePts> RSY;                    // Y of the kept residual curve
    Arr2<real, kMaxCurvePts, kMaxOffsetCurves> OTY;  // Y of kept offset curve k, column k
    int4 THCOL = 0;                                  // palette colour each kept curve was drawn in
    int4 RSCOL = 0;
    Arr1<int4, kMaxOffsetCurves> OTCOL;
    bool THNEG = false;  // Y drawn negated
    bool RSNEG = false;
    Arr1<bool, kMaxOffsetCurves> OTNEG;
};

extern CurcatBlock CURCAT;

// Zeros.
void resetCurcat();
