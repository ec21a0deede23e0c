// Folding, the automatic folding-point search, baseline removal and the
// point-marking rules, against numpy references, and the dialogues of the
// preparation driven by keys on the headless screen: the fold window, the
// iron calibration, a calibration from the log, the mask editor and the
// point picker with its arrows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/fittab.h"
#include "blocks/shellblk.h"
#include "prep_testutil.h"
#include "runtime/recio_status.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrlocate.h"
#include "shellkit/shodat.h"
#include "shellkit/zoom.h"
#include "spectra/falt.h"
#include "spectra/fixbl.h"
#include "spectra/nlapp.h"
#include "spectra/selcal.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shellquote.h"

namespace {

// Keys pressed but not taken (the release of the last key taken may wait
// behind it); the queue is emptied.
int unreadKeys(HeadlessHost& h) {
    int n = 0;
    for (HostEvent e; h.pollEvent(e);) n += e.kind == HostEvent::KeyDown;
    return n;
}

struct RefLine {
    std::string tag;
    std::vector<double> v;
};

std::vector<RefLine>& refs() {
    static std::vector<RefLine> r = [] {
        preptest::Scratch s;
        std::vector<RefLine> out;
        if (!preptest::runPython("fold_ref.py", shq(s.file("ref.txt")))) return out;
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

// Every test runs on the text screen of the headless host (the plots are
// not drawn there); keys are pressed as the user presses them.
class Fold : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        ASSERT_FALSE(refs().empty());
        startScreens();
        SWITCH.XSCALE = 2;
        SWITCH.NNEGAREAS = true;
        SWITCH.MOUSE = false;
    }
    void pressAll(const std::vector<int>& codes) {
        for (int c : codes) pressCode(c);
    }
    // Keys that arrive `delayMs` after the present time of the host's clock:
    // a routine that only looks at keys already waiting (the fit, which takes
    // a waiting key as a request for its menu) does not see them; the next
    // key read waits for them.
    void pressLater(std::uint32_t delayMs, const std::vector<int>& codes) {
        HeadlessHost keys;
        for (int c : codes)
            if (!pressLibraryKey(keys, c)) ADD_FAILURE() << "no key for code " << c;
        const std::uint32_t at = host().ticks() + delayMs;
        for (HostEvent e; keys.pollEvent(e);) host().pushAt(at, e);
    }
    // The routine runs to its end on the keys pressed, using every one.
    template <class F>
    void runToEnd(F f) {
        EXPECT_FALSE(runDry(f)) << "the routine waited for a key that was not pressed";
        EXPECT_EQ(unreadKeys(host()), 0) << "keys left unread";
    }
    static long countOf(const std::string& text) {
        return long(std::count(messages().begin(), messages().end(), text));
    }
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

// Odd channel counts and folding points below 1: the two channels around
// each position are interpolated (an odd count does not extrapolate).
TEST_F(Fold, FolderOfAnyCountMatchesPeriodicInterpolation) {
    const Raw raw = rawOf(refs()[0], 1);
    int checked = 0;
    for (const RefLine& l : refs()) {
        if (l.tag != "foldn") continue;
        const int n = int(l.v[0]);
        const real fp = real(l.v[1]);
        SCOPED_TRACE(testing::Message() << n << " channels at " << fp);
        real chi2 = 0.0f;
        int4 nout = 0;
        FOLDER(FView1<const real>(raw.r.data(), n), fp, n, folded, h1, h2, chi2, nout);
        ASSERT_EQ(nout, n / 2);
        ASSERT_EQ(l.v.size(), std::size_t(3 + nout));
        for (int k = 1; k <= nout; ++k)
            ASSERT_NEAR(folded(k), l.v[std::size_t(k + 2)], 2e-7 * 2e5) << k;
        EXPECT_NEAR(chi2, l.v[2], 1e-3 * l.v[2] + 0.05);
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

constexpr const char* kExchangeQ = "Interchange 1st & 2nd halves of spectrum? (~Y~/~N~) ?";
constexpr const char* kPrevCalQ = "Use previous calibration (~Y~/~N~) ?";
constexpr const char* kBaselineQ = "Remove linear or parabolic baseline (~Y~/~N~) ?";

TEST_F(Fold, FoldChoicesGiveTheirCodesAndCounts) {
    struct C {
        int choice;
        real fp;
        int nout;
        int first;  // raw channel of out(1)
    } cases[] = {{3, -1.0f, 256, 1}, {4, -2.0f, 256, 257}, {6, -6.0f, 512, 1}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.choice);
        clearMessages();
        pressAll(preptest::foldKeys(c.choice));
        Spec s;
        real fp = 0.0f, zero = 7.0f, step = 8.0f;
        int4 nout = 0, st = 1;
        runToEnd([&] {
            FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
        });
        EXPECT_EQ(st, 0);
        EXPECT_EQ(fp, c.fp);
        EXPECT_EQ(nout, c.nout);
        EXPECT_EQ(s.out(1), real(c.first));
        EXPECT_EQ(s.out(nout), real(c.first + nout - 1));
        EXPECT_EQ(zero, 7.0f);
        EXPECT_EQ(step, 8.0f);
        EXPECT_EQ(SWITCH.XSCALE, 2);
        EXPECT_TRUE(SWITCH.NNEGAREAS);
        // The three questions, each answered no, and the message row left blank.
        EXPECT_EQ(messages(), (std::vector<std::string>{kExchangeQ, kPrevCalQ, kBaselineQ}));
        EXPECT_EQ(trimmed(row(1)), "");
    }
}

// First and Second Half of an odd count keep n / 2 channels from the start
// or from channel n / 2 + 1; the warning names the channel left out, the
// last one, for odd counts from 3 to 2047 (the ends and drawn ones).
TEST_F(Fold, HalvesOfAnOddCountNameTheLastChannelLeftOut) {
    std::vector<int> counts = {3, 5, 7, 511, 1023, 2047};
    std::mt19937 rng(7103);
    std::uniform_int_distribution<int> odd(1, 1023);
    for (int k = 0; k < 10; ++k) counts.push_back(2 * odd(rng) + 1);
    for (const int n : counts) {
        for (const int choice : {3, 4}) {
            SCOPED_TRACE("n " + std::to_string(n) + " choice " + std::to_string(choice));
            clearMessages();
            pressAll(preptest::foldKeys(choice));
            Spec s;
            s.n = n;
            real fp = 0.0f, zero = 0.0f, step = 0.0f;
            int4 nout = 0, st = 1;
            runToEnd([&] {
                FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
            });
            ASSERT_EQ(st, 0);
            ASSERT_EQ(nout, n / 2);
            const int first = choice == 3 ? 1 : n / 2 + 1;
            EXPECT_EQ(s.out(1), real(first));
            EXPECT_EQ(s.out(nout), real(first + nout - 1));
            // The halves are 1..n/2 and n/2+1..n-1: the last channel is in neither.
            const int left = n;
            EXPECT_EQ(errors(), std::vector<std::string>{
                                    "~Warning~:  Odd channel count " + std::to_string(n) +
                                    ": folded into " + std::to_string(n / 2) + "; channel " +
                                    std::to_string(left) + " left out."});
        }
    }
}

TEST_F(Fold, ManualFoldAsksAgainOutsideTheSpectrum) {
    std::vector<std::string> shown;  // the message row as each key is taken
    host().on_take = [&](const HostEvent& e) {
        if (e.kind == HostEvent::KeyDown) shown.push_back(row(1));
    };
    pressAll(preptest::foldKeys(1));
    pressAll({'2', '0', '0', '0', 13, '2', '5', '6', '.', '5', 13});
    Spec s;
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    runToEnd(
        [&] { FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st); });
    host().on_take = nullptr;
    EXPECT_EQ(st, 0);
    EXPECT_EQ(fp, 256.5f);
    EXPECT_EQ(nout, 256);
    EXPECT_EQ(s.out(1), 1.0f + 512.0f);
    EXPECT_EQ(errors(), std::vector<std::string>{"Folding point must lie within the spectrum."});
    // The first proposal, as the first digit is typed: a starting point of 0
    // becomes n / 2 exactly.
    ASSERT_GT(shown.size(), 4u);
    EXPECT_EQ(trimmed(shown[4]), "Folding point [channels] ? 256");
    // Asked again after the error.
    EXPECT_EQ(countOf("Folding point [channels] ? "), 2);
}

TEST_F(Fold, ExchangeOfHalvesAndEscape) {
    // Y exchanges the halves and asks again; N goes on.
    pressAll({'y', 'N', 'n', 'n'});
    pressAll({129, 129, 129, 129, 129, 13});  // No Fold
    Spec s;
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    runToEnd(
        [&] { FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st); });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(s.out(1), 257.0f);
    EXPECT_EQ(s.out(257), 1.0f);
    EXPECT_EQ(countOf(kExchangeQ), 2);

    // Esc at any question or in the window: -999, switches restored.
    for (int escAt = 0; escAt <= 3; ++escAt) {
        SCOPED_TRACE(escAt);
        for (int i = 0; i < escAt; ++i) pressCode('n');
        pressCode(27);
        Spec t;
        runToEnd([&] {
            FALT("x", t.n, FView1<real>(t.raw.data(), t.n), nout, t.out, fp, zero, step, st);
        });
        EXPECT_EQ(st, -999);
        EXPECT_EQ(SWITCH.XSCALE, 2);
        EXPECT_TRUE(SWITCH.NNEGAREAS);
    }
}

// "Iron Cal" chosen and the calibration left at its first question: back to
// the window, where Auto Fold is taken.
TEST_F(Fold, StartingPointZeroBecomesHalfTheCount) {
    pressAll(preptest::foldKeys(5));
    pressAll({27});       // the calibration's first question
    pressAll({129, 13});  // the window again: Auto Fold
    Spec s;
    for (int i = 1; i <= 512; ++i) s.raw(i) = 1000.0f;
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    runToEnd(
        [&] { FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st); });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(countOf("Use these lines for fitting the first half (~Y~/~N~) ?"), 1);
    for (int i = 1; i <= 512; ++i) ASSERT_EQ(s.raw(i), 1000.0f) << i;  // sign restored
    EXPECT_EQ(zero, 0.0f);
    EXPECT_EQ(step, 0.0f);
    // A flat spectrum: every trial ties and the later one wins, so the search
    // runs to the ends of its scans: 256 + 2.5 + 0.5 in each pass.
    EXPECT_NEAR(fp, 256.0f + 6.0f, 1e-4f);
}

