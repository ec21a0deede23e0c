// Fits end at a minimum or say so: fit problems drawn at random
// (tests/fitting/fitacc.py, case "rand": singlets, doublets, sextets, field
// and splitting distributions, several spectra with ties and a free global
// area; 1-4 sites, overlapping lines, starts up to 50 % off, minima on
// bounds, a few local evaluation limits), each fitted by every method and
// judged by an independent reference (numpy model, scipy least_squares)
// and by a plain descent from the program's end (scipy, bounded like the
// method, the box widened to hold a METHOD -2 end).  The property: no fit
// without a label ends more than 1 unit above the point its descent
// reaches (where the program's own chi-squared agrees that the point is
// lower), and no labelled fit lies within 0.05 of the minimum its descent
// reaches.  A label is NOT CONVERGED or LIMIT REACHED in the title; the
// chi-squared note changes no title and counts as none.
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"

namespace {
struct EndCheck {
    int unsaid = 0, falseLabels = 0, fits = 0;
};

// Fits CASE at SEED with every method in METHODS and checks the property.
void checkEnds(const std::string& name, int seed, const std::vector<int>& methods, EndCheck& c) {
    std::vector<int> label;
    std::vector<double> own;
    const auto v = fitacc::judge(name, seed, methods, nullptr, &label, {}, nullptr, &own);
    ASSERT_EQ(v.size(), methods.size()) << name << " " << seed;
    for (std::size_t m = 0; m < v.size(); ++m) {
        SCOPED_TRACE(::testing::Message() << name << " seed " << seed << " method " << v[m].method
                                          << " dchi2 " << v[m].dchi2 << " after descent "
                                          << v[m].descent << " label " << label[m]);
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
