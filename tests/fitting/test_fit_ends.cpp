// Fits end at a minimum or say so: fit problems drawn at random
// (tests/fitting/fitacc.py, case "rand": singlets, doublets, sextets, field
// and splitting distributions, several spectra with ties and a free global
// area; 1-4 sites, overlapping lines, starts up to 50 % off, minima on
// bounds, a few local evaluation limits), each fitted by every method and
// judged by an independent reference (numpy model, scipy least_squares)
// and by a plain descent from the program's end (scipy, bounded like the
// method; for METHOD -2 in the end check's box, a hundred spans wider than
// the bounds and the end on either side).  The property: no fit
// without a label ends more than 1 unit above the point its descent
// reaches (where the program's own chi-squared agrees that the point is
// lower), and no labelled fit lies within 0.05 of the minimum its descent
// reaches.  A label is NOT CONVERGED or LIMIT REACHED in the title; the
// chi-squared note changes no title and counts as none.
#include <sstream>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"
#include "fitting/calopt.h"
#include "valley.h"

namespace {
struct EndCheck {
    int unsaid = 0, falseLabels = 0, fits = 0;
};

// Fits CASE at SEED with every method in METHODS and checks the property;
// with TO_REFERENCE also that no fit without a label ends more than a unit
// above the reference minimum (where the drawn problem has no other local
// minimum a method may rightly stop in).
void checkEnds(const std::string& name, int seed, const std::vector<int>& methods, EndCheck& c,
               bool toReference = false) {
    std::vector<int> label;
    std::vector<double> own;
    const auto v = fitacc::judge(name, seed, methods, nullptr, &label, {}, nullptr, &own);
    ASSERT_EQ(v.size(), methods.size()) << name << " " << seed;
    for (std::size_t m = 0; m < v.size(); ++m) {
        SCOPED_TRACE(::testing::Message()
                     << name << " seed " << seed << " method " << v[m].method << " dchi2 "
                     << v[m].dchi2 << " after descent " << v[m].descent << " label " << label[m]);
        ++c.fits;
        const bool said = label[m] == fitacc::kLabelShort || label[m] == fitacc::kLabelLimit;
        const double gain = v[m].dchi2 - v[m].descent;
        if (!said && gain > 1.0) {
            // the program's own chi-squared at the descent's end
            ASSERT_FALSE(v[m].descentEnd.empty());
            const double ownAt = fitacc::ownChiAt(name, seed, v[m].descentEnd);
            EXPECT_LE(own[m] - ownAt, 1.0) << "own chi-squared " << own[m] << " at the end, "
                                           << ownAt << " at the descent's end";
            if (own[m] - ownAt > 1.0) ++c.unsaid;
        }
        if (!said && toReference) {
            EXPECT_LE(v[m].dchi2, 1.0) << "above the reference minimum with no label";
            if (v[m].dchi2 > 1.0) ++c.unsaid;
        }
        if (said) {
            EXPECT_GE(gain, 0.05);
            if (gain < 0.05) ++c.falseLabels;
        }
    }
}
}  // namespace

class FitEnds : public FitTest {};

TEST_F(FitEnds, DrawnProblemsEndAtAMinimumOrSaySo) {
    // Seven drawn problems (35 fits), among them ends a descent left units
    // above with no label: the simplex stopped 17 above by a local limit of
    // 2 on three spectra with a free global area (draw 60),
    // Levenberg-Marquardt 1.5 above on two spectra of two doublets (draw
    // 158).  bench/fitacc runs a thousand fits of such draws.
#if defined(__SANITIZE_ADDRESS__) || defined(ZORVA_BOUNDS_CHECK)
    const std::vector<int> seeds = {60};
#else
    const std::vector<int> seeds = {57, 58, 59, 60, 61, 62, 158};
#endif
    EndCheck c;
    for (int seed : seeds) checkEnds("rand", seed, {1, 2, -2, 3, 5}, c);
    EXPECT_EQ(c.unsaid, 0);
    EXPECT_EQ(c.falseLabels, 0);
    EXPECT_EQ(c.fits, int(seeds.size()) * 5);
}

