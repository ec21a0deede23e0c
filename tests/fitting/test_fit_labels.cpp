// What a fit says about how it ended: the evaluation limit that stopped it
// (fit status 1, the message row, the title line and the parameter file), a
// false-convergence end that a restart from the end point does not improve
// (no label), and Monte Carlo passes that never label the fit's own result.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"
#include "fitting/calopt.h"
#include "shellkit/message.h"

namespace {
std::vector<std::string> gShown;

std::string slurp(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A least-squares problem of two variables whose minimum (0.3, 0.7; 0.25)
// sits on a cusp of the first residual, as chi-squared of shared lines bends
// where a line crosses a channel boundary; the adapter keeps the level's
// best value as a level objective does.
void kinked(int M, int P, FView1<real> X, int& NF, FView1<real> R, FView1<int4>, FView1<real>,
            void*) {
    (void)P;
    if (!(std::isfinite(X(1)) && std::isfinite(X(2)))) {
        NF = 0;
        return;
    }
    R(1) = 3.0f * std::sqrt(std::fabs(X(1) - 0.3f));
    R(2) = 3.0f * (X(2) - 0.7f);
    R(3) = 0.5f;
    for (int i = 4; i <= M; ++i) R(i) = 0.0f;
    real f = 0.0f;
    for (int i = 1; i <= M; ++i) f += R(i) * R(i);
    ++PARWRK.NEVGA;
    if (f < PARWRK.BSTGA) PARWRK.BSTGA = f;
}
void unusedF1(FView1<real>, int, FView1<const real>, FView1<const real>, real& F) { F = 0.0f; }
}  // namespace

class FitLabels : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        gShown.clear();
        MSGTAP = MessageTap{};
        MSGTAP.message = [](std::string_view t) { gShown.emplace_back(t); };
        MSGTAP.errmsg = [](std::string_view t) { gShown.emplace_back(t); };
    }
    void TearDown() override {
        MSGTAP = MessageTap{};
        FitTest::TearDown();
    }
    static bool shown(const std::string& part) {
        for (const auto& m : gShown)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    static std::string title() { return std::string(PARTAB.PARTTL(3).view()); }
};

TEST_F(FitLabels, TheEvaluationLimitIsSaid) {
    // Every method stopped by the local limit (a few evaluations, none, or a
    // limit below 0) ends with status 1, the warning, the title line and the
    // written parameter file saying so; with room to converge nothing does.
    for (int method : {1, 2, -2, 3, 5}) {
        for (int limit : {6, 0, -2, 4000}) {
            SCOPED_TRACE(::testing::Message() << "method " << method << " limit " << limit);
            freshTables();
            doublet();
            FITCTL.METHOD() = method;
            FITCTL(kFcEvalLoc) = limit;
            real start[4];
            for (int i = 1; i <= 4; ++i) start[i - 1] = PARTAB.LOCPAR.VAL(i, 1);
            gShown.clear();
            DOFIT(3);
            const bool stopped = limit != 4000;
            if (limit <= 0) {
                // no step allowed: the start point is the result
                for (int i = 1; i <= 4; ++i) EXPECT_EQ(PARTAB.LOCPAR.VAL(i, 1), start[i - 1]) << i;
            }
            EXPECT_EQ(FITSTA.FITSTA, stopped ? kFsLimit : 0);
            EXPECT_EQ(title().find("LIMIT REACHED") != std::string::npos, stopped) << title();
            EXPECT_EQ(shown("evaluation limit stopped the fit"), stopped);
            EXPECT_EQ(slurp("fitout.spi").find("LIMIT REACHED") != std::string::npos, stopped);
            EXPECT_EQ(title().find("NOT CONVERGED"), std::string::npos);
            if (!stopped) {
                EXPECT_NEAR(reducedChi2(), 1.0, 0.25);
            }
        }
    }
}

