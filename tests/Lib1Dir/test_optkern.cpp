// Kernels of the optimizer library (packed triangles, permutations, guarded
// inner products and norms), the secant update and the step assessment.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Lib1Dir/a7sst.h"
#include "Lib1Dir/n2fb.h"
#include "Lib1Dir/optkern.h"
#include "Lib1Dir/w7zbf.h"

namespace {
// The views point into the vector, so what a kernel writes shows up in it; the vector must outlive
// the view and keep its size.
RVec rv(std::vector<real>& v) { return RVec(v.data(), int(v.size())); }
IVec iv(std::vector<int4>& v) { return IVec(v.data(), int(v.size())); }
// One-based position in a lower triangle packed by rows, for j <= i: lt(3,2) = 3 + 2 = 5, which is
// element 4 of the vector.
int lt(int i, int j) { return i * (i - 1) / 2 + j; }
// Full L L' from a packed lower triangle.
std::vector<double> product(const std::vector<real>& L, int n) {
    std::vector<double> h(n * n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            double s = 0;
            // Entries right of the diagonal are zero and not stored, so the sum ends at the
            // smaller index; going further would read another row.
            for (int k = 1; k <= std::min(i, j); ++k)
                s += double(L[lt(i, k) - 1]) * L[lt(j, k) - 1];
            h[(i - 1) * n + j - 1] = s;
        }
    return h;
}
// Rows (2), (0.5, 1.5), (0.3, -0.2, 1.2) and (0.1, 0.4, -0.3, 0.9). The diagonal is positive, so L
// L' is positive definite.
const std::vector<real> kL4 = {2, 0.5f, 1.5f, 0.3f, -0.2f, 1.2f, 0.1f, 0.4f, -0.3f, 0.9f};
}  // namespace

TEST(OptKern, GuardedInnerProductAndNorm) {
    struct Dot {
        real x, y;
        bool kept;
    };
    // The first two products are 1e-40, below the smallest normal single (about 1.18e-38), and
    // must come back as exactly 0. The third, 1e-22, is small but still normal and must be kept.
    const Dot dots[] = {{1e-20f, 1e-20f, false},
                        {1e-30f, 1e-10f, false},
                        {1e-10f, 1e-12f, true},
                        {1e-20f, 1.0f, true},
                        {3.0f, 2.0f, true}};
    for (const auto& d : dots) {
        std::vector<real> x = {d.x}, y = {d.y};
        EXPECT_EQ(D7TPR(1, rv(x), rv(y)), d.kept ? d.x * d.y : 0.0f) << d.x << " " << d.y;
    }
    EXPECT_EQ(D7TPR(0, RVec(), RVec()), 0.0f);
    // Squaring 1e30 overflows single precision, so b checks that the norm does not come from a
    // plain single-precision sum of squares.
    std::vector<real> a = {0, 0, 3, 4}, b = {1e30f, 1e30f}, c = {0, -7.25f, 0}, e = {0, 0};
    EXPECT_EQ(V2NRM(4, rv(a)), 5.0f);
    EXPECT_FLOAT_EQ(V2NRM(2, rv(b)), 1.4142135e30f);
    EXPECT_EQ(V2NRM(3, rv(c)), 7.25f);
    EXPECT_EQ(V2NRM(2, rv(e)), 0.0f);
    // Identical zero vectors would make a relative distance 0/0; the expected answer is 0.
    EXPECT_EQ(RLDST(2, rv(e), rv(e), rv(e)), 0.0f);
}

TEST(OptKern, TriangularSolvesProductsAndCholesky) {
    const int n = 4;
    std::vector<real> L = kL4, y = {1, -2, 0.5f, 3}, x(n), t(n);
    L7IVM(n, rv(x), rv(L), rv(y));  // L x = y
    L7VML(n, rv(t), rv(L), rv(x));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(t[i], y[i], 1e-5f);
    L7ITV(n, rv(x), rv(L), rv(y));  // L' x = y
    L7TVM(n, rv(t), rv(L), rv(x));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(t[i], y[i], 1e-5f);
    std::vector<real> A(10), F(10);
    L7SQR(n, rv(A), rv(L));
    // Starts at -1 so that the 0 expected below must have been written by L7SRT.
    int kfail = -1;
    L7SRT(1, n, rv(F), rv(A), kfail);
    EXPECT_EQ(kfail, 0);
    // The products are compared, not the factors, so the check holds whatever signs the factor's
    // columns carry.
    auto h1 = product(F, n), h0 = product(L, n);
    for (int i = 0; i < n * n; ++i) EXPECT_NEAR(h1[i], h0[i], 1e-5);
    // second pivot negative: failure row 2 with the pivot left in place
    std::vector<real> B = {1, 2, 1, 0, 0, 1}, G(6);
    // The first pivot is 1 and L(2,1) = 2, so the second pivot is 1 - 2*2 = -3, found in packed
    // slot 3.
    L7SRT(1, 3, rv(G), rv(B), kfail);
    EXPECT_EQ(kfail, 2);
    EXPECT_EQ(G[2], -3.0f);
}

