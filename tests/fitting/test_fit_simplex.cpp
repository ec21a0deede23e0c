// The bounded simplex on small objectives.
#include <cmath>
#include <vector>

#include "fit_fixture.h"
#include "fitacc.h"
#include "fitting/soptmz.h"

namespace {
int gCalls = 0;
int gAbortAt = 0;
int gNanCalls = 0;

// A bowl with its minimum at (0.7, -0.4, 0.2, ...).
void bowl(FView1<real> x, int n, FView1<const real>, FView1<const real>, real& f) {
    ++gCalls;
    f = 0.0f;
    for (int j = 1; j <= n; ++j) {
        const real c = j == 1 ? 0.7f : (j == 2 ? -0.4f : 0.2f);
        f += real(j) * (x(j) - c) * (x(j) - c);
    }
    f += 1.0f;
    if (gAbortAt > 0 && gCalls >= gAbortAt) FITSTA.FITSTA = kFsAbort;
}

// The bowl without its offset: its minimum value is 0, so the stall rule
// (1 % of the best value) does not end the search before the simplex collapses.
void bowl0(FView1<real> x, int n, FView1<const real> xu, FView1<const real> xl, real& f) {
    bowl(x, n, xu, xl, f);
    f -= 1.0f;
}

// The bowl with its first coordinate's term a double well: its minimum
// at 0.7 and, 0.1 higher, a mirror one near -0.7 (as a line width whose
// sign the model hardly sees).
void wells(FView1<real> x, int n, FView1<const real> xu, FView1<const real> xl, real& f) {
    bowl(x, n, xu, xl, f);
    const real a = x(1) * x(1) - 0.49f, d = x(1) - 0.7f;
    f += a * a - 0.95f * d * d;
}

// Not a number wherever x(1) > 0.5; the minimum of the rest lies on that edge.
void holed(FView1<real> x, int n, FView1<const real> xu, FView1<const real> xl, real& f) {
    bowl(x, n, xu, xl, f);
    if (x(1) > 0.5f) {
        f = std::nanf("");
        ++gNanCalls;
    }
}

// Each evaluation runs a whole inner simplex over two variables.
void nested(FView1<real> x, int n, FView1<const real>, FView1<const real>, real& f) {
    Arr1<real, 2> lo, hi, start, out;
    lo.fill(-2.0f);
    hi.fill(2.0f);
    start.fill(0.0f);
    real inner = 0.0f;
    SOPTMZ(FView1<const real>(hi), FView1<const real>(lo), FView1<const real>(start), out, 2, bowl,
           inner, 2000);
    f = inner;
    for (int j = 1; j <= n; ++j) f += (x(j) - 0.5f) * (x(j) - 0.5f);
}

struct Box {
    Arr1<real, kMaxFree + 1> lo, hi, start, out;
    Box() {
        lo.fill(-2.0f);
        hi.fill(2.0f);
        start.fill(0.0f);
        out.fill(99.0f);
    }
    real run(int n, SimplexFn fn, int maxit) {
        real f = 0.0f;
        SOPTMZ(FView1<const real>(hi.data(), n), FView1<const real>(lo.data(), n),
               FView1<const real>(start.data(), n), FView1<real>(out.data(), n), n, fn, f, maxit);
        return f;
    }
};
}  // namespace

class FitSimplex : public FitTest {
protected:
    void SetUp() override {
        FitTest::SetUp();
        gCalls = 0;
        gAbortAt = 0;
        gNanCalls = 0;
        FITSTA.FITSTA = 0;
    }
};

TEST_F(FitSimplex, FindsTheMinimumInsideTheBounds) {
    Box b;
    const real f = b.run(3, bowl, 5000);
    EXPECT_NEAR(b.out(1), 0.7f, 0.02f);
    EXPECT_NEAR(b.out(2), -0.4f, 0.02f);
    EXPECT_NEAR(b.out(3), 0.2f, 0.02f);
    EXPECT_NEAR(f, 1.0f, 0.01f);
    EXPECT_EQ(FITSTA.FITSTA, 0);
}

