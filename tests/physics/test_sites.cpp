// Site models: the dispatch with its parameter cache, single lines and
// doublets against analytic lines, the distributions against numpy spectra
// (tests/physics/ref_dist.py), the routing of the spin-coupled and
// static-field models to the orientation sums, and the level populations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physfix.h"
#include "physics/defgrd.h"
#include "physics/efgsav.h"
#include "physics/elstat.h"
#include "physics/eul2mat.h"
#include "physics/intfun.h"
#include "physics/origrd.h"
#include "physics/pop51.h"
#include "physics/smgrid.h"
#include "physics/spinop.h"
#include "physics/ulogl1.h"
#include "physics/ulolc1.h"
#include "physics/ulolc2.h"
#include "physics/ulolc5.h"
#include "physics/ulolc6.h"
#include "physics/uloloc.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void setSpectrum(int k, int n, float z, float d, int geo = 0, int rlx = 0, float b = 0.0f,
                 float t = 4.2f) {
    FITTAB.TIHDR(1, k) = n;
    FITTAB.TIHDR(3, k) = geo;
    FITTAB.TIHDR(4, k) = rlx;
    FITTAB.TRHDR(1, k) = b;
    FITTAB.TRHDR(2, k) = t;
    FITTAB.TRHDR(6, k) = z;
    FITTAB.TRHDR(7, k) = d;
}

void setPars(int s, std::initializer_list<float> p) {
    int j = 1;
    for (float x : p) PARWRK.PLOC(j++, s) = x;
}

std::vector<double> column(int k, int s, int n) {
    std::vector<double> r(n);
    for (int i = 1; i <= n; ++i) r[i - 1] = FITTAB.SUBSP(i, k, s);
    return r;
}
double sum(const std::vector<double>& y) { return std::accumulate(y.begin(), y.end(), 0.0); }
int argmin(const std::vector<double>& y) {
    return int(std::min_element(y.begin(), y.end()) - y.begin()) + 1;
}
double peak(const std::vector<double>& y) { return -*std::min_element(y.begin(), y.end()); }

// Lorentzian of full width w (channels) at position x0, scaled to sum -1.
std::vector<double> lorentz(int n, double x0, double w) {
    std::vector<double> y(n);
    for (int i = 1; i <= n; ++i) y[i - 1] = -1.0 / ((i - x0) * (i - x0) + w * w / 4);
    const double s = -sum(y);
    for (double& v : y) v /= s;
    return y;
}
double maxDiff(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}
}  // namespace

class Sites : public ::testing::Test {
protected:
    void SetUp() override {
        physfix::setUp();
        resetFittab();
        resetPartab();
        resetParwrk();
        resetFitsta();
        resetElstat();
        resetEfgsav();
        resetPop51();
        resetSpinop();
        resetOrigrd();
    }
};

// The change scan: only sites whose first n parameters moved are computed.
TEST_F(Sites, DispatchComputesChangedSitesOnly) {
    FITCTL.MODEL() = 2;
    FITTAB.NTAB = 1;
    setSpectrum(1, 256, 128.0f, 0.05f);
    PARTAB.NSUB() = 3;
    PARTAB.LOCINT(kLiNLoc, 1) = 2;
    PARTAB.LOCINT(kLiNLoc, 2) = 0;
    PARTAB.LOCINT(kLiNLoc, 3) = 2;
    for (int s = 1; s <= 3; ++s) setPars(s, {0.1f * float(s), 0.3f, 9.0f});
    for (int s = 1; s <= 3; ++s) FITTAB.SUBSP(1, 1, s) = 5.0f;
    resetSiteCache();
    ULOLOC();
    EXPECT_NE(FITTAB.SUBSP(1, 1, 1), 5.0f);
    EXPECT_EQ(FITTAB.SUBSP(1, 1, 2), 5.0f);  // no parameters: never computed
    EXPECT_NE(FITTAB.SUBSP(1, 1, 3), 5.0f);
    EXPECT_EQ(FITTAB.PLOCSV(2, 1), 0.3f);
    EXPECT_EQ(FITTAB.PLOCSV(3, 1), kSiteCacheMarker);  // beyond n: untouched
    // Nothing moved, or only a parameter beyond n: nothing computed.
    for (int s = 1; s <= 3; ++s) FITTAB.SUBSP(1, 1, s) = 7.0f;
    ULOLOC();
    PARWRK.PLOC(3, 1) = 4.0f;
    ULOLOC();
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(FITTAB.SUBSP(1, 1, s), 7.0f);
    // Site 2 of three changes: only its column.
    PARTAB.LOCINT(kLiNLoc, 2) = 2;
    ULOLOC();
    EXPECT_EQ(FITTAB.SUBSP(1, 1, 1), 7.0f);
    EXPECT_NE(FITTAB.SUBSP(1, 1, 2), 7.0f);
    EXPECT_EQ(FITTAB.SUBSP(1, 1, 3), 7.0f);
    EXPECT_EQ(FITTAB.PLOCSV(1, 2), PARWRK.PLOC(1, 2));
    // Parameters that equal the marker are never computed after a reset.
    setPars(1, {kSiteCacheMarker, kSiteCacheMarker});
    resetSiteCache();
    FITTAB.SUBSP(1, 1, 1) = 7.0f;
    ULOLOC();
    EXPECT_EQ(FITTAB.SUBSP(1, 1, 1), 7.0f);
    EXPECT_TRUE(physfix::messages().empty());
}

TEST_F(Sites, DispatchInvalidModelAndCountsOutOfRange) {
    FITTAB.NTAB = 1;
    setSpectrum(1, 64, 32.0f, 0.1f);
    PARTAB.NSUB() = 2;
    for (int s = 1; s <= 2; ++s) {
        PARTAB.LOCINT(kLiNLoc, s) = 2;
        setPars(s, {0.0f, 0.3f});
        FITTAB.SUBSP(1, 1, s) = 3.0f;
    }
    FITCTL.MODEL() = 9;
    resetSiteCache();
    ULOLOC();
    EXPECT_EQ(FITSTA.FITSTA, kFsError);
    ASSERT_EQ(physfix::messages().size(), 1u);  // once per evaluation run
    EXPECT_EQ(physfix::messages()[0], "Invalid model specified in ULOLOC.");
    for (int s = 1; s <= 2; ++s) {
        EXPECT_EQ(FITTAB.SUBSP(1, 1, s), 3.0f);
        EXPECT_EQ(FITTAB.PLOCSV(2, s), 0.3f);
    }
    // Counts from a parameter file beyond the tables are held to them.
    FITCTL.MODEL() = 2;
    PARTAB.NSUB() = 40;
    for (int s = 1; s <= kMaxSites; ++s) {
        PARTAB.LOCINT(kLiNLoc, s) = 1000;
        setPars(s, {0.1f, 0.3f});
    }
    resetSiteCache();
    ULOLOC();
    EXPECT_NEAR(sum(column(1, kMaxSites, 64)), -1.0, 1e-5);
    EXPECT_EQ(FITTAB.PLOCSV(kMaxLocPar, kMaxSites), PARWRK.PLOC(kMaxLocPar, kMaxSites));
    // A table count or channel count out of range is held or skipped.
    FITTAB.NTAB = 9;
    FITTAB.TIHDR(1, 2) = 5000;
    setPars(1, {0.2f, 0.3f});
    ULOLOC();
}

