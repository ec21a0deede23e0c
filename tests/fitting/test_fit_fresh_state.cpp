// A fit's result depends on its own set-up alone, not on the fits made
// before it in the same process: the engine's work areas kept between fits
// (the end check's last estimate, the drivers' recorded Jacobians) are
// never read before the fit has made them.
#include <string>

#include <gtest/gtest.h>

#include "fit_fixture.h"

namespace {
// What a fit leaves: its end, chi-squared, evaluation count and title.
struct FitEnd {
    real shift = 0.0f, chi2 = 0.0f;
    int evaluations = 0;
    std::string title;
    bool operator==(const FitEnd& o) const {
        return shift == o.shift && chi2 == o.chi2 && evaluations == o.evaluations &&
               title == o.title;
    }
};
std::ostream& operator<<(std::ostream& os, const FitEnd& e) {
    return os << "shift " << e.shift << " chi2 " << e.chi2 << " evaluations " << e.evaluations
              << " title " << e.title;
}
}  // namespace

class FitFreshState : public FitTest {
protected:
    // The doublet with its isomer shift alone free, its bounds 0..0.2 below
    // the truth 0.3: method -2, which keeps no bounds, ends outside them.
    FitEnd shiftAloneOutsideItsBounds() {
        freshTables();
        doublet();
        PARTAB.LOCPAR.KON(2, 1) = 0;
        PARTAB.LOCPAR.KON(3, 1) = 0;
        PARTAB.LOCPAR.KON(4, 1) = 0;
        bounds(1, 1, 0.0f, 0.2f);
        PARTAB.LOCPAR.VAL(1, 1) = 0.1f;
        FITCTL.METHOD() = -2;
        DOFIT(3);
        EXPECT_LT(FITSTA.FITSTA, 2);
        return {PARTAB.LOCPAR.VAL(1, 1), PARWRK.BSTLC, PARWRK.NEVLC,
                std::string(PARTAB.PARTTL(3).view())};
    }
    // The doublet beside a second site that adds nothing (its area fixed at
    // 0): that site's free parameters change no residual, and the end
    // check finds them unfelt.
    void doubletBesideAnEmptySite() {
        freshTables();
        doublet();
        addSite(2, {-0.4f, 0.8f, 0.3f, 0.3f}, 0.0f);
        PARTAB.AFRPAR.KON(1, 2) = 0;
        bounds(1, 2, -1.0f, 1.0f);
        bounds(2, 2, 0.5f, 2.0f);
        PARTAB.LOCPAR.KON(3, 2) = 0;
        PARTAB.LOCPAR.KON(4, 2) = 0;
        FITCTL.METHOD() = -2;
        DOFIT(3);
        EXPECT_LT(FITSTA.FITSTA, 2);
    }
    // The plain doublet, every parameter felt.
    void plainDoublet() {
        freshTables();
        doublet();
        FITCTL.METHOD() = -2;
        DOFIT(3);
        EXPECT_LT(FITSTA.FITSTA, 2);
    }
};

// One free parameter after method -2: the end check makes no estimate in
// its rounds, and whether it restarts from inside the bounds was decided
// by the unfelt parameters of the fit before: a restart more or not, 32
// evaluations in place of 19, and wherever the restart lands.
TEST_F(FitFreshState, AFitEndsAlikeWhateverFitCameBefore) {
    plainDoublet();
    const FitEnd afterPlain = shiftAloneOutsideItsBounds();
    doubletBesideAnEmptySite();
    const FitEnd afterUnfelt = shiftAloneOutsideItsBounds();
    const FitEnd again = shiftAloneOutsideItsBounds();
    EXPECT_GT(afterPlain.shift, 0.2f);  // outside its bounds, as the case needs
    EXPECT_EQ(afterUnfelt, afterPlain);
    EXPECT_EQ(again, afterPlain);
}
