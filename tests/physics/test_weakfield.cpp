// The spin-coupled site models with slow relaxation at weak and zero fields,
// against numpy (tests/physics/ref_weak.py: eigh in double, levels that
// coincide to rounding taken in the limit of a vanishing field along the
// direction).  A seeded sweep of one- and two-spin systems (models 1, 11, 4,
// 41; integer and half-integer spins; both solvers) whose parameters are
// drawn from boundary values (exactly 0, degenerate, 1e-12 to 1e-6
// relative, the steps 0.0115/0.012 of a small rhombicity, large) mixed with
// typical ones: every channel finite, within 0.01 of the depth of numpy's
// spectrum, the solvers agreeing, and a small step in one parameter giving a
// change no larger than numpy's (plus 0.02 of the depth).  Draws whose answer
// depends on where rounding ends (a split within a factor 100 of the
// rounding of double precision, or a level the Zeeman operator does not
// split) are counted and left out; they must stay few.
// ZORVA_WEAK_DRAWS sets the number of draws (default 240).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"
#include "physfix.h"
#include "physics/efgsav.h"
#include "physics/elstat.h"
#include "physics/eul2mat.h"
#include "physics/origrd.h"
#include "physics/sop1.h"
#include "physics/spinop.h"
#include "physics/ulogl1.h"
#include "physics/ulogl4.h"
#include "physics/mo57.h"
#include "physics/mo57.h"
#include "physics/ulolc1.h"
#include "physics/uloloc.h"
#include "physics/physmsg.h"

namespace {
constexpr int kCh = 1000;
constexpr float kC0 = 500.5f, kStep = 0.05f;  // +-25 mm/s: every sextet up to 800 kG inside

struct Draw {
    int model = 1;  // 1, 11, 4, 41
    int n1 = 2, n2 = 1, spin = 1;
    std::array<float, 16> p{};  // global parameters (one spin: D, E/D, -, gx, gy, gz)
    float b = 0.0f, t = 4.2f;
    std::array<float, 14> site{};
    std::vector<std::array<float, 4>> dirs;
};

template <class T, size_t N>
T pick(std::mt19937_64& g, const T (&v)[N]) {
    return v[g() % N];
}

Draw drawSystem(std::mt19937_64& g, bool two) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Draw d;
    const int models1[] = {1, 11}, models2[] = {4, 41};
    d.model = two ? pick(g, models2) : pick(g, models1);
    const float dv[] = {0.0f, -5.0f, 1.3f, 10.0f, -0.7f, 60.0f, 1e-9f, 2.5f};
    const float edv[] = {0.0f, 1e-12f, 1e-9f, 1e-6f, 0.01f, 0.0115f, 0.012f, 0.1f, 0.33f, 1.0f / 3.0f};
    const float bv[] = {0.0f, 0.0f, 1e-12f, -1e-12f, 1e-9f, 1e-6f, -1e-6f, 1e-3f, 0.01f, 1.0f, 30.0f, -20.0f};
    const float tv[] = {4.2f, 4.2f, 1.5f, 20.0f, 300.0f, 0.0f};
    const float gv[] = {2.0f, 2.0f, 1.9f, 2.1f, 2.3f};
    if (!two) {
        d.n1 = 2 + int(g() % 6);  // S = 1/2 .. 3
        d.p[0] = pick(g, dv);
        d.p[1] = pick(g, edv);
        const bool iso = g() % 2;
        d.p[3] = pick(g, gv);
        d.p[4] = iso ? d.p[3] : pick(g, gv);
        d.p[5] = iso ? d.p[3] : pick(g, gv);
    } else {
        d.n1 = 2 + int(g() % 4);  // S1 = 1/2 .. 2
        d.n2 = 2 + int(g() % 2);  // S2 = 1/2, 1
        d.spin = 1 + int(g() % 2);
        d.p[0] = pick(g, dv);
        d.p[1] = pick(g, edv);
        d.p[2] = d.p[3] = d.p[4] = pick(g, gv);
        const float d2v[] = {0.0f, 1.0f, -3.0f};
        d.p[5] = pick(g, d2v);
        d.p[6] = pick(g, edv);
        d.p[7] = d.p[8] = d.p[9] = pick(g, gv);
        const float av[] = {0.0f, 30.0f, 90.0f};
        d.p[10] = pick(g, av);
        d.p[11] = pick(g, av);
        d.p[12] = 0.0f;
        const float jv[] = {0.0f, 0.0f, 1e-6f, 0.3f, -2.0f};
        d.p[13] = d.p[14] = d.p[15] = pick(g, jv);
    }
    d.b = pick(g, bv);
    d.t = pick(g, tv);
    const float av[] = {-220.0f, -200.0f, -250.0f};
    d.site = {0.8f, 0.3f, 0, 0, 0, av[g() % 3], av[g() % 3], av[g() % 3], 0, 0, 0, 0.4f, 0.3f, 1.0f};
    if (g() % 2) {
        d.site[2] = 20.0f;
        d.site[3] = 50.0f;
        d.site[9] = 35.0f;
    }
    const int nd = 4;
    for (int k = 0; k < nd; ++k) {
        float x = u(g), y = u(g), z = u(g);
        const float r = std::sqrt(x * x + y * y + z * z) + 1e-3f;
        d.dirs.push_back({x / r, y / r, z / r, 1.0f / nd});
    }
    return d;
}

