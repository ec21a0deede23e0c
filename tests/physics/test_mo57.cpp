// 57Fe line energies and intensities: published alpha-iron sextet, the
// intensity ratios of the measuring geometries, quadrupole doublets, and an
// independent diagonalisation in double (tests/physics/ref_mo57.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

#include "physfix.h"
#include "physics/defgrd.h"
#include "physics/mo57.h"
#include "physics/mo57n.h"
#include "physics/mo57n_kernel.h"
#include "physics/origrd.h"

namespace {
struct Lines {
    std::vector<double> e, t;  // sorted by energy
};

Lines run(const float v[6], const float b[3], const float k[3], int geo, int model = 1) {
    Lines8 e;
    Arr1<real, 8> ti;
    MO57(v[0], v[1], v[2], v[3], v[4], v[5], b[0], b[1], b[2], k[0], k[1], k[2], geo, e, ti, model);
    std::vector<int> idx(8);
    std::iota(idx.begin(), idx.end(), 1);
    std::sort(idx.begin(), idx.end(), [&](int a, int c) { return e(a) < e(c); });
    Lines l;
    for (int i : idx) {
        l.e.push_back(e(i));
        l.t.push_back(ti(i));
    }
    return l;
}

// Intensities of lines closer than tol in energy are added up (degenerate
// levels have no defined split of their intensity).
std::vector<std::pair<double, double>> clusters(const std::vector<double>& e,
                                                const std::vector<double>& t, double tol) {
    std::vector<std::pair<double, double>> c;
    for (size_t i = 0; i < e.size(); ++i) {
        if (!c.empty() && e[i] - c.back().first < tol)
            c.back().second += t[i];
        else
            c.push_back({e[i], t[i]});
    }
    return c;
}
}  // namespace

class Mo57 : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        physfix::setUp();
        SWITCH.DIAG4 = GetParam();
    }
};

// DIAG4: 0 general solver, 1 (and any other value) unrolled, 2 closed form.
INSTANTIATE_TEST_SUITE_P(Solver, Mo57, ::testing::Values(0, 1, 2, 7));

TEST_P(Mo57, AlphaIronSextet) {
    // 330 kG along z, no gradient.  Line positions from the nuclear constants,
    // and the line-pair separations of the alpha-iron standard (10.66, 6.17,
    // 1.68 mm/s at its field) to within the field's uncertainty.
    const float v[6] = {0, 0, 0, 0, 0, 0}, b[3] = {0, 0, 330}, k[3] = {0, 0, 1};
    const Lines l = run(v, b, k, kGeoAlong);
    const double g = 0.0059146 * 330, e32 = 0.0101431 * 330, e12 = 0.0101431 / 3 * 330;
    const double expect[8] = {-e32 - g, -e12 - g, -e32 + g, e12 - g,
                              -e12 + g, e32 - g,  e12 + g,  e32 + g};
    std::vector<double> ex(expect, expect + 8);
    std::sort(ex.begin(), ex.end());
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(l.e[i], ex[i], 2e-5);
    const double outer = l.e[7] - l.e[0], middle = l.e[6] - l.e[1], inner = l.e[4] - l.e[3];
    EXPECT_NEAR(middle / outer, 6.17 / 10.66, 0.002);
    EXPECT_NEAR(inner / outer, 1.68 / 10.66, 0.002);
    EXPECT_NEAR(outer, 10.66, 0.08);
}