TEST_F(FitLabels, ALabelSaysTheResultIsNotAtItsMinimum) {
    // Every method on a ladder of local limits, from too few evaluations to
    // more than enough: a result within 0.05 of the minimum carries no label
    // (a method stopped by the limit after it had reached the minimum is at
    // its minimum), a result more than 1 above it carries one.  The minimum:
    // the lowest of every method's fit with room to converge.
    const int methods[] = {1, 2, -2, 3, 5};
    const double dof = 256 - 5;  // channels less the free parameters
    double best = 1.0e30;
    for (int method : methods) {
        freshTables();
        doublet();
        FITCTL.METHOD() = method;
        FITCTL(kFcEvalLoc) = 4000;
        DOFIT(3);
        ASSERT_EQ(FITSTA.FITSTA, 0) << method;
        best = std::min(best, double(reducedChi2()) * dof);
    }
    int atMinimum = 0, away = 0;
    for (int method : methods) {
        for (int limit = 2; limit <= 120; limit += method == 1 ? 3 : 1) {
            SCOPED_TRACE(::testing::Message() << "method " << method << " limit " << limit);
            freshTables();
            doublet();
            FITCTL.METHOD() = method;
            FITCTL(kFcEvalLoc) = limit;
            DOFIT(3);
            const double above = double(reducedChi2()) * dof - best;
            const bool label = title().find("LIMIT REACHED") != std::string::npos ||
                               title().find("NOT CONVERGED") != std::string::npos;
            if (above < 0.05) {
                ++atMinimum;
                EXPECT_FALSE(label) << above << " " << title();
                EXPECT_EQ(FITSTA.FITSTA, 0);
            } else if (above > 1.0) {
                ++away;
                EXPECT_TRUE(label) << above << " " << title();
            }
        }
    }
    EXPECT_GT(atMinimum, 20);
    EXPECT_GT(away, 10);
}

TEST_F(FitLabels, AFalseConvergenceARestartDoesNotImproveCarriesNoLabel) {
    // The cusp ends the bounded minimiser's runs in false convergence at its
    // minimum, more than once; once a restart from the end point gains
    // nothing, the level ended at its minimum and carries no label.  (The
    // least-squares driver ends there by its function test.)
    for (int method : {3, 5}) {
        SCOPED_TRACE(method);
        Arr1<real, 2> x, lo, hi, xw;
        Arr1<real, 3> fvec;
        x(1) = 0.0f;
        x(2) = 0.2f;
        lo.fill(-2.0f);
        hi.fill(2.0f);
        real f = 0.0f;
        int ierr = 0;
        FITSTA.FITSTA = 0;
        CALOPT(2, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi), 3, 100, 3,
               method, unusedF1, nullptr, nullptr, nullptr, kinked, FView1<real>(xw), f,
               FView1<real>(fvec), ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_NEAR(xw(1), 0.3f, 0.01f);
        EXPECT_NEAR(xw(2), 0.7f, 0.01f);
        EXPECT_LT(PARWRK.BSTGA, 0.26f);
        EXPECT_EQ(caloptLevelEnd(3), 0);
    }
}

TEST_F(FitLabels, MonteCarloPassesNeverLabelTheResult) {
    // Pass 0 fits noise-free data from the truth and ends at its minimum
    // within the limit; every Monte Carlo pass fits noisy data from the same
    // start and is stopped by the limit.  The result (pass 0) carries no
    // label; the fit log counts the passes.
    const auto doublet = [&] {  // noise-free doublet data, method 2, bounds about the truth
        freshTables();
        FITCTL.MODEL() = 3;
        addSpectrum(1, 256, 128.5f, 0.06f, 0.01f);
        addSite(1, {0.3f, 1.2f, 0.3f, 0.3f}, 2.0f);
        PARTAB.BASPAR.VAL(1, 1) = 1.0f;
        synthesise(false);
        bounds(1, 1, -0.5f, 1.0f);
        bounds(2, 1, 0.5f, 2.0f);
        bounds(3, 1, 0.15f, 0.8f);
        bounds(4, 1, 0.15f, 0.8f);
        PARTAB.LOCPAR.KON(4, 1) = 103;
        FITCTL.METHOD() = 2;
    };
    doublet();
    FITCTL(kFcEvalLoc) = 4000;
    DOFIT(3);  // the count pass 0 needs from the truth
    ASSERT_EQ(FITSTA.FITSTA, 0);
    const int needed = PARWRK.NEVLC;
    doublet();
    FITCTL(kFcEvalLoc) = needed + 1;
    FITCTL(kFcMonte) = 1;
    FITCTL(kFcPasses) = 3;
    CFGPTH.MONTE = "monte.out";
    gShown.clear();
    DOFIT(3);
    EXPECT_EQ(FITSTA.FITSTA, 0);
    EXPECT_NE(title().find("for fit to data:"), std::string::npos) << title();
    EXPECT_FALSE(shown("evaluation limit stopped"));
    EXPECT_NEAR(PARTAB.LOCPAR.VAL(2, 1), 1.2f, 1e-3f);
}

