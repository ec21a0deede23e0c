// Ends of drawn problems (tests/fitting/fitacc.py) after the bounded
// methods (1, 2, 3, 5) that the end check returns with no label while a
// plain descent from the end, bounded like the method, goes more than a
// unit lower in the program's own chi-squared.  Each case is fitted by its
// method and judged by that descent: no fit without a label ends more than
// 1 above the point its descent reaches, and no labelled fit lies within
// 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"

using drawn::Case;
using drawn::checkCases;

class FitBoundedStands : public FitTest {};

// Three doublets fitting a quadrupole distribution, started on their
// bounds (517.83 in the program's chi-squared, 9.2 above what a descent
// reaches; methods 2 and 5), a broad doublet (width 104) beside two others
// over boxes a million spans wide (652.89, 188 above; method 1), and four
// doublets whose boxes reach a million spans above the data (878.14, 1.04
// above; method 1).  A descent's
// first steps gain under a thousandth each, under single-precision
// chi-squared's rounding, for tens of steps before chi-squared falls; the
// end check's runs, probes and the finishing descent stood there.  Runs
// from points along the full Hessian's flattest direction find the fall.
TEST_F(FitBoundedStands, FlatValleyEndsOfTheBoundedMethodsGoOnOrSaySo) {
    const Case cases[] = {
        {"qsd3+onb", 71008, 2},
        {"qsd3+onb", 71008, 5},
        {"rand+hugeall+onb", 71201, 1},
        {"rand+hugehi+onb", 67509, 1},
    };
    checkCases(cases);
}

// Lines a million units off the data, every box a million spans wide,
// every parameter started on a bound: two sextets whose far parameters
// (1.0e6 and 1.65e6) are felt only together with the near ones (moved alone
// towards 0, chi-squared stays at 10519.807 down to 0.02; a descent's steps
// take them across the box for a stretch gaining hundredths, then 364 lower;
// methods 2, 3, 5), two sextets of the same family on another seed (2.1
// above), and three spectra with a free area level whose doublet centre at
// 951022 a descent carries to -5074 together with its splitting (7155
// lower in the program's chi-squared; method 2; the batches of the
// misfit's floor look behind the area level gain nothing).  The ends lie at a misfit (14 to
// 43 per residual), where the looks from the end are not made, and the far
// moves find nothing lower.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBoundedStands, DISABLED_FarEndsFeltOnlyTogetherGoOnOrSaySo) {
    const Case cases[] = {
        {"rand+hugeall+onb", 71008, 2},
        {"rand+hugeall+onb", 71008, 3},
        {"rand+hugeall+onb", 71008, 5},
        {"rand+hugeall+onb", 66609, 2},
        {"tri+hugeall+onb", 72308, 2},
    };
    checkCases(cases);
}
