// Fits end at a minimum or say so whatever the parameters' scale: a doublet
// (centre, splitting, width; the second width tied to the first) whose free
// entries carry scales from 1e-4 to 1e5 (the table holds value / scale,
// bounds likewise; the fit writes back the working value, the variable
// times its scale), fitted by every method from starts inside the box, on
// either bound, at the truth or outside the box, with limits from none (0
// and below) to the default.  Each end is judged by a plain descent from it
// in the program's model-3 doublet (tests/fitting/ref_fit.py descendbox,
// scipy), bounded like the method (for method -2 in the end check's box, a
// hundred spans wider than the bounds and the end): an end with no label
// gains no more than a unit where the program's own chi-squared at the
// descent's end agrees, a labelled end more than 0.05; a limit of 0 or
// below keeps the start (put into the box but for method -2) and says so.
// And drawn problems of tests/fitting/fitacc.py far from the seeds the
// other tests use.
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"
#include "shellkit/message.h"

namespace {
bool gLimitSaid = false;
}

class FitScaledEnds : public FitTest {
protected:
    void TearDown() override {
        MSGTAP = MessageTap{};
        FitTest::TearDown();
    }
    static constexpr real kLo[] = {-0.5f, 0.5f, 0.15f}, kHi[] = {1.0f, 2.0f, 0.8f},
                          kTruth[] = {0.3f, 1.2f, 0.3f};
    // The ends to judge: the end and its box (working values), whether it
    // is labelled, the program's chi-squared there, what was fitted.
    std::vector<std::string> ends_, what_;
    std::vector<bool> said_;
    std::vector<double> own_;
    int kept_ = 0;

    // Fits the doublet by METHOD with local limit LIMIT from the working
    // values START, the entries' scales SCALE; a limit of 0 or below is
    // checked here, any other end kept for judge().
    void fitOne(int method, int limit, const real (&scale)[3], const real (&startValue)[3],
                const std::string& what) {
        SCOPED_TRACE(what);
        freshTables();
        doublet();
        FITCTL.METHOD() = method;
        FITCTL(kFcEvalLoc) = limit;
        real start[3];
        for (int i = 0; i < 3; ++i) start[i] = startValue[i] / scale[i];
        for (int i = 1; i <= 4; ++i) {
            const int j = std::min(i, 3) - 1;
            PARTAB.LOCPAR.SCALE(i, 1) = scale[j];
            PARTAB.LOCPAR.VAL(i, 1) = start[j];
            PARTAB.LOCPAR.LOW(i, 1) = kLo[j] / scale[j];
            PARTAB.LOCPAR.UPP(i, 1) = kHi[j] / scale[j];
        }
        gLimitSaid = false;
        MSGTAP.errmsg = [](std::string_view t) {
            if (t.find("evaluation limit stopped") != std::string_view::npos) gLimitSaid = true;
        };
        DOFIT(3);
        MSGTAP = MessageTap{};
        ASSERT_LT(FITSTA.FITSTA, 2);
        const std::string t(PARTAB.PARTTL(3).view());
        const bool limitLabel = t.find("LIMIT REACHED") != std::string::npos;
        const bool label = limitLabel || t.find("NOT CONVERGED") != std::string::npos;
        if (limit <= 0) {
            // no step: the start, put into the box but for method -2
            ++kept_;
            EXPECT_TRUE(limitLabel) << t;
            EXPECT_TRUE(gLimitSaid);
            for (int i = 1; i <= 3; ++i) {
                const real x = start[i - 1];
                const real l = PARTAB.LOCPAR.LOW(i, 1), u = PARTAB.LOCPAR.UPP(i, 1);
                EXPECT_EQ(PARTAB.LOCPAR.VAL(i, 1),
                          (method == -2 ? x : std::clamp(x, l, u)) * scale[i - 1])
                    << i;
            }
            return;
        }
        std::ostringstream e;
        e.precision(9);
        for (int i = 1; i <= 3; ++i) e << (i > 1 ? "," : "") << double(PARTAB.LOCPAR.VAL(i, 1));
        // the box of the method (of the end check for method -2), in working values
        double bl[3], bu[3];
        for (int i = 1; i <= 3; ++i) {
            const double sc = scale[i - 1], x = PARTAB.LOCPAR.VAL(i, 1) / sc;
            const double l = PARTAB.LOCPAR.LOW(i, 1), u = PARTAB.LOCPAR.UPP(i, 1);
            const double a = std::min(l, x), b = std::max(u, x);
            const double wide = 100.0 * std::max(b - a, std::max(std::fabs(x), 1.0));
            bl[i - 1] = (method == -2 ? a - wide : l) * sc;
            bu[i - 1] = (method == -2 ? b + wide : u) * sc;
        }
        for (double b : bl) e << ',' << b;
        for (double b : bu) e << ',' << b;
        ends_.push_back(e.str());
        what_.push_back(what + " end " + e.str() + " " + t);
        said_.push_back(label);
        own_.push_back(PARWRK.BSTGL);
    }

