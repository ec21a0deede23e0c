// Complete nested fits on the spin models, and the Flash explorer's
// key-to-redraw on them, on synthetic 1024-channel spectra made here:
//   - a six-line sextet (model 2) with the line areas tied (two linear
//     columns: one area and the baseline), METHOD 2, the median of eleven
//     fits;
//   - the same sextet fit with 100 Monte Carlo passes, with the window shown
//     and hidden: the progress panel's share of the fit's time, and the
//     panels it drew;
//   - model 1, one spin S = 5/2 over 1860 directions, slow relaxation, one
//     site: D and E/D free at the global level, the quadrupole splitting,
//     Azz and the isomer shift free at the local level, area and baseline
//     linear; METHOD 2;
//   - model 4, two spins 5/2 x 1/2 (12 states) over 1860 directions, slow
//     relaxation, one site on each spin: D1 and J free globally, each site's Azz and isomer
//     shift locally, two areas and the baseline linear; METHOD 2;
//   - Flash on the model-1 and the model-4 spectrum: a new value typed for
//     a global entry (D) and for a local entry (Azz of site 1), then Space,
//     seven times each with a value not typed before;
//     the time from the Space key to the program waiting for the next key
//     with the new curve drawn.
// The fits report progress at every evaluation on a shown headless window
// whose clock is the real one, as a user watching a fit would have it.
// Times are processor time of the process (the work is single-threaded).
// ZORVA_BENCH_PART=sextet|monte|model1|model4|flash in the environment runs
// one part alone (for a profiler); monte-hidden runs the Monte Carlo fits with
// the window hidden alone (no panel, whose count follows the real clock).
//
//   bench_nested_fits                 this build, one round
//   bench_nested_fits --raw           one round as "name value" lines
//   bench_nested_fits EARLIER [N]     this program and EARLIER (the same
//                                     source built from an earlier commit;
//                                     bench/earlier_build.sh builds it and
//                                     runs this) in turn as child processes,
//                                     N rounds (default 3); the median of
//                                     each figure side by side with half
//                                     its spread over the rounds, and the
//                                     ratio earlier / this build.
// The global evaluation counts, the reduced chi-squared and the fit status
// are printed beside the times.  Equal global counts do not make equal work:
// the local levels inside them take as many evaluations as their optimizer
// needs, which differs where the optimizer itself changed between the two
// programs (a profiler's call counts of the site models show it).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Lib1Dir/ranmar.h"
#include "fitting/cnstrn.h"
#include "fitting/dofit.h"
#include "fitting/flasher.h"
#include "physics/fftwrk.h"
#include "physics/intfun.h"
#include "physics/uloloc.h"
#include "platform/headless.h"
#include "runtime/fftpack.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "spectra/analyze.h"
#include "shell/getcfg.h"
#include "shell/zorva4.h"
// This source builds in earlier trees too (bench/earlier_build.sh): there the
// shared blocks lay in the folders of their users, and the start-up for
// tests and benchmarks was written out in each of them.
#if __has_include("blocks/fitdata.h")
#include "blocks/fitdata.h"
#include "blocks/fittab.h"
#include "blocks/partab.h"
#include "blocks/parvec.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#else
#include "fitting/fitdata.h"
#include "fitting/partab.h"
#include "fitting/parvec.h"
#include "shell/pltlay.h"
#include "shell/shellblk.h"
#include "shell/shodat.h"
#include "shell/sholst.h"
#include "spectra/fittab.h"
#include "spectra/spclst.h"
#endif
#if __has_include("tests/shellstart.h")
#include "tests/shellstart.h"
#define ZORVA_BENCH_SHELLSTART 1
#endif
// Earlier trees reached the analysis commands through hook tables that this
// routine installed; where it does not exist the weak reference is null.
void installAnalysisHooks() __attribute__((weak));
// Earlier trees do not count the progress panels a fit draws.
int reportDrawCount() __attribute__((weak));

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kN = 1024;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The figures are processor time of this process (single-threaded work), so
// that other load on a shared machine moves them less than wall time.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

