// Labels at the floor: drawn problems (tests/fitting/fitacc.py, seeds from
// 31000, 34000, 36000, 38000, 42000, 45000 and 48000) whose ends the end check labelled NOT CONVERGED where a descent
// from the end gains 0.001 to 0.047.  A label says the end is not at its
// minimum; each table holds the ends one rule of the check labelled so.
// Every case is fitted by one method and judged by a plain descent from its
// end (scipy, bounded like the method) and by the program's own
// chi-squared at the descent's end: no fit without a label ends more than 1
// above the point its descent reaches, and no labelled fit lies within 0.05
// of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitLabelsFloor : public FitTest {};

// After method -2, rounds that went on by their restart probes and stand in
// false or singular convergence, with a Gauss-Newton step that promises
// more than the bar and does not go down: the rule takes that for a curved
// valley the runs cannot follow, while the end lies at its floor: the
// finishing descent from it stalls on the same promise, and only once its
// steps are damped to gradient steps a thousandth of the Gauss-Newton step
// and shorter.  Doublets, a far line, swapped doublets, triplets.
TEST_F(FitLabelsFloor, AnUndeliveredPromiseAfterRestartsLabelsNoEndAtItsFloor) {
    const Case cases[] = {
        {"dq0+onb", 31001, -2},        {"rand+hugehi+onb", 31009, -2},
        {"swap2c+onb", 31006, -2},     {"tri+onb", 31106, -2},
        {"tri+onb", 31107, -2},        {"swap2c+onb", 34004, -2},
        {"swap2c+onb", 34009, -2},     {"swap2c+onb", 34104, -2},
        {"swap2c+onb", 34108, -2},     {"tri+onb", 34101, -2},
    };
    checkCases(cases);
}

// A probe's point more than kEndPromise below a judging run's stand in a
// narrow valley: the rule labels the end at once, and the point, the
// result, lies at its floor (magnetic sites after methods 1 and -2, a far
// line, a field distribution; three sites with centres a million spans
// wide after method -2, the probe's point 0.23 lower in a valley of 1e-6
// (methods 2, 3 and 5 end there too), and such sites after method 2 that
// the finishing descent carried 20 lower from misfit judging runs still
// gaining, labelled there where a descent gains 0.007).
// Disabled: still fails (run with --gtest_also_run_disabled_tests).  Looked
// at by the finishing descent and the floor's own looks (floorStands), these
// labels go, but on a fresh sweep those looks also let method -2 ends 4 to
// 28 above what a descent reaches stand unlabelled, and a stand of the
// finishing descent alone removed a label 22500 above one.  Now the finishing
// descent looks at these labels (removing one only where it stalls heavily
// damped, going on where it gains): the far line, the magnetic sites after
// method -2 and the three sites go on or are labelled where they are short;
// the field distribution after method -2 and the magnetic sites after method
// 1 keep their labels within 0.05 of their floor.
TEST_F(FitLabelsFloor, DISABLED_AProbesLowerPointInANarrowValleyIsJudgedBeforeItIsLabelled) {
    const Case cases[] = {
        {"far+onb", 31008, -2},
        {"fehem+onb", 31101, -2},
        {"mag+onb", 31100, 1},
        {"mag+onb", 31108, -2},
        {"rand+hugeall+onb", 36107, -2},
        {"rand+hugeall+onb", 39508, 2},
    };
    checkCases(cases);
}

// The same rule's labels looked at by the finishing descent (double
// precision, central differences): where it goes on more than kEndPromise
// the check goes on from its point (a far line 1500 lower, three sites 122
// lower), where it stalls with its steps damped past kStallDamping the
// probe's point is the floor and carries no label.  Far lines, a field
// distribution, three sites with centres a million spans wide after methods
// 1 and 2, ordinary sites, magnetic sites, a sextet pair with a huge
// upper bound.  A sextet pair labelled so where a descent from
// the point gains 62 must not lose its label where it stands: it goes on
// to another basin's floor.
TEST_F(FitLabelsFloor, AProbesLowerPointInANarrowValleyIsCarriedOnBeforeItIsLabelled) {
    const Case cases[] = {
        {"far+onb", 42102, -2},          {"fdist+onb", 42007, -2}, {"rand+hugeall+onb", 42102, 1},
        {"rand+onb", 42102, -2},         {"rand+hugeall+onb", 38101, 2},
        {"far+onb", 31008, -2},          {"mag+onb", 31108, -2},   {"sexdbl+hugehi+onb", 38109, -2},
        {"sexdbl+onb", 31210, -2},
    };
    checkCases(cases);
}

