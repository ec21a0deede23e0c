#pragma once
// A narrow curved valley (two variables, 1002 residuals, 1000 of them 1 as
// a good fit's channels) whose floor runs from (-1.2, 1.44) to its lowest
// point (1, 1), 1000; held below x1 = 0.8, the box's minimum lies on that
// bound at (0.8, 0.64), 1000.04.  The adapters are those of the global-area
// level (3) and keep the level's best value and point, count its
// evaluations and set the limit status as a level objective does.
#include "blocks/fitdata.h"
#include "blocks/partab.h"

namespace valley {
inline real gScale = 100.0f;
inline real gSlope = 1.0f;  // of the second residual
constexpr int kValM = 1002;
inline void valRes(FView1<const real> x, FView1<real> r) {
    r(1) = static_cast<real>(double(gScale) * (double(x(2)) - double(x(1)) * double(x(1))));
    r(2) = gSlope * (1.0f - x(1));
    for (int i = 3; i <= kValM; ++i) r(i) = 1.0f;
}
inline void valNote(FView1<const real> x, FView1<const real> r, int m) {
    double f = 0.0;
    for (int i = 1; i <= m; ++i) f += double(r(i)) * double(r(i));
    ++PARWRK.NEVGA;
    if (real(f) < PARWRK.BSTGA) {
        PARWRK.BSTGA = real(f);
        for (int i = 1; i <= 2; ++i) BSTVEC.PBEST(i, 3, 3) = x(i);
    }
    if (PARWRK.NEVGA >= FITCTL(kFcEvalArea) && FITSTA.FITSTA < 2) FITSTA.FITSTA = kFsLimit;
}
inline void val1(FView1<real> X, int, FView1<const real>, FView1<const real>, real& F) {
    Arr1<real, kValM> r;
    valRes(FView1<const real>(X.data(), 2), FView1<real>(r));
    valNote(FView1<const real>(X.data(), 2), FView1<const real>(r), kValM);
    double f = 0.0;
    for (int i = 1; i <= kValM; ++i) f += double(r(i)) * double(r(i));
    F = real(f);
}
inline void val2(int M, int, real* X, real* FVEC, int& IFLAG) {
    valRes(FView1<const real>(X, 2), FView1<real>(FVEC, M));
    valNote(FView1<const real>(X, 2), FView1<const real>(FVEC, M), M);
    if (FITSTA.FITSTA != 0) IFLAG = -1;
}
inline void val5(int M, int, FView1<real> X, int&, FView1<real> R, FView1<int4>, FView1<real>,
                 void*) {
    valRes(FView1<const real>(X.data(), 2), R);
    valNote(FView1<const real>(X.data(), 2), FView1<const real>(R.data(), M), M);
}
}  // namespace valley
