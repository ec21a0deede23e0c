// Ends that break "a fit ends at its minimum or says so", found on drawn
// problems (tests/fitting/fitacc.py, seeds from 6000) and kept here until
// they are mended.  Each case is fitted by one method and judged by a plain
// descent from its end (scipy, bounded like the method) and by the
// program's own chi-squared at the descent's end: no fit without a label
// ends more than 1 above the point its descent reaches, and no labelled fit
// lies within 0.05 of it.
#include <string>
#include <vector>

#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitDrawnEnds : public FitTest {};

// A standing end outside a narrow valley whose floor rises over the saddle
// screen's step along a sloppy direction and falls beyond it (a lip: the
// second difference over the step is positive, the Gauss-Newton step
// promises hundredths) is not its minimum.
TEST_F(FitDrawnEnds, AnEndOnALipOfTheFloorIsNotItsMinimum) {
    // Four doublets, one of them fitted off its true lines (another basin,
    // which is no fault): method 3 ended unlabelled 2.78 of its own
    // chi-squared above a point whose only change of note puts that
    // doublet's width on its lower bound (0.205 to 0.15, the centre 0.49 to
    // 0.53, the splitting 2.84 to 2.73): own chi-squared 676.55 at the end,
    // 673.77 at the descent's.  The driver's run from the end stood at
    // once (relative function convergence, the promise 0.04, the smallest
    // scaled eigenvalue 0.063); along the sloppiest direction chi-squared
    // rises over the screen's step and lies 0.26 below the end at twice it,
    // from where a run falls to 673.78.
    const Case cases[] = {
        {"rand", 6019, 3},
    };
    checkCases(cases);
}

// The end once sat on the linear sub-fit's rank cut (two doublets of
// areas -4.1e6 and +4.2e6), unlabelled, units above the point a bounded
// descent from it reaches (the judge's descent passing where the
// program's own chi-squared is 1900 higher).
TEST_F(FitDrawnEnds, AnUnlabelledEndOfTheBoundedMinimiserIsItsMinimum) {
    // The draw of AnEndOnALipOfTheFloorIsNotItsMinimum with the first
    // centre held between equal bounds ends 22.4 above a point inside the
    // box (a third doublet's centre 0.42 to 0.30, its width 0.50 to 0.60, a
    // fourth's splitting and width).
    const Case cases[] = {
        {"rand+eq", 6001, 3},  // 550.38 at the end, 527.96 at the descent's
    };
    checkCases(cases);
}

// Behind a global parameter the model does not use, started with every
// parameter on a bound: an end short of its minimum says so, one at it
// carries no label.
TEST_F(FitDrawnEnds, ANestedFitStartedOnBoundsEndsAtItsMinimumOrSaysSo) {
    // A field distribution, its local level held to 50 evaluations a run,
    // unbounded: the result lies 25 of its own chi-squared above what a
    // descent reaches (it had only the chi-squared note) and says LIMIT
    // REACHED, as the same draw without the global parameter does.  A field
    // distribution whose local level is held to 200 evaluations a run, the
    // bounded least-squares driver at another basin's minimum (a descent
    // gains 0.0005): no label (it was labelled LIMIT REACHED).
    const Case cases[] = {
        {"rand+glob+onb", 6004, -2},
        {"rand+glob+onb", 6026, 5},
    };
    checkCases(cases);
}

// Still fails: the local level behind a global parameter the model does not
// use ends short of its minimum, and the result carries no label.
TEST_F(FitDrawnEnds, DISABLED_ANestedFitWhoseLocalLevelEndsShortSaysSo) {
    // A sextet started on bounds: Levenberg-Marquardt 1.2 above (without
    // the global parameter, at its minimum).  The local level has no limit
    // per run here: the judged local level's own end check stands (at 6024
    // 456 evaluations gaining 0.003) where a descent goes on.  Both ends
    // stand as ends of a fit of their own: the same draws without the
    // global parameter, started at these ends, stay there with every
    // method.  6016's floor is flat along the two line-area ratios (the
    // full Hessian's smallest scaled eigenvalue 3, the Gauss-Newton
    // valley's 0.15, not narrow; the descent runs 0.42 of a span along
    // them); 6024 sits on the linear sub-fit's rank cut (areas of -5.9e6
    // to +6.2e6, smallest singular value 1.0e-4 of the largest), in a
    // valley whose scaled curvatures span 7e2 to 3e8 (chi-squared rises
    // along the steepest descent after 1e-4 of a span).
    const Case cases[] = {
        {"rand+glob+onb", 6016, 2},   // own 20880.79 at the end, 20879.59 at the descent's
        // four doublets, the bounded least-squares driver 66 above, only the
        // chi-squared note (without the global parameter another basin)
        {"rand+glob+onb", 6024, 5},  // own 1207.10 at the end, 1140.95 at the descent's
    };
    checkCases(cases);
}

// Simplex ends units to thousands above what a descent reaches, once
// unlabelled (only the chi-squared note on the first).  The first sits on
// the linear sub-fit's rank cut (two doublets of areas -9.0e6 and +9.8e6):
// the judge's descent, which solves without the cut, passes where the
// program's own chi-squared is 15000 to 17000; a descent in the program's
// own chi-squared gains 0.6 there.  The second stands in a curved channel
// whose floor falls by thousandths per step for a stretch, finer than the
// scatter of the single-precision chi-squared lets the runs follow; the
// finishing descent moves it 0.006 lower, where the full Hessian's screen
// finds a point 0.15 lower and the check goes on to the floor.
TEST_F(FitDrawnEnds, SimplexEndsAreTheirMinimumOrSaySo) {
    // Four doublets, the first centre held between equal bounds, the other
    // eleven free parameters started on a bound: the simplex ends with a
    // width on its lower bound and a splitting on its upper one, 7994 of its
    // own chi-squared where a bounded descent from the end reaches 715
    // (both leave those bounds; the splitting 3.0 to 2.80, the widths 0.15
    // to 0.35 and 0.19 to 0.15).  The same draw with the first centre free
    // ends in another basin.  Three overlapping doublets fitted to a broad
    // splitting distribution (a long, narrow valley): 2.90 above the
    // minimum, inside the box, where every other method reaches it.  A
    // descent in double precision gains 0.04 over its first 130 or so
    // evaluations (3e-4 a step, the scatter of the program's 32-bit
    // chi-squared) before it falls by 2.9; the driver's run from the end
    // stands on the relative function test, and with that test at 0.001
    // units crawls 0.065 in 168 evaluations and stands.  No straight line
    // from the end goes down (the screen's two sloppiest directions at 2 to
    // 16 steps, the Gauss-Newton step at 1/4 to 64 times, the line to the
    // descent's end), and the restart probe, made with the narrow-valley
    // bar at 0.07, finds nothing.
    const Case cases[] = {
        {"rand+eq+onb", 6001, 1},
        {"qsd3", 6001, 1},  // own chi-squared 493.24 at the end, 490.34 at the descent's
    };
    checkCases(cases);
}