// Ends the check carried on from below such a label (the finishing
// descent going more than kEndPromise lower) and judged from there: a
// sextet pair carried from 44022 stood unlabelled at 38401 in a narrow
// valley, its Gauss-Newton step promising 2.4 under the misfit's bar and
// delivering 6.7, where a descent gains 10; magnetic sites whose
// finishing descent ran out of iterations going 5.4 lower were labelled
// there, at their floor; three sites carried 1900 lower kept the label of
// their judging runs' crawl where the descent stalled heavily damped, 0.08
// above the floor.
TEST_F(FitLabelsFloor, AnEndCarriedOnBelowANarrowValleyLabelIsJudgedAsItStands) {
    const Case cases[] = {
        {"sexdbl+onb", 45002, -2},
        {"mag+onb", 45106, -2},
        {"sex0+onb", 45105, -2},
    };
    checkCases(cases);
}

// The finishing descent's look at a narrow-valley label stood where the
// Gauss-Newton step of its first Jacobian, put into the box, promised less
// than nothing (-4323 at 8515, -12711 at 25357, -590 at 2316): the clipped
// step is not the model's, and no damped step had been tried.  Its damped
// steps go on from there (one end 64 lower), and the check goes on from
// their point: sextets with a field after method -2, and magnetic sites
// carried from 2304 whose finishing turns ran out (they now reach the
// reference minimum).  A sextet and doublet over a huge box stand labelled
// where the look's damped steps stop short of kEndPromise: a descent from
// it reaches 4.4 lower, so the label is right there.
TEST_F(FitLabelsFloor, ANarrowValleyLookThatStoodOnAClippedStepGoesOnToItsFloor) {
    const Case cases[] = {
        {"fehem+onb", 38004, -2},
        {"mag+onb", 45107, -2},
        {"sexdbl+hugehi+onb", 54001, -2},
    };
    checkCases(cases);
}

// Still fails: where the look's damped steps stand within kEndPromise of
// the label's point the label stays (a sextet with a field after method -2,
// magnetic sites after method 1: 0.018 and 0.010 above the floor a descent
// reaches).  A stand there does not tell the floor from a stop short of it:
// taking it as the floor left a sextet and doublet over a huge box
// unlabelled 4.4 above what a descent reaches (sexdbl+hugehi+onb 54001,
// method -2, in the table above).
TEST_F(FitLabelsFloor, DISABLED_ANarrowValleyLookThatStandsCloseBelowItsLabelIsAtItsFloor) {
    const Case cases[] = {
        {"fehem+onb", 48101, -2},
        {"mag+onb", 31100, 1},
    };
    checkCases(cases);
}

// Carried ends whose finishing descents' turns run out while each still
// goes on (magnetic sites carried from 2304 to 1193, three sites from 3963
// to 2062): the last descent stands or gains units and the end is
// labelled, within 0.02 of what a descent from it reaches.  The far line
// and three sites keep the narrow-valley label where their finishing
// descent stalls at a damping of 2.7 and 131, 0.035 and 0.009 above their
// floor.
// Disabled: the three-site and far-line ends still fail (their looks stall
// at a damping under kStallDamping); the magnetic sites pass now (see
// ANarrowValleyLookThatStoodOnAClippedStepGoesOnToItsFloor).
TEST_F(FitLabelsFloor, DISABLED_ACarriedEndWhoseFinishingTurnsRunOutIsLabelledAtItsFloor) {
    const Case cases[] = {
        {"mag+onb", 45107, -2},
        {"sex0+onb", 45101, -2},
        {"far+onb", 45100, -2},
        {"sex0+onb", 46302, -2},
    };
    checkCases(cases);
}

