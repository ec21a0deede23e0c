// Ends of drawn problems (tests/fitting/fitacc.py, seeds from 29000) that
// the end check's later rules moved: each case is fitted by one method and
// judged by a plain descent from its end (scipy, bounded like the method)
// and by the program's own chi-squared at the descent's end: no fit without
// a label ends more than 1 above the point its descent reaches, and no
// labelled fit lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitBreak4 : public FitTest {};

// A nested fit whose local level stands at a misfit, the screen and the
// negative-curvature probe taking every direction there (outside a narrow
// valley): the level above ends at the lower point they lead to, and a
// label there says the end is short of a minimum that a descent from it
// does not find.  Two sites behind a global parameter the model does not
// use, every parameter started on a bound, Levenberg-Marquardt: labelled
// NOT CONVERGED 23649.5 above the reference minimum, where a descent from
// the end gains 0.03 (with the screen over its few sloppy directions the
// end stood unlabelled 1.1 higher, in another basin): the local limit ran
// out inside the trial of the step there, and the end was labelled short.
// Taken for a limit there (judged beyond it, judgeLimitEnd), the label goes,
// but a method -2 end on a shelf, 358 above what a descent reaches, was then
// judged at its minimum (FitScaledEnds, draw 140).
// With FITACC_DEEP=1 the descent from the end gains 0.157, beyond 0.05:
// the label is borne out by a deeper descent than the one that judges.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak4, DISABLED_ANestedFitCarriedToItsFloorByTheLocalScreenCarriesNoLabel) {
    const Case cases[] = {
        {"rand+glob+onb", 29664, 5},
    };
    checkCases(cases);
}