// Still fails: every bounded method ends unlabelled about 3.4 above the
// minimum a descent from the end reaches, on a flat stretch of a curved
// channel.  The end is a stationary point to the program's precision: the
// Gauss-Newton step promises 0.006 (its best point along the line 0.0007
// lower), the full Hessian is positive there (its flattest direction 0.05 to
// 0.17 of the Gauss-Newton model's rise, not along the sloppiest
// Gauss-Newton directions but mostly along the second and third), and the
// Newton step of the full Hessian promises 0.0015.  A descent in double
// precision gains 0.003 over its first thousand evaluations and 0.1 only
// about 0.05 of a span along the channel, then falls by 3.3.  The restart
// probe's runs, from three steps along the two sloppiest Gauss-Newton
// directions and (tried) along the full Hessian's flattest direction, stand
// after 7 to 12 evaluations on the relative function test (with that test
// at 1e-6 too) within 0.03 of the end; from the same starts a descent in
// double precision reaches the minimum.
TEST_F(FitDrawnEnds, DISABLED_EndsOnAFlatStretchOfACurvedChannelAreTheirMinimumOrSaySo) {
    // Three overlapping doublets fitted to a broad splitting distribution:
    // own chi-squared 491.04 to 491.12 at the ends, 487.69 at the descents'.
    // 42003 (2): own 568.25 at the end, 563.67 at the descent's; the first
    // doublet's width (1.16) goes to its lower bound while the third takes
    // its place.  The full Hessian's flattest scaled eigenvalue there is
    // -3.5e-4 (J'J's 2.6e-3), the finishing descent's Gauss-Newton step
    // leaves the box and, put into it, promises -3.6 (shortened to the box
    // 0.10, and it rises 3.1), every damped step rises, the saddle screen
    // over every direction finds nothing 0.1 lower, and the straight line to
    // the descent's end rises by 0.51: the descent creeps along the flat
    // direction, gaining 0.006, 0.017, 0.03 and on per step.
    const Case cases[] = {
        {"qsd3", 9301, 1},
        {"qsd3", 9301, 2},
        {"qsd3", 9301, 3},
        {"qsd3", 9301, 5},
        {"qsd3+onb", 42003, 2},
    };
    checkCases(cases);
}

// Still fails: labelled LIMIT REACHED at a minimum.
TEST_F(FitDrawnEnds, DISABLED_ANestedFitAtAMinimumCarriesNoLabel) {
    // Four doublets behind a global parameter the model does not use, the
    // local level held to 15 evaluations a run: the bounded least-squares
    // driver ends in another basin (187 above the reference minimum, which
    // is no fault) at that basin's minimum, a bounded descent from the end
    // gaining 0.0022, yet the title says LIMIT REACHED (the restart probe
    // beyond the local limit ends 11 lower, in another basin).  Without the
    // global parameter the same draw ends 774 above the minimum, rightly
    // labelled.  Started with every parameter on a bound: two sextets,
    // method -2 (descent gains 0.016; without the global parameter
    // NOT CONVERGED where the descent gains 0.58); a splitting distribution
    // whose local level is held to 10 evaluations a run, method -2 and the
    // bounded least-squares driver (descents gain 0.0005 and 0.008; without
    // the global parameter both end far above, rightly labelled).
    // And four doublets behind the global parameter, the local level held
    // to 50 evaluations a run, Levenberg-Marquardt: the local level judged
    // at the global level's best point four times over (each judging run
    // lowered the best a little), the fourth judging run's check stopped
    // by the limit, and the restart probe that judges it beyond the limit
    // ends more than 0.2 lower in the program's chi-squared (the third
    // judging run's check, which the limit did not stop, found the same
    // point at its minimum): LIMIT REACHED 0.0008 above the reference
    // minimum, a descent from the end gaining nothing.
    const Case cases[] = {
        {"rand+glob@15", 6001, 5},
        {"rand+glob+onb", 6028, -2},
        {"rand+glob+onb", 6036, -2},
        {"rand+glob+onb", 6036, 5},
        {"rand+glob", 6040, 2},
    };
    checkCases(cases);
}

// Method -2 ends with parameters run far outside their bounds, where the
// end check's runs stood in false convergence: at the minimum of the
// program's own chi-squared, or labelled.
TEST_F(FitDrawnEnds, UnboundedEndsRunFarOutAreTheirMinimumOrSaySo) {
    // Two sextets as drawn, the first run out to a width of 16.6 mm/s and
    // line-area ratios of 109 and -62 (a flat dip): 80.7 above what a
    // descent reaches, with only the chi-squared note.  A field distribution
    // started on its bounds, its isomer shift at 11.8 and shift-field slope
    // at -4.7 (acting only together), a line-area ratio of -0.37: 149 above,
    // the note only.  A sextet whose true field is 0, started on its
    // bounds: 2.09 above, no label.  Two sextets in wide boxes, the second's
    // ratios at -113,450 and 751,912: 1190 above (8598.8 of its own
    // chi-squared where a descent reaches 7409.2), the note only.
    const Case cases[] = {
        {"rand", 6049, -2},
        {"fdist+onb", 6004, -2},
        {"sex0c+onb", 6003, -2},
        {"rand+huge", 35, -2},
    };
    checkCases(cases);
}

// Method -2 ends units to a hundred above what a descent reaches (in the
// end check's box) say so.
TEST_F(FitDrawnEnds, UnboundedEndsAreTheirMinimumOrSaySo) {
    // A field distribution started on its bounds: the distribution's width
    // at 1.2e-5 (the model barely feels it), the isomer shift at 18.8 and
    // the shift-field slope at -10.1, 124 of its own chi-squared above what
    // a descent reaches, with only the chi-squared note; the descent's way
    // down first widens the distribution (0 to 0.008 gains 8.6).  The end
    // check's finishing descent carries it 31 lower, still 77 above what a
    // descent from there reaches, and it says NOT CONVERGED.
    const Case cases[] = {
        {"fdist+onb", 6008, -2},  // own 10623.04 at the end, 10499.06 at the descent's
    };
    checkCases(cases);
}

// After method -2 the end check's runs descend in a box a hundred spans
// wide on either side of the bounds, and the driver differences their
// first Jacobian over a fraction of that box (steps of 0.14 to 2.4 for
// lines a few tenths wide): their model fails at the first step and every
// run stands in false convergence.  Unlabelled, sextets stood 11.6 and
// 12.6 of their own chi-squared above what a descent reaches, a sextet
// doublet 15.1, a hematite-like site 7.0, three quadrupole doublets 2.0.
// With the steps taken on the parameters' spans these passed, but eight
// tests of unbounded ends then failed (the coarse steps carried those
// ends; see the notes, "Why the judging runs stand").  The finishing
// descent carries the first sextet and the quadrupole
// doublets to their floor; the others stood on the edge of the check's box
// (the box is set afresh about such an end): the sextet on a huge bound,
// the sextet doublet and the hematite-like site are carried 660, 2870 and
// 1380 lower to another basin's floor.
TEST_F(FitDrawnEnds, UnboundedEndsWhoseRunsStandOnBoxWideStepsAreTheirMinimumOrSaySo) {
    const Case cases[] = {
        {"mag+onb", 16005, -2},
        {"mag+hugehi+onb", 15101, -2},
        {"sexdbl+onb", 16003, -2},
        {"fe+hugehi+onb", 16123, -2},
        {"qsd3", 16022, -2},
    };
    checkCases(cases, true);
}

// Method -2 was labelled NOT CONVERGED at the minimum its descent reaches.
TEST_F(FitDrawnEnds, AnUnboundedEndAtItsMinimumCarriesNoLabel) {
    // A field distribution started with every parameter on a bound ends in
    // another basin (9919 above the reference minimum, no fault) where a
    // descent in the end check's box gains 0.019: in a narrow valley the
    // negative-curvature probe found a point 0.5 below the judging run's
    // stand, which labels the end, and that point was the result.
    const Case cases[] = {
        {"fdist+onb", 6007, -2},
    };
    checkCases(cases);
}