// Judging runs that still gain more than kEndGain after their count (a
// crawl), at misfits of thousands where each run gains hundredths at the
// floor: three methods that reach one end of three sites with centres a
// million spans wide, a sextet pair, a sextet pair with a huge upper bound
// after method -2.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).  Looked
// at by the finishing descent and the floor's own looks (floorStands), these
// labels go, but on a fresh sweep those looks also let method -2 ends 4 to
// 28 above what a descent reaches stand unlabelled, and a stand of the
// finishing descent alone removed a label 22500 above one.  The sextet pair
// with a huge upper bound after method -2 passes now (the finishing descent
// carries its runs on; see
// JudgingRunsStillGainingOrASlightStepDownAreLookedAtBeforeTheyLabel), the
// sextet pair after method 3 and the sites after method 5 (31106) pass too;
// the three sites after methods 2, 3 and 5 (31103) keep their label 0.003
// above their floor (the look stalls at a damping under kStallDamping).
TEST_F(FitLabelsFloor, DISABLED_JudgingRunsThatGainHundredthsAtTheFloorLabelNoEnd) {
    const Case cases[] = {
        {"rand+hugeall+onb", 31103, 2}, {"rand+hugeall+onb", 31103, 3},
        {"rand+hugeall+onb", 31103, 5}, {"rand+hugeall+onb", 31106, 5},
        {"sexdbl+onb", 31104, 3},       {"sexdbl+hugehi+onb", 31109, -2},
    };
    checkCases(cases);
}

// Misfit judging runs (bounded methods) that still gain after their count,
// or gain as much as the run before beyond the scatter of chi-squared's sum,
// labelled the end: there the runs stand in false convergence a tenth apart,
// within 0.02 of what a descent in the reference model reaches, while a
// descent in double precision on the program's own residuals goes on by
// units to tens (sextet pairs at 46000 after methods 5 and 2, a doublet of
// sites after method 5); runs that gained 0.025, then 0.059 in all stood at
// the floor of three sites with centres a million spans wide, where that
// descent stands too.  A triplet whose runs gain 0.07, then 0.09 after
// falling 1.6 is 21700 above what a descent reaches: its label stays.
TEST_F(FitLabelsFloor, MisfitJudgingRunsStillGainingAreCarriedOnBeforeTheyLabel) {
    const Case cases[] = {
        {"sexdbl+onb", 36007, 5},       {"sexdbl+hugehi+onb", 36009, 2}, {"fehem+onb", 36104, 5},
        {"rand+hugeall+onb", 31106, 5}, {"tri+onb", 31211, 2},
    };
    checkCases(cases);
}

// After method -2 a judging run that stands on a shelf gets the
// negative-curvature probe, whose point a little lower labelled the end
// though it lay within the rounding scatter of chi-squared's
// single-precision sum there (sumScatter: 0.0205 lower at 13629 over 512
// channels, where that scatter is 0.022): sextet pairs labelled where a
// descent gains 0.002 and 0.03.
TEST_F(FitLabelsFloor, AShelfsProbePointWithinTheSumsScatterIsTheStandItself) {
    const Case cases[] = {
        {"sexdbl+onb", 36102, -2},
        {"sexdbl+onb", 39402, -2},
    };
    checkCases(cases);
}

// Labels the finishing descent had not looked at: judging runs after method
// -2, off a misfit, still gaining after their count (a field distribution
// whose runs gained 3.7, 7.9, 2.0 and 5.2, where the descent goes 55 lower
// and on to a floor; a sextet pair with a huge upper bound), and a judging
// run's Gauss-Newton step that went down by less than kEndPromise (magnetic
// sites after method 1: promised 1.7, went 0.011 lower, where a descent
// from the end gains 0.011).  A triplet whose misfit runs fell 1.6 first
// is 22500 above what a descent reaches: its label stays.  Swapped doublets
// after method -2, carried by the finishing descents 2800 lower, kept the
// label of a point the carry left behind where the last descent gains 0.014
// and a descent from the end 0.008.
TEST_F(FitLabelsFloor, JudgingRunsStillGainingOrASlightStepDownAreLookedAtBeforeTheyLabel) {
    const Case cases[] = {
        {"fdist+onb", 48003, -2},
        {"sexdbl+hugehi+onb", 31109, -2},
        {"mag+onb", 56107, 1},
        {"tri+onb", 31211, 2},
        {"swap2c+onb", 59107, -2},
    };
    checkCases(cases);
}

// A screen's point more than kEndPromise below an end about to stand, found
// once the finishing descents' turns were spent, was labelled with no look:
// a sextet with a doublet and two sextets after method -2, where a descent
// from that point gains 0.015 and 0.039.
TEST_F(FitLabelsFloor, AScreensLowerPointOnceTheFinishingTurnsAreSpentIsJudgedBeforeItLabels) {
    const Case cases[] = {
        {"sexdbl+onb", 49409, -2},
        {"fehem+onb", 58638, -2},
    };
    checkCases(cases);
}