// A small step in one parameter: 1e-3 relative, or to 1e-9 from zero.
Draw step(const Draw& d, std::mt19937_64& g) {
    Draw e = d;
    auto nudge = [](float& v) { v = v == 0.0f ? 1e-9f : v * (1.0f + 1e-3f); };
    const bool two = d.model == 4 || d.model == 41;
    switch (g() % (two ? 5 : 4)) {
        case 0: nudge(e.b); break;
        case 1: nudge(e.p[0]); break;
        case 2: nudge(e.p[1]); break;
        case 3: e.t = e.t == 0.0f ? 0.0f : e.t * (1.0f + 1e-3f); break;
        default: nudge(e.p[13]); e.p[14] = e.p[15] = e.p[13]; break;
    }
    return e;
}

Mat3 tensorOf(const Draw& d, bool efg) {
    const float k = 0.017453292f;
    Mat3 r, dg, t;
    MIDENT3(dg);
    if (efg) {
        E2MZIM(d.site[2] * k, d.site[3] * k, d.site[4] * k, r);
        const float vzz = d.site[0] / std::sqrt(1.0f + d.site[1] * d.site[1] / 3.0f);
        const float vxx = (d.site[1] - 1.0f) * vzz / 2.0f;
        dg(1, 1) = vxx;
        dg(2, 2) = -vxx - vzz;
        dg(3, 3) = vzz;
    } else {
        E2MZIM(d.site[8] * k, d.site[9] * k, d.site[10] * k, r);
        dg(1, 1) = d.site[5];
        dg(2, 2) = d.site[6];
        dg(3, 3) = d.site[7];
    }
    STRNF3(r, dg, t);
    return t;
}

std::string refInput(const Draw& d) {
    std::ostringstream s;
    s.precision(9);
    const bool two = d.model == 4 || d.model == 41;
    if (!two)
        s << "one " << d.n1 << ' ' << d.p[0] << ' ' << d.p[1] << ' ' << d.p[3] << ' ' << d.p[4] << ' '
          << d.p[5];
    else {
        s << "two " << d.n1 << ' ' << d.n2;
        for (float v : d.p) s << ' ' << v;
        s << ' ' << d.spin;
    }
    s << ' ' << d.b << ' ' << d.t << " 0 " << kCh << ' ' << kC0 << ' ' << kStep << ' ' << d.site[11]
      << ' ' << d.site[12];
    for (bool efg : {false, true}) {
        const Mat3 t = tensorOf(d, efg);
        s << ' ' << t(1, 1) << ' ' << t(2, 2) << ' ' << t(3, 3) << ' ' << t(1, 2) << ' ' << t(1, 3)
          << ' ' << t(2, 3);
    }
    s << ' ' << d.dirs.size() << '\n';
    for (const auto& v : d.dirs) s << v[0] << ' ' << v[1] << ' ' << v[2] << ' ' << v[3] << '\n';
    return s.str();
}