// Line positions and shape of the iron sextet of the calibration spectrum:
// two halves of 256 channels, lines mirrored about the folding point.
constexpr real kC1 = 128.37f, kC2 = 384.81f, kFeStep = 0.0613f;
real feLine(int line) {  // 1..12
    return line <= 6 ? kC1 + feVel(line) / kFeStep : kC2 - feVel(line) / kFeStep;
}
void ironSpectrum(Spec& s) {
    for (int k = 1; k <= s.n; ++k) {
        real c = 100000.0f;
        for (int l = 1; l <= 12; ++l) {
            const real d = (real(k) - feLine(l)) / 0.7f;
            const int m = l <= 6 ? l : 13 - l;
            const real depth = m == 3 || m == 4 ? 1.0f : m == 2 || m == 5 ? 2.0f : 3.0f;
            c -= 1500.0f * depth / (1.0f + d * d);
        }
        s.raw(k) = c;
    }
}

// The iron calibration of the two halves, run for real: lines accepted as
// found, no mask, the fit, the residual plots, the scale name "FE", the
// result window.  The spectrum is folded at the calibration's folding point
// and the calibration's values are handed back.
TEST_F(Fold, IronCalibrationSetsTheScale) {
    namespace fs = std::filesystem;
    const fs::path data(std::string(trimRight(CFGPTH.DATADIR.view())));
    fs::create_directories(data);
    fs::copy_file(preptest::sourceDir() + "/data/femetl6.spi", data / "femetl6.spi");
    SWITCH.HAVEPAR = false;  // no question about saving parameters
    pressAll(preptest::foldKeys(5));
    pressAll({'y', 'n'});                               // first half: these lines, no mask; its fit
    pressLater(100000, {'y', 'n'});                     // second half, after the first fit; its fit
    pressLater(200000, {' ', ' ', 'f', 'e', 13, ' '});  // residual plots, scale, result
    Spec s;
    ironSpectrum(s);
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    runToEnd([&] {
        FALT("/runs/fe.b", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
    });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(nout, 256);
    // Both halves of all 512 channels went through the calibration: the
    // table it leaves holds the second half, channel k at raw k + 256.
    EXPECT_EQ(FITTAB.TIHDR(1, 1), 256);
    EXPECT_EQ(FITTAB.TRHDR(6, 1), real(1 - 257));
    EXPECT_EQ(FITTAB.TCOMM(1, 1).trimmed(), "Fit to determine calibration for second half");
    // The scale of the sextet: the lines as marked (whole channels) give it
    // within these bounds, the fitted lines far closer.
    EXPECT_NEAR(step, kFeStep, 2e-4f);
    EXPECT_NEAR(fp, (kC1 + kC2) / 2, 0.1f);
    EXPECT_NEAR(zero, real(512 + 1) / 2 + kC1 - (kC1 + kC2) / 2, 0.1f);
    // The values handed back are the calibration logged.
    std::ifstream log(dataFile("cal.log"));
    std::string h;
    ASSERT_TRUE(std::getline(log, h));
    char want[64];
    std::snprintf(want, sizeof want, "%-12.12s %-2.2s %6.2f %7.5f %6.2f", "fe.b", "FE", zero, step,
                  fp);
    ASSERT_GE(h.size(), 7u);
    EXPECT_EQ(h.substr(7), want);
    // Folded at that point: the fold of the resampled spectrum.
    Arr1<real, 1024> ref;
    real chi2 = 0.0f;
    int4 no = 0;
    FOLDER(FView1<const real>(s.raw.data(), s.n), fp, s.n, ref, h1, h2, chi2, no);
    ASSERT_EQ(no, 256);
    for (int k = 1; k <= 256; ++k) ASSERT_EQ(s.out(k), ref(k)) << k;
    EXPECT_EQ(SWITCH.XSCALE, 2);
    EXPECT_TRUE(SWITCH.NNEGAREAS);
}

// Y to the earlier calibration (chosen from the log's menu), N to the
// baseline, Y to the scale correction: the correction from the chosen
// calibration's six lines a half, folded at its point without the window.
TEST_F(Fold, EarlierCalibrationAndScaleCorrection) {
    namespace fs = std::filesystem;
    fs::create_directories(std::string(trimRight(CFGPTH.DATADIR.view())));
    // Lines off a straight scale, exact in the log's three decimals.
    const real pos[12] = {40.125f,  76.5f,   113.0f, 141.25f, 178.375f, 215.5f,
                          297.625f, 334.75f, 371.0f, 399.25f, 436.5f,   473.875f};
    CalRecord c;
    c.year = 26;
    c.month = 5;
    c.day = 1;
    c.name = "fe.b";
    c.scale = "FE";
    c.fp = 256.5f;
    c.zero = 100.0f;
    c.step = 0.05f;
    for (int i = 1; i <= 12; ++i) c.lines(i) = pos[i - 1];
    {
        std::ofstream log(dataFile("cal.log"));
        log << calHeaderRecord(c) << "\n"
            << calLineRecord(c, 1) << "\n"
            << calLineRecord(c, 2) << "\n";
    }
    pressAll({'n', 'y', 13, 'n', 'y'});
    Spec s;
    real fp = 0.0f, zero = 0.0f, step = 0.0f;
    int4 nout = 0, st = 1;
    runToEnd(
        [&] { FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st); });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(nout, 256);
    // What the correction gives from the chosen calibration with six lines
    // a half (four would give another scale).
    auto corrected = [&](int nl, Spec& t, real& f, real& z, real& d) {
        f = c.fp;
        z = c.zero;
        d = c.step;
        NLAPP(2, t.n, FView1<real>(t.raw.data(), t.n), nl, FView1<const real>(c.lines.data(), 12),
              f, z, d, false);
    };
    Spec six, four;
    real f6, z6, d6, f4, z4, d4;
    corrected(6, six, f6, z6, d6);
    corrected(4, four, f4, z4, d4);
    ASSERT_TRUE(d6 != d4 || z6 != z4);
    EXPECT_EQ(fp, f6);
    EXPECT_EQ(zero, z6);
    EXPECT_EQ(step, d6);
    EXPECT_GT(step, 0.0f);
    for (int i = 1; i <= 512; ++i) ASSERT_EQ(s.raw(i), six.raw(i)) << i;
    Arr1<real, 1024> ref;
    real chi2 = 0.0f;
    int4 no = 0;
    FOLDER(FView1<const real>(six.raw.data(), six.n), f6, six.n, ref, h1, h2, chi2, no);
    for (int k = 1; k <= 256; ++k) ASSERT_EQ(s.out(k), ref(k)) << k;
    // No fold window: the keys above were all the dialogue took.
    EXPECT_EQ(messages(), (std::vector<std::string>{kExchangeQ, kPrevCalQ, kBaselineQ,
                                                    "Apply correction for nonlinear scale "
                                                    "(~Y~/~N~) ?"}));
}

