// Ends that break "a fit ends at its minimum or says so", found on drawn
// problems (tests/fitting/fitacc.py, seeds from 8000) and kept here, disabled,
// until they are mended.  Each case is fitted by one method and judged by a
// plain descent from its end (scipy, bounded like the method) and by the
// program's own chi-squared at the descent's end: no fit without a label
// ends more than 1 above the point its descent reaches, and no labelled fit
// lies within 0.05 of it.
#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

using drawn::Case;
using drawn::checkCases;

class FitAuditEnds : public FitTest {};

// Still fails: the bounded least-squares driver (method 5) ends hundreds
// above what a bounded descent from its end reaches, with only the
// chi-squared note.
TEST_F(FitAuditEnds, DISABLED_ABoundedLeastSquaresEndOnBoundsIsItsMinimumOrSaysSo) {
    // One sextet on 1024 channels, every free parameter started on a bound:
    // the fit ends in another basin (the width on its upper bound 0.6, the
    // isomer shift on its lower bound -1, the outer line-area ratio on its
    // lower bound 2) with the field 3.722, the quadrupole shift -0.764 and
    // the middle ratio 1.33 inside their boxes; a descent keeping those
    // bounds moves them to 3.544, -0.218 and 1.70 and is 346.5 lower in
    // the program's own chi-squared (12582.76 at the end, 12236.21 at the
    // descent's end).  Method 2 on the same draw ends at that basin's
    // minimum (a descent gains 0.004).
    const Case cases[] = {
        {"ch1024+onb", 8002, 5},
    };
    checkCases(cases);
}

// Still fails: labelled NOT CONVERGED at the minimum its descent reaches.
TEST_F(FitAuditEnds, DISABLED_ALabelledEndIsNotAtItsMinimum) {
    // Two sextets started on bounds, method 5: another basin, 19979 above
    // the reference minimum (no fault), a bounded descent from the end
    // gaining nothing (0.0000), yet NOT CONVERGED.
    const Case cases[] = {
        {"fehem+onb", 8003, 5},
    };
    checkCases(cases);
}
