// Model benchmark: the time of one global evaluation of the spin models over
// the full 1860-direction grid (one fit-table spectrum), beside the same
// evaluation by the earlier code path (bench/earlier_models.h) with the
// ratio and a check that both give the same numbers; the general solver
// alone by order, beside its earlier loop order; and one site evaluation of
// the site models into a 1024-channel subspectrum.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench/cpuclock.h"
#include "bench/earlier_models.h"

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physics/defgrd.h"
#include "physics/elstat.h"
#include "physics/eul2mat.h"
#include "physics/smgrid.h"
#include "physics/intfun.h"
#include "physics/origrd.h"
#include "physics/ulolc1.h"
#include "physics/ulolc2.h"
#include "physics/ulolc5.h"
#include "physics/ulolc6.h"
#include "physics/xch.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

namespace {
template <class F>
double msPerCall(int calls, F&& f) {
    f();  // warm-up
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / calls;
}

// Milliseconds per call over ROUNDS rounds of CALLS calls (after one
// warm-up call): the median of the rounds and half their spread (largest -
// smallest).
struct Timing {
    double median = 0.0, half = 0.0;
};
Timing rounds(int rounds, int calls, const std::function<void()>& f) {
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) t.push_back(msPerCall(calls, f));
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], 0.5 * (t.back() - t.front())};
}