TEST_P(Mo57, IntensityRatiosOfTheGeometries) {
    // Field along z, K along z.  Of the eight lines the two with Δm = ±2
    // (energies ±(e32 - g)) are forbidden; the six allowed ones, by ascending
    // energy, have Δm = -1, 0, +1, -1, 0, +1.
    const float v[6] = {0, 0, 0, 0, 0, 0}, b[3] = {0, 0, 330}, k[3] = {0, 0, 1};
    struct Case {
        int geo;
        double six[6];
    } cases[] = {
        {kGeoAlong, {3, 0, 1, 1, 0, 3}},     // 3:0:1
        {kGeoAcross, {3, 4, 1, 1, 4, 3}},    // 3:4:1
        {kGeoPowder, {3, 2, 1, 1, 2, 3}},    // 3:2:1
        {kGeoLinear, {0, 4, 0, 0, 4, 0}},    // only Δm = 0, 0.5 each
        {kGeoCircular, {0, 0, 1, 0, 0, 3}},  // only Δm = +1, 0.25 and 0.75
    };
    for (const auto& c : cases) {
        const Lines l = run(v, b, k, c.geo);
        const auto cl = clusters(l.e, l.t, 1e-4);
        ASSERT_EQ(cl.size(), 8u);  // no coincident lines at this field
        const double g = 0.0059146 * 330, e32 = 0.0101431 * 330;
        const double forbidden[2] = {-e32 + g, e32 - g};
        std::vector<double> allowed;
        double sum = 0;
        for (const auto& p : cl) {
            sum += p.second;
            bool forb = false;
            for (double f : forbidden) forb = forb || std::fabs(p.first - f) < 1e-3;
            if (forb)
                EXPECT_NEAR(p.second, 0.0, 1e-6) << c.geo;
            else
                allowed.push_back(p.second);
        }
        EXPECT_NEAR(sum, 1.0, 2e-6) << c.geo;
        ASSERT_EQ(allowed.size(), 6u);
        const double tot = std::accumulate(c.six, c.six + 6, 0.0);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(allowed[i], c.six[i] / tot, 2e-6) << c.geo << " line " << i;
    }
}

TEST_P(Mo57, StaticFieldModelsTakeTheBeamAlongK) {
    const float v[6] = {0.3f, -0.5f, 0.2f, 0.1f, -0.2f, 0.4f}, b[3] = {120, -80, 250},
                k[3] = {0.3f, 0.5f, 0.8f};
    for (int model : {5, 51}) {
        const Lines ref = run(v, b, k, kGeoAlong, model);
        for (int geo : {kGeoAcross, kGeoCircular, kGeoLinear}) {
            const Lines l = run(v, b, k, geo, model);
            for (int i = 0; i < 8; ++i) EXPECT_NEAR(l.t[i], ref.t[i], 1e-6) << model << " " << geo;
        }
        const Lines p = run(v, b, k, kGeoPowder, model);
        const Lines p1 = run(v, b, k, kGeoPowder, 1);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(p.t[i], p1.t[i], 1e-6);
    }
}

TEST_P(Mo57, GroundStateAgainstTheField) {
    real eg, u1, u2r, u2i;
    N57G(0.0f, 0.0f, -330.0f, eg, u1, u2r, u2i);
    EXPECT_NEAR(eg, 0.0059146f * 330.0f, 1e-5);
    EXPECT_NEAR(u1, 1.0f, 1e-7);
    EXPECT_EQ(u2r, 0.0f);
    EXPECT_EQ(u2i, 0.0f);
    N57G(0.0f, 0.0f, 0.0f, eg, u1, u2r, u2i);
    EXPECT_EQ(eg, 0.0f);
    EXPECT_EQ(u1, 1.0f);
    // Zero field and gradient: all eight energies are zero.
    const float v[6] = {0, 0, 0, 0, 0, 0}, b[3] = {0, 0, 0}, k[3] = {0, 0, 1};
    const Lines l = run(v, b, k, kGeoPowder);
    for (double e : l.e) EXPECT_NEAR(e, 0.0, 1e-7);
    EXPECT_NEAR(std::accumulate(l.t.begin(), l.t.end(), 0.0), 1.0, 1e-6);
}

