// LIMIT REACHED on the area level judged at the best point of the local
// level: drawn problems (tests/fitting/fitacc.py) of two spectra with a free
// area level whose area level, judged at the local level's best point,
// found a point lower than its result at its limit and labelled the fit
// while the lower point was put back.  The label stood where a descent from
// the reported end gains 0.0009 to 0.006.  The lower point is now the area
// level's result: the local level goes on from it and judges its area level
// again there.  Every case is fitted by one method and judged by a plain
// descent from its end (scipy, bounded like the method) and by the
// program's own chi-squared at the descent's end: no fit without a label
// ends more than 1 above the point its descent reaches, and no labelled fit
// lies within 0.05 of it.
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
// (66813: labelled 0.006 above its floor).  It now ends 9.9 lower,
// unlabelled at its floor (63017: FitLabelsFloor.AnAreaLevelsLimitLabelsNoEndAtItsFloor).
TEST_F(FitInnerLimitLower, AnAreaLevelsLowerPointAtItsLimitIsTheInnerResult) {
    const Case cases[] = {
        {"rand+hugeall+onb", 66813, 1},
    };
    checkCases(cases);
}

// Fits with a free area level after method 1 (two spectra on a box a
// million spans wide; two doublets; three spectra): each judgement of the
// area level at the local level's best point goes lower (7.3, 5.3, 3.3, 1.3
// per round) and the local level's check stands at each new point.  With
// four judging rounds the last lower point was taken and not judged again,
// labelled LIMIT REACHED 0.001-0.05 above its floor (17 short and labelled
// before the lower points were taken); the rounds now go on while they
// gain.
TEST_F(FitInnerLimitLower, AnAreaLevelCrawlingDownOverTheJudgingRoundsEndsAtItsFloorUnlabelled) {
    const Case cases[] = {
        {"dbl2+onb", 67501, 1},
        {"dbl2+onb", 68004, 1},
        {"rand+huge+onb", 66813, 1},
        {"tri+huge+onb", 67501, 1},
    };
    checkCases(cases, true);
}
