// Whole fits of synthetic spectra (physics models plus GASDEV noise at a fixed
// seed) through DOFIT(3), checked against the true parameters and against
// scipy's curve_fit of analytic Lorentzians on the same data.
#include <cmath>

#include "fit_fixture.h"

namespace {
struct Doublet {
    real c = 0.3f, q = 1.2f, g = 0.3f, a = 2.0f, base = 1.0f;
};
}  // namespace

class FitSynthetic : public FitTest {
protected:
    // One spectrum of 512 channels, 0.04 mm/s each, and a model-3 doublet
    // whose second width is tied to the first.
    void doublet(const Doublet& t) {
        FITCTL.MODEL() = 3;
        addSpectrum(1, 512, 256.5f, 0.04f, 0.01f);
        addSite(1, {t.c, t.q, t.g, t.g}, t.a);
        PARTAB.BASPAR.VAL(1, 1) = t.base;
        synthesise();
        PARTAB.LOCPAR.VAL(1, 1) = 0.25f;
        PARTAB.LOCPAR.VAL(2, 1) = 1.1f;
        PARTAB.LOCPAR.VAL(3, 1) = 0.35f;
        PARTAB.LOCPAR.VAL(4, 1) = 0.35f;
        bounds(1, 1, -0.5f, 1.0f);
        bounds(2, 1, 0.5f, 2.0f);
        bounds(3, 1, 0.15f, 0.8f);
        bounds(4, 1, 0.15f, 0.8f);
        PARTAB.LOCPAR.KON(4, 1) = 103;
        PARTAB.AFRPAR.VAL(1, 1) = 1.0f;
        PARTAB.BASPAR.VAL(1, 1) = 0.9f;
    }
};

TEST_F(FitSynthetic, DoubletEveryMethod) {
    for (int method : {2, -2, 1}) {
        SCOPED_TRACE(method);
        SetUp();
        const Doublet t;
        doublet(t);
        const auto ref = python("ref_fit.py", "doublet " + dumpSpectrum(1, "doublet.dat") +
                                                  " 0.9 0.08 0.25 1.1 0.35");
        ASSERT_EQ(ref.size(), 11u);
        FITCTL.METHOD() = method;
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, 0);
        const real c = PARTAB.LOCPAR.VAL(1, 1), q = PARTAB.LOCPAR.VAL(2, 1),
                   g = PARTAB.LOCPAR.VAL(3, 1);
        const double ec = ref[7], eq = ref[8], eg = ref[9];
        // Within the errors of the truth, and close to the reference estimate.
        EXPECT_NEAR(c, t.c, 4 * ec);
        EXPECT_NEAR(q, t.q, 4 * eq);
        EXPECT_NEAR(g, t.g, 4 * eg);
        const double tol = method == 1 ? 2.0 : 0.3;
        EXPECT_NEAR(c, ref[2], tol * ec);
        EXPECT_NEAR(q, ref[3], tol * eq);
        EXPECT_NEAR(g, ref[4], tol * eg);
        EXPECT_EQ(PARTAB.LOCPAR.VAL(4, 1), g);  // the tie holds
        EXPECT_NEAR(PARTAB.BASPAR.VAL(1, 1), ref[0], 3 * ref[5]);
        // Areas: ours in value x channels, the reference in value x mm/s.
        EXPECT_NEAR(PARTAB.AFRPAR.VAL(1, 1) * 0.04, ref[1], 3 * ref[6]);
        EXPECT_NEAR(reducedChi2(), 1.0, 0.2);
        EXPECT_NEAR(reducedChi2(), ref[10], 0.05);
    }
}