// The screen's samples at twice its step sent an unbounded fit away from
// the minimum it had reached.  Two sites started on their bounds; method
// -2 ended 13952 above the reference minimum, labelled NOT CONVERGED (its
// descent gains 8.6 and stands there: widths and a centre at -1.66, 12.57
// and -4.31, far outside their boxes), where without the samples the same
// fit ends 0.02 above the reference minimum, unlabelled.  After method -2
// the screen makes no such samples.
TEST_F(FitDrawnEnds, AnUnboundedFitKeepsTheMinimumItReached) {
    std::vector<int> label;
    const auto v = fitacc::judge("rand+onb", 9228, {-2}, nullptr, &label);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_LT(v[0].dchi2, 1.0) << "label " << label[0] << ", after descent " << v[0].descent;
}

// Still fails: at a misfit the full Hessian's screen sends the fit into a
// far worse basin.  Three sites started on their bounds; method 5 ends
// 8833 above the reference minimum, unlabelled (its descent gains 0.003:
// another basin, no label owed), where without the screen over every
// direction the same fit ends at 4055, nearly 4800 lower.  Traced: the
// method stands at 9647.2 (own chi-squared) in a valley of 5.6e-5 on a
// slope, the Gauss-Newton step promising 0.36; along the full Hessian's
// flattest direction (second difference 0.003 of the model's) chi-squared
// falls 0.157 per probe step down to the box's edge (-0.53), and the run
// from there stands 0.52 lower in a wide valley (0.35).  Without the
// screen the probe sees no negative curvature, and the restart probe (the
// floor flatter than the model says) is made from the slope: its run falls
// to 4868.  So the fit is not sent past a ridge: the old end was the
// restart probe's chance find, the new one where the slope leads.  The
// method's own end lies 8834.0 above the reference minimum and a bounded
// descent from it reaches 8833.48: the end (8833.49) stays in the basin
// the method ended in.
TEST_F(FitDrawnEnds, DISABLED_AMisfitScreenKeepsTheBasinItWasIn) {
    std::vector<int> label;
    const auto v = fitacc::judge("tri+onb", 9600, {5}, nullptr, &label);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_LT(v[0].dchi2, 4100.0) << "label " << label[0] << ", after descent " << v[0].descent;
}

// At a misfit the judging runs that stand short of the floor go on, or the
// end says so.  Three spectra, two sites started on their bounds; method 2
// ended 17207.56 above the reference minimum (another basin, no fault by
// itself) without a label, where a bounded descent from the end reaches
// 17204.24 (own chi-squared 17906.46 at the end, 17903.17 at the descent's:
// 3.3 lower, chi-squared about 23 per residual).  Its judging runs, whose
// relative function test was held to 0.05 units, stood in singular
// convergence, a test still measured as the library's default share of
// chi-squared (2.4e-5 of 17906: steps promising up to 0.43 units), the
// last one gaining nothing.  Held to the same units they crawl on to 0.47
// above the floor and say NOT CONVERGED.  The second, a first local
// parameter's upper bound a million spans out and every parameter started
// on a bound, ended 61.4 of its own chi-squared above what a descent
// reaches (13436.84 at the end, 13375.49 at the descent's), unlabelled: in
// a valley degenerate to 4e-6 a judging run gained 1.8 and the next 0.005,
// each in singular convergence, where a descent crawls 60 units further.
// The restart probe from that stand finds a point lower, and the descent
// goes on from it to the floor.
TEST_F(FitDrawnEnds, AMisfitWhoseJudgingRunsStandShortSaysSo) {
    const Case cases[] = {
        {"tri+onb", 10010, 2},
        {"rand+onb+hugehi", 10039, 2},
    };
    checkCases(cases);
}

// Bounded ends where the finishing descent stood or stalled on a step of
// its own making.  A doublet whose width lies on its lower bound, coupled
// to the splitting: the Gauss-Newton step moved the width out of the box,
// and put back into it the step promised -151480; the descent stood,
// unlabelled, where chi-squared falls along the splitting alone by 2.0
// over the box (own chi-squared 10983.93 at the end, 10981.44 at the
// descent's).  A sextet pair at a misfit (chi-squared 80 per residual)
// whose lines sit on channel boundaries: the descent's columns, over steps
// of about 1e-6, measured one side of the kinks there, and every damped
// step it tried rose; it stalled unlabelled at 40977 of its own
// chi-squared, where a descent over secant steps reaches 495.
TEST_F(FitDrawnEnds, BoundedEndsWhereTheFinishingDescentStoodOnItsOwnStepAreCarried) {
    const Case cases[] = {
        {"rand+huge+onb", 31106, 2},
        {"rand+hugelo+onb", 31106, 2},
        {"sexdbl+onb", 31001, 1},
    };
    checkCases(cases);
}

// Ends the end check's descent carried down from a method -2 end by probes'
// points were labelled NOT CONVERGED for the probe having found them, where
// each lies within 0.05 of what a descent from it reaches: the way back's
// point 0.13 below a judging run's stand after the descent's restarts were
// spent (the point itself the result), or the shelf's negative-curvature
// probe's point 0.023 to 0.008 below the stand, within the scatter of a
// chi-squared of 22000 to 44000 summed in single precision.  With the end
// check of 474efae the first three stood higher and were labelled rightly
// (a descent from each gained 0.76 to 0.82); the fourth was labelled so.
TEST_F(FitDrawnEnds, AnUnboundedEndCarriedToItsFloorByAProbeCarriesNoLabel) {
    const Case cases[] = {
        // one site, a descent from the end gains 0.015 (rounds spent)
        {"fe+onb", 10008, -2},
        // two sites, 0.013 (the shelf's probe 0.023 lower; the end check's
        // finishing descent now carries it 18700 lower, labelled, a descent
        // gaining 5550; labelled 0.018 above its floor where the shelf's
        // rules judged the end it reached)
        {"sexdbl+onb", 10011, -2},
        // two sites, 0.043 (the shelf's probe a hair lower; it now ends 65
        // lower, labelled, a descent gaining 13)
        {"sexdbl+onb", 10043, -2},
        // one site, 0.028 (the shelf's probe 0.008 lower)
        {"fe+onb", 9306, -2},
    };
    checkCases(cases);
}

// The unbounded end below was labelled after restarts from a shelf that
// all found a lower end (a descent from it gains 0.010); judging that end
// by a run from it left a shelf at 1241 unlabelled where a descent reaches
// 906 (`FitScaledEnds.AnUnboundedFitStartedOutsideItsBoxEndsAtAMinimumOrSaysSo`).
// One more restart probe from where the finishing descent stands tells
// them apart: nothing more than kEndPromise lower here, 0.21 lower there.
TEST_F(FitDrawnEnds, AnEndCarriedToItsFloorCarriesNoLabel) {
    const Case cases[] = {
        // two sites started on bounds, unbounded: NOT CONVERGED 17770.69
        // above the reference minimum (was 17835.4, 10.6)
        {"fehem+onb", 10003, -2},
    };
    checkCases(cases);
}

// At a misfit the judging runs, their singular-convergence test held to
// the misfit's units, carry a crawl to its floor, where the end carries no
// label: two sites started on their bounds, each said NOT CONVERGED where
// a descent from it gains 0.015 (the bounded minimiser, 49390.3 above the
// reference minimum) and 0.004 (Levenberg-Marquardt, 48444.5 above), its
// judging runs standing in singular convergence while their model still
// promised tenths.
TEST_F(FitDrawnEnds, AMisfitCrawlCarriedToItsFloorCarriesNoLabel) {
    const Case cases[] = {
        {"sexdbl+onb", 10034, 3},
        {"sexdbl+onb", 40, 2},
    };
    checkCases(cases);
}