    // Drawn: the method, the limit, per entry its scale (of SCALES) and its
    // start (inside, on a bound, at the truth or outside the box); with
    // OUTSIDE false, a draw of method -2 with a start outside the box is
    // left out.  The ends are judged, and the sweep must reach every kind.
    void sweep(unsigned seed, const std::vector<real>& scales, bool outside) {
        std::mt19937 rng(seed);
        const unsigned ns = unsigned(scales.size());
        const int methods[] = {1, 2, -2, 3, 5};
        const int limits[] = {4000, 4000, 4000, 0, -1, 1, 2, 3, 5, 10, 30};
#if defined(__SANITIZE_ADDRESS__) || defined(ZORVA_BOUNDS_CHECK)
        const int draws = 30;
#else
        const int draws = 150;
#endif
        for (int draw = 0; draw < draws; ++draw) {
            const int method = methods[rng() % 5];
            const int limit = limits[rng() % 11];
            std::ostringstream w;
            w << "draw " << draw << " method " << method << " limit " << limit << ":";
            real start[3], scale[3];
            bool out = false;
            for (int i = 0; i < 3; ++i) {
                scale[i] = scales[rng() % ns];
                const real span = kHi[i] - kLo[i];
                real v =
                    kLo[i] + span * real(0.05 + 0.9 * std::uniform_real_distribution<>(0, 1)(rng));
                switch (rng() % 6) {
                    case 0: v = kLo[i]; break;
                    case 1: v = kHi[i]; break;
                    case 2: v = kTruth[i]; break;
                    case 3:
                        v = rng() % 2 ? kLo[i] - 0.3f * span : kHi[i] + 0.3f * span;
                        out = true;
                        break;
                    default: break;
                }
                start[i] = v;
                w << " p" << i + 1 << " scale " << scale[i] << " start " << v;
            }
            if (out && method == -2 && !outside) continue;
            fitOne(method, limit, scale, start, w.str());
        }
        const int labelled = judge();
        // the sweep reaches every kind of end
        EXPECT_GT(kept_, draws / 15);
        EXPECT_GT(labelled, draws / 15);
        EXPECT_GT(int(ends_.size()) - labelled, draws / 10);
    }