// The headless host with the real clock, and keys handed out a step at a
// time: when the program waits for a key and none is queued, the step
// function is asked for the next keys.  A Space key taken starts the clock
// of a key-to-redraw; the next wait for a key stops it.
class BenchHost : public HeadlessHost {
public:
    BenchHost() {
        throw_when_starved = true;
        on_take = [this](const HostEvent& ev) {
            if (ev.kind == HostEvent::KeyDown && ev.vk == VK::Space) {
                spaceAt = cpuMs();
                timing = true;
            }
        };
    }
    std::uint32_t ticks() const override { return std::uint32_t(msSince(start_)); }
    bool waitEvent(HostEvent& ev, int timeout_ms) override {
        if (timeout_ms < 0 && pending() == 0) {
            if (timing) {
                redraws.push_back(cpuMs() - spaceAt);
                timing = false;
            }
            if (step) step(*this);
        }
        // A timed wait with nothing queued (a message's pause) sleeps, as a
        // window host's wait does: the program's timer loop would otherwise
        // spin on the real clock and count the pause as processor time.
        if (timeout_ms > 0 && pending() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
            return false;
        }
        return HeadlessHost::waitEvent(ev, timeout_ms);
    }
    std::function<void(BenchHost&)> step;
    std::vector<double> redraws;
    bool timing = false;
    double spaceAt = 0.0;

private:
    Clock::time_point start_ = Clock::now();
};

void resetBlocks() {
    ZStateReset();
#ifdef ZORVA_BENCH_SHELLSTART
    shellstart::resetBlocks();
#else
    resetSwitch();
    resetCfgpth();
    resetPhycon();
    resetHdrlab();
    resetIounit();
    resetTxtscr();
    resetPltfnt();
    resetProgid();
    resetPltlay();
    resetSpclst();
    resetFittab();
    resetPartab();
    resetFitsta();
    resetParwrk();
#endif
    resetBstvec();
    resetModspc();
    resetOptvec();
    resetFitctl();
}

// The shell's screens as the start-up opens them, over the graphics screen.
void startScreens() {
#ifdef ZORVA_BENCH_SHELLSTART
    shellstart::openScreens(true, std::filesystem::current_path());
#else
    setStartValues();
    INTTOG();
    SWITCH.GRAPHICS = true;
    CLRTAB();
    INTMSK();
    PLTLAY.BOX_URX = 0.83f;
    TXTSCR.XPIXELS = 1200;
    TXTSCR.YPIXELS = 800;
    INTTXT();
    INTGRA();
    INTCOM();
#endif
    RFFTI(2048, FFTWRK.WSAVE.data());
    FFTWRK.NFFT = 2048;
    RMARIN_SEED(1802, 9373);
}

template <int R, int C>
void setPar(ParTable<R, C>& t, int i, int j, real v, real lo, real hi, int kon) {
    t.VAL(i, j) = v;
    t.LOW(i, j) = lo;
    t.UPP(i, j) = hi;
    t.KON(i, j) = kon;
    t.SCALE(i, j) = 1.0f;
    t.NAME(i, j) = "p" + std::to_string(i);
}

// Fit-table spectrum 1: 1024 channels of 0.02 mm/s, 40 kG at 4.2 K, slow
// relaxation code RLX; sigma 0.002; baseline entry free.
void spectrum(int rlx) {
    FITTAB.NTAB = 1;
    FITTAB.TIHDR(1, 1) = kN;
    FITTAB.TIHDR(4, 1) = rlx;
    FITTAB.TRHDR(1, 1) = 40.0f;
    FITTAB.TRHDR(2, 1) = 4.2f;
    FITTAB.TRHDR(6, 1) = 512.5f;
    FITTAB.TRHDR(7, 1) = 0.02f;
    FITTAB.TNAME(1) = "synthetic";
    for (int i = 1; i <= kN; ++i) {
        FITTAB.TMASK(i, 1) = true;
        FITTAB.TSIG(i, 1) = 0.002f;
        FITTAB.TVEL(i, 1) = (real(i) - 512.5f) * 0.02f;
        FITTAB.PACKSG(i) = 0.002f;
    }
    FITTAB.NPTS = kN;
    for (int i = 1; i <= kMaxPts; ++i) BLNBAS.BAS(i, 1) = i <= kMaxChan ? 1.0f : 0.0f;
    PARTAB.GAINT(1, 1) = 2;
    PARTAB.GAINT(2, 1) = 1;
    PARTAB.BLINT(1, 1) = 2;
    PARTAB.BLINT(2, 1) = 1;
    setPar(PARTAB.GARPAR, 1, 1, 1.0f, 0.8f, 1.2f, 0);
    setPar(PARTAB.BASPAR, 1, 1, 1.0f, -1.0f, 3.0f, 101);
}

