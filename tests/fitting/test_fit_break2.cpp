// Fits end at a minimum or say so, on drawn problems altered where the
// machinery of the end check has seams (tests/fitting/fitacc.py, case
// "rand" with alterations): a free global parameter, so that the global
// level runs a whole local fit at every evaluation (glob), starts on a bound
// (onb), a bound a million spans wide (huge), evaluation limits on each
// level.  Each fit is judged by a plain descent from its end (scipy, bounded
// like the method) and by the program's own chi-squared there: no fit
// without a label ends more than 1 above the point its descent reaches, no
// labelled fit lies within 0.05 of it, and the chi-squared the title reports
// is that of the parameters handed back.
#include <cmath>
#include <string>
#include <vector>

#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitBreak2 : public FitTest {};

TEST_F(FitBreak2, AnInnerLevelOfANestedFitEndsAtItsMinimumOrSaysSo) {
    // A free global parameter the model does not use: the end check runs on
    // the global level, where a descent finds nothing to gain, and the local
    // level's own convergence rule (which fires units short of the minimum
    // in a correlated valley; the check mends that for a fit without a
    // global level) goes unjudged.  The same drawn problems without the
    // global parameter end at their minimum.
    const Case cases[] = {
        {"rand+glob", 3000, 2},  // 9.25 above, no label (rand 3000: 0.0025)
        {"rand+glob", 3009, 1},  // 2.36 above (rand 3009 below 0.01)
        {"rand+glob", 3020, 2},  // 16.1 above
        {"rand+glob", 3035, 2},  // 37.2 above
        {"rand+glob", 3041, 1},  // 14.6 above
        // the global level's limit 100, the local level's 25
        {"rand+glob100@25", 3024, 2},  // 627.6 above
    };
    checkCases(cases, true);
}

TEST_F(FitBreak2, AFitInABoxAMillionSpansWideEndsAtAMinimumOrSaysSo) {
    // A centre free between bounds two million mm/s apart: the bounded
    // minimiser sent it thousands of mm/s off the spectrum, where the site
    // no longer counts, and stopped while the other parameters still
    // descended.
    const Case cases[] = {
        {"rand+huge", 3103, 3},  // 1.74 of its own chi-squared above, no label
    };
    checkCases(cases, false);
}

TEST_F(FitBreak2, UnboundedFitsEndingFarOutsideTheirBoundsEndAtAMinimumOrSaySo) {
    // Method -2, which keeps no bounds, started with every parameter on a
    // bound, ends far outside them, thousands above the minimum.  On the
    // tree this test came with, both ended unlabelled where a descent in
    // the end check's box gains units: the check's runs stopped on the
    // library's relative function test, which at a chi-squared of 15000 to
    // 65000 lets a promise of 0.4 to 1.6 units pass for a minimum.
    const Case cases[] = {
        {"rand+onb", 3101, -2},  // 3.22 above
        {"rand+onb", 3103, -2},  // 1.73 above
    };
    checkCases(cases, true);
}

// The end lies 35.41 above the reference minimum, unlabelled, where a
// descent from it gains 0.0059: another basin, not a short end.
TEST_F(FitBreak2, AnUnboundedLevelJudgedAtItsLimitEndsAtAMinimumOrSaysSo) {
    // Method -2 behind a global level with limits on both levels, the local
    // level's whole limit used, its end a negative width outside its
    // bounds: only the Gauss-Newton promise judges that end (0.06) and a
    // later judging run of 22 evaluations gains 0.0002, where a descent
    // gains 5.45: no label.  The restart from inside the bounds, made
    // beyond the limit, ends 7 lower, but at a limit it cannot tell a way
    // down from the end from another basin (rand+glob100@25 6: a site's
    // parameters millions of spans off, the restart 547 lower, a descent
    // from the end 0.03), so it does not judge there.  (It ends 0.006 above
    // what a descent reaches, unlabelled, on 117885b and with the end
    // check's finishing descent alike.)
    const Case cases[] = {
        {"rand+glob100@25", 3022, -2},  // was 5.45 above what its descent reaches
    };
    checkCases(cases, false);
}