TEST_F(Sites, SingleLorentzianAndVoigtLines) {
    FITTAB.NTAB = 3;
    setSpectrum(1, 512, 256.0f, 0.1f);
    setSpectrum(2, 400, 180.5f, 0.04f);
    setSpectrum(3, 512, 256.0f, -0.1f);
    PARTAB.NSUB() = 1;
    setPars(1, {0.5f, 0.3f});
    ULOLC2(1);
    // 0.5 mm/s lies at channel 261, 193 and 251 of the three spectra.
    const double pos[] = {261.0, 193.0, 251.0}, w[] = {3.0, 7.5, 3.0};
    const int n[] = {512, 400, 512};
    for (int k = 1; k <= 3; ++k) {
        const auto y = column(k, 1, n[k - 1]);
        EXPECT_NEAR(sum(y), -1.0, 1e-5);
        EXPECT_LT(maxDiff(y, lorentz(n[k - 1], pos[k - 1], w[k - 1])), 1e-5 * peak(y)) << k;
    }
    // P2 = 0: Lorentzian of WIDDEF; P2 < 0: a Voigt line, wider and shallower.
    setPars(1, {0.0f, 0.0f});
    ULOLC2(1);
    const auto y0 = column(1, 1, 512);
    EXPECT_EQ(argmin(y0), 256);
    EXPECT_NEAR(sum(y0), -1.0, 1e-4);
    setPars(1, {0.0f, -0.3f});
    ULOLC2(1);
    const auto yv = column(1, 1, 512);
    EXPECT_NEAR(sum(yv), -1.0, 1e-4);
    EXPECT_EQ(argmin(yv), 256);
    EXPECT_LT(peak(yv), 0.8 * peak(y0));
    EXPECT_TRUE(physfix::messages().empty());
}

TEST_F(Sites, DoubletLinesAndAreas) {
    FITTAB.NTAB = 1;
    setSpectrum(1, 512, 256.0f, 0.05f);
    setPars(1, {0.3f, 2.0f, 0.2f, 0.4f});
    ULOLC3(1);
    const auto y = column(1, 1, 512);
    EXPECT_NEAR(sum(y), -1.0, 1e-5);
    // Narrow line at -0.7 mm/s (channel 242), wide one at +1.3 (channel 282).
    std::vector<double> ref(512), l1 = lorentz(512, 242, 4), l2 = lorentz(512, 282, 8);
    for (int i = 0; i < 512; ++i) ref[i] = 0.5 * (l1[i] + l2[i]);
    EXPECT_LT(maxDiff(y, ref), 1e-5 * peak(y));
    // No splitting: one line of area 1 made of two halves.
    setPars(1, {0.0f, 0.0f, 0.3f, 0.3f});
    ULOLC3(1);
    EXPECT_LT(maxDiff(column(1, 1, 512), lorentz(512, 256, 6)), 1e-6);
    // A line near the edge still sums to -1.
    setPars(1, {-12.5f, 0.2f, 0.3f, 0.3f});
    ULOLC3(1);
    EXPECT_NEAR(sum(column(1, 1, 512)), -1.0, 1e-5);
}

TEST_F(Sites, GaussianLineAndItsFailures) {
    FITTAB.NTAB = 2;
    setSpectrum(1, 300, 150.0f, 0.05f);
    setSpectrum(2, 300, 100.0f, 0.05f);
    setPars(1, {0.4f, 0.3f});
    ULOLC8(1);
    const auto y = column(1, 1, 300);
    std::vector<double> ref(300);
    for (int i = 1; i <= 300; ++i) ref[i - 1] = -std::pow(0.5, std::pow(2 * (i - 158.0) / 6.0, 2));
    const double s = -sum(ref);
    for (double& v : ref) v /= s;
    EXPECT_LT(maxDiff(y, ref), 1e-5 * peak(y));
    setPars(1, {0.4f, -0.3f});
    ULOLC8(1);
    EXPECT_EQ(maxDiff(column(1, 1, 300), y), 0.0);
    EXPECT_TRUE(physfix::messages().empty());
    // 100 widths outside spectrum 1 (inside spectrum 2's window? no: both
    // outside) and no width at all: message once, zero columns, no NaN.
    for (auto p : {std::pair{40.0f, 0.3f}, {0.4f, 0.0f}, {0.0f, 0.0f}, {kNaN, 0.3f}}) {
        physRearmMessages();
        physfix::messages().clear();
        setPars(1, {p.first, p.second});
        ULOLC8(1);
        for (int k = 1; k <= 2; ++k)
            for (double v : column(k, 1, 300)) EXPECT_EQ(v, 0.0);
        ASSERT_EQ(physfix::messages().size(), 1u);
        EXPECT_EQ(physfix::messages()[0], "Area of Gaussian = 0 in subroutine ULOCL7.");
    }
    // The next spectrum is computed normally.
    setPars(1, {-5.5f, 0.3f});
    ULOLC8(1);
    EXPECT_NEAR(sum(column(2, 1, 300)), -1.0, 1e-5);
}

// A zero or undefined velocity step: that spectrum's column is zero, the
// others are computed.
TEST_F(Sites, UnusableVelocityStep) {
    FITTAB.NTAB = 3;
    setSpectrum(1, 128, 64.0f, 0.0f);
    setSpectrum(2, 128, 64.0f, 0.1f);
    setSpectrum(3, 128, kNaN, 0.1f);
    setPars(1, {0.0f, 0.3f, 0.3f, 0.3f, 0.0f, 1.0f});
    using Fn = void (*)(const int4&);
    for (Fn f : {Fn(ULOLC2), Fn(ULOLC3), Fn(ULOLC8), Fn(ULOLC6)}) {
        for (int k = 1; k <= 3; ++k) FITTAB.SUBSP(5, k, 1) = 3.0f;
        f(1);
        EXPECT_EQ(FITTAB.SUBSP(5, 1, 1), 0.0f);
        EXPECT_EQ(FITTAB.SUBSP(5, 3, 1), 0.0f);
        EXPECT_NEAR(sum(column(2, 1, 128)), -1.0, 1e-4);
    }
    EXPECT_EQ(physfix::messages().size(), 1u);
}

