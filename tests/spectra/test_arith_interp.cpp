// Resampling, Condense by 2, Stretch and Exp. Add: the dialogues run on the
// text screen of the headless host, driven by keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "prep_testutil.h"
#include "blocks/ad2lst.h"
#include "spectra/interp.h"
#include "spectra/mbnorm.h"
#include "blocks/spclst.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shellquote.h"

namespace {

using preptest::script;

class Arith : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        preptest::install();
    }
    void TearDown() override {
        preptest::remove();
        ShellKeys::TearDown();
    }
    std::string file(const std::string& n) const { return (dir / n).string(); }
    // Keys of the pick list (opened on the current entry) that choose entry k.
    void pick(int k) {
        const int from = std::max(SPCLST.ICUR, 1);
        for (int i = from; i < k; ++i) pressCode(129);
        for (int i = k; i < from; ++i) pressCode(128);
        pressCode(13);
    }
    // A field's new content typed over the proposal, then Enter.
    void field(const std::string& text) {
        type(text);
        enter();
    }
    void field(real x) {
        std::ostringstream o;
        o << x;
        field(o.str());
    }
    // Screen row r without its trailing blanks.
    static std::string rowText(int r) { return trimmed(row(r)); }
    // Every key pressed was taken: nothing waits for the next reader.
    static bool keysUsedUp() {
        int k = 0;
        ZKeyPoll(k);
        return k == -999;
    }
    // Exp. Add: entries k1 and k2 picked, the sum named, a key to end.
    void addKeys(int k1, int k2, const std::string& name) {
        pick(k1);
        pick(k2);
        field(name);
        enter();
    }
    // Stretch: entry k picked, the new step and V=0 channel, the name.
    void stretchKeys(int k, real step, real zero, const std::string& name) {
        pick(k);
        field(step);
        field(zero);
        field(name);
    }
    // Entry k: n channels of counts base + dip, measured data, normalised.
    void makeEntry(int k, int n, real base, real c0, real step, int type = 0) {
        auto& s = SPCLST;
        s.IHDR(1, k) = n;
        s.IHDR(10, k) = type;
        s.RHDR(6, k) = c0;
        s.RHDR(7, k) = step;
        s.SPNAME(k) = "scan" + std::to_string(k);
        s.SPCOMM(1, k) = "comment of " + std::to_string(k);
        for (int i = 1; i <= n; ++i) {
            const real v = (real(i) - c0) * step;
            s.Y(i, k) = base * (1.0f - 0.05f / (1.0f + v * v));
            s.SIG(i, k) = 0.001f;
            s.VEL(i, k) = (real(i) - c0) * step;
        }
        MBNORM(n, spY(k), kHdrLen, cview(spIHDR(k)), spRHDR(k));
    }
    static double counts(int k) {
        const auto& s = SPCLST;
        double sum = 0;
        for (int i = 1; i <= s.IHDR(1, k); ++i)
            sum += double(s.RHDR(4, k)) * double(s.Y(i, k)) + double(s.RHDR(3, k));
        return sum;
    }
};

