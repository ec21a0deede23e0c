// Whole fits of synthetic spectra (physics models plus GASDEV noise at a fixed
// seed) through DOFIT(3), checked against the true parameters and against
// scipy's curve_fit of analytic Lorentzians on the same data.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "fit_fixture.h"
#include "runtime/status.h"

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
    for (int method : {2, -2, 1, 3, 5}) {
        SCOPED_TRACE(method);
        freshTables();
        const Doublet t;
        doublet(t);
        const auto ref = python(
            "ref_fit.py", "doublet " + dumpSpectrum(1, "doublet.dat") + " 0.9 0.08 0.25 1.1 0.35");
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
        const double tol = method == 1 ? 2.0 : 0.5;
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

namespace {
const real kSextetPos[6] = {-5.33f, -3.08f, -0.84f, 0.84f, 3.08f, 5.33f};
const real kSextetArea[6] = {3.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f};
}  // namespace

class FitSextet : public FitTest {
protected:
    // Six model-2 lines on 1024 channels of 0.025 mm/s; every width tied to
    // the first line's.
    void sextet() {
        FITCTL.MODEL() = 2;
        addSpectrum(1, 1024, 512.5f, 0.025f, 0.01f);
        for (int s = 1; s <= 6; ++s) {
            addSite(s, {kSextetPos[s - 1], 0.28f}, 0.8f * kSextetArea[s - 1]);
            if (s > 1) PARTAB.LOCPAR.KON(2, s) = 102;
        }
        PARTAB.BASPAR.VAL(1, 1) = 1.0f;
        synthesise();
        for (int s = 1; s <= 6; ++s) {
            PARTAB.LOCPAR.VAL(1, s) = kSextetPos[s - 1] + 0.05f * real(s % 3 - 1);
            PARTAB.LOCPAR.VAL(2, s) = 0.33f;
            bounds(1, s, kSextetPos[s - 1] - 0.5f, kSextetPos[s - 1] + 0.5f);
            bounds(2, s, 0.1f, 0.8f);
            PARTAB.AFRPAR.VAL(1, s) = 1.0f;
        }
    }
};

TEST_F(FitSextet, EveryMethodRecoversTheLines) {
    for (int method : {2, -2, 1, 3, 5}) {
        SCOPED_TRACE(method);
        freshTables();
        sextet();
        std::string args = "sextet " + dumpSpectrum(1, "sextet.dat") + " 1.0 0.33";
        for (int s = 0; s < 6; ++s) args += " 0.02";
        for (int s = 0; s < 6; ++s) args += " " + std::to_string(PARTAB.LOCPAR.VAL(1, s + 1));
        const auto ref = python("ref_fit.py", args);
        ASSERT_EQ(ref.size(), 29u);
        FITCTL.METHOD() = method;
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, 0);
        const double tol = method == 1 ? 2.5 : 0.5;
        for (int s = 1; s <= 6; ++s) {
            const double e = ref[14 + 7 + s];
            EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, s), kSextetPos[s - 1], 4 * e) << s;
            EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, s), ref[7 + s], tol * e) << s;
            EXPECT_EQ(PARTAB.LOCPAR.VAL(2, s), PARTAB.LOCPAR.VAL(2, 1));  // tied widths
            EXPECT_NEAR(PARTAB.AFRPAR.VAL(1, s) * 0.025, ref[1 + s], 4 * ref[15 + s]) << s;
        }
        EXPECT_NEAR(PARTAB.LOCPAR.VAL(2, 1), 0.28, 4 * ref[15]);
        EXPECT_NEAR(PARTAB.LOCPAR.VAL(2, 1), ref[1], tol * ref[15]);
        EXPECT_NEAR(reducedChi2(), 1.0, 0.2);
        EXPECT_NEAR(reducedChi2(), ref[28], 0.05);
    }
}

TEST_F(FitSextet, BoundsAndFixedParametersHold) {
    for (int method : {1, 2, 3, 5}) {
        SCOPED_TRACE(method);
        freshTables();
        sextet();
        // Line 6 may not reach its true position; line 3 is fixed off it.
        bounds(1, 6, 5.4f, 6.0f);
        PARTAB.LOCPAR.VAL(1, 6) = 5.6f;
        PARTAB.LOCPAR.KON(1, 3) = 0;
        PARTAB.LOCPAR.VAL(1, 3) = -0.8f;
        FITCTL.METHOD() = method;
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, 0);
        EXPECT_GE(PARTAB.LOCPAR.VAL(1, 6), 5.4f);
        EXPECT_LE(PARTAB.LOCPAR.VAL(1, 6), 6.0f);
        EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, 6), 5.4f, 0.02f);  // pressed against its bound
        EXPECT_EQ(PARTAB.LOCPAR.VAL(1, 3), -0.8f);
        for (int s = 1; s <= 6; ++s) {
            EXPECT_GE(PARTAB.LOCPAR.VAL(2, s), 0.1f);
            EXPECT_LE(PARTAB.LOCPAR.VAL(2, s), 0.8f);
        }
    }
}