// Still fails: the end check does not reach the reference minimum's basin
// that an earlier end check found by chance.  No fault of the end: two
// sites started on their bounds; the simplex itself stops 1641.6 above the
// reference minimum, in another basin (a bounded descent from that point
// reaches 1641.57).  The judging runs stand at 2112.43 of the program's own
// chi-squared (about 1618 above); the misfit probe finds no lower point
// there, and two restart probes (runs started a little way along the
// valley) and two probe points lead the descent to 1583.6 above, NOT
// CONVERGED (its descent gains 0.21, so the label is owed): 58 below the
// simplex's basin.  With the probe's steps priced in plain units its Newton
// step's quarter lies 0.006 lower, the run from it stands 0.005 lower than
// before, and the restart probe from there falls to the reference minimum
// (0.0008 above it, no label).  The restart probe's runs from two points
// 0.005 apart land in basins 1583 apart: the probe's pricing does not
// carry the fit out of a basin, it moves the restart probe's start.
TEST_F(FitDrawnEnds, DISABLED_AMisfitProbeKeepsTheBasinItWasIn) {
    std::vector<int> label;
    const auto v = fitacc::judge("mag+onb", 10030, {1}, nullptr, &label);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_LT(v[0].dchi2, 1.0) << "label " << label[0] << ", after descent " << v[0].descent;
}

// The result of a fit is the lowest point its end check evaluated, and that
// point is the one judged.  Two magnetic sites started on bounds, the
// least-squares driver: a misfit (12430 of its own chi-squared) whose run
// stood at a bend of chi-squared, at a local minimum; a difference point of
// the end check's estimate lay 0.043 lower and was the result, unlabelled,
// on a slope where a descent falls 1.07 further (a fourth parameter of the
// second site 0.017 along).
TEST_F(FitDrawnEnds, TheLowestPointEvaluatedIsTheOneJudged) {
    const Case cases[] = {
        {"mag+onb", 10009, 5},
    };
    checkCases(cases);
}

// A parameter the model does not feel at the end because it lies beyond the
// model's reach (a line centre on a lower bound two million units out: no
// channel sees the line, so the centre, the splitting, the width and the
// area ratio are all unfelt there) is brought back towards the data, and
// the end is carried to a minimum.  Every parameter started on a bound;
// the bounded minimiser and the least-squares driver both stood at the
// start, unlabelled, 1390 of their own chi-squared above the point a
// descent reaches (31353.05 at the end, 29963.07 at the descent's end with
// the centre at -7.7 and the width on its upper bound): the probe's moves
// of 1/64 to 1/4 of the box left the line 500000 units and more off the
// data.
TEST_F(FitDrawnEnds, AParameterBeyondTheModelsReachIsBroughtBack) {
    const Case cases[] = {
        {"rand+hugelo+onb", 10029, 3},
        {"rand+hugelo+onb", 10029, 5},
    };
    checkCases(cases);
}

// Unbounded fits (method -2) started on their bounds whose runs stand in
// false convergence in narrow valleys (degenerate to 4e-8 for the three
// singlets): rounds that went on from the negative-curvature probe's point
// (11 lower for the singlets), then a judging run that stands.  Unlabelled,
// they ended 1.17 and 33 of their own chi-squared above a descent's end (a
// straight line from the singlets' end to it goes down all the way, two
// lines far off the data drawing in).  The probe made again at the judging
// run's stand finds the way on: the end is labelled, or carried to its
// floor.
TEST_F(FitDrawnEnds, UnboundedEndsStandingInANarrowValleyAfterTheProbesWayAreJudged) {
    const Case cases[] = {
        {"fehem+onb", 10000, -2},  // own 15712.14 at the end, 15710.97 at the descent's
        {"tri+onb", 11025, -2},    // own 6471.01, 6438.27
        // widths run below 0, where the judge's model once read the line
        // otherwise than the program's and counted 52 above
        {"sexdbl+onb", 10010, -2},
    };
    checkCases(cases);
}

// Unbounded ends that the negative-curvature probe's second look at a
// narrow valley's stand carries lower (1.3, 0.26 and 2.8 below where the end
// stood without it, for the first three) are judged at the point it found:
// from there the probe finds a point lower again, and again, in gains that
// shrink (a crawl along the valley to its floor, the runs standing in false
// convergence).  Labelled after the first such gain, they were said NOT
// CONVERGED within 0.05 of what a descent from them reaches (0.009 to
// 0.026); each lower point a look finds is judged in turn.  The last two
// crawl further: judged with the step held to the bar of a run that
// stands (25 promised at 23750, below it) sexdbl+onb 9 stood 22.6 above
// what a descent reaches, and with a look stopped at its first lower point
// (a step that delivered, where the probe lay 2.75 lower) fe+onb 11003
// stood 2.7 above, both unlabelled.
TEST_F(FitDrawnEnds, AnUnboundedEndCarriedLowerByTheProbesSecondLookCarriesNoLabel) {
    const Case cases[] = {
        {"fe+onb", 20, -2},
        {"sexdbl+hugehi+onb", 11122, -2},
        {"fehem+onb", 12210, -2},  // two sextets started on their bounds
        {"fe+onb", 11000, -2},     // 2.5 lower, gains 0.014
        {"fe+onb", 11025, -2},     // 1.6 lower, 0.023
        {"fehem+onb", 11047, -2},  // 0.6 lower, 0.001
        {"sexdbl+onb", 9, -2},
        {"fe+onb", 11003, -2},
    };
    checkCases(cases);
}

// Still fails: the end is unlabelled, more than a unit of its own
// chi-squared above the point a descent from it reaches.  Every parameter
// started on a bound.
//  - Four doublets behind a global parameter the model does not use,
//    Levenberg-Marquardt at the local level: the judged local level's end
//    check carried its end from 907.77 to 823.36 and stands there (the
//    driver's run converges on the relative function test, the valley is
//    narrow, 0.054, the negative-curvature probe finds nothing, and the
//    flattest direction's curvature, 0.73 of a quadratic valley's, is above
//    the restart probe's bar of 0.5).  A third doublet sits with its centre on
//    its lower bound and its width on its upper one; a plain descent crawls
//    1350 evaluations along a curved channel before it falls to 734.86.
//  - An unbounded fit (method -2) whose runs stand in false convergence in
//    a narrow valley: 6.0 of its own chi-squared above a descent's end.
TEST_F(FitDrawnEnds, DISABLED_EndsStartedOnBoundsThatStandShortSaySo) {
    const Case cases[] = {
        {"rand+glob+onb", 10112, 2},  // own 823.36 at the end, 734.87 at the descent's
        {"sexdbl+onb", 10012, -2},    // own 40905.52, 40899.47
    };
    checkCases(cases);
}

// At a misfit the judging runs, their singular-convergence test held to
// chi-squared units, end in singular or false convergence gaining a few
// single-precision steps of chi-squared each (0.016 then 0.027 at 33227;
// 0.23, 0.012, then 0.023 at 51548; 0.012 then 0.035 at 51624; 0.021, then
// 0.014 twice at 15690; hundredths to a tenth seven times at 45913), and a
// run gaining as much as the one before it labelled each end NOT CONVERGED
// within 0.05 of its floor, or where a descent from it gains little more.
// Judged by the Gauss-Newton model from their end instead, each end is at
// its floor, or goes on from a lower point the model's estimate or the
// restart probe finds (51548, 45913: ends 13.8 and 17 lower than before).
TEST_F(FitDrawnEnds, AMisfitEndWhoseJudgingRunsGainChiSquaredsScatterCarriesNoLabel) {
    const Case cases[] = {
        // one site started on its bounds, the bounded minimiser: was NOT
        // CONVERGED 32751.002 above the reference minimum, a descent
        // gaining 0.0044
        {"fe+onb", 11038, 3},
        // two sites started on bounds, the least-squares driver: was NOT
        // CONVERGED 51059.34 above, a descent gaining 0.008; its judging
        // runs tie in false convergence in a valley of 0.15 where a descent
        // from the model's own lowest point reaches 7 lower: the restart
        // probe takes the descent on to 51045.57, a descent gaining 0.1
        {"sexdbl+onb", 11010, 5},
        // two sites started on bounds, a first upper bound a million spans
        // out, the bounded minimiser: was NOT CONVERGED 51169.29 above, a
        // descent gaining 0.0125
        {"sexdbl+hugehi+onb", 11104, 3},
        // two sites started on bounds, the bounded minimiser: was NOT
        // CONVERGED 45443.5 above, a descent gaining 0.046 (the runs' model
        // from the tie's end promises 34 and its estimate finds 6 lower)
        {"sexdbl+onb", 10008, 3},
        // three spectra, a first local parameter's upper bound a million
        // spans out, Levenberg-Marquardt: was NOT CONVERGED 15211.6 above, a
        // descent gaining 0.0105
        {"rand+onb+hugehi", 15, 2},
    };
    checkCases(cases);
}

