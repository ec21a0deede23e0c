// The Jacobi eigen-routine against numpy.linalg.eigvalsh (tests/runtime/
// ref_eigh.py) on a sweep of Hermitian and symmetric matrices: sizes 1..12,
// entries drawn from zeros, repeated eigenvalues, tiny and huge scales and
// typical values; the vectors by their residual and orthonormality.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/jacobi.h"
#include "tests/shellquote.h"

namespace {
using C = std::complex<double>;

std::string sourceDir() {
    const char* s = std::getenv("ZORVA_SOURCE_DIR");
    return s ? s : ZORVA_SOURCE_DIR;
}

std::vector<std::vector<double>> eigvalsh(const std::string& input) {
    // A folder of this run's own in the temporary directory, removed after.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zorva_jacobi_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "in.txt").string(), out = (dir / "out.txt").string();
    {
        std::ofstream f(in);
        f << input;
    }
    const std::string cmd = "/usr/bin/python3 " + shq(sourceDir() + "/tests/runtime/ref_eigh.py") +
                            " < " + shq(in) + " > " + shq(out);
    std::vector<std::vector<double>> rows;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream f(out);
        std::string line;
        while (std::getline(f, line)) {
            std::istringstream ss(line);
            std::vector<double> r;
            double x;
            while (ss >> x) r.push_back(x);
            rows.push_back(r);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rows;
}

// A Hermitian (real when REAL) n x n matrix by columns: U·diag(λ)·U^H with
// eigenvalues from a boundary set (zeros, repeated values, one scale) or a
// plain random matrix, at a scale from 1e-150 to 1e150.
std::vector<C> draw(std::mt19937_64& g, int n, bool real) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double scales[] = {1.0, 1e-150, 1e150, 3.7, 1e-8, 1e8};
    const double scale = scales[g() % 6];
    std::vector<C> a(size_t(n) * n);
    auto at = [&](int i, int j) -> C& { return a[size_t(j) * n + i]; };
    const int kind = int(g() % 5);
    if (kind == 0) {  // plain random
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= j; ++i) {
                const C v(u(g), (real || i == j) ? 0.0 : u(g));
                at(i, j) = v * scale;
                at(j, i) = std::conj(v) * scale;
            }
        return a;
    }
    // Eigenvalues: all zero, all equal, pairs, or a few distinct repeated.
    std::vector<double> lam(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        switch (kind) {
            case 1: lam[size_t(i)] = 0.0; break;
            case 2: lam[size_t(i)] = -2.5; break;
            case 3: lam[size_t(i)] = double(i / 2) - 1.0; break;
            default: lam[size_t(i)] = double(g() % 3) * (i % 2 ? 1.0 : 1.0 + 1e-9); break;
        }
    }
    // A random unitary (orthogonal) from Gram-Schmidt.
    std::vector<C> q(size_t(n) * n);
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) q[size_t(c) * n + r] = C(u(g), real ? 0.0 : u(g));
        for (int k = 0; k < c; ++k) {
            C d = 0.0;
            for (int r = 0; r < n; ++r) d += std::conj(q[size_t(k) * n + r]) * q[size_t(c) * n + r];
            for (int r = 0; r < n; ++r) q[size_t(c) * n + r] -= d * q[size_t(k) * n + r];
        }
        double nn = 0.0;
        for (int r = 0; r < n; ++r) nn += std::norm(q[size_t(c) * n + r]);
        for (int r = 0; r < n; ++r) q[size_t(c) * n + r] /= std::sqrt(nn);
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) {
            C v = 0.0;
            for (int k = 0; k < n; ++k)
                v += q[size_t(k) * n + i] * lam[size_t(k)] * std::conj(q[size_t(k) * n + j]);
            if (i == j) v = v.real();
            at(i, j) = v * scale;
            at(j, i) = std::conj(v) * scale;
        }
    return a;
}
}  // namespace