// Distributions against numpy spectra; first and second moments of the
// velocity distribution of the absorption.
TEST_F(Sites, DistributionsMatchNumpy) {
    constexpr int n = 512;
    const float z = 256.5f, d = 0.04f;
    struct Case {
        bool seven;
        std::vector<float> p;
    } cases[] = {
        {false, {0.25f, 1.0f, 1.0f, 0.3f, 0.1f, 1.0f}},
        {false, {0.2f, 1.6f, 0.2f, 0.4f, 0.0f, 2.0f}},
        {false, {0.3f, 2.0f, 0.0f, -0.2f, 0.05f, 0.7f}},
        {true, {0.3f, 2.0f, 0.5f, 0.2f, 0.02f, -0.1f, 0.01f, 2.0f, 3.0f}},
        {true, {0.25f, 330 * 0.006808f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 3.0f}},
    };
    std::string in;
    for (const auto& c : cases) {
        std::ostringstream s;
        s.precision(9);
        s << (c.seven ? "dist7 " : "dist6 ") << n << ' ' << z << ' ' << d;
        for (float x : c.p) s << ' ' << x;
        in += s.str() + "\n";
    }
    const auto rows = physfix::runPython("ref_dist.py", in);
    ASSERT_EQ(rows.size(), std::size(cases));
    FITTAB.NTAB = 1;
    setSpectrum(1, n, z, d);
    for (size_t c = 0; c < std::size(cases); ++c) {
        for (int j = 1; j <= 9; ++j) PARWRK.PLOC(j, 1) = 0.0f;
        int j = 1;
        for (float x : cases[c].p) PARWRK.PLOC(j++, 1) = x;
        if (cases[c].seven)
            ULOLC7(1);
        else
            ULOLC6(1);
        const auto y = column(1, 1, n);
        const auto& ref = rows[c];
        EXPECT_NEAR(sum(y), -1.0, 1e-4);
        EXPECT_LT(maxDiff(y, ref), 0.03 * peak(y)) << "case " << c;
        // Centroid over the window; spread about it within ±6 mm/s (the
        // Lorentzian tails make the full second moment depend on the window).
        double m1 = 0, m1r = 0, m2 = 0, m2r = 0;
        for (int i = 1; i <= n; ++i) {
            const double v = (i - z) * d;
            m1 -= y[i - 1] * v;
            m1r -= ref[i - 1] * v;
        }
        for (int i = 1; i <= n; ++i) {
            const double v = (i - z) * d;
            if (std::fabs(v - m1r) > 6.0) continue;
            m2 -= y[i - 1] * (v - m1r) * (v - m1r);
            m2r -= ref[i - 1] * (v - m1r) * (v - m1r);
        }
        EXPECT_NEAR(m1, m1r, 2e-3) << "case " << c;
        EXPECT_NEAR(m2, m2r, 0.02 * m2r) << "case " << c;
    }
    EXPECT_TRUE(physfix::messages().empty());
}