    // Judges the kept ends; returns how many were labelled.
    int judge() {
        if (ends_.empty()) return 0;
        std::string args = "descendbox " + dumpSpectrum(1, "scaled.dat");
        for (const auto& e : ends_) args += ' ' + e;
        const auto d = python("ref_fit.py", args);
        EXPECT_EQ(d.size(), 5 * ends_.size());
        if (d.size() != 5 * ends_.size()) return 0;
        int labelled = 0, differs = 0;
        for (std::size_t i = 0; i < ends_.size(); ++i) {
            SCOPED_TRACE(what_[i]);
            const double gain = d[5 * i] - d[5 * i + 1];
            if (said_[i]) {
                ++labelled;
                EXPECT_GT(gain, 0.05) << "labelled within 0.05 of its minimum";
                continue;
            }
            if (gain <= 1.0) continue;
            // the program's own chi-squared at the descent's end: the point
            // kept by a fit with no bounds and no step
            freshTables();
            doublet();
            FITCTL.METHOD() = -2;
            FITCTL(kFcEvalLoc) = 0;
            for (int k = 1; k <= 4; ++k) {
                const real v = real(d[5 * i + 2 + std::min(k, 3) - 1]);
                PARTAB.LOCPAR.VAL(k, 1) = v;
                PARTAB.LOCPAR.LOW(k, 1) = std::min(PARTAB.LOCPAR.LOW(k, 1), v);
                PARTAB.LOCPAR.UPP(k, 1) = std::max(PARTAB.LOCPAR.UPP(k, 1), v);
            }
            DOFIT(3);
            const double ownAt = PARWRK.BSTGL;
            if (own_[i] - ownAt <= 1.0) {
                ++differs;  // the models differ there
                continue;
            }
            ADD_FAILURE() << "unlabelled, a descent gains " << gain << " (reference "
                          << d[5 * i] << " to " << d[5 * i + 1] << "); own chi-squared "
                          << own_[i] << " at the end, " << ownAt << " at the descent's end "
                          << d[5 * i + 2] << ',' << d[5 * i + 3] << ',' << d[5 * i + 4];
        }
        std::printf("%zu ends judged: %d labelled, %d where the models differ, %d kept at a "
                    "limit of 0 or below\n",
                    ends_.size(), labelled, differs, kept_);
        return labelled;
    }
};

TEST_F(FitScaledEnds, ScaledParametersEndAtAMinimumOrSaySo) {
    // Found at this seed: method 5 from the centre on its upper bound and
    // the width on its lower one, the width's scale 1e4, ends 1250 above
    // the minimum with no label (draws 10, 137); method 2 stopped by a
    // limit of 30, the width's scale 1e4, 271 above what a bounded descent
    // reaches with no label (draw 126); method -2 from a centre and a width
    // outside the box, 335 above in its own chi-squared (draw 140; still
    // so, at scale 1 too).
    sweep(2, {1.0e-4f, 1.0e-2f, 1.0f, 1.0e2f, 1.0e4f}, true);
}

TEST_F(FitScaledEnds, ParametersOnAnyScaleEndAtAMinimumOrSaySo) {
    // The sweep above over scales 1e-6 to 1e6, at another seed, leaving
    // out method -2 started outside the box (its ends on a shelf do not
    // depend on the scale; the test above keeps them).
    sweep(3, {1.0e-6f, 1.0e-4f, 1.0e-2f, 1.0f, 1.0e2f, 1.0e4f, 1.0e6f}, false);
}

TEST_F(FitScaledEnds, AParameterOfTinyTableValuesDoesNotHideAnEndAboveItsMinimum) {
    // One entry at a time scaled so that its table values are tiny (1e3 to
    // 1e6: the width 0.3 held as 3e-7 to 3e-4) or huge (1e-3 to 1e-6), the
    // others at scale 1; methods 5, 3, 1 and -2 from inside the box, and
    // methods 2 and -2 stopped by a limit of 30 from a centre above its box.
    // On the tree this test came with, method 5 ends 1240 above the minimum
    // with no label from a scale of 3e3 on (the centre and splitting did
    // not move), and method 2 at its limit 980 above with no label.
    struct Run {
        int method, limit;
        bool above;
    };
    const Run runs[] = {{5, 4000, false}, {2, 30, true},     {-2, 30, true},
                        {-2, 4000, false}, {3, 4000, false}, {1, 4000, false}};
    for (int which = 0; which < 3; ++which)
        for (real s : {1.0f, 1.0e3f, 3.0e3f, 1.0e4f, 1.0e5f, 1.0e6f, 1.0e-3f, 1.0e-6f})
            for (const Run& r : runs) {
                real scale[3] = {1.0f, 1.0f, 1.0f};
                scale[which] = s;
                const real start[3] = {0.9f, 1.2f, 0.16f};
                const real start2[3] = {1.45f, 1.2f, 0.720923f};  // the centre above its box
                std::ostringstream w;
                w << "method " << r.method << " limit " << r.limit << " p" << which + 1
                  << " scale " << s;
                fitOne(r.method, r.limit, scale, r.above ? start2 : start, w.str());
            }
    judge();
}