// A limit stopped the descent and the judging run from its lowest point
// stood within kLimitGain; the restart probe's run from a point along a
// sloppy direction then fell into another basin (7.9 lower) and labelled
// the end LIMIT REACHED, where a descent from the end gains 0.015 to 0.03:
// local levels held to 100 evaluations under a global area, after methods
// -2 and 1.  A look from the end by the finishing descent (the label
// going where it converges within kEndPromise) took these labels off, and
// also took off the label of an end 8.8 short of what a descent reaches
// (the table below): that descent converges short of the floor there too.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).  Taking
// the probe's lower point as the local level's result (as the area level's
// is now) mends these three, but a local level held to 100 evaluations
// (48308 (-2), FitBreak8.ALimitsFinishingDescentGoesOnWhileItGains) then
// stood unlabelled 748 above what a descent reaches.
TEST_F(FitLabelsFloor, DISABLED_ARestartProbesLabelAtALimitIsLookedAtFromTheEnd) {
    const Case cases[] = {
        {"rand+glob+onb@100", 59204, -2},
        {"rand+glob+onb@100", 50301, 1},
        {"rand+glob+onb@100", 50304, -2},
    };
    checkCases(cases);
}

// The Gauss-Newton verdict's label at a limit, where the judging run stood:
// a field distribution held to 200 evaluations after method 2, labelled
// where a descent from the end gains 0.003 (and 0.003 with FITACC_DEEP).
// Disabled: still fails (run with --gtest_also_run_disabled_tests).  The
// finishing descent from the end converges there having gained nothing,
// but it converges so too in a curved valley held to its limit where the
// label is right (FitBounds.AValleyFitCarriesALabelExactlyWhenItIsNotAtItsMinimum,
// method 5 at a limit of 113, 3.1 above the minimum): that look does not
// tell the two apart.
TEST_F(FitLabelsFloor, DISABLED_APromisesLabelAtALimitOnAnEndAtItsFloorGoes) {
    const Case cases[] = {
        {"fdist+onb@200", 59307, 2},
    };
    checkCases(cases);
}

// The global level of a nested fit after method 2, stopped by its limit:
// its descent beyond the limit fell 6.8 to 6180 lower, and the finishing
// descent from the end (limitLabelStays) gains as much at its first
// evaluation, the end itself: there the local level, started from the
// local best point the descent left, lands in another basin of the local
// parameters.  The global parameters stand at their minimum and a descent
// from the end over all parameters gains 0.003 or nothing, yet the end is
// labelled LIMIT REACHED (50003 too, in
// FitBreak8.DISABLED_EndsWhoseOwnDescentsGoLowerThanAPlainOneCarryNoLabelAtTheFloor).
// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitLabelsFloor, DISABLED_AGlobalLevelLabelFromTheLocalLevelsOtherBasinIsNoLimitLabel) {
    const Case cases[] = {
        {"rand+glob+onb", 59003, 2},
        {"rand+glob+onb@100", 56303, 2},
    };
    checkCases(cases);
}

// Two spectra with a free area level after method 1 on boxes a million
// wide, at the default limits: LIMIT REACHED where a descent from the end
// gained 0.0009.  The label was the area level's: judged at the local
// level's best point (innerEndAtBest), its fit of 10 evaluations found a
// point 2.3 lower (its Gauss-Newton step, in the area alone), which was put
// back.  That lower point is now the area level's result and the local
// level goes on from it (see FitInnerLimitLower): the end is 2.7 lower and
// unlabelled at its floor.
TEST_F(FitLabelsFloor, AnAreaLevelsLimitLabelsNoEndAtItsFloor) {
    const Case cases[] = {
        {"rand+hugeall+onb", 63017, 1},
    };
    checkCases(cases);
}

// Two spectra with a free area level, the first free local parameter's box
// a million spans wide, after method 5 at the default limits: the restart
// probe labels the end LIMIT REACHED, 8.8 above what a descent from it
// reaches, where the finishing descent from the end converges within
// kEndPromise (a look from the end by that descent takes the label off a
// short end).  The same draw with the ordinary box stood unlabelled 1.45
// above what a descent reaches.
TEST_F(FitLabelsFloor, ARestartProbesLabelOnAnEndADescentStillLowersStays) {
    const Case cases[] = {
        {"rand+huge+onb", 65018, 5},
        {"rand+onb", 65018, 5},
    };
    checkCases(cases);
}
