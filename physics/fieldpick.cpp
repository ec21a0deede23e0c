#include "physics/fieldpick.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
using C = std::complex<double>;

double levelTol(int N, const real* W) {
    const double scale = std::max(std::fabs(double(W[0])), std::fabs(double(W[N - 1])));
    return kLevelTol * scale;
}

// Eigenvalues L and eigenvectors X (columns) of the Hermitian M x M matrix A
// (by columns), cyclic Jacobi rotations in double.
void jacobi(int m, std::vector<C>& A, std::vector<double>& L, std::vector<C>& X) {
    auto a = [&](int i, int j) -> C& { return A[size_t(j) * m + i]; };
    auto x = [&](int i, int j) -> C& { return X[size_t(j) * m + i]; };
    X.assign(size_t(m) * m, C(0.0, 0.0));
    for (int i = 0; i < m; ++i) x(i, i) = 1.0;
    double norm = 0.0;
    for (const C& v : A) norm += std::norm(v);
    const double eps = 1e-30 * norm;
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0.0;
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i)
                if (i != j) off += std::norm(a(i, j));
        if (!(off > eps)) break;
        for (int p = 0; p < m - 1; ++p)
            for (int q = p + 1; q < m; ++q) {
                const C b = a(p, q);
                const double r = std::abs(b);
                if (r == 0.0) continue;
                const C e = b / r;  // A(p, q) = r·e
                const double app = a(p, p).real(), aqq = a(q, q).real();
                const double tau = (aqq - app) / (2.0 * r);
                const double t = (tau >= 0.0 ? 1.0 : -1.0) / (std::fabs(tau) + std::sqrt(1.0 + tau * tau));
                const double c = 1.0 / std::sqrt(1.0 + t * t), s = t * c;
                // U on columns p, q: (c, -s·conj(e)) and (s, c·conj(e)).
                const C ue = std::conj(e);
                for (int i = 0; i < m; ++i) {
                    const C ap = a(i, p), aq = a(i, q);
                    a(i, p) = c * ap - s * ue * aq;
                    a(i, q) = s * ap + c * ue * aq;
                    const C xp = x(i, p), xq = x(i, q);
                    x(i, p) = c * xp - s * ue * xq;
                    x(i, q) = s * xp + c * ue * xq;
                }
                for (int j = 0; j < m; ++j) {
                    const C ap = a(p, j), aq = a(q, j);
                    a(p, j) = c * ap - s * e * aq;
                    a(q, j) = s * ap + c * e * aq;
                }
                a(p, q) = 0.0;
                a(q, p) = 0.0;
            }
    }
    L.resize(size_t(m));
    for (int i = 0; i < m; ++i) L[size_t(i)] = a(i, i).real();
}

// The group of vectors f..f+m-1 of Z: orthonormalised, V restricted to it
// diagonalised, the new vectors written back in the order of V's eigenvalues.
void pickGroup(int N, int f, int m, const std::vector<C>& V, bool descend, StateVecs Z) {
    std::vector<C> Q(size_t(N) * m);
    for (int c = 0; c < m; ++c)
        for (int r = 0; r < N; ++r) {
            const size_t at = size_t(f + c) * size_t(Z.ldc) + size_t(r) * size_t(Z.stride);
            Q[size_t(c) * N + r] = C(double(Z.re[at]), double(Z.im[at]));
        }
    // Modified Gram-Schmidt (the solver's vectors are orthonormal to rounding).
    for (int c = 0; c < m; ++c) {
        C* qc = &Q[size_t(c) * N];
        for (int k = 0; k < c; ++k) {
            const C* qk = &Q[size_t(k) * N];
            C d = 0.0;
            for (int r = 0; r < N; ++r) d += std::conj(qk[r]) * qc[r];
            for (int r = 0; r < N; ++r) qc[r] -= d * qk[r];
        }
        double nn = 0.0;
        for (int r = 0; r < N; ++r) nn += std::norm(qc[r]);
        nn = std::sqrt(nn);
        if (nn > 0.0)
            for (int r = 0; r < N; ++r) qc[r] /= nn;
    }
    // M = Q^H V Q.
    std::vector<C> VQ(size_t(N) * m), M(size_t(m) * m);
    for (int c = 0; c < m; ++c)
        for (int k = 0; k < N; ++k) {
            const C q = Q[size_t(c) * N + k];
            if (q == 0.0) continue;
            const C* vk = &V[size_t(k) * N];
            for (int r = 0; r < N; ++r) VQ[size_t(c) * N + r] += vk[r] * q;
        }
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            C d = 0.0;
            for (int r = 0; r < N; ++r) d += std::conj(Q[size_t(i) * N + r]) * VQ[size_t(j) * N + r];
            M[size_t(j) * m + i] = d;
        }
    for (int j = 0; j < m; ++j)  // exactly Hermitian
        for (int i = 0; i < j; ++i) {
            const C h = 0.5 * (M[size_t(j) * m + i] + std::conj(M[size_t(i) * m + j]));
            M[size_t(j) * m + i] = h;
            M[size_t(i) * m + j] = std::conj(h);
        }
    for (int i = 0; i < m; ++i) M[size_t(i) * m + i] = M[size_t(i) * m + i].real();
    std::vector<double> L;
    std::vector<C> X;
    jacobi(m, M, L, X);
    std::vector<int> order(static_cast<size_t>(m));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descend ? L[size_t(a)] > L[size_t(b)] : L[size_t(a)] < L[size_t(b)];
    });
    for (int c = 0; c < m; ++c) {
        const int o = order[size_t(c)];
        for (int r = 0; r < N; ++r) {
            C v = 0.0;
            for (int k = 0; k < m; ++k) v += Q[size_t(k) * N + r] * X[size_t(o) * m + k];
            const size_t at = size_t(f + c) * size_t(Z.ldc) + size_t(r) * size_t(Z.stride);
            Z.re[at] = real(v.real());
            Z.im[at] = real(v.imag());
        }
    }
}
}  // namespace

bool levelsCoincide(int4 N, const real* W) {
    if (N < 2) return false;
    const double tol = levelTol(N, W);
    for (int i = 1; i < N; ++i)
        if (double(W[i]) - double(W[i - 1]) <= tol) return true;
    return false;
}

bool pickFieldStates(int4 N, const real* W, const std::vector<std::complex<double>>& V,
                     bool DESCEND, StateVecs Z) {
    if (N < 2 || V.size() < size_t(N) * size_t(N)) return false;
    const double tol = levelTol(N, W);
    bool any = false;
    for (int f = 0; f < N;) {
        int e = f + 1;
        while (e < N && double(W[e]) - double(W[e - 1]) <= tol) ++e;
        if (e - f > 1) {
            pickGroup(N, f, e - f, V, DESCEND, Z);
            any = true;
        }
        f = e;
    }
    return any;
}