TEST_F(Sites, DistributionLimits) {
    FITTAB.NTAB = 1;
    setSpectrum(1, 256, 128.0f, 0.05f);
    // Every line outside the window: zero column, no division.
    setPars(1, {0.2f, 1.0f, 0.5f, 40.0f, 0.0f, 1.0f});
    ULOLC6(1);
    for (double v : column(1, 1, 256)) EXPECT_EQ(v, 0.0);
    // P1 = 0: Lorentzian lines of half width one channel.
    setPars(1, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    ULOLC6(1);
    const auto y = column(1, 1, 256);
    std::vector<double> ref(256), a = lorentz(256, 118, 2), b = lorentz(256, 138, 2);
    for (int i = 0; i < 256; ++i) ref[i] = 0.5 * (a[i] + b[i]);
    // (A line one channel wide carries the band limit of the FFT convolution.)
    EXPECT_LT(maxDiff(y, ref), 0.06 * peak(y));
    EXPECT_TRUE(physfix::messages().empty());
    // A width beyond any grid, or not a number: refused, zero column.
    for (float w : {1e9f, kNaN, std::numeric_limits<float>::infinity()}) {
        physRearmMessages();
        physfix::messages().clear();
        for (auto f : {ULOLC6, ULOLC7}) {
            setPars(1, {0.2f, 1.0f, w, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f});
            FITTAB.SUBSP(100, 1, 1) = 5.0f;
            f(1);
            EXPECT_EQ(FITTAB.SUBSP(100, 1, 1), 0.0f);
        }
        EXPECT_EQ(physfix::messages().size(), 1u);
    }
    // Positions that are not numbers or far out never reach a channel.
    setPars(1, {0.2f, 1.0f, 0.5f, 1e30f, kNaN, 1.0f});
    ULOLC6(1);
    for (double v : column(1, 1, 256)) EXPECT_TRUE(std::isfinite(v));
}

// The spin-coupled models hand the right ELSTAT columns to SMGRID.
TEST_F(Sites, SpinCoupledModelsChooseSpinAndRelaxation) {
    int4 n = 3, ierr = 0;
    DEFGRD(2, n, 1, 1.0f, ierr);
    ASSERT_EQ(ierr, 0);
    const int nor = ORIGRD.NOR;
    ELSTAT.NSTATE(1) = 4;
    ELSTAT.NSTATE(3) = 6;
    for (int d = 1; d <= nor; ++d)
        for (int i = 1; i <= 6; ++i) {
            ELSTAT.SX1(i, d, 1) = 0.2f * float(i) - 0.5f;
            ELSTAT.SY1(i, d, 1) = 0.1f * float(d);
            ELSTAT.SZ1(i, d, 1) = 1.5f - 0.5f * float(i);
            ELSTAT.SX2(i, d, 1) = -0.3f;
            ELSTAT.SY2(i, d, 1) = 0.4f * float(i % 2);
            ELSTAT.SZ2(i, d, 1) = 0.25f * float(i) - 1.0f;
            ELSTAT.WPOP(i, d, 1) = float(7 - i) / 21.0f;
            ELSTAT.FX1(d, 1) = -0.7f;
            ELSTAT.FZ1(d, 1) = -1.2f;
            ELSTAT.FZ2(d, 1) = 0.9f;
        }
    FITTAB.NTAB = 1;
    setSpectrum(1, 512, 256.0f, 0.05f, 0, 1, 10.0f);
    setPars(1, {1.0f, 0.3f, 10, 40, 70, -200, -220, -250, 5, 15, 25, 0.4f, 0.3f, 1.0f});
    setPars(2, {0.8f, 0.0f, 0, 0, 0, -150, -150, -150, 0, 0, 0, 0.3f, 0.3f, 0.0f});
    // Tensors as the models build them.
    auto tensors = [](int s, Mat3& efg, Mat3& a) {
        auto P = [s](int j) { return PARWRK.PLOC(j, s); };
        const float c = 0.017453292f;
        Mat3 r, dg;
        E2MZIM(P(3) * c, P(4) * c, P(5) * c, r);
        const float vzz = P(1) / std::sqrt(1.0f + P(2) * P(2) / 3.0f);
        const float vxx = (P(2) - 1.0f) * vzz / 2.0f;
        MIDENT3(dg);
        dg(1, 1) = vxx;
        dg(2, 2) = -vxx - vzz;
        dg(3, 3) = vzz;
        STRNF3(r, dg, efg);
        E2MZIM(P(9) * c, P(10) * c, P(11) * c, r);
        MIDENT3(dg);
        dg(1, 1) = P(6);
        dg(2, 2) = P(7);
        dg(3, 3) = P(8);
        STRNF3(r, dg, a);
    };
    auto expectSame = [&](int s, bool slow, bool spin1, int nst, const char* what) {
        Mat3 efg, a;
        tensors(s, efg, a);
        std::vector<float> ref(1024);
        FView1<const real> hdr(&FITTAB.TRHDR(1, 1), 10);
        const float iso = PARWRK.PLOC(12, s), w = PARWRK.PLOC(13, s);
        if (slow)
            SMGRID(60, nst, spin1 ? &ELSTAT.SX1(1, 1, 1) : &ELSTAT.SX2(1, 1, 1),
                   spin1 ? &ELSTAT.SY1(1, 1, 1) : &ELSTAT.SY2(1, 1, 1),
                   spin1 ? &ELSTAT.SZ1(1, 1, 1) : &ELSTAT.SZ2(1, 1, 1), &ELSTAT.WPOP(1, 1, 1), a,
                   efg, iso, w, 0, 1024, 512, hdr, FView1<real>(ref.data(), 1024));
        else
            SMGRID(1, 1, spin1 ? &ELSTAT.FX1(1, 1) : &ELSTAT.FX2(1, 1),
                   spin1 ? &ELSTAT.FY1(1, 1) : &ELSTAT.FY2(1, 1),
                   spin1 ? &ELSTAT.FZ1(1, 1) : &ELSTAT.FZ2(1, 1), &ELSTAT.WPOP(1, 1, 1), a, efg,
                   iso, w, 0, 1024, 512, hdr, FView1<real>(ref.data(), 1024));
        for (int i = 1; i <= 512; ++i) ASSERT_EQ(FITTAB.SUBSP(i, 1, s), ref[i - 1]) << what << i;
    };
    using Fn = void (*)(const int4&);
    struct Case {
        Fn f;
        int rlx, spin;
        float p14;
        bool slow, spin1;
        int nst;
        const char* what;
    } cases[] = {
        {ULOLC1, 1, 0, 0.0f, true, true, 4, "model 1 slow"},
        {ULOLC1, 2, 0, 1.0f, false, true, 4, "model 1, code 2 is fast"},
        {ULOLC11, 2, 0, 1.7f, true, true, 4, "model 11, switch 1"},
        {ULOLC11, 2, 0, 0.9f, false, true, 4, "model 11, switch 0"},
        {ULOLC11, 2, 0, 2.0f, false, true, 4, "model 11, switch 2"},
        {ULOLC11, 2, 0, kNaN, false, true, 4, "model 11, switch not a number"},
        {ULOLC4, 1, 1, 0.0f, true, true, 6, "model 4, spin 1"},
        {ULOLC4, 1, 2, 0.0f, true, false, 6, "model 4, spin 2"},
        {ULOLC4, 0, 0, 0.0f, false, false, 6, "model 4, spin 2 fast"},
        {ULOLC41, 2, 2, 1.0f, true, false, 6, "model 41 slow"},
        {ULOLC41, 3, 1, 1.0f, false, true, 6, "model 41 fast"},
    };
    for (const auto& c : cases) {
        FITTAB.TIHDR(4, 1) = c.rlx;
        PARTAB.LOCINT(kLiSpin, 1) = c.spin;
        PARWRK.PLOC(14, 1) = c.p14;
        c.f(1);
        expectSame(1, c.slow, c.spin1, c.nst, c.what);
    }
    // Site 1 keeps its EFG tensor (lower triangle) for the plot; site 2 does not.
    Mat3 efg, a;
    tensors(1, efg, a);
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(EFGSAV(i, j), i >= j ? efg(i, j) : 0.0f);
    ULOLC1(2);
    EXPECT_EQ(EFGSAV(3, 3), efg(3, 3));
    // P2 = 0, angles 0: diag(-P1/2, -P1/2, P1).
    ULOLC1(1);
    setPars(1, {1.0f, 0.0f, 0, 0, 0});
    ULOLC4(1);
    EXPECT_NEAR(EFGSAV(1, 1), -0.5f, 1e-6);
    EXPECT_NEAR(EFGSAV(2, 2), -0.5f, 1e-6);
    EXPECT_NEAR(EFGSAV(3, 3), 1.0f, 1e-6);
    EXPECT_NEAR(EFGSAV(2, 1), 0.0f, 1e-6);
}

// Level populations of model 51 against the Boltzmann factors in double.
TEST_F(Sites, ElectronicLevelPopulations) {
    struct Case {
        int nst;
        float d, b, t;
    } cases[] = {{2, 0.0f, 0.0f, 4.2f},
                 {4, 1.0f, 20.0f, 4.2f},
                 {6, 0.5f, 50.0f, 2.0f},
                 {6, -0.8f, 10.0f, 10.0f},
                 {6, 1.0f, 5.0f, 1e6f}};
    for (const auto& c : cases) {
        float b = c.b, pop[6];
        BPOP5R(c.d, b, c.nst, c.t, pop);
        EXPECT_GE(b, 0.05f);
        const double s = (c.nst - 1) / 2.0, dk = c.d / 0.695;
        std::vector<double> w(c.nst);
        double z = 0;
        for (int j = 0; j < c.nst; ++j) {
            const double ms = -s + j;
            // The S = 3/2 levels use the S = 5/2 coefficients (a constant apart).
            const double e = dk * (ms * ms) + 2 * 0.06719 * std::max(c.b, 0.05f) * ms;
            w[j] = std::exp(-e / c.t);
            z += w[j];
        }
        for (int j = 0; j < c.nst; ++j) EXPECT_NEAR(pop[j], w[j] / z, 2e-5) << c.nst << " " << j;
    }
    // B = 0 is taken as 0.05 kG: level 1 slightly more populated.
    float b = 0.0f, p2[2];
    BPOP5R(0.0f, b, 2, 4.2f, p2);
    EXPECT_GT(p2[0], p2[1]);
    EXPECT_TRUE(physfix::messages().empty());
    // Reduced energies beyond 35.5 are clamped, with one message.
    float p6[6];
    b = 0.0f;
    BPOP5R(10.0f, b, 6, 0.1f, p6);
    BPOP5R(10.0f, b, 6, 0.1f, p6);
    ASSERT_EQ(physfix::messages().size(), 1u);
    EXPECT_EQ(physfix::messages()[0], "                Overflow!!! Decrease D vs. T ! ");
    EXPECT_NEAR(p6[2] + p6[3], 1.0, 1e-6);
    // T of zero or below, or not a number: the lowest levels, no NaN.
    for (float t : {0.0f, -3.0f, kNaN}) {
        b = 20.0f;
        BPOP5R(1.0f, b, 6, t, p6);
        EXPECT_NEAR(p6[2], 1.0, 1e-6);
        for (float p : p6) EXPECT_TRUE(std::isfinite(p));
    }
}

// At temperature 0 (or below, or not a number) the populations are the
// limit T -> 0: the lowest level takes everything (levels from a double
// reference), and nothing has overflowed, so no message; the same through
// the model-51 site.
TEST_F(Sites, ZeroTemperatureGivesTheGroundLevelQuietly) {
    for (int nst : {2, 4, 6})
        for (float d : {1.0f, -0.8f, 0.0f})
            for (float t : {0.0f, -3.0f, kNaN}) {
                SCOPED_TRACE(std::to_string(nst) + " " + std::to_string(d) + " " +
                             std::to_string(t));
                physfix::messages().clear();
                physRearmMessages();
                float b = 20.0f, pop[6];
                BPOP5R(d, b, nst, t, pop);
                const double s = (nst - 1) / 2.0, dk = d / 0.695;
                std::vector<double> e(nst);
                for (int j = 0; j < nst; ++j) {
                    const double ms = -s + j;
                    e[j] = dk * ms * ms + 2 * 0.06719 * 20.0 * ms;
                }
                const int low = int(std::min_element(e.begin(), e.end()) - e.begin());
                for (int j = 0; j < nst; ++j) EXPECT_EQ(pop[j], j == low ? 1.0f : 0.0f) << j;
                EXPECT_TRUE(physfix::messages().empty());
            }
    int4 n = 3, ierr = 0;
    DEFGRD090(2, n, 2, 40.0f, ierr);
    ASSERT_EQ(ierr, 0);
    FITTAB.NTAB = 1;
    setSpectrum(1, 512, 256.0f, 0.06f, 0, 1, 30.0f, 0.0f);
    setPars(1, {0.3f, 0.2f, 330.0f, 30.0f, 60.0f, 0.8f, 0.4f, 10.0f, 30.0f, 50.0f, 0.7f, 1.0f});
    FITCTL.MODEL() = 51;
    SPINOP.N1 = 6;
    PARTAB.NSUB() = 1;
    PARTAB.LOCINT(kLiNLoc, 1) = 12;
    physfix::messages().clear();
    physRearmMessages();
    ULOLOC();
    EXPECT_TRUE(physfix::messages().empty());
    float b = 30.0f, pop[6];
    BPOP5R(0.7f, b, 6, 0.0f, pop);
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(POP51(j, 1, 1), pop[j - 1]) << j;
    EXPECT_NEAR(sum(column(1, 1, 512)), -1.0, 1e-3);
}

// A local parameter that is not a number (a width, an area, ...) is named in
// a message, once per evaluation run; finite parameters say nothing.
TEST_F(Sites, NonFiniteParametersAreNamed) {
    const float inf = std::numeric_limits<float>::infinity();
    FITTAB.NTAB = 1;
    setSpectrum(1, 256, 128.0f, 0.05f);
    struct Case {
        int model, npar, site, par;
        float bad;
        bool stops;  // the subspectrum is not finite
    } cases[] = {
        {2, 2, 1, 2, kNaN, true},   // width of a single line
        {3, 4, 2, 4, inf, false},   // width of the second doublet line (that line vanishes)
        {6, 6, 1, 6, -inf, true},   // area of the second line of the distribution
        {7, 9, 3, 8, kNaN, true},   // area ratio of the sextet
        {2, 2, 1, 0, 0.0f, false},  // nothing wrong
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.par));
        resetFittab();
        resetParwrk();
        FITTAB.NTAB = 1;
        setSpectrum(1, 256, 128.0f, 0.05f);
        FITCTL.MODEL() = c.model;
        PARTAB.NSUB() = 3;
        for (int s = 1; s <= 3; ++s) {
            PARTAB.LOCINT(kLiNLoc, s) = c.npar;
            for (int j = 1; j <= c.npar; ++j) PARWRK.PLOC(j, s) = 0.3f;
            PARWRK.PLOC(1, s) = 0.1f;
        }
        if (c.par > 0) PARWRK.PLOC(c.par, c.site) = c.bad;
        physfix::messages().clear();
        physRearmMessages();
        resetFitsta();
        ULOLOC();
        PARWRK.PLOC(1, c.site) = 0.2f;  // computed again in the same run: no repeat
        ULOLOC();
        if (c.par == 0) {
            EXPECT_TRUE(physfix::messages().empty());
            continue;
        }
        // The parameter is named, and the subspectrum it spoils stops the
        // evaluation (once per run): zero columns, fit status error.
        for (int i = 1; i <= 256; ++i) ASSERT_TRUE(std::isfinite(FITTAB.SUBSP(i, 1, c.site))) << i;
        ASSERT_EQ(physfix::messages().size(), c.stops ? 2u : 1u);
        EXPECT_EQ(physfix::messages()[0], "~ERROR~: parameter " + std::to_string(c.par) +
                                              " of site " + std::to_string(c.site) +
                                              " is not a finite number.");
        if (!c.stops) {
            EXPECT_EQ(FITSTA.FITSTA, kFsRunning);
            continue;
        }
        EXPECT_EQ(physfix::messages()[1], "~ERROR~: model " + std::to_string(c.model) + ", site " +
                                              std::to_string(c.site) +
                                              ": the subspectrum is not a finite number; "
                                              "evaluation stopped.");
        EXPECT_EQ(FITSTA.FITSTA, kFsError);
        for (int i = 1; i <= 256; ++i) ASSERT_EQ(FITTAB.SUBSP(i, 1, c.site), 0.0f) << i;
    }
}

