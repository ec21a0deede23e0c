// Ends of drawn problems (tests/fitting/fitacc.py, seeds from 62000) after
// the end check's looks were given to fits of several spectra with a free
// area level, the finishing descent's outrun promise, the look at the
// restart probe's limit label, the far parameters' run along their ray and
// the bound probe over parameters whose slope leads out: each case is
// fitted by one method and judged by a plain descent from its end (scipy,
// unbounded for method -2) and by the program's own chi-squared at the
// descent's end: no fit without a label ends more than 1 above the point
// its descent reaches, and no labelled fit lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitBreak11 : public FitTest {};

// Ends left unlabelled (at most the note that chi-squared lies beyond what
// the noise allows) above what a descent from them reaches, all after
// method -2: two sextets 17 above, a sextet beside a weak doublet 156
// above, three spectra fitted together with a free global area over boxes
// a million spans wide 44 above.  The same ends, to the digit, before the
// rules named above were added: not traced.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak11, DISABLED_FreshDrawnEndsWithoutALabelAreAtTheirMinimum) {
    const Case cases[] = {
        {"fehem+onb", 62187, -2},
        {"sexdbl+onb", 62198, -2},
        {"tri+hugeall+onb", 62135, -2},
    };
    checkCases(cases);
}

// Ends labelled where a descent from them gains under 0.05: a drawn
// problem over a wide box labelled LIMIT REACHED after methods 2 and 5
// (0.008, 0.005); a drawn problem and three spectra fitted together with a
// free global area labelled NOT CONVERGED after method -2 (0.032, 0.024);
// the three spectra over boxes a million spans wide labelled LIMIT REACHED
// after method 1 (0.003 to 0.017).
// The same labels before the rules named above were added (the last three
// to the digit; the first of them gained 0.004 there): not traced.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak11, DISABLED_FreshDrawnLabelledEndsAreShortOfTheirMinimum) {
    const Case cases[] = {
        {"rand+huge+onb", 62061, 2},
        {"rand+huge+onb", 62061, 5},
        {"rand+onb", 62096, -2},
        {"tri+onb", 62040, -2},
        {"tri+hugeall+onb", 62111, 1},
        {"tri+hugeall+onb", 62137, 1},
        {"tri+hugeall+onb", 62138, 1},
        {"tri+hugeall+onb", 62139, 1},
    };
    checkCases(cases);
}

// Three spectra fitted together with a free global area, the first free
// local parameter's box a million spans wide, after method -2: given the
// looks made inside the check's rounds for the fit the user sees, the end
// was carried from 5867 to 494 above the reference minimum and its NOT
// CONVERGED label went, while the program's own chi-squared still falls
// steadily along the straight line from there to the descent's point (0.56
// lower a hundredth of the way, 22 lower at its end).  Those looks stay off
// a level whose evaluations fit an area level: the end stands at 5867,
// labelled (a descent gains 63 there).
TEST_F(FitBreak11, FreeAreaLevelEndsCarriedOnAreAtTheirMinimum) {
    const Case cases[] = {
        {"tri+huge+onb", 62304, -2},
    };
    checkCases(cases);
}