TEST_F(FitEnds, EndsOnAFlatStretchOfACurvedChannelGoOnOrSaySo) {
    // Four overlapping singlets (draw 199): the bounded minimiser and the
    // least-squares driver stop 1.7 above the minimum where the floor of a
    // curved channel is flat for a stretch (a descent in double precision
    // gains 1e-4 per step for forty steps before the units follow, and
    // chi-squared rises by a hundred along the straight line to the
    // minimum).  Every run from the end stops at once and the
    // negative-curvature probe sees positive curvature; runs started a
    // little way off along the valley go on down.
    EndCheck c;
    checkEnds("rand", 199, {3, 5}, c);
    EXPECT_EQ(c.unsaid, 0);
    EXPECT_EQ(c.falseLabels, 0);
    EXPECT_EQ(c.fits, 2);
}

TEST_F(FitEnds, AnEndStillGainingHundredthsAfterItsRoundsIsJudgedByAnotherRun) {
    // Levenberg-Marquardt on draw 10: the end check's descent went on for
    // its four rounds (the negative-curvature probe twice finding a lower
    // point in a valley degenerate to 1e-5), and the judging run from the
    // probe's point gained 0.029: the end was labelled NOT CONVERGED where a
    // descent from it gains 0.041.  A second judging run gains 0.001.
    EndCheck c;
    checkEnds("rand", 10, {2}, c);
    EXPECT_EQ(c.unsaid, 0);
    EXPECT_EQ(c.falseLabels, 0);
    EXPECT_EQ(c.fits, 1);
}

TEST_F(FitEnds, AParameterTheModelDoesNotFeelAtTheEndIsProbedFurtherOff) {
    // A field distribution whose width collapsed to 0 (draw 80: the bounded
    // least-squares driver ended 88 units above the minimum with no label).
    // Below a third of the field step the model does not depend on the width
    // at all, so every difference from the end sees nothing (a plain
    // descent from it, bounded like the method, gains nothing either) while
    // chi-squared falls from a larger width on.  Every method must end
    // within a unit of the reference minimum or say so.
    EndCheck c;
    checkEnds("rand", 80, {1, 2, -2, 3, 5}, c, true);
    EXPECT_EQ(c.unsaid, 0);
    EXPECT_EQ(c.falseLabels, 0);
    EXPECT_EQ(c.fits, 5);
}

TEST_F(FitEnds, AnUnboundedEndIsJudgedOnItsParametersScale) {
    // Method -2 on two drawn problems whose ends lie far outside the
    // bounds: two sextets whose intensity ratios run off towards infinity
    // (draw 35: chi-squared still falls by units along them, NOT CONVERGED
    // is right) and two doublets at another local minimum (draw 39, where a
    // promise whose difference steps were taken from the descent's wide box
    // said NOT CONVERGED 0.001 above the minimum a descent reaches).
    EndCheck c;
    for (int seed : {35, 39}) checkEnds("rand", seed, {-2}, c);
    EXPECT_EQ(c.unsaid, 0);
    EXPECT_EQ(c.falseLabels, 0);
}

TEST_F(FitEnds, AnEndKeptWhereTheMethodMovedItIntoItsBoundsIsJudgedByItsOwnChiSquared) {
    // Levenberg-Marquardt with a local limit of 40, a width's minimum on
    // its lower bound (draws 48: two spectra and a free global area, and
    // 120: one doublet).  Its steps go below the bound; the objective moves
    // such a point onto the bound and weights its value by the move's
    // penalty, and the level kept that point with the weighted value (0.6
    // above the point's own chi-squared).  The end check's first
    // evaluation there seemed to gain 0.6, and a fit within 0.03 of its
    // minimum was labelled LIMIT REACHED.
    EndCheck c;
    for (int seed : {48, 120}) checkEnds("rand@40", seed, {1, 2}, c);
    EXPECT_EQ(c.unsaid, 0);
    EXPECT_EQ(c.falseLabels, 0);
    EXPECT_EQ(c.fits, 4);
}

TEST_F(FitEnds, ALimitedNestedFitSaysSoAtEveryLevel) {
    // Three spectra fitted together (fitacc.py, tri): the local level over
    // a global-area level, the simplex with a local limit of 1 or 2 (the
    // values barely move from the start, hundreds of units above the
    // minimum) and 100 (room to reach it).  A fit the limit stopped short
    // says so; one at its minimum carries no label.
#if defined(__SANITIZE_ADDRESS__) || defined(ZORVA_BOUNDS_CHECK)
    const int nseeds = 1;
#else
    const int nseeds = 2;
#endif
    EndCheck c;
    for (int limit : {1, 2, 100})
        for (int seed = 1; seed <= nseeds; ++seed)
            checkEnds("tri@" + std::to_string(limit), seed, {1}, c);
    EXPECT_EQ(c.unsaid, 0);
    EXPECT_EQ(c.falseLabels, 0);
}

