// Ends of drawn problems (tests/fitting/fitacc.py, seeds from 40000) whose
// path the finishing descent's Gauss-Newton step at a stall, the saddle
// screen at the finishing descent's point, the carried misfit crawl, the
// last finishing turn and the limit's own estimate changed: each case is
// fitted by one method and judged by a plain descent from its end (scipy,
// unbounded for method -2) and by the program's own chi-squared at the
// descent's end: no fit without a label ends more than 1 above the point
// its descent reaches, and no labelled fit lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitBreak7 : public FitTest {};

// A line over a global area after method -2.  An inner (local) fit's
// finishing descent stalls where its Gauss-Newton step promises 0.87; the
// step tried along it at 1, 1/2, 1/4 and 1/8 of its length gains nothing,
// but its evaluations move the nested fit's course.  The global level then
// meets its limit with 2 evaluations left, and its descent beyond the limit
// (each evaluation a whole local fit) reaches a point 117.9 lower in the
// program's own chi-squared, near the reference minimum, in another basin:
// the end is labelled LIMIT REACHED where a plain descent from it gains
// 0.037 (117.92 above the reference minimum).  Without the tries along the
// Gauss-Newton step the fit ends unlabelled at the same point (another
// basin, a descent gaining 0.04).  The label is the rule that a lower basin
// the check reaches beyond a limit labels the end, met here on a new path.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak7, DISABLED_ANestedEndALowerBasinBeyondTheLimitLabelsIsShortOfItsFloor) {
    const Case cases[] = {
        {"rand+glob+onb", 40000, -2},
    };
    checkCases(cases);
}

// A doublet of sextets after method -2 ending at a saddle: the last line
// width at 0.053 and a line-area ratio at -0.29, where the Hessian of
// chi-squared has an eigenvalue of -1.9 along a way that bends through both.
// The saddle screen at the finishing descent's point finds that direction
// and moves the width to 0.057 (0.0001 lower); along the width alone
// chi-squared rises beyond 0.06, and the check stands there unlabelled.  A
// descent from it goes on along the curved way (the ratio to 0.015, the
// width to 1.35) 4.78 lower in the program's own chi-squared too.  The end
// before the screen (41.007 above the reference minimum) is the same
// saddle: a descent from it with the width 0.002 higher gains the same 4.78.
// The finishing descent, gone on with chi-squared's rounding scatter for its
// tolerance where its last step promised between that and kEndGain, now
// leads it 2.9 lower, into another basin where a descent gains 0.005.
TEST_F(FitBreak7, AnEndTheSaddleScreenMovesAlongTheWidthAloneIsAtItsMinimumOrSaysSo) {
    const Case cases[] = {
        {"sexdbl+onb", 40101, -2},
    };
    checkCases(cases);
}

// A triplet fitted by method 5 whose misfit judging runs still gain: the
// finishing descent carries it 2.8 lower and the check goes on from there,
// where the runs gain more than kEndPromise again and the descent stands at
// once.  That label went because a finishing descent had run before, not
// because the runs gained little: the end stood unlabelled 36528 above the
// reference minimum where a descent from it reaches 4077.  It is labelled
// NOT CONVERGED there now.
TEST_F(FitBreak7, AMisfitCrawlGoneOnFromAFinishingDescentKeepsItsLabelUnlessSlight) {
    const Case cases[] = {
        {"tri+onb", 40209, 5},
    };
    checkCases(cases);
}

// A doublet of sextets after method -2: the shelf's probe point lay within
// the rounding scatter of chi-squared's sum, so the end was not labelled
// there (it was, 0.003 above what a descent reaches); the check goes on from
// the finishing descent's point 113 lower, where the finishing descent
// stalls (its Gauss-Newton step promising more than kEndPromise) within
// kEndPromise of where it started, and the end stands unlabelled 32846
// above the reference minimum where a descent from it gains 56.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak7, DISABLED_AMethodM2EndGoneOnFromAShelfWithinTheSumsScatterIsAtItsMinimumOrSaysSo) {
    const Case cases[] = {
        {"sexdbl+onb", 40208, -2},
    };
    checkCases(cases);
}
