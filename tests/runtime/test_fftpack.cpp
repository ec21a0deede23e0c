// The real FFT adapter against a direct DFT evaluated in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "runtime/fftpack.h"
#include "runtime/real.h"

namespace {

// Work array as the program dimensions it (2 x 16384 + 15).
std::vector<real> g_wsave(32783);

std::vector<real> randomSignal(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<real> x(static_cast<std::size_t>(n));
    for (real& v : x) v = u(gen);
    return x;
}

// cos and sin of 2 pi m / n for m = 0 .. n-1, in double.
struct Twiddles {
    std::vector<double> c, s;
    explicit Twiddles(int n) : c(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n)) {
        for (int m = 0; m < n; ++m) {
            c[static_cast<std::size_t>(m)] = std::cos(2.0 * M_PI * m / n);
            s[static_cast<std::size_t>(m)] = std::sin(2.0 * M_PI * m / n);
        }
    }
};

// The packed forward transform, computed term by term in double.
std::vector<double> directForward(const std::vector<real>& x) {
    const int n = static_cast<int>(x.size());
    const Twiddles t(n);
    std::vector<double> r(x.size());
    for (int k = 0; 2 * k <= n; ++k) {
        double re = 0.0, im = 0.0;
        std::size_t jk = 0;  // j k mod n
        for (std::size_t j = 0; j < x.size(); ++j) {
            re += x[j] * t.c[jk];
            im -= x[j] * t.s[jk];
            jk = (jk + static_cast<std::size_t>(k)) % x.size();
        }
        if (k == 0) {
            r[0] = re;
        } else if (2 * k < n) {
            r[static_cast<std::size_t>(2 * k - 1)] = re;
            r[static_cast<std::size_t>(2 * k)] = im;
        } else {
            r[static_cast<std::size_t>(n - 1)] = re;  // Nyquist, even n
        }
    }
    return r;
}

// The unscaled backward transform of a packed array, in double.
std::vector<double> directBackward(const std::vector<real>& r) {
    const int n = static_cast<int>(r.size());
    const Twiddles t(n);
    std::vector<double> x(r.size());
    for (int j = 0; j < n; ++j) {
        double s = r[0];
        std::size_t jk = 0;
        for (int k = 1; 2 * k < n; ++k) {
            jk = (jk + static_cast<std::size_t>(j)) % r.size();
            s += 2.0 * (r[static_cast<std::size_t>(2 * k - 1)] * t.c[jk] -
                        r[static_cast<std::size_t>(2 * k)] * t.s[jk]);
        }
        if (n % 2 == 0) s += (j % 2 == 0 ? 1.0 : -1.0) * r[static_cast<std::size_t>(n - 1)];
        x[static_cast<std::size_t>(j)] = s;
    }
    return x;
}

double norm2(const std::vector<real>& v) {
    double s = 0.0;
    for (real e : v) s += static_cast<double>(e) * e;
    return std::sqrt(s);
}

// Float rounding of an n-point transform: a few epsilons times log2(n),
// relative to the l2 norm of the input.
double tolerance(int n, double scale) {
    return 4.0 * 1.2e-7 * (1.0 + std::log2(static_cast<double>(n))) * scale;
}

const std::vector<int>& lengths() {
    static const std::vector<int> l = [] {
        std::vector<int> v;
        for (int n = 1; n <= 64; ++n) v.push_back(n);
        for (int n : {1000, 2048, 8191, 8192, 16384}) v.push_back(n);
        return v;
    }();
    return l;
}

}  // namespace

TEST(Rfft, ForwardMatchesDirectTransformInPackedLayout) {
    for (int n : lengths()) {
        SCOPED_TRACE(n);
        const std::vector<real> x = randomSignal(n, 1000u + static_cast<unsigned>(n));
        std::vector<real> r = x;
        RFFTI(n, g_wsave.data());
        RFFTF(n, r.data(), g_wsave.data());
        const std::vector<double> ref = directForward(x);
        const double tol = tolerance(n, norm2(x));
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(r[static_cast<std::size_t>(i)], ref[static_cast<std::size_t>(i)], tol)
                << "position " << i + 1;
    }
}

TEST(Rfft, BackwardMatchesDirectTransform) {
    for (int n : lengths()) {
        SCOPED_TRACE(n);
        const std::vector<real> r0 = randomSignal(n, 2000u + static_cast<unsigned>(n));
        std::vector<real> x = r0;
        RFFTI(n, g_wsave.data());
        RFFTB(n, x.data(), g_wsave.data());
        const std::vector<double> ref = directBackward(r0);
        const double tol = 2.0 * tolerance(n, norm2(r0));
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(x[static_cast<std::size_t>(i)], ref[static_cast<std::size_t>(i)], tol)
                << "position " << i + 1;
    }
}