// The static-field models: field vectors, the field and intensity table, and
// the populations handed to SMGRID1.
TEST_F(Sites, StaticFieldModels) {
    PHYCON.BOLTZ = 0.695028f;
    int4 n = 3, ierr = 0;
    DEFGRD090(2, n, 2, 40.0f, ierr);
    ASSERT_EQ(ierr, 0);
    const int nor = ORIGRD.NOR;
    FITTAB.NTAB = 1;
    setSpectrum(1, 512, 256.0f, 0.06f, 0, 1, 30.0f, 4.2f);
    setPars(1, {0.3f, 0.2f, 330.0f, 30.0f, 60.0f, 0.8f, 0.4f, 10.0f, 30.0f, 50.0f, 0.7f, 1.0f});
    auto efgOf = [](int geo) {
        const float c = PHYCON.DEGRAD;
        auto P = [](int j) { return PARWRK.PLOC(j, 1); };
        Mat3 r, dg, efg;
        E2MZIM(P(8) * c, (geo == -1 ? 90.0f - P(9) : P(9)) * c, P(10) * c, r);
        const float vzz = P(6) / std::sqrt(1.0f + P(7) * P(7) / 3.0f);
        const float vxx = (P(7) - 1.0f) * vzz / 2.0f;
        MIDENT3(dg);
        dg(1, 1) = vxx;
        dg(2, 2) = -vxx - vzz;
        dg(3, 3) = vzz;
        STRNF3(r, dg, efg);
        return efg;
    };
    auto expectSame = [&](int m, float h, int flag, int geo, const float* pop, const char* what) {
        Mat3 a;
        MIDENT3(a);
        a(1, 1) = a(2, 2) = a(3, 3) = h;
        std::vector<float> ref(1024);
        SMGRID1(m, 1, &ELSTAT.FX1(1, 1), &ELSTAT.FY1(1, 1), &ELSTAT.FZ1(1, 1), pop, a, efgOf(geo),
                PARWRK.PLOC(2, 1), PARWRK.PLOC(1, 1), geo, 1024, 512,
                FView1<const real>(&FITTAB.TRHDR(1, 1), 10), flag, FView1<real>(ref.data(), 1024));
        for (int i = 1; i <= 512; ++i) ASSERT_EQ(FITTAB.SUBSP(i, 1, 1), ref[i - 1]) << what << i;
    };
    const float th = 30.0f * PHYCON.DEGRAD, ph = 60.0f * PHYCON.DEGRAD;
    FITCTL.MODEL() = 5;
    struct Case5 {
        int rlx;
        float h;
        int flag;
    } c5[] = {{1, 330.0f, 1}, {0, 0.0f, 1}, {-1, 0.0f, -1}, {2, 330.0f, 1}, {7, 330.0f, 1}};
    for (const auto& c : c5) {
        FITTAB.TIHDR(4, 1) = c.rlx;
        ULOLC5(1);
        for (int d = 1; d <= nor; ++d) {
            EXPECT_FLOAT_EQ(ELSTAT.FX1(d, 1), -std::sin(th) * std::cos(ph));
            EXPECT_FLOAT_EQ(ELSTAT.FZ1(d, 1), -std::cos(th));
            EXPECT_EQ(ELSTAT.WPOP(1, d, 1), 1.0f);
        }
        expectSame(1, c.h, c.flag, 0, &ELSTAT.WPOP(1, 1, 1), "model 5");
    }
    // Transverse geometry: polar axis x, beta turned.
    FITTAB.TIHDR(3, 1) = -1;
    FITTAB.TIHDR(4, 1) = 1;
    ULOLC5(1);
    EXPECT_FLOAT_EQ(ELSTAT.FX1(1, 1), -std::cos(th));
    EXPECT_FLOAT_EQ(ELSTAT.FZ1(1, 1), -std::sin(th) * std::cos(ph));
    expectSame(1, 330.0f, 1, -1, &ELSTAT.WPOP(1, 1, 1), "model 5 transverse");
    FITTAB.TIHDR(3, 1) = 0;
    // Model 51: the relaxation switch P12.
    FITCTL.MODEL() = 51;
    SPINOP.N1 = 6;
    struct Case51 {
        int rlx;
        float p12;
        int m;
        float h;
        int flag;
    } c51[] = {{1, 0.0f, 6, 330.0f, 1}, {2, 1.0f, 6, 330.0f, 1}, {2, 1.9f, 6, 330.0f, 1},
               {2, 0.0f, 1, 0.0f, 1},   {2, -1.0f, 1, 0.0f, -1}, {2, 2.0f, 1, 330.0f, 1},
               {2, kNaN, 1, 330.0f, 1}, {0, 1.0f, 1, 0.0f, 1},   {-1, 1.0f, 1, 0.0f, -1}};
    for (const auto& c : c51) {
        FITTAB.TIHDR(4, 1) = c.rlx;
        PARWRK.PLOC(12, 1) = c.p12;
        ULOLC51(1);
        float b = 30.0f, pop[6];
        BPOP5R(0.7f, b, 6, 4.2f, pop);
        for (int j = 1; j <= 6; ++j) EXPECT_EQ(POP51(j, 1, 1), pop[j - 1]);
        expectSame(c.m, c.h, c.flag, 0, &POP51(1, 1, 1), "model 51");
    }
    EXPECT_TRUE(physfix::messages().empty());
    // A level count other than 2, 4, 6: six levels, one message per run.
    SPINOP.N1 = 3;
    FITTAB.TIHDR(4, 1) = 1;
    ULOLC51(1);
    ULOLC51(1);
    ASSERT_EQ(physfix::messages().size(), 1u);
    EXPECT_EQ(SPINOP.N1, 3);
    expectSame(6, 330.0f, 1, 0, &POP51(1, 1, 1), "model 51, six levels");
}