// One iron-foil sweep recorded with 2k and 2k + 1 raw channels (an
// instrument that writes 1023, the same cut to 1022, the full 1024; and
// 511/512): the earlier calibration of its own lines, the scale correction
// and the fold.  Every folded channel gets the velocity of the raw channels
// it sums, 2k and 2k + 1 give the same scale, the odd count says which
// channel it left out, and the foil's isomer shift, fitted independently on
// the program's velocities, is 0 within its error.
TEST_F(Fold, OddChannelCountsKeepTheVelocityScale) {
    namespace fs = std::filesystem;
    fs::create_directories(std::string(trimRight(CFGPTH.DATADIR.view())));
    struct Sweep {
        real fp0, c1, s;  // folding point, zero of the first ramp, mm/s per raw channel
    };
    const Sweep big{511.8f, 256.3f, 0.039f}, small{255.8f, 128.2f, 0.078f};
    struct C {
        int n;
        Sweep sw;
    } cases[] = {{1022, big}, {1023, big}, {1024, big}, {511, small}, {512, small}};
    std::map<int, std::vector<real>> scales;  // velocities of the folded channels
    for (const C& c : cases) {
        SCOPED_TRACE(c.n);
        const real c2 = 2.0f * c.sw.fp0 - c.sw.c1;
        auto vel = [&](double x) {  // true velocity of raw position x
            return x <= c.sw.fp0 ? c.sw.s * (x - c.sw.c1) : -c.sw.s * (x - c2);
        };
        Spec sp;
        sp.n = c.n;
        for (int x = 1; x <= c.n; ++x) {
            const double v = vel(x);
            double y = 100000.0;
            for (int l = 1; l <= 6; ++l) {
                const double d = (v - feVel(l)) / 0.125;
                const double depth = l == 3 || l == 4 ? 0.04 : l == 2 || l == 5 ? 0.08 : 0.12;
                y -= 100000.0 * depth / (1.0 + d * d);
            }
            sp.raw(x) = real(y);
        }
        // The log holds the foil's own lines (to its three decimals).
        CalRecord cal;
        cal.year = 26;
        cal.month = 5;
        cal.day = 1;
        cal.name = "fe.b";
        cal.scale = "FE";
        cal.fp = c.sw.fp0;
        cal.zero = 1.0f;
        cal.step = c.sw.s;
        for (int l = 1; l <= 6; ++l) {
            cal.lines(l) = std::round((c.sw.c1 + feVel(l) / c.sw.s) * 1000.0f) / 1000.0f;
            cal.lines(6 + l) = std::round((c2 - feVel(6 + l) / c.sw.s) * 1000.0f) / 1000.0f;
        }
        {
            std::ofstream log(dataFile("cal.log"));
            log << calHeaderRecord(cal) << "\n"
                << calLineRecord(cal, 1) << "\n"
                << calLineRecord(cal, 2) << "\n";
        }
        clearMessages();
        pressAll({'n', 'y', 13, 'n', 'y'});
        real fp = 0.0f, zero = 0.0f, step = 0.0f;
        int4 nout = 0, st = 1;
        runToEnd([&] {
            FALT("fe.b", sp.n, FView1<real>(sp.raw.data(), sp.n), nout, sp.out, fp, zero, step,
                 st);
        });
        ASSERT_EQ(st, 0);
        ASSERT_EQ(nout, c.n / 2);
        EXPECT_NEAR(fp, c.sw.fp0, 1e-3f);
        EXPECT_NEAR(step, c.sw.s, 1e-5f);
        // Folded channel k sums the raw positions fp -/+ (nout - k + 0.5).
        std::vector<real>& v = scales[c.n];
        for (int k = 1; k <= nout; ++k) {
            v.push_back((real(k) - zero) * step);  // as the entry's velocity column is made
            ASSERT_NEAR(v.back(), vel(double(fp) - nout + k - 0.5), 5e-4) << k;
        }
        // The odd count says what became of its last channel.
        if (c.n % 2 == 1)
            EXPECT_EQ(errors(), std::vector<std::string>{
                                    "~Warning~:  Odd channel count " + std::to_string(c.n) +
                                    ": folded into " + std::to_string(c.n / 2) + "; channel " +
                                    std::to_string(c.n) + " left out."});
        else
            EXPECT_EQ(errors(), std::vector<std::string>{});
        // The isomer shift of the foil on these velocities.
        preptest::Scratch scr;
        {
            std::ofstream f(scr.file("fe.txt"));
            f.precision(9);
            for (int k = 1; k <= nout; ++k) f << v[std::size_t(k - 1)] << " " << sp.out(k) << "\n";
        }
        ASSERT_TRUE(preptest::runPython("iron_shift_ref.py",
                                        shq(scr.file("fe.txt")) + " " + shq(scr.file("is.txt"))));
        std::ifstream r(scr.file("is.txt"));
        double shift = 1.0, err = 0.0;
        ASSERT_TRUE(r >> shift >> err);
        EXPECT_GT(err, 0.0);
        EXPECT_LE(std::fabs(shift), 2.0 * err) << "shift " << shift << " +- " << err;
    }
    // 2k and 2k + 1 raw channels: one scale, channel for channel; 2k + 2
    // has one channel more, at the start of the same scale.
    EXPECT_EQ(scales[1022], scales[1023]);
    EXPECT_EQ(scales[511].size(), scales[512].size() - 1);
    for (std::size_t k = 0; k < scales[1022].size(); ++k)
        ASSERT_NEAR(scales[1022][k], scales[1024][k + 1], 2e-4f) << k;
    for (std::size_t k = 0; k < scales[511].size(); ++k)
        ASSERT_NEAR(scales[511][k], scales[512][k + 1], 2e-4f) << k;
}