// Today's and the earlier path timed in alternating rounds (other load on
// the machine hits both alike); medians with half their spread, the ratio.
double printPair(const char* what, const std::function<void()>& now, const std::function<void()>& then,
               int calls, const char* unit, double scale, bool same, int nrounds = 9) {
    std::vector<double> a, b;
    for (int r = 0; r < nrounds; ++r) {
        a.push_back(msPerCall(calls, now) * scale);
        b.push_back(msPerCall(calls, then) * scale);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const double ma = a[a.size() / 2], mb = b[b.size() / 2];
    std::printf("  %-46s %8.3f %s +- %.3f  earlier path %8.3f +- %.3f  %5.2fx  results %s\n", what,
                ma, unit, 0.5 * (a.back() - a.front()), mb, 0.5 * (b.back() - b.front()), mb / ma,
                same ? "identical" : "DIFFER");
    return ma;
}

// Distinct input sets cycled by the fresh timings: more than the orientation
// sums keep lines for, so every call computes its lines.
constexpr int kFreshSets = 16;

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

// Today's and the earlier evaluation of the current model: times, ratio and
// whether the results (the whole ELSTAT block) are the same bit for bit.
void compareGlobal(const char* what, int calls, int nrounds = 5) {
    const bool two = FITCTL.MODEL() == 4;
    auto earlierRun = [two] {
        int4 ierr = 0;
        if (two)
            earlier::ULOGL4(ierr);
        else
            earlier::ULOGL1(ierr);
    };
    resetElstat();
    earlierRun();
    const auto before = std::make_unique<ElstatBlock>(ELSTAT);
    resetElstat();
    int4 ierr = 0;
    ULOGLO(ierr);
    const bool same = std::memcmp(before.get(), &ELSTAT, sizeof(ElstatBlock)) == 0;
    if (!same) {
        const float* a = reinterpret_cast<const float*>(before.get());
        const float* b = reinterpret_cast<const float*>(&ELSTAT);
        size_t nd = 0, first = 0;
        double worst = 0;
        for (size_t i = 0; i < sizeof(ElstatBlock) / 4; ++i)
            if (std::memcmp(a + i, b + i, 4) != 0) {
                if (nd++ == 0) first = i;
                worst = std::fmax(worst, std::fabs(double(a[i]) - double(b[i])));
            }
        std::printf("    %zu values differ, first at %zu (of %zu per array), largest difference %g\n", nd, first,
                    ElStateArr::size(), worst);
    }
    printPair(what, [] {
        int4 e = 0;
        ULOGLO(e);
    }, earlierRun, calls, "ms", 1.0, same, nrounds);
}

// Site model 1 on site 1 of spectrum 1, today's against the earlier path
// (one field at a time).  Fresh: each call with another hyperfine tensor
// (kFreshSets of them in turn), as a fit's or a Flash change of a global or a
// field parameter has it; the subspectra of every set compared bit for bit.
// Then today's path called again and again with the same inputs, which the
// line cache answers: labelled as such.
void compareSite(const char* what, int calls) {
    auto sub = [] { return std::vector<float>(&FITTAB.SUBSP(1, 1, 1), &FITTAB.SUBSP(1, 1, 1) + 1024); };
    const real a0[3] = {PARWRK.PLOC(6, 1), PARWRK.PLOC(7, 1), PARWRK.PLOC(8, 1)};
    auto useSet = [&](int j) {
        for (int i = 0; i < 3; ++i) PARWRK.PLOC(6 + i, 1) = a0[i] * (1.0f + 0.002f * real(j + 1));
    };
    bool same = true;
    for (int j = 0; j < kFreshSets; ++j) {
        useSet(j);
        earlier::ULOLC1(1);
        const std::vector<float> before = sub();
        ULOLC1(1);
        same = same && std::memcmp(before.data(), sub().data(), before.size() * sizeof(float)) == 0;
    }
    int kn = 0, kt = 0;
    char label[128];
    std::snprintf(label, sizeof label, "%s, fresh", what);
    printPair(label, [&] { useSet(kn++ % kFreshSets); ULOLC1(1); },
              [&] { useSet(kt++ % kFreshSets); earlier::ULOLC1(1); }, calls, "ms", 1.0, same);
    useSet(0);
    const Timing c = rounds(9, calls, [] { ULOLC1(1); });
    std::printf("  %-46s %8.3f ms +- %.3f  (the same inputs every call: the line cache answers)\n",
                "  the same, repeated identical call", c.median, c.half);
    for (int i = 0; i < 3; ++i) PARWRK.PLOC(6 + i, 1) = a0[i];
}

// The orientation sum of one site over the full grid (1860 directions, one
// state with a spin vector per direction, applied field, 1024 channels) for
// each geometry code, today's against the earlier path.  Fresh: the spin
// vectors scaled differently at each call (kFreshSets sets in turn), so the
// fields are new every time, as in a fit; every set's subspectra compared
// bit for bit.  The repeated identical call on its own line, labelled.
void comparePowder() {
    int4 n = 30, ierr = 0;
    DEFGRD(4, n, 1, 0.0f, ierr);
    Mat3 a, efg;
    MIDENT3(a);
    for (int i = 1; i <= 3; ++i) a(i, i) = -200.0f;
    efg(1, 1) = -0.3f;
    efg(2, 2) = -0.5f;
    efg(3, 3) = 0.8f;
    efg(1, 3) = 0.2f;
    const int nor = ORIGRD.NOR;
    std::vector<std::vector<real>> sx(kFreshSets), sy(kFreshSets), sz(kFreshSets);
    std::vector<real> pop(kMaxDir, 1.0f);
    for (int j = 0; j < kFreshSets; ++j) {
        const real f = 1.0f + 0.01f * real(j);
        sx[j].assign(kMaxDir, 0.0f);
        sy[j].assign(kMaxDir, 0.0f);
        sz[j].assign(kMaxDir, 0.0f);
        for (int k = 1; k <= nor; ++k) {
            sx[j][size_t(k - 1)] = 0.5f * f * ORIGRD.DX(k);
            sy[j][size_t(k - 1)] = 0.5f * f * ORIGRD.DY(k);
            sz[j][size_t(k - 1)] = 1.5f * f * ORIGRD.DZ(k);
        }
    }
    std::vector<real> s1(1024), s2(1024);
    Arr1<real, 10> hdr;
    hdr(1) = 40.0f;
    hdr(6) = 512.5f;
    hdr(7) = 0.02f;
    std::printf("Orientation sum of one site, %d directions, 1024 channels (unrolled 4x4 solver)\n",
                nor);
    double worstFresh = 0.0;
    for (int geo = -2; geo <= 2; ++geo) {
        auto today = [&](int j) {
            SMGRID(1, 1, sx[j].data(), sy[j].data(), sz[j].data(), pop.data(), a, efg, 0.1f, 0.25f,
                   geo, 1024, 1024, hdr, FView1<real>(s1.data(), 1024));
        };
        auto then = [&](int j) {
            earlier::sm::SMGRID(1, 1, sx[j].data(), sy[j].data(), sz[j].data(), pop.data(), a, efg,
                                0.1f, 0.25f, geo, 1024, 1024, hdr, FView1<real>(s2.data(), 1024));
        };
        bool same = true;
        for (int j = 0; j < kFreshSets; ++j) {
            today(j);
            then(j);
            same = same && std::memcmp(s1.data(), s2.data(), s1.size() * sizeof(float)) == 0;
        }
        int kn = 0, kt = 0;
        char label[96];
        std::snprintf(label, sizeof label, "geometry code %2d, fresh sums", geo);
        worstFresh = std::max(worstFresh, printPair(label, [&] { today(kn++ % kFreshSets); },
                                                    [&] { then(kt++ % kFreshSets); }, 64, "ms",
                                                    1.0, same));
        const Timing c = rounds(9, 100, [&] { today(0); });
        std::printf("  %-46s %8.3f ms +- %.3f  (the same inputs every call: the line cache answers)\n",
                    "  the same, repeated identical call", c.median, c.half);
    }
    std::printf("  fresh sum, slowest geometry code: %.3f ms (target <= 0.25 ms)\n", worstFresh);
}

// The general solver on random Hermitian matrices of order n, today's
// against the earlier loop order.
void compareSolver(int n) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const int ld = 60, sets = 64;
    std::vector<std::vector<float>> mats(sets, std::vector<float>(2 * ld * n));
    for (auto& m : mats)
        for (float& x : m) x = u(rng);
    std::vector<float> ar(ld * n), ai(ld * n), w(n), zr(ld * n), zi(ld * n), f1(n), f2(n), fm(2 * n);
    int k = 0;
    auto load = [&] {
        const auto& m = mats[size_t(k++ % sets)];
        std::memcpy(ar.data(), m.data(), sizeof(float) * size_t(ld * n));
        std::memcpy(ai.data(), m.data() + ld * n, sizeof(float) * size_t(ld * n));
        for (int i = 0; i < n; ++i) ai[size_t(i + ld * i)] = 0.0f;
    };
    const int calls = n <= 12 ? 4000 : 80;
    int4 ierr = 0;
    char label[32];
    std::snprintf(label, sizeof label, "order %2d (earlier: loop order)", n);
    printPair(label, [&] {
            load();
            XCH(ld, n, ar.data(), ai.data(), w.data(), 1, zr.data(), zi.data(), f1.data(),
                f2.data(), fm.data(), ierr);
        }, [&] {
            load();
            xchref::XCH(ld, n, ar.data(), ai.data(), w.data(), 1, zr.data(), zi.data(), f1.data(),
                        f2.data(), fm.data(), ierr);
        }, calls, "us", 1e3, true, 5);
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

    std::printf("Medians of alternating rounds, +- half the spread of the rounds\n");
    std::printf("General Hermitian solver XCH, one call\n");
    for (int n : {6, 12, 60}) compareSolver(n);

    std::printf("Global evaluation over the grid (one spectrum)\n");
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    const float p1[] = {1.2f, 0.2f, 0.0f, 2.0f, 2.05f, 1.95f};
    for (int i = 0; i < 6; ++i) PARWRK.PGLO(i + 1, 1) = p1[i];
    setUpModel(1, 4, 30);
    char what[96];
    for (int diag : {1, 2}) {
        SWITCH.DIAG = diag;
        std::snprintf(what, sizeof what, "one spin S=5/2, %4d directions, %s", int(ORIGRD.NOR),
                      diag == 2 ? "CHEEVX" : "XCH");
        compareGlobal(what, 5);
    }
    SWITCH.DIAG = 1;
    const float p4[] = {1.2f, 0.2f, 2.0f, 2.05f, 1.95f, 0.8f, 0.1f, 2.0f,
                        2.1f, 1.9f, 20.0f, 40.0f, 60.0f, 0.3f, 0.4f, 0.5f};
    for (int i = 0; i < 16; ++i) PARWRK.PGLO(i + 1, 1) = p4[i];
    PARTAB.GLOINT(kGiSt2, 1) = 2;
    setUpModel(4, 4, 30);
    std::snprintf(what, sizeof what, "two spins 5/2 x 1/2 (12 states), %4d dir.", int(ORIGRD.NOR));
    compareGlobal(what, 3);
    PARTAB.GLOINT(kGiSt1, 1) = 10;
    PARTAB.GLOINT(kGiSt2, 1) = 6;
    setUpModel(4, 4, 5);
    std::snprintf(what, sizeof what, "two spins 9/2 x 5/2 (60 states), %4d dir.", int(ORIGRD.NOR));
    compareGlobal(what, 2);
    setUpModel(4, 4, 30);
    std::snprintf(what, sizeof what, "two spins 9/2 x 5/2 (60 states), %4d dir.", int(ORIGRD.NOR));
    compareGlobal(what, 1, 3);

    std::printf("Site evaluation into 1024 channels\n");
    PARTAB.GLOINT(kGiSt1, 1) = 6;
    for (int i = 0; i < 6; ++i) PARWRK.PGLO(i + 1, 1) = p1[i];
    setUpModel(1, 4, 30);
    SWITCH.DIAG = 1;
    int4 ierr = 0;
    ULOGLO(ierr);
    const float ps[] = {1.0f, 0.3f, 10, 40, 70, -200, -220, -250, 5, 15, 25, 0.4f, 0.3f, 1.0f};
    for (int i = 0; i < 14; ++i) PARWRK.PLOC(i + 1, 1) = ps[i];
    compareSite("model 1, slow relaxation (6 states, 1860 dir.)", 20);
    FITTAB.TIHDR(4, 1) = 0;
    compareSite("model 1, fast relaxation (1860 dir.)", 40);
    comparePowder();
    const float pl[] = {0.3f, 0.3f, 0.25f, 0.35f};
    for (int i = 0; i < 4; ++i) PARWRK.PLOC(i + 1, 1) = pl[i];
    auto plain = [](const char* what, const std::function<void()>& f) {
        const Timing t = rounds(5, 200, f);
        std::printf("  %-46s %8.3f ms +- %.3f\n", what, t.median, t.half);
    };
    plain("model 2, one Lorentzian line", [] { ULOLC2(1); });
    plain("model 3, doublet", [] { ULOLC3(1); });
    const float p6[] = {0.25f, 1.0f, 1.0f, 0.3f, 0.1f, 1.0f, 0.0f, 2.0f, 3.0f};
    for (int i = 0; i < 9; ++i) PARWRK.PLOC(i + 1, 1) = p6[i];
    plain("model 6, 29-point distribution", [] { ULOLC6(1); });
    plain("model 7, 441-point distribution", [] { ULOLC7(1); });
    return 0;
}
