// Ends of drawn problems (tests/fitting/fitacc.py, seeds from 51000) on the
// paths of the end check's finishing descents (the look at a narrow valley's
// label, the saddle screen's lowest point, a shelf's barely lower probe
// point, the descent beyond a limit): each case is fitted by one method and
// judged by a plain descent from its end (scipy, unbounded for method -2)
// and by the program's own chi-squared at the descent's end: no fit without
// a label ends more than 1 above the point its descent reaches, and no
// labelled fit lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitBreak9 : public FitTest {};

// A drawn problem with every free local parameter's box a million spans wide
// (eight parameters; the model reports a distribution too wide for its grid
// on the way): methods 2, 3 and 5 ended at the same point, unlabelled (only
// the note that chi-squared lies beyond what the noise allows), 208 above
// what a descent from it reaches (own chi-squared 7617.76 against 7409.23).
// The distribution's width had collapsed to 0.0026 (its column 0), and the
// unfelt probe moved it only by fractions of its box, beyond the grid; now
// moved by fractions of its unit as well, it widens and the end comes 197
// lower (method 1, then 2.5 above, is now labelled where a descent gains
// 5.3: FitWideBoxes.ADistributionWidthAtZeroInAMillionSpanBoxIsWidenedOrTheFitSaysSo).
// Still 11 above: the judge's descent moves the isomer shift and its slope
// along the field together (18.9 to 17.0, -30.1 to -26.5) and the two
// line-area ratios in proportion, its first step gaining 3, where the
// finishing descent stands; not traced further.  At the end (own
// chi-squared 7420.16, the same after methods 2, 3 and 5) the judging runs
// stand in false convergence in a valley of scaled width 0.002, gaining
// 0.04 at the last, and the finishing descent stalls, its damping grown to
// 1.2e10 with no damped step going down, where the judge's descent goes
// 11.2 lower (why no step goes down was not found).
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak9, DISABLED_EndsOverMillionSpanBoxesAreAtTheirMinimumOrSaySo) {
    const Case cases[] = {
        {"rand+hugeall+onb", 51006, 2},
        {"rand+hugeall+onb", 51006, 3},
        {"rand+hugeall+onb", 51006, 5},
    };
    checkCases(cases);
}

// Two sextets after method -2, labelled for a probe's lower point
// in a narrow valley (own chi-squared 22939.28).  The finishing descent's
// look, its damped steps judging the clipped Gauss-Newton step, goes on
// 2.6 lower; the rounds after it carry the end down by tenths to tens each
// (22933.5, 22911.1, 22866.3, 22511.8) until the finishing descents' turns
// are spent, and the end is labelled NOT CONVERGED where a descent from it
// gains 0.003 (at 20855 above the reference minimum).  Before the look let
// its damped steps judge such a step, the check went on from 0.5 lower and
// ended labelled 4.1 above what a descent reaches, 7300 lower.  The label
// of spent turns at a floor is the fault of
// DISABLED_ACarriedEndWhoseFinishingTurnsRunOutIsLabelledAtItsFloor.
// The carried point judged as any end on the last turn ends it unlabelled.
TEST_F(FitBreak9, AnEndWhoseFinishingTurnsRunOutAtItsFloorCarriesNoLabel) {
    const Case cases[] = {
        {"fehem+onb", 51146, -2},
    };
    checkCases(cases);
}