// The end check on levels driven directly (CALOPT with adapters of its own):
// the global-area level (3) as the outermost level, or as the inner level of
// a local level (2) whose adapters run it in every evaluation.
class FitEndLevels : public FitTest {};

TEST_F(FitEndLevels, AnUnboundedEndPastItsBoundIsJudgedPastIt) {
    // Method -2 keeps no bounds: in the valley held below x1 = 0.8 it runs
    // past the bound towards the valley's own minimum (1, 1), its floor
    // rising away from there 1, 25 or 100 times as steeply as in the other
    // valley tests (so an end on the floor at x1 = 0.85 lies 2.25 above).  A
    // ladder of limits stops it on the way, past the bound or before it, and
    // a tolerance may end it short in the narrowest valley: the end check's
    // descent and its judgement must reach past the bound as the method
    // does.  An end without a label lies within a unit of 1000, a labelled
    // end more than 0.05 above it.
    using namespace valley;
    const real starts[][2] = {{0.85f, 0.7225f}, {0.9f, 0.7f}, {-1.2f, 1.44f}, {0.5f, 0.25f}};
    int labelled = 0, bare = 0, past = 0;
    for (real slope : {1.0f, 5.0f, 10.0f})
        for (real scale : {30.0f, 100.0f, 300.0f})
            for (const auto& s : starts)
                for (int limit : {3, 4, 5, 6, 8, 10, 13, 17, 22, 30, 40, 60, 20000}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "slope " << slope << " scale " << scale << " start " << s[0]
                                 << ' ' << s[1] << " limit " << limit);
                    gScale = scale;
                    gSlope = slope;
                    Arr1<real, 2> x, lo, hi, xw;
                    Arr1<real, kValM> fvec;
                    x(1) = s[0];
                    x(2) = s[1];
                    lo.fill(-3.0f);
                    hi(1) = 0.8f;
                    hi(2) = 3.0f;
                    real f = 0.0f;
                    int ierr = 0;
                    FITSTA.FITSTA = 0;
                    FITCTL(kFcEvalArea) = limit;
                    CALOPT(2, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi),
                           kValM, limit, 3, -2, val1, val2, nullptr, nullptr, val5,
                           FView1<real>(xw), f, FView1<real>(fvec), ierr);
                    EXPECT_EQ(ierr, 0);
                    const double above = double(PARWRK.BSTGA) - 1000.0;
                    const int end = caloptLevelEnd(3);
                    if (BSTVEC.PBEST(1, 3, 3) > 0.8f) ++past;
                    if (end == 0) {
                        ++bare;
                        EXPECT_LT(above, 1.0);
                    } else {
                        ++labelled;
                        EXPECT_GT(above, 0.05);
                    }
                }
    gScale = 100.0f;
    gSlope = 1.0f;
    EXPECT_GT(labelled, 10);
    EXPECT_GT(bare, 10);
    EXPECT_GT(past, 20);
}

