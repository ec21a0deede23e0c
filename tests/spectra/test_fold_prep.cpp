// Folding, the automatic folding-point search, baseline removal and the
// point-marking rules, against numpy references, and the dialogue flows of
// the preparation with scripted answers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "prep_testutil.h"
#include "shellkit/scldat.h"
#include "blocks/shellblk.h"
#include "spectra/falt.h"
#include "spectra/fixbl.h"

namespace {

using preptest::script;

struct RefLine {
    std::string tag;
    std::vector<double> v;
};

std::vector<RefLine>& refs() {
    static std::vector<RefLine> r = [] {
        preptest::Scratch s;
        std::vector<RefLine> out;
        if (!preptest::runPython("fold_ref.py", "'" + s.file("ref.txt") + "'")) return out;
        std::ifstream f(s.file("ref.txt"));
        std::string line;
        while (std::getline(f, line)) {
            std::istringstream is(line);
            RefLine l;
            is >> l.tag;
            double x;
            while (is >> x) l.v.push_back(x);
            out.push_back(std::move(l));
        }
        return out;
    }();
    return r;
}

struct Raw {
    Arr1<real, kMaxRaw> r;
    int n = 0;
};

Raw rawOf(const RefLine& l, std::size_t first) {
    Raw w;
    w.n = int(l.v.size() - first);
    for (int i = 1; i <= w.n; ++i) w.r(i) = real(l.v[first + std::size_t(i - 1)]);
    return w;
}

class Fold : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(refs().empty());
        preptest::install();
        SWITCH.XSCALE = 2;
        SWITCH.NNEGAREAS = true;
    }
    void TearDown() override { preptest::remove(); }
    Arr1<real, 1024> folded, h1, h2;
};

