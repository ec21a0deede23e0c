// The heavy models give the numbers they always gave: orientation sums of
// the nuclear lines, the one-spin and two-spin global models and the
// spin-coupled site models, on a table of cases, against the values recorded
// in tests/physics/model_outputs.txt (see tests/outputfix.h).  Any change to
// how these are computed (solvers, loops, batching) must keep this green.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "outputfix.h"
#include "physfix.h"
#include "physics/defgrd.h"
#include "physics/elstat.h"
#include "physics/eul2mat.h"
#include "physics/intfun.h"
#include "physics/origrd.h"
#include "physics/smgrid.h"
#include "physics/spinop.h"
#include "physics/ulolc1.h"
#include "physics/ulolc5.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

namespace {
constexpr int kN = 128;  // channels of every recorded spectrum
const char* const kFile = "tests/physics/model_outputs.txt";
outputfix::Recorded* rec = nullptr;  // the suite's recorded values

std::vector<double> spectrum(const std::vector<real>& sub) {
    return std::vector<double>(sub.begin(), sub.begin() + kN);
}

// Per-state spin vectors and populations that vary with the direction, so
// that every direction and state puts its lines somewhere else.
struct States {
    std::vector<real> sx, sy, sz, pop;
    States(int ld, int nst, int nor) : sx(size_t(ld * nor)), sy(sx), sz(sx), pop(sx) {
        for (int k = 1; k <= nor; ++k)
            for (int j = 1; j <= nst; ++j) {
                const size_t i = size_t((k - 1) * ld + (j - 1));
                const real m = 2.5f - real(j - 1);
                sx[i] = 0.3f * m * ORIGRD.DX(k) + 0.05f * real(j);
                sy[i] = 0.4f * m * ORIGRD.DY(k);
                sz[i] = m * ORIGRD.DZ(k) + 0.1f;
                pop[i] = (j == 1 ? 0.5f : 0.5f / real(nst)) + 0.001f * real(k % 7);
            }
    }
};

class ModelOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        physfix::setUp();
        resetOrigrd();
        resetSpinop();
        resetElstat();
        resetFittab();
        resetPartab();
        resetParwrk();
        resetFitsta();
        SWITCH.DIAG = 1;
    }
    static void SetUpTestSuite() { rec = new outputfix::Recorded(kFile); }
    static void TearDownTestSuite() {
        rec->finish();
        delete rec;
        rec = nullptr;
    }
};