// A line centre started on a lower bound two million units out, the simplex:
// the fit stood at its start, unlabelled, 548 of its own chi-squared above
// the point a descent reaches (8763.86 at the end, 8215.11 at the
// descent's end).  The centre's column (the driver's, reused) has a norm of
// 8.8e-8 per unit there, not 0: one standard error along it is 1.1e7
// units, beyond its distance to the data, and it is taken for a parameter
// out of the model's reach and moved towards 0.  The other bounded methods
// bring the line back to the data themselves.
TEST_F(FitDrawnEnds, ALineCentreFarOffTheDataWithATinyColumnIsBroughtBack) {
    const Case cases[] = {
        {"rand+hugelo+onb", 11015, 1},
    };
    checkCases(cases);
}

// A line centre started on a lower bound two million units off the data,
// its local level held to 10 evaluations: every method stood at its start
// (the line's whole model 0 in every channel, both columns 0), and the
// verdict at the limit, from a judging run of 2 N + 4 evaluations that
// gains nothing and a promise of nothing, left it unlabelled, 260 and 628
// of the reference's chi-squared above what a descent reaches.  Brought
// towards the data beyond the limit, the line lies hundreds lower: that
// point is the result, and the fit says LIMIT REACHED.  (A line on a far
// bound held to 2 evaluations, 29, stood where a descent in double
// precision gains nothing either: labelled at its start it was a label at
// what the descent takes for its floor.)
TEST_F(FitDrawnEnds, AnEndALimitStopsWithALineFarOffTheDataSaysSo) {
    const Case cases[] = {
        {"rand+hugelo+onb", 11007, 1}, {"rand+hugelo+onb", 11007, 2},
        {"rand+hugelo+onb", 11007, 3}, {"rand+hugelo+onb", 11007, 5},
        {"rand+hugelo+onb", 11007, -2}, {"rand+hugelo+onb", 10007, 3},
        {"rand+hugelo+onb", 29, 1},
    };
    checkCases(cases, true);
}

// After method -2 a line centre left on its lower bound two million units
// off the data (inside its box, so the restart from inside the bounds has
// nothing to bring back) stood at its start with only the chi-squared
// note, 134 of the reference's chi-squared above what a descent reaches
// (own 8626.24 at the end, 8491.79 at the descent's end, the centre brought
// to 14), where the far parameters were not moved towards 0 after method
// -2.  So did the far shelves of 21104, 22109, 22400 and 22401 (a descent
// gaining 150 to 260).
TEST_F(FitDrawnEnds, AnUnboundedEndWithALineFarOffTheDataOnItsBoundSaysSo) {
    const Case cases[] = {
        {"rand+huge+onb", 12008, -2}, {"rand+huge+onb", 21104, -2},
        {"rand+huge+onb", 22109, -2}, {"rand+huge+onb", 22400, -2},
        {"rand+huge+onb", 22401, -2},
    };
    checkCases(cases);
}

// A misfit of two overlapping sextets started on their bounds
// (Levenberg-Marquardt, 2175 above the reference minimum) was labelled
// NOT CONVERGED where a descent from it gains 0.025: the judging of the
// misfit's runs took the end 1.54 lower than the judging that stopped at
// the first stand did (2176.68, no label, its descent gaining 0.018) and
// labelled it there.  It must end at its floor unlabelled or labelled
// short of it.  (With FITACC_DEEP=1 the judge's descent goes on from where
// its least-squares run stopped, across kinks of chi-squared, and gains
// 2.91: a label there would be right too.)
TEST_F(FitDrawnEnds, AMisfitEndTheJudgingRunsCarriedLowerCarriesNoLabelAtItsFloor) {
    const Case cases[] = {
        {"mag+onb", 12101, 2},
    };
    checkCases(cases);
}

// A misfit's judging run that stands while the Gauss-Newton step from it
// promises more than kStuckPromise is not at its minimum where that step
// goes down by more than chi-squared's rounding scatter.  A sextet started
// on its bounds, the first upper bound a million spans out: Levenberg-
// Marquardt, the bounded minimiser and the least-squares driver each stood
// unlabelled 14478 above the reference minimum at 29 per residual (own
// chi-squared 14980.27), 1.04 above what a descent reaches (14979.24), the
// step promising 1.27 where the bar was 29 (kStuckPromise times chi-squared
// per residual).  The step goes down, and the descent from its point falls
// to the reference minimum.
TEST_F(FitDrawnEnds, AMisfitStandWhoseStepGoesDownIsNotItsMinimum) {
    const Case cases[] = {
        {"fe+hugehi+onb", 11113, 2},
        {"fe+hugehi+onb", 11113, 3},
        {"fe+hugehi+onb", 11113, 5},
    };
    checkCases(cases);
}

// Still fails: a line centre left on its lower bound a million units off
// the data (Levenberg-Marquardt) is brought back to the data by the moves
// towards 0 and ends 23 lower than it stood out there (2137.87 above the
// reference minimum against 2160.84, unlabelled, another basin), but is
// labelled NOT CONVERGED where a descent from it gains 0.0063 (the judge's
// deeper descent, FITACC_DEEP=1, gains 0.0063 too: the end is at its
// floor).
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitDrawnEnds, DISABLED_AnEndBroughtBackFromFarOutAtItsFloorCarriesNoLabel) {
    const Case cases[] = {
        {"rand+huge+onb", 16013, 2},
    };
    checkCases(cases);
}

// After method -2 a sextet whose first lower bound lies a million spans
// out, started on its bounds, was carried by the end check 4.27 lower than
// the point it was labelled NOT CONVERGED at before (the point a descent
// from there reaches, 7319.90 above the reference minimum) and then stood
// there unlabelled, though a descent from it gains 1.21 more
// (FITACC_DEEP=1: 1.21 as well).  The finishing descent carries it on to
// 7318.68, unlabelled, where a descent gains 0.059.
TEST_F(FitDrawnEnds, AnUnboundedEndCarriedLowerThatStandsShortSaysSo) {
    const Case cases[] = {
        {"mag+hugelo+onb", 16005, -2},
    };
    checkCases(cases);
}

// Ends where the end check's runs of the least-squares driver stand (false
// or relative-function convergence) while a Levenberg-Marquardt descent in
// double precision from the same end still goes down by units: the check's
// finishing descent carries them to their floor.
TEST_F(FitDrawnEnds, EndsWhereTheDriversRunsStandAreCarriedToTheirFloor) {
    // Each ended unlabelled above what a descent from it reaches, by 6.2
    // (the driver's runs stood at 33870 of the program's own chi-squared,
    // where the first Levenberg-Marquardt step in double gains 5.1 and the
    // descent 6.2), 11.9, 11.6 and 2.0 (method -2).
    const Case cases[] = {
        {"fe+onb", 16005, 5},
        {"rand+huge+onb", 15106, 3},
        {"mag+onb", 16005, -2},
        {"qsd3", 16022, -2},
    };
    checkCases(cases);
}