TEST_F(Fold, FolderMatchesPeriodicInterpolation) {
    const Raw raw = rawOf(refs()[0], 1);
    ASSERT_EQ(raw.n, 512);
    int checked = 0;
    for (const RefLine& l : refs()) {
        if (l.tag != "fold") continue;
        const real fp = real(l.v[0]);
        SCOPED_TRACE(fp);
        real chi2 = 0.0f;
        int4 nout = 0;
        FOLDER(FView1<const real>(raw.r.data(), raw.n), fp, raw.n, folded, h1, h2, chi2, nout);
        ASSERT_EQ(nout, 256);
        for (int k = 1; k <= nout; ++k)
            ASSERT_NEAR(folded(k), l.v[std::size_t(k + 1)], 2e-7 * 2e5) << k;
        EXPECT_NEAR(chi2, l.v[1], 1e-3 * l.v[1] + 0.05);
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

TEST_F(Fold, HalfChannelFoldAddsMirrorChannels) {
    Raw raw;
    raw.n = 512;
    for (int i = 1; i <= 512; ++i) raw.r(i) = real(i * i % 997);
    real chi2 = 0.0f;
    int4 nout = 0;
    FOLDER(FView1<const real>(raw.r.data(), 512), 256.5f, 512, folded, h1, h2, chi2, nout);
    ASSERT_EQ(nout, 256);
    for (int k = 1; k <= 256; ++k) ASSERT_EQ(folded(k), raw.r(k) + raw.r(513 - k)) << k;
    // A fraction of 0.5 or less and one above it sample the same positions.
    real c1 = 0.0f, c2 = 0.0f;
    Arr1<real, 1024> f2;
    FOLDER(FView1<const real>(raw.r.data(), 512), 256.5f, 512, folded, h1, h2, c1, nout);
    FOLDER(FView1<const real>(raw.r.data(), 512), 256.5001f, 512, f2, h1, h2, c2, nout);
    for (int k = 1; k <= 256; ++k) ASSERT_NEAR(folded(k), f2(k), 1.0f);
    // Halves summing to zero add nothing to the measure instead of dividing by 0.
    for (int i = 1; i <= 512; ++i) raw.r(i) = 0.0f;
    FOLDER(FView1<const real>(raw.r.data(), 512), 200.3f, 512, folded, h1, h2, chi2, nout);
    EXPECT_EQ(chi2, 0.0f);
    // A folding point that is not finite or far outside is held within reach.
    FOLDER(FView1<const real>(raw.r.data(), 512), NAN, 512, folded, h1, h2, chi2, nout);
    EXPECT_EQ(nout, 256);
    FOLDER(FView1<const real>(raw.r.data(), 512), 1e30f, 512, folded, h1, h2, chi2, nout);
    EXPECT_EQ(nout, 256);
}

TEST_F(Fold, AutomaticSearchFindsTheFoldingPoint) {
    int checked = 0;
    for (const RefLine& l : refs()) {
        if (l.tag != "sym") continue;
        const Raw raw = rawOf(l, 2);
        real fp = real(l.v[1]);
        SCOPED_TRACE(l.v[0]);
        real chi2 = 0.0f;
        int4 nout = 0;
        autoFold(FView1<const real>(raw.r.data(), raw.n), raw.n, fp, folded, chi2, nout);
        EXPECT_EQ(nout, raw.n / 2);
        EXPECT_NEAR(fp, l.v[0], 0.1);
        // The result is the fold of the raw spectrum at the point found.
        Arr1<real, 1024> ref;
        real c = 0.0f;
        FOLDER(FView1<const real>(raw.r.data(), raw.n), fp, raw.n, ref, h1, h2, c, nout);
        EXPECT_EQ(c, chi2);
        for (int k = 1; k <= nout; ++k) ASSERT_EQ(folded(k), ref(k));
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

TEST_F(Fold, SearchMovesAtMostSixChannels) {
    // A spectrum without any symmetry: the search stays within its scan.
    Raw raw;
    raw.n = 256;
    for (int i = 1; i <= 256; ++i) raw.r(i) = real(1000 + (i * 37) % 101);
    real fp = 128.0f;
    real chi2 = 0.0f;
    int4 nout = 0;
    autoFold(FView1<const real>(raw.r.data(), 256), 256, fp, folded, chi2, nout);
    EXPECT_LE(std::fabs(fp - 128.0f), 6.0f + 1e-4f);
}

// ---------------------------------------------------------------------------
// The folding dialogue.

struct Spec {
    Arr1<real, kMaxRaw> raw;
    Arr1<real, kMaxChan> out;
    int4 n = 512;
    Spec() {
        for (int i = 1; i <= kMaxRaw; ++i) raw(i) = real(i);
        for (int i = 1; i <= kMaxChan; ++i) out(i) = -1.0f;
    }
};

TEST_F(Fold, FoldChoicesGiveTheirCodesAndCounts) {
    struct C {
        int choice;
        real fp;
        int nout;
        int first;  // raw channel of out(1)
    } cases[] = {{3, -1.0f, 256, 1}, {4, -2.0f, 256, 257}, {6, -6.0f, 512, 1}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.choice);
        preptest::install();
        preptest::foldWith(c.choice);
        Spec s;
        real fp = 0.0f, zero = 7.0f, step = 8.0f;
        int4 nout = 0, st = 1;
        FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(fp, c.fp);
        EXPECT_EQ(nout, c.nout);
        EXPECT_EQ(s.out(1), real(c.first));
        EXPECT_EQ(s.out(nout), real(c.first + nout - 1));
        EXPECT_EQ(zero, 7.0f);
        EXPECT_EQ(step, 8.0f);
        EXPECT_EQ(SWITCH.XSCALE, 2);
        EXPECT_TRUE(SWITCH.NNEGAREAS);
        EXPECT_EQ(script().messages.back(), " ");
    }
}

TEST_F(Fold, ManualFoldAsksAgainOutsideTheSpectrum) {
    preptest::foldWith(1);
    static real proposed = 0.0f;
    PREPHOOK.getr = [](int4, int4, real& v, int4& key, bool) {
        if (proposed == 0.0f) proposed = v;  // the first proposal
        v = script().reals.front().first;
        key = script().reals.front().second;
        script().reals.pop_front();
    };
    script().reals.push_back({2000.0f, 13});
    script().reals.push_back({256.5f, 13});
    Spec s;
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(fp, 256.5f);
    EXPECT_EQ(nout, 256);
    EXPECT_EQ(s.out(1), 1.0f + 512.0f);
    EXPECT_EQ(script().errmsgs.size(), 1u);
    EXPECT_EQ(proposed, 256.0f);  // a starting point of 0 becomes n / 2 exactly
}

TEST_F(Fold, ExchangeOfHalvesAndEscape) {
    // Y exchanges the halves and asks again; N goes on.
    for (int k : {'y', 'N', 'n', 'n'}) script().keys.push_back(k);
    script().folds.push_back(6);
    Spec s;
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(s.out(1), 257.0f);
    EXPECT_EQ(s.out(257), 1.0f);

    // Esc at any question or in the window: -999, switches restored.
    for (int escAt = 0; escAt <= 3; ++escAt) {
        SCOPED_TRACE(escAt);
        preptest::install();
        for (int i = 0; i < escAt; ++i) script().keys.push_back('n');
        script().keys.push_back(27);
        Spec t;
        FALT("x", t.n, FView1<real>(t.raw.data(), t.n), nout, t.out, fp, zero, step, st);
        EXPECT_EQ(st, -999);
        EXPECT_EQ(SWITCH.XSCALE, 2);
        EXPECT_TRUE(SWITCH.NNEGAREAS);
    }
}

TEST_F(Fold, StartingPointZeroBecomesHalfTheCount) {
    preptest::foldWith(5);  // "Iron Cal" cancelled: back to the window
    PREPHOOK.fixspc = [](int4, int4, FView1<real>, real&, real&, real&, int4& st) { st = -999; };
    script().folds.push_back(2);
    Spec s;
    for (int i = 1; i <= 512; ++i) s.raw(i) = 1000.0f;
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
    EXPECT_EQ(st, 0);
    // A flat spectrum: every trial ties and the later one wins, so the search
    // runs to the ends of its scans: 256 + 2.5 + 0.5 in each pass.
    EXPECT_NEAR(fp, 256.0f + 6.0f, 1e-4f);
}

TEST_F(Fold, IronCalibrationSetsTheScale) {
    preptest::foldWith(5);
    PREPHOOK.fixspc = [](int4 parts, int4 n, FView1<real>, real& fp, real& zero, real& step,
                         int4& st) {
        EXPECT_EQ(parts, 2);
        EXPECT_EQ(n, 512);
        EXPECT_EQ(SWITCH.XSCALE, 2);  // the caller's axis during the calibration
        fp = 256.5f;
        zero = 128.25f;
        step = 0.04f;
        st = 0;
    };
    Spec s;
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(fp, 256.5f);
    EXPECT_EQ(zero, 128.25f);
    EXPECT_EQ(step, 0.04f);
    EXPECT_EQ(nout, 256);
    EXPECT_EQ(s.out(1), 1.0f + 512.0f);
}

TEST_F(Fold, EarlierCalibrationAndScaleCorrection) {
    // Y to the earlier calibration, N to the baseline, Y to the scale correction:
    // folded at the calibration's point without the window.
    for (int k : {'n', 'y', 'n', 'y'}) script().keys.push_back(k);
    PREPHOOK.selcal = [](real& fp, real& zero, real& step, FView1<real> pos, int4& st) {
        fp = 256.5f;
        zero = 100.0f;
        step = 0.05f;
        for (int i = 1; i <= 12; ++i) pos(i) = real(i);
        st = 0;
    };
    static int nl = 0;
    PREPHOOK.nlapp = [](int4, int4, FView1<real>, int4 nlines, FView1<const real>, real&,
                        real& zero, real&) {
        nl = nlines;
        zero = 101.0f;
    };
    Spec s;
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(nl, 6);
    EXPECT_EQ(fp, 256.5f);
    EXPECT_EQ(zero, 101.0f);
    EXPECT_EQ(step, 0.05f);
    EXPECT_EQ(nout, 256);
    EXPECT_TRUE(script().folds.empty());
}

TEST_F(Fold, SawtoothKeepsTheRampAndCode) {
    preptest::keepSawtooth();
    Spec s;
    real fp = 5.0f, zero = 1.0f, step = 2.0f;
    int4 n = 300, st = 1;
    FIXSAWTH("x", FView1<real>(s.raw.data(), n), s.out, n, fp, zero, step, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 300);
    EXPECT_EQ(fp, -3.0f);
    EXPECT_EQ(s.out(300), 300.0f);
    EXPECT_EQ(s.out(301), -1.0f);
    // Esc still hands the spectrum over with the code.
    preptest::install();
    script().keys.push_back(27);
    Spec t;
    fp = 5.0f;
    FIXSAWTH("x", FView1<real>(t.raw.data(), n), t.out, n, fp, zero, step, st);
    EXPECT_EQ(st, -999);
    EXPECT_EQ(fp, -3.0f);
    EXPECT_EQ(t.out(1), 1.0f);
}

// ---------------------------------------------------------------------------
// Baseline removal.

TEST_F(Fold, BaselineFitMatchesLeastSquares) {
    int checked = 0;
    for (const RefLine& l : refs()) {
        if (l.tag != "base") continue;
        const int ncoef = int(l.v[0]), len = int(l.v[1]), nm = int(l.v[2]);
        SCOPED_TRACE(std::to_string(ncoef) + " " + std::to_string(len));
        Arr1<real, 1024> y, base;
        Arr1<bool, 1024> use;
        for (int i = 1; i <= len; ++i) use(i) = true;
        for (int m = 0; m < nm; ++m) use(int(l.v[3 + std::size_t(m)])) = false;
        const std::size_t o = 3 + std::size_t(nm);
        for (int i = 1; i <= len; ++i) y(i) = real(l.v[o + std::size_t(i - 1)]);
        int4 info = 1;
        fitBaseline(ncoef, len, FView1<const real>(y.data(), len),
                    FView1<const bool>(use.data(), len), FView1<real>(base.data(), len), info);
        ASSERT_EQ(info, 0);
        for (int i = 1; i <= len; ++i)
            ASSERT_NEAR(base(i), l.v[o + std::size_t(len + i - 1)], 0.05) << i;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

TEST_F(Fold, BaselineRemovalKeepsTheFirstChannel) {
    // Two halves with their own linear baselines; masked points are left out
    // of the fit but corrected.
    Arr1<real, kMaxRaw> y, sig, x;
    const int n = 512;
    for (int i = 1; i <= n; ++i) {
        const real t = real((i - 1) % 256 + 1) - 128.5f;
        y(i) = (i <= 256 ? 1000.0f + 2.0f * t : 3000.0f - 1.0f * t);
        sig(i) = 0.0f;
        x(i) = real(i);
    }
    y(10) = 50000.0f;  // a spike, masked
    script().maskParts.push_back({10});
    for (int k : {'x', 'L', ' ', 'l', ' '}) script().keys.push_back(k);
    script().keyYn.push_back(true);
    const real y1 = y(1);
    int4 st = 1;
    FIXBL("x", 2, n, FView1<real>(y.data(), n), FView1<real>(sig.data(), n),
          FView1<real>(x.data(), n), st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(script().marks, 2);
    EXPECT_NEAR(y(1), y1, 1e-3f);
    for (int i = 1; i <= n; ++i)
        if (i != 10) {
            ASSERT_NEAR(y(i), y1, 0.02f) << i;
        }
    EXPECT_NEAR(y(10), 50000.0f - 1000.0f - 2.0f * (10.0f - 128.5f) + y1, 0.1f);
    EXPECT_EQ(SWITCH.XSCALE, 2);
}

TEST_F(Fold, BaselineRemovalDeclinedOrAborted) {
    Arr1<real, kMaxRaw> y, sig, x, orig;
    const int n = 255;  // odd, one part
    for (int i = 1; i <= n; ++i) {
        y(i) = orig(i) = real(100 + i * 3 % 17);
        sig(i) = 0.0f;
        x(i) = real(i);
    }
    struct C {
        std::vector<int> keys;
        bool yes;
        int status;
    } cases[] = {{{'p', ' '}, false, 0}, {{27}, true, -999}, {{'l', 27}, true, -999}};
    for (const C& c : cases) {
        preptest::install();
        for (int k : c.keys) script().keys.push_back(k);
        script().keyYn.push_back(c.yes);
        int4 st = 1;
        FIXBL("x", 1, n, FView1<real>(y.data(), n), FView1<real>(sig.data(), n),
              FView1<real>(x.data(), n), st);
        EXPECT_EQ(st, c.status);
        for (int i = 1; i <= n; ++i) ASSERT_EQ(y(i), orig(i));
    }
    // A part with every channel masked gets no baseline: the spectrum stays.
    preptest::install();
    std::vector<int> all;
    for (int i = 1; i <= n; ++i) all.push_back(i);
    script().maskParts.push_back(all);
    for (int k : {'l', ' '}) script().keys.push_back(k);
    script().keyYn.push_back(true);
    int4 st = 1;
    FIXBL("x", 1, n, FView1<real>(y.data(), n), FView1<real>(sig.data(), n),
          FView1<real>(x.data(), n), st);
    EXPECT_EQ(st, 0);
    for (int i = 1; i <= n; ++i) ASSERT_EQ(y(i), orig(i));
}

// ---------------------------------------------------------------------------
// Window, marking and picking rules.

TEST(FoldRules, FoldWindowKeys) {
    struct C {
        int cur, key, next;
    } cases[] = {{1, 129, 2}, {6, 129, 6}, {1, 128, 1}, {4, 128, 3},
                 {3, 13, -1}, {3, 27, -1}, {3, 'x', 3}, {3, 130, 3}};
    for (const C& c : cases) EXPECT_EQ(foldopKey(c.cur, c.key), c.next) << c.cur << " " << c.key;
}

TEST(FoldRules, PickerKeysWrapAround) {
    struct C {
        int n, ipt, key, next;
    } cases[] = {{100, 1, 131, 100},  {100, 97, 138, 7},  {100, 5, 139, 95}, {100, 50, 140, 1},
                 {100, 50, 141, 100}, {100, 100, 130, 1}, {7, 3, 138, 6},    {7, 3, 139, 7},
                 {100, 5, 13, 0},     {100, 5, 'a', 0}};
    for (const C& c : cases)
        EXPECT_EQ(getpntKey(c.n, c.ipt, c.key), c.next) << c.n << " " << c.ipt << " " << c.key;
    Arr1<real, 5> xp;
    for (int i = 1; i <= 5; ++i) xp(i) = real(10 * i);
    EXPECT_EQ(getpntMouse(5, xp, 3.0f), 1);
    EXPECT_EQ(getpntMouse(5, xp, 25.0f), 2);
    EXPECT_EQ(getpntMouse(5, xp, 30.0f), 3);
    EXPECT_EQ(getpntMouse(5, xp, 99.0f), 5);
}

TEST(FoldRules, MarkedRangeEitherWay) {
    Arr1<real, 8> x;
    Arr1<bool, 8> m;
    const real xs[8] = {1, 2, 3, 3, 4, 5, 6, 7};
    for (int i = 1; i <= 8; ++i) {
        x(i) = xs[i - 1];
        m(i) = true;
    }
    markRange(8, x, 5.0f, 3.0f, false, m);
    const bool want[8] = {true, true, false, false, false, false, true, true};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(m(i), want[i - 1]) << i;
    markRange(8, x, 3.0f, 3.0f, true, m);  // the same point twice: every point at that x
    EXPECT_TRUE(m(3));
    EXPECT_TRUE(m(4));
    EXPECT_FALSE(m(5));
}

TEST(FoldRules, MarkEditsTheMaskByPicks) {
    preptest::install();
    SWITCH.MOUSE = false;
    // Points 3 and 6 bracket a range in ADD mode; then C, and point 5 picked
    // twice in CLEAR mode; Esc leaves.
    for (int k : {130, 130, 13, 130, 130, 130, 13, int('c'), 131, 13, 13, 27})
        script().keys.push_back(k);
    Arr1<real, 10> y, sig, x, rh;
    Arr1<int4, 10> ih;
    Arr1<bool, 10> mask;
    for (int i = 1; i <= 10; ++i) {
        y(i) = real(i);
        sig(i) = 0.0f;
        x(i) = real(i);
        rh(i) = 0.0f;
        ih(i) = 0;
        mask(i) = true;
    }
    ih(1) = 10;
    rh(4) = 1.0f;
    rh(3) = 100.0f;
    SWITCH.XSCALE = 0;
    MARK(y, sig, x, rh, ih, mask, "x", "c");
    const bool want[10] = {true, true, false, false, true, false, true, true, true, true};
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(mask(i), want[i - 1]) << i;
    preptest::remove();
}

std::vector<std::pair<real, real>> gArrows;

// The picked points' arrows sit where the plot draws the points (counts in
// millions over channels here), and the range goes back to velocities.
TEST(FoldRules, MarkArrowsSitOnThePlottedPoints) {
    preptest::install();
    gArrows.clear();
    PREPHOOK.arrow = [](real x, real y, real) { gArrows.emplace_back(x, y); };
    SWITCH.MOUSE = false;
    for (int k : {130, 130, 13, 130, 130, 130, 13, 27}) script().keys.push_back(k);
    Arr1<real, 10> y, sig, x, rh, xp, yp, sp;
    Arr1<int4, 10> ih;
    Arr1<bool, 10> mask, mp;
    rh.fill(0.0f);
    ih.fill(0);
    for (int i = 1; i <= 10; ++i) {
        y(i) = -0.01f * real(i);
        sig(i) = 0.0f;
        x(i) = (real(i) - 5.5f) * 0.5f;
        mask(i) = true;
    }
    ih(1) = 10;
    rh(3) = 2.0e6f;
    rh(4) = 3.0e5f;
    rh(6) = 5.5f;
    rh(7) = 0.5f;
    SWITCH.XSCALE = 1;
    SWITCH.YSCALE = 1;
    ASSERT_TRUE(scaleData(0, 10, x, y, sig, mask, rh, 1, 1, xp, yp, sp, mp));
    MARK(y, sig, x, rh, ih, mask, "x", "c");
    ASSERT_EQ(gArrows.size(), 4u);
    const int at[4] = {3, 6, 3, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gArrows[std::size_t(i)].first, real(at[i])) << i;
        EXPECT_FLOAT_EQ(gArrows[std::size_t(i)].second,
                        (2.0e6f - 0.03f * real(at[i]) * 1.0e5f) / 1.0e6f)
            << i;
    }
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(mask(i), i < 3 || i > 6) << i;
    SWITCH.XSCALE = 0;
    SWITCH.YSCALE = 0;
    preptest::remove();
}

}  // namespace

namespace {

TEST(FoldRules, PickerWithTheLocator) {
    preptest::install();
    SWITCH.MOUSE = true;
    Arr1<real, 5> xp, yp, sp;
    for (int i = 1; i <= 5; ++i) {
        xp(i) = real(10 * i);
        yp(i) = real(i);
        sp(i) = 0.0f;
    }
    static real at = 0.0f;
    static bool ok = true;
    PREPHOOK.locate = [](real& x, real&) {
        x = at;
        return ok;
    };
    struct C {
        real x;
        bool ok;
        int ipt, key;
    } cases[] = {
        {3.0f, true, 1, 13}, {35.0f, true, 3, 13}, {99.0f, true, 5, 13}, {35.0f, false, 4, 27}};
    for (const C& c : cases) {
        at = c.x;
        ok = c.ok;
        int4 ipt = 4, key = 0;
        GETPNT(5, xp, yp, sp, ipt, key);
        EXPECT_EQ(ipt, c.ipt) << c.x;
        EXPECT_EQ(key, c.key) << c.x;
    }
    SWITCH.MOUSE = false;
    preptest::remove();
}

}  // namespace