namespace {
// Drawn problems of fitacc.py (case "rand"), each with one method, judged
// as test_fit_ends.cpp judges: a labelled end gains at least 0.05, an
// unlabelled one no more than a unit where the program's own chi-squared
// agrees.  Returns the fits judged.
int judgeDrawn(const std::pair<int, int>* draws, std::size_t n, const char* name = "rand") {
    int fits = 0;
    for (std::size_t d = 0; d < n; ++d) {
        const auto [seed, method] = draws[d];
        std::vector<int> label;
        std::vector<double> own;
        const auto v = fitacc::judge(name, seed, {method}, nullptr, &label, {}, nullptr, &own);
        EXPECT_EQ(v.size(), 1u) << seed;
        if (v.size() != 1u) continue;
        SCOPED_TRACE(::testing::Message() << name << " seed " << seed << " method " << method
                                          << " dchi2 " << v[0].dchi2 << " after descent "
                                          << v[0].descent << " label " << label[0]);
        ++fits;
        const bool said = label[0] == fitacc::kLabelShort || label[0] == fitacc::kLabelLimit;
        const double gain = v[0].dchi2 - v[0].descent;
        if (said) {
            EXPECT_GE(gain, 0.05);
        } else if (gain > 1.0) {
            EXPECT_FALSE(v[0].descentEnd.empty());
            if (v[0].descentEnd.empty()) continue;
            const double ownAt = fitacc::ownChiAt(name, seed, v[0].descentEnd);
            EXPECT_LE(own[0] - ownAt, 1.0) << "own chi-squared " << own[0] << " at the end, "
                                           << ownAt << " at the descent's end";
        }
    }
    return fits;
}
}  // namespace

TEST_F(FitScaledEnds, DrawnProblemsFarFromTheOtherSeedsCarryNoLabelAtTheirMinimum) {
    // Drawn problems at seeds beyond those the other tests and the notes'
    // sweeps drew (1-200), with the methods that broke the property there:
    // method -2 labelled NOT CONVERGED where a descent from its end, in the
    // end check's box, gains 0.0067 (draw 1010: 1070 above the reference
    // minimum, another basin) and 0.048 (draw 1020: 14 above; its check's
    // descent still went on after four runs, the last from the
    // negative-curvature probe's point, at the floor); method 2 labelled
    // NOT CONVERGED 3487 above the reference where a descent gains 0.0098
    // (draw 1218: four runs of a descent 1500 long, the last probe's point
    // at the floor).  Draw 1010 now goes on from the point of a Gauss-Newton
    // step (promise 4.6) that goes down, and ends 1055 lower with no label.
    const std::pair<int, int> draws[] = {{1010, -2}, {1020, -2}, {1218, 2}};
    EXPECT_EQ(judgeDrawn(draws, std::size(draws)), 3);
}