// After method -2 a triplet's end check carries the end 20122 below the
// method's end, then runs the finishing descent from it, which gains
// 0.022 and stands (its Gauss-Newton step promises no more than the
// tolerance).  The shelf's rule (restarts off a shelf that all found a
// lower end) then labelled the end NOT CONVERGED all the same, where a
// descent from it gains 0.009 (FITACC_DEEP=1: 0.009).  Before the
// finishing descent the same end was labelled 0.034 above its floor.  The
// same at swap2c+onb 22303 after method -2: the check carries the
// end 1.84 lower, the finishing descent gains 0.026 and stalls, the
// shelf's rule labelled it where a descent gains 0.0023 (0.018 before).
// One more restart probe from the finishing descent's end finds no point
// more than kEndPromise lower at either: the crawl off the shelf has
// reached its floor.  (Where it does, the shelf at 1239.7 in
// FitScaledEnds.AnUnboundedFitStartedOutsideItsBoxEndsAtAMinimumOrSaysSo,
// the label stays.)
TEST_F(FitDrawnEnds, AnEndTheFinishingDescentStandsAtCarriesNoShelfLabel) {
    const Case cases[] = {
        {"tri+onb", 22406, -2},
        {"swap2c+onb", 22303, -2},
    };
    checkCases(cases);
}

// A judging run (made after the rounds ran out, each round's run having
// gained) that stands at a saddle outside a narrow valley is not the
// minimum: one doublet, its centre in a box a million spans wide, started
// on its bounds with the global area of a second spectrum; the runs fell
// from 18250 to 17404 and the judging run stood there (the Gauss-Newton
// step promising 0.26, the valley 0.16), unlabelled, where the centre and
// the splitting together bend down and a descent reaches 17244.
TEST_F(FitDrawnEnds, AJudgingRunStandingAtASaddleIsNotTheMinimum) {
    const Case cases[] = {
        {"rand+huge+onb", 21103, 5},  // own 17404.14 at the end, 17243.99 at the descent's
    };
    checkCases(cases);
}

// Method -2 ends the check let stand where its finishing descent's
// Jacobian measured rounding or its own step's bias instead of the slope.
// A doublet folded into one broad line (width -5.06, splitting 0.22: own
// chi-squared 13430, even in the splitting, flat along it) stood
// unlabelled where a descent reaches 631: the splitting's forward step of
// 8e-5 moved the residuals by 6e-5 in norm, under their single-precision
// rounding, and the Gauss-Newton step the noise promised (8.7) failed at
// every damping.  Three doublets crawling along a curved valley (own
// chi-squared 11810, 337 above what a descent reaches) and a two-site
// spectrum (18239, 1.5 above) stood where forward differences, biased by
// the curvature over their step, promised 59 and 80 and no trial gained.
// Measured again with a step that moves the residuals by kResidualStep,
// and by central differences, the finishing descent carries the first to
// its floor, the third to its floor, and labels the second short (its 40
// iterations spent while each still gains).
TEST_F(FitDrawnEnds, UnboundedEndsWhoseFinishingJacobianMeasuredRoundingAreCarriedOrSaySo) {
    const Case cases[] = {
        {"rand+hugeall+onb", 21103, -2},
        {"rand+onb", 22103, -2},
        {"fehem+onb", 21006, -2},
    };
    checkCases(cases);
}

// The local level of a nested fit, judged at the global level's best point,
// at a misfit whose full Hessian bends down along a direction the
// Gauss-Newton model takes for wide: the saddle screen and the
// negative-curvature probe take every direction there too, as at the
// outermost level.
TEST_F(FitDrawnEnds, ANestedFitsLocalLevelAtAMisfitSaddleIsCarriedOn) {
    // Two doublets (the second's width tied to the first's) fitted to two
    // spectra with a global area free, behind a global parameter the model
    // does not use, every parameter started on a bound: the library driver's
    // local level stood unlabelled at 15328.07 of its own chi-squared (about
    // 30 per residual), the judging runs on the relative function test with
    // the smallest scaled Gauss-Newton eigenvalue 0.94; moving the second
    // doublet's centre and splitting together (its upper line held) lowers
    // chi-squared to 15267.01 all the way, each alone raises it by tens.
    const Case cases[] = {
        {"rand+glob+onb", 23100, 3},
    };
    checkCases(cases);
}

// An end a local limit stops where a parameter the model does not feel
// sits on its bound: the limit's verdict probes that parameter as it
// probes one far out of the model's reach, and labels the end where the
// probe finds a lower point.
TEST_F(FitDrawnEnds, AnEndALimitStopsWithAnUnfeltParameterOnItsBoundSaysSo) {
    // A sextet with a field distribution, the local level held to 200
    // evaluations, every parameter started on a bound (the width's bound a
    // million spans out): the bounded methods stood unlabelled at 804.76
    // (782.35) of their own chi-squared with the distribution's width on
    // its bound of 0, where the model does not feel it; that width alone
    // 0.04 into its box lowers chi-squared by 14, and a descent from the end
    // reaches 554.79 (489.47).
    const Case cases[] = {
        {"rand+huge+onb", 23005, 2},
        {"rand+huge+onb", 23005, 3},
        {"rand+hugehi+onb", 23005, 5},
    };
    checkCases(cases);
}

// Method -2 ends where the end check's descent stood on the edge of its box
// (a hundred times the bounds' span, or the end's size, about the method's
// end), or where its finishing descent's damping hid the Gauss-Newton step
// along a degenerate valley, are carried to their floor or say so.
TEST_F(FitDrawnEnds, UnboundedEndsOnTheEdgeOfTheirBoxOrInADegenerateValleyAreCarriedOrSaySo) {
    // Two sextets (fehem+onb) and a sextet with a doublet (sexdbl+onb), a
    // sextet's two line-area ratios run out together (109 and 566, -2509
    // and 454) to the box's edge, chi-squared falling towards its limit as
    // they go: 2.4 and 4.0 above what a descent from the end reaches, no
    // label.  The same on a huge bound (a sextet's first parameter, or the
    // last site's parameters at -165 and -287 on the edge): 33.4 and 30.8
    // above.  Three spectra of two doublets sharing a line (tri+onb), the
    // second doublet's upper line run off the data (centre 25, splitting
    // -49, the valley degenerate to 1e-4): 46 above, no label; the
    // finishing descent's damped steps promised hundredths where its
    // Gauss-Newton step promised 51 and delivered 35.  Three sites, one
    // centre's bounds a million spans wide (rand+huge+onb 27107): 26
    // above, no label.  The ends on the box's edge are now carried to a
    // basin's floor.
    const Case cases[] = {
        {"fehem+onb", 31104, -2},
        {"sexdbl+onb", 31003, -2},
        {"sexdbl+hugehi+onb", 31001, -2},
        {"rand+hugehi+onb", 31005, -2},
        {"tri+onb", 31103, -2},
        {"rand+huge+onb", 27107, -2},
    };
    checkCases(cases);
}

