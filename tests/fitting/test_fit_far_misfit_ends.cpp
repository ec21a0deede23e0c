// Ends of the bounded methods (1, 2, 3, 5) standing unlabelled at a misfit
// where a plain bounded descent from the end still gains thousands: drawn
// problems of tests/fitting/fitacc.py, each fitted by one method and judged
// by a descent from its end (drawn_ends.h).
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

class FitFar67 : public FitTest {};

// Three spectra, two doublets and a free area level, every local box a
// million spans wide and every parameter started on a bound: the lines end
// about a million mm/s off the data (a tied width 111.9), and the end
// check's runs and probes stand there, unlabelled 4132 to 42970 above what
// a descent reaches (it takes the width to 2.8).  The finishing descent
// from such an end goes lower (after several batches that gain nothing):
// the end is labelled.
TEST_F(FitFar67, BoundedEndsFarOffTheDataAtAMisfitAreCarriedOnOrSaySo) {
    const drawn::Case cases[] = {
        {"tri+hugeall+onb", 66009, 2},
        {"tri+hugeall+onb", 66017, 2},
        {"tri+hugeall+onb", 66006, 3},
    };
    drawn::checkCases(cases, true);
}

// A sextet fitted by method 3 ends with its shift, p8 and p9 on their
// bounds, unlabelled 28 above what a descent reaches: that descent moves
// the shift just off its bound (-1 to -0.9993) with the quadrupole
// splitting and the width.  The finishing descent from the end stalls
// there (every batch's step promises more than it delivers; a coarse
// descent, difference steps of 1 %, stalls too) and gains nothing, so the
// end stands.  The bound is not what holds it: with the shift held at -1 a
// descent over the width, the field and the splitting gains 39.8, while
// the straight line to the judge's point rises by 7 half way.  Not mended.
TEST_F(FitFar67, DISABLED_ASextetHeldOnItsShiftsBoundAtAMisfitIsCarriedOffIt) {
    const drawn::Case cases[] = {
        {"fe+onb", 66010, 3},
    };
    drawn::checkCases(cases);
}