TEST(Jacobi, EigenpairsMatchNumpyOnASweep) {
    std::mt19937_64 g(20261213);
    struct Draw {
        int n;
        bool real;
        std::vector<C> a;
    };
    std::vector<Draw> draws;
    std::ostringstream in;
    in.precision(17);
    for (int k = 0; k < 300; ++k) {
        Draw d;
        d.n = 1 + int(g() % 12);
        d.real = (k % 2) == 0;
        d.a = draw(g, d.n, d.real);
        in << d.n;
        for (const C& v : d.a) in << ' ' << v.real() << ' ' << v.imag();
        in << '\n';
        draws.push_back(std::move(d));
    }
    const auto ref = eigvalsh(in.str());
    ASSERT_EQ(ref.size(), draws.size());
    for (size_t k = 0; k < draws.size(); ++k) {
        const Draw& d = draws[k];
        const int n = d.n;
        SCOPED_TRACE("draw " + std::to_string(k) + " n " + std::to_string(n));
        double norm = 0.0;
        for (const C& v : d.a) norm += std::norm(v);
        norm = std::sqrt(norm);
        const double tol = 1e-13 * norm * n;
        std::vector<double> lam;
        std::vector<C> x;  // by columns
        if (d.real) {
            std::vector<double> a(d.a.size()), v;
            for (size_t i = 0; i < a.size(); ++i) a[i] = d.a[i].real();
            jacobiSymmetric(n, a, v);
            lam.resize(size_t(n));
            x.assign(size_t(n) * n, 0.0);
            for (int e = 0; e < n; ++e) {
                lam[size_t(e)] = a[size_t(e) * n + e];
                for (int c = 0; c < n; ++c) x[size_t(e) * n + c] = v[size_t(c) * n + e];
            }
        } else {
            std::vector<C> a = d.a;
            jacobiHermitian(n, a, lam, x);
        }
        std::vector<double> sorted = lam;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(ref[k].size(), size_t(n));
        for (int i = 0; i < n; ++i) EXPECT_NEAR(sorted[size_t(i)], ref[k][size_t(i)], tol) << i;
        for (int e = 0; e < n; ++e) {
            double res = 0.0;
            for (int i = 0; i < n; ++i) {
                C r = -lam[size_t(e)] * x[size_t(e) * n + i];
                for (int j = 0; j < n; ++j) r += d.a[size_t(j) * n + i] * x[size_t(e) * n + j];
                res += std::norm(r);
            }
            EXPECT_LE(std::sqrt(res), tol) << "residual of vector " << e;
            for (int f = 0; f <= e; ++f) {
                C dot = 0.0;
                for (int i = 0; i < n; ++i) dot += std::conj(x[size_t(f) * n + i]) * x[size_t(e) * n + i];
                EXPECT_NEAR(std::abs(dot - (e == f ? 1.0 : 0.0)), 0.0, 1e-13 * n) << e << ' ' << f;
            }
        }
    }
}

// Matrices at either end of the double range: the scaling to entries near 1
// must stay exact where 2^±e alone is not representable.  Each is a fixed
// pattern times a scale; eigenvalues and vectors by the exact pattern's.
TEST(Jacobi, ExtremeScalesKeepEigenpairs) {
    struct Case {
        const char* what;
        double scale;
    };
    const Case cases[] = {{"subnormal", 1e-310}, {"smallest normals", 3e-308},
                          {"near the largest", 5e307}, {"ordinary", 1.0},
                          {"huge", 1e300}, {"tiny", 1e-300}};
    // [[2, 1], [1, 2]]: 3 along (1, 1), 1 along (1, -1).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> a = {2.0 * c.scale, c.scale, c.scale, 2.0 * c.scale}, v(7, 9.0);
        jacobiSymmetric(2, a, v);
        ASSERT_EQ(v.size(), 4u);
        const double hi = std::max(a[0], a[3]), lo = std::min(a[0], a[3]);
        const double tol = c.scale < 1e-307 ? 1e-322 : 0.0;  // subnormal rounding
        EXPECT_NEAR(hi, 3.0 * c.scale, 1e-15 * 3.0 * c.scale + tol);
        EXPECT_NEAR(lo, c.scale, 1e-15 * c.scale + tol);
        EXPECT_EQ(a[1], 0.0);
        EXPECT_EQ(a[2], 0.0);
        const int eh = a[0] >= a[3] ? 0 : 1;  // the vector of 3
        EXPECT_NEAR(std::fabs(v[size_t(0 * 2 + eh)]), std::sqrt(0.5), 1e-15);
        EXPECT_NEAR(v[size_t(0 * 2 + eh)], v[size_t(1 * 2 + eh)], 1e-15);
        EXPECT_NEAR(v[size_t(0 * 2 + 1 - eh)], -v[size_t(1 * 2 + 1 - eh)], 1e-15);
    }
    for (double s : {4.9e-324, 1e-315, 1.7e308}) {
        std::vector<double> a = {s}, v;
        jacobiSymmetric(1, a, v);
        EXPECT_EQ(a[0], s);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0], 1.0);
    }
    // Hermitian at the subnormal end.
    std::vector<C> h = {C(2e-310, 0), C(0, -1e-310), C(0, 1e-310), C(2e-310, 0)}, x;
    std::vector<double> l;
    jacobiHermitian(2, h, l, x);
    std::sort(l.begin(), l.end());
    EXPECT_NEAR(l[0], 1e-310, 1e-322);
    EXPECT_NEAR(l[1], 3e-310, 1e-322);
    for (const C& e : x) EXPECT_TRUE(std::isfinite(e.real()) && std::isfinite(e.imag()));
}

