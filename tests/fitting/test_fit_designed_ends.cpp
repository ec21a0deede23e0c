// Ends that break "a fit ends at its minimum or says so", found on drawn
// problems (tests/fitting/fitacc.py, seeds from 8000), mostly of the
// designed families started on their bounds; the ones still failing are
// disabled until they are mended.  Each case is fitted by one method and judged by a
// plain descent from its end (scipy, bounded like the method) and by the
// program's own chi-squared at the descent's end: no fit without a label
// ends more than 1 above the point its descent reaches, and no labelled fit
// lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitDesignedEnds : public FitTest {};

// The bounded least-squares driver (method 5) started on bounds ends at its
// minimum or says so.
TEST_F(FitDesignedEnds, ABoundedLeastSquaresEndOnBoundsIsItsMinimumOrSaysSo) {
    // One sextet on 1024 channels, every free parameter started on a bound:
    // the fit ends in another basin (the width on its upper bound 0.6, the
    // isomer shift on its lower bound -1, the outer line-area ratio on its
    // lower bound 2) with the field 3.722, the quadrupole shift -0.764 and
    // the middle ratio 1.33 inside their boxes; a descent keeping those
    // bounds moves them to 3.544, -0.218 and 1.70 and is 346.5 lower in
    // the program's own chi-squared (12582.76 at the end, 12236.21 at the
    // descent's end).  The end stands on the brink of a cliff: the
    // outermost line lies at -10.229 mm/s, on the spectrum's first channel,
    // and a field 0.0045 larger takes it off the channels (chi-squared 42,
    // then 180 higher, in both models), while a field 0.0055 smaller is 8.4
    // lower and chi-squared goes on falling steadily inwards.  Method 2 on
    // the same draw ends at that basin's minimum (a descent gains 0.004).
    // That end stood unlabelled while the negative-curvature probe's
    // steps at this misfit (12 per channel) were priced in plain units;
    // priced per unit of chi-squared per channel, the descent goes on to
    // the floor of the basin (a descent from the end gains 0.009).
    const Case cases[] = {
        {"ch1024+onb", 8002, 5},
    };
    checkCases(cases);
}

// A fit whose innermost level (the global areas) is held to a few
// evaluations a run ends at its minimum or says so.
TEST_F(FitDesignedEnds, AFitWhoseAreaLevelIsHeldToItsLimitEndsAtItsMinimumOrSaysSo) {
    // Three spectra, two doublets sharing a line, a global area free, every
    // free parameter started on a bound, the area level held to 3
    // evaluations a run: the bounded least-squares driver ends 18001 above
    // the reference minimum (own chi-squared 18728.71, status 0, only the
    // chi-squared note) where chi-squared falls at every tenth of the
    // straight line to the minimum (727.13, the global area the same to
    // 2e-4).  The same draw with the area level's limit 10 or its default
    // ends at 727.13; the library's minimiser with the limit 3 ends 17816
    // above and says LIMIT REACHED.
    // The next draw's Levenberg-Marquardt fit ends 22315 above what its
    // descent reaches, unlabelled as well (3 of 40 fits of this case).
    const Case cases[] = {
        {"tri+onb+ga3", 8700, 5},
        {"tri+onb+ga3", 8706, 2},
    };
    checkCases(cases);
}

// A fit whose area level is held to two evaluations a run is not labelled
// at the minimum its descent reaches.  Each evaluation of the level above
// starts the area level where the last one ended, so a run from the same
// point gains again while the areas move on: the end check's first judging
// run gained 0.45 (8702, Levenberg-Marquardt) and 0.12 (8706, the bounded
// least-squares driver) and the end was labelled NOT CONVERGED with LIMIT
// REACHED, where a second run gains less than 0.01 and a descent from the
// end 0.006 and 0.015.
TEST_F(FitDesignedEnds, AFitWhoseAreaLevelIsHeldToTwoEvaluationsIsNotLabelledAtItsMinimum) {
    const Case cases[] = {
        {"tri+onb+ga2", 8702, 2},
        {"tri+onb+ga2", 8706, 5},
    };
    checkCases(cases);
}

// The library's bounded minimiser (method 3) ended units above what a
// bounded descent from its end reaches, with only the chi-squared note,
// with parameters on their bounds; the end check's run from there ended in
// false convergence.
TEST_F(FitDesignedEnds, ALibraryEndOnABoundIsItsMinimumOrSaysSo) {
    // One sextet started on bounds, ending in another basin (no fault) with
    // the isomer shift on its upper bound 1.0, the quadrupole shift and
    // both line-area ratios on theirs: chi-squared falls along a straight
    // line that takes the isomer shift 0.0018 into the box (the field
    // 2.4568 to 2.4561), 0.7 per tenth of it, 6.70 in all (own chi-squared
    // 29770.62 at the end, 29763.91 at the descent's end), while it rises
    // along the isomer shift alone (6.3 over the same move) and along the
    // field alone (3.1): a crease the estimates' differences straddle.
    // Two overlapping sextets started on bounds, seven parameters ending on
    // theirs: the descent moves only the five inside (the first width 0.2945
    // to 0.2967, the second field 3.2834 to 3.2871, its quadrupole shift
    // -0.443 to -0.413), 14.77 lower (own 10289.99 at the end, 10275.22 at
    // the descent's end).
    const Case cases[] = {
        {"fe+onb", 8013, 3},
        {"mag+onb", 8028, 3},
    };
    checkCases(cases);
}