TEST_F(Arith, ResamplingMatchesNumpy) {
    ASSERT_TRUE(preptest::runPython("arith_ref.py", shq(file("ref.txt"))));
    std::ifstream f(file("ref.txt"));
    std::string line;
    Arr1<int4, 10> ihs, iht;
    Arr1<real, 10> rhs, rht;
    Arr1<real, 1024> ys, es, yo, eo;
    int checked = 0;
    while (std::getline(f, line)) {
        std::istringstream is(line);
        std::string tag;
        int n;
        double c, d;
        is >> tag >> n >> c >> d;
        if (tag == "src") {
            ihs(1) = n;
            rhs(6) = real(c);
            rhs(7) = real(d);
            rhs(3) = 1000.0f;
            for (int i = 1; i <= n; ++i) is >> c, ys(i) = real(c);
            for (int i = 1; i <= n; ++i) is >> c, es(i) = real(c);
            continue;
        }
        SCOPED_TRACE(line.substr(0, 30));
        iht(1) = n;
        rht(6) = real(c);
        rht(7) = real(d);
        INTERP(10, ihs, rhs, ys, es, iht, rht, yo, eo);
        double sum = 0;
        for (int i = 1; i <= n; ++i) {
            double y, dummy = 0;
            is >> y;
            (void)dummy;
            ASSERT_NEAR(yo(i), y, 2e-3 * 0.01 + 1e-4 * std::fabs(y)) << i;
            sum += double(yo(i));
        }
        for (int i = 1; i <= n; ++i) {
            double e;
            is >> e;
            ASSERT_NEAR(eo(i), e, 1e-6) << i;
        }
        // The baseline per channel scales with the channel width.
        EXPECT_FLOAT_EQ(rht(3), real(d) * 1000.0f / rhs(7));
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

TEST_F(Arith, SameScaleCopiesAndEndsTakeEndValues) {
    Arr1<int4, 10> ih;
    Arr1<real, 10> rhs, rht;
    Arr1<real, 1024> ys, es, yo, eo;
    ih(1) = 8;
    rhs(6) = 4.5f;
    rhs(7) = 0.5f;
    rhs(3) = 10.0f;
    for (int i = 1; i <= 8; ++i) {
        ys(i) = real(i * i);
        es(i) = real(i);
    }
    for (int j = 1; j <= 10; ++j) rht(j) = rhs(j);
    rht(4) = 77.0f;
    INTERP(10, ih, rhs, ys, es, ih, rht, yo, eo);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(yo(i), ys(i));
        EXPECT_EQ(eo(i), es(i));
    }
    EXPECT_EQ(rht(4), 77.0f);
    EXPECT_EQ(rht(3), 10.0f);
    // Twice the step about the same centre: the outer channels take the end
    // values; before normalisation channel 8 lies at source channel 11.5.
    rht(7) = 1.0f;
    Arr1<real, 1024> raw;
    INTERP(10, ih, rhs, ys, es, ih, rht, yo, eo);
    EXPECT_EQ(rht(3), 20.0f);
    EXPECT_EQ(eo(8), es(8));
    EXPECT_EQ(eo(1), es(1));
    EXPECT_EQ(yo(7), yo(8));  // both beyond the last source channel
    // A source step that is not positive is not resampled from.
    rhs(7) = 0.0f;
    rht(3) = -1.0f;
    INTERP(10, ih, rhs, ys, es, ih, rht, yo, eo);
    EXPECT_EQ(yo(3), ys(3));
    EXPECT_EQ(rht(3), -1.0f);
}

TEST_F(Arith, CondenseKeepsTheCounts) {
    struct C {
        int n, m;
    } cases[] = {{1024, 512}, {255, 127}, {64, 32}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.n);
        resetSpclst();
        makeEntry(1, c.n, 50000.0f, 512.0f, 0.02f);
        SPCLST.RHDR(5, 1) = 511.3f;
        SPCLST.NSPEC = 1;
        SPCLST.ICUR = 1;
        double before = 0;
        for (int i = 1; i <= 2 * c.m; ++i)
            before +=
                double(SPCLST.RHDR(4, 1)) * double(SPCLST.Y(i, 1)) + double(SPCLST.RHDR(3, 1));
        CNDNS();
        EXPECT_EQ(SPCLST.IHDR(1, 1), c.m);
        EXPECT_NEAR(counts(1), before, 1e-5 * before);
        EXPECT_EQ(SPCLST.RHDR(7, 1), 0.04f);
        EXPECT_EQ(SPCLST.RHDR(6, 1), 256.25f);
        EXPECT_EQ(SPCLST.RHDR(5, 1), 0.0f);
        EXPECT_EQ(SPCLST.Y(c.m + 1, 1), 0.0f);
        EXPECT_EQ(SPCLST.Y(1024, 1), 0.0f);
        EXPECT_NEAR(SPCLST.VEL(1, 1), (1.0f - 256.25f) * 0.04f, 1e-5f);
        EXPECT_GT(SPCLST.SIG(1, 1), 0.0f);
    }
    resetSpclst();
    CNDNS();
    ASSERT_EQ(script().errmsgs.size(), 1u);
    EXPECT_EQ(script().errmsgs[0], "No data loaded.");
}

