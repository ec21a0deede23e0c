// Iron-calibration arithmetic: line fits, resampling, pair values and the
// automatic line search on synthetic alpha-iron sextets with a known scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "spectra/nlapp.h"
#include "tests/spectra/spectest.h"
#include "tests/shellquote.h"

namespace {

// Positions of the six lines of each half on a linear scale: first half
// rising around c1, second half falling around c2.
Arr1<real, 12> sextetLines(real c1, real c2, real step, int nl) {
    Arr1<real, 12> L;
    const int off = nl == 4 ? 1 : 0;
    for (int i = 1; i <= nl; ++i) {
        L(i) = c1 + feVel(off + i) / step;
        L(6 + i) = c2 - feVel(6 + off + i) / step;
    }
    return L;
}

// Absorption counts of a Lorentzian sextet (widths 1.2 channels) on n channels.
std::vector<real> sextetCounts(int n, const Arr1<real, 12>& L, int nl, int parts) {
    std::vector<real> y(n, 100000.0f);
    const real depth[6] = {3, 2, 1, 1, 2, 3};
    for (int p = 0; p < parts; ++p)
        for (int i = 1; i <= nl; ++i) {
            const real x0 = L(6 * p + i);
            for (int k = 1; k <= n; ++k) {
                const real d = (real(k) - x0) / 0.6f;
                y[k - 1] -= 4000.0f * depth[(nl == 4 ? 1 : 0) + i - 1] / (1.0f + d * d);
            }
        }
    return y;
}

struct Case {
    int parts, n, nl;
    real c1, c2, step;
};

}  // namespace

