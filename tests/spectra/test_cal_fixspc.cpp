// The iron calibration's dialog on the headless host: marked lines, the
// one-spectrum fit table, the fit (DOFIT(3)), the scale, the log, and every
// way out with the switches and the spectrum as they were.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fitting/getpar.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "runtime/recio.h"
#include "runtime/recio_status.h"
#include "spectra/fixspc.h"
#include "spectra/nlapp.h"
#include "spectra/selcal.h"
#include "tests/shell/shell_fixture.h"
#include "tests/spectra/spectest.h"
#include "tests/shellquote.h"

namespace {

constexpr int kN = 512;
constexpr real kC1 = 128.37f, kC2 = 384.81f, kStep = 0.0613f;

// True line positions of both halves.
real truePos(int line) {  // 1..12
    return line <= 6 ? kC1 + feVel(line) / kStep : kC2 - feVel(line) / kStep;
}

// What each fit started from, taken when the fit's "Calculating..." first
// shows on the message row (the fit writes its result into the parameter
// tables only when it ends), and the line positions the previous fit left,
// taken when the dialog asks about the lines of the next part.
struct FitStart {
    int ntab = 0, nch = 0, nspec = 0, kon = 0;
    real zeroHdr = 0;
    std::string comment;
    Arr1<real, 6> pos, width;
};
std::vector<FitStart> gStarts;
std::vector<Arr1<real, 6>> gLeft;  // per question: the positions in the tables then
int gQuestions = 0;
MessageTap gRecorder;  // the fixture's message recorder, called on

void watchMessages(std::string_view t) {
    if (t.rfind("Use these lines for fitting", 0) == 0) {
        ++gQuestions;
        Arr1<real, 6> p;
        for (int k = 1; k <= 6; ++k) p(k) = PARTAB.LOCPAR.VAL(1, k);
        gLeft.push_back(p);
    } else if (t == "Calculating..." && int(gStarts.size()) < gQuestions) {
        FitStart f;
        f.ntab = FITTAB.NTAB;
        f.nch = FITTAB.TIHDR(1, 1);
        f.nspec = SPCLST.NSPEC;
        f.kon = PARTAB.BASPAR.KON(1, 1);
        f.zeroHdr = FITTAB.TRHDR(6, 1);
        f.comment = std::string(trimRight(FITTAB.TCOMM(1, 1).view()));
        for (int k = 1; k <= 6; ++k) {
            f.pos(k) = PARTAB.LOCPAR.VAL(1, k);
            f.width(k) = PARTAB.LOCPAR.VAL(2, k);
        }
        gStarts.push_back(f);
    }
    gRecorder.message(t);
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
        gRecorder = MSGTAP;
        MSGTAP.message = watchMessages;
        forgetFits();
        build(0.7f, 100000.0f, 1500.0f, 0);
        SWITCH.XSCALE = 2;
        SWITCH.YSCALE = 1;
        SWITCH.CALMODE = false;
    }
    static void forgetFits() {
        gStarts.clear();
        gLeft.clear();
        gQuestions = 0;
    }
    // The keys after the second fit: the two residual plots, the scale
    // name, the result window.
    void pressAfterSecondFit() { pressLater({' ', ' ', 'f', 'e', 13, ' '}); }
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
    press({'y', 'n'});
    pressLater({'y', 'n'});
    pressAfterSecondFit();
    for (int k = 1; k <= kMaxSpec; ++k) SPCLST.INTAB(k) = true;
    const int nspec = SPCLST.NSPEC;
    int4 st;
    real fp = 0, zero = 0, step = 0;
    run(st, fp, zero, step);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(gStarts.size(), 2u);
    EXPECT_EQ(SPCLST.NSPEC, nspec);  // the calibration fit adds nothing to the list
    const FitStart& first = gStarts[0];
    EXPECT_EQ(first.comment, "Fit to determine calibration for first half");
    EXPECT_EQ(first.zeroHdr, 0.0f);  // first half: table channel k is raw channel k
    const FitStart& second = gStarts[1];
    EXPECT_EQ(second.ntab, 1);
    EXPECT_EQ(second.nch, kN / 2);
    EXPECT_EQ(second.nspec, nspec);
    EXPECT_EQ(second.zeroHdr, real(1 - (kN / 2 + 1)));  // second half: channel k at raw k + 256
    EXPECT_EQ(second.comment, "Fit to determine calibration for second half");
    EXPECT_EQ(second.kon, 101);
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(second.pos(k), truePos(6 + k), 0.51f) << k;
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
        forgetFits();
        SWITCH.HAVEPAR = false;  // no save question
        press({'y', 'n'});
        pressLater({'y', 'n'});
        pressAfterSecondFit();
        int4 st;
        real fp = 0, zero = 0, step = 0;
        run(st, fp, zero, step);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(gStarts.size(), 2u);
        // The marks are whole channels: up to a channel off, and c.tol besides.
        for (int k = 1; k <= 6; ++k)
            EXPECT_NEAR(gStarts[1].width(k), 2.0f * c.hw, 1.0f + c.tol * 2.0f * c.hw) << k;
        std::filesystem::remove(dataFile("cal.log"));
    }
}