TEST(OptKern, SmallestSingularValueEstimate) {
    std::vector<real> L = {3, 1, 2, 0.5f, -1, 0.25f}, x(3), y(3);
    const real s = L7SVN(3, rv(L), rv(x), rv(y));
    // smallest singular value of this L (numpy.linalg.svd): 0.21390084; the
    // estimate is 1/|y| for a unit x with L y = x, never below it
    EXPECT_GE(s, 0.21390084f * (1.0f - 1e-5f));
    EXPECT_LT(s, 0.21390084f * 1.5f);
    EXPECT_NEAR(V2NRM(3, rv(x)), 1.0f, 1e-6f);
    // Same as L but with a zero second diagonal entry, which makes the matrix singular; the
    // estimate must then be exactly 0.
    std::vector<real> Z = {3, 1, 0, 0.5f, -1, 0.25f};
    EXPECT_EQ(L7SVN(3, rv(Z), rv(x), rv(y)), 0.0f);
}

TEST(OptKern, ColumnMoveKeepsTheProduct) {
    const int n = 4;
    // k runs one past n on purpose: at k = 4 and k = 5 there is no column to move, and L must stay
    // bit for bit the same.
    for (int k = 1; k <= 5; ++k) {
        std::vector<real> L = kL4, w(n), q = {1, 2, 3, 4};
        Q7RSH(k, n, true, rv(q), rv(L), rv(w));
        if (k >= n) {
            EXPECT_EQ(L, kL4);
            continue;
        }
        auto h0 = product(kL4, n), h1 = product(L, n);
        // Expected order after the move: k goes last and the later ones close up, so k = 2 gives
        // 1, 3, 4, 2. The new L L' must equal the old one with rows and columns taken in that
        // order.
        std::vector<int> perm;
        for (int i = 1; i <= n; ++i)
            if (i != k) perm.push_back(i);
        perm.push_back(k);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(h1[i * n + j], h0[(perm[i] - 1) * n + perm[j] - 1], 1e-5) << k;
        EXPECT_NEAR(V2NRM(n, rv(q)), std::sqrt(30.0f), 1e-5f);  // reflections keep the length
    }
}

TEST(OptKern, PermutationsAndShifts) {
    std::vector<int4> ip = {3, 1, 4, 2}, inv(4);
    std::vector<real> x = {10, 20, 30, 40};
    // Gathers x_new(i) = x(ip(i)): ip(1) = 3 brings 30 to the front. The permutation itself must
    // come back unchanged.
    V7IPR(4, iv(ip), rv(x));
    EXPECT_EQ(x, (std::vector<real>{30, 10, 40, 20}));
    EXPECT_EQ(ip, (std::vector<int4>{3, 1, 4, 2}));
    // The inverse satisfies inv(ip(i)) = i; since ip(1) = 3, inv(3) is 1.
    I7PNVR(4, iv(inv), iv(ip));
    EXPECT_EQ(inv, (std::vector<int4>{2, 4, 1, 3}));
    // symmetric permutation of a packed matrix: H_new(i,j) = H(ip(i), ip(j))
    std::vector<real> H(10);
    // Each entry encodes its own place, 32 being row 3, column 2, so a misplaced element shows.
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= i; ++j) H[lt(i, j) - 1] = real(10 * i + j);
    auto at = [&](const std::vector<real>& h, int i, int j) {
        return i >= j ? h[lt(i, j) - 1] : h[lt(j, i) - 1];
    };
    std::vector<real> H0 = H;
    S7IPR(4, iv(ip), rv(H));
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= i; ++j) EXPECT_EQ(at(H, i, j), at(H0, ip[i - 1], ip[j - 1]));
    std::vector<int4> s = {1, 2, 3, 4};
    // Element 2 goes to the end and those after it move down one. A position at or past the end,
    // as in the calls below, changes nothing.
    I7SHFT(4, 2, iv(s));
    EXPECT_EQ(s, (std::vector<int4>{1, 3, 4, 2}));
    I7SHFT(4, 4, iv(s));
    EXPECT_EQ(s, (std::vector<int4>{1, 3, 4, 2}));
    std::vector<real> r = {1, 2, 3};
    V7SHF(3, 5, rv(r));
    EXPECT_EQ(r, (std::vector<real>{1, 2, 3}));
}