// "Use previous calibration" with a log that cannot be read: the log is
// named with what is wrong, nothing is waited on (a FIFO) or read without
// end (a link to a device, a file no log grows to), and the spectrum stays
// as it was.  A log without a complete calibration says so and asks again.
TEST_F(Fold, CalibrationLogThatCannotBeReadIsNamed) {
    namespace fs = std::filesystem;
    fs::create_directories(std::string(trimRight(CFGPTH.DATADIR.view())));
    const std::string log = dataFile("cal.log");
    struct C {
        const char* what;
        std::function<void()> make;
        std::vector<int> keys;
        int status;
    } cases[] = {
        {"not found", [] {}, {'n', 'y'}, Io::kOpenFail},
        {"not a regular file", [&] { fs::create_directory(log); }, {'n', 'y'}, Io::kOpenFail},
        {"not a regular file", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }, {'n', 'y'},
         Io::kOpenFail},
        {"not a regular file", [&] { fs::create_symlink("/dev/zero", log); }, {'n', 'y'},
         Io::kOpenFail},
        {"larger than 16 MB",
         [&] {
             std::ofstream(log) << "x";
             fs::resize_file(log, (16u << 20) + 1);
         },
         {'n', 'y'}, Io::kOpenFail},
        // no complete calibration: said, then the question again (N), the
        // baseline question (N) and the fold window (Esc)
        {"it holds no complete calibration", [&] { std::ofstream(log) << ""; },
         {'n', 'y', 'n', 'n', 27}, -999},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(log, ec);
        c.make();
        clearMessages();
        pressAll(c.keys);
        Spec s;
        real fp = 0.0f, zero = 7.0f, step = 8.0f;
        int4 nout = 0, st = 1;
        runToEnd([&] {
            FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st);
        });
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(errors(), std::vector<std::string>{"~Error~:  Calibration log not read (" +
                                                     std::string(c.what) + "): " + log});
        for (int i = 1; i <= s.n; ++i) ASSERT_EQ(s.raw(i), real(i));
        EXPECT_EQ(zero, 7.0f);
        EXPECT_EQ(step, 8.0f);
        EXPECT_EQ(SWITCH.XSCALE, 2);
    }
    // A calibration logged to a FIFO: said, not waited on; the history is
    // written.
    std::error_code ec;
    fs::remove_all(log, ec);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    clearMessages();
    Arr1<real, 12> lines;
    for (int i = 1; i <= 12; ++i) lines(i) = real(10 * i);
    int4 st = 1;
    runToEnd([&] { WRTCAL("fe.b", 256.5f, 128.0f, 0.05f, FView1<const real>(lines), st); });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "ERROR:  Cannot open calibration file ~CAL.LOG~ (not a regular file)!"});
    EXPECT_TRUE(fs::is_fifo(log));
    EXPECT_GT(fs::file_size(dataFile("cal.hst")), 0u);
    fs::remove(log, ec);
}