namespace {
// Boundary draws: the structure of the matrix and the size of its entries
// are drawn separately, then the whole is moved by an exact power of two to
// one of the ends of the double range (subnormal, tiny, ordinary, huge, or
// as near the largest double as keeps every eigenvalue finite).
struct Bound {
    int n;
    bool real;
    std::vector<C> a;  // by columns
};

double boundEntry(std::mt19937_64& g) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    switch (g() % 8) {
        case 0: return 0.0;
        case 1: return (g() % 2 ? 1 : -1) * 4.9406564584124654e-324;
        case 2: return (g() % 2 ? 1 : -1) * 1e-300;
        case 3: return (g() % 2 ? 1 : -1) * 1e300;
        case 4: return u(g) * std::pow(10.0, double(int(g() % 601) - 300));  // mixed scales
        default: return u(g);
    }
}

Bound drawBound(std::mt19937_64& g, int n, bool real) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Bound b{n, real, std::vector<C>(size_t(n) * n, C(0.0))};
    auto at = [&](int i, int j) -> C& { return b.a[size_t(j) * n + i]; };
    auto put = [&](int i, int j, C v) {
        if (i == j) v = v.real();
        at(i, j) = v;
        at(j, i) = std::conj(v);
    };
    auto cval = [&](double mag) { return real ? C(mag, 0.0) : std::polar(mag, 3.14159265358979 * u(g)); };
    const int kind = int(g() % 8);
    switch (kind) {
        case 0:  // entries from the boundary set, mixed scales within one matrix
            for (int j = 0; j < n; ++j)
                for (int i = 0; i <= j; ++i) put(i, j, i == j ? C(boundEntry(g)) : cval(boundEntry(g)));
            break;
        case 1:  // already diagonal
            for (int i = 0; i < n; ++i) put(i, i, boundEntry(g));
            break;
        case 2: {  // rank 1 (sign: positive or negative semidefinite)
            std::vector<C> v(static_cast<size_t>(n));
            for (C& x : v) x = g() % 4 ? cval(u(g)) : C(0.0);
            const double sgn = g() % 2 ? 1.0 : -1.0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i <= j; ++i) put(i, j, sgn * v[size_t(i)] * std::conj(v[size_t(j)]));
            break;
        }
        case 3: {  // every entry equal
            const double c = g() % 3 ? u(g) : 1.0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i <= j; ++i) put(i, j, c);
            break;
        }
        case 4: {  // disjoint pairs: 2 x 2 blocks on a random pairing, off-diagonal largest
            std::vector<int> perm(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) perm[size_t(i)] = i;
            std::shuffle(perm.begin(), perm.end(), g);
            for (int k = 0; k + 1 < n; k += 2) put(perm[size_t(k)], perm[size_t(k + 1)], cval(1.0 + std::fabs(u(g))));
            for (int i = 0; i < n; ++i) put(i, i, g() % 2 ? 0.0 : 0.5 * u(g));
            break;
        }
        case 5: {  // graded: entry (i, j) about 10^(-k(i + j))
            const double k = double(g() % 20);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i <= j; ++i) put(i, j, cval(u(g) * std::pow(10.0, -k * (i + j))));
            break;
        }
        case 6: {  // negative definite: -(B B^H + I)
            std::vector<C> m(size_t(n) * n);
            for (C& x : m) x = cval(u(g));
            for (int j = 0; j < n; ++j)
                for (int i = 0; i <= j; ++i) {
                    C s = i == j ? 1.0 : 0.0;
                    for (int k = 0; k < n; ++k) s += m[size_t(k) * n + i] * std::conj(m[size_t(k) * n + j]);
                    put(i, j, -s);
                }
            break;
        }
        default:  // a multiple of the identity plus a few tiny couplings (degenerate)
            for (int i = 0; i < n; ++i) put(i, i, 2.0);
            for (int k = 0; k < n / 3; ++k) put(int(g() % n), int(g() % n), cval(1e-17 * u(g)));
            break;
    }
    // Move to the chosen end by an exact power of two per entry.
    double mx = 0.0, rowmax = 0.0;
    for (int i = 0; i < n; ++i) {
        double row = 0.0;
        for (int j = 0; j < n; ++j) {
            mx = std::max(mx, std::abs(at(i, j)));
            row += std::abs(at(i, j));
        }
        rowmax = std::max(rowmax, row);
    }
    if (mx == 0.0) return b;
    const int top = std::ilogb(mx);
    int want = 0;
    switch (g() % 6) {
        case 0: want = -1060; break;  // subnormal
        case 1: want = -1000; break;
        case 2: want = 0; break;
        case 3: want = 990; break;
        case 4: want = std::ilogb(0.9 * DBL_MAX / (rowmax / mx)); break;  // up to the largest
        default: want = top; break;  // as drawn (mixed scales kept)
    }
    // Kept inside the range: the largest entry stays finite.
    want = std::min(want, 1023);
    if (top + (want - top) > 1023) want = 1023;
    for (C& v : b.a) v = C(std::ldexp(v.real(), want - top), std::ldexp(v.imag(), want - top));
    return b;
}
}  // namespace

