// LIMIT REACHED on inner levels judged at the best point of the level above:
// drawn problems (tests/fitting/fitacc.py) whose inner level (a free area
// level under two spectra, a local level under a global one), judged at
// the outer level's best point, found a point lower than its result at its
// limit and labelled the fit while the lower point was put back.  The label
// stood where a descent from the reported end gains 0.0009 to 0.03.  The
// lower point is now the inner result: the outer level goes on from it and
// judges its inner level again there.  Every case is fitted by one method
// and judged by a plain descent from its end (scipy, bounded like the
// method) and by the program's own chi-squared at the descent's end: no fit
// without a label ends more than 1 above the point its descent reaches, and
// no labelled fit lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitInnerLimitLower : public FitTest {};

// Two spectra with a free area level after method 1 on boxes a million
// wide: the area level's Gauss-Newton step, judged at the local level's
// best point with its 10 evaluations spent, went 2.3 lower in the area
// alone and labelled the fit; the local level's best stayed 2.3 above it
// (66813: labelled 0.006 above its floor, now 9.9 lower at another).
// Local levels held to 100 evaluations under a global area, judged at the
// global best point after methods -2 and 1: the restart probe's run fell
// 7.9 to 14386 lower and labelled the fit, put back, where a descent from
// the end gains 0.015 to 0.03.  Each now ends lower: the area level 2.7
// lower with no label at its floor, 59204 159 lower with no label, 50301
// 14386 and 50304 22 lower, labelled there where a descent from the new
// end still goes 7600 and 411 lower.
TEST_F(FitInnerLimitLower, AnInnerLevelsLowerPointAtItsLimitIsTheInnerResult) {
    const Case cases[] = {
        {"rand+hugeall+onb", 63017, 1},
        {"rand+hugeall+onb", 66813, 1},
        {"rand+glob+onb@100", 59204, -2},
        {"rand+glob+onb@100", 50301, 1},
        {"rand+glob+onb@100", 50304, -2},
    };
    checkCases(cases);
}

// Still fails: two spectra with a free area level on a box a million spans
// wide after method 1.  Each judgement of the area level at the local
// level's best point goes lower (7.3, 5.3, 3.3, 1.3 per round) and the
// local level's check stands at each new point; the rounds (kJudgeRounds)
// run out with the last lower point taken and not judged again, labelled
// 0.03 above its floor (17 short and labelled before the lower points were
// taken).
TEST_F(FitInnerLimitLower, DISABLED_AnAreaLevelCrawlingDownOverTheJudgingRoundsEndsAtItsFloorUnlabelled) {
    const Case cases[] = {
        {"rand+huge+onb", 66813, 1},
    };
    checkCases(cases);
}