TEST_F(Arith, AddingKeepsTheCounts) {
    makeEntry(1, 256, 40000.0f, 128.5f, 0.05f);
    makeEntry(2, 256, 60000.0f, 128.5f, 0.05f);
    SPCLST.NSPEC = 2;
    SPCLST.ICUR = 1;
    for (int i = 1; i <= kMaxChan; ++i) SPCLST.MASK(i, 3) = false;
    const double total = counts(1) + counts(2);
    // The dialogue's screen before the last key.
    pick(1);
    pick(2);
    field("sum");
    EXPECT_TRUE(runDry([] { ADDEXP(); }));
    EXPECT_EQ(rowText(12), "Spectrum #1 is named scan1");
    EXPECT_EQ(rowText(14), "Spectrum #2 is named scan2");
    EXPECT_EQ(rowText(16), "Comments may be changed in [Files | Edit Data Header]");
    EXPECT_EQ(rowText(18), "Press any key to continue ...");
    const auto& s = SPCLST;
    ASSERT_EQ(s.NSPEC, 3);
    EXPECT_EQ(s.ICUR, 3);
    EXPECT_EQ(s.SPNAME(3), "sum");
    EXPECT_EQ(s.SPCOMM(1, 3), "comment of 1");
    EXPECT_NEAR(counts(3), total, 1e-6 * total);
    EXPECT_NEAR(s.RHDR(3, 3), s.RHDR(3, 1) + s.RHDR(3, 2), 1e-5f * s.RHDR(3, 3));
    EXPECT_FLOAT_EQ(s.SIG(17, 3), std::sqrt(s.RHDR(3, 3)) / s.RHDR(4, 3));
    EXPECT_TRUE(s.MASK(100, 3));
    EXPECT_TRUE(script().errmsgs.empty());

    // A spectrum added to itself: the same values, the baseline doubled.
    preptest::install();
    addKeys(1, 1, "twice");
    EXPECT_FALSE(runDry([] { ADDEXP(); }));
    EXPECT_TRUE(keysUsedUp());
    EXPECT_EQ(s.SPNAME(4), "twice");
    ASSERT_EQ(s.NSPEC, 4);
    for (int i = 1; i <= 256; ++i) ASSERT_NEAR(s.Y(i, 4), s.Y(i, 1), 1e-6f) << i;
    EXPECT_NEAR(s.RHDR(3, 4), 2.0f * s.RHDR(3, 1), 1.0f);
}

TEST_F(Arith, AddingRefusalsAndAFullList) {
    makeEntry(1, 256, 40000.0f, 128.5f, 0.05f);
    makeEntry(2, 200, 60000.0f, 100.5f, 0.05f);
    makeEntry(3, 256, 1.0f, 128.5f, 0.05f, 60);
    SPCLST.NSPEC = 3;
    pick(3);
    EXPECT_FALSE(runDry([] { ADDEXP(); }));
    EXPECT_EQ(SPCLST.NSPEC, 3);
    ASSERT_EQ(script().errmsgs.size(), 1u);
    EXPECT_EQ(script().errmsgs[0], "ADDEXP currently only for Mossbauer data.");
    preptest::install();
    addKeys(1, 2, "mixed");
    EXPECT_FALSE(runDry([] { ADDEXP(); }));
    EXPECT_EQ(SPCLST.NSPEC, 4);
    EXPECT_EQ(SPCLST.IHDR(1, 4), 200);  // the channels both have
    ASSERT_EQ(script().errmsgs.size(), 1u);
    EXPECT_EQ(script().errmsgs[0], "WARNING: The two spectra are of different lengths!");
    // Chooser left: nothing made.
    preptest::install();
    esc();
    EXPECT_FALSE(runDry([] { ADDEXP(); }));
    EXPECT_EQ(SPCLST.NSPEC, 4);

    // A full list: entry 128 is replaced by the sum of itself and entry 1.
    for (int k = 5; k <= 128; ++k) makeEntry(k, 256, 1000.0f + real(k), 128.5f, 0.05f);
    SPCLST.NSPEC = 128;
    const double total = counts(128) + counts(1);
    preptest::install();
    SPCLST.ICUR = 1;
    addKeys(128, 1, "last");
    EXPECT_FALSE(runDry([] { ADDEXP(); }));
    EXPECT_EQ(SPCLST.NSPEC, 128);
    EXPECT_EQ(SPCLST.SPNAME(128), "last");
    EXPECT_NEAR(counts(128), total, 1e-6 * total);
    ASSERT_EQ(script().errmsgs.size(), 1u);
    EXPECT_EQ(script().errmsgs[0], "~Warning~:  The list is full; entry 128 was replaced.");
}

