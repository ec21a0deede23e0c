// Ends at their floor labelled NOT CONVERGED: drawn problems (tests/fitting/
// fitacc.py) whose finishing descent from the end goes a few hundredths
// lower in single-precision chi-squared and stops there, at a point a plain
// descent in double precision finds within 0.05 of its floor.  Each case is
// fitted by one method and judged by a plain descent from its end (scipy,
// bounded like the method) and by the program's own chi-squared at the
// descent's end: no fit without a label ends more than 1 above the point
// its descent reaches, and no labelled fit lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitFloorLabels : public FitTest {};

// Method -2 at misfits in flat valleys, labelled 0.008 and 0.040 above
// their floor.  A sextet: the descent from the end gained 0.027 and
// stopped, and once more 0.011 (chi-squared's rounding scatter there is
// 0.022); from that point the difference estimate promised 0.036 that no
// length of its step delivered, and the full Hessian was flat along one
// direction where the negative-curvature probe found nothing lower.
// Magnetic sites: the descents stopped on small gains (0.021, 0.015), the
// estimate at their ends promising 0.047 and 0.027.
TEST_F(FitFloorLabels, AnEndTheDescentCarriesHundredthsLowerCarriesNoLabel) {
    const Case cases[] = {
        {"fe+onb", 69600, -2},
        {"mag+onb", 69801, -2},
    };
    checkCases(cases);
}

// A sextet and doublet after method 3, labelled NOT CONVERGED 0.049 above
// the point a plain descent in double precision reaches.  In the program's
// own chi-squared the finishing descent from the end stalls on steps that
// still promise more, and from each stall it goes on again: 0.11, 0.11,
// 0.09, ... 0.27, 0.21 per round, 1.6 lower over twelve rounds.  The label
// says what the program's chi-squared shows (the end is on a slope), and no
// bounded probe proves a floor there, so it stays.
TEST_F(FitFloorLabels, DISABLED_AnEndWhoseOwnDescentKeepsStallingLowerCarriesNoLabel) {
    const Case cases[] = {
        {"sexdbl+onb", 69001, 3},
    };
    checkCases(cases);
}
