#include "runtime/jacobi.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace {
double conjOf(double v) { return v; }
std::complex<double> conjOf(std::complex<double> v) { return std::conj(v); }
double absSq(double v) { return v * v; }
double absSq(std::complex<double> v) { return std::norm(v); }
double realOf(double v) { return v; }
double mag1(double v) { return std::fabs(v); }
// The larger part's magnitude: within a factor sqrt(2) of |v|, and finite
// wherever v is (|re| + |im| overflows for entries near the largest double).
double mag1(std::complex<double> v) { return std::fmax(std::fabs(v.real()), std::fabs(v.imag())); }
double realOf(std::complex<double> v) { return v.real(); }
// Every entry times 2^E exactly (but for underflow).  The factor 2^E alone
// overflows or underflows for |E| > 1021, which a matrix at either end of
// the range needs: there each entry is scaled by itself (one call each).
double scaled(double v, int e) { return std::ldexp(v, e); }
std::complex<double> scaled(std::complex<double> v, int e) {
    return {std::ldexp(v.real(), e), std::ldexp(v.imag(), e)};
}
template <class T>
void scaleAll(std::vector<T>& A, int e) {
    if (e >= -1021 && e <= 1021) {
        const double f = std::ldexp(1.0, e);
        for (T& v : A) v = v * f;
    } else {
        for (T& v : A) v = scaled(v, e);
    }
}

// The rotations on A (by columns) with X accumulated by columns; T is double
// or std::complex<double>.  A(p, q) = r·e with r = |A(p, q)| and |e| = 1;
// the rotation U on columns p, q is (c, -s·conj(e)), (s, c·conj(e)).
template <class T>
void rotate(int n, std::vector<T>& A, std::vector<T>& X, double minAngle) {
    auto a = [&](int i, int j) -> T& { return A[std::size_t(j) * std::size_t(n) + std::size_t(i)]; };
    auto x = [&](int i, int j) -> T& { return X[std::size_t(j) * std::size_t(n) + std::size_t(i)]; };
    X.assign(std::size_t(n) * std::size_t(n), T(0.0));
    for (int i = 0; i < n; ++i) x(i, i) = T(1.0);
    // Scaled by a power of two to entries near 1 (exact), so that no square
    // underflows or overflows at any scale, and tau below stays under 1e18:
    // no guard against its square overflowing is needed.
    double amax = 0.0;
    for (const T& v : A) amax = std::fmax(amax, mag1(v));
    // An entry that is not finite (fmax passes NaN over; an infinity stops
    // here): the eigenvalues are not numbers, as the callers test.
    if (!std::isfinite(amax)) {
        for (int i = 0; i < n; ++i) a(i, i) = T(std::numeric_limits<double>::quiet_NaN());
        return;
    }
    if (!(amax > 0.0)) return;
    int ex = 0;
    std::frexp(amax, &ex);
    scaleAll(A, -ex);
    // Sweeps until one finds every off-diagonal element negligible beside
    // both diagonal elements it joins (then it is set to zero): the
    // eigenvectors are then accurate for splits down to the rounding of the
    // diagonal, not only of the norm.
    for (int sweep = 0; sweep < 60; ++sweep) {
        bool rotated = false;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) {
                const T b = a(p, q);
                const double r = std::sqrt(absSq(b));
                if (r == 0.0) continue;
                // (Entries are scaled to the largest near 1: below 1e-18 an
                // element is under the rounding of the matrix itself.)
                const double dp = std::fabs(realOf(a(p, p))), dq = std::fabs(realOf(a(q, q)));
                if ((dp + 100.0 * r == dp && dq + 100.0 * r == dq) || r < 1e-18) {
                    a(p, q) = T(0.0);
                    a(q, p) = T(0.0);
                    continue;
                }
                // A rotation by less than MINANGLE changes the vectors by that
                // and the eigenvalues by its square times the gap: left out
                // when the caller allows (the element stays).
                if (r < minAngle * std::fabs(realOf(a(q, q)) - realOf(a(p, p)))) continue;
                rotated = true;
                const T e = b / r;
                const double app = realOf(a(p, p)), aqq = realOf(a(q, q));
                const double tau = (aqq - app) / (2.0 * r);
                const double t =
                    (tau >= 0.0 ? 1.0 : -1.0) / (std::fabs(tau) + std::sqrt(1.0 + tau * tau));
                const double c = 1.0 / std::sqrt(1.0 + t * t), s = t * c;
                const T ue = conjOf(e);
                for (int i = 0; i < n; ++i) {
                    const T ap = a(i, p), aq = a(i, q);
                    a(i, p) = c * ap - s * ue * aq;
                    a(i, q) = s * ap + c * ue * aq;
                    const T xp = x(i, p), xq = x(i, q);
                    x(i, p) = c * xp - s * ue * xq;
                    x(i, q) = s * xp + c * ue * xq;
                }
                for (int j = 0; j < n; ++j) {
                    const T ap = a(p, j), aq = a(q, j);
                    a(p, j) = c * ap - s * e * aq;
                    a(q, j) = s * ap + c * e * aq;
                }
                a(p, q) = T(0.0);
                a(q, p) = T(0.0);
            }
        if (!rotated) break;
    }
    scaleAll(A, ex);
    for (int i = 0; i < n; ++i) a(i, i) = T(realOf(a(i, i)));
}
}  // namespace

void jacobiHermitian(int n, std::vector<std::complex<double>>& A, std::vector<double>& L,
                     std::vector<std::complex<double>>& X, double minAngle) {
    rotate(n, A, X, minAngle);
    L.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) L[std::size_t(i)] = A[std::size_t(i) * std::size_t(n) + std::size_t(i)].real();
}

void jacobiSymmetric(int n, std::vector<double>& A, std::vector<double>& V) {
    // The vectors by columns, then transposed in place: no allocation when V
    // already holds n·n entries.
    rotate(n, A, V, 0.0);
    for (int e = 0; e < n; ++e)
        for (int a = 0; a < e; ++a)
            std::swap(V[std::size_t(a) * std::size_t(n) + std::size_t(e)],
                      V[std::size_t(e) * std::size_t(n) + std::size_t(a)]);
}
