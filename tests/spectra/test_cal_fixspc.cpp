// The iron calibration's dialog on the headless host: marked lines, the
// one-spectrum fit table, the fit through DOFIT(3), the scale, the log, and
// every way out with the switches and the spectrum as they were.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fitting/dofit.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "runtime/recio_status.h"
#include "spectra/anhook.h"
#include "spectra/fixspc.h"
#include "spectra/nlapp.h"
#include "spectra/selcal.h"
#include "tests/shell/shell_fixture.h"
#include "tests/spectra/spectest.h"

namespace {

constexpr int kN = 512;
constexpr real kC1 = 128.37f, kC2 = 384.81f, kStep = 0.0613f;

// True line positions of both halves.
real truePos(int line) {  // 1..12
    return line <= 6 ? kC1 + feVel(line) / kStep : kC2 - feVel(line) / kStep;
}

struct FitSeen {
    int calls = 0, mode = 0, ntab = 0, nch = 0;
    real zeroHdr = 0;
    std::string comment;
    Arr1<real, 6> start, startWidth;
    int kon = 0;
};
FitSeen gSeen;
int gFitStatus = 0;

// The fit: puts the true positions of the table's half into the sites.
void fakeDofit(int mode) {
    ++gSeen.calls;
    gSeen.mode = mode;
    gSeen.ntab = FITTAB.NTAB;
    gSeen.nch = FITTAB.TIHDR(1, 1);
    gSeen.zeroHdr = FITTAB.TRHDR(6, 1);
    gSeen.comment = std::string(trimRight(FITTAB.TCOMM(1, 1).view()));
    gSeen.kon = PARTAB.BASPAR.KON(1, 1);
    const int p = 1 - int(FITTAB.TRHDR(6, 1));
    for (int k = 1; k <= 6; ++k) {
        gSeen.start(k) = PARTAB.LOCPAR.VAL(1, k);
        gSeen.startWidth(k) = PARTAB.LOCPAR.VAL(2, k);
        PARTAB.LOCPAR.VAL(1, k) = truePos((p == 1 ? 0 : 6) + k);
    }
    FITSTA.FITSTA = gFitStatus;
}

class Fixspc : public ShellKeys {
protected:
    Arr1<real, 2048> y, orig;
    void SetUp() override {
        ShellKeys::SetUp();
        startScreens();
        namespace fs = std::filesystem;
        const fs::path data(std::string(trimRight(CFGPTH.DATADIR.view())));
        fs::create_directories(data);
        fs::copy_file(spectest::sourceDir() + "/data/femetl6.spi", data / "femetl6.spi");
        ANHOOK = AnalysisHooks{};
        ANHOOK.dofit = fakeDofit;
        gSeen = FitSeen{};
        gFitStatus = 0;
        build(0.7f, 100000.0f, 1500.0f, 0);
        SWITCH.XSCALE = 2;
        SWITCH.YSCALE = 1;
        SWITCH.CALMODE = false;
    }
    void TearDown() override {
        ANHOOK = AnalysisHooks{};
        ShellKeys::TearDown();
    }
    // Counts of a Lorentzian sextet of half width hw (channels) per half on a
    // flat baseline, line depths 3:2:1 times depth1; seed > 0 adds Poisson
    // noise (normal, sqrt of the counts).
    void build(real hw, real base, real depth1, unsigned seed) {
        std::mt19937 rng(seed);
        std::normal_distribution<double> gauss(0.0, 1.0);
        for (int k = 1; k <= kN; ++k) {
            real c = base;
            for (int l = 1; l <= 12; ++l) {
                const real d = (real(k) - truePos(l)) / hw;
                const int depthIdx = l <= 6 ? l : 13 - l;
                c -= depth1 *
                     real(depthIdx == 3 || depthIdx == 4   ? 1
                          : depthIdx == 2 || depthIdx == 5 ? 2
                                                           : 3) /
                     (1.0f + d * d);
            }
            if (seed > 0) c += real(std::sqrt(double(c)) * gauss(rng));
            y(k) = orig(k) = c;
        }
    }
    void run(int4& st, real& fp, real& zero, real& step) {
        st = 12345;
        runDry(
            [&] { FIXSPC("/runs/fe.b", 2, kN, FView1<real>(y.data(), kN), fp, zero, step, st); });
    }
    void expectRestored() {
        EXPECT_EQ(SWITCH.XSCALE, 2);
        EXPECT_EQ(SWITCH.YSCALE, 1);
        EXPECT_FALSE(SWITCH.CALMODE);
        EXPECT_FALSE(SWITCH.HAVETAB);
    }
};

}  // namespace