// Method -2 ends at a misfit that the check let stand, unlabelled, where
// the residuals' own curvature hides the way down from J'J.  Two swapped
// doublets (swap2+onb 34003) at a saddle: the finishing descent's
// Gauss-Newton step promised 0.0009, and chi-squared falls quadratically
// along a line to a point 8.3 lower.  A triplet (tri+onb 34000) at 18002:
// the step promised 0.06 where chi-squared falls by 4.7 per unit along a
// line and 3 in all.  A sextet with a doublet (sexdbl+onb 31314, before in
// the disabled test below): the finishing descent stalls while its step
// promises units, 194 above what a descent reaches.  The full Hessian's
// screen and the negative-curvature probe carry them on.  Field
// distributions (fdist+onb 32006, 32101, 35409) whose width stands at 0,
// below the grid's step, where the model does not feel it: 95, 225 and 191
// above; the unfelt probe moves the width below 0 and the check goes on
// (1880 lower at 35409).  A
// sextet whose two line-area ratios ran out to 449 and -2525 (sex0+onb
// 34003), 18 above: moved towards their bounds the ratios change their
// proportions and chi-squared rises; scaled together towards 0 it falls,
// and the descent goes on from there (labelled, still crawling).
TEST_F(FitDrawnEnds, UnboundedMisfitEndsWhoseWayDownJtJHidesAreCarriedOrSaySo) {
    const Case cases[] = {
        {"swap2+onb", 34003, -2},
        {"tri+onb", 34000, -2},
        {"fdist+onb", 32006, -2},
        {"fdist+onb", 32101, -2},
        {"fdist+onb", 35409, -2},
        {"sexdbl+onb", 31314, -2},
        {"sex0+onb", 34003, -2},
    };
    checkCases(cases);
}

// Still fails: a method -2 misfit the screen above moves less than
// kEndPromise lower (far+onb 36000: 0.04, onto a slope) stands there,
// unlabelled, where a descent from it falls 4.95; from the end the screen
// started at a descent gains 0.01.  Putting the level's best back at that
// start mends it but leaves sexdbl+onb 31314 (the table above) where a
// descent gains 200; a finishing descent from the screen's point carries
// 36000 to its floor (0.004) but sends 31314 on to a point 332 above what
// a descent reaches.  Now the far parameters' run back along their ray
// (farProbe) carries 36000 8600 lower, to 0.02 above its floor.
TEST_F(FitDrawnEnds, AMisfitScreensSmallStepIsNoEnd) {
    const Case cases[] = {
        {"far+onb", 36000, -2},
    };
    checkCases(cases);
}

// Still fails: method -2 ends the check lets stand where a descent whose
// differences are short goes on.  (A sextet with a doublet, sexdbl+onb
// 31314, 194 above what a descent with relative difference steps of 1e-6
// reaches and nothing with the single-precision steps of 3.4e-4, is now
// carried on by the misfit's screen: see the test above.)  A field
// distribution (fdist+onb 27001; the misfit's unfelt probe now carries it
// 114 lower, where the finishing descent's relook stalls and the end is
// labelled NOT CONVERGED 0.006 above what a descent reaches), its width at
// -2.8e-5 (a kink of the distribution's grid) and two parameters far out
// (23 and -12): 120 above, no label; the descent with short steps gains
// 120 on double-precision residuals and nothing on residuals rounded to
// single precision.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitDrawnEnds, DISABLED_UnboundedEndsWhoseDescentNeedsShortDifferencesAreCarriedOrSaySo) {
    const Case cases[] = {
        {"fdist+onb", 27001, -2},
    };
    checkCases(cases);
}

// A method -2 end that stood unlabelled on a shelf where a descent goes on:
// swap2c+onb 21104 stood 25 above where the finishing descent's Gauss-Newton
// step promises 0.008.  (The far shelves once here are in
// AnUnboundedEndWithALineFarOffTheDataOnItsBoundSaysSo.)
TEST_F(FitDrawnEnds, UnboundedEndsOnAFarShelfAreCarriedOrSaySo) {
    const Case cases[] = {
        {"swap2c+onb", 21104, -2},
    };
    checkCases(cases);
}

// Still fails, two ends of a fresh audit.  A sextet pair with a huge upper
// bound, started on its bounds, method 5: the finishing descent's longer
// difference steps carry the end 6600 lower than before (from 52221 to
// 45622 above the reference minimum, another basin), and the judging runs
// that go on from there are labelled NOT CONVERGED where a descent from the
// end gains 0.007 (a label at the floor).  Three sites with one centre a
// million spans wide, methods 2, 3 and 5: all end at 6148 above the
// reference minimum, unlabelled, where a descent from the end gains 14
// (own chi-squared 6680.65 at the end, 6666.40 at the descent's); an end
// 0.018 higher and 1e-3 away in two parameters, where the descent gained
// 0.07, stood there before: the end sits where descents from nearby points
// part ways.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitDrawnEnds, DISABLED_EndsOfAFreshAuditAreAtTheirMinimumOrSaySo) {
    const Case cases[] = {
        {"sexdbl+hugehi+onb", 27000, 5},
        {"rand+huge+onb", 27003, 2},
    };
    checkCases(cases);
}

// Ends where the finishing descent stood, unlabelled, short of a minimum a
// descent from them reaches.  Four singlets, method 1 (rand+onb 36005):
// two of them stand 0.004 apart, their areas solved linearly and nearly
// dependent there, at the bend of a narrow valley that goes on through the
// point where the two lines cross; every damped step runs into its walls
// (gains of thousandths) while the Gauss-Newton step promises 11.7, and
// half of that step gains 8.7 (own chi-squared 527.17 at the end, 514.50
// at the descent's, the two lines crossed over).  A sextet with a doublet,
// method 5 (sexdbl+hugehi+onb 36007): the finishing descent converges on a
// saddle (the doublet's width 0.18, a negative eigenvalue of the full
// Hessian along it, chi-squared falling by 1.1 as the width goes to its
// lower bound).
TEST_F(FitDrawnEnds, AFinishingDescentsStallOrSaddleIsNoEnd) {
    const Case cases[] = {
        {"rand+onb", 36005, 1},
        {"sexdbl+hugehi+onb", 36007, 5},
    };
    checkCases(cases);
}

// Ends after method -2 with line-area ratios far outside their bounds, felt
// only in proportion, whose way down runs along their ray about 0 while the
// other far parameters stay: a sextet's ratios at -677 and 112 stood
// unlabelled 13.8 above the same proportion ten times further out
// (chi-squared falling all the way towards its limit there; the end the
// check reaches now lies on the edge of its box, and the look at its label
// is made in a box set afresh about it); a sextet's ratios at -4372 and
// -1425, with two more of its parameters outside their bounds but felt
// (moved with the ratios, chi-squared rises by 10000), stood unlabelled 92
// above where the ratios alone, scaled by 1/431, lead.
TEST_F(FitDrawnEnds, FarRatiosWhoseWayDownRunsAlongTheirRayEndAtTheirMinimumOrSaySo) {
    const Case cases[] = {
        {"sexdbl+onb", 48103, -2},
        {"far+onb", 55002, -2},
    };
    checkCases(cases);
}

// Unbounded ends whose basin hung on which of two ways down from a judging
// run's stand took the turn: the joint move of the large parameters, or
// the restart from inside the bounds.  The joint move first: a sextet pair
// whose far line-area ratios were moved back together ended unlabelled
// 36509 above the reference minimum, where the restart first leads to
// 24858; a distribution of sites ended labelled NOT CONVERGED at 12366,
// where the restart leads to its floor at 12309.85.  The restart first: a
// sextet pair ended at 37679 where the joint move first leads to 14008,
// and four sites 10.9 above the reference minimum, which the joint move
// first reaches.  Each end is no higher than the lower way's (a unit over),
// and at its minimum or says so.
TEST_F(FitDrawnEnds, UnboundedEndsKeepTheLowerOfTwoWaysDown) {
    struct Bounded {
        Case k;
        double atMost;  // dchi2 of the lower way's end, plus a unit
    };
    const Bounded cases[] = {
        {{"sexdbl+hugehi+onb", 38101, -2}, 24859.08},
        {{"fehem+onb", 38006, -2}, 12310.85},
        {{"sexdbl+hugehi+onb", 41006, -2}, 14009.17},
        {{"qsd3+onb", 41109, -2}, 0.83},
    };
    drawn::Tally t;
    for (const Bounded& c : cases) {
        double dchi2 = 0.0;
        drawn::checkCase(c.k, t, &dchi2);
        EXPECT_LE(dchi2, c.atMost) << c.k.name << " seed " << c.k.seed;
    }
    EXPECT_EQ(t.unsaid, 0);
    EXPECT_EQ(t.falseLabels, 0);
}