namespace {
// A nested fit: the local level (2) with one variable x over the global-area
// level (3) with one variable y, residuals kA (y - x), kB (x - 1) and 1000
// ones.  Every evaluation of level 2 runs level 3 from y = 0 to its minimum
// y = x, so level 2 sees 1000 + kB^2 (x - 1)^2, lowest at x = 1; an inner
// run cut off after its first evaluation leaves y = 0 and 1000 + kA^2 x^2 +
// kB^2 (x - 1)^2.  The adapters count, keep the best point and set the
// limit status as the level objectives do.
constexpr int kNestM = 1002;
constexpr double kA = 10.0, kB = 3.0;
real gNestX = 0.0f;   // level 2's point the running level-3 optimisation belongs to
int gNestMethod = 5;  // the method of both levels
void nestRes(double x, double y, FView1<real> r) {
    r(1) = real(kA * (y - x));
    r(2) = real(kB * (x - 1.0));
    for (int i = 3; i <= kNestM; ++i) r(i) = 1.0f;
}
double sumSq(FView1<const real> r) {
    double f = 0.0;
    for (int i = 1; i <= kNestM; ++i) f += double(r(i)) * double(r(i));
    return f;
}
// level 3
void innerEval(FView1<const real> y, FView1<real> r) {
    nestRes(gNestX, y(1), r);
    const double f = sumSq(FView1<const real>(r.data(), kNestM));
    ++PARWRK.NEVGA;
    if (real(f) < PARWRK.BSTGA) {
        PARWRK.BSTGA = real(f);
        BSTVEC.PBEST(1, 3, 3) = y(1);
    }
    if (PARWRK.NEVGA >= FITCTL(kFcEvalArea) && FITSTA.FITSTA < 2) FITSTA.FITSTA = kFsLimit;
}
void in1(FView1<real> X, int, FView1<const real>, FView1<const real>, real& F) {
    Arr1<real, kNestM> r;
    innerEval(FView1<const real>(X.data(), 1), FView1<real>(r));
    F = real(sumSq(FView1<const real>(r)));
}
void in2(int M, int, real* X, real* FVEC, int& IFLAG) {
    innerEval(FView1<const real>(X, 1), FView1<real>(FVEC, M));
    if (FITSTA.FITSTA != 0) IFLAG = -1;
}
void in5(int M, int, FView1<real> X, int&, FView1<real> R, FView1<int4>, FView1<real>, void*) {
    innerEval(FView1<const real>(X.data(), 1), FView1<real>(R.data(), M));
}
// level 2: level 3 from y = 0, then the residuals at its best point
void outerEval(FView1<const real> x, FView1<real> r) {
    gNestX = x(1);
    Arr1<real, 1> y0, ylo, yhi, yw;
    Arr1<real, kNestM> fv;
    y0(1) = 0.0f;
    ylo(1) = -3.0f;
    yhi(1) = 3.0f;
    real f = 0.0f;
    int ierr = 0;
    CALOPT(1, FView1<const real>(y0), FView1<const real>(ylo), FView1<const real>(yhi), kNestM,
           FITCTL(kFcEvalArea), 3, gNestMethod, in1, in2, nullptr, nullptr, in5, FView1<real>(yw),
           f, FView1<real>(fv), ierr);
    nestRes(x(1), BSTVEC.PBEST(1, 3, 3), r);
    const double v = sumSq(FView1<const real>(r.data(), kNestM));
    ++PARWRK.NEVLC;
    if (real(v) < PARWRK.BSTLC) {
        PARWRK.BSTLC = real(v);
        BSTVEC.PBEST(1, 2, 2) = x(1);
    }
    if (PARWRK.NEVLC >= FITCTL(kFcEvalLoc) && FITSTA.FITSTA < 2) FITSTA.FITSTA = kFsLimit;
}
void out1(FView1<real> X, int, FView1<const real>, FView1<const real>, real& F) {
    Arr1<real, kNestM> r;
    outerEval(FView1<const real>(X.data(), 1), FView1<real>(r));
    F = real(sumSq(FView1<const real>(r)));
}
void out2(int M, int, real* X, real* FVEC, int& IFLAG) {
    outerEval(FView1<const real>(X, 1), FView1<real>(FVEC, M));
    if (FITSTA.FITSTA != 0) IFLAG = -1;
}
void out5(int M, int, FView1<real> X, int&, FView1<real> R, FView1<int4>, FView1<real>, void*) {
    outerEval(FView1<const real>(X.data(), 1), FView1<real>(R.data(), M));
}
}  // namespace