TEST_F(FitSextet, AbortFromTheInFitMenuStopsEveryLevel) {
    sextet();
    FITCTL.METHOD() = 1;
    FITCTL(kFcPasses) = 2;
    FITCTL(kFcRepLoc) = 5;   // a report, and a key poll, every five local evaluations
    press({'x', 'a', 'y'});  // any key opens the menu; Abort; yes
    DOFIT(3);
    EXPECT_EQ(FITSTA.FITSTA, kFsAbort);
    EXPECT_EQ(PARWRK.NEVLC, 5);     // the local level stopped right after the report
    EXPECT_EQ(FITCTL(kFcPass), 0);  // no further pass
    EXPECT_EQ(PARWRK.NEVGL, 1);
    // Pass 0's best so far is written back.
    EXPECT_NE(PARTAB.AFRPAR.VAL(1, 1), 1.0f);
    EXPECT_TRUE(std::isfinite(PARTAB.LOCPAR.VAL(1, 1)));
}

TEST_F(FitSextet, PanelEndsOnTheFinalCountsWhateverTheFramesSkipped) {
    sextet();
    FITCTL.METHOD() = 2;
    FITCTL(kFcRepLoc) = 1;  // a report asked for at every local evaluation
    // The headless clock stands still through the fit: after the first
    // periodic report every other one falls in the same display frame and is
    // skipped; the end-of-level report still shows the final count.
    DOFIT(3);
    ASSERT_EQ(FITSTA.FITSTA, 0);
    ASSERT_GT(PARWRK.NEVLC, 10);
    char want[8];
    std::snprintf(want, sizeof want, "%5d", int(PARWRK.NEVLC));
    EXPECT_EQ(row(22, 75, 79), want);
    EXPECT_EQ(row(10, 75, 79), "    1");  // the global level: one evaluation
}

TEST_F(FitSextet, AbortStopsTheLibraryOptimizers) {
    for (int method : {3, 5}) {
        SCOPED_TRACE(method);
        freshTables();
        sextet();
        FITCTL.METHOD() = method;
        FITCTL(kFcPasses) = 1;
        FITCTL(kFcRepLoc) = 4;
        press({'x', 'a', 'y'});
        DOFIT(3);
        EXPECT_EQ(FITSTA.FITSTA, kFsAbort);
        // The library asks the status once an iteration: at most one more
        // finite-difference sweep runs after the request.
        EXPECT_GE(PARWRK.NEVLC, 4);
        EXPECT_LE(PARWRK.NEVLC, 4 + 2 * OPTVEC(2).NFREE + 2);
        EXPECT_EQ(FITCTL(kFcPass), 0);
    }
}

TEST_F(FitSextet, MouseEventsDoNotOpenTheMenu) {
    sextet();
    FITCTL.METHOD() = 2;
    FITCTL(kFcRepLoc) = 1;
    host().moveMouse(10, 10);
    DOFIT(3);
    EXPECT_EQ(FITSTA.FITSTA, 0);
    EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, 1), kSextetPos[0], 0.05f);
}