TEST_F(FitScaledEnds, DrawnProblemsFarFromTheOtherSeedsEndAtTheirMinimumOrSaySo) {
    // As above; unlabelled above what a descent reaches: method 5 1.54
    // above the reference where a descent gains 1.33 (draw 1136; 1.33 in
    // the program's own chi-squared too), method 2 447 above where a
    // descent gains 4.2 (draw 1261; 4.2 in its own chi-squared too).  Both
    // stood at a saddle of chi-squared (two doublets whose lines overlap)
    // in a valley that is not narrow (scaled eigenvalues 0.07 and 0.37),
    // where the negative-curvature probe was not made: the Gauss-Newton
    // model promised 0.03 and 0.002.  Draw 1136 now ends LIMIT REACHED (its
    // local limit of 200 stops the descent from the probe's point), draw
    // 1261 160 lower, at another minimum.  And labelled: the simplex NOT
    // CONVERGED 0.0016 above the reference minimum (draw 1153).  Its end
    // check's run from the simplex's end stands, and the Gauss-Newton
    // promise taken at that end, 1.1 in a valley degenerate to 0.001, is
    // delivered by its step against the simplex's end but not against the
    // run's (0.01 lower): the run's end is kept with no label.
    const std::pair<int, int> draws[] = {{1136, 5}, {1261, 2}, {1153, 1}};
    EXPECT_EQ(judgeDrawn(draws, std::size(draws)), 3);
}

TEST_F(FitScaledEnds, AnUnboundedDrawnProblemEndingFarOutsideItsBoundsEndsAtItsMinimumOrSaysSo) {
    // Method -2, draw 1108: the first site's parameters end far outside
    // their bounds (a splitting of 24 where its bounds are -1 to 1, a width
    // of -34 where they are 1 to 3).  On the tree this test came with, it
    // ended with only the chi-squared note 14629 above the reference where
    // a descent gains 105 (105 in its own chi-squared too): its check's
    // runs stood, six of its parameters not felt there.
    const std::pair<int, int> draws[] = {{1108, -2}};
    EXPECT_EQ(judgeDrawn(draws, std::size(draws)), 1);
}

TEST_F(FitScaledEnds, AFitInABoxAMillionSpansWideEndsAtItsMinimumOrSaysSo) {
    // The first parameter's box a million spans wide: method 3 ended with
    // no label 291 above the reference where a descent gains 265 (its scale
    // was one over the box's span).  The sextet started at field 0 that
    // this test held beside it (sex0 2000, method -2) is in
    // RunawayLineAreaRatiosEndAtTheirMinimumOrSaySo.
    const std::pair<int, int> huge[] = {{2314, 3}};
    EXPECT_EQ(judgeDrawn(huge, std::size(huge), "rand+huge"), 1);
}

TEST_F(FitScaledEnds, RunawayLineAreaRatiosEndAtTheirMinimumOrSaySo) {
    // A sextet started at field 0 (cases sex0, the field's box about 0;
    // sex0b, its box from 0), method -2: the unbounded line-area ratios run
    // to hundreds (sex0 2003: -537 and -753), where the model changes as
    // their inverse and the way back, both ratios moved towards their
    // bounds together, changes it only by the inverse's square.  The end
    // check's runs stood there in false convergence, with only the
    // chi-squared note where a descent from the end gains 9 to 760 (sex0
    // 2003: 1488 of the program's own chi-squared where the descent reaches
    // 975, the ratios back at about -1), or labelled where a descent gains
    // less than 0.05 (sex0b 2017).  They reach a minimum or say so.
    const std::pair<int, int> sex0[] = {
        {2000, -2}, {2003, -2}, {2011, -2}, {2031, -2}, {2038, -2}};
    EXPECT_EQ(judgeDrawn(sex0, std::size(sex0), "sex0"), 5);
    const std::pair<int, int> sex0b[] = {{2002, -2}, {2003, -2}, {2007, -2}, {2017, -2}};
    EXPECT_EQ(judgeDrawn(sex0b, std::size(sex0b), "sex0b"), 4);
}