// Spectra of different lengths (either one the shorter, stale values past the
// shorter one's end): after the warning only the channels both have are
// added, and the sum has that many.
TEST_F(Arith, AddingSpectraOfDifferentLengths) {
    struct C {
        int n1, n2;
    } cases[] = {{256, 200}, {200, 256}, {256, 1}};
    for (const C& c : cases) {
        SCOPED_TRACE(std::to_string(c.n1) + " + " + std::to_string(c.n2));
        resetSpclst();
        makeEntry(1, 256, 40000.0f, 128.5f, 0.05f);
        makeEntry(2, 256, 60000.0f, 128.5f, 0.05f);
        // The shorter entry keeps its old values past its new end.
        SPCLST.IHDR(1, 1) = c.n1;
        SPCLST.IHDR(1, 2) = c.n2;
        SPCLST.NSPEC = 2;
        const int m = std::min(c.n1, c.n2);
        double total = 0;
        for (int k = 1; k <= 2; ++k)
            for (int i = 1; i <= m; ++i)
                total +=
                    double(SPCLST.RHDR(4, k)) * double(SPCLST.Y(i, k)) + double(SPCLST.RHDR(3, k));
        preptest::install();
        addKeys(1, 2, "sum");
        EXPECT_FALSE(runDry([] { ADDEXP(); }));
        ASSERT_EQ(SPCLST.NSPEC, 3);
        ASSERT_EQ(script().errmsgs.size(), 1u);
        EXPECT_EQ(script().errmsgs[0], "WARNING: The two spectra are of different lengths!");
        EXPECT_EQ(SPCLST.IHDR(1, 3), m);
        EXPECT_NEAR(counts(3), total, 1e-5 * total);
        for (int i = m + 1; i <= 256; ++i) ASSERT_EQ(SPCLST.Y(i, 3), 0.0f) << i;
    }
}

// Counts of a stretched entry: area x value + baseline must give the source's
// counts at each new channel's velocity, times the source channels a new
// channel spans (numpy), and the noise the header editor recomputes from them
// must be their Poisson noise.
TEST_F(Arith, StretchedEntryKeepsTheCounts) {
    struct Scale {
        real step, zero;
    } scales[] = {{0.1f, 128.5f}, {0.037f, 100.0f}, {0.05f, 130.25f}, {0.025f, 128.5f}};
    makeEntry(1, 256, 40000.0f, 128.5f, 0.05f);
    SPCLST.NSPEC = 1;
    {
        std::ofstream in(file("in.txt"));
        in << "256 128.5 0.05\n";
        in.precision(9);
        for (int i = 1; i <= 256; ++i)
            in << double(SPCLST.RHDR(4, 1)) * double(SPCLST.Y(i, 1)) + double(SPCLST.RHDR(3, 1))
               << "\n";
        for (const Scale& c : scales) in << "256 " << c.zero << " " << c.step << "\n";
    }
    ASSERT_TRUE(preptest::runPython("stretch_ref.py", shq(file("in.txt")) + " " + shq(file("out.txt"))));
    std::ifstream out(file("out.txt"));
    for (const Scale& c : scales) {
        SCOPED_TRACE(c.step);
        preptest::install();
        stretchKeys(1, c.step, c.zero, "stretched");
        enter();
        EXPECT_FALSE(runDry([] { STRTCH(); }));
        const int k = SPCLST.NSPEC;
        ASSERT_GT(k, 1);
        auto& s = SPCLST;
        // The noise is that of the stretched counts as Stretch leaves it,
        // the header editor's own (CALADJ) bit for bit.
        std::vector<real> sig(256), vel(256);
        for (int i = 1; i <= 256; ++i) {
            sig[std::size_t(i - 1)] = s.SIG(i, k);
            vel[std::size_t(i - 1)] = s.VEL(i, k);
        }
        CALADJ(kHdrLen, cview(spRHDR(k)), cview(spIHDR(k)), 256, spVEL(k), cview(spY(k)), spSIG(k));
        for (int i = 1; i <= 256; ++i) {
            ASSERT_EQ(sig[std::size_t(i - 1)], s.SIG(i, k)) << i;
            ASSERT_EQ(vel[std::size_t(i - 1)], s.VEL(i, k)) << i;
        }
        for (int i = 1; i <= 256; ++i) {
            double want = 0;
            ASSERT_TRUE(out >> want);
            const double got = double(s.RHDR(4, k)) * double(s.Y(i, k)) + double(s.RHDR(3, k));
            ASSERT_NEAR(got, want, 2e-5 * want) << i;
            ASSERT_NEAR(double(s.SIG(i, k)) * double(s.RHDR(4, k)), std::sqrt(want),
                        1e-3 * std::sqrt(want))
                << i;
        }
    }
}

