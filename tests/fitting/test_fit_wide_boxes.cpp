// Bounds far wider than a parameter's natural range: a user who sets a box
// of a million spans to mean "free" must get the fit the same problem gets
// in a modest box.  Drawn problems of tests/fitting/fitacc.py, case
// "rand+huge" (the first free local parameter's bounds a million spans
// wide on either side), each fitted by one method and judged twice: by the
// property of test_fit_ends.cpp (a plain descent from the end, bounded like
// the method, gains no more than a unit where the end has no label, at
// least 0.05 where it has one) and against the same draw in the box of
// case "rand": an end with no label lies no more than a unit above the
// program's own chi-squared at the end of the modest box's fit.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "drawn_ends.h"
#include "fit_fixture.h"
#include "fitacc.h"

class FitWideBoxes : public FitTest {
protected:
    static constexpr real kLo[] = {-0.5f, 0.5f, 0.15f}, kHi[] = {1.0f, 2.0f, 0.8f};

    // Fits the doublet by METHOD from START, every box widened by WIDE
    // spans on both sides where WIDE is above 0; returns chi-squared, LABEL
    // whether the end says it stopped short, END the values.
    double fitDoublet(int method, const real (&start)[3], real wide, bool& label,
                      real (&end)[3]) {
        freshTables();
        doublet();
        FITCTL.METHOD() = method;
        for (int i = 1; i <= 4; ++i) {
            const int j = i < 4 ? i - 1 : 2;
            const real span = kHi[j] - kLo[j];
            PARTAB.LOCPAR.VAL(i, 1) = start[j];
            PARTAB.LOCPAR.LOW(i, 1) = kLo[j] - wide * span;
            PARTAB.LOCPAR.UPP(i, 1) = kHi[j] + wide * span;
        }
        DOFIT(3);
        EXPECT_LT(FITSTA.FITSTA, 2);
        const int said = fitacc::titleLabel();
        label = said == fitacc::kLabelLimit || said == fitacc::kLabelShort;
        for (int i = 1; i <= 3; ++i) end[i - 1] = PARTAB.LOCPAR.VAL(i, 1);
        return PARWRK.BSTGL;
    }
};

TEST_F(FitWideBoxes, AFitInAVeryWideBoxEndsAsInAModestBoxOrSaysSo) {
    // The simplex (1) and the bounded minimiser (3) took the wide box's
    // span for the parameter's scale: the simplex's first step was 30 % of
    // the way to the farther bound (hundreds of thousands of spans), its
    // collapse test and its restarts' steps a share of the box; the
    // minimiser's trust region and convergence test were measured in the
    // span.  Both settled with no label where the width had jumped to the
    // other side of 0 (draw 2375: -0.31, own chi-squared 595.8 where the
    // modest box's fit ends at 0.268, 482.9), 60 to 110 above.
    struct Draw {
        int seed;
        std::vector<int> methods;
    };
    const Draw draws[] = {{2375, {1, 3}}, {4019, {1, 3}}, {2350, {1}}, {2605, {3}}};
    for (const Draw& d : draws) {
        std::vector<int> label, modestLabel;
        std::vector<double> own, modestOwn;
        const auto v = fitacc::judge("rand+huge", d.seed, d.methods, nullptr, &label, {},
                                     nullptr, &own);
        const auto m = fitacc::judge("rand", d.seed, d.methods, nullptr, &modestLabel, {},
                                     nullptr, &modestOwn);
        ASSERT_EQ(v.size(), d.methods.size()) << d.seed;
        ASSERT_EQ(m.size(), d.methods.size()) << d.seed;
        for (std::size_t k = 0; k < v.size(); ++k) {
            SCOPED_TRACE(::testing::Message()
                         << "seed " << d.seed << " method " << v[k].method << " dchi2 "
                         << v[k].dchi2 << " after descent " << v[k].descent << " label "
                         << label[k] << " own chi-squared " << own[k] << " (modest box "
                         << modestOwn[k] << ", label " << modestLabel[k] << ")");
            const bool said = label[k] == fitacc::kLabelShort || label[k] == fitacc::kLabelLimit;
            const double gain = v[k].dchi2 - v[k].descent;
            if (said) {
                EXPECT_GE(gain, 0.05);
                continue;
            }
            if (gain > 1.0) {
                ASSERT_FALSE(v[k].descentEnd.empty());
                const double ownAt = fitacc::ownChiAt("rand+huge", d.seed, v[k].descentEnd);
                EXPECT_LE(own[k] - ownAt, 1.0) << "own chi-squared " << ownAt
                                               << " at the descent's end";
            }
            EXPECT_LE(own[k] - modestOwn[k], 1.0) << "above the modest box's end with no label";
        }
    }
}