TEST_P(Mo57, QuadrupoleDoublet) {
    // Pure gradient: two lines at ±ΔEQ/2 with ΔEQ = Vzz·sqrt(1 + η²/3),
    // η = (Vxx - Vyy)/Vzz, each with half the powder intensity.  The
    // principal axes are rotated away from the frame to exercise every
    // element of the tensor.
    struct Case {
        double vzz, eta;
    } cases[] = {{1.0, 0.0}, {2.2, 0.5}, {-0.8, 1.0}, {3.1, 0.2}};
    const double ang[3] = {0.4, 1.1, -0.6};
    const double ca = std::cos(ang[0]), sa = std::sin(ang[0]), cb = std::cos(ang[1]),
                 sb = std::sin(ang[1]);
    const double cg = std::cos(ang[2]), sg = std::sin(ang[2]);
    const double r[3][3] = {{ca * cg - sa * cb * sg, -ca * sg - sa * cb * cg, sa * sb},
                            {ca * cb * sg + sa * cg, ca * cb * cg - sa * sg, -ca * sb},
                            {sb * sg, sb * cg, cb}};
    for (const auto& c : cases) {
        const double d[3] = {-c.vzz * (1 - c.eta) / 2, -c.vzz * (1 + c.eta) / 2, c.vzz};
        double t[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int m = 0; m < 3; ++m) t[i][j] += r[i][m] * d[m] * r[j][m];
        const float v[6] = {float(t[0][0]), float(t[1][1]), float(t[2][2]),
                            float(t[0][1]), float(t[0][2]), float(t[1][2])};
        const float b[3] = {0, 0, 0}, k[3] = {0, 0, 1};
        const Lines l = run(v, b, k, kGeoPowder);
        const double half = std::fabs(c.vzz) * std::sqrt(1 + c.eta * c.eta / 3) / 2;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(l.e[i], -half, 2e-5) << c.vzz;
        for (int i = 4; i < 8; ++i) EXPECT_NEAR(l.e[i], half, 2e-5) << c.vzz;
        const auto cl = clusters(l.e, l.t, 1e-3);
        ASSERT_EQ(cl.size(), 2u);
        EXPECT_NEAR(cl[0].second, 0.5, 1e-5);
        EXPECT_NEAR(cl[1].second, 0.5, 1e-5);
    }
}

TEST_P(Mo57, AgreesWithAnIndependentHamiltonian) {
    // Random fields and traceless gradients in arbitrary directions, random
    // reference directions, all geometry codes; the reference diagonalises
    // the spin Hamiltonians in double and takes the intensities from the
    // Clebsch-Gordan amplitudes of the dipole transition.
    std::mt19937 rng(2024 + GetParam());
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    struct Case {
        float v[6], b[3], k[3];
        int geo;
    };
    std::vector<Case> cases;
    for (int n = 0; n < 60; ++n) {
        Case c{};
        const float a = 2.0f * u(rng), bb = 2.0f * u(rng);
        c.v[0] = a;
        c.v[1] = bb;
        c.v[2] = -a - bb;
        for (int i = 3; i < 6; ++i) c.v[i] = 1.5f * u(rng);
        const float bmag = (n % 3 == 0) ? 40.0f : 450.0f;  // weak and strong fields
        for (float& x : c.b) x = bmag * u(rng);
        for (float& x : c.k) x = u(rng);
        c.geo = -2 + n % 5;
        cases.push_back(c);
    }
    std::ostringstream in;
    in.precision(9);
    for (const auto& c : cases) {
        for (float x : c.v) in << x << ' ';
        for (float x : c.b) in << x << ' ';
        for (float x : c.k) in << x << ' ';
        in << c.geo << '\n';
    }
    const auto rows = physfix::runPython("ref_mo57.py", in.str());
    ASSERT_EQ(rows.size(), cases.size()) << "reference script failed";
    for (size_t n = 0; n < cases.size(); ++n) {
        const auto& c = cases[n];
        const Lines l = run(c.v, c.b, c.k, c.geo);
        std::vector<double> re(rows[n].begin(), rows[n].begin() + 8),
            rt(rows[n].begin() + 8, rows[n].end());
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(l.e[i], re[i], 3e-5) << "case " << n;
        EXPECT_NEAR(std::accumulate(l.t.begin(), l.t.end(), 0.0), 1.0, 1e-5) << "case " << n;
        const auto a = clusters(l.e, l.t, 1e-3), b = clusters(re, rt, 1e-3);
        ASSERT_EQ(a.size(), b.size()) << "case " << n;
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i].second, b[i].second, 2e-4) << "case " << n << " geo " << c.geo;
    }
}

