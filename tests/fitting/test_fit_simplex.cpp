// The bounded simplex on small objectives.
#include <cmath>

#include "fit_fixture.h"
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
