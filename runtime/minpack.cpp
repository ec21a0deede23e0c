#include "runtime/minpack.h"

#include <cminpack.h>

#include <algorithm>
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

// One LMDIF1 activation: the caller's routine, the float arrays its trial
// points and residuals pass through, the scales of the difference steps and
// the count of evaluations against the limit.  Lives on LMDIF1's stack.
struct Lmdif1Call {
    Lmdif1Fcn fcn;
    real* x;
    real* fvec;
    const real* scale;
    const real* unit;  // each variable's unit, or null (1)
    int nfev;
    int maxfev;
    Lmdif1Columns* last;  // where the Jacobian's columns are handed over, or null
};

// The flag that ends the run when the evaluation limit is used up.
constexpr int kLimitFlag = -2147483647;

// Rounds a double to float without relying on out-of-range conversion.
real toReal(double v) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<real>::max());
    if (v > kMax) return std::numeric_limits<real>::infinity();
    if (v < -kMax) return -std::numeric_limits<real>::infinity();
    return static_cast<real>(v);  // also carries NaN
}

// One evaluation at the float point c.x: calls the caller's routine, widens
// its residuals into out.  Returns the routine's flag.
int evaluate(Lmdif1Call& c, int m, int n, int iflag, double* out) {
    ++c.nfev;
    int flag = iflag;
    c.fcn(m, n, c.x, c.fvec, flag);
    for (int i = 0; i < m; ++i) {
        const double v = static_cast<double>(c.fvec[i]);
        out[i] = std::isfinite(v) ? v : kFailedResidual;
    }
    return flag;
}

// cminpack's callback without step floors: lmdif forms the Jacobian itself.
int lmdifResiduals(void* p, int m, int n, const double* x, double* fvec, int iflag) {
    Lmdif1Call& c = *static_cast<Lmdif1Call*>(p);
    for (int j = 0; j < n; ++j) c.x[j] = toReal(x[j]);
    return evaluate(c, m, n, iflag, fvec);
}

// cminpack's callback with step floors (lmder): residuals (iflag 1) or the
// forward-difference Jacobian (iflag 2; fvec holds the residuals at x).  The step of variable j
// is sqrt(float epsilon) times the larger of |x(j)| and its scale (without a
// scale: times |x(j)|, or sqrt(float epsilon) times its unit at 0), so a variable
// at or near 0 is differentiated over a step of its own size; a step that
// vanishes when the point is rounded to float becomes one unit in the last
// place.  A negative
// flag from the routine is handed back and ends the optimisation.
int lmdif1Residuals(void* p, int m, int n, const double* x, double* fvec, double* fjac, int ldfjac,
                    int iflag) {
    Lmdif1Call& c = *static_cast<Lmdif1Call*>(p);
    if (c.nfev >= c.maxfev) return kLimitFlag;
    for (int j = 0; j < n; ++j) c.x[j] = toReal(x[j]);
    if (iflag != 2) return evaluate(c, m, n, iflag, fvec);
    const double eps = std::sqrt(static_cast<double>(std::numeric_limits<real>::epsilon()));
    if (c.last) {
        Lmdif1Columns& l = *c.last;
        l.x.assign(c.x, c.x + n);
        l.r.resize(static_cast<std::size_t>(m));
        bool finite = true;
        for (int i = 0; i < m; ++i) {
            l.r[static_cast<std::size_t>(i)] = toReal(fvec[i]);
            finite = finite && fvec[i] != kFailedResidual;
        }
        l.h.assign(static_cast<std::size_t>(n), 0.0);
        l.cn.assign(static_cast<std::size_t>(n), -1.0);
        if (!finite) l.x.clear();  // no residuals to hand over
    }
    for (int j = 0; j < n; ++j) {
        const real xj = c.x[j];
        // A scale above 1e4 max(unit, |x|) stands for an open bound: no floor.
        const real unit = c.unit && c.unit[j] > 0.0f ? c.unit[j] : 1.0f;
        const bool scaled = c.scale && c.scale[j] > 0.0f &&
                            c.scale[j] <= 1.0e4f * std::max(unit, std::fabs(xj));
        double h = eps * std::max(std::fabs(static_cast<double>(xj)),
                                  scaled ? static_cast<double>(c.scale[j]) : 0.0);
        if (h == 0.0) h = eps * static_cast<double>(unit);
        real xt = toReal(static_cast<double>(xj) + h);
        double step = h;
        if (!(xt != xj)) {  // the step vanished in float: one unit of the last place
            xt = std::nextafter(xj, std::numeric_limits<real>::infinity());
            step = static_cast<double>(xt) - static_cast<double>(xj);
        }
        c.x[j] = xt;
        double* col = fjac + static_cast<std::ptrdiff_t>(j) * ldfjac;
        const int flag = evaluate(c, m, n, 2, col);
        c.x[j] = xj;
        if (flag < 0) return flag;
        // The hand-over measures the column over the step as represented
        // in float (the optimizer's own column divides by the step asked).
        bool finite = true;
        double norm = 0.0;
        for (int i = 0; i < m; ++i) {
            finite = finite && col[i] != kFailedResidual;
            const double d = col[i] - fvec[i];
            norm += d * d;
            col[i] = d / step;
        }
        const double rep = static_cast<double>(xt) - static_cast<double>(xj);
        if (c.last && !c.last->x.empty() && finite && std::isfinite(norm)) {
            c.last->h[static_cast<std::size_t>(j)] = rep;
            c.last->cn[static_cast<std::size_t>(j)] = std::sqrt(norm) / std::fabs(rep);
        }
    }
    return iflag;
}

}  // namespace

void LMDIF1(Lmdif1Fcn FCN, int M, int N, real* X, real* FVEC, real TOL, int& INFO, int* IWA,
            real* WA, int LWA, const real* SCALE, Lmdif1Columns* LAST, const real* UNIT) {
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

    // The evaluation limit counts every evaluation, the Jacobian's included.
    if (LAST) {  // emptied, its storage kept for the next run
        LAST->x.clear();
        LAST->r.clear();
        LAST->h.clear();
        LAST->cn.clear();
    }
    Lmdif1Call call{FCN, X, FVEC, SCALE, UNIT, 0, 200 * (N + 1), SCALE ? LAST : nullptr};
    const double tol = static_cast<double>(TOL);
    int nfev = 0, njev = 0, info = 0;
    if (SCALE) {
        info = lmder(lmdif1Residuals, &call, M, N, x, fvec, fjac, M, tol, tol, 0.0,
                     std::numeric_limits<int>::max(), diag, 1, 100.0, 0, &nfev, &njev, IWA, qtf,
                     wa1, wa2, wa3, wa4);
    } else {
        const double epsfcn = static_cast<double>(std::numeric_limits<real>::epsilon());
        info = lmdif(lmdifResiduals, &call, M, N, x, fvec, tol, tol, 0.0, 200 * (N + 1), epsfcn,
                     diag, 1, 100.0, 0, &nfev, fjac, M, IWA, qtf, wa1, wa2, wa3, wa4);
    }
    if (info == 8) info = 4;
    if (info == kLimitFlag) info = 5;
    INFO = info;

    for (std::size_t j = 0; j < nn; ++j) X[j] = toReal(x[j]);
    for (std::size_t i = 0; i < mm; ++i) FVEC[i] = toReal(fvec[i]);
}