// Fields from zero to 1000 kG with a gradient present, in several
// directions, every geometry: energies and intensities of each solver agree
// with the double-precision reference (LAPACK through numpy), and the
// intensities add up to 1.  Weak fields split the Kramers pairs of the
// gradient by little, where a solver's vectors are easily lost.
TEST_P(Mo57, WeakToStrongFieldsWithAGradient) {
    struct Case {
        float v[6], b[3], k[3];
        int geo;
    };
    const float grads[2][6] = {{-0.3f, -0.5f, 0.8f, 0.0f, 0.0f, 0.0f},
                               {0.9f, -0.2f, -0.7f, 0.4f, -0.3f, 0.25f}};
    const float dirs[3][3] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0.36f, -0.48f, 0.8f}};
    const float fields[] = {0.0f, 1e-3f, 0.1f, 1.0f, 5.0f, 20.0f, 100.0f, 330.0f, 1000.0f};
    const float k[3] = {0.3f, 0.4f, 0.866f};
    std::vector<Case> cases;
    for (const auto& g : grads)
        for (const auto& d : dirs)
            for (float f : fields)
                for (int geo = -2; geo <= 2; ++geo) {
                    Case c{};
                    std::copy(g, g + 6, c.v);
                    for (int i = 0; i < 3; ++i) c.b[i] = f * d[i];
                    std::copy(k, k + 3, c.k);
                    c.geo = geo;
                    cases.push_back(c);
                }
    std::ostringstream in;
    in.precision(9);
    for (const auto& c : cases) {
        for (float x : c.v) in << x << ' ';
        for (float x : c.b) in << x << ' ';
        for (float x : c.k) in << x << ' ';
        in << c.geo << '\n';
    }
    const auto rows = physfix::runPython("ref_mo57.py", in.str());
    ASSERT_EQ(rows.size(), cases.size()) << "reference script failed";
    for (size_t n = 0; n < cases.size(); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE("field " + std::to_string(c.b[0]) + " " + std::to_string(c.b[1]) + " " +
                     std::to_string(c.b[2]) + " geo " + std::to_string(c.geo));
        const Lines l = run(c.v, c.b, c.k, c.geo);
        std::vector<double> re(rows[n].begin(), rows[n].begin() + 8),
            rt(rows[n].begin() + 8, rows[n].end());
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(l.e[i], re[i], 3e-5);
        EXPECT_NEAR(std::accumulate(l.t.begin(), l.t.end(), 0.0), 1.0, 1e-5);
        const auto a = clusters(l.e, l.t, 1e-3), b = clusters(re, rt, 1e-3);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].second, b[i].second, 2e-4);
    }
}

// A field far too weak to matter (its squares underflow) is no field: the
// lines are those of the gradient alone, finite, for every geometry.
TEST_P(Mo57, VanishingFieldIsNoField) {
    const float v[6] = {0.9f, -0.2f, -0.7f, 0.4f, -0.3f, 0.25f}, k[3] = {0.3f, 0.4f, 0.866f};
    const float zero[3] = {0, 0, 0};
    const float tiny[][3] = {{1e-20f, 0, 0},
                             {0, 0, 1e-25f},
                             {0, 0, -1e-21f},
                             {-1e-30f, 2e-30f, -1e-21f},
                             {1e-38f, 1e-38f, 1e-38f}};
    for (int geo = -2; geo <= 2; ++geo) {
        const Lines ref = run(v, zero, k, geo);
        for (const auto& b : tiny) {
            SCOPED_TRACE(std::to_string(b[0]) + " " + std::to_string(b[2]) + " geo " +
                         std::to_string(geo));
            real eg = 1, u1 = 0, u2r = 0, u2i = 0;
            N57G(b[0], b[1], b[2], eg, u1, u2r, u2i);
            EXPECT_EQ(eg, 0.0f);
            EXPECT_EQ(u1 * u1 + u2r * u2r + u2i * u2i, 1.0f);
            const Lines l = run(v, b, k, geo);
            for (int i = 0; i < 8; ++i) {
                ASSERT_TRUE(std::isfinite(l.e[i]) && std::isfinite(l.t[i]));
                EXPECT_NEAR(l.e[i], ref.e[i], 1e-6);
            }
            const auto a = clusters(l.e, l.t, 1e-3), c = clusters(ref.e, ref.t, 1e-3);
            ASSERT_EQ(a.size(), c.size());
            for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].second, c[i].second, 1e-6);
        }
    }
}

