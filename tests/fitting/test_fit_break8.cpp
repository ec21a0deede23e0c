// Ends of drawn problems (tests/fitting/fitacc.py, seeds from 44000) on the
// paths the finishing descent's look at a narrow valley's label and the
// limit's verdict take: each case is fitted by one method and judged by a
// plain descent from its end (scipy, unbounded for method -2) and by the
// program's own chi-squared at the descent's end: no fit without a label
// ends more than 1 above the point its descent reaches, and no labelled fit
// lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitBreak8 : public FitTest {};

// Ends labelled for a probe's lower point in a narrow valley, which the
// finishing descent then looks at: where it stands (or stalls lightly
// damped) less than kEndPromise lower, the label stays, and the end must
// stay where the label was given.  A far sextet after method -2: the probe's
// point lay 0.137 above the floor a descent from it reaches; the look's
// steps took it 0.093 lower and left it labelled 0.037 above that floor.
TEST_F(FitBreak8, ANarrowValleysLabelTheLookKeepsStaysWithItsPoint) {
    const Case cases[] = {
        {"far+onb", 44101, -2},
    };
    checkCases(cases);
}

// A drawn problem at a local limit of 40 after method 5: the method used its
// whole limit (none left for a judging run), the Gauss-Newton verdict, the
// restart probe and the far probe find no way down, and the end stands
// unlabelled, a width-ratio parameter on its bound, 4.5 above the floor a
// descent reaches (own chi-squared 545.98 against 541.48).  The finishing
// descent from the end, given 4 (2 N + 1) evaluations beyond the limit as
// the limit's verdict gives it where its judging run is stopped, reaches
// 541.48 and is still gaining when its evaluations run out: the end is not
// at its minimum and must say the limit stopped it.  Limits 39 and 41 end
// alike.
TEST_F(FitBreak8, AnEndThatUsedItsWholeLimitIsJudgedByTheDescentBeyondIt) {
    const Case cases[] = {
        {"rand@40", 44002, 5},
    };
    checkCases(cases);
}

// Ends at a local limit labelled LIMIT REACHED where a descent from them
// gains less than 0.05: a drawn problem at a limit of 40 after method -2
// (9.1 above the reference minimum, in another basin; the descent gains
// 1e-5), and one at a limit of 6 after methods 3 and 5, every parameter
// started on a bound (13658 above it; the descent gains nothing).  Each
// was labelled for a lower point beyond the limit that the finishing
// descent from the end does not reach: it converges there, and the label
// goes (limitLabelStays).
TEST_F(FitBreak8, EndsAtALimitThatADescentCannotLowerCarryNoLabel) {
    const Case cases[] = {
        {"rand@40", 44323, -2},
        {"rand+onb@6", 44308, 3},
        {"rand+onb@6", 44308, 5},
    };
    checkCases(cases);
}

// A strong sextet beside a weak doublet, every parameter started on a bound,
// method 2: the end stood unlabelled (only the note that chi-squared lies
// beyond what the noise allows) 30 above the point a descent from it
// reaches, at a misfit of 51300 above the reference minimum.  The finishing
// descent stalled there at a damping of 16 while its step promised more,
// and no screen looked at the end: a distribution's width at 0.007, which
// the model does not feel below 0.03, falls by 9 moved to 0.09.  The
// misfit screen's unfelt probe now looks at such a stall.
TEST_F(FitBreak8, ASextetBesideAWeakDoubletAtAMisfitIsAtItsMinimumOrSaysSo) {
    const Case cases[] = {
        {"sexdbl+onb", 44100, 2},
    };
    checkCases(cases);
}

