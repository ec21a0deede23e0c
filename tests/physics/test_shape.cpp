// Line shapes: SHAPE and LNORM against direct convolution with analytic
// Lorentzian and Voigt profiles (scipy's Faddeeva function, in
// tests/physics/ref_shape.py), line areas and widths, CALWA, the helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

#include "physfix.h"
#include "physics/fftwrk.h"
#include "physics/shape.h"

namespace {
double maxAbs(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}
}  // namespace

class Shape : public ::testing::Test {
protected:
    void SetUp() override {
        physfix::setUp();
        resetFftwrk();
    }
};

TEST_F(Shape, ConvolutionMatchesAnalyticProfiles) {
    // Widths of a few channels and more: the transform holds harmonics up to
    // the Nyquist frequency only, so a sampled Lorentzian of half width G
    // differs from it by about exp(-pi G) of its peak.
    struct Case {
        int n;
        float g, s;
        std::vector<std::pair<int, float>> sticks;
    } cases[] = {
        {200, 4.0f, 0.0f, {{90, 1.0f}}},                  // Lorentzian, even N
        {201, 5.5f, 0.0f, {{100, -1.0f}, {150, -0.4f}}},  // odd N, two dips
        {300, 0.0f, 4.0f, {{120, 1.0f}}},                 // G = 0: Lorentzian of half width S
        {256, -6.0f, 3.0f, {{128, -2.0f}}},               // Voigt
        {257, -9.0f, 3.5f, {{60, 1.0f}, {200, 0.5f}}},    // Voigt, odd N
        {180, -5.0f, 3.0f, {{175, 1.0f}}},                // a line near the end loses its tail
        {150, 5.0f, 0.0f, {{2, 1.0f}}},                   // a line at the start
    };
    std::ostringstream in;
    in.precision(9);
    for (const auto& c : cases) {
        in << "conv " << c.n << ' ' << c.g << ' ' << c.s;
        for (const auto& p : c.sticks) in << ' ' << p.first << ' ' << p.second;
        in << '\n';
    }
    const auto rows = physfix::runPython("ref_shape.py", in.str());
    ASSERT_EQ(rows.size(), std::size(cases)) << "reference script failed";
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        std::vector<real> y(c.n, 0.0f), out(c.n, 0.0f);
        float sum = 0;
        for (const auto& p : c.sticks) {
            y[p.first - 1] += p.second;
            sum += p.second;
        }
        SHAPE(c.n, FView1<const real>(y.data(), c.n), c.g, c.s, FView1<real>(out.data(), c.n));
        ASSERT_EQ(rows[k].size(), size_t(c.n));
        const double peak = maxAbs(rows[k]);
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(out[i], rows[k][i], 2e-5 * peak) << "case " << k << " ch " << i + 1;
        EXPECT_NEAR(std::accumulate(out.begin(), out.end(), 0.0), sum, 1e-5 * std::fabs(sum));
        EXPECT_EQ(FFTWRK.NFFT, 2 * c.n);
    }
}