TEST_F(Fixspc, TwoHalvesGiveTheScaleAndTheLog) {
    // accept the automatic lines, no mask, for each half; two residual
    // plots; the scale name; the result window
    press({'y', 'n', 'y', 'n', ' ', ' ', 'f', 'e', 13, ' '});
    for (int k = 1; k <= kMaxSpec; ++k) SPCLST.INTAB(k) = true;
    int4 st;
    real fp = 0, zero = 0, step = 0;
    run(st, fp, zero, step);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(gSeen.calls, 2);
    EXPECT_EQ(gSeen.mode, 3);  // nothing shown, nothing added
    EXPECT_EQ(gSeen.ntab, 1);
    EXPECT_EQ(gSeen.nch, kN / 2);
    EXPECT_EQ(gSeen.zeroHdr, real(1 - (kN / 2 + 1)));  // second half: channel k at raw k + 256
    EXPECT_EQ(gSeen.comment, "Fit to determine calibration for second half");
    EXPECT_EQ(gSeen.kon, 101);
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(gSeen.start(k), truePos(6 + k), 0.51f) << k;
    EXPECT_NEAR(step, kStep, 1e-5f);
    EXPECT_NEAR(fp, (kC1 + kC2) / 2, 0.01f);
    EXPECT_NEAR(zero, real(kN + 1) / 2 + kC1 - (kC1 + kC2) / 2, 0.01f);
    expectRestored();
    for (int k = 1; k <= kMaxSpec; ++k) EXPECT_FALSE(SPCLST.INTAB(k));
    EXPECT_TRUE(SWITCH.HAVEPAR);
    // The name shown: the whole path where the field holds it, else the bare name.
    const std::string full = dataFile("femetl6.spi");
    EXPECT_TRUE(textEq(PARTAB.PARIN.view(),
                       int(full.size()) <= PARTAB.PARIN.length ? full : "femetl6.spi"));
    // counts come back with their own sign, resampled
    for (int k = 1; k <= kN; ++k) EXPECT_GT(y(k), 90000.0f) << k;
    std::ifstream log(dataFile("cal.log"));
    std::string h;
    std::getline(log, h);
    EXPECT_EQ(h.substr(7, 12), "fe.b        ");
    EXPECT_EQ(h.substr(20, 2), "FE");
}

// The start widths handed to the fit are the lines' own full widths at half
// depth, narrow or broad, on a baseline of a million counts or of a hundred
// thousand, with and without noise.
TEST_F(Fixspc, StartWidthsFollowTheLines) {
    struct Case {
        real hw, base, depth1;
        unsigned seed;
        real tol;  // relative
    } cases[] = {
        {0.7f, 100000.0f, 1500.0f, 0, 0.1f}, {2.5f, 1.0e6f, 10000.0f, 0, 0.1f},
        {6.0f, 1.0e6f, 10000.0f, 0, 0.1f},   {1.0f, 1.0e6f, 30000.0f, 7, 0.1f},
        {3.0f, 1.0e6f, 30000.0f, 7, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("half width " + std::to_string(c.hw) + " seed " + std::to_string(c.seed));
        build(c.hw, c.base, c.depth1, c.seed);
        gSeen = FitSeen{};
        SWITCH.HAVEPAR = false;  // no save question
        press({'y', 'n', 'y', 'n', ' ', ' ', 'f', 'e', 13, ' '});
        int4 st;
        real fp = 0, zero = 0, step = 0;
        run(st, fp, zero, step);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(gSeen.calls, 2);
        // The marks are whole channels: up to a channel off, and c.tol besides.
        for (int k = 1; k <= 6; ++k)
            EXPECT_NEAR(gSeen.startWidth(k), 2.0f * c.hw, 1.0f + c.tol * 2.0f * c.hw) << k;
        std::filesystem::remove(dataFile("cal.log"));
    }
}

TEST_F(Fixspc, EveryWayOutRestoresSwitchesAndSpectrum) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int fitStatus;
        bool removeParams;
        int4 status;
    };
    const Case cases[] = {
        {"Esc at the first question", {27}, 0, false, -999},
        {"Esc at the second half", {'y', 'n', 27}, 0, false, -999},
        {"fit aborted", {'y', 'n'}, 3, false, -1},
        {"fit failed", {'y', 'n'}, 4, false, -1},
        {"no parameter file", {'y'}, 0, true, Io::kOpenFail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 1; k <= kN; ++k) y(k) = orig(k);
        gFitStatus = c.fitStatus;
        SWITCH.HAVEPAR = false;  // no save question
        if (c.removeParams) std::filesystem::remove(dataFile("femetl6.spi"));
        for (int k : c.keys) pressCode(k);
        int4 st;
        real fp = -5, zero = -5, step = -5;
        run(st, fp, zero, step);
        EXPECT_EQ(st, c.status);
        expectRestored();
        for (int k = 1; k <= kN; ++k) ASSERT_EQ(y(k), orig(k)) << k;
        EXPECT_EQ(fp, -5.0f);
        EXPECT_FALSE(std::filesystem::exists(dataFile("cal.log")));
    }
}

