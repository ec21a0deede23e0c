#include "physics/fieldpick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "runtime/jacobi.h"

namespace {
using C = std::complex<double>;

double levelTol(int N, const real* W) {
    const double scale = std::max(std::fabs(double(W[0])), std::fabs(double(W[N - 1])));
    return (N <= kSmallOrder ? kLevelTolSmall : kLevelTol) * scale;
}

// Q^H·A·Q of the N x N matrix A (by columns) and the N x m columns Q, made
// exactly Hermitian.
std::vector<C> project(int N, int m, const std::vector<C>& A, const C* Q) {
    std::vector<C> AQ(size_t(N) * m), M(size_t(m) * m);
    for (int c = 0; c < m; ++c)
        for (int k = 0; k < N; ++k) {
            const C q = Q[size_t(c) * N + k];
            if (q == 0.0) continue;
            const C* ak = &A[size_t(k) * N];
            C* out = &AQ[size_t(c) * N];
            for (int r = 0; r < N; ++r)
                if (ak[r] != 0.0) out[r] += ak[r] * q;
        }
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            C d = 0.0;
            for (int r = 0; r < N; ++r) d += std::conj(Q[size_t(i) * N + r]) * AQ[size_t(j) * N + r];
            M[size_t(j) * m + i] = d;
        }
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < j; ++i) {
            const C h = 0.5 * (M[size_t(j) * m + i] + std::conj(M[size_t(i) * m + j]));
            M[size_t(j) * m + i] = h;
            M[size_t(i) * m + j] = std::conj(h);
        }
    for (int i = 0; i < m; ++i) M[size_t(i) * m + i] = M[size_t(i) * m + i].real();
    return M;
}

// Columns Q(:, f..f+m-1) (N rows each) replaced by Q·X in the order ORDER
// of X's columns.
void rotateColumns(int N, int m, C* Q, const std::vector<C>& X, const std::vector<int>& order) {
    std::vector<C> out(size_t(N) * m);
    for (int c = 0; c < m; ++c) {
        const int o = order[size_t(c)];
        for (int k = 0; k < m; ++k) {
            const C x = X[size_t(o) * m + k];
            if (x == 0.0) continue;
            for (int r = 0; r < N; ++r) out[size_t(c) * N + r] += Q[size_t(k) * N + r] * x;
        }
    }
    std::copy(out.begin(), out.end(), Q);
}
}  // namespace

float solverField(float H, double ZEE, double ZFS) {
    return ZFS > 0.0 && std::fabs(ZEE) <= kSolverFieldFloor * ZFS ? 0.0f : H;
}

bool levelsCoincide(int4 N, const real* W) {
    if (N < 2) return false;
    const double tol = levelTol(N, W);
    for (int i = 1; i < N; ++i)
        if (double(W[i]) - double(W[i - 1]) <= tol) return true;
    return false;
}