// Disabled: fail on this tree; run with --gtest_also_run_disabled_tests.
TEST_F(FitScaledEnds, DISABLED_RunawayLineAreaRatiosNearFieldZeroEndAtTheirMinimumOrSaySo) {
    // As above, the ends that still fail.  sex0c (the truth at field 0)
    // 2011 and 2028: only the chi-squared note, 2.4 and 10 of the program's
    // own chi-squared above what a descent reaches; at a field of -0.04 the
    // lines overlap and the ratios are barely felt (2011: one ratio at -537,
    // the other at 4.6; 2028: both within about a span of their bounds), and
    // the descent moves them by hundreds for those units (2028: to 203 and
    // -2.5).  Labelled NOT CONVERGED where a descent gains less than 0.05:
    // sex0 2032 (0.0008), sex0b 2005 (0.025), 2021 (0.035), 2035 (0.0005),
    // sex0c 2002 (0.032).  (sex0b 2021 and 2035 end at a minimum with the
    // way back probed before the restart from inside the bounds, which
    // then sent another draw 18000 above the minimum it reaches.)
    const std::pair<int, int> sex0[] = {{2032, -2}};
    EXPECT_EQ(judgeDrawn(sex0, std::size(sex0), "sex0"), 1);
    const std::pair<int, int> sex0b[] = {{2005, -2}, {2021, -2}, {2035, -2}};
    EXPECT_EQ(judgeDrawn(sex0b, std::size(sex0b), "sex0b"), 3);
    const std::pair<int, int> sex0c[] = {{2011, -2}, {2028, -2}, {2002, -2}};
    EXPECT_EQ(judgeDrawn(sex0c, std::size(sex0c), "sex0c"), 3);
}

TEST_F(FitScaledEnds, TheSaddleScreenLeavesALimitedFitItsMinimum) {
    // Fits whose end-check descent reached the minimum within the local
    // limit, after which its last evaluations went past the limit: the
    // descent was taken for one beyond the limit, and the method's end was
    // kept labelled LIMIT REACHED.  Draw 2060 (a splitting distribution,
    // local limit 200), method 1: 2.74 above the minimum the descent had
    // reached (the saddle screen's second evaluation one past the limit);
    // rand+huge draw 2615 (local limit 50), method 2: 3.14 above (the
    // same); rand+glob100@25 draw 2563 (a global level over the local one),
    // method 2: 40 above (the local level's driver run three past); rand@40
    // draw 2557, method 2: labelled 0.014 above the reference minimum, 0.22
    // above what the descent had reached (the screen).  The lowest point
    // is the result, at the minimum with no label.
    const struct {
        const char* name;
        int seed, method;
    } draws[] = {{"rand", 2060, 1},
                 {"rand+huge", 2615, 2},
                 {"rand+glob100@25", 2563, 2},
                 {"rand@40", 2557, 2}};
    for (const auto& d : draws) {
        std::vector<int> label;
        const auto v = fitacc::judge(d.name, d.seed, {d.method}, nullptr, &label);
        ASSERT_EQ(v.size(), 1u) << d.name << ' ' << d.seed;
        EXPECT_LT(v[0].dchi2, 0.05) << d.name << " seed " << d.seed << " method " << d.method
                                    << " label " << label[0];
        EXPECT_EQ(label[0], 0) << d.name << " seed " << d.seed << " method " << d.method
                               << " dchi2 " << v[0].dchi2;
    }
}

TEST_F(FitScaledEnds, AnInnerLevelStoppedByItsLimitInANarrowValleySaysSo) {
    // rand+glob draw 2604 (a global level over the local one, a global area
    // beneath), method 5: the local level's descent, judged at the global
    // best, stood in a valley degenerate to 1e-4, and the limit stopped it
    // inside the restart probe's runs; the judging run and its promise found
    // that end at its minimum, and it ended unlabelled 2.2 above the
    // reference where a descent gains 1.37 (1.37 in the program's own
    // chi-squared too).  The restart probe now judges it beyond the limit:
    // LIMIT REACHED.  And rand@40 draw 2570 (a local level over a global
    // area), method 5, its limit used up in a valley degenerate to 3e-6:
    // the restart probe that judges such an end was not made over
    // global-area fits, and it ended unlabelled 35 above the reference
    // minimum where a descent gains 35.
    const std::pair<int, int> glob[] = {{2604, 5}};
    EXPECT_EQ(judgeDrawn(glob, std::size(glob), "rand+glob"), 1);
    const std::pair<int, int> at40[] = {{2570, 5}};
    EXPECT_EQ(judgeDrawn(at40, std::size(at40), "rand@40"), 1);
}

