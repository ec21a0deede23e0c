// Ends of drawn problems (tests/fitting/fitacc.py, seeds from 37000) that
// the far moves after method -2 moved: each case is fitted by one method
// and judged by a plain descent from its end (scipy, unbounded for method
// -2) and by the program's own chi-squared at the descent's end: no fit
// without a label ends more than 1 above the point its descent reaches, and
// no labelled fit lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitBreak6 : public FitTest {};

// A triplet after method -2 whose judging run stands with a parameter far
// outside its bounds: the way back (farProbe), now also moved towards 0
// once the moves towards the nearer bounds find nothing lower, takes the
// descent to a point more than kEndPromise lower, from which the check goes
// on to an end with two line positions at 61 and 121 mm/s (the reference
// has them near 0.9 and 0.6).  That end stands unlabelled 333.7 above the
// reference minimum where a descent from it reaches 328.8 (4.9 lower; the
// program's own chi-squared falls from 1067.4 to 1062.4).  With the way
// back towards the bounds only, the fit ends unlabelled 314.4 above the
// reference minimum, in another basin, where a descent gains 0.04.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak6, DISABLED_AnEndTheWayBackTowardsZeroReachesAfterMethodM2IsAtItsMinimumOrSaysSo) {
    const Case cases[] = {
        {"tri+onb", 37076, -2},
    };
    checkCases(cases);
}

// A doublet of sextets with high boxes after method -2: the far parameters
// moved alone towards 0 (unfeltProbe, now after every method) take the fit
// off a far shelf 51651 above the reference minimum, where it stood in
// another basin, to the minimum itself (0.39 below the reference's end),
// but the end there is labelled NOT CONVERGED where a descent from it
// gains 0.005.  The label is the undelivered promise's after a restart
// (runs in false or singular convergence); the finishing descent's relook
// gains 0.016 and stalls at a damping of 16, below kStallDamping, so the
// label stays.  Without the far moves after method -2 the fit ends on the
// shelf, labelled only by the noise note (a descent from there gains 0.06).
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak6, DISABLED_AnEndTheFarMovesBringToTheFloorAfterMethodM2CarriesNoLabel) {
    const Case cases[] = {
        {"sexdbl+hugehi+onb", 37116, -2},
    };
    checkCases(cases);
}
