// Ends of drawn problems (tests/fitting/fitacc.py) after the bounded
// methods, started with free parameters on their bounds, some boxes a
// million spans wide: each case is fitted by one method and judged by a
// plain descent from its end (scipy, bounded like the method) and by the
// program's own chi-squared at the descent's end: no fit without a label
// ends more than 1 above the point its descent reaches, and no labelled fit
// lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitHugeBoxEnds : public FitTest {};

// Two line-area ratios left at 956 and -4929 in boxes a million spans wide
// (every bound wide), felt only in proportion, below the mark where a
// parameter counts as far: the runs and the finishing descent stood there
// (its damped steps all failed, its Gauss-Newton step promising 30), 68
// above what a descent reaches, unlabelled; moved together towards 0 the
// two come back to the data.  Three quadrupole doublets stood on a
// shoulder whose fine descent gained 0.053 over its sixteen Jacobians and
// whose chi-squared falls by 5.2 further on, unlabelled.
TEST_F(FitHugeBoxEnds, UnlabelledEndsOfBoundedMethodsAreCarriedToTheirFloor) {
    const Case cases[] = {
        {"rand+hugeall+onb", 60104, 2},
        {"rand+hugeall+onb", 60104, 3},
        {"rand+hugeall+onb", 60104, 5},
        {"qsd3+onb", 61106, 5},
    };
    checkCases(cases);
}

// A width a hair (0.0002) above its lower bound, its Gauss-Newton step
// leading out of the box, beside a line-area ratio along which chi-squared
// falls slowly and then by tens (a box a million spans wide; the descent
// gains 0.007, 0.007, 0.010, 0.018, 0.047, then tenths and units, 40 in
// all): the rounds went on from the unfelt probe's lower point, ran out,
// and the judging run stood in a valley of 0.028; the finishing descent's
// step, put into the box, promised less than nothing.  Left unlabelled 40
// above what a descent reaches.
TEST_F(FitHugeBoxEnds, AJudgingStandInANarrowValleyAfterTheUnfeltProbeIsRestarted) {
    const Case cases[] = {
        {"rand+huge+onb", 61102, 2},
    };
    checkCases(cases);
}