TEST_F(FitSimplex, ACoordinateInAVeryWideBoxIsFittedAsInAModestOne) {
    // Bounds a million wide (a user's "free") about a coordinate started at
    // 0.5 in a double well: the box's interval made the first step 300000
    // long, the collapse test blind to a spread below 4000 and every
    // restart's step at least 20000, and the simplex ended in the mirror
    // well at -0.66, 0.096 above the minimum the modest box reaches.  One
    // or both bounds so far off.
    struct Case {
        real lo, hi;
    };
    const Case cases[] = {{-2.0f, 2.0f}, {-1.0e6f, 1.0e6f}, {-1.0e6f, 2.0f}, {-2.0f, 1.0e6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "box " << c.lo << " .. " << c.hi);
        FITSTA.FITSTA = 0;
        Box b;
        b.lo(1) = c.lo;
        b.hi(1) = c.hi;
        b.start(1) = 0.5f;
        const real f = b.run(3, wells, 5000);
        EXPECT_NEAR(b.out(1), 0.7f, 0.02f);
        EXPECT_NEAR(b.out(2), -0.4f, 0.02f);
        EXPECT_NEAR(b.out(3), 0.2f, 0.02f);
        EXPECT_NEAR(f, 1.0f, 0.01f);
    }
}

TEST_F(FitSimplex, LimitsAndSizes) {
    Box b;
    EXPECT_EQ(b.run(kMaxFree + 1, bowl, 10), 1.0e38f);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(FITSTA.FITSTA, kFsError);
    EXPECT_EQ(b.out(1), 99.0f);  // not written
    FITSTA.FITSTA = 0;
    b.start(1) = 0.3f;
    b.run(2, bowl, 0);
    EXPECT_EQ(gCalls, 1);  // MAXIT 0: one evaluation at the start point
    EXPECT_EQ(b.out(1), 0.3f);
    gCalls = 0;
    b.run(2, bowl, 5);  // the start vertices and the iteration in progress always run
    EXPECT_GE(gCalls, 3);
    EXPECT_LE(gCalls, 5 + 3);
}

TEST_F(FitSimplex, CoordinatesStartingOnABoundAreFitted) {
    // A coordinate starts on its lower or upper bound (the last one on its
    // lower bound used to stay there: the start simplex was flat in it).
    // It reaches its optimum; the whole point ends within what the stall
    // rule (no 1 % gain in 10 N evaluations) lets this simplex reach.
    struct Case {
        int n, coord;
        real start;
    };
    const Case cases[] = {{2, 2, -2.0f}, {2, 1, -2.0f}, {2, 2, 2.0f}, {3, 3, -2.0f},
                          {3, 3, 2.0f},  {3, 1, -2.0f}};
    const real opt[3] = {0.7f, -0.4f, 0.2f};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n << " " << c.coord << " " << c.start);
        Box b;
        b.start(c.coord) = c.start;
        const real f = b.run(c.n, bowl0, 3000);
        EXPECT_NEAR(b.out(c.coord), opt[c.coord - 1], 0.02f);
        EXPECT_LT(f, 0.1f);
    }
}

TEST_F(FitSimplex, AbortStopsAtOnce) {
    Box b;
    gAbortAt = 7;
    b.run(3, bowl, 5000);
    EXPECT_EQ(gCalls, 7);
    EXPECT_EQ(FITSTA.FITSTA, kFsAbort);
}

TEST_F(FitSimplex, ValuesThatAreNotNumbersAreFailedEvaluations) {
    Box b;
    const real f = b.run(2, holed, 5000);
    EXPECT_GT(gNanCalls, 0);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_LE(b.out(1), 0.5f);
    EXPECT_NEAR(b.out(1), 0.5f, 0.03f);
    EXPECT_NEAR(b.out(2), -0.4f, 0.03f);
}

TEST_F(FitSimplex, NestedCallsKeepTheirOwnSimplex) {
    Box b;
    const real f = b.run(2, nested, 3000);
    EXPECT_NEAR(b.out(1), 0.5f, 0.02f);
    EXPECT_NEAR(b.out(2), 0.5f, 0.02f);
    EXPECT_NEAR(f, 1.0f, 0.01f);
}

