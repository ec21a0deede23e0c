// Ends of the bounded methods (1, 2, 3, 5) over boxes up to a million
// spans wide, free parameters started on their bounds, standing unlabelled
// where a plain bounded descent from the end still gains more than a unit:
// drawn problems of tests/fitting/fitacc.py, each fitted by one method and
// judged by a descent from its end (drawn_ends.h).
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

class FitWideBoxFloors : public FitTest {};

// Three spectra, two doublets and a free area level, every local box a
// million spans wide: the end stands 12400 above the reference minimum in
// a valley narrow across two parameters moved together (one step of 0.007
// alone costs 7), along which a descent falls 8.  Each evaluation of the
// level fits the area level, and where each inner fit started from
// wherever the last difference point left it, its end differed by tenths
// at one point: the finishing descent's Jacobian measured that scatter and
// its batches stalled.  With every evaluation of a batch starting the inner
// level from the same values, a batch follows the valley to its floor and
// the end is labelled.
TEST_F(FitWideBoxFloors, EndsBehindAFreeAreaLevelAreJudgedWithTheInnerFitsStartedAlike) {
    const drawn::Case cases[] = {
        {"tri+hugeall+onb", 67505, 2},
    };
    drawn::checkCases(cases);
}

// The same scatter makes a label where there is no way down: at another
// such end, whose descent gains 0.0007, the look's batches that start each
// inner fit where the last one ended find a value more than 0.2 lower and
// the end is labelled NOT CONVERGED at its floor.  Those batches stay
// after the ones that start the inner fits alike: lines a million off the
// data (FitFar67) are carried down only by them, the inner fit held to
// its limit going on from one evaluation to the next.  Not mended.
TEST_F(FitWideBoxFloors, DISABLED_AnEndAtItsFloorBehindAFreeAreaLevelIsNotLabelledByTheInnerFitsScatter) {
    const drawn::Case cases[] = {
        {"tri+hugeall+onb", 69200, 2},
    };
    drawn::checkCases(cases);
}

// Ends traced but not mended.  rand+hugeall+onb 66609 (methods 2, 3 and 5
// end at the same point, 21590 above the reference minimum): two sextets
// whose line-area ratios lie on and near their bounds a million out; the
// descent gains 2.1 by taking one ratio from its lower bound (-2e6) to
// 1.9e6 and another from its upper bound to 4e4, across the whole box,
// while chi-squared rises on the straight way there; the end check's
// looks (and the finishing descent from the end) gain nothing.
// rand+hugehi+onb 67509 (1): four doublets at their floor to the program's
// precision (the finishing descent's Gauss-Newton step promises 0.003 to
// 0.02, its steps gain thousandths); a descent in double precision crawls
// 0.008, 0.006, 0.004 per step along the flattest direction (curvature
// 0.004 of the unit) before the valley bends down, and ends 1.04 lower.
TEST_F(FitWideBoxFloors, DISABLED_EndsWhoseDescentCrossesTheBoxOrCrawlsBelowTheSumsRounding) {
    const drawn::Case cases[] = {
        {"rand+hugeall+onb", 66609, 2},
        {"rand+hugeall+onb", 66609, 3},
        {"rand+hugeall+onb", 66609, 5},
        {"rand+hugehi+onb", 67509, 1},
    };
    drawn::checkCases(cases);
}