// The BFGS factor update satisfies the secant condition, and the damped form
// keeps the matrix positive definite with y's = 0.1 s'Hs.
TEST(OptKern, SecantUpdate) {
    const int n = 4;
    for (bool damped : {false, true}) {
        std::vector<real> L = kL4, s = {0.3f, -0.2f, 0.5f, 0.1f};
        // With this s, y's is 1.04 undamped and -1.04 damped. s'Hs is about 0.898, so the first
        // lies above 0.1 s'Hs and needs no damping, while the second would break positive
        // definiteness.
        std::vector<real> y = damped ? std::vector<real>{-1.0f, 0.5f, -1.2f, -0.4f}
                                     : std::vector<real>{1.0f, -0.5f, 1.2f, 0.4f};
        std::vector<real> w(n), z(n), b1(n), b2(n), b3(n);
        auto h0 = product(L, n);
        double shs = 0, ys = 0;
        for (int i = 0; i < n; ++i) {
            ys += double(y[i]) * s[i];
            for (int j = 0; j < n; ++j) shs += s[i] * h0[i * n + j] * s[j];
        }
        std::vector<double> target(n);
        // Chosen so that target's = 0.1 s'Hs. Here theta = 0.808 / 1.938 = 0.417, and 0.417 *
        // -1.04 + 0.583 * 0.898 = 0.0898.
        const double theta = damped ? 0.9 * shs / (shs - ys) : 1.0;
        for (int i = 0; i < n; ++i) {
            double hs = 0;
            for (int j = 0; j < n; ++j) hs += h0[i * n + j] * s[j];
            target[i] = theta * y[i] + (1 - theta) * hs;
        }
        W7ZBF(rv(L), n, rv(s), rv(w), rv(y), rv(z));
        // L is both the source and the result, so h0 has to be formed before this call. The
        // vectors w and z come from W7ZBF just above.
        L7UPD(rv(b1), rv(b2), rv(L), rv(b3), rv(L), n, rv(w), rv(z));
        auto h1 = product(L, n);
        double ts = 0;
        for (int i = 0; i < n; ++i) {
            double hs = 0;
            for (int j = 0; j < n; ++j) hs += h1[i * n + j] * s[j];
            EXPECT_NEAR(hs, target[i], 1e-4) << damped;
            ts += target[i] * s[i];
        }
        if (damped) {
            EXPECT_NEAR(ts, 0.1 * shs, 1e-5);
        }
        // Refactoring the updated product without a failed pivot shows that it is still positive
        // definite.
        std::vector<real> A(10), F(10);
        L7SQR(n, rv(A), rv(L));
        int kfail = -1;
        L7SRT(1, n, rv(F), rv(A), kfail);
        EXPECT_EQ(kfail, 0);
    }
}

