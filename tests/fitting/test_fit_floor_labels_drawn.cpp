// Ends at their floor labelled NOT CONVERGED or LIMIT REACHED: drawn
// problems (tests/fitting/fitacc.py) whose finishing descent from the end
// stalls (its damped steps no longer go down while its Gauss-Newton step
// still promises more) having gained no more than chi-squared's rounding
// scatter, at a point a plain descent in double precision finds within 0.05
// of its floor.  Each case is fitted by one method and judged by a plain
// descent from its end (scipy, bounded like the method) and by the
// program's own chi-squared at the descent's end: no fit without a label
// ends more than 1 above the point its descent reaches, and no labelled fit
// lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitStalledFloorLabels : public FitTest {};

// Method -2 on a sextet, labelled NOT CONVERGED 0.008 and 0.027 above the
// floor a descent reaches: the descent from the end stalled at once
// (0.003 lower), or after rounds of a hundredth each, its step promising
// 18 and 2.3 that no length of it delivered; the full Hessian's probe
// around the stall found nothing lower than the rounding scatter.
TEST_F(FitStalledFloorLabels, AnEndWhoseDescentStallsAtTheScatterCarriesNoLabel) {
    const Case cases[] = {
        {"sex0+onb", 70002, -2},
        {"sex0+onb", 70020, -2},
    };
    checkCases(cases);
}

// Held to their limit, labelled LIMIT REACHED 1e-4 to 0.024 above the
// floor a descent from the end reaches.  After method -2 the descent from
// the end stalls within the scatter, a hundredth or two lower over its
// rounds; after methods 2 and 5 over a box a hundred spans wide it
// converges 0.001 lower at once while the estimate at its point promises
// 0.48 that no length of its step delivers.  Made at every limit's label,
// the floor proof from the end (with the bounded probe) takes these labels
// off, but it also took them off ends held to 40 evaluations 1.4 to 2.8
// above what a descent reaches (rand@40 61601 (-2), 71206 (3, 5)), where
// the finishing descent converges in a curved valley with its step
// promising 0.002 and the Hessian's screen finds nothing; no discriminator
// between the two was found, so these labels stay.
TEST_F(FitStalledFloorLabels, DISABLED_AnEndTheLimitStoppedAtItsFloorCarriesNoLabel) {
    const Case cases[] = {
        {"rand+onb", 70019, -2},
        {"rand+hugeall+onb", 70019, -2},
        {"rand+huge+onb", 71205, 2},
        {"rand+huge+onb", 71205, 5},
    };
    checkCases(cases);
}

// Labelled within 0.05 of the point a plain descent in double precision
// reaches, but not at a floor of the program's own chi-squared: around the
// stall of the descent from the end, the probe finds a point 1.0 lower
// (sexdbl+onb 70004), and the descent's rounds go on 1.8 lower
// (rand+hugeall+onb 70020, 1.9 for 70004); at those points the reference
// chi-squared is 1.8 and 1.9 lower too, so the plain descent stopped short
// and the label is true.
TEST_F(FitStalledFloorLabels, DISABLED_AnEndWhoseProbeGoesLowerCarriesNoLabel) {
    const Case cases[] = {
        {"sexdbl+onb", 70004, -2},
        {"rand+hugeall+onb", 70020, -2},
    };
    checkCases(cases);
}

// Nested fits (every evaluation of the outer level a fit of the inner
// levels), labelled within 0.05 of the plain descent's floor.  After
// method 2 (69003) the outer level's end check finds its minimum and the
// label is the inner level's, judged at the best point by its own check,
// which the proof from the end does not reach.  After method 5 (70227) the
// proof's descent stops on small gains, its promise unknown, which a nested
// fit's proof (made once, with no probes, for its cost) does not accept.
// After method 1 (70219, LIMIT REACHED) the proof's descent goes 10.9 lower
// in the program's chi-squared, and the reference is 10.9 lower there too:
// the label is true.
TEST_F(FitStalledFloorLabels, DISABLED_ANestedEndAtItsFloorCarriesNoLabel) {
    const Case cases[] = {
        {"tri+hugeall+onb", 69003, 2},
        {"tri+hugeall+onb", 70227, 5},
        {"tri+hugeall+onb", 70219, 1},
    };
    checkCases(cases);
}
