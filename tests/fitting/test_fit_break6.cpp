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

// Ends after method -2 that the far parameters moved alone towards 0
// (unfeltProbe, now after every method) take off a far shelf to a lower
// end, where an older rule labels them NOT CONVERGED though a descent from
// them gains 0.005 to 0.012:
// - a doublet of sextets with high boxes, 51651 above the reference
//   minimum on the shelf, brought to the minimum itself (0.39 below the
//   reference's end): the undelivered promise's label after a restart; the
//   finishing descent's relook gains 0.016 and stalls at a damping of 16,
//   below kStallDamping, so the label stays;
// - the same family, 46538 on the shelf, brought to 14190: the point the
//   descent went on to after its far restarts is judged (floorStands) and
//   not found at its floor;
// - a line with huge boxes, 811 on the shelf, brought to 551: the crawl
//   off a shelf (every restart found a lower end), the finishing descent
//   gaining 0.017 and stalling at a damping of 16.
// Without the far moves after method -2 each ends on its shelf, in another
// basin, labelled only by the noise note (a descent gains 0.01 to 0.06).
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak6, DISABLED_EndsTheFarMovesBringLowerAfterMethodM2AreLabelledOnlyShortOfTheirFloor) {
    const Case cases[] = {
        {"sexdbl+hugehi+onb", 37116, -2},
        {"sexdbl+hugehi+onb", 37398, -2},
        {"rand+huge+onb", 37317, -2},
    };
    checkCases(cases);
}