// A field below 1e-10 kG is no field for the whole Hamiltonian, ground and
// excited state: a table of gradients (axial, eta 1, general with
// off-diagonal elements, none) against field directions and magnitudes from
// the smallest float through the threshold to a weak field.  Below the
// threshold the lines are those of zero field bit for bit; every field's
// lines agree with the double-precision reference (numpy) of zero field,
// intensities of coinciding lines added up (a field up to 1e-3 kG moves no
// line by 1e-3 mm/s), and add up to 1.  The batched solver, and each of its
// kernels where the switch takes the unrolled solver, give the one-field
// solver's bits for the same fields.
TEST_P(Mo57, TinyFieldsAreNoFieldForBothStates) {
    const float grads[4][6] = {{0.5f, 0.5f, -1.0f, 0, 0, 0},  // axial, Vzz -1
                               {0.0f, 1.0f, -1.0f, 0, 0, 0},  // eta 1
                               {0.9f, -0.2f, -0.7f, 0.4f, -0.3f, 0.25f},
                               {0, 0, 0, 0, 0, 0}};
    const float dirs[4][3] = {{0, 0, 1}, {1, 0, 0}, {0.36f, -0.48f, 0.8f}, {-0.6f, 0, -0.8f}};
    const float below = std::nextafter(1e-10f, 0.0f);
    const float mags[] = {1e-38f, 1e-30f, 1e-20f, 1e-11f, below, 1e-10f, 2e-10f, 1e-3f};
    const float k[3] = {0.3f, 0.4f, 0.866f};
    std::ostringstream in;
    in.precision(9);
    for (const auto& g : grads)
        for (int geo = -2; geo <= 2; ++geo) {
            for (float x : g) in << x << ' ';
            in << "0 0 0 " << k[0] << ' ' << k[1] << ' ' << k[2] << ' ' << geo << '\n';
        }
    const auto rows = physfix::runPython("ref_mo57.py", in.str());
    ASSERT_EQ(rows.size(), 4u * 5u) << "reference script failed";
    int row = 0;
    for (const auto& g : grads)
        for (int geo = -2; geo <= 2; ++geo, ++row) {
            const std::vector<double> re(rows[row].begin(), rows[row].begin() + 8),
                rt(rows[row].begin() + 8, rows[row].end());
            const auto ref = clusters(re, rt, 1e-3);
            Lines8 e0;
            Arr1<real, 8> t0;
            MO57(g[0], g[1], g[2], g[3], g[4], g[5], 0, 0, 0, k[0], k[1], k[2], geo, e0, t0, 1);
            std::vector<float> bx, by, bz;
            for (const auto& d : dirs)
                for (float m : mags) {
                    bx.push_back(m * d[0]);
                    by.push_back(m * d[1]);
                    bz.push_back(m * d[2]);
                }
            for (size_t f = 0; f < bx.size(); ++f) {
                const float b[3] = {bx[f], by[f], bz[f]};
                const float mag = mags[f % 8];
                SCOPED_TRACE("gradient " + std::to_string(&g - grads) + " field " +
                             std::to_string(b[0]) + " " + std::to_string(b[1]) + " " +
                             std::to_string(b[2]) + " (" + std::to_string(mag) + ") geo " +
                             std::to_string(geo));
                Lines8 e;
                Arr1<real, 8> ti;
                MO57(g[0], g[1], g[2], g[3], g[4], g[5], b[0], b[1], b[2], k[0], k[1], k[2], geo,
                     e, ti, 1);
                if (mag < 1e-10f)
                    for (int j = 1; j <= 8; ++j) {
                        ASSERT_EQ(std::memcmp(&e(j), &e0(j), sizeof(float)), 0) << "energy " << j;
                        ASSERT_EQ(std::memcmp(&ti(j), &t0(j), sizeof(float)), 0) << "line " << j;
                    }
                const Lines l = run(g, b, k, geo);
                double total = 0;
                for (int i = 0; i < 8; ++i) {
                    ASSERT_TRUE(std::isfinite(l.e[i]) && std::isfinite(l.t[i])) << "line " << i;
                    EXPECT_NEAR(l.e[i], re[i], 3e-5);
                    total += l.t[i];
                }
                EXPECT_NEAR(total, 1.0, 1e-5);
                const auto a = clusters(l.e, l.t, 1e-3);
                ASSERT_EQ(a.size(), ref.size());
                for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].second, ref[i].second, 2e-4);
            }
            // The same fields in batches, through MO57N and each kernel.
            for (size_t o = 0; o < bx.size(); o += kMo57Lanes) {
                const int n = int(std::min<size_t>(kMo57Lanes, bx.size() - o));
                float kx[kMo57Lanes], ky[kMo57Lanes], kz[kMo57Lanes];
                std::fill(kx, kx + kMo57Lanes, k[0]);
                std::fill(ky, ky + kMo57Lanes, k[1]);
                std::fill(kz, kz + kMo57Lanes, k[2]);
                for (int model : {1, 5}) {
                    Mo57Lines out;
                    MO57N(n, g[0], g[1], g[2], g[3], g[4], g[5], &bx[o], &by[o], &bz[o], kx, ky, kz,
                          geo, model, out);
                    const real vv[6] = {g[0], g[1], g[2], g[3], g[4], g[5]};
                    // The kernels run the unrolled solver's path (DIAG4 other
                    // than 0 and 2); MO57N gives MO57's bits with any switch.
                    const bool unrolled = GetParam() != 0 && GetParam() != 2;
                    for (int w : {0, 4, 8, 16}) {
                        if (w != 0 && (!unrolled || n < w || (w == 8 && !mo57nHave8()) ||
                                       (w == 16 && !mo57nHave16())))
                            continue;
                        real ek[8 * 16], tk[8 * 16];
                        int fk[16] = {};
                        const float *px = &bx[o], *py = &by[o], *pz = &bz[o];
                        if (w == 4) mo57nKernel4(vv, px, py, pz, kx, ky, kz, geo, model, ek, tk, fk);
                        if (w == 8) mo57nKernel8(vv, px, py, pz, kx, ky, kz, geo, model, ek, tk, fk);
                        if (w == 16)
                            mo57nKernel16(vv, px, py, pz, kx, ky, kz, geo, model, ek, tk, fk);
                        for (int i = 0; i < (w ? w : n); ++i) {
                            if (fk[i]) continue;
                            Lines8 e;
                            Arr1<real, 8> ti;
                            MO57(g[0], g[1], g[2], g[3], g[4], g[5], bx[o + i], by[o + i],
                                 bz[o + i], k[0], k[1], k[2], geo, e, ti, model);
                            for (int j = 0; j < 8; ++j) {
                                const float ea = w ? ek[j * w + i] : out.e[j][i];
                                const float ta = w ? tk[j * w + i] : out.ti[j][i];
                                ASSERT_EQ(std::memcmp(&ea, &e(j + 1), sizeof(float)), 0)
                                    << "lanes " << w << " field " << o + i << " energy " << j;
                                ASSERT_EQ(std::memcmp(&ta, &ti(j + 1), sizeof(float)), 0)
                                    << "lanes " << w << " field " << o + i << " line " << j;
                            }
                        }
                    }
                }
            }
        }
}