// Orientation sums over a 60-direction grid: every solver, every geometry,
// one state and three populated states, with and without applied field,
// Lorentzian and Voigt lines, a backwards velocity axis.
TEST_F(ModelOutputs, OrientationSums) {
    int4 n = 5, ierr = 0;
    DEFGRD(4, n, 1, 0.0f, ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(ORIGRD.NOR, 60);
    Mat3 a{}, efg{};
    a(1, 1) = -180.0f;
    a(2, 2) = -210.0f;
    a(3, 3) = -240.0f;
    a(1, 2) = 12.0f;
    a(2, 3) = -8.0f;
    efg(1, 1) = -0.3f;
    efg(2, 2) = -0.5f;
    efg(3, 3) = 0.8f;
    efg(1, 3) = 0.2f;
    efg(1, 2) = -0.1f;
    struct Case {
        int diag4, geo, nst;
        real b0, width, step;
    } cases[] = {
        {1, -2, 1, 0.0f, 0.25f, 0.12f},  {1, -1, 1, 40.0f, 0.25f, 0.12f},
        {1, 0, 3, 40.0f, 0.25f, 0.12f},  {1, 1, 3, 40.0f, -0.3f, 0.12f},
        {1, 2, 3, 0.0f, 0.25f, -0.12f},  {0, -2, 3, 40.0f, 0.25f, 0.12f},
        {0, 1, 1, 40.0f, 0.25f, 0.12f},  {2, -2, 3, 40.0f, 0.25f, 0.12f},
        {2, -1, 1, 0.0f, 0.25f, 0.12f},  {2, 2, 3, 60.0f, -0.3f, -0.12f},
    };
    const States st(kElstatStates, 3, ORIGRD.NOR);
    for (const auto& c : cases) {
        SWITCH.DIAG4 = c.diag4;
        Arr1<real, 10> hdr;
        hdr(1) = c.b0;
        hdr(6) = 64.5f;
        hdr(7) = c.step;
        std::vector<real> sub(kN, 0.0f);
        SMGRID(kElstatStates, c.nst, st.sx.data(), st.sy.data(), st.sz.data(), st.pop.data(), a,
               efg, 0.35f, c.width, c.geo, kN, kN, hdr, FView1<real>(sub.data(), kN));
        rec->check("smgrid_d" + std::to_string(c.diag4) + "_g" + std::to_string(c.geo) + "_n" +
                       std::to_string(c.nst) + "_b" + std::to_string(int(c.b0)) + "_s" +
                       (c.step < 0 ? "m" : "p"),
                   spectrum(sub));
    }
    EXPECT_TRUE(physfix::messages().empty());
}

// The static-field models' sums: model 5 across the beam (second direction
// set) and along it, model 51 with its spread spin vector.
TEST_F(ModelOutputs, StaticFieldSums) {
    int4 n = 5, ierr = 0;
    DEFGRD090(4, n, 1, 0.0f, ierr);
    ASSERT_EQ(ierr, 0);
    Mat3 a{}, efg{};
    MIDENT3(a);
    for (int i = 1; i <= 3; ++i) a(i, i) = -1.0f;
    efg(1, 1) = 0.4f;
    efg(2, 2) = -0.1f;
    efg(3, 3) = -0.3f;
    efg(2, 3) = 0.15f;
    struct Case {
        int model, nst, geo, flag;
    } cases[] = {{5, 2, -1, 0}, {5, 2, 0, 0}, {5, 1, 1, -1}, {51, 6, 0, 0}, {51, 4, -1, 0}};
    for (const auto& c : cases) {
        FITCTL.MODEL() = c.model;
        const int cols = c.model == 51 ? 1 : ORIGRD.NOR;
        std::vector<real> sx(size_t(c.nst * cols)), sy(sx), sz(sx), pop(sx);
        for (int k = 1; k <= cols; ++k)
            for (int j = 1; j <= c.nst; ++j) {
                const size_t i = size_t((k - 1) * c.nst + (j - 1));
                sx[i] = 300.0f * ORIGRD.DX2(k) + 10.0f * real(j);
                sy[i] = 280.0f * ORIGRD.DY2(k);
                sz[i] = 320.0f * ORIGRD.DZ(k) - 5.0f * real(j);
                pop[i] = 1.0f / real(c.nst);
            }
        Arr1<real, 10> hdr;
        hdr(1) = 20.0f;
        hdr(6) = 64.5f;
        hdr(7) = 0.12f;
        std::vector<real> sub(kN, 0.0f);
        SMGRID1(c.nst, 1, sx.data(), sy.data(), sz.data(), pop.data(), a, efg, 0.2f, 0.28f, c.geo,
                kN, kN, hdr, c.flag, FView1<real>(sub.data(), kN));
        rec->check("smgrid1_m" + std::to_string(c.model) + "_n" + std::to_string(c.nst) + "_g" +
                       std::to_string(c.geo),
                   spectrum(sub));
    }
    EXPECT_TRUE(physfix::messages().empty());
}

// The spectra of the global-model cases: zero field, a field, the same field
// again (copied), another field and temperature.
void setSpectra() {
    const real bt[4][2] = {{0.0f, 4.2f}, {40.0f, 4.2f}, {40.005f, 4.2f}, {60.0f, 40.0f}};
    FITTAB.NTAB = 4;
    for (int k = 1; k <= 4; ++k) {
        FITTAB.TIHDR(1, k) = kN;
        FITTAB.TIHDR(3, k) = k - 2;
        FITTAB.TRHDR(1, k) = bt[k - 1][0];
        FITTAB.TRHDR(2, k) = bt[k - 1][1];
        FITTAB.TRHDR(6, k) = 64.5f;
        FITTAB.TRHDR(7, k) = 0.12f;
    }
}

// Every per-state and per-direction result of each spectrum; spectrum 3
// (within 0.01 kG of spectrum 2) must be spectrum 2's copy.
void checkElstat(const std::string& tag, int nst, bool two) {
    const ElstatBlock& el = ELSTAT;
    const int nor = ORIGRD.NOR;
    for (const ElStateArr* a : {&el.E, &el.WPOP, &el.SX1, &el.SY1, &el.SZ1, &el.SX2})
        for (int d = 1; d <= nor; ++d)
            for (int i = 1; i <= nst; ++i) ASSERT_EQ((*a)(i, d, 3), (*a)(i, d, 2)) << tag;
    for (int k : {1, 2, 4}) {
        const std::string t = tag + "_k" + std::to_string(k);
        auto states = [&](const ElStateArr& x) {
            std::vector<double> v;
            for (int d = 1; d <= nor; ++d)
                for (int i = 1; i <= nst; ++i) v.push_back(x(i, d, k));
            return v;
        };
        auto dirs = [&](const ElDirArr& x) {
            std::vector<double> v;
            for (int d = 1; d <= nor; ++d) v.push_back(x(d, k));
            return v;
        };
        // Expectation values are compared on the scale of the spin.
        rec->check(t + "_E", states(el.E), 16);
        rec->check(t + "_WPOP", states(el.WPOP));
        rec->check(t + "_SX1", states(el.SX1), 16);
        rec->check(t + "_SY1", states(el.SY1), 16);
        rec->check(t + "_SZ1", states(el.SZ1), 16);
        rec->check(t + "_FX1", dirs(el.FX1));
        rec->check(t + "_FY1", dirs(el.FY1));
        rec->check(t + "_FZ1", dirs(el.FZ1));
        if (!two) continue;
        rec->check(t + "_SX2", states(el.SX2), 16);
        rec->check(t + "_SY2", states(el.SY2), 16);
        rec->check(t + "_SZ2", states(el.SZ2), 16);
        rec->check(t + "_FX2", dirs(el.FX2));
        rec->check(t + "_FY2", dirs(el.FY2));
        rec->check(t + "_FZ2", dirs(el.FZ2));
    }
}

void setGlobal(std::initializer_list<float> p) {
    int i = 1;
    for (float x : p) PARWRK.PGLO(i++, 1) = x;
}

// Site 1's subspectra of every spectrum.
void checkSite(const std::string& tag) {
    for (int k = 1; k <= FITTAB.NTAB; ++k) {
        std::vector<double> v;
        for (int i = 1; i <= kN; ++i) v.push_back(FITTAB.SUBSP(i, k, 1));
        rec->check(tag + "_k" + std::to_string(k), v);
    }
}

// A site's EFG, angles, A tensor, isomer shift, width, switch.
void setSite(int rlx) {
    const float ps[] = {1.0f, 0.3f, 10, 40, 70, -200, -220, -250, 5, 15, 25, 0.4f, 0.3f, 1.0f};
    for (int i = 0; i < 14; ++i) PARWRK.PLOC(i + 1, 1) = ps[i];
    for (int k = 1; k <= FITTAB.NTAB; ++k) FITTAB.TIHDR(4, k) = rlx;
}
}  // namespace