TEST_F(Fixspc, SaveQuestionWhenParametersAreLoaded) {
    SWITCH.HAVEPAR = true;
    static int saved = 0;
    saved = 0;
    ANHOOK.files = [](int code) { saved = code; };
    press({'x', 'y', 27});  // another key is read again; yes saves; Esc in CALLIN
    int4 st;
    real fp, zero, step;
    run(st, fp, zero, step);
    EXPECT_EQ(saved, 7);
    EXPECT_EQ(st, -999);
    saved = 0;
    press({27});
    run(st, fp, zero, step);
    EXPECT_EQ(st, -999);
    EXPECT_EQ(saved, 0);
}

TEST_F(Fixspc, ResultWindowShowsThePairValues) {
    Arr1<real, 12> L;
    for (int l = 1; l <= 12; ++l) L(l) = truePos(l);
    EXPECT_TRUE(runDry([&] { SHOCBR(2, 6, FView1<const real>(L.data(), 12), 256.59f, kN); }));
    std::string all;
    for (int r = 1; r <= 25; ++r) all += row(r) + "\n";
    EXPECT_NE(all.find("Fe Metal Calibration:   Fold.Pt.= 256.59"), std::string::npos) << all;
    EXPECT_NE(all.find("Pair mm/s   Pave    dV"), std::string::npos) << all;
    EXPECT_NE(all.find("1-6 10.66"), std::string::npos) << all;
    // Avg row: ((c1 - c2) / 2) + 256.5 and the step
    char avg[64];
    std::snprintf(avg, sizeof avg, "Avg       %6.2f %7.5f", (kC1 - kC2) / 2 + 256.5, kStep);
    EXPECT_NE(all.find(avg), std::string::npos) << avg << "\n" << all;
}

// The keys of the next stage are queued only after each fit, since the fit
// reads waiting keys as a request for its menu.
HeadlessHost* gHost = nullptr;
int gFits = 0;

TEST_F(Fixspc, RealFitRefinesTheMarkedLines) {
    gHost = &host();
    gFits = 0;
    ANHOOK.dofit = [](int mode) {
        DOFIT(mode);
        ++gFits;
        auto keyCh = [](int vk, char c) { gHost->pressKey(vk, c); };
        if (gFits == 1) {
            gHost->typeText("yn");  // second half: accept, no mask
        } else {
            keyCh(VK::Space, ' ');  // the residual plots
            keyCh(VK::Space, ' ');
            gHost->typeText("fe");  // scale name
            gHost->pressKey(VK::Return, 13);
            keyCh(VK::Space, ' ');  // the result window
        }
    };
    press({'y', 'n'});
    int4 st;
    real fp = 0, zero = 0, step = 0;
    run(st, fp, zero, step);
    EXPECT_EQ(gFits, 2);
    EXPECT_EQ(st, 0);
    EXPECT_LT(FITSTA.FITSTA, 2);
    // End to end through the fit engine and the installed iron file: started
    // from the lines' own widths, the fit puts every line (second half)
    // within a tenth of a channel of the truth, and the scale follows.
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(PARTAB.LOCPAR.VAL(1, k), truePos(6 + k), 0.1f) << k;
    EXPECT_NEAR(step, kStep, 1e-5f);
    EXPECT_NEAR(fp, (kC1 + kC2) / 2, 0.05f);
    EXPECT_NEAR(zero, real(kN + 1) / 2 + kC1 - (kC1 + kC2) / 2, 0.05f);
    expectRestored();
}