TEST_P(Mo57, TensorCodeGivesTheNineValuesOfEachLine) {
    const float v[6] = {0.4f, -0.9f, 0.5f, 0.3f, 0.2f, -0.1f}, b[3] = {150, 60, -200};
    const float k[3] = {0.2f, -0.7f, 0.4f};
    Lines8 e, e0;
    Arr1<real, 72> t;
    Arr1<real, 8> t0, tp;
    MO57(v[0], v[1], v[2], v[3], v[4], v[5], b[0], b[1], b[2], k[0], k[1], k[2], kGeoTensor, e, t,
         1);
    MO57(v[0], v[1], v[2], v[3], v[4], v[5], b[0], b[1], b[2], k[0], k[1], k[2], kGeoAlong, e0, t0,
         1);
    MO57(v[0], v[1], v[2], v[3], v[4], v[5], b[0], b[1], b[2], k[0], k[1], k[2], kGeoPowder, e0, tp,
         1);
    const float kk = k[0] * k[0] + k[1] * k[1] + k[2] * k[2];
    for (int j = 1; j <= 8; ++j) {
        const float t11 = t(j), t22 = t(j + 8), t33 = t(j + 16), t12 = t(j + 24), t13 = t(j + 32),
                    t23 = t(j + 40);
        const float ktk = (k[0] * k[0] * t11 + k[1] * k[1] * t22 + k[2] * k[2] * t33 +
                           2 * k[0] * k[1] * t12 + 2 * k[0] * k[2] * t13 + 2 * k[1] * k[2] * t23) /
                          kk;
        EXPECT_NEAR(ktk, t0(j), 1e-6);
        EXPECT_NEAR((t11 + t22 + t33) / 3, tp(j), 1e-6);
    }
}