TEST_F(FitLabels, MonteCarloPassesStoppedShortLeaveTheResultUnlabelled) {
    // An alpha-iron sextet (model 7, lines shared between neighbouring
    // channels, so chi-squared bends where a line crosses a channel
    // boundary) fitted by the bounded least-squares driver with a hundred Monte
    // Carlo passes at a fixed seed.  Pass 0 ends at its minimum within the
    // local limit; a few passes are stopped by it short of theirs (the end
    // check clears those the limit stopped at or near their minimum, which
    // most passes, started from pass 0's result, reach: hence a hundred
    // passes).  The result is pass 0's and says
    // nothing of theirs (the label once came from any pass that ended so);
    // the fit log counts the passes that stopped short or at the limit.
    freshTables();
    RMARIN_SEED(1806, 9373);
    FITCTL.MODEL() = 7;
    addSpectrum(1, 512, 256.5f, 0.04f, 0.003f);
    const real z = 330.0f * 6.59053e-2f * 0.1033f;  // 330 kG in mm/s
    addSite(1, {0.25f, z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 3.0f}, 6.0f);
    PARTAB.BASPAR.VAL(1, 1) = 1.0f;
    synthesise();
    const real lo[9] = {0.1f, z - 0.27f, 0, -1, 0, -1, 0, 1, 2};
    const real hi[9] = {0.6f, z + 0.27f, 0, 1, 0, 1, 0, 3, 4};
    const real start[9] = {0.3f, z * 325.0f / 330.0f, 0, 0, 0, 0, 0, 2, 3};
    for (int i = 1; i <= 9; ++i) {
        bounds(i, 1, lo[i - 1], hi[i - 1]);
        PARTAB.LOCPAR.VAL(i, 1) = start[i - 1];
        if (lo[i - 1] == hi[i - 1]) PARTAB.LOCPAR.KON(i, 1) = 0;
    }
    PARTAB.BASPAR.VAL(1, 1) = 0.95f;
    PARTAB.AFRPAR.VAL(1, 1) = 1.0f;
    FITCTL.METHOD() = 5;
    FITCTL(kFcEvalLoc) = 34;
    FITCTL(kFcMonte) = 1;
    FITCTL(kFcPasses) = 100;
    FITCTL(kFcLog) = 1;
    CFGPTH.TEXT = "mclog.txt";
    CFGPTH.MONTE = "monte.out";
    gShown.clear();
    DOFIT(3);
    EXPECT_EQ(FITSTA.FITSTA, 0);
    EXPECT_NE(title().find("for fit to data:"), std::string::npos) << title();
    EXPECT_NE(slurp("fitout.spi").find("for fit to data:"), std::string::npos);
    EXPECT_FALSE(shown("false convergence"));
    EXPECT_FALSE(shown("evaluation limit stopped"));
    const std::string log = slurp("mclog.txt");
    EXPECT_NE(log.find("Monte Carlo passes stopped short or at the limit:"), std::string::npos)
        << "no Monte Carlo pass stopped short: the test would show nothing\n"
        << log;
}

