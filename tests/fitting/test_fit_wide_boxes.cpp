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
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"

class FitWideBoxes : public FitTest {};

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