// The fitted positions of both halves, recorded after each fit.
double gFitted[12];
int gFitCount = 0;

void recordingFit(int mode) {
    DOFIT(mode);
    for (int k = 1; k <= 6; ++k) gFitted[6 * gFitCount + k - 1] = double(PARTAB.LOCPAR.VAL(1, k));
    ++gFitCount;
    if (gFitCount == 1) {
        gHost->typeText("yn");
    } else {
        gHost->pressKey(VK::Space, ' ');
        gHost->pressKey(VK::Space, ' ');
        gHost->typeText("fe");
        gHost->pressKey(VK::Return, 13);
        gHost->pressKey(VK::Space, ' ');
    }
}

// Narrow, medium and broad lines on a million counts, through the fit engine:
// without noise every line within a tenth of a channel of the truth and the
// step within 1e-5 mm/s per channel; with noise the positions agree with an independent
// least-squares fit (scipy) of the same halves, and step, zero channel and
// folding point with numpy's straight-line fits of those positions.
TEST_F(Fixspc, RealFitOfNarrowMediumAndBroadLines) {
    struct Case {
        real hw;
        unsigned seed;
    } cases[] = {{0.7f, 0}, {2.5f, 0}, {6.0f, 0}, {1.0f, 11}, {4.0f, 11}};
    gHost = &host();
    for (const Case& c : cases) {
        SCOPED_TRACE("half width " + std::to_string(c.hw) + " seed " + std::to_string(c.seed));
        build(c.hw, 1.0e6f, 30000.0f, c.seed);
        SWITCH.HAVEPAR = false;  // no save question
        ANHOOK.dofit = recordingFit;
        gFitCount = 0;
        press({'y', 'n'});
        int4 st;
        real fp = 0, zero = 0, step = 0;
        run(st, fp, zero, step);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(gFitCount, 2);
        std::filesystem::remove(dataFile("cal.log"));
        if (c.seed == 0) {
            for (int l = 1; l <= 12; ++l) EXPECT_NEAR(gFitted[l - 1], truePos(l), 0.1) << l;
            EXPECT_NEAR(step, kStep, 1e-5f);
            EXPECT_NEAR(fp, (kC1 + kC2) / 2, 0.05f);
            continue;
        }
        // The reference fits the noisy counts of each half from the same marks.
        std::vector<double> ref;
        for (int half = 0; half < 2; ++half) {
            const int p = half * (kN / 2) + 1;
            {
                std::ofstream in(dir / "half.txt");
                in.precision(9);
                in << kN / 2 << " " << p << "\n";
                for (int i = p; i < p + kN / 2; ++i) in << double(orig(i)) << "\n";
                for (int k = 0; k < 6; ++k) in << std::lround(truePos(6 * half + k + 1)) << "\n";
            }
            ASSERT_TRUE(spectest::runPython(
                "cal_fit_ref.py", (dir / "half.txt").string() + " " + (dir / "fit.txt").string()));
            std::ifstream out(dir / "fit.txt");
            for (double v; out >> v;) ref.push_back(v);
        }
        ASSERT_EQ(ref.size(), 12u);
        for (int l = 1; l <= 12; ++l) EXPECT_NEAR(gFitted[l - 1], ref[l - 1], 0.05) << l;
        // numpy's line fits of the reference positions give the scale.
        {
            std::ofstream in(dir / "cal.txt");
            in.precision(9);
            in << "2 " << kN << " 6\n";
            for (double v : ref) in << v << "\n";
            for (int i = 1; i <= kN; ++i) in << "0\n";
        }
        ASSERT_TRUE(spectest::runPython(
            "cal_ref.py", (dir / "cal.txt").string() + " " + (dir / "cal_out.txt").string()));
        std::ifstream out(dir / "cal_out.txt");
        double c1, c2, rstep, rfp, rzero;
        ASSERT_TRUE(out >> c1 >> c2 >> rstep >> rfp >> rzero);
        EXPECT_NEAR(step, rstep, 2e-5 * rstep);
        EXPECT_NEAR(fp, rfp, 0.01);
        EXPECT_NEAR(zero, rzero, 0.01);
    }
}