TEST_F(Fold, SawtoothKeepsTheRampAndCode) {
    pressAll(preptest::keepSawtoothKeys());
    Spec s;
    real fp = 5.0f, zero = 1.0f, step = 2.0f;
    int4 n = 300, st = 1;
    runToEnd([&] { FIXSAWTH("x", FView1<real>(s.raw.data(), n), s.out, n, fp, zero, step, st); });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 300);
    EXPECT_EQ(fp, -3.0f);
    EXPECT_EQ(s.out(300), 300.0f);
    EXPECT_EQ(s.out(301), -1.0f);
    // Esc still hands the spectrum over with the code.
    pressCode(27);
    Spec t;
    fp = 5.0f;
    runToEnd([&] { FIXSAWTH("x", FView1<real>(t.raw.data(), n), t.out, n, fp, zero, step, st); });
    EXPECT_EQ(st, -999);
    EXPECT_EQ(fp, -3.0f);
    EXPECT_EQ(t.out(1), 1.0f);
}

// The folding dialogue's baseline step takes the spectrum in two parts, one
// line for each half (the two ramps of the drive), each mask editor left at
// once; after the subtraction every channel holds the first channel's value.
// Kept whole (the last row of the fold window), the result shows each half
// levelled, which one line over both halves cannot do.
TEST_F(Fold, FoldBaselineStepRemovesALineFromEachHalf) {
    const std::string masked = "Masked points will be ignored when fitting baseline.";
    std::vector<int> keys{'n', 'n', 'y', 'l', 27, ' ', 'l', 27, ' ', 'y'};
    for (int i = 1; i < 6; ++i) keys.push_back(129);
    keys.push_back(13);
    clearMessages();
    pressAll(keys);
    Spec s;
    for (int i = 1; i <= s.n; ++i) {
        const real t = real((i - 1) % 256 + 1) - 128.5f;
        s.raw(i) = i <= 256 ? 1000.0f + 2.0f * t : 3000.0f - 1.0f * t;
    }
    const real first = s.raw(1);
    real fp = 0.0f, zero = 7.0f, step = 8.0f;
    int4 nout = 0, st = 1;
    runToEnd([&] { FALT("x", s.n, FView1<real>(s.raw.data(), s.n), nout, s.out, fp, zero, step, st); });
    EXPECT_EQ(st, 0);
    ASSERT_EQ(nout, 512);
    EXPECT_EQ(countOf(masked), 2);  // one mask editor for each half
    for (int i = 1; i <= nout; ++i) ASSERT_NEAR(s.out(i), first, 0.05f) << i;
}