TEST_F(Arith, StretchMakesANewEntry) {
    makeEntry(1, 256, 40000.0f, 128.5f, 0.05f);
    SPCLST.NSPEC = 1;
    SPCLST.ICUR = 1;
    for (int i = 1; i <= kMaxChan; ++i) SPCLST.MASK(i, 2) = true;
    // First a step of 0 (asked again), then 0.1 about the same centre.
    stretchKeys(1, 0.0f, 128.5f, "first try");
    field(0.1f);
    field(128.5f);
    field("stretched");
    // The dialogue's screen before the last key.
    EXPECT_TRUE(runDry([] { STRTCH(); }));
    EXPECT_EQ(rowText(2), "Old step [mm/s/ch] = 0.0500");
    EXPECT_EQ(rowText(4), "Old V=0 channel = 128.50");
    EXPECT_EQ(rowText(12), " Original spectrum name is scan1");
    EXPECT_EQ(rowText(16), "Comments may be edited in [ Files, Edit Cal ]");
    EXPECT_EQ(rowText(18), "Press a key to continue ...");
    // The fields keep the last values taken.
    EXPECT_EQ(rowText(6), " New step [mm/s/ch] ?    0.100");
    EXPECT_EQ(rowText(8), " New V=0 Channel [ch] ?  128.500");
    EXPECT_EQ(rowText(14), " New spectrum name ? stretched");
    const auto& s = SPCLST;
    ASSERT_EQ(s.NSPEC, 2);
    EXPECT_EQ(s.ICUR, 2);
    EXPECT_EQ(s.SPNAME(2), "stretched");
    EXPECT_EQ(s.RHDR(7, 2), 0.1f);
    EXPECT_EQ(s.IHDR(1, 2), 256);
    ASSERT_EQ(script().errmsgs.size(), 2u);
    EXPECT_EQ(script().errmsgs[0], "Step must be strictly positive!");
    EXPECT_EQ(script().errmsgs[1], "Invalid calibration information! Try again.");
    // Velocities from the new scale; the normalised area is the source's.
    EXPECT_NEAR(s.VEL(1, 2), (1.0f - 128.5f) * 0.1f, 1e-5f);
    double sum1 = 0, sum2 = 0;
    for (int i = 1; i <= 256; ++i) {
        sum1 += double(s.Y(i, 1));
        sum2 += double(s.Y(i, 2));
    }
    EXPECT_NEAR(std::fabs(sum2), std::fabs(sum1), 1e-4);
    // The baseline per channel doubles with the channel width (and takes in
    // what the wider new end channels see of the line's wings).
    EXPECT_NEAR(s.RHDR(3, 2), 2.0f * s.RHDR(3, 1), 2e-4f * s.RHDR(3, 2));
    // Channel 129 of the new scale (v = 0.05) lies at source channel 129.5.
    EXPECT_EQ(s.Y(129, 2) != 0.0f, true);

    // Esc at the chooser makes nothing; Esc in a step field with a bad step ends.
    preptest::install();
    esc();
    EXPECT_FALSE(runDry([] { STRTCH(); }));
    EXPECT_EQ(s.NSPEC, 2);
    preptest::install();
    SPCLST.RHDR(7, 1) = 0.0f;
    pick(1);
    esc();
    EXPECT_FALSE(runDry([] { STRTCH(); }));
    EXPECT_EQ(s.NSPEC, 2);
}

}  // namespace