TEST_P(Mo57, UndefinedGeometryCodesAreRefused) {
    // Codes outside -3..2, and the tensor code with room for only eight
    // values, write nothing past the eight lines: zero intensities and a
    // message instead.
    const float v[6] = {0, 0, 0, 0, 0, 0}, b[3] = {0, 0, 330}, k[3] = {0, 0, 1};
    for (int geo : {3, -4, 99, -3}) {
        physfix::messages().clear();
        physRearmMessages();
        float store[9];
        std::fill(store, store + 9, 7.0f);
        Lines8 e;
        MO57(v[0], v[1], v[2], v[3], v[4], v[5], b[0], b[1], b[2], k[0], k[1], k[2], geo, e,
             FView1<real>(store, 8), 1);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(store[i], 0.0f) << geo;
        EXPECT_EQ(store[8], 7.0f);
        ASSERT_EQ(physfix::messages().size(), 1u) << geo;
    }
}

TEST_P(Mo57, ClosedFormFallsBackOnDiagonalMatrices) {
    // Field and axial gradient both along z: the closed form reports a
    // vanishing vector and the unrolled solver takes over, silently.
    const float v[6] = {-0.6f, -0.6f, 1.2f, 0, 0, 0}, b[3] = {0, 0, 250}, k[3] = {0.6f, 0, 0.8f};
    const Lines a = run(v, b, k, kGeoAcross);
    SWITCH.DIAG4 = 1;
    const Lines c = run(v, b, k, kGeoAcross);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(a.e[i], c.e[i], 1e-6);
        EXPECT_NEAR(a.t[i], c.t[i], 1e-6);
    }
    EXPECT_TRUE(physfix::messages().empty());
}

TEST_P(Mo57, PowderSumOverTheGridGivesThreeTwoOne) {
    // A fixed field of 330 kG along z and the beam along each direction of
    // the full grid: the weighted sum of the intensities is the powder
    // average, 3:2:1, for each solver.
    resetOrigrd();
    int4 n = 30, ierr = -1;
    DEFGRD(4, n, 1, 0.0f, ierr);
    ASSERT_EQ(ierr, 0);
    const float v[6] = {0, 0, 0, 0, 0, 0}, b[3] = {0, 0, 330};
    std::vector<double> sum(8, 0.0);
    for (int k = 1; k <= ORIGRD.NOR; ++k) {
        const float d[3] = {ORIGRD.DX(k), ORIGRD.DY(k), ORIGRD.DZ(k)};
        const Lines l = run(v, b, d, kGeoAlong);
        for (int i = 0; i < 8; ++i) sum[i] += ORIGRD.WT(k) * l.t[i];
    }
    // By energy: -1, 0, forbidden, +1, -1, forbidden, 0, +1.
    const double expect[8] = {3, 2, 0, 1, 1, 0, 2, 3};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(sum[i], expect[i] / 12, 5e-4) << i;
}

