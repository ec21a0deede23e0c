// Accuracy of the alpha-iron velocity calibration (FIXSPC end to end on the
// headless host, through the fit engine and the installed iron parameter
// file): two-ramp raw spectra of 512 channels with Lorentzian sextets of
// half width 0.7 (narrow), 2.5 (medium) and 6 (broad) channels, without and
// with Poisson noise on a baseline of one million counts.  Prints, per
// case, the start widths the width estimate gave, the largest line-position
// error of each half (channels) and the relative errors of the step, with
// the folding point's error beside them.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "platform/headless.h"
#include "screenlib/text/zstate.h"
#include "shellkit/message.h"
#include "shell/getcfg.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "shell/zorva4.h"
#include "blocks/fittab.h"
#include "spectra/fixspc.h"
#include "spectra/nlapp.h"
#include "spectra/selcal.h"
#include "blocks/spclst.h"
#include "tests/shellstart.h"

namespace {

constexpr int kN = 512;
constexpr double kC1 = 128.37, kC2 = 384.81, kStep = 0.0613, kBase = 1.0e6;

double truePos(int line) {  // 1..12
    return line <= 6 ? kC1 + double(feVel(line)) / kStep : kC2 - double(feVel(line)) / kStep;
}

HeadlessHost* gHost = nullptr;
int gFits = 0, gQuestions = 0;
double gPos[12] = {}, gStart[12] = {};

// The message row tells the stages: the start widths of each half are in the
// parameter tables when its fit first shows "Calculating..." (the fit writes
// its result there only when it ends); the first half's fitted positions are
// still there when the dialog asks about the lines of the second half.
void watchMessages(std::string_view t) {
    if (t.rfind("Use these lines for fitting", 0) == 0) {
        if (++gQuestions == 2)
            for (int k = 1; k <= 6; ++k) gPos[k - 1] = double(PARTAB.LOCPAR.VAL(1, k));
    } else if (t == "Calculating..." && gFits < gQuestions && gFits < 2) {
        const int off = gFits == 0 ? 0 : 6;
        for (int k = 1; k <= 6; ++k) gStart[off + k - 1] = double(PARTAB.LOCPAR.VAL(2, k));
        ++gFits;
    }
    const MessageTap keep = MSGTAP;  // and the row shows it as usual
    MSGTAP = MessageTap{};
    MESSAGE(t);
    MSGTAP = keep;
}

struct Result {
    int status = -12345;
    double startMin = 0, startMax = 0, pos1 = 0, pos2 = 0, step = 0, fp = 0;
};

Result calibrate(const std::filesystem::path& dir, double hw, bool noise, unsigned seed) {
    namespace fs = std::filesystem;
    ZStateReset();
    shellstart::resetBlocks();
    shellstart::openScreens(false, dir);
    const fs::path data(std::string(trimRight(CFGPTH.DATADIR.view())));
    fs::create_directories(data);
    fs::copy_file(fs::path(ZORVA_SOURCE_DIR) / "data" / "femetl6.spi", data / "femetl6.spi",
                  fs::copy_options::overwrite_existing);
    fs::remove(data / "cal.log");
    MSGTAP = MessageTap{};
    MSGTAP.message = watchMessages;
    gFits = gQuestions = 0;
    static Arr1<real, 2048> y;
    std::mt19937 rng(seed);
    for (int k = 1; k <= kN; ++k) {
        double c = kBase;
        for (int l = 1; l <= 12; ++l) {
            const double d = (k - truePos(l)) / hw;
            const int depthIdx = l <= 6 ? l : 13 - l;
            const double depth = depthIdx == 3 || depthIdx == 4   ? 0.01
                                 : depthIdx == 2 || depthIdx == 5 ? 0.02
                                                                  : 0.03;
            c -= kBase * depth / (1.0 + d * d);
        }
        if (noise) c += std::sqrt(c) * std::normal_distribution<double>(0.0, 1.0)(rng);
        y(k) = real(c);
    }
    SWITCH.XSCALE = 2;
    SWITCH.YSCALE = 1;
    SWITCH.CALMODE = false;
    // The keys of each stage arrive an hour of the fake clock after the
    // previous stage's: a running fit only looks for keys already there (a
    // waiting key opens its in-fit menu), the dialog after it waits for them.
    gHost->typeText("yn");  // first half: accept the lines, no mask
    const std::uint32_t t1 = gHost->ticks() + 3600u * 1000u, t2 = t1 + 3600u * 1000u;
    gHost->typeTextAt(t1, "yn");  // second half
    gHost->typeTextAt(t2, "  fe");  // the two residual plots, the scale name
    gHost->pressKeyAt(t2, VK::Return, 13);
    gHost->typeTextAt(t2, " ");  // the result window
    Result r;
    int4 st = -12345;
    real fp = 0, zero = 0, step = 0;
    try {
        FIXSPC("/runs/fe.b", 2, kN, FView1<real>(y.data(), kN), fp, zero, step, st);
    } catch (const std::runtime_error&) {
        // the key script ran dry: a question the script did not expect
    }
    r.status = st;
    for (int k = 1; k <= 6; ++k) gPos[6 + k - 1] = double(PARTAB.LOCPAR.VAL(1, k));
    r.startMin = *std::min_element(gStart, gStart + 12);
    r.startMax = *std::max_element(gStart, gStart + 12);
    for (int l = 1; l <= 12; ++l) {
        const double e = std::fabs(gPos[l - 1] - truePos(l));
        (l <= 6 ? r.pos1 : r.pos2) = std::max(l <= 6 ? r.pos1 : r.pos2, e);
    }
    r.step = (double(step) - kStep) / kStep;
    r.fp = double(fp) - (kC1 + kC2) / 2;
    MSGTAP = MessageTap{};
    return r;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("zorva_bench_cal_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("ZORVACFG");
    unsetenv("ZSCINIT");
    std::ofstream(dir / "svga.scr") << "XPIXELS = 1200\nYPIXELS = 800\n";
    ScopedHeadlessHost hh;
    gHost = &hh.host;
    std::printf("Iron calibration, two ramps of %d channels, step %.4f mm/s per channel\n", kN / 2,
                kStep);
    std::printf("%-7s %-5s %6s  %-13s %9s %9s %11s %9s\n", "lines", "noise", "HWHM", "start FWHM",
                "|dx| 1st", "|dx| 2nd", "dstep/step", "dfp");
    const struct {
        const char* name;
        double hw;
    } widths[] = {{"narrow", 0.7}, {"medium", 2.5}, {"broad", 6.0}};
    for (const auto& w : widths)
        for (bool noise : {false, true}) {
            const Result r = calibrate(dir, w.hw, noise, 4242u);
            if (r.status != 0) {
                std::printf("%-7s %-5s %6.1f  calibration status %d\n", w.name,
                            noise ? "yes" : "no", w.hw, r.status);
                continue;
            }
            std::printf("%-7s %-5s %6.1f  %5.2f..%-5.2f %9.4f %9.4f %11.2e %9.4f\n", w.name,
                        noise ? "yes" : "no", w.hw, r.startMin, r.startMax, r.pos1, r.pos2, r.step,
                        r.fp);
        }
    std::printf("(true FWHM = 2 x HWHM; errors against the synthetic spectra's true values)\n");
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