TEST_F(FitWideBoxes, LinesStartedFarOutAndAMillionWideAreBroughtBackOrTheFitSaysSo) {
    // Every free parameter's box a million spans wide and the start on its
    // bounds: lines centred two million units off the data with widths of
    // 850000.  A line that wide adds to the channels a constant the
    // baseline takes, so no parameter changes any residual (every column
    // is 0): the methods and every run of the end check stood at the start
    // with no label (11108, method -2: 96670 above the reference minimum,
    // where a descent reaches 3145; 11111: 19940 above for every bounded
    // method).  Moved alone towards 0, neither the centre (the line stays
    // a constant) nor the width (the line stays off the data) is felt;
    // moved together they bring the lines back.  Where the limit stops
    // those moves part way (rand+hugeall+onb 36004, -2: a local limit of
    // 50, the centre a quarter of the way back at each move), the point
    // they stopped at, 488 units off the data and 0.03 below the start,
    // stood as the result with no label, 45108 above the reference
    // minimum, which a descent from it reaches.
    const drawn::Case draws[] = {
        {"rand+hugeall+onb", 36004, -2},
        {"rand+hugeall+onb", 11108, -2}, {"rand+hugeall+onb", 11111, 1},
        {"rand+hugeall+onb", 11111, 2},  {"rand+hugeall+onb", 11111, 3},
        {"rand+hugeall+onb", 11111, 5},  {"rand+hugeall+onb", 11111, -2},
        {"rand+hugeall+onb", 11105, -2}, {"rand+hugeall+onb", 11105, 2},
        {"rand+hugeall+onb", 11114, 3},  {"rand+hugeall+onb", 11114, 5},
    };
    drawn::checkCases(draws, true);
}

TEST_F(FitWideBoxes, ANarrowLineFarOffTheDataOnAHugeBoundIsBroughtBackOrTheFitSaysSo) {
    // One line's centre on a bound a million spans out: the line's tail,
    // its area free, adds a slope across the channels, so its column is not
    // 0, but chi-squared is flat to within tenths until the line comes
    // within about a hundred units of the data.  Every run stood on that
    // shelf in singular convergence with no label: tri+hugelo+onb 11101
    // (2) 24.7 above what a descent reaches, rand+huge+onb 11103 (5) 2.2.
    const drawn::Case draws[] = {
        {"tri+hugelo+onb", 11101, 2},
        {"rand+huge+onb", 11103, 5},
    };
    drawn::checkCases(draws, true);
}

TEST_F(FitWideBoxes, AnUnboundedEndWithALineOnAHugeBoundIsBroughtBackOrSaysSo) {
    // The same shelf after method -2, where the far parameters were not
    // moved towards 0: rand+huge+onb 11102 stood 12.2 above what a descent
    // reaches, rand+hugelo+onb 11050 74 (at its local limit of 50),
    // rand+huge+onb 11119 1.2, rand+huge+onb 15107 346.6; of a later audit
    // rand+huge+onb 34005 236 and 32009 49, rand+hugelo+onb 34003 3077,
    // 34005 237 and 32009 108, all at their start with no label (a line
    // centre on its bound two million units off the data, a flat direction
    // there).
    const drawn::Case draws[] = {
        {"rand+huge+onb", 11102, -2},   {"rand+hugelo+onb", 11050, -2},
        {"rand+huge+onb", 11119, -2},   {"rand+huge+onb", 15107, -2},
        {"rand+huge+onb", 34005, -2},   {"rand+hugelo+onb", 34003, -2},
        {"rand+hugelo+onb", 34005, -2}, {"rand+huge+onb", 32009, -2},
        {"rand+hugelo+onb", 32009, -2},
    };
    drawn::checkCases(draws, true);
}

// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitWideBoxes, DISABLED_UnboundedEndsBroughtBackFromAFarShelfEndAtTheirMinimumOrSaySo) {
    // After method -2 the far parameters' moves towards 0 take these ends
    // off the far shelf (where each stood at its start, 13760 and 52840
    // above the reference minimum, unlabelled, no descent gaining) into
    // basins where other rules fail:
    // - sexdbl+hugehi+onb 15105: a sextet's line-area ratios run out to
    //   129 and 192, unlabelled, 14.4 above the reference minimum; a
    //   descent gains 1.03 (own chi-squared 519.84 at the end, 518.81 at
    //   the descent's);
    // - rand+huge+onb 35300: a misfit 6348 above the reference minimum
    //   labelled NOT CONVERGED where a descent gains 0.025 (a label at a
    //   misfit's floor).
    const drawn::Case draws[] = {
        {"sexdbl+hugehi+onb", 15105, -2},
        {"rand+huge+onb", 35300, -2},
    };
    drawn::checkCases(draws);
}

TEST_F(FitWideBoxes, ADoubletFeltOnlyThroughItsCentreAndSplittingTogetherIsBroughtBack) {
    // Every parameter started on a bound a million spans out: centre
    // -2e6, splitting 2.95e6, width 850001 (rand+hugeall+onb 34108).  Only
    // the splitting's column is 0 there; the centre and the width are felt
    // (a line a million wide adds a slope), so they were left out of the
    // joint move towards 0 and each moved alone leaves both lines a million
    // units off the data.  Every bounded method stood at the start,
    // unlabelled, 14490 above what a descent reaches (which brings one line
    // onto the data: centre -913527, splitting 1827054).
    const drawn::Case draws[] = {
        {"rand+hugeall+onb", 34108, 2},
        {"rand+hugeall+onb", 34108, 3},
        {"rand+hugeall+onb", 34108, 5},
    };
    drawn::checkCases(draws, true);
}

// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitWideBoxes, DISABLED_LinesBroughtBackFromFarOutEndAtTheirMinimumOrSaySo) {
    // Ends the moves towards 0 bring from the start (where each stood with
    // no label, thousands higher, no descent gaining) into basins nearer the
    // data, where other rules fail:
    // - rand+hugeall+onb 11106 (2, 3, 5): 10469.7 above the reference
    //   minimum, two widths still a million out, no label; a descent gains
    //   1.19 by taking a third parameter from -31 to -4154 (a shelf);
    // - rand+hugeall+onb 11107 (-2): 775.2 above, no label, a width and a
    //   splitting run negative; a descent gains 518 (on 194ce70: 57618
    //   above, the judge's model differing);
    // - rand+hugeall+onb 15 (-2, 2, 3, 5), a misfit at 12945: NOT CONVERGED
    //   where a descent gains 0.005 to 0.027; 17 (1): LIMIT REACHED where a
    //   descent gains 0.025; rand+huge+onb 18 (-2), NOT CONVERGED at 8257
    //   where a descent gains 0.028 (labels at the floor of a misfit's
    //   judging runs);
    // (rand+hugeall+onb 15102 (-2) has a test of its own below.)
    const drawn::Case draws[] = {
        {"rand+hugeall+onb", 11106, 2}, {"rand+hugeall+onb", 11106, 3},
        {"rand+hugeall+onb", 11106, 5}, {"rand+hugeall+onb", 11107, -2},
        {"rand+hugeall+onb", 15, -2},   {"rand+hugeall+onb", 15, 2},
        {"rand+hugeall+onb", 15, 3},    {"rand+hugeall+onb", 15, 5},
        {"rand+hugeall+onb", 17, 1},    {"rand+huge+onb", 18, -2},
    };
    drawn::checkCases(draws);
}