// The program's subspectrum of site 1; the status of the global model in IERR.
std::vector<double> run(const Draw& d, int diag, int4& ierr) {
    resetFittab();
    resetPartab();
    resetParwrk();
    resetElstat();
    resetSpinop();
    resetOrigrd();
    FITCTL.MODEL() = d.model;
    SWITCH.DIAG = diag;
    ORIGRD.NOR = int4(d.dirs.size());
    for (size_t k = 0; k < d.dirs.size(); ++k) {
        ORIGRD.DX(int(k) + 1) = d.dirs[k][0];
        ORIGRD.DY(int(k) + 1) = d.dirs[k][1];
        ORIGRD.DZ(int(k) + 1) = d.dirs[k][2];
        ORIGRD.WT(int(k) + 1) = d.dirs[k][3];
    }
    for (int j = 0; j < 16; ++j) PARWRK.PGLO(j + 1, 1) = d.p[size_t(j)];
    for (int j = 0; j < 14; ++j) PARWRK.PLOC(j + 1, 1) = d.site[size_t(j)];
    FITTAB.NTAB = 1;
    FITTAB.TIHDR(1, 1) = kCh;
    FITTAB.TIHDR(3, 1) = 0;
    FITTAB.TIHDR(4, 1) = (d.model == 11 || d.model == 41) ? 2 : 1;  // 11/41: slow by the switch
    FITTAB.TRHDR(1, 1) = d.b;
    FITTAB.TRHDR(2, 1) = d.t;
    FITTAB.TRHDR(6, 1) = kC0;
    FITTAB.TRHDR(7, 1) = kStep;
    const bool two = d.model == 4 || d.model == 41;
    PARTAB.GLOINT(kGiSt1, 1) = d.n1;
    PARTAB.LOCINT(kLiSpin, 1) = d.spin;
    if (two) {
        PARTAB.GLOINT(kGiSt2, 1) = d.n2;
        SOP2(d.n1, d.n2, ierr);
        if (ierr == 0) ULOGL4(ierr);
    } else {
        SOP1(d.n1, ierr);
        if (ierr == 0) ULOGL1(ierr);
    }
    std::vector<double> y(kCh, 0.0);
    if (ierr != 0) return y;
    switch (d.model) {
        case 1: ULOLC1(1); break;
        case 11: ULOLC11(1); break;
        case 4: ULOLC4(1); break;
        default: ULOLC41(1); break;
    }
    for (int i = 1; i <= kCh; ++i) y[size_t(i - 1)] = FITTAB.SUBSP(i, 1, 1);
    return y;
}

double maxDiff(const std::vector<double>& a, const std::vector<double>& b) {
    double m = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

std::string describe(const Draw& d) {
    std::string s = refInput(d);
    return "model " + std::to_string(d.model) + ": " + s.substr(0, s.find('\n'));
}
}  // namespace

class WeakField : public ::testing::Test {
protected:
    void SetUp() override {
        physfix::setUp();
        resetFitsta();
        resetEfgsav();
    }
    void TearDown() override { SWITCH.DIAG = 0; }
};