TEST_F(FitEndLevels, TheCheckBeyondALimitRunsTheInnerLevelInFull) {
    // The local level stopped by its limit (a ladder, from one evaluation to
    // room to converge), started at its minimum and away from it, every
    // method: the end check's evaluations beyond the limit (the promise of
    // a Gauss-Newton step, a judging run) run the inner level to its
    // minimum, as every evaluation of the fit does, whatever limit status
    // the level carries.  An end without a label lies within a unit of the
    // minimum 1000 (its value that of the inner level's minimum at its
    // point), a labelled one more than 0.05 above it.
    OPTVEC(1).NFREE = 0;
    OPTVEC(2).NFREE = 1;  // level 3 is an inner level
    FITCTL(kFcEvalArea) = 4000;
    int labelled = 0, bare = 0;
    for (int method : {1, 2, -2, 3, 5})
        for (real start : {1.0f, 0.95f, 0.6f, -1.0f})
            for (int limit : {1, 2, 3, 4, 6, 9, 14, 20, 4000}) {
                SCOPED_TRACE(::testing::Message()
                             << "method " << method << " start " << start << " limit " << limit);
                gNestMethod = method;
                Arr1<real, 1> x, lo, hi, xw;
                Arr1<real, kNestM> fvec;
                x(1) = start;
                lo(1) = -3.0f;
                hi(1) = 3.0f;
                real f = 0.0f;
                int ierr = 0;
                FITSTA.FITSTA = 0;
                FITCTL(kFcEvalLoc) = limit;
                CALOPT(1, FView1<const real>(x), FView1<const real>(lo), FView1<const real>(hi),
                       kNestM, limit, 2, method, out1, out2, nullptr, nullptr, out5,
                       FView1<real>(xw), f, FView1<real>(fvec), ierr);
                EXPECT_EQ(ierr, 0);
                const double xb = BSTVEC.PBEST(1, 2, 2);
                const double above = double(PARWRK.BSTLC) - 1000.0;
                const int end = caloptLevelEnd(2);
                if (end == 0) {
                    ++bare;
                    EXPECT_LT(above, 1.0);
                    EXPECT_NEAR(above, kB * kB * (xb - 1.0) * (xb - 1.0), 0.01);
                } else {
                    ++labelled;
                    EXPECT_GT(above, 0.05);
                }
            }
    EXPECT_GT(labelled, 10);
    EXPECT_GT(bare, 10);
}

TEST_F(FitEnds, AnUnboundedFitStartedOnAPlateauSaysItStoppedShort) {
    // Method -2 keeps no bounds: a doublet's splitting started at 9 to 40
    // mm/s puts both lines beyond the spectrum's +-7.7 mm/s, where the model
    // barely depends on it (each line keeps its area on its visible tail),
    // hundreds of units above the minimum at 1.2.  A ladder of small local
    // limits stops the fit on that plateau.  Its end check judges the end
    // beyond the limit; the difference steps of the Gauss-Newton promise,
    // as long as a standard error there, can land far lower.  Judged by a
    // plain descent from the end (scipy, no bounds, the program's model):
    // an end without a label gains no more than a unit, a labelled one more
    // than 0.05.
    std::vector<std::string> ends;
    std::vector<bool> said;
    std::vector<std::string> what;
    for (real q0 : {9.0f, 12.0f, 17.0f, 25.0f, 40.0f})
        for (real w0 : {0.3f, 0.865f})
            for (int limit : {1, 2, 3, 4, 6, 10, 20}) {
                freshTables();
                doublet();
                FITCTL.METHOD() = -2;
                FITCTL(kFcEvalLoc) = limit;
                PARTAB.LOCPAR.VAL(1, 1) = 0.0136f;
                PARTAB.LOCPAR.VAL(2, 1) = q0;
                PARTAB.LOCPAR.VAL(3, 1) = w0;
                DOFIT(3);
                ASSERT_LT(FITSTA.FITSTA, 2);
                const std::string t(PARTAB.PARTTL(3).view());
                said.push_back(t.find("LIMIT REACHED") != std::string::npos ||
                               t.find("NOT CONVERGED") != std::string::npos);
                std::ostringstream e, w;
                e.precision(9);
                e << PARTAB.LOCPAR.VAL(1, 1) << ',' << PARTAB.LOCPAR.VAL(2, 1) << ','
                  << PARTAB.LOCPAR.VAL(3, 1);
                ends.push_back(e.str());
                w << "splitting from " << q0 << " width " << w0 << " limit " << limit << ": end "
                  << e.str() << ' ' << t;
                what.push_back(w.str());
            }
    std::string args = "descend " + dumpSpectrum(1, "plateau.dat");
    for (const auto& e : ends) args += ' ' + e;
    const auto d = python("ref_fit.py", args);
    ASSERT_EQ(d.size(), 2 * ends.size());
    int labelled = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(what[i]);
        const double gain = d[2 * i] - d[2 * i + 1];
        if (said[i]) {
            ++labelled;
            EXPECT_GT(gain, 0.05);
        } else {
            EXPECT_LE(gain, 1.0);
        }
    }
    EXPECT_GT(labelled, 40);
}