// The single-ramp dialogue's baseline step: the spectrum in one part (one
// mask editor), the fitted line subtracted so that every channel keeps the
// first channel's value, then the iron question; N, no baseline, leaves the
// ramp; Esc instead of going on asks the baseline question again.
TEST_F(Fold, SawtoothBaselineStepRemovesOneLineOverTheWholeRamp) {
    const std::string masked = "Masked points will be ignored when fitting baseline.";
    const std::string ironQ = "Is this an Iron calibration spectrum? (~Y~/~N~) ?";
    // No previous calibration; Y: baseline, L(inear), the mask editor left,
    // a key to go on, Y subtracts; N: not an iron spectrum.
    clearMessages();
    pressAll({'N', 'y', 'l', 27, ' ', 'y', 'N'});
    Spec s;
    for (int i = 1; i <= 300; ++i) s.raw(i) = 500.0f + 3.0f * real(i);
    real fp = 5.0f, zero = 1.0f, step = 2.0f;
    int4 n = 300, st = 1;
    runToEnd([&] { FIXSAWTH("x", FView1<real>(s.raw.data(), n), s.out, n, fp, zero, step, st); });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 300);
    EXPECT_EQ(fp, -3.0f);
    for (int i = 1; i <= 300; ++i) ASSERT_NEAR(s.out(i), 503.0f, 0.05f) << i;
    EXPECT_EQ(s.out(301), -1.0f);
    EXPECT_EQ(countOf(masked), 1);  // one part
    EXPECT_EQ(countOf(ironQ), 1);
    EXPECT_EQ(messages().front(), kPrevCalQ);
    EXPECT_EQ(countOf(kBaselineQ), 1);

    // N to the baseline: the ramp as read.
    clearMessages();
    pressAll({'N', 'N', 'N'});
    Spec t;
    for (int i = 1; i <= 300; ++i) t.raw(i) = 500.0f + 3.0f * real(i);
    runToEnd([&] { FIXSAWTH("x", FView1<real>(t.raw.data(), n), t.out, n, fp, zero, step, st); });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(t.out(300), 1400.0f);
    EXPECT_EQ(countOf(masked), 0);

    // Esc instead of going on after the mask editor: the ramp kept and the
    // baseline question asked again; N, then not iron.
    clearMessages();
    pressAll({'N', 'y', 'l', 27, 27, 'n', 'N'});
    Spec u;
    for (int i = 1; i <= 300; ++i) u.raw(i) = 500.0f + 3.0f * real(i);
    runToEnd([&] { FIXSAWTH("x", FView1<real>(u.raw.data(), n), u.out, n, fp, zero, step, st); });
    EXPECT_EQ(st, 0);
    EXPECT_EQ(u.out(300), 1400.0f);
    EXPECT_EQ(countOf(kBaselineQ), 2);
    EXPECT_EQ(countOf(ironQ), 1);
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
    // First half: another key is read again, L; in the mask editor point 10
    // picked twice (a range of one point), then Esc; a key to go on.
    pressAll({'x', 'L', 130, 130, 130, 130, 130, 130, 130, 130, 130, 13, 13, 27, ' '});
    // Second half: l, nothing masked, a key to go on; Y subtracts.
    pressAll({'l', 27, ' ', 'y'});
    const real y1 = y(1);
    int4 st = 1;
    runToEnd([&] {
        FIXBL("x", 2, n, FView1<real>(y.data(), n), FView1<real>(sig.data(), n),
              FView1<real>(x.data(), n), st);
    });
    EXPECT_EQ(st, 0);
    // The mask editor was opened on each half.
    const std::string masked = "Masked points will be ignored when fitting baseline.";
    const std::string firstPoint = "~ENTER~: first point, ~ESC~ exits. Cursor at: ";
    EXPECT_EQ(countOf(masked), 2);
    for (std::size_t i = 0; i + 1 < messages().size(); ++i)
        if (messages()[i] == masked) {
            EXPECT_EQ(messages()[i + 1], firstPoint) << i;
        }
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
    // P, the mask editor left, a key to go on, N: not subtracted; Esc at the
    // baseline question; L, the mask editor left, Esc instead of going on.
    struct C {
        std::vector<int> keys;
        int status;
    } cases[] = {{{'p', 27, ' ', 'n'}, 0}, {{27}, -999}, {{'l', 27, 27}, -999}};
    for (const C& c : cases) {
        pressAll(c.keys);
        int4 st = 1;
        runToEnd([&] {
            FIXBL("x", 1, n, FView1<real>(y.data(), n), FView1<real>(sig.data(), n),
                  FView1<real>(x.data(), n), st);
        });
        EXPECT_EQ(st, c.status);
        for (int i = 1; i <= n; ++i) ASSERT_EQ(y(i), orig(i));
    }
    // A part with every channel masked (the range from the first point to
    // the last, reached by Left from the first) gets no baseline: the
    // spectrum stays.
    pressAll({'l', 13, 131, 13, 27, ' ', 'y'});
    int4 st = 1;
    runToEnd([&] {
        FIXBL("x", 1, n, FView1<real>(y.data(), n), FView1<real>(sig.data(), n),
              FView1<real>(x.data(), n), st);
    });
    EXPECT_EQ(st, 0);
    for (int i = 1; i <= n; ++i) ASSERT_EQ(y(i), orig(i));
}