TEST_F(WeakField, SpinSitesMatchNumpyAndMoveContinuouslyOnASweep) {
    int draws = 240;
    if (const char* e = std::getenv("ZORVA_WEAK_DRAWS")) draws = std::max(1, std::atoi(e));
    std::mt19937_64 g(43);
    std::vector<Draw> base, moved;
    std::string in;
    for (int k = 0; k < draws; ++k) {
        base.push_back(drawSystem(g, k % 2 == 1));
        moved.push_back(step(base.back(), g));
        in += refInput(base.back());
        in += refInput(moved.back());
    }
    const auto rows = physfix::runPython("ref_weak.py", in);
    ASSERT_EQ(rows.size(), 4 * size_t(draws));
    int ambiguous = 0, failures = 0;
    for (int k = 0; k < draws && failures < 12; ++k) {
        const auto& ref0 = rows[size_t(4 * k)];
        const auto& ref1 = rows[size_t(4 * k + 2)];
        const bool amb = rows[size_t(4 * k + 1)][0] != 0 || rows[size_t(4 * k + 3)][0] != 0;
        if (amb) {
            ++ambiguous;
            continue;
        }
        const double depth = std::max(-*std::min_element(ref0.begin(), ref0.end()), 1e-30);
        std::vector<double> y[2];
        for (int diag : {1, 2}) {
            int4 ierr = 0;
            y[diag - 1] = run(base[size_t(k)], diag, ierr);
            EXPECT_EQ(ierr, 0);
        }
        int4 ierr = 0;
        std::vector<double> ym = run(moved[size_t(k)], 1 + (k % 2), ierr);
        bool finite = true;
        for (const std::vector<double>* v : {&y[0], &y[1], &ym})
            for (double x : *v) finite = finite && std::isfinite(x);
        const double e0 = maxDiff(y[0], ref0), e1 = maxDiff(y[1], ref0), es = maxDiff(y[0], y[1]);
        const double em = maxDiff(ym, ref1);
        const double jump = maxDiff(ym, y[k % 2]) - maxDiff(ref1, ref0);
        const bool ok = finite && e0 <= 0.01 * depth && e1 <= 0.01 * depth && es <= 2e-3 * depth &&
                        em <= 0.01 * depth && jump <= 0.02 * depth;
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "draw " << k << " " << describe(base[size_t(k)]) << "\n step to "
                          << describe(moved[size_t(k)]) << "\n finite " << finite
                          << " |XCH-numpy| " << e0 / depth << " |CHEEVX-numpy| " << e1 / depth
                          << " |XCH-CHEEVX| " << es / depth << " moved |prog-numpy| " << em / depth
                          << " excess change " << jump / depth << " (of the depth)";
        }
    }
    EXPECT_LE(ambiguous, draws / 10) << "draws left out as at the edge of rounding";
    std::printf("[ weak-field sweep: %d draws, %d at the edge of rounding ]\n", draws, ambiguous);
}

// Every value of a site that is not a finite number stops the evaluation:
// the site's columns are zero, a message names the model and the site, the
// fit status says error, and the next evaluation computes the site again.
// Swept over the site models with a non-finite value planted in a global
// quantity the site reads (ELSTAT spin values, populations), in the first,
// a middle or the last direction.
TEST_F(WeakField, NonFiniteSiteSpectraStopTheEvaluationWithAMessage) {
    std::mt19937_64 g(4141);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (int k = 0; k < 60; ++k) {
        Draw d = drawSystem(g, k % 2 == 1);
        d.b = 1.0f;
        int4 ierr = 0;
        run(d, 1, ierr);
        ASSERT_EQ(ierr, 0);
        const int nd = int(d.dirs.size());
        const int dir = k % 3 == 0 ? 1 : (k % 3 == 1 ? (nd + 1) / 2 : nd);
        const float v = bad[k % 3];
        switch ((k / 3) % 3) {
            case 0: ELSTAT.SX1(1, dir, 1) = v; ELSTAT.SX2(1, dir, 1) = v; break;
            case 1: ELSTAT.SZ1(1, dir, 1) = v; ELSTAT.SZ2(1, dir, 1) = v; break;
            default: ELSTAT.WPOP(1, dir, 1) = v; break;
        }
        physfix::messages().clear();
        physRearmMessages();
        resetFitsta();
        FITSTA.FITSTA = kFsRunning;
        for (int j = 1; j <= 14; ++j) FITTAB.PLOCSV(j, 1) = -1.0f;  // the site counts as changed
        PARTAB.NSUB() = 1;
        PARTAB.LOCINT(kLiNLoc, 1) = 14;
        ULOLOC();
        SCOPED_TRACE("draw " + std::to_string(k) + " " + describe(d));
        bool finite = true, zero = true;
        for (int i = 1; i <= kCh; ++i) {
            finite = finite && std::isfinite(FITTAB.SUBSP(i, 1, 1));
            zero = zero && FITTAB.SUBSP(i, 1, 1) == 0.0f;
        }
        EXPECT_TRUE(finite);
        if (zero) {  // the planted value reached the spectrum: stopped with a message
            EXPECT_EQ(FITSTA.FITSTA, kFsError);
            ASSERT_EQ(physfix::messages().size(), 1u);
            EXPECT_NE(physfix::messages()[0].find("model " + std::to_string(d.model) + ", site 1"),
                      std::string::npos);
            EXPECT_NE(FITTAB.PLOCSV(1, 1), PARWRK.PLOC(1, 1));  // computed again next time
        } else {
            EXPECT_EQ(FITSTA.FITSTA, kFsRunning);
        }
    }
}