// Disabled: fails on this tree; run with --gtest_also_run_disabled_tests.
TEST_F(FitScaledEnds, DISABLED_AnInnerLevelStoppedByItsLimitInACrawlSaysSo) {
    // rand+glob draw 2604, method -2: unlabelled 1.64 above the reference
    // where a descent gains 2.16 (2.16 in the program's own chi-squared
    // too).  The local level's restart probe, stopped by the limit of 200,
    // had found nothing yet; with a limit of 2000 its first success comes
    // after 700 evaluations (0.77 lower), and the next three gain 0.66 each.
    // The restart probe's runs that judge beyond the limit (four of
    // 4 (2 N + 4) evaluations each) end within 0.005 of the end.
    const std::pair<int, int> draws[] = {{2604, -2}};
    EXPECT_EQ(judgeDrawn(draws, std::size(draws), "rand+glob"), 1);
}

TEST_F(FitScaledEnds, ALimitedLocalLevelTakenDownByItsDescentEndsAtItsMinimumOrSaysSo) {
    // rand+glob draw 2612 (local limit 50), method 2: the local level's
    // descent, judged at the global best, ran 17.6 down to 597.43 and met
    // the limit; that point is the result.  The end checks after it (a
    // judging run stopped having gained 0.05, a run converged in a valley of
    // 0.06 whose Gauss-Newton step promises 0.004) took a valley of 0.06
    // for a wide one, made none of the narrow valley's probes, and found it
    // at its minimum: unlabelled 1.22 above what a descent reaches (1.22 in
    // the program's own chi-squared too).
    const std::pair<int, int> draws[] = {{2612, 2}};
    EXPECT_EQ(judgeDrawn(draws, std::size(draws), "rand+glob"), 1);
}

TEST_F(FitScaledEnds, AnUnboundedFitStartedOutsideItsBoxEndsAtAMinimumOrSaysSo) {
    // Method -2 keeps no bounds: started with the centre and the width
    // outside the box (scale 1), at the default limit and at a limit of 30.
    // On the tree this test came with, the start (-0.95, 1.34, -0.045)
    // ended at (-0.83, 1.05, -0.26), chi-squared 1241 with no label, where
    // a descent in the end check's box reaches 906 in the program's own
    // chi-squared (the splitting running to 0, the width to -0.38): the
    // check's runs stood there, on a shelf where chi-squared falls by
    // tenths per run and by hundreds further on; and (-2, 1.34, -0.045)
    // ended 1247 above what a descent reaches, its width at 0.0004.  The
    // start of the test below is left out here.
    const real one[3] = {1.0f, 1.0f, 1.0f};
    for (real c : {-0.95f, -2.0f, 1.45f})
        for (real q : {1.34f, 0.05f, 2.45f})
            for (real g : {-0.045f, -0.3f, 1.2f})
                for (int limit : {4000, 30}) {
                    if (c == 1.45f && q == 0.05f && g == -0.045f && limit == 4000) continue;
                    const real start[3] = {c, q, g};
                    std::ostringstream w;
                    w << "method -2 limit " << limit << " start " << c << ' ' << q << ' ' << g;
                    fitOne(-2, limit, one, start, w.str());
                }
    judge();
}

TEST_F(FitScaledEnds, AnUnboundedFitFoldedOntoOneBroadLineEndsAtAMinimumOrSaysSo) {
    // Method -2 from (1.45, 0.05, -0.045).  On the tree this test came
    // with, it ended at (0.20, 0.14, -2.38): both lines as one, the width
    // negative and eight times too broad, chi-squared 911 with no label,
    // where a descent reaches 316.  The splitting at the fold 0 is not
    // felt, moving it alone raises chi-squared, and the end check's runs in
    // their box a hundred spans wide stood.
    const real one[3] = {1.0f, 1.0f, 1.0f};
    const real start[3] = {1.45f, 0.05f, -0.045f};
    fitOne(-2, 4000, one, start, "method -2 limit 4000 start 1.45 0.05 -0.045");
    judge();
}