// The model at the table's true values plus noise into TMEAS and TDATA:
// baseline BASE, each site's subspectrum scaled to a dip of about 4 %.
void synthesise(real base, bool noise) {
    int4 ierr = 0;
    INTFUN(0, ierr);
    if (ierr != 0) std::printf("model set-up failed: %d\n", ierr);
    for (int i = 1; i <= PARTAB.GLOINT(kGiNGlo, 1); ++i)
        PARWRK.PGLO(i, 1) = PARTAB.GLOPAR.VAL(i, 1);
    ULOGLO(ierr);
    if (ierr != 0) std::printf("global model failed: %d\n", ierr);
    for (int s = 1; s <= PARTAB.NSUB(); ++s)
        for (int i = 1; i <= PARTAB.LOCINT(kLiNLoc, s); ++i)
            PARWRK.PLOC(i, s) = PARTAB.LOCPAR.VAL(i, s);
    ULOLOC();
    for (int s = 1; s <= PARTAB.NSUB(); ++s) {
        real top = 0.0f;
        for (int i = 1; i <= kN; ++i) top = std::max(top, std::fabs(FITTAB.SUBSP(i, 1, s)));
        const real a = top > 0.0f ? -0.04f / top : 0.0f;
        PARTAB.AFRPAR.VAL(1, s) = a;
        PARTAB.AFRPAR.LOW(1, s) = -100.0f;
        PARTAB.AFRPAR.UPP(1, s) = 100.0f;
    }
    int idum = 0;
    for (int i = 1; i <= kN; ++i) {
        real y = base;
        for (int s = 1; s <= PARTAB.NSUB(); ++s)
            y += PARTAB.AFRPAR.VAL(1, s) * FITTAB.SUBSP(i, 1, s);
        if (noise) y += 0.002f * GASDEV(idum);
        FITTAB.TMEAS(i, 1) = FITTAB.TDATA(i, 1) = y;
    }
}

// Model 1: S = 5/2, 1860 directions, one site (slow relaxation); the table
// holds the true values; free: D, E/D, and the site's splitting, Azz, shift.
void modelOne() {
    FITCTL.MODEL() = 1;
    PARTAB.NGLOB = 1;
    PARTAB.GLOINT(kGiCount, 1) = 7;
    PARTAB.GLOINT(kGiNGlo, 1) = 6;
    PARTAB.GLOINT(kGiSym, 1) = 4;
    PARTAB.GLOINT(kGiGrid, 1) = 30;
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    const real g[6] = {1.2f, 0.2f, 0.0f, 2.0f, 2.05f, 1.95f};
    for (int i = 1; i <= 6; ++i) setPar(PARTAB.GLOPAR, i, 1, g[i - 1], g[i - 1], g[i - 1], 0);
    PARTAB.GLOPAR.KON(1, 1) = 101;
    PARTAB.GLOPAR.LOW(1, 1) = 0.5f;
    PARTAB.GLOPAR.UPP(1, 1) = 3.0f;
    PARTAB.GLOPAR.KON(2, 1) = 102;
    PARTAB.GLOPAR.LOW(2, 1) = 0.0f;
    PARTAB.GLOPAR.UPP(2, 1) = 0.33f;
    PARTAB.NSUB() = 1;
    PARTAB.LOCINT(kLiCount, 1) = 3;
    PARTAB.LOCINT(kLiNLoc, 1) = 14;
    PARTAB.LOCINT(kLiNFrac, 1) = 1;
    const real p[14] = {1.0f, 0.3f, 10, 40, 70, -200, -220, -250, 5, 15, 25, 0.4f, 0.3f, 1.0f};
    for (int i = 1; i <= 14; ++i) setPar(PARTAB.LOCPAR, i, 1, p[i - 1], p[i - 1], p[i - 1], 0);
    const int freeLoc[3] = {1, 8, 12};
    const real lo[3] = {0.0f, -300.0f, 0.0f}, hi[3] = {3.0f, -150.0f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        const int i = freeLoc[k];
        PARTAB.LOCPAR.KON(i, 1) = 100 + i;
        PARTAB.LOCPAR.LOW(i, 1) = lo[k];
        PARTAB.LOCPAR.UPP(i, 1) = hi[k];
    }
    setPar(PARTAB.AFRPAR, 1, 1, 1.0f, -100.0f, 100.0f, 101);
}