// A header field far too weak to split anything (and no internal field):
// the static-field model gives the spectrum of zero field, finite and
// without a message, for the beam along and across the field.
TEST_F(Sites, StaticFieldModelWithAVanishingHeaderField) {
    int4 n = 3, ierr = 0;
    DEFGRD090(2, n, 2, 40.0f, ierr);
    ASSERT_EQ(ierr, 0);
    FITTAB.NTAB = 1;
    FITCTL.MODEL() = 5;
    setPars(1, {0.3f, 0.2f, 330.0f, 30.0f, 60.0f, 0.8f, 0.4f, 10.0f, 30.0f, 50.0f, 0.7f, 1.0f});
    for (int geo : {0, -1})
        for (float b : {1e-20f, -1e-30f, 1e-38f, 5e-11f}) {
            SCOPED_TRACE("geo " + std::to_string(geo) + " field " + std::to_string(b));
            setSpectrum(1, 512, 256.0f, 0.06f, geo, 0, 0.0f, 4.2f);
            ULOLC5(1);
            const auto ref = column(1, 1, 512);
            setSpectrum(1, 512, 256.0f, 0.06f, geo, 0, b, 4.2f);
            ULOLC5(1);
            const auto y = column(1, 1, 512);
            for (int i = 0; i < 512; ++i) {
                ASSERT_TRUE(std::isfinite(y[i])) << "channel " << i + 1;
                ASSERT_EQ(y[i], ref[i]) << "channel " << i + 1;
            }
            EXPECT_GT(peak(y), 0.0);
        }
    EXPECT_TRUE(physfix::messages().empty());
}