TEST(CalNlapp, RecoversZeroChannelStepAndFoldingPoint) {
    const Case cases[] = {
        {2, 512, 6, 128.37f, 384.81f, 0.0613f},  // two ramps, fp between the halves
        {2, 1024, 4, 255.6f, 769.2f, 0.0157f},   // inner four lines
        {1, 512, 6, 256.9f, 0.0f, 0.0398f},      // one ramp
        {1, 256, 4, 120.25f, 0.0f, 0.0301f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parts " << c.parts << " n " << c.n << " nl " << c.nl);
        const Arr1<real, 12> L = sextetLines(c.c1, c.c2, c.step, c.nl);
        NlappFit f;
        nlappFit(c.parts, c.nl, FView1<const real>(L.data(), 12), f);
        ASSERT_TRUE(f.ok);
        EXPECT_NEAR(f.c1, c.c1, 0.01f);
        EXPECT_NEAR(f.step, c.step, 1e-5f);
        std::vector<real> y(c.n, 1.0f);
        real fp = -1, zero = -1, step = -1;
        NLAPP(c.parts, c.n, FView1<real>(y.data(), c.n), c.nl, FView1<const real>(L.data(), 12), fp,
              zero, step, false);
        EXPECT_NEAR(step, c.step, 1e-5f);
        if (c.parts == 2) {
            EXPECT_NEAR(f.c2, c.c2, 0.01f);
            const real fpTrue = (c.c1 + c.c2) / 2;
            EXPECT_NEAR(fp, fpTrue, 0.01f);
            // zero channel of the folded spectrum: folded channel k is raw
            // channel k + fp - (n + 1)/2 of the first half
            EXPECT_NEAR(zero, real(c.n + 1) / 2 + c.c1 - fpTrue, 0.01f);
            EXPECT_GT(zero, real(c.n / 4) - 10);
            EXPECT_LT(zero, real(c.n / 4) + 10);
        } else {
            EXPECT_FLOAT_EQ(fp, 0.0f);
            EXPECT_NEAR(zero, c.c1, 0.01f);
        }
        for (int i = 1; i <= c.nl; ++i) EXPECT_NEAR(f.resid(i), 0.0f, 2e-4f);
    }
}

TEST(CalNlapp, FitsAndResamplingAgreeWithNumpy) {
    spectest::ScratchDir dir;
    std::mt19937 rng(7);
    std::normal_distribution<float> jitter(0.0f, 0.3f);
    const Case cases[] = {{2, 512, 6, 128.37f, 384.81f, 0.0613f},
                          {2, 512, 4, 127.1f, 385.6f, 0.0391f},
                          {1, 300, 6, 150.4f, 0.0f, 0.045f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parts " << c.parts << " nl " << c.nl);
        Arr1<real, 12> L = sextetLines(c.c1, c.c2, c.step, c.nl);
        for (int i = 1; i <= 12; ++i)
            if (L(i) != 0.0f) L(i) += jitter(rng);  // a nonlinear drive
        std::vector<real> y(c.n);
        for (int k = 0; k < c.n; ++k)
            y[k] = 1000.0f + 50.0f * std::sin(0.05f * real(k)) + real(k % 7);
        {
            std::ofstream o(dir.file("in.txt"));
            o.precision(9);
            o << c.parts << ' ' << c.n << ' ' << c.nl << '\n';
            for (int i = 1; i <= 12; ++i) o << L(i) << ' ';
            o << '\n';
            for (real v : y) o << v << '\n';
        }
        ASSERT_TRUE(
            spectest::runPython("cal_ref.py", shq(dir.file("in.txt")) + " " + shq(dir.file("out.txt"))));
        std::ifstream r(dir.file("out.txt"));
        double c1, c2, step, fp, zero;
        r >> c1 >> c2 >> step >> fp >> zero;
        NlappFit f;
        nlappFit(c.parts, c.nl, FView1<const real>(L.data(), 12), f);
        EXPECT_NEAR(f.c1, c1, 0.02);
        EXPECT_NEAR(f.step, step, 2e-6);
        real rfp, rzero, rstep;
        NLAPP(c.parts, c.n, FView1<real>(y.data(), c.n), c.nl, FView1<const real>(L.data(), 12),
              rfp, rzero, rstep, false);
        EXPECT_NEAR(rfp, fp, 0.02);
        EXPECT_NEAR(rzero, zero, 0.02);
        // Resampled values: the reference interpolates at positions from its
        // own (double) fit, so a small difference of the positions shows as
        // slope x 0.02 channel at most.
        for (int k = 0; k < c.n; ++k) {
            double ref;
            r >> ref;
            EXPECT_NEAR(y[k], ref, 3.0) << "channel " << k + 1;
        }
    }
}

TEST(CalNlapp, ResamplingWrapsAndTheLastChannelLeansOnTheFirst) {
    // One ramp whose scale puts the ideal velocities of the end channels
    // outside the spectrum: their positions wrap round.
    const int n = 64;
    Arr1<real, 12> L;
    const real pos[6] = {2.0f, 14.0f, 26.0f, 38.0f, 50.0f, 62.0f};
    for (int i = 1; i <= 6; ++i) L(i) = pos[i - 1];
    NlappFit f;
    nlappFit(1, 6, FView1<const real>(L.data(), 12), f);
    ASSERT_TRUE(f.ok);
    std::vector<real> y(n);
    for (int k = 0; k < n; ++k) y[k] = real(k + 1);
    std::vector<real> orig = y;
    // Move the centre so that channel 64 maps past channel 64 (wraps to the
    // start, interpolating between channel 64 and channel 1).
    f.c1 -= 1.5f;
    nlappResample(1, n, FView1<real>(y.data(), n), 6, FView1<const real>(L.data(), 12), f);
    for (int k = 1; k <= n; ++k) {
        const real u = (real(k) - f.c1) * f.step;
        int a = 1;
        while (a < 5 && u >= feVel(a + 1)) ++a;
        real X = L(a) + (L(a + 1) - L(a)) * (u - feVel(a)) / (feVel(a + 1) - feVel(a));
        X = std::fmod(std::fmod(X - 1.0f, real(n)) + real(n), real(n)) + 1.0f;
        const int I = std::min(int(X), n);
        const real fr = X - real(I);
        const real expect = fr * orig[I == n ? 0 : I] + (1 - fr) * orig[I - 1];
        EXPECT_NEAR(y[k - 1], expect, 1e-3f) << k;
    }
    EXPECT_LT(y[n - 1], real(n));  // leans towards channel 1's value
}

TEST(CalNlapp, UnusablePositionsLeaveTheSpectrum) {
    Arr1<real, 12> L;
    for (int i = 1; i <= 6; ++i) L(i) = 100.0f;  // all lines at one channel
    std::vector<real> y(200, 3.0f);
    y[5] = 9.0f;
    const std::vector<real> before = y;
    real fp = 1, zero = 1, step = 1;
    NLAPP(1, 200, FView1<real>(y.data(), 200), 6, FView1<const real>(L.data(), 12), fp, zero, step,
          false);
    EXPECT_EQ(y, before);
    EXPECT_EQ(step, 0.0f);
    NlappFit f;
    nlappFit(1, 5, FView1<const real>(L.data(), 12), f);  // five lines: not a calibration
    EXPECT_FALSE(f.ok);
}

TEST(CalNlapp, PairValuesOfTheResultWindow) {
    const real c1 = 128.4f, c2 = 384.6f, step = 0.04f;
    for (int nl : {6, 4}) {
        const Arr1<real, 12> L = sextetLines(c1, c2, step, nl);
        Arr1<real, 4> P, S;
        shocbrPairs(1, nl, FView1<const real>(L.data(), 12), 512, P, S);
        for (int q = 1; q <= (nl == 6 ? 4 : 3); ++q) {
            EXPECT_NEAR(P(q), c1, 1e-3f) << nl << " " << q;
            EXPECT_NEAR(S(q), step, 1e-6f) << nl << " " << q;
        }
        if (nl == 4) {
            EXPECT_EQ(P(4), 0.0f);
        }
        shocbrPairs(2, nl, FView1<const real>(L.data(), 12), 512, P, S);
        // ((c1 - c2) / 2) + 256 + 0.5
        EXPECT_NEAR(P(1), (c1 - c2) / 2 + 256.5f, 1e-3f);
        EXPECT_NEAR(S(1), step, 1e-6f);
    }
}

TEST(CalNlapp, AutomaticSearchFindsTheSextetOfEachHalf) {
    const int n = 512;
    const Arr1<real, 12> L = sextetLines(128.37f, 384.81f, 0.0613f, 6);
    std::vector<real> counts = sextetCounts(n, L, 6, 2);
    for (int half = 0; half < 2; ++half) {
        const int len = n / 2;
        std::vector<real> y(len), x(len);
        for (int k = 0; k < len; ++k) {
            y[k] = -counts[half * len + k];  // lines become maxima
            x[k] = real(half * len + k + 1);
        }
        int4 nl = 0;
        Arr1<int4, 6> lpos;
        callinSearch(len, FView1<const real>(y.data(), len), FView1<const real>(x.data(), len), nl,
                     lpos);
        ASSERT_EQ(nl, 6);
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(lpos(i), std::lround(L(6 * half + i))) << i;
    }
}

TEST(CalNlapp, AutomaticSearchKeepsClearOfTheEnds) {
    // Peaks in the first and last five channels and seven peaks inside: the
    // ends are never taken and at most six are reported.
    const int n = 120;
    std::vector<real> y(n, 0.0f), x(n);
    for (int k = 0; k < n; ++k) x[k] = real(k + 1);
    y[2] = 10.0f;
    y[n - 3] = 10.0f;
    for (int p = 0; p < 7; ++p) y[15 + 14 * p] = 8.0f;
    int4 nl = 0;
    Arr1<int4, 6> lpos;
    callinSearch(n, FView1<const real>(y.data(), n), FView1<const real>(x.data(), n), nl, lpos);
    EXPECT_EQ(nl, 6);
    EXPECT_EQ(lpos(1), 16);
    EXPECT_EQ(lpos(6), 16 + 14 * 5);
}