// Still fails: the library's bounded minimiser (method 3) ends tens above
// what a bounded descent from its end reaches, with only the chi-squared
// note, a parameter beside its bound and chi-squared falling steadily along
// the straight line to the descent's end.
TEST_F(FitDesignedEnds, DISABLED_ALibraryEndBesideAnOpenBoundIsItsMinimumOrSaysSo) {
    // Two doublets on two spectra, the first centre's upper bound moved a
    // million spans out (its box -0.51 to 2e6), a local limit of 200: the
    // fit ends with that centre on its lower bound -0.509, the splitting
    // 1.59 and the width 0.528; chi-squared falls along the straight line
    // to the descent's end (the centre -0.456, the splitting 1.007, the
    // width on its lower bound 0.15) at every tenth, 34.5 in all (own
    // 1937.38 at the end, 1902.90 at the descent's end).  The end check's
    // descent from the end uses the limit's whole room (136 evaluations)
    // without leaving the end point, and the verdict beyond the limit finds
    // it at its minimum.
    const Case cases[] = {
        {"rand+hugehi", 8106, 3},
    };
    checkCases(cases);
}

// Ends whose end check's judging run stood, and a probe from that stand (the
// Gauss-Newton step, a difference point, the negative-curvature probe on a
// shelf after method -2) found a lower point: the end was labelled
// NOT CONVERGED at once, and the probe's point, the result, lay at its
// minimum.  Or a judging run fell tenths to the floor and was labelled there.
TEST_F(FitDesignedEnds, AnEndAtTheMinimumBelowAJudgingRunsStandCarriesNoLabel) {
    const Case cases[] = {
        // a sextet started on its bounds (another basin, thousands above
        // the reference minimum, no fault): the shelf's probe found a point
        // 0.26 below the judging run's stand; a descent from the labelled
        // end gained 0.037
        {"fe+onb", 9307, -2},
        // the first judging run fell 0.26 and was labelled at the floor,
        // where a descent from the end gains 0.002
        {"fe+onb", 9310, -2},
        // two sextets, method 5: the Gauss-Newton step from the stand went
        // 4.3 lower and was the result, labelled, a descent from it gaining
        // nothing
        {"fehem+onb", 8003, 5},
    };
    checkCases(cases, true);
}

// Still fails: labelled NOT CONVERGED at the minimum its descent reaches.
TEST_F(FitDesignedEnds, DISABLED_ALabelledEndIsNotAtItsMinimum) {
    // Method -2 on doublets started on bounds: a doublet's splitting runs
    // to its even point (0.00047 and 0.00029, where chi-squared is even in
    // it) and stays there at a minimum, the site one line; descents from
    // the end and from four points a thousandth of the box about it gain
    // 0.028 and 0.0024, yet NOT CONVERGED (after method -2, the restart
    // probe found a lower end and the Gauss-Newton step's promise is not
    // delivered in false convergence).
    // A sextet started on its bounds, method -2: in a narrow valley the
    // negative-curvature probe finds a point 0.18 to 2.3 below the judging
    // run's stand, which labels the end, and that point lies within 0.035
    // of what a descent from it reaches (going on from it instead left
    // other narrow valleys unlabelled far above their floor).
    const Case cases[] = {
        {"dbl2+onb", 8000, -2},
        {"swap2c+onb", 8002, -2},
        {"fe+onb", 9309, -2},
        {"fe+onb", 9313, -2},
        {"fe+onb", 9314, -2},
    };
    checkCases(cases);
}

// Method -2 on doublets ended 10 to 17 above what a descent from its end
// reaches, with only the chi-squared note.
TEST_F(FitDesignedEnds, AnUnboundedDoubletEndIsItsMinimumOrSaysSo) {
    // Two doublets of one centre's two splittings, every parameter started
    // on a bound: the first site runs out of its box (centre -0.636,
    // splitting 3.157, width 0.198), 10.1 of its own chi-squared above
    // what a descent in the check's widened box reaches (own 1983.54 at
    // the end, 1973.43 at the descent's end); no site pair alike, no width
    // negative.
    // A doublet started at splitting 0 beside a singlet (the splitting's box
    // from 0), every parameter started on a bound: the doublet ends at
    // centre 0.997, splitting 1.759 and width 0.093 (below its box), 17.0
    // above what a descent reaches (own 4495.91 at the end, 4478.90 at the
    // descent's end), with only the chi-squared note.
    const Case cases[] = {
        {"swap2c+onb", 8021, -2},
        {"dq0b+onb", 8024, -2},
    };
    checkCases(cases);
}