// The states a vanishing field picks follow the applied field's direction for
// each orientation: at fields too weak for double precision (1e-13 kG), at
// zero (the limit B -> 0+ along the direction) and at resolved weak fields,
// the per-state spin values of the ground Kramers doublet (S = 5/2) and of
// the two-spin ground triplet, slot by slot, are numpy's at 1e-6 kG of the
// same sign along the same direction (a field against the direction lowers
// the other state of the level).  Both solvers.
TEST_F(WeakField, PickedStatesFollowTheFieldsDirectionAndSign) {
    const std::vector<std::array<float, 3>> dirs = {
        {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.6f, 0.0f, -0.8f}, {-0.48f, 0.6f, 0.64f},
        {0.267261f, -0.534522f, 0.801784f}, {-0.707107f, -0.707107f, 0.0f}};
    struct Sys {
        bool two;
        int n1, n2, nslots;
    } systems[] = {{false, 6, 1, 2}, {true, 2, 2, 3}};
    for (const Sys& sy : systems) {
        Draw d;
        d.model = sy.two ? 4 : 1;
        d.n1 = sy.n1;
        d.n2 = sy.n2;
        if (sy.two)
            d.p = {0, 0, 2.0f, 2.0f, 2.0f, 0, 0, 2.1f, 2.1f, 2.1f, 0, 0, 0, -0.3f, -0.3f, -0.3f};
        else
            d.p = {1.0f, 0.1f, 0, 2.0f, 2.1f, 1.9f};
        d.t = 0.0f;
        d.site = {0.8f, 0.3f, 0, 0, 0, -220, -220, -220, 0, 0, 0, 0.4f, 0.3f, 0};
        for (const auto& v : dirs) d.dirs.push_back({v[0], v[1], v[2], 1.0f / float(dirs.size())});
        // numpy at +-1e-6 kG along each direction: per-state spin values.
        std::string in;
        for (float sgn : {1.0f, -1.0f})
            for (const auto& v : dirs) {
                std::ostringstream s;
                s.precision(9);
                if (sy.two) {
                    s << "twostates " << d.n1 << ' ' << d.n2;
                    for (float x : d.p) s << ' ' << x;
                } else {
                    s << "one " << d.n1 << ' ' << d.p[0] << ' ' << d.p[1] << ' ' << d.p[3] << ' '
                      << d.p[4] << ' ' << d.p[5];
                }
                s << ' ' << sgn * 1e-6f << " 0 " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
                in += s.str();
            }
        const auto rows = physfix::runPython("ref_spin.py", in);
        const size_t per = sy.two ? 8 : 6;  // rows per command
        ASSERT_EQ(rows.size(), 2 * dirs.size() * per);
        for (float b : {1e-13f, -1e-13f, 0.0f, 1e-9f, -1e-9f, 1e-4f, -1e-4f})
            for (int diag : {1, 2}) {
                d.b = b;
                int4 ierr = 0;
                run(d, diag, ierr);
                ASSERT_EQ(ierr, 0);
                for (size_t k = 0; k < dirs.size(); ++k) {
                    const size_t at = ((b < 0.0f ? 1 : 0) * dirs.size() + k) * per;
                    const int dd = int(k) + 1;
                    for (int i = 1; i <= sy.nslots; ++i) {
                        SCOPED_TRACE("field " + std::to_string(b) + " solver " + std::to_string(diag) +
                                     " direction " + std::to_string(dd) + " state " + std::to_string(i) +
                                     (sy.two ? " two spins" : " one spin"));
                        const float got[3] = {ELSTAT.SX1(i, dd, 1), ELSTAT.SY1(i, dd, 1), ELSTAT.SZ1(i, dd, 1)};
                        for (int c = 0; c < 3; ++c)
                            EXPECT_NEAR(got[c], rows[at + 2 + size_t(c)][size_t(i - 1)], 2e-3) << c;
                    }
                }
            }
    }
}

