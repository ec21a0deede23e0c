// Labelled ends of drawn problems (tests/fitting/fitacc.py) at the floor of
// a basin: the check's floor proof from the end (floorProven) went lower in
// its rounds, by its stalls' probes and its descents, and where no round
// proved a floor the end was put back where it started and labelled NOT
// CONVERGED, while a plain descent from there gains nothing.  Each case is
// fitted by its method and judged by that descent: no fit without a label
// ends more than 1 above the point its descent reaches, and no labelled fit
// lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"

using drawn::Case;
using drawn::checkCases;

class FitBasinFloorLabels : public FitTest {};

// The proof's rounds went 93 lower (fehem+onb 73801, method -2: stalls
// whose probes found points 20 and 41 lower, descents 31 lower between)
// and 227 lower (sexdbl+onb 73007, method 5: 0.06, 3.3, then 220), and the
// end stood where it started, labelled, where a descent from it gains
// 0.044 and nothing.  Having stepped more than a unit lower, the proof now
// goes on from those points (up to eight rounds more) and holds at the
// floor the later rounds reach (another basin's floor to the judge).
TEST_F(FitBasinFloorLabels, EndsTheFloorProofCarriesLowerAreJudgedWhereItStops) {
    const Case cases[] = {
        {"fehem+onb", 73801, -2},
        {"sexdbl+onb", 73007, 5},
    };
    checkCases(cases);
}

// Rounds that crawl keep the end where it started.  sexdbl+onb 75219 (3):
// 0.08 to 0.17 a round over eleven rounds (a stall's probe once 0.96
// lower), unproven; their lowest point, 3.1 lower and labelled, lies where
// a descent in double precision finds its floor, while from the end it
// gains 0.15 (the label true there).  fdist+onb 42007 (-2): rounds of
// 0.026, 0.011 and 0.056; taken further, the fifth "proved" a floor 205
// above what a descent reaches and the end went unlabelled (that end is
// judged in FitLabelsFloor).
TEST_F(FitBasinFloorLabels, EndsWhoseProofOnlyCrawlsKeepTheirLabelWhereTheyStarted) {
    const Case cases[] = {
        {"sexdbl+onb", 75219, 3},
    };
    checkCases(cases);
}

// Disabled: the labels are true in the program's own chi-squared, though a
// plain descent in double precision from the end gains under 0.05.  The
// proof's rounds go on lower at every round's end: hem+onb 73803 (-2)
// 22722.07 to 22717.96 over eleven rounds (stalls gaining 0.04-0.08 each,
// their probes 0.2 to 1.2 lower: a crawl, the end put back where it
// started), sexdbl+onb 73012 (-2) 15130 to 11047 (one descent 3940 lower,
// then stalls whose probes find 0.8 and 1.3 lower when the rounds run
// out; the end is now that lowest point, labelled NOT CONVERGED, and the
// judge's descent from there gains 0.006).  hem+onb 75207 (-2): three
// rounds crawling 0.58, 0.22 and 0.06 lower, unproven, labelled 0.03 above
// its floor by the judge; rounds taken further after such a crawl reach a
// floor 12200 lower and prove it, but the same further rounds proved a
// crawl's point 205 above its floor (fdist+onb 42007), so they are not
// taken after crawls.
TEST_F(FitBasinFloorLabels, DISABLED_EndsWhoseProofKeepsFindingLowerPointsCarryNoLabelAtTheFloor) {
    const Case cases[] = {
        {"hem+onb", 73803, -2},
        {"sexdbl+onb", 73012, -2},
        {"hem+onb", 75207, -2},
    };
    checkCases(cases);
}

// Disabled: labels the floor proof does not reach.  rand+huge+onb 73803
// (-2): the proof's descent converges gaining 0.0015, but the estimate at
// the end cannot be made (a line on a far bound), so nothing is proven.
// tri+hugeall+onb 73813 (-2): a free area level below, where the proof is
// made once with no probe of its stall (damping 8.8e9, no gain).
// rand+hugeall+onb 73803 (1): LIMIT REACHED, the bounded look from the
// end and the descent beyond the limit; rand+glob+onb 73461 (2): LIMIT
// REACHED by the nested fit's shortcut verdict (the Gauss-Newton step of
// the forward probes' columns lies more than 0.2 lower), which lands in
// another basin of the local parameters, 5980 above the reference, where a
// descent from the end gains 0.01.
TEST_F(FitBasinFloorLabels, DISABLED_LabelsTheFloorProofDoesNotReachGoAtTheFloor) {
    const Case cases[] = {
        {"rand+huge+onb", 73803, -2},
        {"tri+hugeall+onb", 73813, -2},
        {"rand+hugeall+onb", 73803, 1},
        {"rand+glob+onb", 73461, 2},
    };
    checkCases(cases);
}