namespace {
// The first N + 1 points the simplex evaluates: its start vertices.
std::vector<std::vector<double>> gPoints;
void recordPoints(FView1<real> x, int n, FView1<const real>, FView1<const real>, real& f) {
    if (int(gPoints.size()) <= n) {
        std::vector<double> p;
        for (int j = 1; j <= n; ++j) p.push_back(x(j));
        gPoints.push_back(p);
    }
    f = 1.0f;  // flat: the first run stalls, nothing gains
}

// Rank of the edges from the first point evaluated (the start point) to the
// others, by Gaussian elimination with a relative pivot tolerance.
int edgeRank(const std::vector<std::vector<double>>& pts, const std::vector<double>& span) {
    const std::size_t n = pts[0].size();
    std::vector<std::vector<double>> a;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        std::vector<double> e(n);
        for (std::size_t j = 0; j < n; ++j) e[j] = (pts[i][j] - pts[0][j]) / span[j];
        a.push_back(e);
    }
    int rank = 0;
    for (std::size_t c = 0; c < n && std::size_t(rank) < a.size(); ++c) {
        std::size_t piv = std::size_t(rank);
        for (std::size_t r = std::size_t(rank); r < a.size(); ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        if (std::fabs(a[piv][c]) < 1e-6) continue;
        std::swap(a[piv], a[std::size_t(rank)]);
        for (std::size_t r = 0; r < a.size(); ++r) {
            if (r == std::size_t(rank)) continue;
            const double m = a[r][c] / a[std::size_t(rank)][c];
            for (std::size_t k = 0; k < n; ++k) a[r][k] -= m * a[std::size_t(rank)][k];
        }
        ++rank;
    }
    return rank;
}

// A curved valley on a large offset: 1 % of the value is far more than the
// way left to its minimum (1000 at (1, 1)), so one run stalls short of it.
void valley(FView1<real> x, int n, FView1<const real>, FView1<const real>, real& f) {
    ++gCalls;
    double s = 1000.0;
    for (int j = 1; j < n; ++j) {
        const double a = x(j + 1) - double(x(j)) * x(j), b = 1.0 - x(j);
        s += 10.0 * a * a + b * b;
    }
    f = static_cast<real>(s);
}
}  // namespace