// Model 4: spins 5/2 and 1/2 (12 states), 1860 directions; slow relaxation;
// site 1 on spin 1,
// site 2 on spin 2.  Free: D1 and the first exchange value, each site's Azz
// and shift.
void modelFour() {
    FITCTL.MODEL() = 4;
    PARTAB.NGLOB = 1;
    PARTAB.GLOINT(kGiCount, 1) = 7;
    PARTAB.GLOINT(kGiNGlo, 1) = 16;
    PARTAB.GLOINT(kGiSym, 1) = 4;
    PARTAB.GLOINT(kGiGrid, 1) = 30;
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    PARTAB.GLOINT(kGiSt2, 1) = 2;
    const real g[16] = {1.2f, 0.2f, 2.0f,  2.05f, 1.95f, 0.8f, 0.1f, 2.0f,
                        2.1f, 1.9f, 20.0f, 40.0f, 60.0f, 0.3f, 0.4f, 0.5f};
    for (int i = 1; i <= 16; ++i) setPar(PARTAB.GLOPAR, i, 1, g[i - 1], g[i - 1], g[i - 1], 0);
    PARTAB.GLOPAR.KON(1, 1) = 101;
    PARTAB.GLOPAR.LOW(1, 1) = 0.5f;
    PARTAB.GLOPAR.UPP(1, 1) = 3.0f;
    PARTAB.GLOPAR.KON(11, 1) = 111;
    PARTAB.GLOPAR.LOW(11, 1) = 5.0f;
    PARTAB.GLOPAR.UPP(11, 1) = 40.0f;
    PARTAB.NSUB() = 2;
    const real p[2][14] = {{1.0f, 0.3f, 10, 40, 70, -200, -220, -250, 5, 15, 25, 0.4f, 0.3f, 1.0f},
                           {-0.6f, 0.1f, 0, 20, 0, -150, -160, -170, 0, 0, 0, 0.9f, 0.3f, 1.0f}};
    for (int s = 1; s <= 2; ++s) {
        PARTAB.LOCINT(kLiCount, s) = 4;
        PARTAB.LOCINT(kLiNLoc, s) = 14;
        PARTAB.LOCINT(kLiNFrac, s) = 1;
        PARTAB.LOCINT(kLiSpin, s) = s;
        for (int i = 1; i <= 14; ++i)
            setPar(PARTAB.LOCPAR, i, s, p[s - 1][i - 1], p[s - 1][i - 1], p[s - 1][i - 1], 0);
        PARTAB.LOCPAR.KON(8, s) = 100 * s + 8;
        PARTAB.LOCPAR.LOW(8, s) = -300.0f;
        PARTAB.LOCPAR.UPP(8, s) = -100.0f;
        PARTAB.LOCPAR.KON(12, s) = 100 * s + 12;
        PARTAB.LOCPAR.LOW(12, s) = -0.5f;
        PARTAB.LOCPAR.UPP(12, s) = 1.5f;
        setPar(PARTAB.AFRPAR, 1, s, 1.0f, -100.0f, 100.0f, 100 * s + 1);
    }
}