// One spin: S = 5/2 with both solver switches, S = 3/2, S = 1/2; then site
// model 1 with slow and with fast relaxation on the S = 5/2 results.
TEST_F(ModelOutputs, OneSpinGlobalModelAndSite) {
    setSpectra();
    FITCTL.MODEL() = 1;
    PARTAB.GLOINT(kGiSym, 1) = 4;
    PARTAB.GLOINT(kGiGrid, 1) = 2;
    struct Case {
        int n, diag;
    } cases[] = {{6, 2}, {4, 1}, {2, 1}, {6, 1}};
    for (const auto& c : cases) {
        PARTAB.GLOINT(kGiSt1, 1) = c.n;
        setGlobal({1.2f, 0.2f, 0.0f, 2.0f, 2.05f, 1.95f});
        SWITCH.DIAG = c.diag;
        int4 ierr = -1;
        INTFUN(0, ierr);
        ASSERT_EQ(ierr, 0);
        ASSERT_EQ(ORIGRD.NOR, 12);
        ULOGLO(ierr);
        ASSERT_EQ(ierr, 0);
        checkElstat("m1_n" + std::to_string(c.n) + "_d" + std::to_string(c.diag), c.n, false);
    }
    // The S = 5/2 results of the last case feed the site.
    for (int rlx : {1, 0}) {
        setSite(rlx);
        ULOLC1(1);
        checkSite("site1_r" + std::to_string(rlx));
    }
    EXPECT_TRUE(physfix::messages().empty());
}

// Two spins: 6 x 2 states over 60 directions, 10 x 6 states over a few;
// site model 4 coupled to each spin with slow relaxation.
TEST_F(ModelOutputs, TwoSpinGlobalModelAndSite) {
    setSpectra();
    FITCTL.MODEL() = 4;
    struct Case {
        int n1, n2, sym, grid;
    } cases[] = {{10, 6, 2, 2}, {6, 2, 4, 2}};
    for (const auto& c : cases) {
        PARTAB.GLOINT(kGiSym, 1) = c.sym;
        PARTAB.GLOINT(kGiGrid, 1) = c.grid;
        PARTAB.GLOINT(kGiSt1, 1) = c.n1;
        PARTAB.GLOINT(kGiSt2, 1) = c.n2;
        setGlobal({1.2f, 0.2f, 2.0f, 2.05f, 1.95f, 0.8f, 0.1f, 2.0f, 2.1f, 1.9f, 20.0f, 40.0f,
                   60.0f, 0.3f, 0.4f, 0.5f});
        int4 ierr = -1;
        INTFUN(0, ierr);
        ASSERT_EQ(ierr, 0);
        ULOGLO(ierr);
        ASSERT_EQ(ierr, 0);
        checkElstat("m4_n" + std::to_string(c.n1) + "x" + std::to_string(c.n2), c.n1 * c.n2,
                    true);
    }
    setSite(1);
    for (int spin : {1, 2}) {
        PARTAB.LOCINT(kLiSpin, 1) = spin;
        ULOLC4(1);
        checkSite("site4_spin" + std::to_string(spin));
    }
    EXPECT_TRUE(physfix::messages().empty());
}