TEST(Rfft, BackwardOfForwardIsNTimesInput) {
    for (int n : lengths()) {
        SCOPED_TRACE(n);
        const std::vector<real> x = randomSignal(n, 3000u + static_cast<unsigned>(n));
        std::vector<real> r = x;
        RFFTI(n, g_wsave.data());
        RFFTF(n, r.data(), g_wsave.data());
        RFFTB(n, r.data(), g_wsave.data());
        const double tol = 2.0 * tolerance(n, norm2(x)) * std::sqrt(static_cast<double>(n));
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(r[static_cast<std::size_t>(i)], n * x[static_cast<std::size_t>(i)], tol)
                << "position " << i + 1;
    }
}

TEST(Rfft, KnownTransformsOfSmallInputs) {
    // A unit impulse at the first position transforms to all ones in the real
    // parts and zeros in the imaginary parts; a cosine of harmonic 1 to N/2 in
    // position 2; a sine of harmonic 1 to -N/2 in position 3.
    const int n = 8;
    std::vector<real> imp(n, 0.0f);
    imp[0] = 1.0f;
    RFFTF(n, imp.data(), g_wsave.data());
    const real expImp[n] = {1, 1, 0, 1, 0, 1, 0, 1};
    for (int i = 0; i < n; ++i) EXPECT_NEAR(imp[static_cast<std::size_t>(i)], expImp[i], 1e-6f);

    std::vector<real> c(n), s(n);
    for (int j = 0; j < n; ++j) {
        c[static_cast<std::size_t>(j)] = static_cast<real>(std::cos(2.0 * M_PI * j / n));
        s[static_cast<std::size_t>(j)] = static_cast<real>(std::sin(2.0 * M_PI * j / n));
    }
    RFFTF(n, c.data(), g_wsave.data());
    RFFTF(n, s.data(), g_wsave.data());
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(c[static_cast<std::size_t>(i)], i == 1 ? 4.0f : 0.0f, 1e-5f) << i;
        EXPECT_NEAR(s[static_cast<std::size_t>(i)], i == 2 ? -4.0f : 0.0f, 1e-5f) << i;
    }
    // The alternating sequence sits entirely in the Nyquist position.
    std::vector<real> alt(n);
    for (int j = 0; j < n; ++j) alt[static_cast<std::size_t>(j)] = j % 2 == 0 ? 1.0f : -1.0f;
    RFFTF(n, alt.data(), g_wsave.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(alt[static_cast<std::size_t>(i)], i == n - 1 ? 8.0f : 0.0f, 1e-5f) << i;
}

TEST(Rfft, LengthOneAndBelowLeaveTheArrayAlone) {
    real one[1] = {3.5f};
    RFFTI(1, g_wsave.data());
    RFFTF(1, one, g_wsave.data());
    EXPECT_EQ(one[0], 3.5f);
    RFFTB(1, one, g_wsave.data());
    EXPECT_EQ(one[0], 3.5f);
    RFFTI(0, g_wsave.data());
    RFFTF(0, one, g_wsave.data());
    RFFTB(-4, one, g_wsave.data());
    EXPECT_EQ(one[0], 3.5f);
}

TEST(Rfft, ManyLengthsInTurnBeyondThePlanCache) {
    // Alternating between more lengths than the cache keeps, without calling
    // RFFTI first, still gives correct transforms every time.
    for (int round = 0; round < 3; ++round) {
        for (int n = 100; n < 100 + 2 * kFftPlanCache + 3; ++n) {
            SCOPED_TRACE(n);
            const std::vector<real> x = randomSignal(n, static_cast<unsigned>(n * 7 + round));
            std::vector<real> r = x;
            RFFTF(n, r.data(), g_wsave.data());
            const std::vector<double> ref = directForward(x);
            const double tol = tolerance(n, norm2(x));
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(r[static_cast<std::size_t>(i)], ref[static_cast<std::size_t>(i)], tol);
        }
    }
}

TEST(Rfft, SameInputGivesBitIdenticalResults) {
    // The transforms are deterministic: a repeated call, also after the plan
    // was evicted and made again, gives the same bits.
    const int n = 2048;
    const std::vector<real> x = randomSignal(n, 77u);
    std::vector<real> a = x, b = x;
    RFFTF(n, a.data(), g_wsave.data());
    for (int k = 3; k < 3 + 2 * kFftPlanCache; ++k) {
        std::vector<real> y(static_cast<std::size_t>(k), 1.0f);
        RFFTF(k, y.data(), g_wsave.data());
    }
    RFFTF(n, b.data(), g_wsave.data());
    EXPECT_EQ(a, b);
}

// The plan cache never changes a result: a transform made with a cleared
// cache, and with the cache turned over by more lengths than it holds, equals
// the one made first, bit for bit.
TEST(Rfft, PlanCacheChangesNoResult) {
    const int n = 1000;
    const std::vector<real> x = randomSignal(n, 4242u);
    std::vector<real> first = x;
    RFFTF(n, first.data(), g_wsave.data());
    fftPlanCacheClear();
    std::vector<real> cleared = x;
    RFFTF(n, cleared.data(), g_wsave.data());
    EXPECT_EQ(cleared, first);
    for (int m = 2; m < 2 + 2 * kFftPlanCache; ++m) RFFTI(m, g_wsave.data());
    std::vector<real> turned = x;
    RFFTF(n, turned.data(), g_wsave.data());
    EXPECT_EQ(turned, first);
}
