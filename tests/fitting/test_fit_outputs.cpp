// A whole sextet fit ends where it always ended: the fitted values, their
// reduced chi-squared and the model spectrum, for two optimizers, against
// tests/fitting/fit_outputs.txt (see tests/outputfix.h).  Two forms: every
// line with its own free area (seven linear columns), and the line areas tied
// to the first line's in the ratio 3:2:1:1:2:3 (two linear columns: one area
// and the baseline).
// Speed work on the models, the linear sub-fit or the progress display must
// keep this green.
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "outputfix.h"

namespace {
const real kPos[6] = {-5.33f, -3.08f, -0.84f, 0.84f, 3.08f, 5.33f};
const real kArea[6] = {3.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f};
}  // namespace

class FitOutputs : public FitTest {
protected:
    // Six model-2 lines on 1024 channels of 0.025 mm/s, widths tied to the
    // first line's, started off the true positions.
    void sextet() {
        FITCTL.MODEL() = 2;
        addSpectrum(1, 1024, 512.5f, 0.025f, 0.01f);
        for (int s = 1; s <= 6; ++s) {
            addSite(s, {kPos[s - 1], 0.28f}, 0.8f * kArea[s - 1]);
            if (s > 1) PARTAB.LOCPAR.KON(2, s) = 102;
        }
        PARTAB.BASPAR.VAL(1, 1) = 1.0f;
        synthesise();
        for (int s = 1; s <= 6; ++s) {
            PARTAB.LOCPAR.VAL(1, s) = kPos[s - 1] + 0.05f * real(s % 3 - 1);
            PARTAB.LOCPAR.VAL(2, s) = 0.33f;
            bounds(1, s, kPos[s - 1] - 0.5f, kPos[s - 1] + 0.5f);
            bounds(2, s, 0.1f, 0.8f);
            PARTAB.AFRPAR.VAL(1, s) = 1.0f;
        }
    }
    // The areas of lines 2 to 6 tied to line 1's in their true ratio.
    static void tieAreas() {
        for (int s = 2; s <= 6; ++s) {
            PARTAB.AFRPAR.KON(1, s) = 101;
            PARTAB.AFRPAR.SCALE(1, s) = kArea[s - 1] / kArea[0];
        }
    }
};

TEST_F(FitOutputs, SextetFitUnchanged) {
    outputfix::Recorded rec("tests/fitting/fit_outputs.txt");
    for (const bool tied : {false, true})
        for (int method : {2, 5}) {
            SCOPED_TRACE(method);
            SCOPED_TRACE(tied ? "areas tied" : "areas free");
            freshTables();
            sextet();
            if (tied) tieAreas();
            FITCTL.METHOD() = method;
            DOFIT(3);
            ASSERT_EQ(FITSTA.FITSTA, 0);
            std::vector<double> v;
            for (int s = 1; s <= 6; ++s) {
                v.push_back(PARTAB.LOCPAR.VAL(1, s));
                v.push_back(PARTAB.LOCPAR.VAL(2, s));
                v.push_back(PARTAB.AFRPAR.VAL(1, s));
            }
            v.push_back(PARTAB.BASPAR.VAL(1, 1));
            const std::string m =
                (tied ? "sextet_tied_method" : "sextet_method") + std::to_string(method);
            rec.check(m + "_values", v);
            rec.check(m + "_chi2", {double(PARWRK.RCHMIN)});
            std::vector<double> model;
            for (int i = 1; i <= 1024; ++i) model.push_back(MODSPC.THEO(i, 1, 0, 0));
            rec.check(m + "_model", model);
        }
    rec.finish();
}