// Ends where the finishing descent stood because its Gauss-Newton step
// promised less than kEndGain (but more than chi-squared's rounding
// scatter), on a valley whose steps gain under a hundredth each for a
// stretch and then more and more: four doublets after method -2 whose two
// widths shrink towards 0 (own chi-squared 520.56 at the end, 518.28 at
// the descent's, the descent gaining 0.0075, 0.005, 0.005, 0.006, 0.007,
// 0.010, 0.014, then tenths), and four sites by method 1 standing 34.9
// above the floor a descent reaches.
TEST_F(FitDrawnEnds, EndsWhoseFinishingStepsGainUnderTheToleranceBeforeTheyGrowAreCarried) {
    const Case cases[] = {
        {"qsd3+onb", 43309, -2},
        {"qsd3+onb", 39308, 1},
    };
    checkCases(cases);
}

// Ends at the lowest point of the saddle screen's samples along a negative
// curvature of the full Hessian, found less than a tenth below the
// finishing descent's point and left there unjudged: three overlapping
// doublets after method -2 (own chi-squared 540.12 at the finishing
// descent's point, 540.06 at the screen's sample, 535.42 at the
// descent's), a sextet pair after method 3 (473.67, 473.60, 472.55) and
// far lines after method 2 (24285.61, 24285.59, 24280.86).
TEST_F(FitDrawnEnds, ASaddleScreensLowestPointIsJudgedByADescent) {
    const Case cases[] = {
        {"qsd3+onb", 48002, -2},
        {"sexdbl+onb", 48109, 3},
        {"far+onb", 47004, 2},
    };
    checkCases(cases);
}

// Ends where the finishing descent stood because its Gauss-Newton step
// promised less than kEndGain while its last step had gained more than
// that and more than it promised: chi-squared falls ever faster ahead
// (the residuals' own curvature bends it down, which J'J cannot show).
// A doublet gone narrow (width 0.097, below its bound) beside a singlet
// after method -2: the steps gained 0.039 and 0.027 on promises of 0.021
// and 0.017, the next step promised 0.0099 and the end stood, own
// chi-squared 4160.16 at the end, 4156.09 at the descent's, which gains
// 0.01 to 0.02 a step for a dozen steps, then tenths.
TEST_F(FitDrawnEnds, EndsWhoseFinishingStepsOutrunTheirPromiseAreCarried) {
    const Case cases[] = {
        {"dq0+onb", 59102, -2},
    };
    checkCases(cases);
}

// Ends at a limit that the end check found at their minimum, with no label,
// where a descent from them reaches further.  A drawn problem at a local
// limit of 40 after method -2, which stopped one evaluation short of it:
// the judging run of endConfirm(N) evaluations ran out having gained
// nothing and its promise was small, and the end stood 2.5 above what a
// descent reaches (the restart probe and the finishing descent beyond the
// limit now judge it, as after a judging run stopped within the limit).
// Method 1 on boxes a million wide, two spectra with a free area level:
// stopped within its limit at a misfit of 14.9 per residual, the finishing
// descent beyond the limit stalled, and the end stood 3244 above what a
// descent reaches (now the misfit screen judges the stall: the
// negative-curvature probe's point leads 649 lower).
TEST_F(FitDrawnEnds, AnEndAtTheLimitThatTheChecksRunsFindAtItsMinimumIsJudgedBeyondIt) {
    const Case cases[] = {
        {"rand@40", 61601, -2},
        {"rand+hugeall+onb", 63021, 1},
    };
    checkCases(cases);
}

// Ends at a misfit with a parameter held on its bound by its own slope,
// slight there, where chi-squared bends down along a line that moves it
// into the box together with another: two doublets started swapped on
// their bounds, after method 3 one's splitting on its upper bound (slope
// 0.75 per unit leading out) and its centre moved with it, its lower line
// kept in place, lowering chi-squared by 0.7 a twentieth of a unit in and
// by 50 half a unit in (own chi-squared 2087.23 at the end, 2017.53 at the
// descent's); the screen over the free parameters, the splitting held,
// bent nowhere.
TEST_F(FitDrawnEnds, EndsHeldOnABoundWhereAJointMoveIntoTheBoxBendsDownAreCarried) {
    const Case cases[] = {
        {"swap2c+onb", 59002, 3},
    };
    checkCases(cases);
}

// Fits of two spectra with a free area level: each evaluation of the local
// level fits the shared area alone, and the local level is the fit the
// user sees.  Held to a local limit of 6 after method 2, the lines started
// on their bounds (a narrow line at the box's corner) and only the second
// area moved: chi-squared 14431, where a descent from the end reaches 530,
// with no label (the look beyond the limit was made only where no inner
// level had free variables); unlimited, method 2 stood 44 above what a
// descent reaches, 57.3 where the other methods reach 13.2 (the screens of
// the fit the user sees were not made).
TEST_F(FitDrawnEnds, FitsWithAFreeAreaLevelAreJudgedAsTheFitTheUserSees) {
    const Case cases[] = {
        {"rand+onb@6", 61109, 2},
        {"rand+onb@6", 61506, 2},
        {"rand+hugeall+onb", 61007, 2},
    };
    checkCases(cases);
}

// Two singlets of nearly one centre, the one's on its upper bound, the
// other's 0.00014 below it, widths 0.620 and 0.650, after method 3 (own
// chi-squared 2267.46 at the end, 2265.57 at the descent's): a descent in
// small steps merges the two lines (the lower centre up to the bound, both
// widths to 0.634, 1.39 lower in the judge's model) and the judge's goes on past the merge
// (the narrower line above the bound's centre).  Where the lines coincide
// chi-squared is not smooth (along the straight line to the descent's end
// it rises by 158 where the widths cross, with the widths alone swapped by
// 2025); the finishing descent's step (central differences in double
// precision) promises 0.002 at the end, and the end stands.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitDrawnEnds, DISABLED_TwoLinesMergingAtABoundEndAtTheirMinimumOrSaySo) {
    const Case cases[] = {
        {"rand+huge+onb", 58102, 3},
    };
    checkCases(cases);
}

// Disabled: still fails (run with --gtest_also_run_disabled_tests).  The same
// problem at the local limit of 40 after methods 2 and 5 ends unlabelled 2.5
// above what a bounded descent reaches.  The end is a saddle of chi-squared
// (the full Hessian over every direction has an eigenvalue of -0.67 on the
// scale where the model's are 2 kSaddleRise), yet the program's own
// descents all stand there: the restart probe gains 0.06-0.1, the finishing
// descent converges 0.1 lower, the negative-curvature probe's samples find
// no lower point, and a run of the driver of 1000 evaluations gains 0.005.
// After method -2 the finishing descent from the restart probe's point
// gains 0.26, just past kLimitGain, and labels it.
TEST_F(FitDrawnEnds, DISABLED_ASaddleAtALimitThatNoDescentOfTheProgramLeavesIsLabelled) {
    const Case cases[] = {
        {"rand@40", 61601, 2},
        {"rand@40", 61601, 5},
    };
    checkCases(cases);
}