bool pickFieldStates(int4 N, real* W, const std::vector<C>& H, double SCALE,
                     const std::vector<C>& V, bool DESCEND, StateVecs Z) {
    if (N < 2 || V.size() < size_t(N) * size_t(N) || H.size() < size_t(N) * size_t(N))
        return false;
    if (!levelsCoincide(N, W)) return false;
    const size_t n = size_t(N);
    // The solver's basis in double, orthonormalised (modified Gram-Schmidt;
    // it is orthonormal to single-precision rounding).
    std::vector<C> Q(n * n);
    for (int c = 0; c < N; ++c)
        for (int r = 0; r < N; ++r) {
            const size_t at = size_t(c) * size_t(Z.ldc) + size_t(r) * size_t(Z.stride);
            Q[size_t(c) * n + r] = C(double(Z.re[at]), double(Z.im[at]));
        }
    for (int c = 0; c < N; ++c) {
        C* qc = &Q[size_t(c) * n];
        for (int k = 0; k < c; ++k) {
            const C* qk = &Q[size_t(k) * n];
            C d = 0.0;
            for (int r = 0; r < N; ++r) d += std::conj(qk[r]) * qc[r];
            for (int r = 0; r < N; ++r) qc[r] -= d * qk[r];
        }
        double nn = 0.0;
        for (int r = 0; r < N; ++r) nn += std::norm(qc[r]);
        nn = std::sqrt(nn);
        if (!(nn > 0.5) || !std::isfinite(nn)) return false;  // not a basis: leave the solver's
        for (int r = 0; r < N; ++r) qc[r] /= nn;
    }
    // H in that basis is diagonal but for the solver's rounding; the
    // rotations finish it in double.
    // (Rotations by less than 1e-12 are left out: the vectors need no more,
    // and their effect on the close levels is of its square.)
    std::vector<C> M = project(N, N, H, Q.data()), X;
    std::vector<double> L;
    jacobiHermitian(N, M, L, X, 1e-12);
    for (double l : L)
        if (!std::isfinite(l)) return false;  // a Hamiltonian that is not finite: the solver's
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return L[size_t(a)] < L[size_t(b)]; });
    rotateColumns(N, N, Q.data(), X, order);
    std::sort(L.begin(), L.end());
    if (!std::isfinite(SCALE)) return false;
    const double tol =
        kDegenerateTol * double(N) * std::numeric_limits<double>::epsilon() * std::fabs(SCALE);
    // Levels that coincide to rounding: the states a vanishing field picks.
    for (int f = 0; f < N;) {
        int e = f + 1;
        while (e < N && L[size_t(e)] - L[size_t(e - 1)] <= tol) ++e;
        const int m = e - f;
        if (m > 1) {
            std::vector<C> P = project(N, m, V, &Q[size_t(f) * n]), Y;
            std::vector<double> mu;
            jacobiHermitian(m, P, mu, Y);
            std::vector<int> o(static_cast<size_t>(m));
            std::iota(o.begin(), o.end(), 0);
            std::stable_sort(o.begin(), o.end(), [&](int a, int b) {
                return DESCEND ? mu[size_t(a)] > mu[size_t(b)] : mu[size_t(a)] < mu[size_t(b)];
            });
            rotateColumns(N, m, &Q[size_t(f) * n], Y, o);
        }
        f = e;
    }
    // The vectors and energies of the close levels written back: close in the
    // solver's energies or in the refined ones.  The solver's energies of a
    // level that coincides (or nearly) may be off by far more than their
    // single-precision rounding (its iteration ends early in a degenerate
    // block), so that a state of the level is no longer within the tolerance
    // of its neighbours by the solver's energy and would keep the solver's
    // vector, a mixture of levels.
    const double ltol = levelTol(N, W);
    std::vector<char> close(n, 0);
    for (int c = 0; c < N; ++c) {
        auto near = [&](int a, int b) {
            return double(W[b]) - double(W[a]) <= ltol || L[size_t(b)] - L[size_t(a)] <= ltol;
        };
        close[size_t(c)] = (c > 0 && near(c - 1, c)) || (c + 1 < N && near(c, c + 1));
    }
    for (int c = 0; c < N; ++c) {
        if (!close[size_t(c)]) continue;
        for (int r = 0; r < N; ++r) {
            const C v = Q[size_t(c) * n + r];
            const size_t at = size_t(c) * size_t(Z.ldc) + size_t(r) * size_t(Z.stride);
            Z.re[at] = real(v.real());
            Z.im[at] = real(v.imag());
        }
        W[c] = real(L[size_t(c)]);
    }
    return true;
}

void spinMatricesD(int N, std::vector<C>& SX, std::vector<C>& SY, std::vector<C>& SZ) {
    const size_t n = size_t(N > 0 ? N : 0);
    SX.assign(n * n, C(0.0, 0.0));
    SY.assign(n * n, C(0.0, 0.0));
    SZ.assign(n * n, C(0.0, 0.0));
    const double s = double(N - 1) / 2.0;
    for (int k = 1; k < N; ++k) {
        // <m+1|S+|m> between states k-1 and k (0-based), m = s - k.
        const double m = s - double(k);
        const double sp = std::sqrt(s * (s + 1.0) - m * (m + 1.0));
        const size_t up = size_t(k) * n + size_t(k - 1), dn = size_t(k - 1) * n + size_t(k);
        SX[up] = 0.5 * sp;  // (k-1, k): S+
        SX[dn] = 0.5 * sp;  // (k, k-1): S-
        SY[up] = C(0.0, -0.5 * sp);
        SY[dn] = C(0.0, 0.5 * sp);
    }
    for (int k = 0; k < N; ++k) SZ[size_t(k) * n + size_t(k)] = s - double(k);
}