TEST_F(Fixspc, EveryWayOutRestoresSwitchesAndSpectrum) {
    // An iron parameter file whose fit cannot run: it asks for optimizer 4,
    // which the program does not have, so the fit is refused (status 4).
    const std::string ironFile = dataFile("femetl6.spi");
    std::string iron = spectest::readText(ironFile);
    std::string unfittable = iron;
    const std::string method = "'Method    '         2";
    ASSERT_NE(unfittable.find(method), std::string::npos);
    unfittable.replace(unfittable.find(method), method.size(), "'Method    '         4");
    struct Case {
        const char* what;
        std::vector<int> keys, laterKeys;
        bool unfittable, removeParams;
        int fitStatus;  // FITSTA afterwards (-1: not looked at)
        int4 status;
    };
    const Case cases[] = {
        {"Esc at the first question", {27}, {}, false, false, -1, -999},
        {"Esc at the second half", {'y', 'n'}, {27}, false, false, -1, -999},
        // any key opens the in-fit menu; Abort; yes
        {"fit aborted", {'y', 'n', 'x', 'a', 'y'}, {}, false, false, 3, -1},
        {"fit failed", {'y', 'n'}, {}, true, false, 4, -1},
        {"no parameter file", {'y'}, {}, false, true, -1, Io::kOpenFail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 1; k <= kN; ++k) y(k) = orig(k);
        SWITCH.HAVEPAR = false;  // no save question
        FITSTA.FITSTA = 0;
        {
            std::ofstream f(ironFile, std::ios::binary | std::ios::trunc);
            f << (c.unfittable ? unfittable : iron);
        }
        if (c.removeParams) std::filesystem::remove(ironFile);
        for (int k : c.keys) pressCode(k);
        for (int k : c.laterKeys) pressLater({k});
        int4 st;
        real fp = -5, zero = -5, step = -5;
        run(st, fp, zero, step);
        EXPECT_EQ(st, c.status);
        if (c.fitStatus >= 0) {
            EXPECT_EQ(FITSTA.FITSTA, c.fitStatus);
        }
        expectRestored();
        for (int k = 1; k <= kN; ++k) ASSERT_EQ(y(k), orig(k)) << k;
        EXPECT_EQ(fp, -5.0f);
        EXPECT_FALSE(std::filesystem::exists(dataFile("cal.log")));
    }
}

