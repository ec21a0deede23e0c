// The Jacobi eigen-routine against numpy.linalg.eigvalsh (tests/runtime/
// ref_eigh.py) on a sweep of Hermitian and symmetric matrices: sizes 1..12,
// entries drawn from zeros, repeated eigenvalues, tiny and huge scales and
// typical values; the vectors by their residual and orthonormality.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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