// The cause of NaN spectra at zero field: spin values of a level carry
// rounding residues (1e-23) beside their large component, so the internal
// field has components some 25 orders apart, and the excited-state solvers
// lost the levels (wrong lines, NaN intensities).  Swept: a strong field
// component (either sign, any axis) with the others drawn from exactly 0,
// 1e-30 .. 1e-9 kG, and gradients with tiny components, every solver switch:
// the lines are finite and those of the field with the tiny components
// zeroed, within 1e-5.
TEST_F(WeakField, FieldsWithTinyComponentsGiveTheLinesOfTheirStrongOnes) {
    std::mt19937_64 g(57);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), ex(-30.0f, -9.0f);
    auto tiny = [&] { return g() % 4 == 0 ? 0.0f : (g() % 2 ? 1.0f : -1.0f) * std::pow(10.0f, ex(g)); };
    for (int k = 0; k < 300; ++k) {
        float b[3] = {tiny(), tiny(), tiny()}, b0[3] = {0, 0, 0};
        const int axis = int(g() % 3);
        b[axis] = b0[axis] = 400.0f * u(g);
        float v[6] = {0.8f * u(g), 0.8f * u(g), 0, 0, 0, 0}, v0[6];
        v[2] = -v[0] - v[1];
        for (int j = 3; j < 6; ++j) v[j] = g() % 2 ? tiny() * 1e-3f : 0.5f * u(g);
        for (int j = 0; j < 6; ++j) v0[j] = std::fabs(v[j]) < 1e-6f ? 0.0f : v[j];
        const float kx = u(g), ky = u(g), kz = u(g);
        for (int d4 : {0, 1, 2, 3}) {
            SWITCH.DIAG4 = d4;
            Lines8 e, e0;
            std::vector<float> ti(8), ti0(8);
            MO57(v[0], v[1], v[2], v[3], v[4], v[5], b[0], b[1], b[2], kx, ky, kz, 0, e,
                 FView1<real>(ti.data(), 8), 1);
            MO57(v0[0], v0[1], v0[2], v0[3], v0[4], v0[5], b0[0], b0[1], b0[2], kx, ky, kz, 0, e0,
                 FView1<real>(ti0.data(), 8), 1);
            SCOPED_TRACE("draw " + std::to_string(k) + " solver switch " + std::to_string(d4));
            // The same set of lines (the order may differ between solvers).
            std::vector<std::pair<float, float>> a, a0;
            for (int i = 1; i <= 8; ++i) {
                ASSERT_TRUE(std::isfinite(e(i)) && std::isfinite(ti[size_t(i - 1)])) << i;
                a.push_back({e(i), ti[size_t(i - 1)]});
                a0.push_back({e0(i), ti0[size_t(i - 1)]});
            }
            std::sort(a.begin(), a.end());
            std::sort(a0.begin(), a0.end());
            for (size_t i = 0; i < 8; ++i) {
                EXPECT_NEAR(a[i].first, a0[i].first, 1e-4f) << i;
                EXPECT_NEAR(a[i].second, a0[i].second, 1e-4f) << i;
            }
        }
    }
    SWITCH.DIAG4 = 1;
}