namespace {
// A narrow curved valley on an offset of 1000 (1002 residuals of a
// least-squares problem of two variables, 1000 of them 1 as a good fit's
// channels, minimum 1000 at (1, 1)); the
// adapters of every method keep the level's best value and point as a
// level objective does.
real gValleyScale = 30.0f;
constexpr int kValleyM = 1002;
void valleyResiduals(FView1<const real> x, FView1<real> r) {
    const double a = double(x(2)) - double(x(1)) * double(x(1));
    r(1) = static_cast<real>(double(gValleyScale) * a);
    r(2) = 1.0f - x(1);
    for (int i = 3; i <= kValleyM; ++i) r(i) = 1.0f;
}
real valleyNote(FView1<const real> x, FView1<const real> r, int m) {
    double f = 0.0;
    for (int i = 1; i <= m; ++i) f += double(r(i)) * double(r(i));
    ++PARWRK.NEVGA;
    if (real(f) < PARWRK.BSTGA) {
        PARWRK.BSTGA = real(f);
        for (int i = 1; i <= 2; ++i) BSTVEC.PBEST(i, 3, 3) = x(i);
    }
    return real(f);
}
void valley1(FView1<real> X, int, FView1<const real>, FView1<const real>, real& F) {
    Arr1<real, kValleyM> r;
    valleyResiduals(FView1<const real>(X.data(), 2), FView1<real>(r));
    F = valleyNote(FView1<const real>(X.data(), 2), FView1<const real>(r), kValleyM);
}
void valley2(int M, int, real* X, real* FVEC, int&) {
    valleyResiduals(FView1<const real>(X, 2), FView1<real>(FVEC, M));
    valleyNote(FView1<const real>(X, 2), FView1<const real>(FVEC, M), M);
}
void valley5(int M, int, FView1<real> X, int&, FView1<real> R, FView1<int4>, FView1<real>, void*) {
    valleyResiduals(FView1<const real>(X.data(), 2), R);
    valleyNote(FView1<const real>(X.data(), 2), FView1<const real>(R.data(), M), M);
}
}  // namespace

TEST_F(FitLabels, ANarrowValleyEndsAtItsMinimumOrSaysSo) {
    // Every method's own stopping rule fires in the narrower valleys while
    // chi-squared still falls by units along them (the simplex, the
    // bounded minimiser and least-squares driver from width 100, Levenberg-
    // Marquardt at 300); the end check goes on from there and labels what it
    // cannot finish.  No result more than 1 above the minimum is unlabelled,
    // none within 0.05 of it labelled.
    for (real scale : {10.0f, 30.0f, 100.0f, 300.0f}) {
        gValleyScale = scale;
        for (int method : {1, 2, -2, 3, 5}) {
            SCOPED_TRACE(::testing::Message() << "method " << method << " scale " << scale);
            Arr1<real, 2> x, lo, hi, xw;
            Arr1<real, kValleyM> fvec;
            x(1) = -1.2f;
            x(2) = 1.0f;
            lo.fill(-3.0f);
            hi.fill(3.0f);
            real f = 0.0f;
            int ierr = 0;
            FITSTA.FITSTA = 0;
            CALOPT(2, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi),
                   kValleyM, 20000, 3, method, valley1, valley2, nullptr, nullptr, valley5,
                   FView1<real>(xw), f, FView1<real>(fvec), ierr);
            EXPECT_EQ(ierr, 0);
            const double above = double(PARWRK.BSTGA) - 1000.0;
            if (caloptLevelEnd(3) == 0) {
                EXPECT_LT(above, 1.0);
            } else {
                EXPECT_GT(above, 0.05);
            }
        }
    }
}

