// Timing of a complete fit (DOFIT(3): nothing drawn, nothing appended) of a
// 1024-channel sextet of six Lorentzian lines (model 2, widths tied, areas
// and baseline solved linearly) with GASDEV noise, once per optimizer method.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Lib1Dir/ranmar.h"
#include "fitting/cnstrn.h"
#include "fitting/dofit.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physics/fftwrk.h"
#include "physics/intfun.h"
#include "physics/uloloc.h"
#include "platform/headless.h"
#include "runtime/fftpack.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "blocks/shellblk.h"
#include "shell/zorva4.h"
#include "blocks/fittab.h"

namespace {
// Line positions and relative areas, mirrored about zero in a 3:2:1:1:2:3 pattern.
const float kPos[6] = {-5.33f, -3.08f, -0.84f, 0.84f, 3.08f, 5.33f};
const float kArea[6] = {3.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f};
constexpr int kN = 1024;

void table() {
    FITTAB.NTAB = 1;
    FITTAB.TIHDR(1, 1) = kN;
    FITTAB.TRHDR(6, 1) = 512.5f;
    FITTAB.TRHDR(7, 1) = 0.025f;
    for (int i = 1; i <= kN; ++i) {
        FITTAB.TMASK(i, 1) = true;
        FITTAB.TSIG(i, 1) = 0.01f;
        FITTAB.PACKSG(i) = 0.01f;
    }
    FITTAB.NPTS = kN;
    // The baseline function is constant over the first table's channels and zero in the rows after
    // them.
    for (int i = 1; i <= kMaxPts; ++i) BLNBAS.BAS(i, 1) = i <= kMaxChan ? 1.0f : 0.0f;
    PARTAB.NGLOB = 1;
    PARTAB.GLOINT(2, 1) = 0;
    PARTAB.NSUB() = 6;
    PARTAB.GAINT(2, 1) = 1;
    PARTAB.BLINT(2, 1) = 1;
    PARTAB.GARPAR.VAL(1, 1) = 1.0f;
    PARTAB.GARPAR.KON(1, 1) = 0;
    PARTAB.BASPAR.KON(1, 1) = 101;
    PARTAB.BASPAR.SCALE(1, 1) = 1.0f;
    for (int s = 1; s <= 6; ++s) {
        PARTAB.LOCINT(2, s) = 2;
        PARTAB.LOCINT(3, s) = 1;
        PARTAB.AFRPAR.KON(1, s) = 100 * s + 1;
        PARTAB.AFRPAR.SCALE(1, s) = 1.0f;
        for (int i = 1; i <= 2; ++i) {
            PARTAB.LOCPAR.KON(i, s) = 100 * s + i;
            PARTAB.LOCPAR.SCALE(i, s) = 1.0f;
        }
        if (s > 1) PARTAB.LOCPAR.KON(2, s) = 102;
        PARTAB.LOCPAR.LOW(1, s) = kPos[s - 1] - 0.5f;
        PARTAB.LOCPAR.UPP(1, s) = kPos[s - 1] + 0.5f;
        PARTAB.LOCPAR.LOW(2, s) = 0.1f;
        PARTAB.LOCPAR.UPP(2, s) = 0.8f;
    }
    // The data: the model at the true values plus noise.
    for (int s = 1; s <= 6; ++s) {
        PARWRK.PLOC(1, s) = kPos[s - 1];
        PARWRK.PLOC(2, s) = 0.28f;
    }
    int ierr = 0;
    INTFUN(0, ierr);
    // Fills SUBSP from the PLOC values set above, so it must run before the data are summed from
    // SUBSP.
    ULOLOC();
    int idum = 0;
    for (int i = 1; i <= kN; ++i) {
        float y = 1.0f;
        for (int s = 1; s <= 6; ++s) y += 0.8f * kArea[s - 1] * FITTAB.SUBSP(i, 1, s);
        // The noise amplitude equals the 0.01 stored in TSIG, so a good fit should reach a reduced
        // chi-squared near 1.
        FITTAB.TMEAS(i, 1) = FITTAB.TDATA(i, 1) = y + 0.01f * GASDEV(idum);
    }
}

void startValues() {
    for (int s = 1; s <= 6; ++s) {
        // Shifts the positions by 0, +0.05 and -0.05 in turn, well inside the bounds of 0.5 on
        // either side.
        PARTAB.LOCPAR.VAL(1, s) = kPos[s - 1] + 0.05f * float(s % 3 - 1);
        PARTAB.LOCPAR.VAL(2, s) = 0.33f;
        PARTAB.AFRPAR.VAL(1, s) = 1.0f;
    }
    PARTAB.BASPAR.VAL(1, 1) = 0.95f;
}
}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "zorva_bench_fit";
    fs::create_directories(dir);
    fs::current_path(dir);
    // Points the home directory at the scratch directory, which is removed at the end.
    setenv("HOME", dir.c_str(), 1);
    HeadlessHost host;
    setHost(&host);
    ZStateReset();
    ZLibInit("");
    setStartValues();
    TXTSCR.ROWS = 30;
    TXTSCR.COLUMNS = 80;
    // The work array is prepared for the same length that NFFT records; the two must be changed
    // together.
    RFFTI(2048, FFTWRK.WSAVE.data());
    FFTWRK.NFFT = 2048;
    // Seeded before table() draws the noise, and table() runs once, so every method fits the same
    // data.
    RMARIN_SEED(1802, 9373);
    FITCTL(kFcCount) = 13;
    FITCTL.MODEL() = 2;
    FITCTL(kFcEvalGlo) = 10;
    FITCTL(kFcEvalLoc) = 4000;
    FITCTL(kFcEvalArea) = 10;
    PARTAB.PAROUT = "bench.spi";
    table();
    std::printf("sextet, 1024 channels, 7 local nonlinear and 7 linear parameters\n");
    for (int method : {1, 2, -2, 3, 5}) {
        // DOFIT leaves its fitted values in the parameter table, so each method has to be given
        // the same start again.
        startValues();
        FITCTL.METHOD() = method;
        const auto t0 = std::chrono::steady_clock::now();
        DOFIT(3);
        const auto t1 = std::chrono::steady_clock::now();
        // The width can be compared with the true 0.28; the fit starts from 0.33.
        std::printf("METHOD %2d: %8.1f ms, reduced chi-squared %.4f, status %d, width %.4f\n",
                    method, std::chrono::duration<double, std::milli>(t1 - t0).count(),
                    double(PARWRK.RCHMIN), FITSTA.FITSTA, double(PARTAB.LOCPAR.VAL(2, 1)));
    }
    // The host is a local object, so it is unregistered before main returns.
    setHost(nullptr);
    fs::remove_all(dir);
    return 0;
}