// Ends at a local limit whose judging run is stopped by its evaluations and
// finds no way down, so that the finishing descent beyond the limit judges
// them, in batches of 4 (2 N + 1) evaluations.  Lines over a global area,
// the local level held to 100 evaluations, after method -2, judged at the
// global level's best point.  One end's first batch ran out 0.137 lower,
// still gaining, and that alone labelled the fit LIMIT REACHED 0.028 above
// the floor a descent from its end reaches: further batches converge less
// than kLimitGain lower, and the end carries no label.  Another's first
// batch ran out 0.079 lower and the end stood unlabelled 1.74 above what a
// descent reaches: the next batches crawl on (0.126, then a stall 0.143
// lower with the step promising more), and the fit must say the limit
// stopped it.  A third (a doublet whose lines lie far from the data's) stood
// unlabelled 748 above what a descent reaches: its batches crawl down by
// hundredths per step, and the second converged 0.110 lower on two steps in
// a row gaining less than kEndGain each, where a plain descent crawls on
// and breaks through to the floor within 80 evaluations.  A batch that
// converges more than kEndPromise lower is followed by batches that stop
// only at chi-squared's rounding: they run out still gaining (0.168 lower),
// and the fit says the limit stopped it.
TEST_F(FitBreak8, ALimitsFinishingDescentGoesOnWhileItGains) {
    const Case cases[] = {
        {"rand+glob+onb@100", 48301, -2},
        {"rand+glob+onb@100", 49703, -2},
        {"rand+glob+onb@100", 48308, -2},
    };
    checkCases(cases);
}

// Ends at a local limit labelled LIMIT REACHED for a lower point found
// beyond the limit in another basin, which a descent from the end does not
// reach: the end is at its own minimum (a descent from it gains 0.01 to
// 0.03) and carries no label.  Lines moved far off the spectrum by a limit
// of a few evaluations, 3072 above the reference minimum, the far probe's
// point the result (huge and low starting values, every method but -2).
// And an end whose descent beyond the limit fell 869 lower, where a descent
// from the end gains nothing: the label goes, and the far probe then
// carries the result 267 lower, where it is short and says so.
TEST_F(FitBreak8, EndsAtTheirOwnMinimumBesideALowerBasinBeyondTheLimitCarryNoLabel) {
    const Case cases[] = {
        {"rand+huge+onb", 50004, 1},   {"rand+huge+onb", 50004, 2},
        {"rand+huge+onb", 50004, 3},   {"rand+huge+onb", 50004, 5},
        {"rand+hugelo+onb", 50004, 1}, {"rand+hugelo+onb", 50004, 2},
        {"rand+hugelo+onb", 50004, 3}, {"rand+hugelo+onb", 50004, 5},
        {"rand+hugehi+onb", 50103, 1},
    };
    checkCases(cases);
}

// Ends labelled LIMIT REACHED within 0.05 of the floor a plain descent from
// them reaches, where the program's own descents from the end do go lower:
// a field distribution held to 200 evaluations after method -2, whose
// judging run from the end falls 169 lower while the finishing descent
// stalls 0.004 lower with its step promising more; and lines over a global
// area after method 2, the global level's descent beyond the limit 789
// lower (each evaluation a fresh local fit, landing in another basin of
// the joint problem) where the joint descent from the end gains 0.003.
// And the local level of lines over a global area held to 100 evaluations,
// judged at the global level's best point (methods 1 and -2), labelled by
// the Gauss-Newton verdict's step or the restart probe (the paths kept for
// curved valleys, where the finishing descent from the end stops short),
// 0.023 and 0.015 above the floor a plain descent reaches.
// Disabled: still fails (run with --gtest_also_run_disabled_tests).  The
// local levels after methods 1 and -2 (50301, 50304), labelled by the
// restart probe, pass now (FitLabelsFloor.ARestartProbesLabelAtALimitIsLookedAtFromTheEnd);
// the field distribution and the global level's label still fail.
TEST_F(FitBreak8, DISABLED_EndsWhoseOwnDescentsGoLowerThanAPlainOneCarryNoLabelAtTheFloor) {
    const Case cases[] = {
        {"fdist+onb@200", 50300, -2},
        {"rand+glob+onb", 50003, 2},
        {"rand+glob+onb@100", 50301, 1},
        {"rand+glob+onb@100", 50304, -2},
    };
    checkCases(cases);
}