TEST_P(Mo57, BatchedFieldsMatchSingleFieldsBitForBit) {
    // The batched solver against MO57 field by field, every output compared
    // bit for bit: random gradients and fields from zero through tiny to
    // strong, fields along the axes, both signs of Bz, levels that nearly
    // coincide (weak fields with a gradient), a zero beam direction and a
    // non-finite field; every geometry code, both kinds of model, partial batches.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float scales[] = {0.0f, 1e-12f, 1e-9f, 1e-3f, 0.5f, 20.0f, 330.0f, 900.0f};
    int compared = 0, compared4 = 0;
    for (int round = 0; round < 300; ++round) {
        float v[6];
        for (float& x : v) x = (round % 5 == 0) ? 0.0f : u(rng);
        if (round % 7 == 1) v[0] = v[1] = -0.5f * v[2];  // axial
        const int n = 1 + round % kMo57Lanes;
        float bx[kMo57Lanes], by[kMo57Lanes], bz[kMo57Lanes];
        float kx[kMo57Lanes], ky[kMo57Lanes], kz[kMo57Lanes];
        for (int i = 0; i < n; ++i) {
            const float sc = scales[(round + i) % 8];
            bx[i] = sc * u(rng);
            by[i] = sc * u(rng);
            bz[i] = sc * u(rng);
            if ((round + i) % 11 == 3) bx[i] = by[i] = 0.0f;      // along z
            if ((round + i) % 13 == 5) bz[i] = 0.0f;              // in the plane
            kx[i] = u(rng);
            ky[i] = u(rng);
            kz[i] = u(rng);
        }
        if (round == 40) kx[0] = ky[0] = kz[0] = 0.0f;
        if (round == 41) bx[1 % n] = nan;
        for (int geo = kGeoPowder; geo <= kGeoLinear; ++geo)
            for (int model : {1, 5}) {
                Mo57Lines out;
                MO57N(n, v[0], v[1], v[2], v[3], v[4], v[5], bx, by, bz, kx, ky, kz, geo, model,
                      out);
                for (int i = 0; i < n; ++i) {
                    Lines8 e;
                    Arr1<real, 8> ti;
                    MO57(v[0], v[1], v[2], v[3], v[4], v[5], bx[i], by[i], bz[i], kx[i], ky[i],
                         kz[i], geo, e, ti, model);
                    for (int j = 0; j < 8; ++j) {
                        // A NaN is a NaN (its sign and payload follow operand order).
                        const float pa[2] = {out.e[j][i], out.ti[j][i]}, pb[2] = {e(j + 1), ti(j + 1)};
                        for (int q = 0; q < 2; ++q)
                            if (!(std::isnan(pa[q]) && std::isnan(pb[q]))) {
                                ASSERT_EQ(std::memcmp(&pa[q], &pb[q], sizeof(float)), 0)
                                    << "round " << round << " lane " << i << " geo " << geo
                                    << " line " << j + 1 << (q ? " intensity " : " energy ")
                                    << pa[q] << " vs " << pb[q];
                            }
                    }
                    ++compared;
                }
                // Every kernel this processor runs, directly (MO57N takes the
                // widest): the same bits lane by lane.
                if (GetParam() != 1) continue;
                const real vv[6] = {v[0], v[1], v[2], v[3], v[4], v[5]};
                for (int w : {4, 8, 16}) {
                    if (n < w || (w == 8 && !mo57nHave8()) || (w == 16 && !mo57nHave16())) continue;
                    real ek[8 * 16], tk[8 * 16];
                    int fk[16];
                    if (w == 4) mo57nKernel4(vv, bx, by, bz, kx, ky, kz, geo, model, ek, tk, fk);
                    if (w == 8) mo57nKernel8(vv, bx, by, bz, kx, ky, kz, geo, model, ek, tk, fk);
                    if (w == 16) mo57nKernel16(vv, bx, by, bz, kx, ky, kz, geo, model, ek, tk, fk);
                    for (int i = 0; i < w; ++i) {
                        if (fk[i]) continue;
                        for (int j = 0; j < 8; ++j) {
                            const float pa[2] = {ek[j * w + i], tk[j * w + i]};
                            const float pb[2] = {out.e[j][i], out.ti[j][i]};
                            for (int q = 0; q < 2; ++q) {
                                if (std::isnan(pa[q]) && std::isnan(pb[q])) continue;
                                ASSERT_EQ(std::memcmp(&pa[q], &pb[q], sizeof(float)), 0)
                                    << w << " lanes: round " << round << " lane " << i;
                            }
                        }
                        ++compared4;
                    }
                }
            }
    }
    EXPECT_GT(compared, 10000);
    if (GetParam() == 1) {
        EXPECT_GT(compared4, 2000);
    }
}