// Start values off the truth: D, the second free global and each site's
// free locals moved by a few per cent.
void offsetStart() {
    for (int i = 1; i <= PARTAB.GLOINT(kGiNGlo, 1); ++i)
        if (PARTAB.GLOPAR.KON(i, 1) != 0) PARTAB.GLOPAR.VAL(i, 1) *= 1.06f;
    for (int s = 1; s <= PARTAB.NSUB(); ++s)
        for (int i = 1; i <= PARTAB.LOCINT(kLiNLoc, s); ++i)
            if (PARTAB.LOCPAR.KON(i, s) != 0) PARTAB.LOCPAR.VAL(i, s) *= 1.04f;
    for (int s = 1; s <= PARTAB.NSUB(); ++s) PARTAB.AFRPAR.VAL(1, s) = -0.01f;
    PARTAB.BASPAR.VAL(1, 1) = 0.98f;
}

std::map<std::string, double> gFig;
std::vector<std::string> gOrder;
void figure(const std::string& name, double v) {
    if (!gFig.count(name)) gOrder.push_back(name);
    gFig[name] = v;
}

void fitControls(int maxGlo, int maxLoc) {
    FITCTL(kFcCount) = 13;
    FITCTL(kFcVersion) = -6;
    FITCTL(kFcEvalGlo) = maxGlo;
    FITCTL(kFcEvalLoc) = maxLoc;
    FITCTL(kFcEvalArea) = 10;
    FITCTL(kFcRepGlo) = 1;
    FITCTL(kFcRepLoc) = 1;
    FITCTL(kFcPasses) = 0;
    FITCTL(kFcMonte) = 0;
    FITCTL.METHOD() = 2;
    PARTAB.PAROUT = "bench.spi";
}

// One fit (DOFIT 3) of the current table: its time, global evaluations and
// reduced chi-squared.
void timeFit(const std::string& tag) {
    const double t0 = cpuMs();
    DOFIT(3);
    figure(tag + " ms", cpuMs() - t0);
    figure(tag + " global evaluations", PARWRK.NEVGL);
    figure(tag + " reduced chi2", PARWRK.RCHMIN);
    figure(tag + " status", FITSTA.FITSTA);
}

void fresh(BenchHost& host) {
    resetBlocks();
    setHost(&host);
    startScreens();
}