TEST_F(FitWideBoxes, AnEndWhereTheFinishingDescentStalledEndsBelowItsFloorOrSaysSo) {
    // rand+hugeall+onb 15102 (-2): standing at its start (11250 above the
    // reference minimum, no descent gaining), the joint move brings it to
    // 9030 above, where its runs stood 247 above what a descent reaches,
    // with no label.  Later the check labelled it short, and the finishing
    // descent's second look took the label off: its steps stalled (a
    // Gauss-Newton step promising about 1000 at every Jacobian, steps of
    // 0.03 gaining hundredths and longer ones rising by 2229) and it
    // stopped within kEndPromise, read as standing at the minimum; the end
    // stood unlabelled 16.4 above what a descent reaches (STALLED below).
    // A stall now keeps the label, and with the finishing descent's columns
    // measured over steps the rounding cannot hide the fit goes on to
    // another basin's floor (a descent from it gains 0.06).  The fit must
    // end no higher than the point the descent from the stall reached
    // (BELOW, kept here: the judge's descent there takes some minutes), or
    // say that it is short.
    const std::vector<double> stalled = {5.83372164,  27.8791656,  449.473297,  -118.116478,
                                         -10.1710892, -130.334732, -132.760925, 127.491234};
    const std::vector<double> below = {5.829490542111441,   27.878358939949916,
                                       449.4940996024429,   -118.11975955497681,
                                       -10.170824704590963, -130.32957124143846,
                                       -132.74306077306747, 127.50910052916822};
    const fitacc::Setup su = fitacc::load("rand+hugeall+onb", 15102);
    ASSERT_TRUE(su.ok);
    const double atStall = fitacc::ownChiAtLoaded(su, stalled);
    const double lower = fitacc::ownChiAtLoaded(su, below);
    ASSERT_GT(atStall - lower, 1.0);  // the recorded descent still gains from the stall
    fitacc::restart(su);
    FITCTL.METHOD() = -2;
    fitacc::chi2Said() = false;
    DOFIT(3);
    ASSERT_LT(FITSTA.FITSTA, 2);
    const int label = fitacc::titleLabel();
    const double own = double(PARWRK.BSTGL);
    EXPECT_TRUE(own <= lower + 1.0 || label == fitacc::kLabelShort || label == fitacc::kLabelLimit)
        << "no label; own chi-squared " << own << " at the end, " << lower
        << " where a descent from the stall reached";
}

// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitWideBoxes, DISABLED_DrawsInVeryWideBoxesEndAtAMinimumOrSaySo) {
    // Every free parameter's box a million spans wide.  Where the simplex
    // and method 3 take such a box for an open bound (its size, not its
    // span, is the scale), these two ends changed basin and fail the
    // judge; with the span as the scale both ended in another basin, far
    // higher, with no label and no way down from it (which is no fault):
    // - rand+onb+hugeall 7426, method 3: 5795.9 above the reference
    //   minimum with only the chi-squared note, its own chi-squared 6546.97
    //   at the end and 6541.16 where a descent ends (5.8 lower); before,
    //   8499.2 above, a descent gaining 0.05.  The end's doublet has its
    //   lines 0.011 apart; along the splitting the program's chi-squared
    //   rises by 0.03 over +0.001, is flat over the first 0.002 the other
    //   way and falls by 0.36 at -0.01 (a smooth model falls by 0.03 at
    //   -0.001): the runs' difference steps (8e-4) see the kink, the
    //   promise is 0.03, and the screen's directions, which mix the
    //   splitting with the width, go up at 1 to 16 steps;
    // - rand+hugeall+glob 7429, method 1 (a global level over the local
    //   fit): LIMIT REACHED 6767.6 above, a descent gaining 0.033; before,
    //   21651 above, unlabelled, a descent gaining 0.04.
    const drawn::Case draws[] = {
        {"rand+onb+hugeall", 7426, 3},
        {"rand+hugeall+glob", 7429, 1},
    };
    drawn::checkCases(draws);
}

// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitWideBoxes, DISABLED_ADoubletInVeryWideBoxesStartedOnTheModestBoundsEndsAsInTheModestBox) {
    // Method 3 from the modest box's corner (centre -0.5, splitting 2,
    // widths 0.15), every box a million spans wider on both sides: the
    // widths cross 0 and the fit ends at -0.248 with no label, chi-squared
    // 313.10 against 304.75 in the modest box (before the wide box was
    // taken for an open bound: 1273.8, the centre at -2.1).  From the
    // middle of the box, with the box wide on one side only, the centre at
    // 0, or the width's box alone 1000 to 1e6 spans wider, the simplex and
    // method 3 end within 0.01 of the modest box's fit.
    const real start[3] = {-0.5f, 2.0f, 0.15f};
    for (int method : {1, 3}) {
        bool label0 = false, label = false;
        real end0[3], end[3];
        const double c0 = fitDoublet(method, start, 0.0f, label0, end0);
        const double c = fitDoublet(method, start, 1.0e6f, label, end);
        std::ostringstream w;
        w << "method " << method << ": modest box chi2 " << c0 << (label0 ? " labelled" : "")
          << " end " << end0[0] << ' ' << end0[1] << ' ' << end0[2] << ", wide box chi2 " << c
          << (label ? " labelled" : "") << " end " << end[0] << ' ' << end[1] << ' ' << end[2];
        EXPECT_TRUE(label || c <= c0 + 1.0) << w.str();
    }
}