// Parameters and headers that are not numbers run through every model
// without reaching an integer conversion or an index (run under the
// sanitizers); a subspectrum that would come out as NaN is zero and stops the
// evaluation (fit status error).
TEST_F(Sites, NonFiniteValuesFlowThroughEveryModel) {
    const float inf = std::numeric_limits<float>::infinity();
    FITTAB.NTAB = 2;
    setSpectrum(1, 256, 128.0f, 0.05f, 0, 1, 30.0f, kNaN);
    setSpectrum(2, 256, 128.0f, 0.05f, 0, 2, kNaN, -inf);
    PARTAB.NSUB() = 1;
    PARTAB.LOCINT(kLiNLoc, 1) = 14;
    PARTAB.GLOINT(kGiSym, 1) = 2;
    PARTAB.GLOINT(kGiGrid, 1) = 3;
    struct Case {
        int model;
        int st1, st2;
    } cases[] = {{1, 6, 0}, {11, 4, 0}, {4, 4, 2}, {41, 2, 3}, {5, 1, 0}, {51, 2, 4},
                 {2, 0, 0}, {3, 0, 0},  {6, 0, 0}, {7, 0, 0},  {8, 0, 0}};
    for (const auto& c : cases)
        for (float bad : {kNaN, inf, -inf, 3e38f}) {
            FITCTL.MODEL() = c.model;
            PARTAB.GLOINT(kGiSt1, 1) = c.st1;
            PARTAB.GLOINT(kGiSt2, 1) = c.st2;
            for (int i = 1; i <= 16; ++i) PARWRK.PGLO(i, 1) = (i % 3 == 1) ? bad : 2.0f;
            for (int j = 1; j <= 14; ++j) PARWRK.PLOC(j, 1) = (j % 2 == 1) ? bad : 0.3f;
            int4 ierr = 0;
            INTFUN(0, ierr);
            EXPECT_EQ(ierr, 0) << c.model;
            ULOGLO(ierr);
            EXPECT_TRUE(ierr == 0 || ierr == 702) << c.model;
            FITTAB.SUBSP(257, 1, 1) = 5.0f;
            resetFitsta();
            ULOLOC();
            EXPECT_EQ(FITTAB.SUBSP(257, 1, 1), 5.0f);  // nothing beyond the channel count
            // No value that is not finite is left in a subspectrum: such a
            // site stops the evaluation (fit status error).
            bool finite = true;
            for (int k = 1; k <= 2; ++k)
                for (int i = 1; i <= 256; ++i) finite = finite && std::isfinite(FITTAB.SUBSP(i, k, 1));
            EXPECT_TRUE(finite) << c.model;
        }
}

// The grid of the quadrupole distribution, counted as separate narrow lines:
// a width of 1 mm/s gives 3/0.1 = 30.0 in 32-bit float, made odd: 31 values;
// 0.2 gives 7, 0.31 gives 9, 0 one.
TEST_F(Sites, QuadrupoleDistributionGridSize) {
    FITTAB.NTAB = 1;
    setSpectrum(1, 1024, 512.0f, 0.005f);
    for (auto [w, m] : {std::pair{1.0f, 31}, {0.2f, 7}, {0.0f, 1}, {0.31f, 9}}) {
        // Line 1 only (P6 = 0), at q·(P5 - 1/2): grid values 0.15 mm/s = 30
        // channels apart.
        setPars(1, {0.03f, 0.5f, w, -0.75f, 2.0f, 0.0f});
        ULOLC6(1);
        const auto y = column(1, 1, 1024);
        const double floor = -3e-4 * peak(y);
        int minima = 0;
        for (int i = 1; i < 1023; ++i)
            if (y[i] < floor && y[i] < y[i - 1] && y[i] < y[i + 1]) ++minima;
        EXPECT_EQ(minima, m) << "width " << w;
    }
}

namespace {
// The EFG tensor of a static-field site as the model builds it (beam along
// the field), and the internal field direction of its angles.
Mat3 staticEfg(int s) {
    const float c = PHYCON.DEGRAD;
    auto P = [s](int j) { return PARWRK.PLOC(j, s); };
    Mat3 r, dg, efg;
    E2MZIM(P(8) * c, P(9) * c, P(10) * c, r);
    const float vzz = P(6) / std::sqrt(1.0f + P(7) * P(7) / 3.0f);
    const float vxx = (P(7) - 1.0f) * vzz / 2.0f;
    MIDENT3(dg);
    dg(1, 1) = vxx;
    dg(2, 2) = -vxx - vzz;
    dg(3, 3) = vzz;
    STRNF3(r, dg, efg);
    return efg;
}
std::string tensorText(const Mat3& t) {
    std::ostringstream s;
    s.precision(9);
    s << t(1, 1) << ' ' << t(2, 2) << ' ' << t(3, 3) << ' ' << t(1, 2) << ' ' << t(1, 3) << ' '
      << t(2, 3);
    return s.str();
}
}  // namespace

