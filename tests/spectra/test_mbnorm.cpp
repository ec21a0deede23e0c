#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "spectest.h"
#include "blocks/ad2lst.h"
#include "spectra/mbnorm.h"
#include "tests/shellquote.h"

namespace {

struct Case {
    int n;
    int t;
    float r3, r4, r6, r7;
    std::vector<float> y;
};

// Lorentzian dips on a sloping background with a wobble: awkward sums.
std::vector<float> dips(int n, float base) {
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float x = float(i) - 0.37f * float(n);
        float l = 1.0f / (1.0f + x * x / 9.0f);
        y[std::size_t(i)] =
            base * (1.0f - 0.12f * l) + 0.013f * float(i) + 3.3f * std::sin(0.7f * float(i));
    }
    return y;
}

struct Result {
    std::vector<float> y;
    float r3, r4;
    std::vector<float> x, sig;
};

Result runOurs(const Case& c) {
    Arr1<int4, 10> ihdr;
    Arr1<real, 10> rhdr;
    ihdr(1) = c.n;
    ihdr(10) = c.t;
    rhdr(3) = c.r3;
    rhdr(4) = c.r4;
    rhdr(6) = c.r6;
    rhdr(7) = c.r7;
    Result r;
    r.y = c.y;
    r.y.resize(std::max<std::size_t>(1, c.y.size()));
    r.x.assign(r.y.size(), -7.0f);
    r.sig.assign(r.y.size(), -7.0f);
    FView1<real> y(r.y.data(), int(r.y.size()));
    MBNORM(c.n, y, 10, ihdr, rhdr);
    CALADJ(10, rhdr, ihdr, c.n, FView1<real>(r.x.data(), int(r.x.size())), cview(y),
           FView1<real>(r.sig.data(), int(r.sig.size())));
    r.y.resize(std::size_t(c.n));
    r.x.resize(std::size_t(c.n));
    r.sig.resize(std::size_t(c.n));
    r.r3 = rhdr(3);
    r.r4 = rhdr(4);
    return r;
}

}  // namespace

// Normalisation, velocity axis and noise agree bit for bit with a float32
// numpy computation summing in the same order, for every data-type range and
// for short spectra (fewer than 20 and fewer than 10 channels) and negative
// counts.
TEST(Mbnorm, AgreesWithFloat32Numpy) {
    std::vector<Case> cases;
    for (int n : {0, 1, 2, 5, 9, 10, 11, 15, 19, 20, 21, 256, 1024})
        cases.push_back({n, 0, 0, 0, 0.37f * float(n), 0.0371f, dips(n, 48321.7f)});
    cases.push_back({512, 0, 0, 0, 256.5f, 0.0213f, dips(512, 3.1e6f)});
    // negative counts: a background near zero with large wobble
    cases.push_back({64, 0, 0, 0, 32.f, 0.2f, dips(64, 1.0f)});
    cases.push_back({30, 7, 0, 0, 15.f, 0.1f, dips(30, 500.f)});      // other measured type
    cases.push_back({30, -3, 0, 0, 15.f, 0.1f, dips(30, 500.f)});     // negative type
    cases.push_back({40, 60, 9.f, 9.f, 20.f, 0.25f, dips(40, 2.f)});  // velocity data
    cases.push_back({100, 4000, 0.f, 0.f, 1.f, 1.f, dips(100, 70.f)});
    cases.push_back({100, 4999, 35.5f, 0.f, 3.f, 0.5f, dips(100, 70.f)});
    cases.push_back({100, 1500, 1.f, 2.f, 3.f, 4.f, dips(100, 70.f)});       // untouched
    cases.push_back({20, 0, 0, 0, 0, 1.f, std::vector<float>(20, 1000.f)});  // constant

    spectest::ScratchDir dir;
    {
        std::vector<unsigned char> buf;
        auto put = [&](const void* p, std::size_t n) {
            auto b = static_cast<const unsigned char*>(p);
            buf.insert(buf.end(), b, b + n);
        };
        for (auto& c : cases) {
            int32_t h[2] = {c.n, c.t};
            float r[4] = {c.r3, c.r4, c.r6, c.r7};
            put(h, 8);
            put(r, 16);
            put(c.y.data(), c.y.size() * 4);
        }
        spectest::writeBytes(dir.file("cases.bin"), buf.data(), buf.size());
    }
    ASSERT_TRUE(
        spectest::runPython("mbnorm_ref.py", shq(dir.file("cases.bin")) + " " + shq(dir.file("out.bin"))));
    auto ref = spectest::readArray<float>(dir.file("out.bin"));
    std::size_t pos = 0;
    auto take = [&](std::size_t n) {
        std::vector<float> v(ref.begin() + long(pos), ref.begin() + long(pos + n));
        pos += n;
        return v;
    };
    for (auto& c : cases) {
        SCOPED_TRACE("N=" + std::to_string(c.n) + " T=" + std::to_string(c.t));
        Result ours = runOurs(c);
        auto n = std::size_t(c.n);
        ASSERT_LE(pos + 3 * n + 2, ref.size());
        auto y = take(n);
        auto hdr = take(2);
        auto x = take(n);
        auto sig = take(n);
        EXPECT_EQ(ours.r3, hdr[0]);
        EXPECT_EQ(ours.r4, hdr[1]);
        if (c.t < 1000 || (c.t >= 4000 && c.t <= 4999)) {
            EXPECT_EQ(ours.x, x);
            EXPECT_EQ(ours.sig, sig);
        }
        EXPECT_EQ(ours.y, y);
        for (float s : ours.sig) EXPECT_TRUE(std::isfinite(s));
    }
    EXPECT_EQ(pos, ref.size());
}