TEST_F(FitWideBoxes, FarLineAreaRatiosAndLongCrawlsEndAtTheirMinimumOrSaySo) {
    // Sextets whose line-area ratios were started on bounds a million
    // spans out, and a crawl that ran out of turns:
    // - rand+hugeall+onb 39000 (1): the ratios of the second sextet at 9004
    //   and -60503 (the first 2e5 and -1.6e6): only their proportion is
    //   felt, the far one alone and the far ones together change it, and
    //   the simplex stood unlabelled at 6565 where a descent reaches 6312
    //   (moving both ratios of a sextet towards 0 together);
    // - sexdbl+hugehi+onb 36104 (2): a misfit at 46569 crawling down by
    //   tenths per run; the fifth finishing descent still gained 0.16 and
    //   the end stood unlabelled, a descent from it gaining 56 (one more
    //   finishing descent from its point carries it to where a descent
    //   gains nothing);
    // - rand+hugeall+onb 45008 (5): the second sextet's ratios at -185350
    //   and 16572, their proportion as on the data but both signs turned
    //   from where the data want them (-6.8 and 0.68): the joint move
    //   towards 0 from the judging run's point (1.8e6 and -1.6e5) rose all
    //   the way, and the end stood unlabelled 113 above what a descent
    //   reaches (the joint move with the signs turned comes onto the data).
    const drawn::Case draws[] = {
        {"rand+hugeall+onb", 39000, 1},
        {"sexdbl+hugehi+onb", 36104, 2},
        {"rand+hugeall+onb", 45008, 5},
    };
    drawn::checkCases(draws);
}

TEST_F(FitWideBoxes, ADistributionWidthAtZeroInAMillionSpanBoxIsWidenedOrTheFitSaysSo) {
    // A field distribution whose width was started at 0 (its modest lower
    // bound) in a box a million spans wide: below a third of the field
    // step the model does not depend on the width, so chi-squared is flat
    // about 0 and falls by hundreds from a tenth of a unit on.  The end
    // check never probed the width there (its size over the open box was
    // 0), and moves by fractions of the box (18750 and more) would have
    // left the distribution beyond its grid: every bounded method stood
    // unlabelled at the start's width, 427 above the reference minimum;
    // after method -2 another draw stood unlabelled 6187 above it, 48
    // above what a descent reaches (a width of -0.0011).  A drawn sextet
    // distribution over such boxes whose width collapsed to 0.0026 (method
    // 1) stood unlabelled 2.5 above what a descent reaches.
    const drawn::Case draws[] = {
        {"rand+hugeall+onb", 51006, 1},
        {"fdist+onb+hugeall", 57391, 2},
        {"fdist+onb+hugeall", 57391, 3},
        {"fdist+onb+hugeall", 57391, 5},
        {"fdist+onb+hugeall", 57392, -2},
    };
    drawn::checkCases(draws);
}

TEST_F(FitWideBoxes, AnEndWhoseNewtonStepLeavesTheBoxIsCarriedOnByTheDampedSteps) {
    // rand+hugehi+onb 42005 (2): the first centre's upper bound a million
    // spans out.  The judging runs crawled from 28728 to 14323 in false
    // convergence, and there the finishing descent's Gauss-Newton step left
    // the box: put into it, the step promised -3.8e10, read as no promise
    // at all, and the end stood unlabelled while chi-squared still fell by
    // 41000 per unit along the third centre (a descent from it reaches
    // 1013).  The damped steps, which stay in the box, carry it on.
    const drawn::Case draws[] = {
        {"rand+hugehi+onb", 42005, 2},
    };
    drawn::checkCases(draws);
}

TEST_F(FitWideBoxes, AShelfStandWhoseProbeFindsAPointBarelyLowerIsJudgedByTheFinishingDescent) {
    // Method -2 ends at misfits whose shelf probe (along negative curvature)
    // found points under a tenth lower, beyond chi-squared's rounding
    // scatter there; each was labelled NOT CONVERGED at once where a
    // descent from it gains 0.01 to 0.02, and the finishing descent from
    // it stalls only with its damping past 1e3.
    const drawn::Case draws[] = {
        {"rand+hugelo+onb", 48007, -2},
        {"sexdbl+hugehi+onb", 48107, -2},
    };
    drawn::checkCases(draws);
}

// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitWideBoxes, DISABLED_SextetsOffTheDataWithFarRatiosEndAtTheirMinimumOrSaySo) {
    // Ends at misfits far above the reference minimum, unlabelled, where a
    // descent from them gains:
    // - rand+hugeall+onb 36001 (2, 3, 5), one end 20023 in the program's
    //   own chi-squared: two sextets 30 mm/s off the data, one line-area
    //   ratio of each a million out (column 3e-10 per unit).  With the
    //   widths kept above 0 a descent gains 0.6: the end is a local minimum
    //   on that side.  The judge's first trust-region step (the
    //   Gauss-Newton step, a valley degenerate to 1e-9) takes one width
    //   from 2.1 to -22 (read as a Gaussian broadening) and gains 1300;
    //   a descent reaches 18388.  The finishing descent stalls there at
    //   damping 9e7; its Gauss-Newton step, also with the far ratios held
    //   and with ridges of 1e-8 and 1e-6, rises by 500 to 1250 in the
    //   program's chi-squared (its columns differ from the judge's in the
    //   directions below 1e-3 of the largest);
    // - rand+hugeall+onb 39101 (1, 2, 3, 5): the same kind, 20727, a
    //   descent gaining 2 to 11 by flipping a far ratio from -2e6 to 2e6
    //   and moving the other sextet's ratio and shifts along a shelf;
    // - rand+hugeall+onb 36002 (-2): three singlets, two widths negative
    //   (-1.3), at 6711; the Gauss-Newton step and the damped ones all
    //   rise (twelve trials up to damping 1.7e4), and the judge's descent
    //   gains nothing in its first 5 evaluations, 0.2 in 10, then 851
    //   along a curved path that brings a width from -1.3 to -0.3.
    const drawn::Case draws[] = {
        {"rand+hugeall+onb", 36001, 2}, {"rand+hugeall+onb", 36001, 3},
        {"rand+hugeall+onb", 36001, 5}, {"rand+hugeall+onb", 39101, 2},
        {"rand+hugeall+onb", 39101, 5}, {"rand+hugeall+onb", 36002, -2},
    };
    drawn::checkCases(draws);
}

// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitWideBoxes, DISABLED_ABroadSextetWithFarRatiosOnAHugeBoundEndsAtItsMinimumOrSaysSo) {
    // sexdbl+hugehi+onb 56004 (-2): the sextet's width at 30 mm/s (its
    // upper bound a million spans out), its two line-area ratios at -48272
    // and -198, the doublet's width 0.03; the end stands unlabelled at
    // 49420 (own chi-squared; 5474 above what a descent reaches, label 3
    // only).  The check crawls down from 53525 by units, then by tenths
    // (finishing descents gaining 0.5, 0.17, 0.02) and stands.  With both
    // widths held above 1e-3 a descent from the end still gains 90 in 21
    // evaluations, running the width to 177 and a ratio to -1.1e8 (chi-
    // squared falling towards a limit at infinity: no floor to reach); the
    // judge's descent takes the width through 0 to -4.7 (read as the
    // default width with a Gaussian share) and the ratios to -1.3e6, 5474
    // lower.
    const drawn::Case draws[] = {
        {"sexdbl+hugehi+onb", 56004, -2},
    };
    drawn::checkCases(draws);
}

TEST_F(FitWideBoxes, FarRatiosInProportionBesideADoubletInTheirPlaceAreRunBackAlongTheirRay) {
    // Method -2, a sextet beside a doublet, the sextet's width started on
    // its upper bound a million spans out: the sextet's two line-area
    // ratios run out together to 192 and 286 (the proportion the data
    // want), hiding its inner lines, and the doublet stands in their
    // place.  Along the ratios' ray towards 0, the others following,
    // chi-squared falls by hundredths per halving and by 48 only near the
    // bounds, where the doublet goes back to its own lines; with the others
    // held every ray point rises (by 3.3 at 1/64).  The end stood
    // unlabelled 48.5 above what a descent from it reaches.
    const drawn::Case draws[] = {
        {"sexdbl+hugehi+onb", 59501, -2},
    };
    drawn::checkCases(draws);
}