// An applied and an internal field together: direction -d sees the applied
// field reversed against the same internal field, so the symmetry-reduced
// grid ("None" covers half the sphere) must be completed by the reversed
// directions.  Against a numpy sum over 40,000 directions of the whole
// sphere; the internal field reversed, which no powder can tell, gives the
// same spectrum; with either field zero the half sphere is exact and kept.
TEST_F(Sites, StaticFieldPowderInTwoFieldsSumsTheWholeSphere) {
    FITCTL.MODEL() = 5;
    PARTAB.GLOINT(kGiSym, 1) = 4;
    PARTAB.GLOINT(kGiGrid, 1) = 30;
    PARTAB.GLOINT(kGiSt1, 1) = 1;
    PARWRK.PGLO(1, 1) = 1.0f;
    ULOGL5();
    ASSERT_EQ(ORIGRD.NOR, 1860);
    FITTAB.NTAB = 1;
    const int n = 512;
    const float c0 = 256.5f, step = 0.05f;
    // width, shift, internal field 330 kG at theta 45, phi 30; splitting,
    // eta 0.6, Euler angles 20/35/50.
    setPars(1, {0.3f, 0.4f, 330.0f, 45.0f, 30.0f, 1.2f, 0.6f, 20.0f, 35.0f, 50.0f, 0.7f, 1.0f});
    struct Case {
        float b;
        int rlx;  // 1: the internal field acts; 0: none
    } cases[] = {{50.0f, 1}, {0.0f, 1}, {50.0f, 0}};
    std::string in;
    const float th = 45.0f * PHYCON.DEGRAD, ph = 30.0f * PHYCON.DEGRAD;
    for (const auto& c : cases) {
        const double h = c.rlx == 1 ? 330.0 : 0.0;
        std::ostringstream s;
        s.precision(9);
        s << "static " << c.b << ' ' << h * std::sin(th) * std::cos(ph) << ' '
          << h * std::sin(th) * std::sin(ph) << ' ' << h * std::cos(th) << " 0 " << n << ' ' << c0
          << ' ' << step << " 0.4 0.3 " << tensorText(staticEfg(1)) << " 40000\n";
        in += s.str();
    }
    const auto rows = physfix::runPython("ref_site.py", in);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE("field " + std::to_string(c.b) + " relaxation " + std::to_string(c.rlx));
        setSpectrum(1, n, c0, step, 0, c.rlx, c.b);
        ULOLC5(1);
        const auto y = column(1, 1, n);
        ASSERT_EQ(rows[i].size(), size_t(n));
        EXPECT_LE(maxDiff(y, rows[i]), 0.01 * peak(rows[i]));
    }
    // Reversed internal field (theta 135, phi 210), for grids of every
    // reduced symmetry, both geometries, and model 51's levels.
    for (int model : {5, 51})
        for (int ksym : {4, 3, 2, 1})
            for (int geo : {0, -1}) {
                SCOPED_TRACE("model " + std::to_string(model) + " symmetry " +
                             std::to_string(ksym) + " geometry " + std::to_string(geo));
                FITCTL.MODEL() = model;
                SPINOP.N1 = 6;
                PARTAB.GLOINT(kGiSym, 1) = ksym;
                PARTAB.GLOINT(kGiGrid, 1) = ksym == 1 ? 40 : 12;
                ULOGL5();
                setSpectrum(1, n, c0, step, geo, 1, 50.0f);
                PARWRK.PLOC(4, 1) = 45.0f;
                PARWRK.PLOC(5, 1) = 30.0f;
                if (model == 5) ULOLC5(1); else ULOLC51(1);
                const auto y = column(1, 1, n);
                PARWRK.PLOC(4, 1) = 135.0f;
                PARWRK.PLOC(5, 1) = 210.0f;
                if (model == 5) ULOLC5(1); else ULOLC51(1);
                const auto yr = column(1, 1, n);
                EXPECT_LE(maxDiff(y, yr), 3e-5 * peak(y));
            }
    EXPECT_TRUE(physfix::messages().empty());
}

// Site model 1 with slow relaxation at zero field (and 1e-6 kG): the
// subspectrum of the states a vanishing field picks, against numpy's at
// 1e-6 kG, the same with both solvers; rhombic, axial, and turned site
// tensors.
TEST_F(Sites, SpinSiteAtZeroFieldTakesTheWeakFieldStates) {
    FITCTL.MODEL() = 1;
    PARTAB.GLOINT(kGiSym, 1) = 2;
    PARTAB.GLOINT(kGiGrid, 1) = 6;
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    int4 ierr = 0;
    INTFUN(0, ierr);
    ASSERT_EQ(ierr, 0);
    const int nor = ORIGRD.NOR;
    FITTAB.NTAB = 1;
    const int n = 512;
    const float c0 = 256.5f, step = 0.05f;
    struct Case {
        float d, ed, gx, gy, gz, t;
        std::array<float, 14> site;
    } cases[] = {
        {1.0f, 0.25f, 2.0f, 2.0f, 2.0f, 4.2f,
         {0.8f, 0.3f, 0, 0, 0, -220, -220, -220, 0, 0, 0, 0.4f, 0.3f, 0}},
        {-0.8f, 0.0f, 2.0f, 2.0f, 2.0f, 10.0f,
         {1.0f, 0.0f, 0, 0, 0, -180, -200, -240, 0, 0, 0, 0.4f, 0.3f, 0}},
        {1.5f, 0.1f, 2.0f, 2.1f, 1.9f, 6.0f,
         {1.0f, 0.3f, 10, 40, 70, -200, -220, -250, 5, 15, 25, 0.4f, 0.3f, 0}},
    };
    std::string in;
    for (const auto& c : cases) {
        for (int j = 0; j < 14; ++j) PARWRK.PLOC(j + 1, 1) = c.site[size_t(j)];
        Mat3 efg, a, r, dg;
        const float k = 0.017453292f;
        E2MZIM(c.site[2] * k, c.site[3] * k, c.site[4] * k, r);
        const float vzz = c.site[0] / std::sqrt(1.0f + c.site[1] * c.site[1] / 3.0f);
        const float vxx = (c.site[1] - 1.0f) * vzz / 2.0f;
        MIDENT3(dg);
        dg(1, 1) = vxx;
        dg(2, 2) = -vxx - vzz;
        dg(3, 3) = vzz;
        STRNF3(r, dg, efg);
        E2MZIM(c.site[8] * k, c.site[9] * k, c.site[10] * k, r);
        MIDENT3(dg);
        dg(1, 1) = c.site[5];
        dg(2, 2) = c.site[6];
        dg(3, 3) = c.site[7];
        STRNF3(r, dg, a);
        std::ostringstream s;
        s.precision(9);
        s << "spin1 6 " << c.d << ' ' << c.ed << ' ' << c.gx << ' ' << c.gy << ' ' << c.gz
          << " 1e-6 " << c.t << " 0 " << n << ' ' << c0 << ' ' << step << ' ' << c.site[11] << ' '
          << c.site[12] << ' ' << tensorText(a) << ' ' << tensorText(efg) << ' ' << nor << '\n';
        for (int d = 1; d <= nor; ++d)
            s << ORIGRD.DX(d) << ' ' << ORIGRD.DY(d) << ' ' << ORIGRD.DZ(d) << ' ' << ORIGRD.WT(d)
              << '\n';
        in += s.str();
    }
    const auto rows = physfix::runPython("ref_site.py", in);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        for (int j = 0; j < 14; ++j) PARWRK.PLOC(j + 1, 1) = c.site[size_t(j)];
        PARWRK.PGLO(1, 1) = c.d;
        PARWRK.PGLO(2, 1) = c.ed;
        PARWRK.PGLO(4, 1) = c.gx;
        PARWRK.PGLO(5, 1) = c.gy;
        PARWRK.PGLO(6, 1) = c.gz;
        std::vector<double> first;
        for (float b : {0.0f, 1e-6f})
            for (int diag : {1, 2}) {
                SCOPED_TRACE("case " + std::to_string(i) + " field " + std::to_string(b) +
                             " solver " + std::to_string(diag));
                SWITCH.DIAG = diag;
                setSpectrum(1, n, c0, step, 0, 1, b, c.t);
                ULOGL1(ierr);
                ASSERT_EQ(ierr, 0);
                ULOLC1(1);
                const auto y = column(1, 1, n);
                EXPECT_LE(maxDiff(y, rows[i]), 0.01 * peak(rows[i]));
                if (first.empty()) first = y;
                EXPECT_LE(maxDiff(y, first), 5e-5 * peak(first));
            }
    }
}