// Both forms on boundary matrices of sizes 1..24 against numpy's eigenvalues
// (of the matrix moved to entries near 1) and the invariants A·x = λ·x (to rounding of the norm) and X orthonormal,
// judged after an exact power-of-two move to entries near 1.  The output
// buffers are reused from the previous draw (another size, NaN or garbage
// inside), and each solve is repeated on the dirty buffers: the result must
// be the same to the bit.
TEST(Jacobi, BoundaryMatricesOfEverySizeAndScale) {
    std::mt19937_64 g(20261214);
    std::vector<Bound> draws;
    std::ostringstream in;
    in.precision(17);
    for (int k = 0; k < 360; ++k) {
        Bound d = drawBound(g, 1 + int(g() % 24), (k % 2) == 0);
        // numpy is given the matrix moved to entries near 1 (exactly): its
        // own handling of the ends of the range is not to be relied on (near
        // the largest double it loses 1e-9).
        double mx = 0.0;
        for (const C& v : d.a) mx = std::max(mx, std::abs(v));
        const int sh = mx > 0.0 ? -std::ilogb(mx) : 0;
        in << d.n;
        for (const C& v : d.a) in << ' ' << std::ldexp(v.real(), sh) << ' ' << std::ldexp(v.imag(), sh);
        in << '\n';
        draws.push_back(std::move(d));
    }
    const auto ref = eigvalsh(in.str());
    ASSERT_EQ(ref.size(), draws.size());
    std::vector<double> vBuf(5, std::nan("")), lBuf(3, -1.0);
    std::vector<C> xBuf(7, C(std::nan(""), 1e300));
    int compared = 0;
    for (size_t k = 0; k < draws.size(); ++k) {
        const Bound& d = draws[k];
        const int n = d.n;
        SCOPED_TRACE("draw " + std::to_string(k) + " n " + std::to_string(n) + (d.real ? " real" : " complex"));
        double mx = 0.0;
        for (const C& v : d.a) mx = std::max(mx, std::abs(v));
        const int sh = mx > 0.0 ? -std::ilogb(mx) : 0;  // entries times 2^sh are near 1
        // Left out where an eigenvalue itself lies beyond the largest double.
        bool finiteRef = ref[k].size() == size_t(n);
        for (double v : ref[k]) finiteRef = finiteRef && std::isfinite(std::ldexp(v, -sh) * 0.999);
        if (!finiteRef) continue;
        auto up = [&](double v) { return std::ldexp(v, sh); };
        const double subn = std::ldexp(4.9406564584124654e-324, sh);  // one subnormal step, moved
        double fro = 0.0;
        for (const C& v : d.a) fro += std::norm(C(up(v.real()), up(v.imag())));
        fro = std::sqrt(fro);
        const double minAngle = (!d.real && k % 4 == 1) ? 1e-12 : 0.0;
        const double tol = (minAngle > 0.0 ? 1e-11 : 1e-13) * n * fro + 4.0 * n * subn;
        std::vector<double> lam;
        std::vector<C> x;  // by columns
        if (d.real) {
            std::vector<double> a(d.a.size());
            for (size_t i = 0; i < a.size(); ++i) a[i] = d.a[i].real();
            std::vector<double> a2 = a;
            for (double& v : vBuf) v = std::nan("");
            jacobiSymmetric(n, a, vBuf);
            const std::vector<double> first = vBuf;
            jacobiSymmetric(n, a2, vBuf);  // dirty buffer of the right size
            ASSERT_EQ(vBuf.size(), size_t(n) * n);
            for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(std::memcmp(&a[i], &a2[i], sizeof(double)), 0);
            for (size_t i = 0; i < first.size(); ++i)
                EXPECT_EQ(std::memcmp(&first[i], &vBuf[i], sizeof(double)), 0);
            lam.resize(size_t(n));
            x.assign(size_t(n) * n, 0.0);
            for (int e = 0; e < n; ++e) {
                lam[size_t(e)] = a[size_t(e) * n + e];
                for (int c = 0; c < n; ++c) x[size_t(e) * n + c] = vBuf[size_t(c) * n + e];
            }
            vBuf.resize(size_t(g() % 30));  // the next draw gets another size
        } else {
            std::vector<C> a = d.a;
            for (C& v : xBuf) v = C(std::nan(""), -1e308);
            jacobiHermitian(n, a, lBuf, xBuf, minAngle);
            lam = lBuf;
            x = xBuf;
            lBuf.assign(size_t(g() % 30), 7.0);
            xBuf.resize(size_t(g() % 30), C(1e300, std::nan("")));
        }
        ASSERT_EQ(lam.size(), size_t(n));
        ASSERT_EQ(x.size(), size_t(n) * n);
        std::vector<double> sorted = lam;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(std::isfinite(sorted[size_t(i)])) << i;
            EXPECT_NEAR(up(sorted[size_t(i)]), ref[k][size_t(i)], tol) << "eigenvalue " << i << ": "
                << sorted[size_t(i)] << " numpy (moved) " << ref[k][size_t(i)];
        }
        for (int e = 0; e < n; ++e) {
            double res = 0.0;
            for (int i = 0; i < n; ++i) {
                C r = -up(lam[size_t(e)]) * x[size_t(e) * n + i];
                for (int j = 0; j < n; ++j) {
                    const C v = d.a[size_t(j) * n + i];
                    r += C(up(v.real()), up(v.imag())) * x[size_t(e) * n + j];
                }
                res += std::norm(r);
            }
            EXPECT_LE(std::sqrt(res), tol) << "residual of vector " << e;
            for (int f = 0; f <= e; ++f) {
                C dot = 0.0;
                for (int i = 0; i < n; ++i) dot += std::conj(x[size_t(f) * n + i]) * x[size_t(e) * n + i];
                EXPECT_LE(std::abs(dot - (e == f ? 1.0 : 0.0)), 1e-13 * n) << e << ' ' << f;
            }
        }
        ++compared;
    }
    EXPECT_GE(compared, 330);
}

