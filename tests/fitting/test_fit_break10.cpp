// Ends of drawn problems (tests/fitting/fitacc.py, seeds from 58000) after
// the end check's far-ratio rays, the crawl rule for judging runs still
// gaining in the fit the user sees, and the limit's crawl batches: each case
// is fitted by one method and judged by a plain descent from its end (scipy,
// unbounded for method -2) and by the program's own chi-squared at the
// descent's end: no fit without a label ends more than 1 above the point its
// descent reaches, and no labelled fit lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitBreak10 : public FitTest {};

// Ends left unlabelled (at most the note that chi-squared lies beyond what
// the noise allows) above what a descent from them reaches: a sextet pair
// over boxes open on the high side after method 1, 87 and 96 above; a
// sextet pair after method 2, 1.3 above; a drawn problem over wide boxes
// after method 3, 1.9 above; a doublet with a quadrupole splitting at 0
// after method -2, 7.2 above.  The same ends, to the digit, before the far
// rays and the crawl rule were added.  The sextets beside a doublet
// (58100, 58203) stand with the sextet's strongest line on a channel
// boundary (389.99999 channels) at a misfit of 42000: chi-squared has a
// kink there; along the straight line to the descent's point it rises by
// 6 and 12 before it falls 87 and 96, and no point at 1e-4 or 1e-3 of the
// spans in 150 random directions, in the box, lies more than 0.03 lower;
// the descent's first step (the field moved by 0.005) leaps over the
// rise.  Local minima of the program's own chi-squared at the scale of a
// descent's steps.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak10, DISABLED_FreshDrawnEndsWithoutALabelAreAtTheirMinimum) {
    const Case cases[] = {
        {"sexdbl+hugehi+onb", 58100, 1},
        {"sexdbl+hugehi+onb", 58203, 1},
        {"sexdbl+onb", 58106, 2},
        {"rand+huge+onb", 58102, 3},
        {"dq0+onb", 58107, -2},
    };
    checkCases(cases);
}

// Ends labelled where a descent from them gains under 0.05: sextet pairs
// labelled NOT CONVERGED after methods -2 and 3 (0.016 to 0.035), far
// line-area ratios after method -2 (0.022; 0.029 before the far rays), a
// distribution of fields under a local limit of 200 and a drawn problem
// over boxes open on the high side labelled LIMIT REACHED (0.0007 to
// 0.032).  The same labels before the far rays and the crawl rule were
// added: not traced.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak10, DISABLED_FreshDrawnLabelledEndsAreShortOfTheirMinimum) {
    const Case cases[] = {
        {"sexdbl+onb", 58104, -2},
        {"sexdbl+onb", 58200, -2},
        {"sexdbl+onb", 58107, 3},
        {"far+onb", 58106, -2},
        {"fdist+onb@200", 58003, -2},
        {"fdist+onb@200", 58204, 2},
        {"rand+hugehi+onb", 58202, -2},
    };
    checkCases(cases);
}