// The six-line sextet (model 2) with the line areas and widths tied, on a
// fresh 1024-channel spectrum whose noise comes from SEED, started off the
// truth.
void sextetTable(BenchHost& host, int seed) {
    const real pos[6] = {-5.33f, -3.08f, -0.84f, 0.84f, 3.08f, 5.33f};
    const real area[6] = {3.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f};
    fresh(host);
    RMARIN_SEED(1802 + seed, 9373);
    fitControls(10, 4000);
    FITCTL.MODEL() = 2;
    spectrum(0);
    for (int i = 1; i <= kN; ++i) {
        FITTAB.TSIG(i, 1) = FITTAB.PACKSG(i) = 0.01f;
        FITTAB.TVEL(i, 1) = (real(i) - 512.5f) * 0.025f;
    }
    FITTAB.TRHDR(7, 1) = 0.025f;
    PARTAB.NGLOB = 1;
    PARTAB.GLOINT(kGiCount, 1) = 3;
    PARTAB.NSUB() = 6;
    for (int s = 1; s <= 6; ++s) {
        PARTAB.LOCINT(kLiCount, s) = 3;
        PARTAB.LOCINT(kLiNLoc, s) = 2;
        PARTAB.LOCINT(kLiNFrac, s) = 1;
        setPar(PARTAB.LOCPAR, 1, s, pos[s - 1], pos[s - 1] - 0.5f, pos[s - 1] + 0.5f,
               100 * s + 1);
        setPar(PARTAB.LOCPAR, 2, s, 0.28f, 0.1f, 0.8f, 102);  // every width tied to line 1's
        setPar(PARTAB.AFRPAR, 1, s, 0.8f * area[s - 1], 0.0f, 100.0f, 101);
        PARTAB.AFRPAR.SCALE(1, s) = area[s - 1] / area[0];
    }
    int4 ierr = 0;
    INTFUN(0, ierr);
    for (int s = 1; s <= 6; ++s)
        for (int i = 1; i <= 2; ++i) PARWRK.PLOC(i, s) = PARTAB.LOCPAR.VAL(i, s);
    ULOLOC();
    int idum = 0;
    for (int i = 1; i <= kN; ++i) {
        real y = 1.0f;
        for (int s = 1; s <= 6; ++s) y += 0.8f * area[s - 1] * FITTAB.SUBSP(i, 1, s);
        FITTAB.TMEAS(i, 1) = FITTAB.TDATA(i, 1) = y + 0.01f * GASDEV(idum);
    }
    for (int s = 1; s <= 6; ++s) {
        PARTAB.LOCPAR.VAL(1, s) = pos[s - 1] + 0.05f * real(s % 3 - 1);
        PARTAB.LOCPAR.VAL(2, s) = 0.33f;
        PARTAB.AFRPAR.VAL(1, s) = 1.0f;
    }
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void sextetFits(BenchHost& host) {
    std::vector<double> times;
    for (int rep = 0; rep < 11; ++rep) {
        sextetTable(host, 0);
        const double t0 = cpuMs();
        DOFIT(3);
        times.push_back(cpuMs() - t0);
    }
    figure("sextet, areas tied: one fit ms", median(times));
    figure("sextet, areas tied: reduced chi2", PARWRK.RCHMIN);
}

// The progress panel's share of a fit with 100 Monte Carlo passes: the same
// fit (the sextet above, METHOD 2, a new spectrum each round) with the window
// shown, where the panel draws at most once a display frame of the real
// clock, and hidden, where nothing draws; the share is the difference of the
// medians over the shown fit's median.  That difference measures the panel
// only where a hidden window is seen to draw no panel: a build that counts
// its panels and counted none while hidden.  Elsewhere (earlier trees count
// nothing, and some drew their panel whether the window was shown or not)
// no share is printed.
void monteCarloPanel(BenchHost& host, bool hiddenOnly) {
    std::vector<double> shown, hidden, draws;
    int hiddenDraws = 0;
    for (int rep = 0; rep < 5; ++rep)
        for (const bool show : {true, false}) {
            if (show && hiddenOnly) continue;
            sextetTable(host, 1 + rep);
            FITCTL(kFcPasses) = 100;
            FITCTL(kFcMonte) = 1;
            CFGPTH.MONTE = "monte.out";
            if (show)
                host.showWindow();
            else
                host.hideWindow();
            const double t0 = cpuMs();
            DOFIT(3);
            (show ? shown : hidden).push_back(cpuMs() - t0);
            if (show && reportDrawCount) draws.push_back(reportDrawCount());
            if (!show && reportDrawCount) hiddenDraws += reportDrawCount();
            host.showWindow();
        }
    const double a = median(shown), b = median(hidden);
    figure("sextet, 100 Monte Carlo passes, panel shown ms", a);
    figure("sextet, 100 Monte Carlo passes, window hidden ms", b);
    if (!draws.empty()) figure("sextet, 100 Monte Carlo passes: panels drawn", median(draws));
    if (reportDrawCount && hiddenDraws == 0)
        figure("sextet, 100 Monte Carlo passes: panel share %", a > 0.0 ? 100.0 * (a - b) / a : 0.0);
    else
        std::printf("panel share: not measured (%s)\n",
                    reportDrawCount ? "the hidden window drew panels"
                                    : "this build does not count its panels, so a hidden window "
                                      "drawing none is not seen");
}

void nestedFit(BenchHost& host, bool four) {
    fresh(host);
    fitControls(four ? 12 : 16, 30);
    spectrum(1);
    if (four)
        modelFour();
    else
        modelOne();
    synthesise(1.0f, true);
    offsetStart();
    timeFit(four ? "model 4 nested fit" : "model 1 nested fit");
}

// Flash on list entry 1 holding the model's synthetic spectrum (normalised
// units, baseline 0): PRESSES new values for D, then for site 1's Azz, each
// followed by Space; the median key-to-redraw of each.
void flash(BenchHost& host, bool four, int presses) {
    fresh(host);
    fitControls(10, 100);
    spectrum(1);
    if (four)
        modelFour();
    else
        modelOne();
    PARTAB.BASPAR.VAL(1, 1) = 0.0f;
    synthesise(0.0f, false);
    for (int i = 1; i <= kN; ++i) {
        SPCLST.Y(i, 1) = FITTAB.TMEAS(i, 1);
        SPCLST.SIG(i, 1) = FITTAB.TSIG(i, 1);
        SPCLST.VEL(i, 1) = FITTAB.TVEL(i, 1);
        SPCLST.MASK(i, 1) = true;
    }
    for (int h = 1; h <= 10; ++h) {
        SPCLST.RHDR(h, 1) = FITTAB.TRHDR(h, 1);
        SPCLST.IHDR(h, 1) = FITTAB.TIHDR(h, 1);
    }
    SPCLST.IHDR(10, 1) = 1;      // normalised units
    SPCLST.RHDR(3, 1) = 1.0e6f;  // counts base
    SPCLST.RHDR(4, 1) = 4.0e4f;  // area
    SPCLST.SPNAME(1) = "synthetic";
    SPCLST.NSPEC = 1;
    SPCLST.ICUR = 1;
    SWITCH.HAVEPAR = true;
    SPCLST.INTAB(1) = true;
    FITTAB.NTAB = 0;
    ZGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    ZGrAreaClear();
    ZScreenClear();
    SHOLST();
    SHOACT(false);

    // The keys, step by step: move to the entry, type the value, Enter,
    // Space; after the last press Esc and yes.
    auto entryOf = [](int kind, int id) {
        for (int k = 1; k <= PARVEC.PVNUM; ++k)
            if (PARVEC.PVKIND(k) == kind && PARVEC.PVID(k) == id) return k;
        return 0;
    };
    int done = 0, phase = 0;
    host.redraws.clear();
    host.step = [&](BenchHost& h) {
        if (phase == 2) {
            h.pressKey(VK::Escape, 27);
            h.typeText("y");
            phase = 3;
            return;
        }
        const int target = phase == 0 ? entryOf(kPvGlobal, 101) : entryOf(kPvLocal, 108);
        if (target == 0) {
            std::printf("Flash: entry not found\n");
            phase = 2;
            return h.step(h);
        }
        int sel = FLSTAT.FLSEL;
        for (; sel < target; ++sel) h.pressKey(VK::Down);
        for (; sel > target; --sel) h.pressKey(VK::Up);
        const real base = phase == 0 ? 1.2f : -200.0f;
        // Each press types a value no press typed before, so that no model
        // of the explorer's caches answers it.
        const real v = base * (1.0f + 0.013f * real(done + 1) * (done % 2 == 0 ? 1.0f : -1.0f));
        char num[32];
        std::snprintf(num, sizeof num, "%.4f", double(v));
        h.typeText(num);
        h.pressKey(VK::Return, 13);
        h.typeText(" ");
        if (++done == presses) {
            done = 0;
            ++phase;
        }
    };
    if (installAnalysisHooks) installAnalysisHooks();
    try {
        ANALYZE(1);
    } catch (const std::exception& e) {
        std::printf("Flash ended early: %s\n", e.what());
    }
    host.step = nullptr;
    const std::string tag = four ? "model 4 Flash" : "model 1 Flash";
    const auto& r = host.redraws;
    if (int(r.size()) != 2 * presses) std::printf("%s: %zu redraws timed\n", tag.c_str(), r.size());
    const std::vector<double> glo(r.begin(), r.begin() + std::min<long>(presses, long(r.size())));
    const std::vector<double> loc(r.begin() + std::min<long>(presses, long(r.size())), r.end());
    figure(tag + ", global entry: key to redraw ms", median(glo));
    figure(tag + ", local entry: key to redraw ms", median(loc));
}

void measure() {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("zorva_bench_nested_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    setenv("HOME", dir.c_str(), 1);
    {
        BenchHost host;
        // ZORVA_BENCH_PART=sextet|monte|model1|model4|flash runs that part
        // alone (for a profiler); unset, every part runs.
        const char* partEnv = std::getenv("ZORVA_BENCH_PART");
        const std::string part = partEnv ? partEnv : "";
        auto runs = [&](const char* name) { return part.empty() || part == name; };
        if (runs("sextet")) sextetFits(host);
        if (runs("monte") || part == "monte-hidden") monteCarloPanel(host, part == "monte-hidden");
        if (runs("model1")) nestedFit(host, false);
        if (runs("model4")) nestedFit(host, true);
        if (runs("flash")) {
            flash(host, false, 7);
            flash(host, true, 7);
        }
        setHost(nullptr);
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}

// Runs CMD --raw and adds its figures to OUT.
bool runChild(const std::string& cmd, const char* label, std::map<std::string, std::vector<double>>& out,
              std::vector<std::string>& order) {
    FILE* p = popen((cmd + " --raw").c_str(), "r");
    if (!p) return false;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        const auto tab = s.find('\t');
        if (tab == std::string::npos) {
            std::printf("%s: %s", label, line);  // a message of the child
            continue;
        }
        const std::string name = s.substr(0, tab);
        if (!out.count(name)) order.push_back(name);
        out[name].push_back(std::atof(s.c_str() + tab + 1));
    }
    return pclose(p) == 0;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    if (argc > 1 && std::string(argv[1]) == "--raw") {
        measure();
        for (const auto& n : gOrder) std::printf("%s\t%.6g\n", n.c_str(), gFig[n]);
        return 0;
    }
    if (argc == 1) {
        measure();
        for (const auto& n : gOrder) std::printf("  %-52s %12.4g\n", n.c_str(), gFig[n]);
        return 0;
    }
    const std::string earlier = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::map<std::string, std::vector<double>> now, then;
    std::vector<std::string> order, order2;
    for (int r = 0; r < rounds; ++r) {
        if (!runChild("'" + self + "'", "this build", now, order)) std::printf("this build's run failed\n");
        if (!runChild("'" + earlier + "'", "earlier", then, order2)) std::printf("the earlier run failed\n");
    }
    auto median = [](std::vector<double> v) {
        if (v.empty()) return std::nan("");
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    };
    auto spread = [](const std::vector<double>& v) {
        if (v.empty()) return std::nan("");
        const auto mm = std::minmax_element(v.begin(), v.end());
        return *mm.second - *mm.first;
    };
    std::printf("%d rounds each, alternating; medians, and the spread (largest - smallest) of the rounds\n",
                rounds);
    std::printf("  %-52s %21s %21s %8s\n", "", "this build", "earlier", "ratio");
    for (const std::string& n : order2)
        if (!now.count(n)) order.push_back(n);
    for (const auto& n : order) {
        const double a = median(now[n]), b = median(then[n]);
        const bool time = n.size() > 3 && (n.compare(n.size() - 3, 3, " ms") == 0);
        // A figure one of the builds did not measure is printed as such.
        auto value = [](double v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.6g", v);
            return std::isnan(v) ? std::string("not measured") : std::string(buf);
        };
        if (std::isnan(a) || std::isnan(b))
            std::printf("  %-52s %21s %21s\n", n.c_str(), value(a).c_str(), value(b).c_str());
        else if (time)
            std::printf("  %-52s %10.1f +- %-7.1f %10.1f +- %-7.1f %7.2fx\n", n.c_str(), a,
                        spread(now[n]) / 2, b, spread(then[n]) / 2, b / a);
        else
            std::printf("  %-52s %21.6g %21.6g\n", n.c_str(), a, b);
    }
    return 0;
}
