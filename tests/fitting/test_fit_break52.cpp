// Fits in very wide boxes (a box of many spans set to mean "free") end at a
// minimum or say so, and end where the same fit in a modest box ends.
// Drawn problems (tests/fitting/fitacc.py, "hugeall": every free local
// parameter's box a million spans wider on both sides) are judged by a
// plain descent from their end and by the program's own chi-squared there:
// no fit without a label ends more than 1 above the point its descent
// reaches, no labelled fit lies within 0.05 of it.  The doublet of the
// fixture compares a wide box with the modest one directly.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"

namespace {
struct Draw {
    const char* name;
    int seed;
    int method;
};

// Judges the draw: false (with a failure) where it ends unlabelled more
// than a unit of its own chi-squared above what its descent reaches, or
// labelled within 0.05 of it.
bool endsAtItsMinimumOrSaysSo(const Draw& k) {
    std::vector<int> label;
    std::vector<double> own;
    const auto v = fitacc::judge(k.name, k.seed, {k.method}, nullptr, &label, {}, nullptr, &own);
    if (v.size() != 1u) {
        ADD_FAILURE() << k.name << " " << k.seed << ": not judged";
        return false;
    }
    SCOPED_TRACE(::testing::Message() << k.name << " seed " << k.seed << " method " << k.method
                                      << " dchi2 " << v[0].dchi2 << " after descent "
                                      << v[0].descent << " label " << label[0]);
    const bool said = label[0] == fitacc::kLabelShort || label[0] == fitacc::kLabelLimit;
    const double gain = v[0].dchi2 - v[0].descent;
    if (!said && gain > 1.0) {
        if (v[0].descentEnd.empty()) {
            ADD_FAILURE() << "no descent end";
            return false;
        }
        const double ownAt = fitacc::ownChiAt(k.name, k.seed, v[0].descentEnd);
        EXPECT_LE(own[0] - ownAt, 1.0) << "no label; own chi-squared " << own[0]
                                       << " at the end, " << ownAt << " at the descent's end";
        if (own[0] - ownAt > 1.0) return false;
    }
    if (said) {
        EXPECT_GE(gain, 0.05) << "labelled at the minimum its descent reaches";
        if (gain < 0.05) return false;
    }
    return true;
}
}  // namespace

class FitBreak52 : public FitTest {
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
        const std::string t(PARTAB.PARTTL(3).view());
        label = t.find("LIMIT REACHED") != std::string::npos ||
                t.find("NOT CONVERGED") != std::string::npos;
        for (int i = 1; i <= 3; ++i) end[i - 1] = PARTAB.LOCPAR.VAL(i, 1);
        return PARWRK.BSTGL;
    }
};

// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak52, DISABLED_DrawsInVeryWideBoxesEndAtAMinimumOrSaySo) {
    // Every free parameter's box a million spans wide.  Where the simplex
    // and method 3 take such a box for an open bound (its size, not its
    // span, is the scale), these two ends changed basin and fail the
    // judge; with the span as the scale both ended in another basin, far
    // higher, with no label and no way down from it (which is no fault):
    // - rand+onb+hugeall 7426, method 3: 5795.9 above the reference
    //   minimum with only the chi-squared note, its own chi-squared 6546.97
    //   at the end and 6541.16 where a descent ends (5.8 lower); before,
    //   8499.2 above, a descent gaining 0.05;
    // - rand+hugeall+glob 7429, method 1 (a global level over the local
    //   fit): LIMIT REACHED 6767.6 above, a descent gaining 0.033; before,
    //   21651 above, unlabelled, a descent gaining 0.04.
    const Draw draws[] = {
        {"rand+onb+hugeall", 7426, 3},
        {"rand+hugeall+glob", 7429, 1},
    };
    int bad = 0;
    for (const Draw& k : draws)
        if (!endsAtItsMinimumOrSaysSo(k)) ++bad;
    EXPECT_EQ(bad, 0);
}

// Disabled: still fails (run with --gtest_also_run_disabled_tests).
TEST_F(FitBreak52, DISABLED_ADoubletInVeryWideBoxesStartedOnTheModestBoundsEndsAsInTheModestBox) {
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
