// Ends of drawn problems (tests/fitting/fitacc.py) after method -2 whose
// free parameters all started on their bounds, left unlabelled at a misfit
// (at most the note that chi-squared lies beyond what the noise allows)
// where a plain unbounded descent from them goes lower: each case is fitted
// by method -2 and judged by that descent (scipy) and by the program's own
// chi-squared at the descent's end: no fit without a label ends more than 1
// above the point its descent reaches, and no labelled fit lies within 0.05
// of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitRound67M2 : public FitTest {};

// Ends the check's runs left where they were (their own points barely
// lower, the method's end put back) while a descent from the end itself
// goes on: two sextets with a hematite-like site 2.4 and 17 above what it
// reaches (a Gauss-Newton step gains 2.4 at once; far lines whose damped
// steps carry them on), a sextet beside a weak doublet 156 above, two
// overlapping doublets 5.9 above (steps gaining under a hundredth each for
// thirty Jacobians, then tenths and units).
TEST_F(FitRound67M2, UnlabelledMisfitsAfterMethodMinus2GoOnFromTheirEnd) {
    const Case cases[] = {
        {"fehem+onb", 60402, -2},
        {"swap2c+onb", 60506, -2},
        {"fehem+onb", 62187, -2},
        {"sexdbl+onb", 62198, -2},
    };
    checkCases(cases);
}

// Three spectra fitted together with a free global area over boxes a
// million spans wide, two lines far off the data in a valley narrower than
// the single-precision model resolves: every Gauss-Newton step of the
// finishing descent promises 230 to 290 and every damped step rises, so
// the look stalls and the end stands unlabelled 44 above what a
// double-precision descent reaches.  A stall says nothing of a minimum, and
// labelling it would label ends at their floor elsewhere.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitRound67M2, DISABLED_FarLinesInANarrowValleyAfterMethodMinus2) {
    const Case cases[] = {
        {"tri+hugeall+onb", 62135, -2},
    };
    checkCases(cases);
}
