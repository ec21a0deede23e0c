#pragma once
// CURCAT: the curve catalogue, the points of the model curves last drawn in
// exclusive-or mode, kept so that drawing them again erases them.  The
// offset curves share one X array and one point range.
#include "runtime/farray.h"
#include "runtime/real.h"

inline constexpr int kMaxCurvePts = 2048;  // points of one kept curve
inline constexpr int kMaxOffsetCurves = 14;

struct CurcatBlock {
    Arr1<real, kMaxCurvePts> THX;  // X of the kept theory curve, plot units
    Arr1<real, kMaxCurvePts> RSX;  // X of the kept residual curve
    Arr1<real, kMaxCurvePts> OTX;  // X of the kept offset curves
    int4 THFIRST = 0;              // first and last kept point of the theory curve
    int4 THLAST = 0;
    int4 RSFIRST = 0;  // the same for the residual curve
    int4 RSLAST = 0;
    int4 OTFIRST = 0;  // the same for the offset curves
    int4 OTLAST = 0;
    Arr1<real, kMaxCurvePts> THY;                    // Y of the kept theory curve
    Arr1<real, kMaxCurvePts> RSY;                    // Y of the kept residual curve
    Arr2<real, kMaxCurvePts, kMaxOffsetCurves> OTY;  // Y of kept offset curve k, column k
};

extern CurcatBlock CURCAT;

// Zeros.
void resetCurcat();