// ---------------------------------------------------------------------------
// Window, marking and picking rules, and the mask editor and the picker on
// the screen.

class FoldRules : public ShellKeys {
protected:
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        SWITCH.MOUSE = false;
    }
};

TEST_F(FoldRules, FoldWindowKeys) {
    struct C {
        int cur, key, next;
    } cases[] = {{1, 129, 2}, {6, 129, 6}, {1, 128, 1}, {4, 128, 3},
                 {3, 13, -1}, {3, 27, -1}, {3, 'x', 3}, {3, 130, 3}};
    for (const C& c : cases) EXPECT_EQ(foldopKey(c.cur, c.key), c.next) << c.cur << " " << c.key;
}

TEST_F(FoldRules, PickerKeysWrapAround) {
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

TEST_F(FoldRules, MarkedRangeEitherWay) {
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

TEST_F(FoldRules, MarkEditsTheMaskByPicks) {
    // Points 3 and 6 bracket a range in ADD mode; then C, and point 5 picked
    // twice in CLEAR mode; Esc leaves.
    press({130, 130, 13, 130, 130, 130, 13, int('c'), 131, 13, 13, 27});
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
    EXPECT_FALSE(runDry([&] { MARK(y, sig, x, rh, ih, mask, "x", "c"); }));
    EXPECT_EQ(unreadKeys(host()), 0);
    const bool want[10] = {true, true, false, false, true, false, true, true, true, true};
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(mask(i), want[i - 1]) << i;
    EXPECT_EQ(trimmed(row(1)), "");
}

// The picked points' arrows sit where the plot draws the points (counts in
// millions over channels here), are taken away again, and the range goes
// back to velocities.
TEST_F(FoldRules, MarkArrowsSitOnThePlottedPoints) {
    ZStateReset();
    resetAll();
    clearMessages();
    startScreens(true);
    SWITCH.MOUSE = false;
    Arr1<real, 10> y, sig, x, rh;
    Arr1<int4, 10> ih;
    Arr1<bool, 10> mask;
    Arr1<FText<72>, 6> comm;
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
    // The frame the mask editor draws into, as the baseline removal draws it.
    SHODAT(true, 10, x, y, sig, ih, rh, mask, 1.0f, false, 0, "x", comm, false);
    // The framebuffer as each key is taken (while the picker waits for it).
    std::vector<std::vector<std::uint32_t>> frames;
    host().on_take = [&](const HostEvent& e) {
        if (e.kind == HostEvent::KeyDown) frames.push_back(host().framebuffer().px);
    };
    // Points 3 and 6 bracket a range; then point 6 picked as the first of
    // another range, which Esc leaves.
    press({130, 130, 13, 130, 130, 130, 13, 13, 27});
    EXPECT_FALSE(runDry([&] { MARK(y, sig, x, rh, ih, mask, "x", "c"); }));
    host().on_take = nullptr;
    ASSERT_EQ(frames.size(), 9u);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(mask(i), i < 3 || i > 6) << i;

    std::vector<std::uint32_t>& fb = host().framebuffer().px;
    const int w = host().framebuffer().width;
    // The pixels an arrow at point `at` changes: drawn on the final frame in
    // exclusive-or and taken away again.
    auto arrowPixels = [&](int at) {
        const std::vector<std::uint32_t> before = fb;
        ARROW(real(at), (2.0e6f - 0.03f * real(at) * 1.0e5f) / 1.0e6f, 0.0f);
        std::vector<std::size_t> px;
        for (std::size_t i = 0; i < fb.size(); ++i)
            if (fb[i] != before[i]) px.push_back(i);
        ARROW(real(at), (2.0e6f - 0.03f * real(at) * 1.0e5f) / 1.0e6f, 0.0f);
        EXPECT_EQ(fb, before);
        return px;
    };
    // Frames a and b differ, around the arrow, by exactly the arrow's pixels.
    auto expectArrowBetween = [&](int at, std::size_t a, std::size_t b) {
        SCOPED_TRACE("arrow at point " + std::to_string(at));
        const std::vector<std::size_t> arrow = arrowPixels(at);
        ASSERT_GT(arrow.size(), 10u);
        int x0 = w, x1 = 0, y0 = 1 << 30, y1 = 0;
        std::vector<bool> isArrow(fb.size(), false);
        for (std::size_t i : arrow) {
            isArrow[i] = true;
            x0 = std::min(x0, int(i % std::size_t(w)));
            x1 = std::max(x1, int(i % std::size_t(w)));
            y0 = std::min(y0, int(i / std::size_t(w)));
            y1 = std::max(y1, int(i / std::size_t(w)));
        }
        int wrong = 0;
        for (int py = y0 - 4; py <= y1 + 4; ++py)
            for (int px = x0 - 4; px <= x1 + 4; ++px) {
                const std::size_t i = std::size_t(py) * std::size_t(w) + std::size_t(px);
                if ((frames[a][i] != frames[b][i]) != isArrow[i]) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    };
    // First point 3 picked (key 3 taken before, key 4 after the arrow).
    expectArrowBetween(3, 2, 3);
    // Point 6 picked as the first of the next range.
    expectArrowBetween(6, 7, 8);
    // Each arrow is taken away again: its head (the pixels beside its
    // shaft, which the picker's marker shares) shows again what it showed
    // before the arrow was drawn.  Arrows 3 and 6 after their range (key 8
    // taken), arrow 6 after Esc (the final frame).
    auto expectArrowGone = [&](int at, const std::vector<std::uint32_t>& before,
                               const std::vector<std::uint32_t>& after) {
        SCOPED_TRACE("arrow at point " + std::to_string(at) + " taken away");
        const std::vector<std::size_t> arrow = arrowPixels(at);
        std::size_t tip = arrow.front();
        for (std::size_t i : arrow)
            if (i / std::size_t(w) > tip / std::size_t(w)) tip = i;
        int head = 0, left = 0;
        for (std::size_t i : arrow) {
            if (i % std::size_t(w) == tip % std::size_t(w)) continue;
            ++head;
            if (after[i] != before[i]) ++left;
        }
        EXPECT_GT(head, 10);
        EXPECT_EQ(left, 0);
    };
    expectArrowGone(3, frames[2], frames[7]);
    expectArrowGone(6, frames[6], frames[7]);
    const std::vector<std::uint32_t> last = fb;  // the final frame, a copy of its own
    expectArrowGone(6, frames[7], last);
    SWITCH.XSCALE = 0;
    SWITCH.YSCALE = 0;
}

TEST_F(FoldRules, PickerWithTheLocator) {
    ZStateReset();
    resetAll();
    clearMessages();
    startScreens(true);
    SWITCH.MOUSE = true;
    Arr1<real, 5> xp, yp, sp;
    for (int i = 1; i <= 5; ++i) {
        xp(i) = real(10 * i);
        yp(i) = real(i);
        sp(i) = 0.0f;
    }
    // About one unit a pixel; the locator moved by the cursor keys, one
    // pixel a key, from the point the picker starts on (4: x 40).
    ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
    ZGrUserUnits(0.0f, 0.0f, 600.0f, 400.0f);
    ZGrLocatorDevice("K");
    struct C {
        int lefts;     // Left keys
        bool toRight;  // Ctrl+Right: the right edge
        bool esc;      // Esc instead of Enter
        int ipt, key;
    } cases[] = {{37, false, false, 1, 13},
                 {5, false, false, 3, 13},
                 {0, true, false, 5, 13},
                 {5, false, true, 4, 27}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.lefts);
        for (int i = 0; i < c.lefts; ++i) pressCode(131);
        if (c.toRight) host().pressKey(VK::Right, 0, kModCtrl);
        pressCode(c.esc ? 27 : 13);
        int4 ipt = 4, key = 0;
        EXPECT_FALSE(runDry([&] {
            GETPNT(5, FView1<const real>(xp.data(), 5), FView1<const real>(yp.data(), 5),
                   FView1<const real>(sp.data(), 5), ipt, key);
        }));
        EXPECT_EQ(ipt, c.ipt);
        EXPECT_EQ(key, c.key);
    }
    ZGrLocatorDevice("");
    SWITCH.MOUSE = false;
}

}  // namespace