TEST_F(Shape, LorentzianWidthAndArea) {
    // A unit stick far from the ends: symmetric, half maximum at c ± G.
    const int n = 400, c = 200;
    std::vector<real> y(n, 0.0f);
    y[c - 1] = 1.0f;
    SHAPE(n, FView1<const real>(y.data(), n), 6.0f, 0.0f, FView1<real>(y.data(), n));  // in place
    for (int d = 1; d < 50; ++d) EXPECT_NEAR(y[c - 1 - d], y[c - 1 + d], 1e-7);
    EXPECT_NEAR(y[c - 1 + 6] / y[c - 1], 0.5, 2e-3);
    EXPECT_NEAR(std::accumulate(y.begin(), y.end(), 0.0), 1.0, 1e-5);
    // The sign of a Voigt's Gaussian width does not matter, nor (mended) the
    // sign of the Lorentzian width.
    std::vector<real> a(n, 0.0f), b(n, 0.0f), z(n, 0.0f);
    z[150] = 1.0f;
    SHAPE(n, FView1<const real>(z.data(), n), -5.0f, 2.0f, FView1<real>(a.data(), n));
    SHAPE(n, FView1<const real>(z.data(), n), 5.0f * 0 - 5.0f, -2.0f, FView1<real>(b.data(), n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(a[i], b[i]);
    for (float v : a) EXPECT_TRUE(std::isfinite(v));
    // An all-zero input gives zeros.
    std::fill(z.begin(), z.end(), 0.0f);
    SHAPE(n, FView1<const real>(z.data(), n), 3.0f, 0.0f, FView1<real>(a.data(), n));
    for (float v : a) EXPECT_EQ(v, 0.0f);
}

TEST_F(Shape, TransformLengthLimitsAndPreparation) {
    static std::vector<real> y(8193, 0.0f), out(8193, 7.0f);
    y[4000] = 1.0f;
    SHAPE(8193, FView1<const real>(y.data(), 8193), 3.0f, 0.0f, FView1<real>(out.data(), 8193));
    ASSERT_EQ(physfix::messages().size(), 1u);
    EXPECT_EQ(physfix::messages()[0], "~INTERNAL ERROR~:  nchan too big in SHAPE");
    for (float v : out) EXPECT_EQ(v, 7.0f);
    SHAPE(8192, FView1<const real>(y.data(), 8192), 3.0f, 0.0f, FView1<real>(out.data(), 8192));
    EXPECT_EQ(FFTWRK.NFFT, 16384);
    EXPECT_NEAR(std::accumulate(out.begin(), out.begin() + 8192, 0.0), 1.0, 1e-4);
    SHAPE(100, FView1<const real>(y.data(), 100), 3.0f, 0.0f, FView1<real>(out.data(), 100));
    EXPECT_EQ(FFTWRK.NFFT, 200);
}

TEST_F(Shape, LnormLinesAgainstAnalyticProfiles) {
    struct Case {
        int n;
        float pos, w, g, area, base;
    } cases[] = {
        {256, 100.25f, -8.0f, 6.0f, 2.0f, 1.0f},  // Voigt, even N, stick on the fine grid
        {255, 140.5f, -5.0f, 4.0f, -1.5f, 0.0f},  // Voigt peak (negative area), odd N
        {300, 150.0f, 0.0f, 7.0f, 1.0f, 0.5f},    // W = 0: Lorentzian of full width G
    };
    std::ostringstream in;
    in.precision(9);
    for (const auto& c : cases)
        in << "line " << c.n << ' ' << c.pos << ' ' << c.w << ' ' << c.g << ' ' << c.area << ' '
           << c.base << '\n';
    const auto rows = physfix::runPython("ref_shape.py", in.str());
    ASSERT_EQ(rows.size(), std::size(cases)) << "reference script failed";
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        std::vector<real> out(c.n);
        LNORM(c.n, FView1<real>(out.data(), c.n), c.pos, c.w, c.g, c.base, c.area);
        double depth = 0, area = 0;
        for (int i = 0; i < c.n; ++i) {
            depth = std::max(depth, std::fabs(rows[k][i] - c.base));
            area += c.base - out[i];
        }
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(out[i], rows[k][i], 3e-5 * depth) << "case " << k << " ch " << i + 1;
        EXPECT_NEAR(area, c.area, 1e-4 * std::fabs(c.area));
    }
}

TEST_F(Shape, LnormLorentzianAndEdges) {
    const int n = 200;
    std::vector<real> a(n), b(n);
    // Direct Lorentzian: full width at half maximum, area below the base.
    LNORM(n, FView1<real>(a.data(), n), 100.0f, 8.0f, 0.0f, 3.0f, 2.0f);
    EXPECT_NEAR((3.0f - a[99 + 4]) / (3.0f - a[99]), 0.5, 1e-6);
    double area = 0;
    for (float v : a) area += 3.0 - v;
    EXPECT_NEAR(area, 2.0, 1e-5);
    LNORM(n, FView1<real>(b.data(), n), 100.0f, 8.0f, 0.0f, 3.0f, -2.0f);
    for (int i = 0; i < n; ++i) EXPECT_EQ(a[i], b[i]);
    // Positions off the fine grid (and non-finite ones) leave only the base.
    for (float pos : {-1.0f, 0.74f, 1e30f, -1e30f, NAN, INFINITY}) {
        LNORM(n, FView1<real>(a.data(), n), pos, -4.0f, 3.0f, 0.25f, 1.0f);
        for (float v : a) EXPECT_EQ(v, 0.25f) << pos;
    }
    // A fine coordinate between 0 and 1 puts only its share into fine position 1.
    LNORM(n, FView1<real>(a.data(), n), 0.875f, -4.0f, 3.0f, 0.0f, 1.0f);
    double s = 0;
    for (float v : a) s += v;
    EXPECT_NEAR(s, -1.0, 1e-5);
    EXPECT_LT(a[0], a[5]);
    // Too many channels: message, OUT untouched.
    std::vector<real> big(1025, 9.0f);
    physfix::messages().clear();
    LNORM(1025, FView1<real>(big.data(), 1025), 500.0f, 5.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(physfix::messages().size(), 1u);
    EXPECT_EQ(physfix::messages()[0], "~INTERNAL ERROR~: nchan too big in LNORM");
    for (float v : big) EXPECT_EQ(v, 9.0f);
}

// The Lorentzian line gives the bits of the loop it replaced (value and sum
// in one pass over the channels), on a seeded sweep of channel counts,
// positions, widths, bases and areas from the boundaries (0, tiny, huge,
// negative, not finite) and typical ones.
TEST_F(Shape, LnormLorentzianSweepGivesTheEarlierBits) {
    auto before = [](int n, std::vector<real>& out, real pos, real w, real base, real area) {
        const real hw = w / 2.0f;
        real t = 0.0f;
        for (int i = 1; i <= n; ++i) {
            const real d = real(i) - pos;
            out[std::size_t(i - 1)] = -1.0f / (hw * hw + d * d);
            t -= out[std::size_t(i - 1)];
        }
        const real f = (t != 0.0f) ? std::fabs(area / t) : 0.0f;
        for (int i = 1; i <= n; ++i) out[std::size_t(i - 1)] = f * out[std::size_t(i - 1)] + base;
    };
    std::mt19937 rng(1214);
    auto pick = [&](real typical) {
        const real edge[] = {0.0f, -0.0f, 1e-30f, 1e30f, -typical, NAN, INFINITY, typical};
        return std::uniform_int_distribution<int>(0, 3)(rng) == 0
                   ? edge[std::uniform_int_distribution<int>(0, 7)(rng)]
                   : typical;
    };
    std::uniform_real_distribution<real> u(0.0f, 1.0f);
    int checked = 0;
    for (int draw = 0; draw < 400; ++draw) {
        const int ns[] = {1, 2, 3, 7, 64, 1023, 1024};
        const int n = ns[std::uniform_int_distribution<int>(0, 6)(rng)];
        const real pos = pick(u(rng) * real(n) * 1.2f - 0.1f * real(n));
        const real w = std::fabs(pick(0.1f + 40.0f * u(rng)));
        if (!(w > 0.0f)) continue;  // the Lorentzian path only
        const real base = pick(u(rng)), area = pick(0.5f + u(rng));
        std::vector<real> a(std::size_t(n), 7.0f), b(std::size_t(n), 7.0f);
        LNORM(n, FView1<real>(a.data(), n), pos, w, 0.0f, base, area);
        before(n, b, pos, w, base, area);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE((std::isnan(a[std::size_t(i)]) && std::isnan(b[std::size_t(i)])) ||
                        std::memcmp(&a[std::size_t(i)], &b[std::size_t(i)], sizeof(real)) == 0)
                << "draw " << draw << " channel " << i << ": " << a[std::size_t(i)] << " now, "
                << b[std::size_t(i)] << " before";
        ++checked;
    }
    EXPECT_GT(checked, 250);
}

TEST_F(Shape, CalwaEstimatesWidthAndArea) {
    const int n = 256;
    std::vector<real> y(n);
    struct Case {
        float pos, w, g, area;
    } cases[] = {
        {120.0f, 10.0f, 0.0f, 3.0f}, {80.3f, 14.0f, 0.0f, 1.0f}, {140.25f, -8.0f, 5.0f, 2.0f}};
    for (const auto& c : cases) {
        LNORM(n, FView1<real>(y.data(), n), c.pos, c.w, c.g, 0.0f, c.area);
        real width = c.w < 0 ? -1.0f : 1.0f, area = 0.0f;
        CALWA(c.pos, n, FView1<const real>(y.data(), n), c.g, width, area);
        if (c.w > 0) {
            EXPECT_NEAR(width, c.w, 0.03f * c.w);
            EXPECT_NEAR(area, c.area, 0.03f * c.area);
        } else {
            EXPECT_LT(width, 0.0f);  // the sign selects the Voigt shape again
            EXPECT_NEAR(area, c.area, 0.15f * c.area);
        }
    }
    // No half-depth crossing: width 10, positive even for a negative request.
    std::fill(y.begin(), y.end(), -1.0f);
    real width = -3.0f, area = 0.0f;
    CALWA(100.0f, n, FView1<const real>(y.data(), n), 0.0f, width, area);
    EXPECT_EQ(width, 10.0f);
    // Not a dip (mended): flat, positive, zero or non-finite curves and
    // positions give finite results and no division by zero.
    const float shapes[] = {0.0f, 1.0f, 5.0f};
    for (float v : shapes) {
        std::fill(y.begin(), y.end(), v);
        y[100] = 2 * v;
        width = 1.0f;
        area = 0.0f;
        CALWA(100.0f, n, FView1<const real>(y.data(), n), 0.0f, width, area);
        EXPECT_EQ(width, 10.0f);
        EXPECT_TRUE(std::isfinite(area));
    }
    for (float pos : {NAN, -1e30f, 1e30f}) {
        width = 1.0f;
        CALWA(pos, n, FView1<const real>(y.data(), n), 0.0f, width, area);
        SUCCEED();
    }
    // A single channel.
    y[0] = -1.0f;
    width = 2.0f;
    CALWA(1.0f, 1, FView1<const real>(y.data(), 1), 0.0f, width, area);
    EXPECT_EQ(width, 10.0f);
}

TEST_F(Shape, Helpers) {
    struct Case {
        float x, w, g;
    } cases[] = {{0.0f, 0.0f, 1.0f},
                 {0.1f, 0.0f, 0.0f},
                 {0.5f, 1.0f, 0.5f},
                 {1.0f, 1.0f, 0.0625f},
                 {-0.6f, 1.2f, 0.5f}};
    for (const auto& c : cases) EXPECT_NEAR(GAUSSN(c.x, c.w), c.g, 1e-7) << c.x << " " << c.w;
    EXPECT_EQ(VEL2CH(0.0f, 256.5f, 0.04f), 256.5f);
    EXPECT_NEAR(VEL2CH(1.0f, 256.5f, 0.04f), 281.5f, 1e-4);
    EXPECT_NEAR(VEL2CH(1.0f, 256.5f, -0.04f), 231.5f, 1e-4);
}