TEST_F(FitScaledEnds, AGlobalAreaOfTinyTableValuesMovesOrSaysSo) {
    // Two spectra, the doublet on both, the second's global area free (the
    // global-area level inside every local evaluation), started at 1.0
    // (0.8 in the data) with the scale 1e-6 to 1e6 (table values 1e6 to
    // 1e-6).
    // The minimum does not depend on the scale: every method at scale 1
    // gives it.  A fit at another scale ending more than a unit above it
    // says so.  On the tree this test came with, method 5 at scales of 3e3
    // and 1e4 left the global area at its start, 21.9 above, with no label.
    const auto problem = [this](real scale) {
        freshTables();
        FITCTL.MODEL() = 3;
        addSpectrum(1, 256, 128.5f, 0.06f, 0.01f);
        addSpectrum(2, 256, 120.5f, 0.05f, 0.01f);
        addSite(1, {0.3f, 1.2f, 0.3f, 0.3f}, 2.0f);
        PARTAB.BASPAR.VAL(1, 1) = 1.0f;
        PARTAB.BASPAR.VAL(1, 2) = 1.0f;
        setPar(PARTAB.GARPAR, 1, 2, 0.8f, 0.3f, 1.5f, 201, 1.0f, "garea");
        synthesise();
        bounds(1, 1, -0.5f, 1.0f);
        bounds(2, 1, 0.5f, 2.0f);
        bounds(3, 1, 0.15f, 0.8f);
        bounds(4, 1, 0.15f, 0.8f);
        PARTAB.LOCPAR.KON(4, 1) = 103;
        PARTAB.LOCPAR.VAL(1, 1) = 0.25f;
        PARTAB.LOCPAR.VAL(2, 1) = 1.3f;
        PARTAB.BASPAR.VAL(1, 1) = 0.95f;
        PARTAB.BASPAR.VAL(1, 2) = 0.95f;
        PARTAB.GARPAR.SCALE(1, 2) = scale;
        PARTAB.GARPAR.VAL(1, 2) = 1.0f / scale;
        PARTAB.GARPAR.LOW(1, 2) = 0.3f / scale;
        PARTAB.GARPAR.UPP(1, 2) = 1.5f / scale;
    };
    const auto label = [] {
        const std::string t(PARTAB.PARTTL(3).view());
        return t.find("LIMIT REACHED") != std::string::npos ||
               t.find("NOT CONVERGED") != std::string::npos;
    };
    double best = 1.0e30;
    for (int method : {1, 2, -2, 3, 5}) {
        problem(1.0f);
        FITCTL.METHOD() = method;
        DOFIT(3);
        ASSERT_EQ(FITSTA.FITSTA, 0);
        ASSERT_FALSE(label());
        best = std::min(best, double(PARWRK.BSTGL));
    }
    for (real scale : {1.0e2f, 1.0e3f, 3.0e3f, 1.0e4f, 1.0e6f, 1.0e-3f, 1.0e-6f})
        for (int method : {1, 2, -2, 3, 5})
            for (int areaLimit : {10, 4000}) {
                SCOPED_TRACE(::testing::Message() << "method " << method << " scale " << scale
                                                  << " global-area limit " << areaLimit);
                problem(scale);
                FITCTL.METHOD() = method;
                FITCTL(kFcEvalArea) = areaLimit;
                DOFIT(3);
                ASSERT_LT(FITSTA.FITSTA, 2);
                if (!label()) {
                    EXPECT_LE(PARWRK.BSTGL, best + 1.0)
                        << "the global area ends at " << PARTAB.GARPAR.VAL(1, 2);
                }
            }
}
