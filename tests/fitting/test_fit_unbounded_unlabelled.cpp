// Ends of drawn problems (tests/fitting/fitacc.py) after method -2 (no
// bounds) left without a label where a plain descent from them, in a box a
// hundred times the bounds' span on either side, goes more than a unit
// lower in the program's own chi-squared: each case is fitted by method -2
// and judged by that descent: no fit without a label ends more than 1 above
// the point its descent reaches, and no labelled fit lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitUnboundedUnlabelled : public FitTest {};

// Ends that fit the data to within 1.5 per residual (no misfit) while the
// finishing descent from them still goes down: two doublets whose lines
// lie far off the data (centres at 165 and -300 on a box of two) stood
// 2.35 above what a descent reaches, whose first Gauss-Newton step gains
// 1.26.
TEST_F(FitUnboundedUnlabelled, EndsBelowAMisfitGoOnFromTheirEnd) {
    const Case cases[] = {
        {"rand+huge+onb", 66602, -2},
    };
    checkCases(cases);
}

// Ends in a flat, curved valley: the full Hessian is positive there, its
// flattest direction a tenth to a half of what J'J says, and a descent's
// steps gain about 1e-5 each (far under the single-precision chi-squared's
// rounding) for several hundred evaluations before chi-squared falls by
// 1.19 (two doublets at a misfit, 1426.74) and by 3.76 (three doublets
// fitting a quadrupole distribution, a width run to 0).  The look from
// the end (finishing descent, then its crawl at a tolerance of 2e-4)
// stands at once; a descent started a few hundredths along the flattest
// direction of the full Hessian reaches the floor within a few tens of
// evaluations on the first, not on the second.  The first now ends at its
// floor (the look along the flattest direction, FitCurvedValleys); the
// second still stands: the runs from that direction's points gain 0.009.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitUnboundedUnlabelled, DISABLED_FlatCurvedValleysStandUnlabelled) {
    const Case cases[] = {
        {"rand+onb", 68000, -2},
        {"qsd3+onb", 66610, -2},
    };
    checkCases(cases);
}
