#include "runtime/minpack.h"

#include <cminpack.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

namespace {

// What the optimizer sees in place of a residual that is NaN or infinite:
// far above any residual a fit produces, still harmless when squared in
// double.
constexpr double kFailedResidual = 1e30;

// One LMDIF1 activation: the caller's routine and the float arrays its
// trial points and residuals pass through.  Lives on LMDIF1's stack.
struct Lmdif1Call {
    Lmdif1Fcn fcn;
    real* x;
    real* fvec;
};

// Rounds a double to float without relying on out-of-range conversion.
real toReal(double v) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<real>::max());
    if (v > kMax) return std::numeric_limits<real>::infinity();
    if (v < -kMax) return -std::numeric_limits<real>::infinity();
    return static_cast<real>(v);  // also carries NaN
}

// cminpack's residual callback: rounds the trial point to float, calls the
// caller's routine, widens its residuals.  A negative IFLAG from the routine
// is handed back and ends the optimisation.
int lmdif1Residuals(void* p, int m, int n, const double* x, double* fvec, int iflag) {
    const Lmdif1Call& c = *static_cast<const Lmdif1Call*>(p);
    for (int j = 0; j < n; ++j) c.x[j] = toReal(x[j]);
    int flag = iflag;
    c.fcn(m, n, c.x, c.fvec, flag);
    for (int i = 0; i < m; ++i) {
        const double v = static_cast<double>(c.fvec[i]);
        fvec[i] = std::isfinite(v) ? v : kFailedResidual;
    }
    return flag;
}

}  // namespace

void LMDIF1(Lmdif1Fcn FCN, int M, int N, real* X, real* FVEC, real TOL, int& INFO, int* IWA,
            real* WA, int LWA) {
    INFO = 0;
    if (N <= 0 || M < N || !(TOL >= 0.0f)) return;
    const std::int64_t m = M;
    const std::int64_t n = N;
    if (static_cast<std::int64_t>(LWA) < m * n + 5 * n + m) return;

    // Double storage: x(n), fvec(m), diag(n), qtf(n), wa1..wa3(n), wa4(m), fjac(m, n).
    const std::size_t count = static_cast<std::size_t>(m * n + 6 * n + 2 * m);
    double* d = nullptr;
    std::unique_ptr<double[]> heap;
    const std::size_t skip = reinterpret_cast<std::uintptr_t>(WA) % alignof(double) == 0 ? 0 : 1;
    if (skip + 2 * count <= static_cast<std::size_t>(LWA)) {
        // The caller's WA is long enough: its storage is reused for doubles.
        d = ::new (static_cast<void*>(WA + skip)) double[count];
    } else {
        heap.reset(new (std::nothrow) double[count]);
        if (!heap) return;  // no memory: reported as improper input, X untouched
        d = heap.get();
    }
    const std::size_t mm = static_cast<std::size_t>(m);
    const std::size_t nn = static_cast<std::size_t>(n);
    double* x = d;
    double* fvec = x + nn;
    double* diag = fvec + mm;
    double* qtf = diag + nn;
    double* wa1 = qtf + nn;
    double* wa2 = wa1 + nn;
    double* wa3 = wa2 + nn;
    double* wa4 = wa3 + nn;
    double* fjac = wa4 + mm;

    for (std::size_t j = 0; j < nn; ++j) x[j] = static_cast<double>(X[j]);

    Lmdif1Call call{FCN, X, FVEC};
    const double tol = static_cast<double>(TOL);
    const double epsfcn = static_cast<double>(std::numeric_limits<real>::epsilon());
    int nfev = 0;
    int info = lmdif(lmdif1Residuals, &call, M, N, x, fvec, tol, tol, 0.0, 200 * (N + 1), epsfcn,
                     diag, 1, 100.0, 0, &nfev, fjac, M, IWA, qtf, wa1, wa2, wa3, wa4);
    if (info == 8) info = 4;
    INFO = info;

    for (std::size_t j = 0; j < nn; ++j) X[j] = toReal(x[j]);
    for (std::size_t i = 0; i < mm; ++i) FVEC[i] = toReal(fvec[i]);
}