// n = 0 (no rows): nothing read, the outputs emptied.
TEST(Jacobi, EmptyMatrixEmptiesTheOutputs) {
    std::vector<double> a, v(9, std::nan(""));
    jacobiSymmetric(0, a, v);
    EXPECT_TRUE(v.empty());
    std::vector<C> h, x(4, C(1.0));
    std::vector<double> l(3, 1.0);
    jacobiHermitian(0, h, l, x);
    EXPECT_TRUE(l.empty());
    EXPECT_TRUE(x.empty());
}

// A Hermitian 2 x 2 with zero diagonal and one complex coupling b near the
// largest double: the eigenvalues are +-|b| (finite), whatever
// |re b| + |im b| is.  Each coupling's real and imaginary parts are each
// below the largest double, and so is |b|.
TEST(Jacobi, HermitianCouplingNearTheLargestDouble) {
    const double ims[] = {0.5e308, 0.7e308, 0.8e308, 0.9e308, 1.0e308};
    for (double im : ims) {
        const C b(1e308, im);
        SCOPED_TRACE("b = 1e308 + " + std::to_string(im / 1e308) + "e308 i");
        std::vector<C> h = {C(0.0), std::conj(b), b, C(0.0)}, x;
        std::vector<double> l;
        jacobiHermitian(2, h, l, x);
        ASSERT_EQ(l.size(), 2u);
        std::sort(l.begin(), l.end());
        EXPECT_NEAR(l[0], -std::abs(b), 1e-15 * std::abs(b));
        EXPECT_NEAR(l[1], std::abs(b), 1e-15 * std::abs(b));
        // Each vector has equal weight on both components.
        for (int e = 0; e < 2; ++e)
            EXPECT_NEAR(std::abs(x[size_t(e) * 2]), std::sqrt(0.5), 1e-15) << "vector " << e;
    }
}

