// Model benchmark: the time of one global evaluation of the spin models over
// the full 1860-direction grid (one fit-table spectrum), and of one site
// evaluation of the site models into a 1024-channel subspectrum.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "fitting/fitdata.h"
#include "fitting/partab.h"
#include "physics/defgrd.h"
#include "physics/elstat.h"
#include "physics/intfun.h"
#include "physics/origrd.h"
#include "physics/ulolc1.h"
#include "physics/ulolc2.h"
#include "physics/ulolc5.h"
#include "physics/ulolc6.h"
#include "shell/shellblk.h"
#include "spectra/fittab.h"

namespace {
using Clock = std::chrono::steady_clock;

template <class F>
double msPerCall(int calls, F&& f) {
    f();  // warm-up
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / calls;
}

void setUpModel(int model, int ksym, int rings) {
    FITCTL.MODEL() = model;
    PARTAB.GLOINT(kGiSym, 1) = ksym;
    PARTAB.GLOINT(kGiGrid, 1) = rings;
    int4 ierr = 0;
    INTFUN(0, ierr);
    if (ierr != 0) std::printf("set-up failed: %d\n", ierr);
}

double globalMs(int calls) {
    return msPerCall(calls, [] {
        int4 ierr = 0;
        ULOGLO(ierr);
    });
}
}  // namespace

int main() {
    PHYCON.PI = std::atan2(0.0f, -1.0f);
    PHYCON.WIDDEF = 0.19f;
    PHYCON.DEGRAD = PHYCON.PI / 180.0f;
    PHYCON.BOHRM = 0.0466872f;
    PHYCON.BOLTZ = 0.695028f;
    SWITCH.DIAG4 = 1;
    FITTAB.NTAB = 1;
    FITTAB.TIHDR(1, 1) = 1024;
    FITTAB.TIHDR(4, 1) = 1;
    FITTAB.TRHDR(1, 1) = 40.0f;
    FITTAB.TRHDR(2, 1) = 4.2f;
    FITTAB.TRHDR(6, 1) = 512.5f;
    FITTAB.TRHDR(7, 1) = 0.02f;

    std::printf("Global evaluation over the grid (one spectrum)\n");
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    const float p1[] = {1.2f, 0.2f, 0.0f, 2.0f, 2.05f, 1.95f};
    for (int i = 0; i < 6; ++i) PARWRK.PGLO(i + 1, 1) = p1[i];
    setUpModel(1, 4, 30);
    for (int diag : {1, 2}) {
        SWITCH.DIAG = diag;
        std::printf("  one spin S=5/2, %4d directions, %-12s %9.2f ms\n", ORIGRD.NOR,
                    diag == 2 ? "CHEEVX" : "XCH", globalMs(5));
    }
    const float p4[] = {1.2f, 0.2f, 2.0f, 2.05f, 1.95f, 0.8f, 0.1f, 2.0f,
                        2.1f, 1.9f, 20.0f, 40.0f, 60.0f, 0.3f, 0.4f, 0.5f};
    for (int i = 0; i < 16; ++i) PARWRK.PGLO(i + 1, 1) = p4[i];
    PARTAB.GLOINT(kGiSt2, 1) = 2;
    setUpModel(4, 4, 30);
    std::printf("  two spins 5/2 x 1/2 (12 states), %4d directions %9.2f ms\n", ORIGRD.NOR,
                globalMs(3));
    PARTAB.GLOINT(kGiSt1, 1) = 10;
    PARTAB.GLOINT(kGiSt2, 1) = 6;
    setUpModel(4, 4, 5);
    const double ms60 = globalMs(2);
    std::printf("  two spins 9/2 x 5/2 (60 states), %4d directions %9.2f ms (%.2f ms/direction)\n",
                ORIGRD.NOR, ms60, ms60 / ORIGRD.NOR);

    std::printf("Site evaluation into 1024 channels\n");
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    for (int i = 0; i < 6; ++i) PARWRK.PGLO(i + 1, 1) = p1[i];
    setUpModel(1, 4, 30);
    SWITCH.DIAG = 1;
    int4 ierr = 0;
    ULOGLO(ierr);
    const float ps[] = {1.0f, 0.3f, 10, 40, 70, -200, -220, -250, 5, 15, 25, 0.4f, 0.3f, 1.0f};
    for (int i = 0; i < 14; ++i) PARWRK.PLOC(i + 1, 1) = ps[i];
    std::printf("  model 1, slow relaxation (6 states, 1860 dir.) %9.2f ms\n",
                msPerCall(5, [] { ULOLC1(1); }));
    FITTAB.TIHDR(4, 1) = 0;
    std::printf("  model 1, fast relaxation (1860 dir.)           %9.2f ms\n",
                msPerCall(5, [] { ULOLC1(1); }));
    const float pl[] = {0.3f, 0.3f, 0.25f, 0.35f};
    for (int i = 0; i < 4; ++i) PARWRK.PLOC(i + 1, 1) = pl[i];
    std::printf("  model 2, one Lorentzian line                   %9.3f ms\n",
                msPerCall(200, [] { ULOLC2(1); }));
    std::printf("  model 3, doublet                               %9.3f ms\n",
                msPerCall(200, [] { ULOLC3(1); }));
    const float p6[] = {0.25f, 1.0f, 1.0f, 0.3f, 0.1f, 1.0f, 0.0f, 2.0f, 3.0f};
    for (int i = 0; i < 9; ++i) PARWRK.PLOC(i + 1, 1) = p6[i];
    std::printf("  model 6, 29-point distribution                 %9.3f ms\n",
                msPerCall(200, [] { ULOLC6(1); }));
    std::printf("  model 7, 441-point distribution                %9.3f ms\n",
                msPerCall(200, [] { ULOLC7(1); }));
    return 0;
}