TEST_F(FitSimplex, StartSimplexSpansEveryCoordinate) {
    // Start points in the boxes of a doublet's centre [0.3, 0.5], splitting
    // [0.75, 0.95] and width [0.2, 0.6] (and wider sets): mid-box, on lower
    // and upper bounds, mixed, and the case whose old start simplex was flat
    // (two coordinates in mid-box, the third on its lower bound).
    struct Case {
        const char* what;
        std::vector<real> lo, hi, start;
    };
    const std::vector<real> lo3 = {0.3f, 0.75f, 0.2f}, hi3 = {0.5f, 0.95f, 0.6f};
    const Case cases[] = {
        {"mid-box", lo3, hi3, {0.4f, 0.85f, 0.4f}},
        {"two mid-box, one on its lower bound", lo3, hi3, {0.4f, 0.85f, 0.2f}},
        {"on every lower bound", lo3, hi3, {0.3f, 0.75f, 0.2f}},
        {"on every upper bound", lo3, hi3, {0.5f, 0.95f, 0.6f}},
        {"mixed", lo3, hi3, {0.3f, 0.95f, 0.45f}},
        {"relative positions adding up to 1", lo3, hi3, {0.35f, 0.9f, 0.2f}},
        {"one coordinate", {-1.0f}, {1.0f}, {1.0f}},
        {"five, mid-box and on bounds",
         {0, 0, 0, 0, 0},
         {1, 2, 3, 4, 5},
         {0.5f, 0.0f, 3.0f, 2.0f, 1.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = int(c.start.size());
        gPoints.clear();
        FITSTA.FITSTA = 0;
        Box b;
        std::vector<double> span;
        for (int j = 1; j <= n; ++j) {
            b.lo(j) = c.lo[std::size_t(j - 1)];
            b.hi(j) = c.hi[std::size_t(j - 1)];
            b.start(j) = c.start[std::size_t(j - 1)];
            span.push_back(b.hi(j) - b.lo(j));
        }
        b.run(n, recordPoints, 200);
        ASSERT_EQ(int(gPoints.size()), n + 1);
        for (int j = 0; j < n; ++j) EXPECT_EQ(gPoints[0][std::size_t(j)], c.start[std::size_t(j)]);
        EXPECT_EQ(edgeRank(gPoints, span), n);
        for (const auto& p : gPoints)
            for (int j = 0; j < n; ++j) {
                EXPECT_GE(p[std::size_t(j)], c.lo[std::size_t(j)]);
                EXPECT_LE(p[std::size_t(j)], c.hi[std::size_t(j)]);
            }
    }
}

TEST_F(FitSimplex, RestartsReachTheMinimumAStalledRunMisses) {
    // One run of the valley stalls (no 1 % gain in 10 N evaluations) far
    // above 1000; the runs restarted from each end point reach it.
    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        Box b;
        for (int j = 1; j <= n; ++j) b.start(j) = -1.2f;
        gCalls = 0;
        const real f = b.run(n, valley, 200000);
        EXPECT_LT(f, 1000.05f);
        for (int j = 1; j <= n; ++j) EXPECT_NEAR(b.out(j), 1.0f, 0.3f);  // a flat valley
        EXPECT_EQ(soptmzLastEnd(), SimplexEnd::kMinimum);
        EXPECT_LT(gCalls, 200000);
    }
}

namespace {
// Chi-squared near a minimum of 500 whose standard errors differ widely in
// the bound interval [-2, 2]: coordinate j has curvature 10^(j+1), its
// standard error 10^(-(j+1)/2) (0.1 down to 3e-6), as a fit's intensity
// ratios, widths, shifts and splittings differ in their boxes.
void scaled(FView1<real> x, int n, FView1<const real>, FView1<const real>, real& f) {
    ++gCalls;
    double s = 500.0;
    for (int j = 1; j <= n; ++j) {
        const double d = x(j) - (0.1 * j - 0.3);
        s += std::pow(10.0, j + 1) * d * d;
    }
    f = static_cast<real>(s);
}
}  // namespace

TEST_F(FitSimplex, RestartsReachAMinimumWhoseScalesDiffer) {
    // A restart's start steps of about 1 % of the box are thousands of
    // standard errors in the stiff coordinates and a fraction of one in the
    // soft ones; such a simplex stalls before it has found the valley, two
    // such restarts gain nothing and the search ended above the minimum
    // (0.4, 13 and 367 above with 5, 8 and 10 coordinates).  Steps fitted to
    // a rise of about one unit reach it.
    for (int n : {5, 8, 10}) {
        SCOPED_TRACE(n);
        Box b;
        const real f = b.run(n, scaled, 200000);
        EXPECT_LT(f, 500.05f);
        EXPECT_EQ(soptmzLastEnd(), SimplexEnd::kMinimum);
        for (int j = 1; j <= n; ++j)
            EXPECT_NEAR(b.out(j), 0.1 * j - 0.3, 3.0 * std::pow(10.0, -0.5 * (j + 1))) << j;
    }
}

TEST_F(FitSimplex, TheLimitStoppingASearchThatStillGainsIsSaid) {
    Box b;
    for (int j = 1; j <= 2; ++j) b.start(j) = -1.2f;
    b.run(2, valley, 6);  // the first run stopped while it still gains
    EXPECT_EQ(soptmzLastEnd(), SimplexEnd::kLimit);
    b.run(2, valley, 0);  // no step allowed
    EXPECT_EQ(soptmzLastEnd(), SimplexEnd::kLimit);
    b.run(3, bowl, 100000);  // settles long before the limit
    EXPECT_EQ(soptmzLastEnd(), SimplexEnd::kMinimum);
}

TEST_F(FitSimplex, DoubletStartingOnABoundReachesTheReferenceMinimum) {
    // Centre and splitting in mid-box, the width on its lower bound: judged
    // against scipy's least_squares of the same model on the same Poisson
    // data (tests/fitting/fitacc.py, case dbledge).
    for (int seed : {1, 2}) {
        SCOPED_TRACE(seed);
        std::vector<int> status, label;
        const auto v = fitacc::judge("dbledge", seed, {1}, &status, &label);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(status[0], 0);
        EXPECT_EQ(label[0], 0);
        EXPECT_GE(v[0].dchi2, -0.01);
        EXPECT_LT(v[0].dchi2, 0.2);
        for (double p : v[0].pulls) EXPECT_LT(std::fabs(p), 4.0);
    }
}

TEST_F(FitSimplex, TwoSextetsReachTheReferenceMinimum) {
    // Alpha iron and a hematite-like sextet together, twelve free
    // parameters (tests/fitting/fitacc.py, case fehem, realisation 1): the
    // search used to end 1.07 above scipy's minimum with no label, its
    // restarts stalled with steps of 1 % of the boxes.
    std::vector<int> status, label;
    const auto v = fitacc::judge("fehem", 1, {1}, &status, &label);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(label[0], 0);
    EXPECT_GE(v[0].dchi2, -0.01);
    EXPECT_LT(v[0].dchi2, 0.1);
}

namespace {
// Every point evaluated, on a flat objective: no run gains anything.
std::vector<std::vector<double>> gAll;
void flatAll(FView1<real> x, int n, FView1<const real>, FView1<const real>, real& f) {
    std::vector<double> p;
    for (int j = 1; j <= n; ++j) p.push_back(x(j));
    gAll.push_back(p);
    f = 1.0f;
}
}  // namespace

TEST_F(FitSimplex, ARestartThatGainedNothingIsTriedOnceWithItsStepsReversed) {
    // The search ends after two restarts in a row gain nothing; the second
    // starts from the same point with every step the other way (where the
    // bounds leave room), so a simplex on one side of a bent valley gets a
    // look at the other.
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        Box b;
        for (int j = 1; j <= n; ++j) b.start(j) = 0.1f * real(j) - 0.25f;
        gAll.clear();
        b.run(n, flatAll, 100000);
        // the start vertex of each run: the point it starts from, then its
        // N stepped vertices (coordinate N first)
        std::vector<std::size_t> starts;
        for (std::size_t k = 0; k + std::size_t(n) < gAll.size(); ++k) {
            bool same = true;
            for (int j = 0; j < n; ++j) same = same && gAll[k][std::size_t(j)] == b.out(j + 1);
            if (same) starts.push_back(k);
        }
        ASSERT_GE(starts.size(), 2u);
        const std::size_t a = starts[starts.size() - 2], c = starts.back();
        for (int i = 1; i <= n; ++i) {
            const std::size_t col = std::size_t(i - 1);
            const double before = gAll[a + std::size_t(n - i + 1)][col] - b.out(i);
            const double after = gAll[c + std::size_t(n - i + 1)][col] - b.out(i);
            EXPECT_NE(before, 0.0) << i;
            EXPECT_LT(before * after, 0.0) << i << ": " << before << " then " << after;
        }
    }
}

TEST_F(FitSimplex, TheLimitStoppingARestartThatGainsNothingSaysNothing) {
    // The last runs of a search that has reached its minimum gain nothing:
    // a limit that stops one of them leaves the minimum found, unlabelled.
    // The first run, or a restart still gaining, stopped by it is said.
    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        Box b;
        gCalls = 0;
        const real fmin = b.run(n, bowl, 100000);
        const int total = gCalls;
        ASSERT_EQ(soptmzLastEnd(), SimplexEnd::kMinimum);
        for (int limit = total - 3; limit < total; ++limit) {
            SCOPED_TRACE(limit);
            const real f = b.run(n, bowl, limit);
            EXPECT_NEAR(f, fmin, 1.0e-4f);
            EXPECT_EQ(soptmzLastEnd(), SimplexEnd::kMinimum);
        }
        b.run(n, bowl, 2 * n + 2);  // the first run
        EXPECT_EQ(soptmzLastEnd(), SimplexEnd::kLimit);
    }
}
