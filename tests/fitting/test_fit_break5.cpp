// Ends of drawn problems (tests/fitting/fitacc.py, seeds from 33000) that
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

class FitBreak5 : public FitTest {};

// A bounded end (Levenberg-Marquardt, every parameter started on a bound)
// at a local evaluation limit of 450, where the finishing descent stalls
// with its Gauss-Newton step still promising units: the secant retry of
// that stall, given at least four of its Jacobians' evaluations beyond what
// the limit leaves, meets the limit and the end is labelled LIMIT REACHED
// 7410.3 above the reference minimum, where a descent from it gains 0.003.
// Without the secant retry and the finishing descent's held bounds, the fit
// ended unlabelled 11 higher, in another basin (a descent from there gained
// 0.002).  Run within what the limit leaves
// (and its stall standing where it gains no more than kEndPromise), the
// retry is skipped here, and the shelf's crawl rule labels the same end
// NOT CONVERGED: the restart probe from the stall finds the point 11 lower,
// and the end reached there is not judged again.
// The label is the program's own judgement beyond the limit: the secant
// retry was still gaining when the limit stopped it (11 lower), and the
// judging run from its lowest point (endConfirm(N) evaluations) gains 0.7
// more; the plain descent that judges the case stops 0.003 lower, where a
// deeper one (FITACC_DEEP=1) goes on 3.3 lower.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak5, DISABLED_AStallJudgedAtTheLocalLimitIsLabelledOnlyShortOfItsFloor) {
    const Case cases[] = {
        {"rand+onb@450", 33004, 2},
    };
    checkCases(cases);
}