TEST_F(FitSynthetic, TwoSpectraShareTheDoublet) {
    // The same doublet in two spectra of different scales; the second has its
    // own global area (fitted at the area level) and its own baseline.
    const Doublet t;
    FITCTL.MODEL() = 3;
    addSpectrum(1, 512, 256.5f, 0.04f, 0.01f);
    addSpectrum(2, 400, 180.5f, -0.05f, 0.008f);
    addSite(1, {t.c, t.q, t.g, t.g}, t.a);
    PARTAB.BASPAR.VAL(1, 1) = 1.0f;
    PARTAB.BASPAR.VAL(1, 2) = 0.95f;
    PARTAB.GARPAR.VAL(1, 2) = 0.7f;
    synthesise();
    PARTAB.LOCPAR.VAL(1, 1) = 0.2f;
    PARTAB.LOCPAR.VAL(2, 1) = 1.3f;
    PARTAB.LOCPAR.VAL(3, 1) = 0.35f;
    bounds(1, 1, -0.5f, 1.0f);
    bounds(2, 1, 0.5f, 2.0f);
    bounds(3, 1, 0.15f, 0.8f);
    bounds(4, 1, 0.15f, 0.8f);
    PARTAB.LOCPAR.KON(4, 1) = 103;
    setPar(PARTAB.GARPAR, 1, 2, 1.0f, 0.3f, 1.5f, 201);
    PARTAB.BASPAR.VAL(1, 1) = 0.9f;
    PARTAB.BASPAR.VAL(1, 2) = 0.9f;
    double simplexChi2 = 0.0, bestChi2 = 1.0e30;
    for (int method : {1, 2, 3, 5}) {
        SCOPED_TRACE(method);
        FITCTL.METHOD() = method;
        DOFIT(3);
        // The simplex's area level, held to 10 evaluations a run, is stopped
        // by that limit every time; the local level ends at its minimum and
        // the area level, judged at the best point, at its own: no label.
        EXPECT_EQ(FITSTA.FITSTA, 0);
        EXPECT_NE(std::string(PARTAB.PARTTL(3).view()).find("for fit to data:"), std::string::npos);
        const double chi2 = double(reducedChi2()) * (912 - 7);  // channels less the free parameters
        if (method == 1)
            simplexChi2 = chi2;
        else
            bestChi2 = std::min(bestChi2, chi2);
        EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, 1), t.c, 0.01f);
        EXPECT_NEAR(PARTAB.LOCPAR.VAL(2, 1), t.q, 0.02f);
        EXPECT_NEAR(PARTAB.LOCPAR.VAL(3, 1), t.g, 0.05f);
        // This noise puts the minimum's area at 0.676; the simplex, whose
        // area level is held to 10 evaluations a run, ends about 0.1
        // chi-squared units above it, 0.011 lower in the area.
        EXPECT_NEAR(PARTAB.GARPAR.VAL(1, 2), 0.7f, method == 1 ? 0.04f : 0.03f);
        EXPECT_NEAR(PARTAB.BASPAR.VAL(1, 1), 1.0f, 0.003f);
        EXPECT_NEAR(PARTAB.BASPAR.VAL(1, 2), 0.95f, 0.003f);
        EXPECT_NEAR(reducedChi2(), 1.0, 0.2);
        // Restart from the same start values for the next method.
        PARTAB.LOCPAR.VAL(1, 1) = 0.2f;
        PARTAB.LOCPAR.VAL(2, 1) = 1.3f;
        PARTAB.LOCPAR.VAL(3, 1) = 0.35f;
        PARTAB.GARPAR.VAL(1, 2) = 1.0f;
    }
    EXPECT_LT(simplexChi2 - bestChi2, 0.15);
}

TEST_F(FitSynthetic, ConstraintCycleEndsTheFitUntouched) {
    const Doublet t;
    doublet(t);
    PARTAB.LOCPAR.KON(3, 1) = 104;
    PARTAB.LOCPAR.KON(4, 1) = 103;
    const real before = PARTAB.LOCPAR.VAL(1, 1);
    FITCTL.METHOD() = 2;
    int ierr = 0;
    PSUBAY(ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(PARTAB.LOCPAR.VAL(1, 1), before);
    EXPECT_EQ(PARWRK.NEVGL, 0);  // nothing evaluated
}

TEST_F(FitSynthetic, BadMethodIsAnError) {
    const Doublet t;
    doublet(t);
    FITCTL.METHOD() = 9;
    int ierr = 0;
    PSUBAY(ierr);
    EXPECT_EQ(ierr, St::kFitError);
    EXPECT_EQ(FITSTA.FITSTA, kFsError);
}

TEST_F(FitSynthetic, WeightOfTheAreaFractionKeepsTheResult) {
    // The same doublet fitted with the free area fraction's weight at 1, 2
    // and 0.5: the fraction, the site curve and chi-squared stay the same.
    real frac1 = 0.0f, chi1 = 0.0f, depth1 = 0.0f;
    for (real w : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(w);
        freshTables();
        const Doublet t;
        doublet(t);
        PARTAB.AFRPAR.SCALE(1, 1) = w;
        FITCTL.METHOD() = 2;
        DOFIT(3);
        ASSERT_EQ(FITSTA.FITSTA, 0);
        // Site curve at its deepest channel: the total model minus the baseline.
        real depth = 0.0f, total = 0.0f;
        for (int i = 1; i <= 512; ++i)
            if (std::fabs(MODSPC.THEO(i, 1, 1, 0)) > std::fabs(depth)) {
                depth = MODSPC.THEO(i, 1, 1, 0);
                total = MODSPC.THEO(i, 1, 0, 0) - PARTAB.BASPAR.VAL(1, 1);
            }
        EXPECT_GT(std::fabs(depth), 0.01f);
        EXPECT_NEAR(depth, total, 1e-4f * std::fabs(total));
        if (w == 1.0f) {
            frac1 = PARTAB.AFRPAR.VAL(1, 1);
            chi1 = reducedChi2();
            depth1 = depth;
            EXPECT_NEAR(frac1, t.a, 0.05f * t.a);
        } else {
            EXPECT_NEAR(PARTAB.AFRPAR.VAL(1, 1), frac1, 1e-3f * frac1);
            EXPECT_NEAR(depth, depth1, 1e-3f * std::fabs(depth1));
            EXPECT_NEAR(reducedChi2(), chi1, 1e-4f * chi1);
        }
    }
}