TEST_F(FitLabels, AnInnerLevelStoppedByItsLimitPerRunDoesNotLabelAResultAtItsMinimum) {
    // Two spectra of one doublet, the second with a free global area: the
    // global-area level optimises inside every evaluation of the local
    // level, each run held to the global-area limit (1 to 10 evaluations,
    // which every method reaches there).  Whether the fit reached its
    // minimum is the local level's (the outermost) to say: a result within
    // 0.05 of the minimum carries no label, one more than 1 above it (the
    // local limit of 10 stops the fit) carries one.  The minimum: the lowest
    // of the fits with room to converge.
    const auto nested = [&](int method, int areaLimit, int localLimit) {
        freshTables();
        FITCTL.MODEL() = 3;
        addSpectrum(1, 256, 128.5f, 0.06f, 0.01f);
        addSpectrum(2, 256, 120.5f, 0.05f, 0.01f);
        addSite(1, {0.3f, 1.2f, 0.3f, 0.3f}, 2.0f);
        PARTAB.BASPAR.VAL(1, 1) = 1.0f;
        PARTAB.BASPAR.VAL(1, 2) = 1.0f;
        setPar(PARTAB.GARPAR, 1, 2, 0.8f, 0.3f, 1.5f, 201);
        synthesise();
        bounds(1, 1, -0.5f, 1.0f);
        bounds(2, 1, 0.5f, 2.0f);
        bounds(3, 1, 0.15f, 0.8f);
        bounds(4, 1, 0.15f, 0.8f);
        PARTAB.LOCPAR.KON(4, 1) = 103;
        PARTAB.LOCPAR.VAL(1, 1) = 0.25f;
        PARTAB.LOCPAR.VAL(2, 1) = 1.3f;
        PARTAB.GARPAR.VAL(1, 2) = 1.0f;
        PARTAB.BASPAR.VAL(1, 1) = 0.95f;
        PARTAB.BASPAR.VAL(1, 2) = 0.95f;
        FITCTL.METHOD() = method;
        FITCTL(kFcEvalArea) = areaLimit;
        FITCTL(kFcEvalLoc) = localLimit;
        DOFIT(3);
    };
    const double dof = 2 * 256 - 6;  // channels less the free parameters
    double best = 1.0e30;
    for (int method : {2, 3, 5}) {
        nested(method, 4000, 4000);
        ASSERT_EQ(FITSTA.FITSTA, 0) << method;
        best = std::min(best, double(reducedChi2()) * dof);
    }
    int atMinimum = 0, away = 0;
    for (int method : {1, 2, -2, 3, 5})
        for (int localLimit : {4000, 10})
            for (int areaLimit : {1, 2, 3, 5, 10}) {
                SCOPED_TRACE(::testing::Message() << "method " << method << " global-area limit "
                                                  << areaLimit << " local limit " << localLimit);
                gShown.clear();
                nested(method, areaLimit, localLimit);
                const double above = double(reducedChi2()) * dof - best;
                if (above < 0.05) {
                    ++atMinimum;
                    EXPECT_EQ(title().find("LIMIT REACHED"), std::string::npos) << above;
                    EXPECT_EQ(title().find("NOT CONVERGED"), std::string::npos) << above;
                    EXPECT_EQ(FITSTA.FITSTA, 0) << above;
                    EXPECT_FALSE(shown("evaluation limit stopped")) << above;
                } else if (above > 1.0) {
                    ++away;
                    EXPECT_NE(title().find("LIMIT REACHED"), std::string::npos) << above;
                    EXPECT_EQ(FITSTA.FITSTA, kFsLimit) << above;
                    EXPECT_TRUE(shown("evaluation limit stopped")) << above;
                }
            }
    EXPECT_GT(atMinimum, 10);
    EXPECT_GT(away, 5);
}

TEST_F(FitLabels, CurvedValleyEndsReachTheirMinimumOrSaySo) {
    // Three doublets fitted to a broad splitting distribution (fitacc.py,
    // qsd3).  Realisation 9: the simplex, Levenberg-Marquardt and the
    // bounded minimiser stop about 3 units above the minimum in a curved
    // valley where the Gauss-Newton step promises a few hundredths (the
    // valley bends away from every straight line); a plain descent from
    // there reaches the minimum.  Realisation 14: Levenberg-Marquardt, with
    // and without bounds, stops 4.6 units above the nearest minimum where
    // the step promises 0.03 and the finishing run, a Gauss-Newton method,
    // gains nothing: the full Hessian of chi-squared is flat or negative
    // there (J'J cannot see that) and a descent along a curved path goes on
    // down.  Each fit ends within a unit of the reference minimum or
    // carries a label.
    const struct {
        int seed;
        std::vector<int> methods;
    } cases[] = {{9, {1, 2, 3}}, {14, {2, -2}}};
    for (const auto& c : cases) {
        std::vector<int> label;
        const auto v = fitacc::judge("qsd3", c.seed, c.methods, nullptr, &label);
        ASSERT_EQ(v.size(), c.methods.size());
        for (std::size_t m = 0; m < c.methods.size(); ++m) {
            SCOPED_TRACE(::testing::Message() << "realisation " << c.seed << " method "
                                              << c.methods[m] << " dchi2 " << v[m].dchi2);
            if (label[m] == 0) {
                EXPECT_LT(v[m].dchi2, 1.0);
            } else {
                EXPECT_GT(v[m].dchi2, 0.05);
            }
        }
    }
}