// The cases the rules single out, checked by value.
TEST(Mbnorm, ConstantTenChannelsVelocityAndEnergy) {
    Arr1<int4, 10> ihdr;
    Arr1<real, 10> rhdr;
    Arr1<real, 1024> y, x, sig;
    // constant counts: zero area, values zero and undivided, zero noise
    ihdr(10) = 0;
    y.fill(250.0f);
    MBNORM(20, y, 10, ihdr, rhdr);
    EXPECT_EQ(rhdr(3), 250.0f);
    EXPECT_EQ(rhdr(4), 0.0f);
    EXPECT_EQ(y(1), 0.0f);
    sig.fill(5.0f);
    CALADJ(10, rhdr, ihdr, 20, x, y, sig);
    EXPECT_EQ(sig(7), 0.0f);
    // ten channels: the plain mean of all ten
    for (int i = 1; i <= 10; ++i) y(i) = float(i);
    MBNORM(10, y, 10, ihdr, rhdr);
    EXPECT_EQ(rhdr(3), 5.5f);
    // velocity data: untouched values, area 1, baseline 0, no noise
    ihdr(10) = 60;
    rhdr(6) = 2.0f;
    rhdr(7) = 0.5f;
    y(1) = -3.0f;
    MBNORM(5, y, 10, ihdr, rhdr);
    EXPECT_EQ(y(1), -3.0f);
    EXPECT_EQ(rhdr(4), 1.0f);
    EXPECT_EQ(rhdr(3), 0.0f);
    sig.fill(5.0f);
    CALADJ(10, rhdr, ihdr, 5, x, y, sig);
    EXPECT_EQ(x(1), -0.5f);
    EXPECT_EQ(x(5), 1.5f);
    EXPECT_EQ(sig(5), 0.0f);
    EXPECT_EQ(sig(6), 5.0f);  // past N untouched
    // energy spectrum with baseline 0: area is the count sum, noise sqrt(counts)
    ihdr(10) = 4000;
    rhdr(3) = 0.0f;
    for (int i = 1; i <= 4; ++i) y(i) = float(i * i);
    MBNORM(4, y, 10, ihdr, rhdr);
    EXPECT_EQ(rhdr(4), 30.0f);
    EXPECT_EQ(y(4), 16.0f);
    CALADJ(10, rhdr, ihdr, 4, x, y, sig);
    EXPECT_EQ(sig(3), 3.0f);
    // channel counts outside the array are limited to it
    ihdr(10) = 0;
    MBNORM(5000, y, 10, ihdr, rhdr);
    CALADJ(10, rhdr, ihdr, -4, x, y, sig);
    MBNORM(-1, y, 10, ihdr, rhdr);
    EXPECT_EQ(rhdr(3), 0.0f);
}