// A matrix with an entry that is not finite has no eigen-decomposition; the
// callers (the field pick, the fit's end check) find that out by an
// eigenvalue that is not finite, so one must come back, wherever the entry
// lies.  Each case: 3 x 3, typical entries, one entry (and its mirror)
// replaced.
TEST(Jacobi, EntryNotFiniteShowsInTheEigenvalues) {
    const double inf = INFINITY, nan = std::nan("");
    struct Case {
        const char* what;
        int i, j;
        C v;
    };
    const Case cases[] = {
        {"inf on the diagonal", 1, 1, C(inf, 0.0)},
        {"-inf on the diagonal", 0, 0, C(-inf, 0.0)},
        {"NaN on the diagonal", 2, 2, C(nan, 0.0)},
        {"NaN off the diagonal", 0, 2, C(nan, 0.0)},
        {"inf off the diagonal", 0, 1, C(inf, 0.0)},
        {"-inf off the diagonal", 1, 2, C(-inf, 0.0)},
        {"imaginary inf off the diagonal", 0, 2, C(0.0, inf)},
        {"imaginary NaN off the diagonal", 0, 1, C(0.5, nan)},
    };
    for (const Case& c : cases) {
        for (bool real : {true, false}) {
            if (real && c.v.imag() != 0.0) continue;
            SCOPED_TRACE(std::string(c.what) + (real ? " (symmetric)" : " (Hermitian)"));
            std::vector<C> h = {C(2.0), C(0.5, real ? 0.0 : 0.25), C(0.1),
                                C(0.5, real ? 0.0 : -0.25), C(1.0), C(0.3, real ? 0.0 : 0.1),
                                C(0.1), C(0.3, real ? 0.0 : -0.1), C(-1.0)};
            h[size_t(c.j) * 3 + size_t(c.i)] = c.v;
            h[size_t(c.i) * 3 + size_t(c.j)] = std::conj(c.v);
            std::vector<double> l;
            if (real) {
                std::vector<double> a(9), v;
                for (size_t k = 0; k < 9; ++k) a[k] = h[k].real();
                jacobiSymmetric(3, a, v);
                l = {a[0], a[4], a[8]};
            } else {
                std::vector<C> x;
                jacobiHermitian(3, h, l, x, 1e-12);
            }
            bool someNotFinite = false;
            for (double e : l) someNotFinite = someNotFinite || !std::isfinite(e);
            EXPECT_TRUE(someNotFinite) << l[0] << ' ' << l[1] << ' ' << l[2];
        }
    }
}