// Step assessment: no reduction on the first trial of an iteration halves
// the radius and restores X; a failed evaluation returns 5 with DECFAC; an
// increase along the step is cut by Fletcher's rule; a bad code gives 13.
TEST(OptKern, StepAssessment) {
    std::vector<int4> ivv(100);
    std::vector<real> vv(100);
    IVec IV = iv(ivv);
    RVec V = rv(vv);
    // A7SST writes its results into IV and V, so each case rebuilds the state. IVSET comes first
    // because it fills in defaults that the assignments after it then override.
    auto fresh = [&]() {
        IVSET(2, IV, 100, 100, V);
        IV(NOEVAL) = 0;
        IV(STGMAX) = 1;
        IV(MODSEL) = 1;
        IV(NFEVAL) = 2;
        V(FPREV) = 10.0f;
        V(PRDRED) = 1.0f;
        V(GTSTP) = -2.0f;
        V(STPNRM) = 1.0f;
        V(NWTNRM) = 3.0f;
        V(NWTRED) = 2.0f;
        V(STPARM) = 1.5f;
        V(RELSTP) = 0.1f;
        IV(ASTCOD) = 4;
    };
    fresh();
    V(FVAL) = 10.0f;
    A7SST(IV, 100, 100, V);
    EXPECT_EQ(IV(ASTCOD), 5);
    EXPECT_EQ(IV(RESTX), 1);
    EXPECT_FLOAT_EQ(V(RADMUL), 0.5f);
    fresh();
    // Marks the evaluation as failed. The 99 must not be used: FVAL has to return to the previous
    // value, 10.
    IV(NOEVAL) = 1;
    V(FVAL) = 99.0f;
    A7SST(IV, 100, 100, V);
    EXPECT_EQ(IV(ASTCOD), 5);
    EXPECT_EQ(IV(RESTX), 1);
    EXPECT_FLOAT_EQ(V(RADMUL), V(DECFAC));
    EXPECT_EQ(V(FVAL), 10.0f);
    fresh();
    V(FVAL) = 11.9f;  // rose: FDIFF = -1.9, factor max(0.1, 0.5 * -2 / -3.9)
    A7SST(IV, 100, 100, V);
    // The factor is -1 / -3.9 = 0.256, above the floor of 0.1, so the formula itself is tested and
    // not the floor.
    EXPECT_FLOAT_EQ(V(RADMUL), std::max(0.1f, 0.5f * -2.0f / (-2.0f - 1.9f)));
    fresh();
    // The reduction is 10 - 8 = 2, against twice the predicted 0.9, which is 1.8.
    V(FVAL) = 9.0f - 1.0f;  // twice the prediction and more: only the absolute test runs
    V(PRDRED) = 0.9f;
    A7SST(IV, 100, 100, V);
    EXPECT_LE(IV(ASTCOD), 5);
    fresh();
    IV(ASTCOD) = 0;
    A7SST(IV, 100, 100, V);
    EXPECT_EQ(IV(ASTCOD), 13);
    EXPECT_EQ(IV(RESTX), 0);
}

// QR of a Jacobian by Q7RAD, then J'r from the kept reflections and R, also
// when a zero column (a fixed component) was skipped.
TEST(OptKern, JacobianQrAndTransposeProduct) {
    const int n = 5, p = 3;
    const double j0[5][3] = {{1, 0, 2}, {0.5, 0, -1}, {-1, 0, 0.5}, {2, 0, 1}, {0.25, 0, 3}};
    for (bool zeroCol : {true, false}) {
        std::vector<real> dr(n * p), rmat(6, 0.0f), qtr(2 * p, 0.0f), res = {1, -2, 0.5f, 3, -1};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < p; ++j)
                dr[i + n * j] =
                    static_cast<real>(j == 1 && !zeroCol ? 0.3 * (i + 1) - 1.0 : j0[i][j]);
        // Q7RAD replaces the Jacobian in dr by its reflections, so the checks below need these
        // copies.
        const std::vector<real> jac = dr, r0 = res;
        FView2<real> DR(dr.data(), n, p);
        std::vector<real> y = res;
        Q7RAD(n, n, p, rv(qtr), true, rv(rmat), DR, rv(y));
        // R'R = J'J
        for (int a = 1; a <= p; ++a)
            for (int b = 1; b <= p; ++b) {
                double rr = 0, jj = 0;
                // R is an upper triangle packed by columns: R(k,b) sits at b(b-1)/2 + k, so R(2,3)
                // is slot 5. The diagonal taken out below is in slots 1, 3 and 6.
                for (int k = 1; k <= std::min(a, b); ++k)
                    rr += double(rmat[b * (b - 1) / 2 + k - 1]) * rmat[a * (a - 1) / 2 + k - 1];
                for (int i = 0; i < n; ++i)
                    jj += double(jac[i + n * (a - 1)]) * jac[i + n * (b - 1)];
                EXPECT_NEAR(rr, jj, 1e-4) << zeroCol;
            }
        std::vector<real> diag(p), out(p), rd = r0;
        for (int i = 1; i <= p; ++i) diag[i - 1] = rmat[i * (i + 1) / 2 - 1];
        if (zeroCol) {
            // The skipped column leaves a zero pivot. The product below must cope with it and
            // still give 0 for that component.
            EXPECT_EQ(diag[1], 0.0f);
        }
        optJacTRes(n, p, DR, rv(diag), rv(rd), rv(out));
        for (int j = 0; j < p; ++j) {
            double s = 0;
            for (int i = 0; i < n; ++i) s += double(jac[i + n * j]) * r0[i];
            EXPECT_NEAR(out[j], s, 1e-4) << zeroCol << " " << j;
        }
    }
}