TEST_F(Fixspc, SaveQuestionWhenParametersAreLoaded) {
    // A parameter set loaded from a file of the test directory.
    std::filesystem::copy_file(spectest::sourceDir() + "/data/femetl4.spi", dir / "mine.spi");
    {
        int ierr = ioOpen(IOUNIT.IUNIT, (dir / "mine.spi").string(), FileStatus::kOld);
        ASSERT_EQ(ierr, 0);
        GETPAR(ierr);
        (void)ioClose(IOUNIT.IUNIT);
        ASSERT_EQ(ierr, 0);
    }
    PARTAB.PARIN = "saved.spi";
    SWITCH.HAVEPAR = true;
    // another key is read again; yes saves (Parm Save, its proposal taken);
    // Esc in CALLIN
    press({'x', 'y', 13, 27});
    int4 st;
    real fp, zero, step;
    run(st, fp, zero, step);
    EXPECT_EQ(st, -999);
    // The set was written: it reads back the same.
    ASSERT_TRUE(std::filesystem::exists(dir / "saved.spi"));
    const int nsub = PARTAB.NSUB();
    const real pos1 = PARTAB.LOCPAR.VAL(1, 1);
    resetPartab();
    {
        int ierr = ioOpen(IOUNIT.IUNIT, (dir / "saved.spi").string(), FileStatus::kOld);
        ASSERT_EQ(ierr, 0);
        GETPAR(ierr);
        (void)ioClose(IOUNIT.IUNIT);
        ASSERT_EQ(ierr, 0);
    }
    EXPECT_GT(nsub, 0);
    EXPECT_EQ(PARTAB.NSUB(), nsub);
    EXPECT_EQ(PARTAB.LOCPAR.VAL(1, 1), pos1);
    std::filesystem::remove(dir / "saved.spi");
    SWITCH.HAVEPAR = true;
    press({27});
    run(st, fp, zero, step);
    EXPECT_EQ(st, -999);
    EXPECT_FALSE(std::filesystem::exists(dir / "saved.spi"));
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

TEST_F(Fixspc, RealFitRefinesTheMarkedLines) {
    press({'y', 'n'});
    pressLater({'y', 'n'});  // second half: accept, no mask
    pressAfterSecondFit();
    int4 st;
    real fp = 0, zero = 0, step = 0;
    run(st, fp, zero, step);
    EXPECT_EQ(gStarts.size(), 2u);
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
    for (const Case& c : cases) {
        SCOPED_TRACE("half width " + std::to_string(c.hw) + " seed " + std::to_string(c.seed));
        build(c.hw, 1.0e6f, 30000.0f, c.seed);
        SWITCH.HAVEPAR = false;  // no save question
        forgetFits();
        press({'y', 'n'});
        pressLater({'y', 'n'});
        pressAfterSecondFit();
        int4 st;
        real fp = 0, zero = 0, step = 0;
        clearMessages();
        run(st, fp, zero, step);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(gStarts.size(), 2u);
        // The table holds the counts negated with unit weights: no notice
        // of counts below zero nor of chi-squared against Poisson noise.
        for (const std::string& e : errors()) {
            EXPECT_EQ(e.find("below 0 counts"), std::string::npos) << e;
            EXPECT_EQ(e.find("noise allows"), std::string::npos) << e;
        }
        // The fitted positions: the first half's as the fit left them when
        // the dialog went on to the second half, the second half's as the
        // calibration leaves the parameter set.
        ASSERT_EQ(gLeft.size(), 2u);
        double fitted[12];
        for (int k = 1; k <= 6; ++k) {
            fitted[k - 1] = double(gLeft[1](k));
            fitted[6 + k - 1] = double(PARTAB.LOCPAR.VAL(1, k));
        }
        std::filesystem::remove(dataFile("cal.log"));
        if (c.seed == 0) {
            for (int l = 1; l <= 12; ++l) EXPECT_NEAR(fitted[l - 1], truePos(l), 0.1) << l;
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
                "cal_fit_ref.py", shq((dir / "half.txt").string()) + " " + shq((dir / "fit.txt").string())));
            std::ifstream out(dir / "fit.txt");
            for (double v; out >> v;) ref.push_back(v);
        }
        ASSERT_EQ(ref.size(), 12u);
        for (int l = 1; l <= 12; ++l) EXPECT_NEAR(fitted[l - 1], ref[l - 1], 0.05) << l;
        // numpy's line fits of the reference positions give the scale.
        {
            std::ofstream in(dir / "cal.txt");
            in.precision(9);
            in << "2 " << kN << " 6\n";
            for (double v : ref) in << v << "\n";
            for (int i = 1; i <= kN; ++i) in << "0\n";
        }
        ASSERT_TRUE(spectest::runPython(
            "cal_ref.py", shq((dir / "cal.txt").string()) + " " + shq((dir / "cal_out.txt").string())));
        std::ifstream out(dir / "cal_out.txt");
        double c1, c2, rstep, rfp, rzero;
        ASSERT_TRUE(out >> c1 >> c2 >> rstep >> rfp >> rzero);
        // The positions agree with the reference to a few hundredths of a
        // channel (single-precision model against double); over the ~430
        // channels between the outer lines that moves the step by up to
        // about 4e-5 of itself.
        EXPECT_NEAR(step, rstep, 5e-5 * rstep);
        EXPECT_NEAR(fp, rfp, 0.01);
        EXPECT_NEAR(zero, rzero, 0.01);
    }
}

// When the automatic search finds no usable lines in a half (a dead or hot
// channel takes the search's range; lines too shallow), answering yes says
// why and what can be done, then goes back with -999 and the spectrum as
// it was.
TEST_F(Fixspc, SearchWithoutLinesSaysWhyAndWhatToDo) {
    struct Case {
        const char* what;
        int channel;
        real factor;  // counts of the channel times this; 0: lines made shallow
        std::vector<std::string> msgs;
    } cases[] = {
        {"dead first channel", 1, 0.5f,
         {"No lines found in the first half: channel 1 lies far from all the others.",
          "Answer ~N~ to mark the lines by hand, or mask channel 1 and calibrate again."}},
        {"hot channel", 100, 1.6f,
         {"No lines found in the first half: channel 100 lies far from all the others.",
          "Answer ~N~ to mark the lines by hand, or mask channel 100 and calibrate again."}},
        {"no lines at all", 0, 0.0f,
         {"No lines found in the first half: its lines are too shallow or noisy for the search.",
          "Answer ~N~ to mark the lines by hand."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.channel == 0) {
            for (int k = 1; k <= kN; ++k) orig(k) = 100000.0f;  // flat: nothing stands out
        } else {
            build(0.7f, 100000.0f, 1500.0f, 0);
            orig(c.channel) = y(c.channel) = c.factor * orig(c.channel);
        }
        for (int k = 1; k <= kN; ++k) y(k) = orig(k);
        SWITCH.HAVEPAR = false;
        clearMessages();
        pressCode('y');
        int4 st;
        real fp = -5, zero = -5, step = -5;
        run(st, fp, zero, step);
        EXPECT_EQ(st, -999);
        EXPECT_EQ(errors(), c.msgs);
        expectRestored();
        for (int k = 1; k <= kN; ++k) ASSERT_EQ(y(k), orig(k)) << k;
        EXPECT_EQ(fp, -5.0f);
    }
    // Lines the search finds are taken without a word.
    build(0.7f, 100000.0f, 1500.0f, 0);
    clearMessages();
    pressCode(27);
    int4 st;
    real fp, zero, step;
    run(st, fp, zero, step);
    EXPECT_TRUE(errors().empty());
}