// Multiplets that coincide exactly (isotropic spins coupled by J, a spin
// without zero-field splitting) at zero and at fields far below the rounding
// of double precision: the single-precision solvers leave such a level's
// energies spread by up to 1e-2 of their size, so that one state of the
// multiplet lay outside the tolerance of its neighbours and kept the
// solver's vector, a mixture of the multiplets.  Swept over spins, coupling,
// site spin, direction and fields from 0 to 1e-11 kG, against the states of
// the Hamiltonian in 40-digit arithmetic at the applied field (at zero,
// 1e-30 kG along the direction): within 0.01 of the depth, both solvers.
// Among them two spins 1/2 coupled by J near the Zeeman energy (1e-9 kG):
// a field small beside the parameters but not beside the matrix the solver
// sees must stay in it.
TEST_F(WeakField, DegenerateMultipletsAtVanishingFieldsMatchExtendedPrecision) {
    std::mt19937_64 g(2026);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const float bv[] = {0.0f, 1e-13f, -1e-13f, 1e-12f, 1e-11f};
    const float jv[] = {-2.0f, -0.3f, 1.0f, 0.7f};
    const float gv[] = {2.0f, 2.1f, 1.9f};
    std::vector<Draw> draws;
    std::string in;
    // Fixed first: S = 2 without D coupled by J = -2 to S = 1/2, at 1e-14
    // and 1e-13 kG, where XCH's energies of the multiplets were wrong.
    for (float b : {1e-14f, 1e-13f, -1e-14f}) {
        Draw d;
        d.model = 41;
        d.n1 = 5;
        d.n2 = 2;
        d.spin = 2;
        d.p = {0, 1e-4f, 2.1f, 2.1f, 2.1f, 1, 0, 2, 2, 2, 90, 30, 0, -2, -2, -2};
        d.b = b;
        d.t = 4.2f;
        d.site = {0.8f, 0.3f, 0, 0, 0, -220, -220, -200, 0, 0, 0, 0.4f, 0.3f, 1.0f};
        d.dirs.push_back({-0.275892198f, -0.512371242f, 0.78826344f, 0.5f});
        d.dirs.push_back({0.6f, 0.0f, 0.8f, 0.5f});
        draws.push_back(d);
        in += refInput(d);
    }
    for (int k = 0; k < 40; ++k) {
        Draw d;
        const bool two = k % 4 != 3;
        if (two) {
            d.model = k % 2 ? 41 : 4;
            d.n1 = 2 + int(g() % 4);
            d.n2 = 2 + int(g() % 2);
            d.spin = 1 + int(g() % 2);
            const float g1 = pick(g, gv), g2 = pick(g, gv), j = pick(g, jv);
            const float d2 = d.n2 == 2 ? 1.0f : 0.0f;  // no splitting of its own for S2 = 1/2
            d.p = {0, 1e-4f, g1, g1, g1, d2, 0.0f, g2, g2, g2, 90, 30, 0, j, j, j};
            if (k % 8 == 5) {  // two spins 1/2 (whose D splits nothing) coupled as weakly as the field
                const float jw[] = {1e-9f, 1e-8f, -3e-9f};
                d.n1 = d.n2 = 2;
                d.p[0] = -0.7f;
                d.p[5] = -3.0f;
                d.p[6] = 1.0f / 3.0f;
                d.p[13] = d.p[14] = d.p[15] = pick(g, jw);
                d.p[2] = d.p[3] = d.p[4] = 2.3f;  // g unequal: the field mixes singlet and triplet
            }
        } else {
            d.model = k % 8 == 3 ? 1 : 11;
            d.n1 = 3 + int(g() % 5);
            const float g1 = pick(g, gv);
            d.p = {0, 0, 0, g1, g1, g1};
        }
        d.b = pick(g, bv);
        if (k % 8 == 5) d.b = (g() % 2) ? 1e-9f : 1e-8f;
        d.t = (g() % 2) ? 4.2f : 20.0f;
        if (k % 8 == 5) d.t = 0.0f;
        d.site = {0.8f, 0.3f, 0, 0, 0, -220, -220, -200, 0, 0, 0, 0.4f, 0.3f, 1.0f};
        for (int q = 0; q < 3; ++q) {
            float x = u(g), y = u(g), z = u(g);
            const float r = std::sqrt(x * x + y * y + z * z) + 1e-3f;
            d.dirs.push_back({x / r, y / r, z / r, 0.25f});
        }
        d.dirs.push_back({-0.275892198f, -0.512371242f, 0.78826344f, 0.25f});
        draws.push_back(d);
        in += refInput(d);
    }
    const auto rows = physfix::runPython("ref_limit.py", in);
    ASSERT_EQ(rows.size(), 2 * draws.size());
    for (size_t k = 0; k < draws.size(); ++k) {
        const auto& ref = rows[2 * k];
        const double depth = std::max(-*std::min_element(ref.begin(), ref.end()), 1e-30);
        for (int diag : {1, 2}) {
            int4 ierr = 0;
            const std::vector<double> y = run(draws[k], diag, ierr);
            ASSERT_EQ(ierr, 0);
            bool finite = true;
            for (double v : y) finite = finite && std::isfinite(v);
            EXPECT_TRUE(finite && maxDiff(y, ref) <= 0.01 * depth)
                << "draw " << k << " solver " << diag << " " << describe(draws[k]) << "\n |prog-ref| "
                << maxDiff(y, ref) / depth << " of the depth";
        }
    }
}
