// Ends of drawn problems (tests/fitting/fitacc.py) after method -2 (no
// bounds) in a flat or narrow curved valley: the finishing descent from the
// end and its crawl stand at once, while a plain descent from the end (in a
// box a hundred times the bounds' span on either side) goes more than a
// unit lower in the program's own chi-squared.  Each case is fitted by
// method -2 and judged by that descent: no fit without a label ends more
// than 1 above the point its descent reaches, and no labelled fit lies
// within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"

using drawn::Case;
using drawn::checkCases;

class FitCurvedValleys : public FitTest {};

// Two doublets at a misfit (1426.74, 1.19 above their floor) and two
// doublets far off the data (2415.36, 4.0 above): the full Hessian is
// positive, its flattest direction a fifth of what J'J says, a descent's
// steps gain about 1e-5 each.  A run started along that direction finds the
// fall.  A hematite sextet with its doublet (13636.2, 4.8 above what a
// descent reaches): a narrow valley along a combination of parameters, each
// alone rising at a step of 1e-4; the full Hessian's screen finds points
// twenty lower in each of three rounds, so the fall goes on beyond the look
// and the end is labelled.
TEST_F(FitCurvedValleys, UnboundedEndsGoOnAlongTheFullHessiansFlattestDirection) {
    const Case cases[] = {
        {"rand+onb", 68000, -2},
        {"rand+huge+onb", 70028, -2},
        {"fehem+onb", 69001, -2},
    };
    checkCases(cases);
}

// Three doublets fitting a quadrupole distribution (489.14, 3.76 above,
// a width run to 0 on the way) and two doublets whose splittings ran to
// 0.0003 and -1.41 (931.44, 43 above): the runs from points along the full
// Hessian's flattest direction (half, two and eight of its steps, both
// ways) gain 0.009 and nothing; the descent needs a hundred or more
// evaluations of gains under the single-precision rounding before it falls.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitCurvedValleys, DISABLED_UnboundedEndsWhoseValleyFallsOnlyAfterALongCrawl) {
    const Case cases[] = {
        {"qsd3+onb", 66610, -2},
        {"rand+huge+onb", 69412, -2},
    };
    checkCases(cases);
}
