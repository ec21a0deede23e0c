#include "fitting/calopt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Lib1Dir/ivset.h"
#include "Lib1Dir/rmngb.h"
#include "blocks/fitdata.h"
#include "blocks/fittab.h"
#include "blocks/partab.h"
#include "fitting/calgl.h"
#include "fitting/cnstrn.h"
#include "fitting/fiteng.h"
#include "fitting/fitmsg.h"
#include "fitting/linfit.h"
#include "fitting/report.h"
#include "fitting/soptmz.h"
#include "fitting/store.h"
#include "runtime/jacobi.h"
#include "runtime/status.h"
#include "shellkit/message.h"

namespace {
constexpr int kLevels = 3;
constexpr int kBatch = 1;  // CALFUN evaluates one trial point at a time
constexpr int kLwa = kMaxPts * kMaxFree + 5 * kMaxFree + kMaxPts;  // 4,138,272
static_assert(kLwa == 4138272);

// Work arrays of one level's CALOPT: scratch of one call (static for their
// size), as are the other work areas below.
struct CaloptWork {
    Arr1<real, kLwa> WA;
    Arr1<int, kMaxFree> IWA;
    Arr1<real, kMaxFree> span;  // bound spans: LMDIF1's difference-step floors
    Arr2<real, kMaxChan, kMaxTab> resid;
};
CaloptWork gOpt[kLevels];

// Work arrays of one activation of CALFUN (one per level, by nesting depth).
struct CalfunWork {
    Arr2<real, kMaxFree, kBatch> XP;
    Arr1<real, kBatch> W;
    Arr1<real, kBatch> FV;
};
CalfunWork gFun[kLevels];

// The evaluations of the verdict on a level whose every evaluation is an
// inner level's fit (a global or local level with free variables below
// it), made where the method used its whole limit (promiseVerdict): the
// point, its weight, the value and the residuals handed back.  The
// verdict's central estimate takes its first residuals and its forward
// probes from here where the forward step's verdict came first, instead
// of a second complete inner fit each, so it evaluates no point more
// often than without that step.  Only points of the same verdict are read
// (the memo is emptied as it begins): an inner fit inside an outer
// evaluation runs no end check, its own stopping rule can stop it short,
// and the same point evaluated again later goes on from where that fit
// stood and can lie lower.  Points kept across the level's optimisation
// left a fit of three spectra, its local centre a million spans free
// (rand+huge 3103, method 3), at 25,990 where a descent reaches 1,329, and
// one whose local level started on its bounds (rand+onb+glob 23, method
// 2) 127 units higher without its NOT CONVERGED.  The inner level's
// judgement at the best point (FITENG.JUDGED) is always evaluated.
constexpr int kMemo = 8;
struct EvalMemo {
    struct Entry {
        std::vector<real> x, fvec;
        real w = 0.0f, f = 0.0f;
        int m = -1;
    };
    Entry e[kMemo];
    int next = 0;
    bool look = false;  // the verdict is being made (promiseVerdict)
    void clear() {
        for (Entry& k : e) k.m = -1;
        next = 0;
        look = false;
    }
};
EvalMemo gMemo[kLevels - 1];
bool gShortcuts = true;  // caloptNestedShortcuts
int gShortcutUses = 0;   // memo hits and verdicts of the forward step

// Per level and adapter: a residual array where the optimizer supplies none,
// a gradient array.
struct AdapterWork {
    Arr1<real, kMaxPts> fvec;
    Arr1<real, kMaxFree> grad;
};
AdapterWork gAd[kLevels];

constexpr FitObjective kObjective[kLevels] = {CALGL, CALLC, CALGA};

template <class T>
FView1<const T> cv(FView1<T> v) {
    return FView1<const T>(v.data(), v.size());
}
FView1<const real> cv(const Arr1<real, kMaxFree>& a) { return FView1<const real>(a); }

// Adapter 1: the simplex (and CALOPT itself with no free variable).
template <int L>
void adapter1(FView1<real> X, int N, FView1<const real>, FView1<const real>, real& F) {
    int ierr = 0;
    const int pen = L == 1 ? 1 : -1;
    CALFUN(kObjective[L - 1], N, cv(X), cv(OPTVEC(L).XL), cv(OPTVEC(L).XU), pen, 0, FITTAB.NPTS, F,
           gAd[L - 1].grad, gAd[L - 1].fvec, ierr);
}

// Adapter 2: LMDIF1.
template <int L>
void adapter2(int M, int N, real* X, real* FVEC, int& IFLAG) {
    int ierr = 0;
    real f = 0.0f;
    const int pen = FITCTL.METHOD() < 0 ? 0 : 1;
    CALFUN(kObjective[L - 1], N, FView1<const real>(X, N), cv(OPTVEC(L).XL), cv(OPTVEC(L).XU), pen,
           0, M, f, gAd[L - 1].grad, FView1<real>(FVEC, M), ierr);
    if (ierr != 0 || FITSTA.FITSTA != 0) IFLAG = St::kFitError;
}

// Adapter 3: the bounded minimiser.  A value that is not finite is reported
// as an evaluation that could not be made (NF := 0).
template <int L>
void adapter3(int N, FView1<real> X, int& NF, real& F, FView1<int4>, FView1<real>, void*) {
    int ierr = 0;
    CALFUN(kObjective[L - 1], N, cv(X), cv(OPTVEC(L).XL), cv(OPTVEC(L).XU), 0, 0, FITTAB.NPTS, F,
           gAd[L - 1].grad, gAd[L - 1].fvec, ierr);
    if (!(F < kRealMax)) NF = 0;
}

// Adapter 5: the bounded least-squares driver (N residuals, P parameters).
template <int L>
void adapter5(int N, int P, FView1<real> X, int& NF, FView1<real> R, FView1<int4>, FView1<real>,
              void*) {
    int ierr = 0;
    real f = 0.0f;
    CALFUN(kObjective[L - 1], P, cv(X), cv(OPTVEC(L).XL), cv(OPTVEC(L).XU), 0, 0, N, f,
           gAd[L - 1].grad, R, ierr);
    bool finite = f < kRealMax;
    for (int i = 1; i <= N && finite; ++i) finite = std::isfinite(R(i));
    if (!finite) NF = 0;
}

// Work arrays of the optimizer library for one level: scratch of one
// optimisation.
constexpr int kLiv = 82 + 4 * kMaxFree;
constexpr int kLv = 105 + 2 * kMaxFree * kMaxFree + 21 * kMaxFree + kMaxPts * (kMaxFree + 2);
static_assert(kLiv == 2770 && kLv == 5058441);
struct LibraryWork {
    Arr1<real, kMaxFree> D;
    Arr2<real, 2, kMaxFree> B;
    Arr1<int4, kLiv> IV;
    Arr1<real, kLv> V;
    Arr1<int4, 1> UIPARM;
    Arr1<real, 1> URPARM;
    // Method 3: the gradient G and its point XG, the Jacobian's column norms
    // CN at the last gradient, the residuals R0 at XR and at a perturbed
    // point R1.
    Arr1<real, kMaxFree> G;
    Arr1<real, kMaxFree> XG;
    Arr1<real, kMaxFree> CN;
    Arr1<real, kMaxFree> XR;
    Arr1<real, kMaxPts> R0;
    Arr1<real, kMaxPts> R1;
};
LibraryWork gLib[kLevels];

// Per level, each free variable's working unit in table values (one over
// its entry's scale, unitClass), set as CALOPT starts: a table value over
// a scale of 1e-4 moves the working value by 1 per 1e4.  The difference
// steps and what counts as an open bound are measured against it (a box
// -5000..10000 at such a scale is 1.5 units wide, not open).
Arr1<real, kMaxFree> gUnit[kLevels];
const real* levelUnits(int LEVEL) { return gUnit[LEVEL - 1].data(); }

// Method 3 feeds the bounded minimiser's iteration (RMNGB) with chi-squared
// and its gradient 2 J'r, where J is the forward-difference Jacobian of the
// residuals, both summed in double, and starts every run with the
// Gauss-Newton Hessian 2 J'J in place of diag(D^2).
//
// Why not the minimiser's own finite differences of chi-squared: the
// difference of two 32-bit values of some hundreds carries the curvature
// term h H/2 and the rounding of the sum; and chi-squared of a spectrum whose
// lines are shared between neighbouring channels bends wherever a line
// crosses a channel boundary, often right at the minimum, so a difference
// over a step wider than the distance to the bend points the wrong way and a
// secant Hessian built from scratch stalls there.  Hence the step of
// component j: the one that changes the residual vector by kResidualStep in
// norm (from the column's norm at the last gradient), at most sqrt(eps)
// max(|x|, 1/D, span) and at least eps^(3/4) times that size, towards the
// inside of the box (to the farther bound when the box is narrower).  A
// perturbed point that cannot be evaluated ends the run with code 65.
constexpr real kResidualStep = 0.1f;

// X-convergence of the library methods (3, 5): the default sqrt(eps) of
// the relative step, measured in the drivers' scales, let a run stop a few
// standard errors short of the minimum in one parameter while another is
// large against its scale (a hyperfine splitting is four spans from 0, and
// the least-squares driver's scale is the Jacobian's column scale).  The
// runs end on the relative function test instead; where a minimum sits on a
// bend (see above) a few end in false convergence and say so.
constexpr real kXctol3 = 3.0e-5f;
constexpr real kXctol5 = 1.0e-5f;
// The end check's runs end on the relative function test where a
// Gauss-Newton step promises less than the library's default share of
// chi-squared (RFCTOL, about 2.4e-5 in single precision): at the
// chi-squared of 15000 a method -2 end far outside its bounds has, a
// promise of 0.37 units, where a descent along a curved path still gains
// units.  So after method -2 the share is at most this many chi-squared
// units over chi-squared (fits below about 2000 keep the default).  There
// the runs stand in false convergence, which also marks a shelf: a run
// that stands so gets the negative-curvature probe whatever the valley's
// width (checkEnd).  The bounded methods keep the default in the
// descent's rounds: at their misfits in another basin (a start on a
// bound, chi-squared 15000 to 23000) the runs went on by tenths and the
// descent, still gaining after its four runs, labelled ends 0.02 to 0.04
// above the floor.  Their judging runs at a misfit take this share (see
// checkEnd): there a run with the default stops tenths above the floor.
constexpr double kEndFunctionTol = 0.05;

class ResidualGradient {
public:
    ResidualGradient(int N, int M, FView2<real> b, FView1<real> D, Adapter5 F5, void* uf,
                     LibraryWork& w, const real* unit)
        : n_(N), m_(M), b_(b), d_(D), f5_(F5), uf_(uf), w_(w), unit_(unit) {}

    // Chi-squared at X into F; false when X cannot be evaluated.
    bool value(FView1<real> X, int nf, real& F) {
        if (!residuals(X, nf)) return false;
        F = static_cast<real>(chi2_);
        return true;
    }

    // The gradient at X into G, and with JTJ (N x N, column-major) the
    // Gauss-Newton Hessian 2 J'J; false when a component cannot be
    // differenced.
    bool gradient(FView1<real> X, int nf, FView1<real> G, std::vector<double>* JTJ) {
        if (!residuals(X, nf)) return false;
        const FView1<real> r0(w_.R0.data(), std::max(m_, 1));
        const FView1<real> r1(w_.R1.data(), std::max(m_, 1));
        const real h0 = std::sqrt(std::numeric_limits<real>::epsilon());
        const real hmin = std::pow(std::numeric_limits<real>::epsilon(), 0.75f);
        if (JTJ) JTJ->assign(std::size_t(n_) * std::size_t(n_), 0.0);
        std::vector<double> col(JTJ ? std::size_t(m_) * std::size_t(n_) : 0);
        for (int j = 1; j <= n_; ++j) {
            G(j) = 0.0f;
            if (b_(1, j) >= b_(2, j)) continue;
            const real xj = X(j);
            const real span = b_(2, j) - b_(1, j);
            const real unit = unit_[j - 1];
            const real size = std::max(std::max(std::abs(xj), 1.0f / d_(j)),
                                       openBound(span, unit, xj) ? 0.0f : span);
            real h = h0 * size;
            if (w_.CN(j) > 0.0f) h = std::min(h, std::max(kResidualStep / w_.CN(j), hmin * size));
            if (xj + h > b_(2, j)) h = -h;
            if (xj + h < b_(1, j)) {
                // the box is narrower than the step: to the farther bound
                h = b_(2, j) - xj >= xj - b_(1, j) ? b_(2, j) - xj : b_(1, j) - xj;
            }
            if (xj + h == xj) return false;
            X(j) = xj + h;
            h = X(j) - xj;  // the step as represented
            int nfj = nf;
            f5_(m_, n_, X, nfj, r1, FView1<int4>(w_.UIPARM), FView1<real>(w_.URPARM), uf_);
            X(j) = xj;
            if (nfj <= 0) return false;
            double gj = 0.0, cn = 0.0;
            for (int i = 1; i <= m_; ++i) {
                const double c = (double(r1(i)) - double(r0(i))) / double(h);
                if (JTJ) col[std::size_t(j - 1) * std::size_t(m_) + std::size_t(i - 1)] = c;
                gj += double(r0(i)) * c;
                cn += c * c;
            }
            w_.CN(j) = static_cast<real>(std::sqrt(cn));
            gj *= 2.0;
            if (!std::isfinite(gj) || std::abs(gj) >= double(kRealMax)) return false;
            G(j) = static_cast<real>(gj);
        }
        if (JTJ)
            for (int j = 0; j < n_; ++j)
                for (int k = 0; k <= j; ++k) {
                    double t = 0.0;
                    const double* cj = &col[std::size_t(j) * std::size_t(m_)];
                    const double* ck = &col[std::size_t(k) * std::size_t(m_)];
                    for (int i = 0; i < m_; ++i) t += cj[i] * ck[i];
                    (*JTJ)[std::size_t(j) * std::size_t(n_) + std::size_t(k)] = 2.0 * t;
                    (*JTJ)[std::size_t(k) * std::size_t(n_) + std::size_t(j)] = 2.0 * t;
                }
        return true;
    }

private:
    // Residuals at X into R0 (kept while X does not move) and chi-squared.
    bool residuals(FView1<real> X, int nf) {
        bool same = have_;
        for (int i = 1; i <= n_ && same; ++i) same = w_.XR(i) == X(i);
        if (same) return true;
        have_ = false;
        const FView1<real> r0(w_.R0.data(), std::max(m_, 1));
        f5_(m_, n_, X, nf, r0, FView1<int4>(w_.UIPARM), FView1<real>(w_.URPARM), uf_);
        double s = 0.0;
        for (int i = 1; i <= m_; ++i) s += double(r0(i)) * double(r0(i));
        if (nf <= 0 || !std::isfinite(s) || s >= double(kRealMax)) return false;
        chi2_ = s;
        for (int i = 1; i <= n_; ++i) w_.XR(i) = X(i);
        have_ = true;
        return true;
    }

    int n_, m_;
    FView2<real> b_;
    FView1<real> d_;
    Adapter5 f5_;
    void* uf_;
    LibraryWork& w_;
    const real* unit_;  // each variable's working unit (gUnit)
    bool have_ = false;
    double chi2_ = 0.0;
};

// Cholesky factor of the N x N matrix A (column-major) into the packed rows
// of L; a pivot that is not positive (a parameter chi-squared does not
// feel) is replaced by D(j)^2.  False when the factor is not finite.
bool packedCholesky(int N, std::vector<double> A, FView1<const real> D, FView1<real> L) {
    auto a = [&](int i, int j) -> double& {
        return A[std::size_t(j) * std::size_t(N) + std::size_t(i)];
    };
    for (int j = 0; j < N; ++j) {
        double s = a(j, j);
        for (int k = 0; k < j; ++k) s -= a(j, k) * a(j, k);
        const double floor = 1.0e-10 * a(j, j);
        if (!(s > floor) || !(s > 0.0)) {
            for (int k = 0; k < j; ++k) a(j, k) = 0.0;
            s = double(D(j + 1)) * double(D(j + 1));
        }
        const double d = std::sqrt(s);
        a(j, j) = d;
        for (int i = j + 1; i < N; ++i) {
            double t = a(i, j);
            for (int k = 0; k < j; ++k) t -= a(i, k) * a(j, k);
            a(i, j) = t / d;
        }
    }
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= i; ++j) {
            const double v = a(i, j);
            if (!std::isfinite(v) || std::abs(v) >= double(kRealMax)) return false;
            L(i * (i + 1) / 2 + j + 1) = static_cast<real>(v);
        }
    return true;
}

real levelBest(int level) {
    return level == 1 ? PARWRK.BSTGL : level == 2 ? PARWRK.BSTLC : PARWRK.BSTGA;
}

// One run of method 3 from X (inside the box b); X ends at the final point.
void gradientMinimise(int N, int M, FView1<real> X, FView2<real> b, Adapter5 F5, void* uf,
                      LibraryWork& w, const real* unit) {
    const FView1<int4> iv(w.IV);
    const FView1<real> v(w.V);
    const FView1<real> D(w.D.data(), N);
    const FView1<real> g(w.G.data(), N);
    ResidualGradient rg(N, M, b, D, F5, uf, w, unit);
    for (int i = 1; i <= N; ++i) w.CN(i) = 0.0f;
    // Lay out the storage, then put the Gauss-Newton factor at X in place.
    w.IV(1) = 13;
    real fx = 0.0f;
    RMNGB(b, D, fx, g, iv, kLiv, kLv, N, v, X);
    if (w.IV(1) != 14) return;
    for (int i = 1; i <= N; ++i) X(i) = std::min(std::max(X(i), b(1, i)), b(2, i));
    std::vector<double> jtj;
    bool haveG = rg.gradient(X, 1, g, &jtj);
    // INITH 2: the iteration starts from the factor put in place here
    w.IV(INITH) = haveG && packedCholesky(N, jtj, FView1<const real>(D.data(), N),
                                          vsub(v, w.IV(LLOC), N * (N + 1) / 2))
                      ? 2
                      : 1;
    for (int i = 1; i <= N; ++i) w.XG(i) = X(i);  // the point of the gradient in G
    for (;;) {
        RMNGB(b, D, fx, g, iv, kLiv, kLv, N, v, X);
        const int c = w.IV(1);
        if (c == 1) {
            if (!rg.value(X, w.IV(NFEVAL), fx)) w.IV(NOEVAL) = 1;
            continue;
        }
        if (c != 2) return;
        bool same = haveG;
        for (int i = 1; i <= N && same; ++i) same = w.XG(i) == X(i);
        if (same) continue;
        haveG = rg.gradient(X, w.IV(NFEVAL), g, nullptr);
        if (!haveG) {
            w.IV(NOEVAL) = 1;
            continue;
        }
        for (int i = 1; i <= N; ++i) w.XG(i) = X(i);
    }
}

// The first Jacobian of a run of the least-squares driver, kept for the end
// check's Gauss-Newton promise made at the run's start point (see
// promisedDecrease): the residuals at the start X and, per parameter, the
// norm of the forward-difference column the driver formed there.  The
// driver evaluates X, then X moved in one parameter at a time in their
// order (a column that fails is tried again with a shorter step), then its
// trial step: the recording ends at the first point that is not such a
// difference point.  A column stands for the promise's probe only where
// its step is the probe's within a factor 2 (promisedDecrease), which a
// trial step moving one parameter alone never is in practice.
struct DriverColumns {
    Adapter5 f5 = nullptr;
    bool on = false;    // recording this run
    int state = 0;      // 0 awaiting X, 1 its columns, 2 done, -1 failed
    int last = 0;       // the last column recorded (1-based)
    std::vector<real> x, r0;
    std::vector<double> cn;  // per parameter; -1 where no column was recorded
    std::vector<double> h;   // the columns' steps
    std::vector<double> J;   // the columns (M x N, column-major)
};
DriverColumns gCols[kLevels];
// Levenberg-Marquardt's last Jacobian per level (method 2, -2), and as
// DriverColumns for the promise.
Lmdif1Columns gLm[kLevels];
DriverColumns gLmEnd[kLevels];

template <int L>
void recordingAdapter5(int N, int P, FView1<real> X, int& NF, FView1<real> R, FView1<int4> UI,
                       FView1<real> UR, void* UF) {
    DriverColumns& c = gCols[L - 1];
    c.f5(N, P, X, NF, R, UI, UR, UF);
    if (!c.on || c.state < 0 || c.state == 2) return;
    const std::size_t n = std::size_t(std::max(N, 0));
    bool finite = NF > 0;
    for (int i = 1; i <= N && finite; ++i) finite = std::isfinite(R(i));
    int moved = 0, k = 0;
    for (int j = 1; j <= P; ++j)
        if (X(j) != c.x[std::size_t(j - 1)]) {
            ++moved;
            k = j;
        }
    if (c.state == 0) {
        if (moved != 0 || !finite) {
            c.state = -1;
            return;
        }
        c.r0.assign(R.data(), R.data() + n);
        c.J.assign(n * std::size_t(P), 0.0);
        c.state = 1;
        return;
    }
    // a column comes after the one before it, or is the same one tried
    // again after it failed
    if (moved != 1 || k < c.last || (k == c.last && c.cn[std::size_t(k - 1)] >= 0.0)) {
        c.state = 2;
        return;
    }
    c.last = k;
    c.cn[std::size_t(k - 1)] = -1.0;
    if (!finite) return;
    const double h = double(X(k)) - double(c.x[std::size_t(k - 1)]);
    double s = 0.0;
    double* col = &c.J[std::size_t(k - 1) * n];
    for (std::size_t i = 0; i < n; ++i) {
        const double d = double(R(int(i) + 1)) - double(c.r0[i]);
        col[i] = d / h;
        s += d * d;
    }
    const double cn = std::sqrt(s) / std::fabs(h);
    c.h[std::size_t(k - 1)] = h;
    if (std::isfinite(cn)) c.cn[std::size_t(k - 1)] = cn;
}
constexpr Adapter5 kRecording[kLevels] = {recordingAdapter5<1>, recordingAdapter5<2>,
                                          recordingAdapter5<3>};

// Runs method 3 (bounded minimiser) or 5 (bounded least squares) of the
// optimizer library on one level; XWORK holds the final point.  Returns
// kFitEndShort or kFitEndLimit when the run did not end at a minimum.
// With ABSOLUTESTOP the relative function test is at most kEndFunctionTol
// of chi-squared, as in the end check's runs after method -2 (the judging
// runs at a misfit, checkEnd).
int libraryOptimize(int N, int METHOD, FView1<const real> X, FView1<const real> XL,
                    FView1<const real> XU, int M, int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5,
                    FView1<real> XWORK, const real* span = nullptr, bool record = false,
                    bool absoluteStop = false) {
    LibraryWork& w = gLib[LEVEL - 1];
    // With RECORD, the first run's first Jacobian is kept (DriverColumns).
    DriverColumns& cols = gCols[LEVEL - 1];
    cols.on = false;
    if (record && METHOD == 5) {
        cols.f5 = F5;
        cols.on = true;
        cols.state = 0;
        cols.last = 0;
        cols.x.assign(X.data(), X.data() + N);
        cols.cn.assign(std::size_t(N), -1.0);
        cols.h.assign(std::size_t(N), 0.0);
    }
    for (int i = 1; i <= N; ++i) {
        w.B(1, i) = XL(i);
        w.B(2, i) = XU(i);
        XWORK(i) = X(i);
    }
    const FView1<int4> iv(w.IV);
    const FView1<real> v(w.V);
    const int lim = MAXIT > 0 && MAXIT < std::numeric_limits<int>::max() / 674 ? 674 * MAXIT : 674;
    const FView2<real> b(w.B.data(), 2, N);
    void* uf = reinterpret_cast<void*>(F1);
    // Singular or false convergence (7, 8) ends a run where the model of
    // chi-squared fails, often at a bent minimum: the run starts once more
    // from its end point.  When that gains less than simplexRestartGain the
    // end point stands as the minimum; while runs still gain and end so, up
    // to kRuns in all, the last is kept but labelled as stopped short.
    constexpr int kRuns = 4;
    real before = kRealMax;
    // The end check's runs after method -2 descend in a box far wider than
    // the parameters' spans (checkEnd).
    bool unboundedEnd = false;
    for (int i = 1; i <= N && span != nullptr && METHOD == 5; ++i)
        unboundedEnd = unboundedEnd || double(XU(i)) - double(XL(i)) > 10.0 * double(span[i - 1]);
    for (int run = 1; run <= kRuns; ++run) {  // each run set up afresh
        IVSET(METHOD == 3 ? 2 : 1, iv, kLiv, kLv, v);
        w.IV(FEVLIM) = lim;
        w.IV(ITLIM) = lim;
        w.IV(PUNIT) = 0;
        w.V(XCTOL) = METHOD == 3 ? kXctol3 : kXctol5;
        if (unboundedEnd || absoluteStop) {
            // the end check's runs after method -2 and its judging runs at a
            // misfit: the relative function test at most kEndFunctionTol of
            // chi-squared (see there)
            const double f = double(levelBest(LEVEL));
            if (f > 0.0 && f < 1.7e38) {
                w.V(RFCTOL) = static_cast<real>(std::min(double(w.V(RFCTOL)), kEndFunctionTol / f));
                // The judging runs at a misfit hold their singular-convergence
                // test to the same units: it stops a run where a step of unit
                // scaled length promises less than SCTOL times chi-squared,
                // and with the default share (as RFCTOL's, 2.4e-5) runs stood
                // in singular convergence at 17906 where their model still
                // promised up to 0.43 units and a descent gains 3.3.
                if (absoluteStop)
                    w.V(SCTOL) = static_cast<real>(std::min(double(w.V(SCTOL)), kEndFunctionTol / f));
            }
        }
        for (int i = 1; i <= N; ++i) {
            const real d = span != nullptr ? span[i - 1] : XU(i) - XL(i);
            w.D(i) = d > 0.0f ? 1.0f / d : 1.0f;
            // Method 3 keeps D for the whole run: its trust region and its
            // X-convergence are measured in it.  A span above 1e4 times the
            // variable's own size, max(unit, |x|), is an open bound, not a
            // scale (a box of a million spans set to mean "free"): over the
            // span the first steps leapt thousands of spans and the run
            // settled in a mirror basin (a width gone negative) 60-110 above
            // the minimum the same problem in a modest box reaches.
            const real u = levelUnits(LEVEL)[i - 1] > 0.0f ? levelUnits(LEVEL)[i - 1] : 1.0f;
            if (METHOD == 3 && openBound(d, u, XWORK(i)))
                w.D(i) = 1.0f / std::max(u, std::abs(XWORK(i)));
        }
        if (METHOD == 3)
            gradientMinimise(N, M, FView1<real>(XWORK.data(), N), b, F5, uf, w, levelUnits(LEVEL));
        else
            N2FB(M, N, FView1<real>(XWORK.data(), N), b, cols.on ? kRecording[LEVEL - 1] : F5, iv,
                 kLiv, kLv, v, FView1<int4>(w.UIPARM), FView1<real>(w.URPARM), uf, span,
                 levelUnits(LEVEL));
        cols.on = false;  // the first run's Jacobian only
        const real now = levelBest(LEVEL);
        if (FITSTA.FITSTA != kFsRunning) return FITSTA.FITSTA == kFsLimit ? kFitEndLimit : 0;
        if (w.IV(1) == 9 || w.IV(1) == 10) return kFitEndLimit;  // the library's own limits
        if (run > 1 && !(before - now > simplexRestartGain(now))) return 0;
        if (w.IV(1) != 7 && w.IV(1) != 8) return 0;
        before = now;
    }
    return kFitEndShort;
}

// The end check.  Where a method stops, the distance to the minimum is
// estimated from the gradient g = 2 J'r and the Gauss-Newton curvature
// H = 2 J'J of chi-squared (J by differences of the residuals): the
// decrease a Gauss-Newton step promises, g'H^-1 g / 2 in chi-squared units,
// over the parameters not held on a bound, the step cut where it would
// leave the box.  A parameter chi-squared does not feel is left out; H is
// inverted over its eigen-directions above 1e-8 of the largest (of H
// scaled to a unit diagonal), the linear sub-fit's rank rule.  Each column
// of J is a second-order difference (central, or one-sided over two steps
// beside a bound) over about one standard error of its parameter with the
// others held (the step that changes chi-squared by one, from a forward
// probe): a narrow forward step leaves a bias of H h / 2 in the gradient,
// which the inverse of a strongly correlated H turns into units of
// promised decrease.  Every method's stopping rule can fire in a narrow,
// strongly correlated valley while chi-squared still falls by units along
// it; the promise sees that where the valley is straight over a standard
// error.  Where it bends (three overlapping doublets each with its own
// centre, splitting and width), a point a few units above the floor can
// promise a few hundredths: chi-squared rises by tens along every straight
// line from it while a descent along the bend still gains units.  No local
// quadratic estimate sees that; the finishing run started from the end
// point does (see checkEnd).
struct EndCheckWork {
    std::vector<real> r0, r1, r2;
    std::vector<double> J;  // column-major, M x N
    std::vector<real> x;
    // The last estimate's scaled H: the parameters in use (idx), their
    // scales sc, its eigenvalues lam and eigenvectors V (row-major, n x n).
    int n = 0;
    std::vector<int> idx;
    std::vector<double> sc, lam, V;
    std::vector<double> dx;  // the promised step (cut to the box), per parameter
    // The negative-curvature probe's smallest eigenvalue over the 2
    // kSaddleRise a quadratic valley gives (saddleDescent); 0 where the
    // probe could not finish.
    double flattest = 0.0;
    // The parameters the model did not feel at the forward probe (a zero
    // column: the difference step changed no residual; such columns are
    // left out of H), and those lying far beyond their unit that it barely
    // feels (farUnfelt).
    std::vector<int> unfelt;
    // The parameters on a bound that the estimate held there only for the
    // coupled step's sign, their own slope leading into the box: each with
    // one standard error of its own (the step into the box the bound probe
    // takes, boundProbe).
    std::vector<std::pair<int, double>> heldIn;
    // Those held on a bound whose own slope leads out of the box, each with
    // one standard error of its own into the box (the bound probe at a
    // misfit, see there).
    std::vector<std::pair<int, double>> heldOut;
};

// How far beyond its unit an unfelt parameter is taken to lie outside the
// model's reach (unfeltProbe).
constexpr double kFarUnits = 1.0e4;
// The moves towards 0 of a parameter out of the model's reach are at most
// this many (quarters from the largest single-precision value down to a
// quarter unit).
constexpr int kFarMoves = 66;
// Parameters more than kFarUnits / kLargeShare of their units from 0 join
// the joint move of far ones (unfeltMoves).
constexpr double kLargeShare = 100.0;

// Whether X lies more than kFarUnits of its working UNIT from 0.
bool farOutside(double x, double unit) { return unit > 0.0 && std::abs(x) > kFarUnits * unit; }

// Whether a parameter at X, of working unit UNIT, whose forward column has
// the norm CN (residual units per parameter unit) lies out of the model's
// reach: not felt at all (CN 0), or lying more than kFarUnits units from 0
// with a standard error (1 / CN) beyond that distance, so that the model,
// taken linearly, does not tell it from any value between it and 0.  A
// line centred two million units off the data has a column of 1e-7 there,
// not 0 (its tail still reaches the channels), and one standard error of
// 1e7 units: every difference and every fraction of its box leaves it as
// far out, while chi-squared falls by hundreds where it comes back to the
// data.
bool farUnfelt(double cn, double x, double unit) {
    if (cn == 0.0) return true;
    return farOutside(x, unit) && std::isfinite(cn) && cn * std::abs(x) < 1.0;
}
EndCheckWork gEnd[kLevels];

// Residuals at X into R; false when X cannot be evaluated.  An evaluation
// limit reached on the way is set aside: the check's evaluations judge the
// end point, the next optimisation of an inner level must not see it.
bool endResiduals(Adapter5 F5, int M, int N, FView1<real> X, std::vector<real>& R) {
    // R is sized here: a probe may be the check's first use of the level's
    // vectors (the far probe's, before any estimate sized them for M).
    if (R.size() < std::size_t(std::max(M, 1))) R.assign(std::size_t(std::max(M, 1)), 0.0f);
    const int keep = FITSTA.FITSTA;
    if (keep == kFsLimit) FITSTA.FITSTA = kFsRunning;
    int nf = 1;
    Arr1<int4, 1> ui;
    Arr1<real, 1> ur;
    F5(M, N, X, nf, FView1<real>(R.data(), std::max(M, 1)), FView1<int4>(ui), FView1<real>(ur),
       nullptr);
    if (FITSTA.FITSTA == kFsLimit || FITSTA.FITSTA == kFsRunning)
        FITSTA.FITSTA = std::max(FITSTA.FITSTA, keep);
    if (nf <= 0 || FITSTA.FITSTA >= 2) return false;
    for (int i = 0; i < M; ++i)
        if (!std::isfinite(R[std::size_t(i)])) return false;
    return true;
}

// Gives each eigenvector in V (component a of vector e at V[a n + e]) the
// sign that makes its largest component (the first of equal ones) positive:
// the probes below step along them, and which way is taken first must not
// hang on the rotations' conventions.
void orientEigenvectors(int n, std::vector<double>& V) {
    for (int e = 0; e < n; ++e) {
        int big = 0;
        for (int a = 1; a < n; ++a)
            if (std::fabs(V[std::size_t(a) * std::size_t(n) + std::size_t(e)]) >
                std::fabs(V[std::size_t(big) * std::size_t(n) + std::size_t(e)]))
                big = a;
        if (V[std::size_t(big) * std::size_t(n) + std::size_t(e)] < 0.0)
            for (int a = 0; a < n; ++a) {
                double& v = V[std::size_t(a) * std::size_t(n) + std::size_t(e)];
                v = -v;
            }
    }
}

// The eigen-decomposition of the probes: jacobiSymmetric, the eigenvectors
// oriented.
void symmetricEigen(int n, std::vector<double>& A, std::vector<double>& V) {
    jacobiSymmetric(n, A, V);
    orientEigenvectors(n, V);
}

// The decrease of chi-squared a Gauss-Newton step from X promises (see
// above), over the box lo..hi; false when it cannot be estimated (a point
// that cannot be evaluated, a stop request).  SCALE, where given, holds
// each parameter's span for the difference steps in place of the box's
// (method -2's box is far wider than its parameters' scale).  FWD, where
// given and taken at X, is a forward-difference Jacobian already formed
// there (the driver's, Levenberg-Marquardt's): its residuals stand for the
// first evaluation.  With FORWARD_ONLY the estimate is made from FWD's
// columns themselves (each only where its step was the probe's within a
// factor 2), no evaluation at all; false where FWD does not hold them all.
// HOLD_BY_SLOPE: which parameters on a bound are held (below).
bool promisedDecrease(int N, int M, FView1<const real> X, FView1<const real> lo,
                      FView1<const real> hi, Adapter5 F5, int LEVEL, double& promise,
                      double& narrowest, const real* scale = nullptr,
                      const DriverColumns* fwd = nullptr, bool forwardOnly = false,
                      bool probeColumns = false, bool holdBySlope = false) {
    promise = 0.0;
    narrowest = 1.0;
    EndCheckWork& w = gEnd[LEVEL - 1];
    w.n = 0;
    w.unfelt.clear();
    w.heldIn.clear();
    w.heldOut.clear();
    w.dx.assign(std::size_t(N), 0.0);
    const std::size_t m = std::size_t(std::max(M, 1));
    w.r0.assign(m, 0.0f);
    w.r1.assign(m, 0.0f);
    w.r2.assign(m, 0.0f);
    w.J.assign(m * std::size_t(N), 0.0);
    w.x.assign(std::size_t(N), 0.0f);
    for (int j = 1; j <= N; ++j) w.x[std::size_t(j - 1)] = X(j);
    FView1<real> x(w.x.data(), N);
    // The driver's first Jacobian where its run started at X: its residuals
    // at X and its columns' norms stand for the forward probes.
    bool reuse = fwd != nullptr && fwd->state >= 1 && fwd->x.size() == std::size_t(N) &&
                 fwd->r0.size() == std::size_t(std::max(M, 0));
    for (int j = 1; j <= N && reuse; ++j) reuse = fwd->x[std::size_t(j - 1)] == X(j);
    if (forwardOnly && (!reuse || fwd->J.size() != m * std::size_t(N) || M < 1)) return false;
    if (reuse) {
        std::copy(fwd->r0.begin(), fwd->r0.end(), w.r0.begin());
        if (fwd == &gLmEnd[LEVEL - 1]) ++FITENG.SAVED[1];
    } else if (!endResiduals(F5, M, N, x, w.r0)) {
        return false;
    }
    std::vector<bool> used(std::size_t(N), false);
    std::vector<int> atBound(std::size_t(N), 0);  // -1 lower, +1 upper
    std::vector<double> oneError(std::size_t(N), 0.0);
    const real eps = std::numeric_limits<real>::epsilon();
    for (int j = 1; j <= N; ++j) {
        const std::size_t c = std::size_t(j - 1);
        const real xj = X(j), l = lo(j), u = hi(j);
        if (!(u > l)) continue;
        const real span = scale != nullptr ? scale[j - 1] : u - l;
        const real unit = gUnit[LEVEL - 1](j);
        // (over an open bound a parameter at 0 is sized by its unit: skipped
        // there, a distribution's width started at 0 on a box a million
        // spans wide was never probed, where chi-squared is flat about 0
        // and falls by hundreds from a tenth of a unit on)
        const real open = xj == 0.0f ? unit : 0.0f;
        const real size = std::max(std::abs(xj), openBound(span, unit, xj) ? open : span);
        if (!(size > 0.0f)) continue;
        // forward probe: the column's norm
        real h = std::sqrt(eps) * size;
        if (xj + h > u) h = -h;
        // With FORWARD_ONLY the driver's column stands for the probe where
        // its step was of the probe's length (within a factor 2; method -2's
        // driver steps over its wide box's span).  The central estimate
        // keeps its own probe: its steps sized from the driver's columns
        // (another step, another rounding) turned verdicts at the edge
        // (drawn problem 39, method 3: a label 0.014 above the minimum).
        double cn = forwardOnly && reuse && std::fabs(fwd->h[c]) <= 2.0 * std::fabs(double(h)) &&
                            std::fabs(fwd->h[c]) >= 0.5 * std::fabs(double(h))
                        ? fwd->cn[c]
                        : -1.0;
        if (forwardOnly && cn < 0.0) return false;
        if (cn < 0.0) {
            x(j) = xj + h;
            h = x(j) - xj;
            const bool ok = h != 0.0f && endResiduals(F5, M, N, x, w.r1);
            x(j) = xj;
            if (!ok) return false;
            cn = 0.0;
            for (std::size_t i = 0; i < std::size_t(M); ++i) {
                const double d = double(w.r1[i]) - double(w.r0[i]);
                cn += d * d;
            }
            cn = std::sqrt(cn) / std::fabs(double(h));
            if (probeColumns) {
                double* col = &w.J[c * m];
                for (std::size_t i = 0; i < std::size_t(M); ++i)
                    col[i] = (double(w.r1[i]) - double(w.r0[i])) / double(h);
            }
        }
        if (farUnfelt(cn, double(xj), double(unit))) w.unfelt.push_back(j - 1);
        if (!(cn > 0.0) || !std::isfinite(cn)) continue;
        // one standard error with the others held, within a quarter of the box
        double step = std::min(1.0 / cn, 0.25 * double(span));
        step = std::max(step, double(std::pow(eps, 0.75f)) * double(size));
        const double below = double(xj) - double(l), above = double(u) - double(xj);
        if (below < 0.01 * step) atBound[c] = -1;
        if (above < 0.01 * step) atBound[c] = +1;
        oneError[c] = step;
        if (forwardOnly || probeColumns) {
            if (forwardOnly) std::copy(&fwd->J[c * m], &fwd->J[c * m] + m, &w.J[c * m]);
            used[c] = true;
            continue;
        }
        double hs = step;
        int kind = 0;  // 0 central, +1 forward over two steps, -1 backward
        if (below < step || above < step) {
            kind = above >= below ? +1 : -1;
            const double room = kind > 0 ? above : below;
            hs = std::min(step, room / 2.0);
        }
        if (!(hs > 0.0)) continue;
        real xa, xb;
        if (kind == 0) {
            xa = static_cast<real>(double(xj) + hs);
            xb = static_cast<real>(double(xj) - hs);
        } else {
            xa = static_cast<real>(double(xj) + kind * hs);
            xb = static_cast<real>(double(xj) + 2.0 * kind * hs);
        }
        x(j) = xa;
        const double ha = double(xa) - double(xj);
        bool good = ha != 0.0 && endResiduals(F5, M, N, x, w.r1);
        x(j) = xb;
        const double hb = double(xb) - double(xj);
        good = good && hb != 0.0 && endResiduals(F5, M, N, x, w.r2);
        x(j) = xj;
        if (!good) return false;
        double* col = &w.J[c * m];
        for (std::size_t i = 0; i < std::size_t(M); ++i) {
            const double f0 = double(w.r0[i]), fa = double(w.r1[i]), fb = double(w.r2[i]);
            if (kind == 0) {
                col[i] = (fa - fb) / (ha - hb);
            } else {
                // quadratic through (0, f0), (ha, fa), (hb, fb): slope at 0
                col[i] = (fa - f0) / ha * hb / (hb - ha) - (fb - f0) / hb * ha / (hb - ha);
            }
        }
        used[c] = true;
    }
    // With HOLD_BY_SLOPE (the verdicts on an end that no further descent
    // judges: promiseVerdict) a parameter on a bound whose slope leads out
    // of the box is held there first: the full step's sign alone, with
    // several parameters on their bounds, dropped ones whose slope leads in
    // (the unconstrained step of the coupled set points out for them),
    // until none but one was left and the promise was nothing where a
    // descent falls by hundreds.  The descent's own estimates keep the
    // step's sign: their directions steer the probes, and held so, the
    // negative-curvature probe's steps are no longer cut to nothing beside
    // a bound, and its short crawl stood in the basin where the restart
    // probe, which had its turn while that probe failed, reached basins 57
    // to 29000 lower (rand+onb 4017, methods 1 and 3; 2306, 2383, 2387 and
    // 4018, method 5).
    for (int j = 0; j < N && holdBySlope; ++j) {
        const std::size_t c = std::size_t(j);
        if (!used[c] || atBound[c] == 0) continue;
        const double* col = &w.J[c * m];
        double t = 0.0;
        for (std::size_t i = 0; i < std::size_t(M); ++i) t += col[i] * double(w.r0[i]);
        // chi-squared falls as the parameter moves by -t
        if ((atBound[c] < 0 && t > 0.0) || (atBound[c] > 0 && t < 0.0)) used[c] = false;
    }
    // g = 2 J'r, H = 2 J'J over the parameters in use; parameters held on a
    // bound where the step would leave the box are dropped and the step
    // formed again.
    for (int round = 0; round <= N; ++round) {
        std::vector<int> idx;
        for (int j = 0; j < N; ++j)
            if (used[std::size_t(j)]) idx.push_back(j);
        const int n = int(idx.size());
        if (n == 0) return true;
        const std::size_t nn = static_cast<std::size_t>(n);
        std::vector<double> H(nn * nn), g(nn), sc(nn);
        for (int a = 0; a < n; ++a) {
            const double* ca = &w.J[std::size_t(idx[std::size_t(a)]) * m];
            double t = 0.0;
            for (std::size_t i = 0; i < std::size_t(M); ++i) t += ca[i] * double(w.r0[i]);
            g[std::size_t(a)] = 2.0 * t;
            for (int b = 0; b <= a; ++b) {
                const double* cb = &w.J[std::size_t(idx[std::size_t(b)]) * m];
                double h = 0.0;
                for (std::size_t i = 0; i < std::size_t(M); ++i) h += ca[i] * cb[i];
                H[std::size_t(a) * std::size_t(n) + std::size_t(b)] = 2.0 * h;
                H[std::size_t(b) * std::size_t(n) + std::size_t(a)] = 2.0 * h;
            }
        }
        for (int a = 0; a < n; ++a) {
            const double d = H[std::size_t(a) * std::size_t(n) + std::size_t(a)];
            sc[std::size_t(a)] = d > 0.0 ? 1.0 / std::sqrt(d) : 0.0;
        }
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                H[std::size_t(a) * std::size_t(n) + std::size_t(b)] *= sc[std::size_t(a)] * sc[std::size_t(b)];
        std::vector<double> V;
        symmetricEigen(n, H, V);
        double lmax = 0.0, lmin = 1.0;
        for (int a = 0; a < n; ++a) {
            lmax = std::max(lmax, H[std::size_t(a) * std::size_t(n) + std::size_t(a)]);
            lmin = std::min(lmin, H[std::size_t(a) * std::size_t(n) + std::size_t(a)]);
        }
        narrowest = n > 1 ? std::max(lmin, 0.0) : 1.0;
        // step (scaled) = -sum over kept directions v (v'gs) / lambda
        std::vector<double> step(std::size_t(n), 0.0);
        double dec = 0.0;
        for (int e = 0; e < n; ++e) {
            const double lam = H[std::size_t(e) * std::size_t(n) + std::size_t(e)];
            if (!(lam > 1.0e-8 * lmax)) continue;
            double vg = 0.0;
            for (int a = 0; a < n; ++a)
                vg += V[std::size_t(a) * std::size_t(n) + std::size_t(e)] * g[std::size_t(a)] * sc[std::size_t(a)];
            dec += vg * vg / lam;
            for (int a = 0; a < n; ++a)
                step[std::size_t(a)] -= V[std::size_t(a) * std::size_t(n) + std::size_t(e)] * vg / lam;
        }
        dec *= 0.5;
        bool dropped = false;
        double alpha = 1.0;
        for (int a = 0; a < n; ++a) {
            const int j = idx[std::size_t(a)];
            const double dx = step[std::size_t(a)] * sc[std::size_t(a)];
            if ((atBound[std::size_t(j)] < 0 && dx < 0.0) || (atBound[std::size_t(j)] > 0 && dx > 0.0)) {
                const double slope = g[std::size_t(a)];
                (atBound[std::size_t(j)] * slope > 0.0 ? w.heldIn : w.heldOut)
                    .emplace_back(j, -atBound[std::size_t(j)] * oneError[std::size_t(j)]);
                used[std::size_t(j)] = false;
                dropped = true;
            } else if (dx != 0.0) {
                const double room = dx > 0.0 ? double(hi(j + 1)) - double(X(j + 1))
                                             : double(X(j + 1)) - double(lo(j + 1));
                if (std::fabs(dx) > room) alpha = std::min(alpha, room / std::fabs(dx));
            }
        }
        if (dropped) continue;
        w.n = n;
        w.idx = idx;
        w.sc = sc;
        w.V = V;
        w.lam.assign(nn, 0.0);
        for (int e = 0; e < n; ++e) w.lam[std::size_t(e)] = H[std::size_t(e) * std::size_t(n) + std::size_t(e)];
        alpha = std::max(alpha, 0.0);
        w.dx.assign(std::size_t(N), 0.0);
        for (int a = 0; a < n; ++a)
            w.dx[std::size_t(idx[std::size_t(a)])] = alpha * step[std::size_t(a)] * sc[std::size_t(a)];
        promise = dec * alpha * (2.0 - alpha);
        return std::isfinite(promise);
    }
    return true;
}

// The scaled Gauss-Newton directions of the work's last estimate, their
// indices from the smallest eigenvalue up (ties as they stand), and the
// largest eigenvalue in LMAX.
std::vector<int> sloppiestFirst(const EndCheckWork& w, double& lmax) {
    const int n = w.n;
    lmax = 0.0;
    for (int e = 0; e < n; ++e) lmax = std::max(lmax, w.lam[std::size_t(e)]);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int e = 0; e < n; ++e) order[std::size_t(e)] = e;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return w.lam[std::size_t(a)] < w.lam[std::size_t(b)]; });
    return order;
}

constexpr double kEndPromise = 0.1;  // the probe's gain worth a further run
constexpr int kSaddleDirs = 6;
constexpr double kSaddleRise = 0.1;

// The decrease the full Hessian's quadratic model of chi-squared promises
// over the probe's directions: f(X + sum u_i d_i) = f(X) + G'u + u'Pu / 2,
// G the central first differences and P the second differences (after
// symmetricEigen: the eigenvalues on its diagonal, U the eigenvectors).
// An eigenvalue below kFlatCurve (a model rise of 0.05 of the Gauss-Newton
// model's over a step) counts as kFlatCurve, so a flat or negative
// direction that the gradient leads along promises much and the step
// goes downhill along it.  The step is in U_STEP (units of the probe's
// steps, at most kNewtonReach long).
constexpr double kFlatCurve = 0.05 * 2.0 * kSaddleRise;
constexpr double kNewtonReach = 16.0;
constexpr double kFlatBend = 0.1 * 2.0 * kSaddleRise;
double newtonPromise(int k, const std::vector<double>& P, const std::vector<double>& U,
                     const std::vector<double>& G, std::vector<double>& uStep, double unit = 1.0) {
    const std::size_t kk = std::size_t(k);
    uStep.assign(kk, 0.0);
    double promise = 0.0;
    for (std::size_t e = 0; e < kk; ++e) {
        double ug = 0.0;
        for (std::size_t i = 0; i < kk; ++i) ug += U[i * kk + e] * G[i];
        const double p = std::max(P[e * kk + e], kFlatCurve * unit);
        promise += ug * ug / (2.0 * p);
        for (std::size_t i = 0; i < kk; ++i) uStep[i] -= U[i * kk + e] * ug / p;
    }
    double len = 0.0;
    for (const double v : uStep) len += v * v;
    len = std::sqrt(len);
    if (len > kNewtonReach)
        for (double& v : uStep) v *= kNewtonReach / len;
    return promise;
}

// The negative-curvature probe of an end in a narrow valley that the
// finishing run cannot leave.  J'J is never negative: where the full
// Hessian of chi-squared is flat or negative along a direction (the
// residuals' second derivatives bend it) the Gauss-Newton step promises
// nothing and the finishing run, a Gauss-Newton method, stays, while a
// descent along a curved path still gains units (three overlapping
// doublets: 4.6 units from a point where the line along the negative
// eigenvector gains at most 0.06).  The full Hessian is projected onto the kSaddleDirs
// sloppiest eigen-directions of the scaled H of the last estimate at X
// (promisedDecrease) by second differences of chi-squared, each
// direction's step the one the quadratic model prices at kSaddleRise (cut
// to the box, the same both ways; shortened where chi-squared rises by
// more than four times that, the quartic terms of a bending valley
// dominating).  The three sloppiest directions miss the negative
// curvature there; six see it.  Where that small matrix has a negative
// eigenvalue, chi-squared is sampled along its eigenvector both ways at
// 1, 2, 4, 8 and 16 steps within the box.  Returns true with the lowest
// point seen in XBEST where there is negative curvature and a point below
// X: the finishing run goes on from it, and the caller keeps its result
// only where it gains more than kEndPromise (else the restart probe,
// kickDescent, has its turn).  The off-diagonal differences are one-sided
// (f(di + dc) beside f(di) and f(dc)): their cubic terms change with the
// sign of an eigenvector, which can turn a small eigenvalue's sign, so the
// eigenvectors are oriented (orientEigenvectors) and no verdict rests on
// this probe alone.  With DIRS the probe takes that many directions; with
// NEWTON (a misfit, kMisfit) the eigenvector sampled is the flattest below
// kFlatBend, not only a negative one, the step of the full Hessian's
// model is sampled too (see below), and the steps are priced at
// kSaddleRise per unit of chi-squared per residual (with the bars that are
// shares of the model's rise): priced in plain units at 45 per residual,
// its samples reached 8e-3 of a span at 16 steps where the bend it had
// found led 52 lower further on, and the end stood after its rounds ran
// out.
bool saddleDescent(int N, int M, FView1<const real> X, FView1<const real> lo,
                   FView1<const real> hi, Adapter5 F5, int LEVEL, FView1<real> XBEST,
                   int dirs = kSaddleDirs, bool newton = false,
                   std::vector<double>* flatDir = nullptr) {
    EndCheckWork& w = gEnd[LEVEL - 1];
    w.flattest = 0.0;
    if (flatDir != nullptr) flatDir->clear();
    const int n = w.n;
    if (n < 1) return false;
    const std::size_t m = std::size_t(std::max(M, 1));
    const std::size_t nN = std::size_t(N);
    auto chi = [&](const std::vector<real>& r) {
        double t = 0.0;
        for (std::size_t i = 0; i < std::size_t(M); ++i) t += double(r[i]) * double(r[i]);
        return t;
    };
    const double f0 = chi(w.r0);
    double fbest = f0;
    std::vector<real> xbest(nN), xt(nN);
    for (int j = 1; j <= N; ++j) xbest[std::size_t(j - 1)] = X(j);
    w.r1.assign(m, 0.0f);
    // chi-squared at X + sum u_i d_i; NaN where it cannot be evaluated
    auto at = [&](const std::vector<double>& dx) {
        for (std::size_t j = 0; j < nN; ++j) {
            const double v = double(X(int(j) + 1)) + dx[j];
            xt[j] = static_cast<real>(std::clamp(v, double(lo(int(j) + 1)), double(hi(int(j) + 1))));
        }
        if (!endResiduals(F5, M, N, FView1<real>(xt.data(), N), w.r1))
            return std::numeric_limits<double>::quiet_NaN();
        const double f = chi(w.r1);
        if (f < fbest) {
            fbest = f;
            xbest = xt;
        }
        return f;
    };
    // room along dx from X within the box, as a multiple of dx
    auto room = [&](const std::vector<double>& dx) {
        double r = std::numeric_limits<double>::infinity();
        for (std::size_t j = 0; j < nN; ++j) {
            if (dx[j] > 0.0) r = std::min(r, (double(hi(int(j) + 1)) - double(X(int(j) + 1))) / dx[j]);
            if (dx[j] < 0.0) r = std::min(r, (double(lo(int(j) + 1)) - double(X(int(j) + 1))) / dx[j]);
        }
        return r;
    };
    double lmax = 0.0;
    const std::vector<int> order = sloppiestFirst(w, lmax);
    // at a misfit (NEWTON) the model's rise in units of chi-squared per
    // residual (see above)
    const double unit = newton ? std::max(1.0, f0 / double(std::max(M, 1))) : 1.0;
    const double rise0 = kSaddleRise * unit;
    std::vector<std::vector<double>> d;
    for (int q = 0; q < n && int(d.size()) < dirs; ++q) {
        const int e = order[std::size_t(q)];
        const double lam = std::max(w.lam[std::size_t(e)], 1.0e-8 * lmax);
        if (!(lam > 0.0)) continue;
        std::vector<double> dx(nN, 0.0);
        for (int a = 0; a < n; ++a)
            dx[std::size_t(w.idx[std::size_t(a)])] =
                w.V[std::size_t(a) * std::size_t(n) + std::size_t(e)] * w.sc[std::size_t(a)];
        // chi-squared (model) rises by lam t^2 / 2: rise0 at t
        double t = std::sqrt(2.0 * rise0 / lam);
        std::vector<double> neg(dx);
        for (double& v : neg) v = -v;
        t = std::min({t, room(dx), room(neg)});
        if (!(t > 0.0) || !std::isfinite(t)) continue;
        for (double& v : dx) v *= t;
        d.push_back(std::move(dx));
    }
    const int k = int(d.size());
    if (k < 1) return false;
    const std::size_t kk = std::size_t(k);
    std::vector<double> P(kk * kk, 0.0), fp(kk), G(kk), sum(nN);
    for (int i = 0; i < k; ++i) {
        std::vector<double>& di = d[std::size_t(i)];
        for (int tries = 1;; ++tries) {
            const double a = at(di);
            for (std::size_t j = 0; j < nN; ++j) sum[j] = -di[j];
            const double b = at(sum);
            if (!std::isfinite(a) || !std::isfinite(b)) return false;
            fp[std::size_t(i)] = a;
            G[std::size_t(i)] = (a - b) / 2.0;
            P[std::size_t(i) * kk + std::size_t(i)] = a + b - 2.0 * f0;
            // where chi-squared rises by far more than the model's unit, the
            // step reaches beyond the quadratic: it is shortened to a unit
            const double rise = (a + b) / 2.0 - f0;
            if (!(rise > 4.0 * rise0) || tries == 3) break;
            for (double& v : di) v *= std::sqrt(rise0 / rise);
        }
    }
    for (int i = 0; i < k; ++i)
        for (int c = i + 1; c < k; ++c) {
            for (std::size_t j = 0; j < nN; ++j) sum[j] = d[std::size_t(i)][j] + d[std::size_t(c)][j];
            const double f = at(sum);
            if (!std::isfinite(f)) return false;
            const double pic = f - fp[std::size_t(i)] - fp[std::size_t(c)] + f0;
            P[std::size_t(i) * kk + std::size_t(c)] = pic;
            P[std::size_t(c) * kk + std::size_t(i)] = pic;
        }
    std::vector<double> U;
    symmetricEigen(k, P, U);
    double pmin = std::numeric_limits<double>::infinity();
    for (int e = 0; e < k; ++e) pmin = std::min(pmin, P[std::size_t(e) * kk + std::size_t(e)]);
    w.flattest = std::isfinite(pmin) ? pmin / (2.0 * rise0) : 0.0;
    // FLATDIR: the flattest eigenvector of the full Hessian's model, in
    // parameter units (one step of it priced at the model's unit by J'J)
    if (flatDir != nullptr && std::isfinite(pmin)) {
        int e0 = 0;
        for (int e = 1; e < k; ++e)
            if (P[std::size_t(e) * kk + std::size_t(e)] < P[std::size_t(e0) * kk + std::size_t(e0)]) e0 = e;
        flatDir->assign(nN, 0.0);
        for (int i = 0; i < k; ++i)
            for (std::size_t j = 0; j < nN; ++j)
                (*flatDir)[j] += U[std::size_t(i) * kk + std::size_t(e0)] * d[std::size_t(i)][j];
    }
    int neg = -1;
    const double bar = newton ? kFlatBend * unit : 0.0;
    for (int e = 0; e < k; ++e)
        if (P[std::size_t(e) * kk + std::size_t(e)] < bar &&
            (neg < 0 || P[std::size_t(e) * kk + std::size_t(e)] < P[std::size_t(neg) * kk + std::size_t(neg)]))
            neg = e;
    if (neg >= 0) {
        std::vector<double> dir(nN, 0.0);
        for (int i = 0; i < k; ++i)
            for (std::size_t j = 0; j < nN; ++j) dir[j] += U[std::size_t(i) * kk + std::size_t(neg)] * d[std::size_t(i)][j];
        for (double sign : {1.0, -1.0}) {
            std::vector<double> dx(dir);
            for (double& v : dx) v *= sign;
            const double reach = room(dx);
            for (double s = 1.0; s <= 16.0; s *= 2.0) {
                const double st = std::min(s, reach);
                if (!(st > 0.0)) break;
                for (std::size_t j = 0; j < nN; ++j) sum[j] = st * dx[j];
                const double f = at(sum);
                if (!std::isfinite(f) || st < s) break;
            }
        }
    }
    // With NEWTON (a misfit) the step of the full Hessian's model is sampled
    // too, at a quarter, a half, one and two times its length: where the
    // Hessian is flat along a direction the gradient leads along, the
    // descent goes far along it while the Gauss-Newton step promises little.
    bool stepped = false;
    if (newton) {
        std::vector<double> u;
        if (newtonPromise(k, P, U, G, u, unit) > kEndPromise) {
            stepped = true;
            for (const double s : {0.25, 0.5, 1.0, 2.0}) {
                for (std::size_t j = 0; j < nN; ++j) {
                    sum[j] = 0.0;
                    for (int i = 0; i < k; ++i) sum[j] += s * u[std::size_t(i)] * d[std::size_t(i)][j];
                }
                if (!std::isfinite(at(sum))) break;
            }
        }
    }
    if ((neg < 0 && !stepped) || !(fbest < f0)) return false;
    for (int j = 1; j <= N; ++j) XBEST(j) = xbest[std::size_t(j - 1)];
    return true;
}

// LMDIF1's tolerance of the relative reduction of chi-squared and of the
// step.  At 1e-3 a run could stop a few chi-squared units above the minimum
// of a spectrum with some 500 channels (0.1 % of chi-squared is half a unit,
// and the test is passed step by step); 1e-4 ends within about 0.05.
constexpr real kLmTol = 1.0e-4f;

// The result a level keeps: its best value, its best points of every class,
// its model curves and how the inner optimisation behind its best point
// ended (put back with the point, so that the end of an inner fit behind a
// point the check went past is not taken for that of the point kept).
struct LevelResult {
    real best = 0.0f;
    int4 inner = 0;
    Arr2<real, kMaxFree, kNumClasses> pbest;
    FArray<real, Ext<1, kMaxChan>, Ext<1, kMaxTab>, Ext<0, kMaxSites>> theo;
    void save(int L) {
        best = levelBest(L);
        inner = L <= 2 ? FITENG.INNERATBEST[L - 1] : 0;
        for (int c = 1; c <= kNumClasses; ++c)
            for (int i = 1; i <= kMaxFree; ++i) pbest(i, c) = BSTVEC.PBEST(i, c, L);
        const int ntab = fitTabCount(), nsub = fitSiteCount();
        for (int k = 1; k <= ntab; ++k)
            for (int s = 0; s <= nsub; ++s)
                for (int ch = 1; ch <= fitChannels(k); ++ch) theo(ch, k, s) = MODSPC.THEO(ch, k, s, L);
    }
    void restore(int L) const {
        (L == 1 ? PARWRK.BSTGL : L == 2 ? PARWRK.BSTLC : PARWRK.BSTGA) = best;
        if (L <= 2) FITENG.INNERATBEST[L - 1] = inner;
        for (int c = 1; c <= kNumClasses; ++c)
            for (int i = 1; i <= kMaxFree; ++i) BSTVEC.PBEST(i, c, L) = pbest(i, c);
        const int ntab = fitTabCount(), nsub = fitSiteCount();
        for (int k = 1; k <= ntab; ++k)
            for (int s = 0; s <= nsub; ++s)
                for (int ch = 1; ch <= fitChannels(k); ++ch) MODSPC.THEO(ch, k, s, L) = theo(ch, k, s);
    }
};
LevelResult gKept[kLevels];

// The area level judged at the best point of the level above
// (innerEndAtBest) is part of one evaluation of that level: where its end
// check finds it short at a limit, a lower point its looks evaluated there
// (the Gauss-Newton step, the restart probe's run, the judging run or the
// finishing descent beyond the limit) is a lower value of the evaluation
// itself.  Kept as the inner result (with its label), it lowers the best
// point of the level above, whose end check is made again from there and
// whose inner level is judged again (judgeInner): the label goes only where
// a later judgement finds the inner level at its minimum.  The method's
// result standing at the label left a fit of two spectra with a free area
// level labelled LIMIT REACHED at its reported end while the area alone
// went 2.3 lower behind it (noteJudgedLower records the lowest such point
// before a look puts the level's result back; takeJudgedLower keeps it).
// Only the area level: a local level judged at a nested fit's global best
// point, held to 100 evaluations, took a point its crawl beyond the limit
// reached, and its judgement there stood unlabelled 748 above what a
// descent reaches.
bool gJudgedInner[kLevels] = {};
bool gHasJudgedLower[kLevels] = {};
LevelResult gJudgedLower[kLevels];
real levelBest(int level);
void noteJudgedLower(int LEVEL) {
    if (!gJudgedInner[LEVEL - 1] || !(levelBest(LEVEL) < 1.7e38f)) return;
    if (gHasJudgedLower[LEVEL - 1] && !(levelBest(LEVEL) < gJudgedLower[LEVEL - 1].best)) return;
    gJudgedLower[LEVEL - 1].save(LEVEL);
    gHasJudgedLower[LEVEL - 1] = true;
}

// True when no level outside LEVEL has free variables: LEVEL's result is
// the fit the user sees.
bool outermostLevel(int LEVEL) {
    for (int c = 1; c < LEVEL; ++c)
        if (OPTVEC(c).NFREE > 0) return false;
    return true;
}

// True where every evaluation of LEVEL is a complete fit of an inner level
// with free variables.
bool innerFitLevel(int LEVEL) {
    for (int c = LEVEL + 1; c <= kLevels; ++c)
        if (OPTVEC(c).NFREE > 0) return true;
    return false;
}

// The fit the user sees: the outermost level with free variables, but not
// the global level of a nested fit, whose evaluations are complete fits of
// the local level.  A fit of several spectra with a free area level is
// one: each of its evaluations fits the areas alone.
bool userFitLevel(int LEVEL) {
    return outermostLevel(LEVEL) && !(LEVEL == 1 && innerFitLevel(LEVEL));
}

// The end check of the level's optimisation: the test an expert makes of
// a fit's end, a descent from it in the program's own chi-squared.  The
// bounded least-squares driver (a trust-region Gauss-Newton method with
// difference Jacobians, method 5's optimizer) runs from the method's end
// within the level's box (method -2 keeps no bounds: its box is a hundred
// spans wider than the bounds and the end point on either side) until a run no longer gains more than kEndGain; the
// lower end is kept.  A run that stops in singular or false convergence is
// started again from its end (libraryOptimize).  Where the runs stand, the
// valley is narrow (kNarrowValley) and chi-squared bends down along it
// (saddleDescent finds a lower point along a direction of negative
// curvature, which a Gauss-Newton run cannot see), the runs go on from
// there; outside a narrow valley the probe has its turn where a screen of
// the two sloppiest directions finds chi-squared bending down (a saddle:
// bendsDown).  Where that probe finds nothing or its way leads nowhere and the
// valley's floor is flatter than the Gauss-Newton model says (kFlatFloor),
// runs started a little way along the valley both ways (kickDescent, once
// per end) look for a channel whose floor is flat for a stretch; where one
// ends lower, the descent goes on from there with its rounds afresh (at
// most kEndRounds times).  A parameter the model does not feel at a
// standing end is probed further off (unfeltProbe); where that finds a
// lower point the descent goes on from it.  At most kEndRounds runs from
// an end: a descent still gaining after them is short of its minimum.
// The descent runs within what is left of the level's evaluation limit,
// but never with fewer than endConfirm(N) evaluations, two iterations of
// the driver (a value, a Jacobian and a trial point each): no end is judged
// without a descent.  A descent the limit stops keeps its lower end, which
// is judged beyond the limit (judgeLimitEnd): labelled only where it is not
// at its minimum.  One that went beyond the limit (the method stopped by
// it, or just short of it) only judges: the method's result stands,
// labelled where the descent gained more than kLimitGain or, stopped
// having gained less, where a Gauss-Newton step from its end promises more
// (promiseVerdict).  Method 5's own run, where
// it converged, is the descent's first.
// Returns the level's end: 0 where the descent stands (whatever the method
// said), kFitEndLimit where the limit stops it, kFitEndShort where it still
// gains after kEndRounds runs.  Where the whole descent gains no more than
// kEndGain the method's own result stands (a point a hair lower is not
// taken).
constexpr double kEndGain = 0.01;  // chi-squared units: a descent gaining less stands
constexpr int kEndRounds = 4;
// The looks at a probe's point judged itself (floorStands) while each finds
// a lower point (its run gains, its Gauss-Newton step delivers, a point of
// its estimate or of the negative-curvature probe lies more than
// kEndPromise lower): crawls along narrow valleys reached their floors in
// 2 to 15.
constexpr int kFloorLooks = 4 * kEndRounds;
// The scatter of a level's chi-squared between nearby points, a share of
// its value: it is summed in single precision over the channels, each step
// of which is a share of 6e-8 to 1.2e-7 (and each residual a difference of
// single-precision counts).  A probe's point lower by less than a
// millionth of chi-squared (0.02 at 22000, 0.001 at 1241) is the same
// point to the program's precision.
constexpr double kFloorScatter = 1e-6;
// A method's end from which the descent, run beyond the limit, gains less
// than this is at its minimum: no label (a label says the result is not at
// its minimum; 0.05 is a fit's own resolution).
constexpr double kLimitGain = 0.2;
constexpr double kStuckPromise = 1.0;  // promised where no run gains: not a minimum
// The smallest eigenvalue of the Gauss-Newton Hessian scaled to a unit
// diagonal below which the valley is narrow (correlations beyond about
// 0.9 along it): there the negative-curvature probe tries a standing end,
// and the restart probe judges an end the limit stopped.  At 0.05 a local
// level judged at a nested fit's best point, in a valley of 0.061 whose
// runs crawled by thousandths (their Gauss-Newton step promising 0.004),
// passed for a minimum 1.22 above what a descent reaches.
constexpr double kNarrowValley = 0.1;
// Where the driver's run from a standing end converged (in a round that
// did not set out from the negative-curvature probe's point, before any
// restart probe found a lower end) and the Gauss-Newton estimate from its
// own first Jacobian there (forward columns) shows a smallest scaled eigenvalue of at least kWideValley and
// a promise of at most kWidePromise (times chi-squared per residual where
// that is above 1), with no column zero, the central-difference estimate
// is not made: what it serves (the narrow valley's probes, the promise of
// a valley too narrow for the runs' differences) concerns narrow valleys,
// where a forward column's bias is multiplied by the inverse of a strongly
// correlated Hessian.  At kWideValley that factor is at most 5, and the
// promise allowed is a tenth of kStuckPromise's.
constexpr double kWideValley = 0.2;
constexpr double kWidePromise = 0.1;

int endConfirm(int N) { return 2 * N + 4; }

int& levelCount(int L) { return L == 1 ? PARWRK.NEVGL : L == 2 ? PARWRK.NEVLC : PARWRK.NEVGA; }

// Whether the Gauss-Newton step of the last estimate (promisedDecrease's
// dx and its residuals r0, taken at X) shows a way down: X moved by 1,
// 1/4, 1/16, 1/64 and 1/256 of the step (clamped to the box) until a
// point's chi-squared lies below X's (the lower of r0's and FROM, the
// level's value there: a nested level's value at a point moves with where
// its inner fit starts) by more than kEndGain and by a quarter of t times
// the PROMISE (with SCATTERED, by the rounding scatter of chi-squared's sum
// there too: sumScatter, a point lower by less is not told from X).  A
// gradient that is there gives about 2 t times the promise over short
// steps, also where a narrow valley bends away from the step's line within
// a fraction of it (a curved valley 4.8 above its floor gains 0.037 at
// 1/256).  A promise of units that no length of its step delivers
// shows no way down: central differences across a kink of chi-squared, of
// a level whose inner fit ends a little elsewhere at every evaluation, or
// in a valley degenerate to 1e-4 promised 0.4 to 13 units where a descent
// from the end gained at most 0.003 (chi-squared rose along the step at
// every length), and labelled fits at their minimum.  Five evaluations at
// most; false on a stop request (FITSTA says).
double sumScatter(real chi, int M);
bool stepDelivers(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> X,
                  FView1<const real> lv, FView1<const real> uv, double promise, real from,
                  bool scattered = false) {
    EndCheckWork& w = gEnd[LEVEL - 1];
    if (w.dx.size() != std::size_t(N) || w.r0.size() < std::size_t(std::max(M, 0))) return true;
    auto chi = [&](const std::vector<real>& r) {
        double t = 0.0;
        for (std::size_t i = 0; i < std::size_t(M); ++i) t += double(r[i]) * double(r[i]);
        return t;
    };
    const double f0 = std::min(chi(w.r0), double(from));
    const double scatter = scattered ? sumScatter(static_cast<real>(f0), M) : 0.0;
    static Arr1<real, kMaxFree> x0[kLevels];  // scratch of one call (static for its size)
    Arr1<real, kMaxFree>& xt = x0[LEVEL - 1];
    for (const double t : {1.0, 1.0 / 4.0, 1.0 / 16.0, 1.0 / 64.0, 1.0 / 256.0}) {
        bool moved = false;
        for (int i = 1; i <= N; ++i) {
            xt(i) = static_cast<real>(std::clamp(double(X(i)) + t * w.dx[std::size_t(i - 1)],
                                                 double(lv(i)), double(uv(i))));
            moved = moved || xt(i) != X(i);
        }
        if (!moved) continue;
        w.r1.assign(w.r0.size(), 0.0f);
        const bool ok = endResiduals(F5, M, N, FView1<real>(xt.data(), N), w.r1);
        if (FITSTA.FITSTA >= 2) return false;
        if (ok && f0 - chi(w.r1) > std::max({kEndGain, 0.25 * t * promise, scatter})) return true;
    }
    return false;
}

// The rounding scatter of chi-squared summed in single precision over M
// channels: each addition rounds to a step of the sum, and the roundings of
// M of them wander over sqrt(M) such steps.  Two points whose values differ
// by less are not told apart by it (a step is 0.004 at 50000, 0.002 at
// 18000; over 512 channels the scatter is 0.088 and 0.044).
double sumScatter(real chi, int M) {
    const real v = std::abs(chi);
    return double(std::nextafter(v, kRealMax) - v) * std::sqrt(double(std::max(M, 1)));
}

// The verdict on a point the descent reached when the limit stopped it:
// the decrease a Gauss-Newton step promises from it (a narrow valley a
// short run crawls along promises units; a minimum promises nothing),
// scaled by the misfit's chi-squared per residual where that is above 1,
// and with TRIAL the step itself.  A promise above the bar labels the end
// only where its step goes down (stepDelivers).  Any point the verdict
// evaluates more than kLimitGain below the level's best as it began (a
// difference point of the promise too: on a plateau, where the model
// barely depends on a parameter, its difference steps are long) says the
// end is not at its minimum.  SCALE: the parameters' spans for the difference steps.
// Returns kFitEndLimit where the end is not at its minimum, 0 where it is,
// -1 on a stop request.
int promiseVerdict(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> lv,
                   FView1<const real> uv, const real* scale, bool trial = false,
                   const DriverColumns* fwd = nullptr) {
    static Arr1<real, kMaxFree> x0[kLevels], xf[kLevels];
    Arr1<real, kMaxFree>& xs = x0[LEVEL - 1];
    for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    const real from = levelBest(LEVEL);
    const auto lower = [&] { return double(from) - double(levelBest(LEVEL)) > kLimitGain; };
    double promise = 0.0, narrowest = 1.0;
    // the level's memo serves the verdict's evaluations (see EvalMemo)
    struct Look {
        EvalMemo* m;
        ~Look() {
            if (m != nullptr) m->look = false;
        }
    } look{trial && LEVEL < kLevels && innerFitLevel(LEVEL) ? &gMemo[LEVEL - 1] : nullptr};
    if (look.m != nullptr) {
        look.m->clear();
        look.m->look = true;
    }
    if (trial && gShortcuts && innerFitLevel(LEVEL)) {
        // Each evaluation here is a complete inner fit: the Gauss-Newton
        // step from the forward probes' own columns is tried first.  Where
        // its point lies more than kLimitGain lower, the end is not at its
        // minimum; where the valley is wide and the step promises little
        // (the tests that let the descent do without the central estimate,
        // kWideValley, kWidePromise) and its point is not lower, it is.
        // Otherwise the central estimate below judges, its first residuals
        // and probes taken from the memo of the verdict's evaluations.
        const bool ok = promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL,
                                         promise, narrowest, scale, fwd, false, true, true);
        if (FITSTA.FITSTA >= 2) return -1;
        if (ok && lower()) {
            ++gShortcutUses;
            return kFitEndLimit;
        }
        if (ok) {
            EndCheckWork& w = gEnd[LEVEL - 1];
            Arr1<real, kMaxFree>& xt = xf[LEVEL - 1];
            for (int i = 1; i <= N; ++i)
                xt(i) = static_cast<real>(std::clamp(double(xs(i)) + w.dx[std::size_t(i - 1)],
                                                     double(lv(i)), double(uv(i))));
            const bool wide = narrowest >= kWideValley && w.unfelt.empty() &&
                              promise <= kWidePromise * std::max(1.0, double(levelBest(LEVEL)) /
                                                                          double(std::max(M, 1)));
            if (wide) {
                endResiduals(F5, M, N, FView1<real>(xt.data(), N), w.r1);
                if (FITSTA.FITSTA >= 2) return -1;
                ++gShortcutUses;
                return lower() ? kFitEndLimit : 0;
            }
        }
    }
    const bool ok = promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL,
                                     promise, narrowest, scale, fwd, false, false, true);
    if (FITSTA.FITSTA >= 2) return -1;
    if (!ok || lower()) return kFitEndLimit;
    const double noise = std::max(1.0, double(levelBest(LEVEL)) / double(std::max(M, 1)));
    if (promise > kLimitGain * noise) {
        const bool down = stepDelivers(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv,
                                       promise, from);
        if (FITSTA.FITSTA >= 2) return -1;
        return down ? kFitEndLimit : 0;
    }
    if (!trial) return 0;
    // the step itself
    EndCheckWork& w = gEnd[LEVEL - 1];
    for (int i = 1; i <= N; ++i)
        xs(i) = static_cast<real>(std::clamp(double(xs(i)) + w.dx[std::size_t(i - 1)],
                                             double(lv(i)), double(uv(i))));
    endResiduals(F5, M, N, FView1<real>(xs.data(), N), w.r1);
    if (FITSTA.FITSTA >= 2) return -1;
    return lower() ? kFitEndLimit : 0;
}

// The restart from inside the bounds (method -2, which keeps no bounds).
// An end outside its bounds may stand where the model is degenerate: a
// width gone negative (lines folded onto one broad line at the fold of the
// splitting, which the model then does not feel), a site moved thousands of
// spans off the spectrum.  Chi-squared falls by units to thousands from
// there along a way the runs' differences do not see (a splitting that
// alone raises chi-squared as it leaves the fold), while a run of the
// driver started from the end with every parameter outside its bounds put
// on the nearer bound falls to the floor (ends 911, 1898 and 15177 fell to
// 305, 1877 and 13508, where a plain descent from the end reaches 316, 1885
// and 15072).  One run of the driver from there, within the wide box;
// false where no parameter lies outside its bounds (nothing is evaluated),
// true where the run was made: its lowest point is then the level's best
// where it is lower (FITSTA says whether a stop request or the limit ended
// it).
bool insideRestart(int N, int M, int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5,
                   FView1<const real> X, FView1<const real> XL, FView1<const real> XU,
                   FView1<const real> lo, FView1<const real> hi, const real* span,
                   FView1<real> XWORK) {
    static Arr1<real, kMaxFree> x0[kLevels];  // scratch of one call (static for its size)
    Arr1<real, kMaxFree>& xk = x0[LEVEL - 1];
    bool outside = false;
    for (int j = 1; j <= N; ++j) {
        xk(j) = std::clamp(X(j), XL(j), XU(j));
        outside = outside || xk(j) != X(j);
    }
    if (!outside) return false;
    libraryOptimize(N, 5, FView1<const real>(xk.data(), N), lo, hi, M, MAXIT, LEVEL, F1, F5, XWORK,
                    span);
    return true;
}

// The judgement, made beyond the limit, of the lowest point of a descent
// the limit stopped within it: a run of the driver with endConfirm(N)
// evaluations from it (converged having gained no more than kLimitGain:
// the point is at its minimum; gaining more: it is not), and where that
// run is stopped having gained less, promiseVerdict at its end, and where
// that finds it at its minimum in a narrow valley, the restart probe
// (narrowLimitJudge: the limit may have stopped the descent inside that
// probe's runs, before they had judged).  The run only judges: the level's
// result stays the descent's point.  Returns
// kFitEndLimit where the point is not at its minimum, 0 where it is, -1 on
// a stop request.  The level's count moves on by what the judgement used.
LevelResult gJudged[kLevels];
bool narrowLimitJudge(int N, int M, int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5,
                      FView1<const real> X, FView1<const real> lv, FView1<const real> uv,
                      const real* span, FView1<real> XWORK, real from);
bool farLimitLower(int N, int M, int MAXIT, int LEVEL, Adapter5 F5, FView1<const real> lv,
                   FView1<const real> uv, const real* span, real from);
int finishDescent(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> lo,
                  FView1<const real> hi, const real* scale, int evals, bool plainFirst = false,
                  bool coarse = false, double* damped = nullptr, bool fine = false,
                  double* promised = nullptr, bool cutJudged = false, double crawl = 0.0);
// One batch of the finishing descent beyond the limit: 4 (2 N + 1)
// evaluations from the level's best point, the level's count moved on by
// what it used.  Returns the descent's ending (finishDescent).
int batchBeyondLimit(int N, int M, int MAXIT, int LEVEL, Adapter5 F5, FView1<const real> lv,
                     FView1<const real> uv, const real* span, bool plainFirst, bool fine = false) {
    int& count = levelCount(LEVEL);
    const int evals = 4 * (2 * N + 1);
    const int c0 = count;
    const int b = MAXIT + (LEVEL == 1 ? 1 : 0) - evals;
    count = b;
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    const int fin = finishDescent(N, M, LEVEL, F5, lv, uv, span, evals, plainFirst, false, nullptr,
                                  fine);
    count = c0 + (count - b);
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    return fin;
}

// The finishing descent (finishDescent, in double precision) run beyond
// the limit from the level's best point, in batches of 4 (2 N + 1)
// evaluations, to judge a point the limit stopped at (judgeLimitEnd, and
// the look made where the method used the whole limit).  The point is not
// at its minimum where the descent reaches more than kLimitGain below FROM
// (however it stops: a descent that converges lower leaves the point
// short), or stops still gaining having gone more than kEndPromise lower:
// stalled while its step promised more (method -2 held to 200 evaluations
// in a valley degenerate to 4e-9 stood unlabelled 8.6 above what a descent
// reaches; the finishing descent gained 0.12 before it stalled), or with
// its evaluations spent after kLimitBatches batches.  A batch that runs
// out still gaining less than kLimitGain is followed by the next: a local
// level held to 100 evaluations crawled down by 0.095 per batch, 748 above
// what a descent reaches, while at another the first batch ran out 0.137
// lower and a descent from the point reaches 0.03 lower (it was at its
// minimum).  A batch that converges more than kEndPromise lower may have
// stopped on its crawl (two steps in a row gaining less than kEndGain each,
// where a local level held to 100 evaluations stood 748 above what a plain
// descent reaches, 0.110 below it): the batches after it stop only at
// chi-squared's rounding (finishDescent's FINE), so that a crawl runs out
// still gaining and a minimum converges.  Returns kFitEndLimit where the
// point is not at its minimum, 0 where it is, -1 on a stop request.  The
// level's count moves on by what the descent used; its best point is the
// descent's lowest.  LAST, where given, receives the last batch's ending.
constexpr int kLimitBatches = 4;
int finishBeyondLimit(int N, int M, int MAXIT, int LEVEL, Adapter5 F5, FView1<const real> lv,
                      FView1<const real> uv, const real* span, bool plainFirst, real from,
                      int* last = nullptr) {
    bool crawl = false;
    for (int batch = 1;; ++batch) {
        const int fin = batchBeyondLimit(N, M, MAXIT, LEVEL, F5, lv, uv, span, plainFirst, crawl);
        if (last != nullptr) *last = fin;
        if (FITSTA.FITSTA >= 2) return -1;
        const double gain = double(from) - double(levelBest(LEVEL));
        if (gain > kLimitGain) return kFitEndLimit;
        if (fin == 0 && gain > kEndPromise && !crawl && batch < kLimitBatches) {
            crawl = true;
            continue;
        }
        if (fin == 1 && batch < kLimitBatches) continue;
        return fin > 0 && gain > kEndPromise ? kFitEndLimit : 0;
    }
}

// The look at a limit's label before it is given, where what found the
// end short was a lower point beyond the limit that a descent from the end
// may not reach: the far probe's point (farLimitLower), where that is the
// result, and the descent beyond the limit (checkEnd's runs and probes from
// the method's end, which a method stopped just short of its limit starts)
// where it fell more than kLimitGain lower.  Such a point may lie in
// another basin (drawn fits held to a local limit stood 3072 above the
// reference, labelled where a descent from the end gains 0.01-0.03; one
// whose descent beyond the limit fell 869 lower, where a descent from the
// end gains nothing).  The finishing descent runs from AT (the end), in
// the batches of finishBeyondLimit; where it converges having gained no
// more than kEndPromise the end is at its own minimum and the label goes.
// Where it gains more, stalls while its step promises more, or runs out of
// its batches still gaining, the label stays.  Not for the labels of the
// judging run, the Gauss-Newton verdict or the restart probe: in a curved
// valley the finishing descent stops 1.3 to 4.4 above the floor those
// reach, and at a line a million off the spectrum, where the judging run
// went 0.4 lower, it stood 43 above what a plain descent reaches.  The
// level's result is put back to AT.  Returns 1 where the label stays, 0
// where it goes, and -1 on a stop request.
int limitLabelStays(int N, int M, int MAXIT, int LEVEL, Adapter5 F5, FView1<const real> lv,
                    FView1<const real> uv, const real* span, bool plainFirst,
                    const LevelResult& at) {
    at.restore(LEVEL);
    const real from = levelBest(LEVEL);
    int stays = 1;
    for (int batch = 1;; ++batch) {
        const int fin = batchBeyondLimit(N, M, MAXIT, LEVEL, F5, lv, uv, span, plainFirst);
        if (FITSTA.FITSTA >= 2) {
            stays = -1;
            break;
        }
        const double gain = double(from) - double(levelBest(LEVEL));
        if (gain > kEndPromise) break;
        if (fin == 1 && batch < kLimitBatches) continue;
        stays = fin == 0 ? 0 : 1;
        break;
    }
    at.restore(LEVEL);
    return stays;
}

// The same look at the far probe's lower point (farLimitLower), which is
// the level's result: the label stays where the finishing descent from it
// still gains (limitLabelStays).
LevelResult gFarLook[kLevels];
int farLabelStays(int N, int M, int MAXIT, int LEVEL, Adapter5 F5, FView1<const real> lv,
                  FView1<const real> uv, const real* span, bool plainFirst) {
    LevelResult& at = gFarLook[LEVEL - 1];
    at.save(LEVEL);
    return limitLabelStays(N, M, MAXIT, LEVEL, F5, lv, uv, span, plainFirst, at);
}

// The misfit screen of a point the finishing descent beyond the limit
// stalled at (finishDescent's 2: its step still promised more than
// kEndPromise, which says nothing of a minimum).  At a misfit (misfitEnd)
// the residuals' second derivatives may bend chi-squared down where the
// Gauss-Newton model sees no way: the full Hessian over every direction
// (bendsDown, after the Gauss-Newton estimate at the point), and where it
// bends down the negative-curvature probe (saddleDescent) and the
// finishing descent beyond the limit from its lower point.  Method 1 on
// boxes a million wide, stopped within its limit at a misfit of 14.9 per
// residual, stood unlabelled 3244 above what a descent reaches: the
// finishing descent stalled 0.004 lower, and from the probe's point it
// fell 649 in its first batch.  For the fit the user sees only.  Returns
// kFitEndLimit where the screen found a point more than kLimitGain below
// FROM, 0 where it did not, -1 on a stop request; the level's best moves
// with the screen's evaluations (the caller puts its result back).
bool misfitEnd(int M, int LEVEL);
bool bendsDown(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> X, FView1<const real> lo,
               FView1<const real> hi, int dirs, bool lips, bool lipOnly);
int stalledMisfitJudge(int N, int M, int MAXIT, int LEVEL, Adapter5 F5, FView1<const real> lv,
                       FView1<const real> uv, const real* span, bool plainFirst, real from) {
    if (!userFitLevel(LEVEL) || !misfitEnd(M, LEVEL)) return 0;
    static Arr1<real, kMaxFree> x0[kLevels];
    Arr1<real, kMaxFree>& xs = x0[LEVEL - 1];
    int& count = levelCount(LEVEL);
    const int counted = count;
    // the estimate's and the probes' evaluations are made beyond the limit
    const int base = MAXIT + (LEVEL == 1 ? 1 : 0) - (N + 2) * (N + 4) - 32;
    count = base;
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    const auto back = [&] {
        count = counted + (count - base);
        if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    };
    const auto lower = [&] { return double(from) - double(levelBest(LEVEL)) > kLimitGain; };
    for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    const int v = promiseVerdict(N, M, LEVEL, F5, lv, uv, span, false, nullptr);
    if (FITSTA.FITSTA >= 2 || v < 0) return back(), -1;
    if (v != 0 || lower()) return back(), kFitEndLimit;
    const bool bends =
        bendsDown(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv, N, true, false);
    if (FITSTA.FITSTA >= 2) return back(), -1;
    const bool saddle = bends && saddleDescent(N, M, FView1<const real>(xs.data(), N), lv, uv, F5,
                                               LEVEL, xs, N, true);
    if (FITSTA.FITSTA >= 2) return back(), -1;
    back();
    if (lower()) return kFitEndLimit;
    if (!saddle) return 0;
    // the finishing descent from the probe's lowest point (the level's best)
    const int fin = finishBeyondLimit(N, M, MAXIT, LEVEL, F5, lv, uv, span, plainFirst, from);
    if (fin < 0) return -1;
    return lower() ? kFitEndLimit : 0;
}

int judgeLimitEnd(int N, int M, int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5,
                  FView1<const real> lv, FView1<const real> uv, const real* span,
                  FView1<real> XWORK, bool plainFirst) {
    static Arr1<real, kMaxFree> x0[kLevels];
    Arr1<real, kMaxFree>& xs = x0[LEVEL - 1];
    LevelResult& held = gJudged[LEVEL - 1];
    held.save(LEVEL);
    int& count = levelCount(LEVEL);
    const int counted = count;
    const int base = MAXIT + (LEVEL == 1 ? 1 : 0) - endConfirm(N);
    const real from = levelBest(LEVEL);
    int farKept = 0;
    for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    count = base;
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    const int e = libraryOptimize(N, 5, FView1<const real>(xs.data(), N), lv, uv, M, MAXIT, LEVEL,
                                  F1, F5, XWORK, span);
    count = counted + (count - base);
    int verdict = 0;
    if (FITSTA.FITSTA >= 2) {
        verdict = -1;
    } else {
        if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
        if (double(from) - double(levelBest(LEVEL)) > kLimitGain)
            verdict = kFitEndLimit;
        else if (e != 0)
            verdict = promiseVerdict(N, M, LEVEL, F5, lv, uv, span);
        if (verdict == 0 && e != 0) {
            for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
            if (narrowLimitJudge(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(xs.data(), N), lv,
                                 uv, span, XWORK, from))
                verdict = kFitEndLimit;
            if (FITSTA.FITSTA >= 2) verdict = -1;
        }
        if (verdict == 0 && farLimitLower(N, M, MAXIT, LEVEL, F5, lv, uv, span, from))
            verdict = farKept = kFitEndLimit;
        if (FITSTA.FITSTA >= 2) verdict = -1;
        // The far probe's point, the result: labelled only where the
        // finishing descent from it still gains (farLabelStays).
        bool looked = false;
        if (verdict == kFitEndLimit && farKept != 0) {
            const int stays = farLabelStays(N, M, MAXIT, LEVEL, F5, lv, uv, span, plainFirst);
            verdict = stays < 0 ? -1 : stays > 0 ? kFitEndLimit : 0;
            looked = true;
        }
        // The judging run was stopped by its evaluations and nothing above
        // found a way down: the finishing descent judges the point beyond
        // the limit (finishBeyondLimit).  Not at the global level of a
        // nested fit, whose evaluations are complete fits of the local
        // level.
        if (verdict == 0 && !looked && e != 0 && !(LEVEL == 1 && innerFitLevel(LEVEL))) {
            int last = 0;
            verdict =
                finishBeyondLimit(N, M, MAXIT, LEVEL, F5, lv, uv, span, plainFirst, from, &last);
            if (verdict == 0 && last == 2)
                verdict = stalledMisfitJudge(N, M, MAXIT, LEVEL, F5, lv, uv, span, plainFirst, from);
        }
    }
    // (the far probe's lower point stays the level's best: farLimitLower)
    if (farKept == 0 || verdict < 0) {
        noteJudgedLower(LEVEL);
        held.restore(LEVEL);
    }
    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    return verdict;
}

// The restart probe of an end in a narrow valley from which neither the
// runs nor the negative-curvature probe find a way down (kickDescent).
// Where chi-squared falls along a curved channel whose floor is flat for a
// stretch from the end (overlapping lines trading their widths: gains of
// 1e-4 per step, below what the 32-bit chi-squared resolves, before units
// follow), every run from the end stops at once and no straight line from
// it goes down (chi-squared rises by tens to hundreds along the line to
// the minimum).  A run started a little way off along the valley does not
// stop there: it falls back to the floor further along, inside the
// channel.  So the driver is started from the end moved kKickSteps steps
// (each the one the Gauss-Newton model prices at kSaddleRise: a rise of
// about 0.9 in the model) both ways along each of the kKickDirs sloppiest
// eigen-directions of the scaled Gauss-Newton Hessian of the last estimate
// at X (promisedDecrease), each start clamped to the box; the first run
// that ends lower ends the probe.  Both signs and both directions are
// tried, so the outcome does not hang on an eigenvector's sign or on which
// of two close eigen-directions comes first (eight runs, from 2 and 4
// steps, mended no more of the ends that stood short, at twice the cost).  Returns true where a run ended more
// than NEED below FROM (its point is then the level's best, and in XWORK),
// false where none did or a run was stopped (a stop request, the limit:
// FITSTA says).  With EACH above 0 the probe judges an end beyond the
// level's limit: every run has EACH evaluations of its own (a run stopped
// by them only ends), and the level's count moves on by what they used.
constexpr int kKickDirs = 2;
// A misfit: chi-squared above kMisfit per residual, far beyond the noise
// of a model that describes the data (one per residual).  There the
// residuals' second derivatives weigh in the full Hessian of chi-squared,
// J'J + sum r_i d2r_i, and bend it down or flat along a direction that need
// not be sloppy in J'J (with all the scaled eigenvalues near 1, the
// negative curvature lay across the three directions, none of the two
// sloppiest carrying it); the screen (bendsDown) and the
// negative-curvature probe (saddleDescent) then take the Hessian over every
// direction, an indefinite matrix being told by its eigenvalues and not by
// any set of single directions.
constexpr double kMisfit = 1.5;
bool misfitEnd(int M, int LEVEL) {
    return outermostLevel(LEVEL) && double(levelBest(LEVEL)) > kMisfit * double(std::max(M, 1));
}
constexpr double kKickSteps = 3.0;
// The evaluations of each run of the restart probe that judges an end at a
// used-up limit, in endConfirm(N): with 1 or 2 the runs from the probe's
// starts of two overlapping singlets 1.5 above their floor gained nothing,
// with 4 the second ended 1.07 lower.
constexpr int kKickJudge = 4;
// The restart probe is made where the negative-curvature probe's smallest
// eigenvalue is below this share of a quadratic valley's (the floor is
// flatter than the Gauss-Newton model says: the ends it serves gave -0.01
// to 0.07, most minima in narrow valleys 0.5 to 1), or could not be had, and
// from every end an earlier restart reached.
constexpr double kFlatFloor = 0.5;
bool kickDescent(int N, int M, int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5,
                 FView1<const real> X, FView1<const real> lo, FView1<const real> hi,
                 const real* span, FView1<real> XWORK, real from, int each = 0,
                 double need = kEndPromise) {
    int& count = levelCount(LEVEL);
    const int counted = count;
    const int base = MAXIT + (LEVEL == 1 ? 1 : 0) - each;
    int used = 0;
    EndCheckWork& w = gEnd[LEVEL - 1];
    const int n = w.n;
    if (n < 1) return false;
    static Arr1<real, kMaxFree> x0[kLevels];  // scratch of one call (static for its size)
    Arr1<real, kMaxFree>& xk = x0[LEVEL - 1];
    double lmax = 0.0;
    const std::vector<int> order = sloppiestFirst(w, lmax);
    for (int q = 0; q < n && q < kKickDirs; ++q) {
        const int e = order[std::size_t(q)];
        const double lam = std::max(w.lam[std::size_t(e)], 1.0e-8 * lmax);
        if (!(lam > 0.0)) continue;
        const double t = kKickSteps * std::sqrt(2.0 * kSaddleRise / lam);
        for (double sign : {1.0, -1.0}) {
            for (int j = 1; j <= N; ++j) xk(j) = X(j);
            for (int a = 0; a < n; ++a) {
                const int j = w.idx[std::size_t(a)] + 1;
                const double vj = w.V[std::size_t(a) * std::size_t(n) + std::size_t(e)];
                const double v = double(X(j)) + sign * t * vj * w.sc[std::size_t(a)];
                xk(j) = static_cast<real>(std::clamp(v, double(lo(j)), double(hi(j))));
            }
            if (each > 0) count = base;
            libraryOptimize(N, 5, FView1<const real>(xk.data(), N), lo, hi, M, MAXIT, LEVEL, F1, F5,
                            XWORK, span);
            if (each > 0) {
                used += count - base;
                count = counted + used;
                if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
            }
            if (FITSTA.FITSTA != kFsRunning) return false;
            if (double(from) - double(levelBest(LEVEL)) > need) {
                for (int j = 1; j <= N; ++j) XWORK(j) = BSTVEC.PBEST(j, LEVEL, LEVEL);
                return true;
            }
        }
    }
    return false;
}

// The judgement of an end at a limit in a narrow valley, made beyond the
// limit where the Gauss-Newton verdict (promiseVerdict, or the judging run
// and its promise) found it at its minimum: the promise is small exactly
// where that model fails.  The restart probe (kickDescent) from X, with
// the directions of the last estimate, each of its runs with kKickJudge
// times endConfirm(N) evaluations of its own: true where one ends more than
// kLimitGain below FROM (the end is not at its minimum).  The level's best
// moves with the runs: the caller puts its result back.  Nothing is
// evaluated outside a narrow valley, nor at the global level of a nested
// fit, whose every evaluation is a whole local fit (up to four kKickJudge
// endConfirm(N) of them); a level over global-area fits of a few
// evaluations each is judged (its descent stopped by the limit inside the
// restart probe's runs, a local level over a global area ended unlabelled
// 2.2 above its minimum where the first run from the probe's starts falls
// 6 below).
bool narrowLimitJudge(int N, int M, int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5,
                      FView1<const real> X, FView1<const real> lv, FView1<const real> uv,
                      const real* span, FView1<real> XWORK, real from) {
    const EndCheckWork& w = gEnd[LEVEL - 1];
    double narrowest = 1.0;
    for (int e = 0; e < w.n && w.n > 1; ++e)
        narrowest = std::min(narrowest, w.lam[std::size_t(e)]);
    if (!(narrowest < kNarrowValley) || (LEVEL == 1 && innerFitLevel(LEVEL))) return false;
    return kickDescent(N, M, MAXIT, LEVEL, F1, F5, X, lv, uv, span, XWORK, from,
                       kKickJudge * endConfirm(N), kLimitGain);
}

// The screen of a standing end outside a narrow valley for a saddle of
// chi-squared.  The Gauss-Newton model never bends down, so at a saddle,
// where the gradient vanishes and the full Hessian is negative along a
// direction, the runs stand and the step promises nothing, in a wide valley
// as in a narrow one: two doublets whose lines overlap stood 1.33 and 4.2
// above what a descent from their end reaches (scaled eigenvalues 0.07 and
// 0.37; chi-squared fell by 0.001-0.002 over the first hundredth of the
// line to the descent's end, then by units).  The full Hessian is
// projected onto the kKickDirs sloppiest eigen-directions of the scaled
// Gauss-Newton Hessian of the last estimate at X (promisedDecrease) by
// second differences of chi-squared as saddleDescent makes them, each
// step the one the model prices at kSaddleRise (cut to the box, the same
// both ways): true where that small matrix has a negative eigenvalue (the
// model's are 2 kSaddleRise; at those two ends the diagonal stayed
// positive, 0.02 and 0.12, the negative curvature lying across the two
// directions), and the negative-curvature probe then has its turn
// (saddleDescent, over the central estimate).  A step along which
// chi-squared rises by more than four times the model's is shortened as
// there (one end rose 0.54 where the model gave 0.1, and over the shorter
// step bent by 0.02).  The two sloppiest directions are also sampled at
// twice their step both ways (see there).  Nine evaluations, thirteen at
// most; false on a stop request or the limit (FITSTA says).  With DIRS
// above kKickDirs (a misfit, see kMisfit) the matrix takes that many
// directions (every one: 2 n + n (n - 1) / 2 evaluations, more where steps
// are shortened, and the four samples), is made beyond the limit, and true also where an eigenvalue lies below kFlatBend
// (a tenth of the model's) or the step of its model (newtonPromise)
// promises more than kEndPromise: a misfit at 1073 stood where the full
// Hessian's flattest eigenvalue was 0.06 of the model's and the promise of
// J'J 0.004, and a descent reaches 20 lower.
bool bendsDown(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> X,
               FView1<const real> lo, FView1<const real> hi, int dirs = kKickDirs,
               bool lips = true, bool lipOnly = false) {
    EndCheckWork& w = gEnd[LEVEL - 1];
    const int n = w.n;
    if (n < 1 || w.r0.size() < std::size_t(std::max(M, 0))) return false;
    auto chi = [&](const std::vector<real>& r) {
        double t = 0.0;
        for (std::size_t i = 0; i < std::size_t(M); ++i) t += double(r[i]) * double(r[i]);
        return t;
    };
    const double f0 = chi(w.r0);
    double lmax = 0.0;
    const std::vector<int> order = sloppiestFirst(w, lmax);
    const std::size_t nN = std::size_t(N);
    std::vector<real> xt(nN, 0.0f);
    w.r1.assign(w.r0.size(), 0.0f);
    // chi-squared at X + DX (clamped to the box); NaN where it cannot be had
    auto at = [&](const std::vector<double>& dx) {
        for (std::size_t j = 0; j < nN; ++j)
            xt[j] = static_cast<real>(std::clamp(double(X(int(j) + 1)) + dx[j],
                                                 double(lo(int(j) + 1)), double(hi(int(j) + 1))));
        if (!endResiduals(F5, M, N, FView1<real>(xt.data(), N), w.r1))
            return std::numeric_limits<double>::quiet_NaN();
        return chi(w.r1);
    };
    // The screen of the two sloppiest directions stops at the limit; the
    // screen over every direction (a misfit) ends its matrix beyond it (its
    // evaluations counted, FITSTA then says the limit): the limit's verdict
    // on the end then follows the probe's point where it bends down.
    const auto stopped = [&] {
        return FITSTA.FITSTA >= 2 || (FITSTA.FITSTA == kFsLimit && dirs <= kKickDirs);
    };
    std::vector<std::vector<double>> d;
    for (int q = 0; q < n && int(d.size()) < dirs; ++q) {
        const int e = order[std::size_t(q)];
        const double lam = std::max(w.lam[std::size_t(e)], 1.0e-8 * lmax);
        if (!(lam > 0.0)) continue;
        // the step, cut to the room both ways
        double t = std::sqrt(2.0 * kSaddleRise / lam);
        std::vector<double> dx(nN, 0.0);
        for (int a = 0; a < n; ++a) {
            const int j = w.idx[std::size_t(a)];
            const double v =
                w.V[std::size_t(a) * std::size_t(n) + std::size_t(e)] * w.sc[std::size_t(a)];
            dx[std::size_t(j)] = v;
            if (v != 0.0)
                t = std::min({t, (double(hi(j + 1)) - double(X(j + 1))) / std::fabs(v),
                              (double(X(j + 1)) - double(lo(j + 1))) / std::fabs(v)});
        }
        if (!(t > 0.0) || !std::isfinite(t)) continue;
        for (double& v : dx) v *= t;
        d.push_back(std::move(dx));
    }
    const std::size_t k = d.size();
    if (k < 1) return false;
    std::vector<double> P(k * k, 0.0), fp(k, 0.0), G(k, 0.0), sum(nN, 0.0);
    // Each direction is also sampled at twice its step both ways: a floor
    // that turns down beyond the step's reach (a lip: chi-squared rises
    // over the step, then falls) bends nothing over the step; a point
    // found lower is the level's best, from which the descent goes on.
    // (the two sloppiest: over every direction at a misfit, the full
    // Hessian's model and its step judge the rest)
    const auto lip = [&] {
        for (std::size_t i = 0; i < std::min<std::size_t>(k, kKickDirs); ++i)
            for (const double m : {2.0, -2.0}) {
                for (std::size_t j = 0; j < nN; ++j) sum[j] = m * d[i][j];
                at(sum);
                if (stopped()) return false;
            }
        return true;
    };
    // LIPONLY: the samples alone (an end in a narrow valley that the
    // negative-curvature probe left standing).  Without LIPS none (after
    // method -2, whose shelf rules and probe of the way back judge its
    // ends: there a sample's point led a descent off a minimum it had
    // reached, 0.02 above the reference, to an end 13950 above).
    if (lipOnly) {
        lip();
        return false;
    }
    // the model of chi-squared over the directions: P (second differences)
    for (std::size_t i = 0; i < k; ++i) {
        for (int tries = 1;; ++tries) {
            const double a = at(d[i]);
            for (std::size_t j = 0; j < nN; ++j) sum[j] = -d[i][j];
            const double b = at(sum);
            if (stopped() || !std::isfinite(a) || !std::isfinite(b)) return false;
            fp[i] = a;
            G[i] = (a - b) / 2.0;
            P[i * k + i] = a + b - 2.0 * f0;
            // a rise far beyond the model's: the step is shortened (as in
            // saddleDescent)
            const double rise = (a + b) / 2.0 - f0;
            if (!(rise > 4.0 * kSaddleRise) || tries == 3) break;
            for (double& v : d[i]) v *= std::sqrt(kSaddleRise / rise);
        }
    }
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t c = i + 1; c < k; ++c) {
            for (std::size_t j = 0; j < nN; ++j) sum[j] = d[i][j] + d[c][j];
            const double f = at(sum);
            if (stopped() || !std::isfinite(f)) return false;
            P[i * k + c] = P[c * k + i] = f - fp[i] - fp[c] + f0;
        }
    if (lips && !lip()) return false;
    std::vector<double> U;
    symmetricEigen(int(k), P, U);
    for (std::size_t e = 0; e < k; ++e)
        if (P[e * k + e] < 0.0) return true;
    // Over every direction (a misfit) the full Hessian's model is judged
    // too: a step it promises more than kEndPromise for shows a way down
    // that the Gauss-Newton step, priced by J'J alone, does not.
    if (dirs <= kKickDirs) return false;
    for (std::size_t e = 0; e < k; ++e)
        if (P[e * k + e] < kFlatBend) return true;
    std::vector<double> u;
    return newtonPromise(int(k), P, U, G, u) > kEndPromise;
}

// The joint move of the large parameters (unfeltMoves' last) against the
// restart from inside the bounds after method -2: gWiderWatch is set in the
// judging rounds before that restart has had its turn, gWiderTook records
// that the joint move found a lower point there (and so took the turn), and
// gWiderDefer makes it wait for the restart and the way back instead (the
// second order, which the fit's driver runs where the first took it: see
// caloptCheckedEnd).
bool gWiderWatch = false, gWiderTook = false, gWiderDefer = false;

// Set by the end check of a bounded method where a run stands (checkEnd):
// the joint move of the large parameters (unfeltMoves' last) is made there
// also where none lies far (farOutside).  In a box a million spans wide two
// line-area ratios stood at 956 and -4929 (a tenth of the far mark), felt
// only in proportion: chi-squared fell by 0.08 over the first quarter of
// the way back to the data and by 68 where both came back to a few units,
// every difference and damped step of the descents stood, and the end was
// left unlabelled 68 above what a descent reaches.
bool gLargeJoint = false;

// Whether at least two parameters of X lie more than kFarUnits /
// kLargeShare of their units from 0, where the joint move of the large
// parameters may be made with none far (gLargeJoint).
bool largePair(int N, int LEVEL, FView1<const real> X) {
    if (!gLargeJoint) return false;
    int large = 0;
    for (int j = 1; j <= N; ++j)
        if (farOutside(double(X(j)), double(gUnit[LEVEL - 1](j)) / kLargeShare)) ++large;
    return large >= 2;
}

// The probe of the parameters the model does not feel at a standing end
// (promisedDecrease's unfelt ones: zero columns, and far ones barely felt,
// farUnfelt).  A distribution whose width collapsed
// to 0 is one: below a third of the field step the model does not depend
// on the width at all, so every difference from the end (the runs', the
// promise's) sees nothing, while chi-squared falls by tens of units from a
// larger width on.  Each such parameter is moved alone 1/64, 1/16 and 1/4
// of its span (SCALE, else the box's) both ways within the box; true where
// a point lies more than kEndPromise below FROM (it is then the level's
// best, and the descent goes on from it).  Six evaluations per parameter,
// only where the model does not feel one.
bool unfeltMoves(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> X,
                 FView1<const real> lo, FView1<const real> hi, const real* scale, real from) {
    EndCheckWork& w = gEnd[LEVEL - 1];
    // Far parameters are moved alone towards 0 after every method: after
    // method -2 a line centre on its bound two million units off the data
    // (a box a million spans wide, which the restart from inside the bounds
    // has nothing to bring back from) stood at its start, unlabelled, 236 to
    // 38660 above what a descent reaches.
    const auto farOut = [&](int j) {
        return farOutside(double(X(j)), double(gUnit[LEVEL - 1](j)));
    };
    bool anyFar = false;
    for (int j = 1; j <= N && !anyFar; ++j) anyFar = farOut(j);
    if (w.unfelt.empty() && !anyFar && !largePair(N, LEVEL, X)) return false;
    const std::vector<int> unfelt = w.unfelt;
    std::vector<real> xt(std::size_t(N), 0.0f);
    for (int j = 1; j <= N; ++j) xt[std::size_t(j - 1)] = X(j);
    // Parameter C alone moved towards 0 by quarters of its value, down to a
    // quarter of UNIT (a bound between it and 0 ends the moves there: each
    // point is evaluated once), then put back; false on a stop request or
    // the limit.
    const auto quarterMoves = [&](int c, double unit) {
        const int j = c + 1;
        for (double v = double(X(j)) / 4.0; std::abs(v) >= unit / 4.0; v /= 4.0) {
            const real to = static_cast<real>(std::clamp(v, double(lo(j)), double(hi(j))));
            if (to == xt[std::size_t(c)]) break;
            xt[std::size_t(c)] = to;
            endResiduals(F5, M, N, FView1<real>(xt.data(), N), w.r1);
            if (FITSTA.FITSTA != kFsRunning) return false;
        }
        xt[std::size_t(c)] = X(j);
        return true;
    };
    // Parameter C alone moved 1/64, 1/16 and 1/4 of SIZE both ways within
    // the box (left at the last move); false on a stop request or the limit.
    const auto fractionMoves = [&](int c, double size) {
        const int j = c + 1;
        for (const double frac : {1.0 / 64.0, 1.0 / 16.0, 0.25})
            for (const double sign : {1.0, -1.0}) {
                const double v = std::clamp(double(X(j)) + sign * frac * size, double(lo(j)),
                                            double(hi(j)));
                xt[std::size_t(c)] = static_cast<real>(v);
                if (xt[std::size_t(c)] == X(j)) continue;
                endResiduals(F5, M, N, FView1<real>(xt.data(), N), w.r1);
                if (FITSTA.FITSTA != kFsRunning) return false;
            }
        return true;
    };
    for (const int c : unfelt) {
        const int j = c + 1;
        const double span = scale != nullptr ? double(scale[c]) : double(hi(j)) - double(lo(j));
        if (!(span > 0.0) || !std::isfinite(span)) continue;
        if (!fractionMoves(c, span)) return false;
        // Over a box more than kFarUnits of its working unit wide (a bound a
        // million spans out) those moves all land far beyond where the
        // model works: a distribution's width collapsed to 0.0026, its box
        // 1.2e6 wide, was moved by 18750 and more (beyond the grid, a column
        // of zeros) and the end stood unlabelled 208 above what a descent
        // reaches (moved by a sixty-fourth of its unit it widens, and the
        // end comes 197 lower).  Where they find nothing lower, the same
        // fractions of its unit are moved both ways too (six evaluations
        // more, only on such boxes, and only for a parameter within
        // kFarUnits of its unit from 0: a far one is moved towards 0 below).
        const double u = double(gUnit[LEVEL - 1](j));
        if (u > 0.0 && span > kFarUnits * u && !farOutside(double(X(j)), u) &&
            !(double(from) - double(levelBest(LEVEL)) > kEndPromise) && !fractionMoves(c, u))
            return false;
        // A parameter far beyond its own working size (a line centred a
        // million spans out, on an open bound: no channel sees it) is felt
        // again only near the size the model works at, which no fraction of
        // its box reaches: it is moved alone towards 0 by quarters of its
        // value, down to a quarter unit (about log4(|x| / unit) evaluations).
        const double unit = std::max(double(gUnit[LEVEL - 1](j)), 0.0);
        xt[std::size_t(c)] = X(j);
        if (farOutside(double(X(j)), unit) && !quarterMoves(c, unit)) return false;
        if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
    }
    // A far parameter the model feels, but only as a line's tail: a narrow
    // line a million units off the data, its area free, adds a slope across
    // the channels, and chi-squared stays flat to within tenths from its
    // bound until the line comes within its own reach of the data (a
    // hundred units), where it falls by tens to thousands.  Its column is
    // not 0 (one standard error is a hundredth of its distance), but every
    // run's step, of its box's span or less, stands in singular convergence
    // on that shelf.  It is moved alone towards 0 by quarters, as an unfelt
    // one.
    for (int j = 1; j <= N; ++j) {
        if (!farOut(j) || std::find(unfelt.begin(), unfelt.end(), j - 1) != unfelt.end())
            continue;
        if (!quarterMoves(j - 1, double(gUnit[LEVEL - 1](j)))) return false;
        if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
    }
    // Far parameters the model does not feel may be felt only together: a
    // line both a million units off the data and a million wide is not
    // brought back by its centre alone (a line that wide adds a constant
    // the baseline takes) nor by its width alone (a narrow line that far
    // off adds nothing).  The far unfelt parameters are moved together
    // towards 0 by quarters of their values, each held once it is below a
    // quarter of its unit (about log4(|x| / unit) evaluations).
    const auto jointMoves = [&](const std::vector<int>& group, double sign) {
        for (int j = 1; j <= N; ++j) xt[std::size_t(j - 1)] = X(j);
        for (double q = 0.25; q > 0.0; q /= 4.0) {
            bool moved = false;
            for (const int c : group) {
                const int j = c + 1;
                const double unit = double(gUnit[LEVEL - 1](j));
                const double v = double(X(j)) * q * sign;
                if (std::abs(v) < unit / 4.0) continue;
                const real to = static_cast<real>(std::clamp(v, double(lo(j)), double(hi(j))));
                moved = moved || to != xt[std::size_t(c)];
                xt[std::size_t(c)] = to;
            }
            if (!moved) break;
            endResiduals(F5, M, N, FView1<real>(xt.data(), N), w.r1);
            if (FITSTA.FITSTA != kFsRunning) return false;
        }
        return true;
    };
    std::vector<int> far;
    for (const int c : unfelt) {
        if (farOutside(double(X(c + 1)), double(gUnit[LEVEL - 1](c + 1)))) far.push_back(c);
    }
    if (far.size() >= 2) {
        if (!jointMoves(far, 1.0)) return false;
        if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
    }
    // Far parameters felt only in proportion (a sextet's two line-area
    // ratios) are felt alike with every sign turned, and the way back to
    // the data may lie through the other side of 0: ratios at 1.8e6 and
    // -1.6e5 came back rising all the way, from 7114 to 10094, where the
    // same proportion with both signs turned meets the data at 7001 (the
    // end stood unlabelled 113 above what a descent reaches).  Each joint
    // move below that finds nothing lower is made once more with the
    // signs turned (about log4(|x| / unit) evaluations more, only at ends
    // with two far parameters).
    // Where that finds nothing lower, the far parameters the model does
    // feel join the joint move: a doublet whose centre lies two million
    // units out and whose splitting three million, its width a million, has
    // a line within reach only where centre and splitting come back
    // together (the splitting's column 0, the centre's and the width's not:
    // moved alone, or the splitting alone, both lines stay a million units
    // off the data; moved together in proportion, the nearer line comes
    // onto the data as the width narrows).
    std::vector<int> allFar;
    for (int c = 0; c < N; ++c) {
        if (farOutside(double(X(c + 1)), double(gUnit[LEVEL - 1](c + 1)))) allFar.push_back(c);
    }
    if (allFar.size() >= 2 && allFar.size() != far.size()) {
        if (!jointMoves(allFar, 1.0)) return false;
        if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
        if (!jointMoves(allFar, -1.0)) return false;
        if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
    }
    // Where that finds nothing lower either, the parameters lying more than
    // kFarUnits / kLargeShare of their units from 0 join the joint move: a
    // sextet's two line-area ratios at 9004 and -60503 weigh its outer lines
    // against each other while its inner lines weigh nothing, so the model
    // feels only their proportion until both come back to a few units
    // together.  Moved alone, or with only the far one, the proportion
    // changes and chi-squared rises (the simplex stood unlabelled at 6565
    // where the ratios moved together gain 96, and a descent 253).
    std::vector<int> wider = allFar;
    for (int c = 0; c < N; ++c) {
        const double unit = double(gUnit[LEVEL - 1](c + 1));
        if (!farOutside(double(X(c + 1)), unit) && farOutside(double(X(c + 1)), unit / kLargeShare))
            wider.push_back(c);
    }
    if (wider.size() < 2 || wider.size() == allFar.size()) return false;
    if (allFar.empty() && !largePair(N, LEVEL, X)) return false;
    if (gWiderWatch && gWiderDefer) return false;
    if (!jointMoves(wider, 1.0)) return false;
    // (Each joint move, where it finds nothing lower, is made once more
    // with every sign turned: see above.)
    if (!(double(from) - double(levelBest(LEVEL)) > kEndPromise) && !jointMoves(wider, -1.0))
        return false;
    const bool lower = double(from) - double(levelBest(LEVEL)) > kEndPromise;
    if (lower && gWiderWatch) gWiderTook = true;
    return lower;
}

// The unfelt probe (unfeltMoves) where an end is judged.  Its moves pass
// over points on the way, a line brought back a quarter of its distance at
// a time: where they lead no more than kEndPromise lower, or the limit
// stops them, such a point is no end (a line 488 units off the data, where
// the quarter moves from two million stopped at the limit, 0.03 below the
// method's end, stood unlabelled as the fit's result, 45000 above what a
// descent reaches: the judge beyond the limit, made there, had no far
// parameter to bring back).  HOLD_END keeps the level's best where the
// probe found it then, and the check judges the end it was made from.
LevelResult gUnfeltHeld[kLevels];
bool unfeltProbe(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> X,
                 FView1<const real> lo, FView1<const real> hi, const real* scale, real from,
                 bool holdEnd) {
    if (!holdEnd) return unfeltMoves(N, M, LEVEL, F5, X, lo, hi, scale, from);
    bool anyFar = false;
    for (int j = 1; j <= N && !anyFar; ++j)
        anyFar = farOutside(double(X(j)), double(gUnit[LEVEL - 1](j)));
    if (gEnd[LEVEL - 1].unfelt.empty() && !anyFar && !largePair(N, LEVEL, X)) return false;
    LevelResult& held = gUnfeltHeld[LEVEL - 1];
    held.save(LEVEL);
    const bool lower = unfeltMoves(N, M, LEVEL, F5, X, lo, hi, scale, from);
    if (!lower && FITSTA.FITSTA < 2) held.restore(LEVEL);
    return lower;
}

// The verdict at a limit on an end with a parameter out of the model's
// reach (farUnfelt).  The judging run beyond the limit has a few
// evaluations and steps by the parameter's standard error or its box, which
// leave a line two million units off the data as far out: the run stands,
// the Gauss-Newton step promises nothing, and the end, hundreds above what
// bringing the line back gives, carried no label.  Where a parameter lies
// beyond kFarUnits of its unit, or where the last estimate was made
// elsewhere (below), the forward columns at the level's best
// point are probed (N + 1 evaluations) and the unfelt ones moved as
// unfeltProbe moves them; true where a point lies more than kLimitGain
// below FROM: that point is then the level's best, and the result, labelled
// LIMIT REACHED.  (Labelled at the method's point, a line left on a far
// bound by a limit of 2 evaluations lay where a descent in double precision
// gains nothing either: its column is 0 there too.)  Otherwise the level's
// best is kept.
LevelResult gFarHeld[kLevels];
bool farLimitLower(int N, int M, int MAXIT, int LEVEL, Adapter5 F5, FView1<const real> lv,
                   FView1<const real> uv, const real* span, real from) {
    static Arr1<real, kMaxFree> x0[kLevels];
    Arr1<real, kMaxFree>& xs = x0[LEVEL - 1];
    if (levelBest(LEVEL) >= 1.7e38f) return false;
    bool far = false;
    for (int i = 1; i <= N; ++i) {
        xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        far = far || farOutside(double(xs(i)), double(gUnit[LEVEL - 1](i)));
    }
    // So is an end where the verdict's last estimate, made at the level's
    // best point, found a parameter the model does not feel there (a field
    // distribution's width on its bound of 0, below a third of the field
    // step: held to 200 evaluations, a sextet stood unlabelled 250 of its
    // own chi-squared above where moving that width alone 0.04 into its box
    // leads).  Every run and promise leaves such a parameter where it is.
    // Where no estimate was made at that point (the judging run converged
    // there, or the descent beyond the limit stood), the probe's own
    // estimate looks for such a parameter: a width on 0 left unfelt by
    // method -2, judged with an estimate made elsewhere, stood unlabelled 86
    // and 384 above what a descent from it reaches, moving the width into
    // its box.  Only the unfelt parameters it finds are probed (a
    // difference point of the estimate 0.2 lower, taken for a way down,
    // labelled a local level at its limit 0.007 above the reference
    // minimum); not at a level whose evaluations are complete fits of an
    // inner level (each of the estimate's points a whole inner fit).
    const EndCheckWork& est = gEnd[LEVEL - 1];
    bool here = est.x.size() == std::size_t(N);
    for (int i = 1; i <= N && here; ++i) here = est.x[std::size_t(i - 1)] == xs(i);
    const bool unfeltHere = here && !est.unfelt.empty();
    const bool look = !here && !innerFitLevel(LEVEL);
    if (!far && !unfeltHere && !look) return false;
    LevelResult& held = gFarHeld[LEVEL - 1];
    held.save(LEVEL);
    // The probe's evaluations lie beyond the limit: the level's count is set
    // back by as many as it may make, and moved on by what it used.
    int& count = levelCount(LEVEL);
    const int counted = count;
    const int budget = N + 1 + N * (6 + kFarMoves) + kFarMoves;
    const int base = MAXIT + (LEVEL == 1 ? 1 : 0) - budget;
    count = base;
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    double promise = 0.0, narrowest = 1.0;
    const bool ok = promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL,
                                     promise, narrowest, span, nullptr, false, true);
    const bool probe = far || unfeltHere || !est.unfelt.empty();
    if (ok && probe && FITSTA.FITSTA == kFsRunning)
        unfeltProbe(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv, span, from, false);
    count = counted + (count - base);
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    const bool lower = FITSTA.FITSTA < 2 && probe &&
                       double(from) - double(levelBest(LEVEL)) > kLimitGain;
    if (!lower) held.restore(LEVEL);
    return lower;
}

// The probe of parameters run far outside their bounds (method -2).  Out
// there a line-area ratio or a width changes the model as its inverse, so
// chi-squared flattens towards a limit, and the parameters that ran out
// together change the model mostly through their proportions: the way
// back, all of them moved towards the bounds together, changes it only by
// the inverse's square.  The runs' forward differences, in single
// precision and over a step of sqrt(eps) of the parameter's size, carry
// that change with an error of its own size, the way back is lost in the
// Gauss-Newton model and the runs stand in false convergence (a sextet's
// ratios at -483 and -773 stood at 1430 where a descent back along them
// reaches 746).  Every parameter further outside its bounds than their
// span is moved towards the nearer bound, all together, to 1/2, 1/4, ...,
// 1/64 of its distance, then towards 0 so (their proportions kept: ratios
// at 449 and -2525 whose bounds lie at a few units are moved towards those
// in other proportions, chi-squared rising where the way down, scaled
// together towards 0, gains 0.5 and leads on 18 lower); true where a
// point lies more than kEndPromise below FROM (it is then the level's
// best, and the descent goes on from it).  Twelve evaluations, only where
// a parameter lies that far out.
bool farProbe(int N, int M, int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5, FView1<const real> X,
              FView1<const real> XL, FView1<const real> XU, FView1<const real> lo,
              FView1<const real> hi, const real* span, FView1<real> XWORK, real from) {
    EndCheckWork& w = gEnd[LEVEL - 1];
    std::vector<int> far;
    std::vector<double> anchor(std::size_t(N), 0.0);
    for (int j = 1; j <= N; ++j) {
        const double l = double(XL(j)), u = double(XU(j)), x = double(X(j));
        if (!(u > l)) continue;
        const double a = x < l ? l : x > u ? u : x;
        anchor[std::size_t(j - 1)] = a;
        if (std::abs(x - a) > u - l) far.push_back(j);
    }
    if (far.empty()) return false;
    std::vector<real> xt(std::size_t(N), 0.0f);
    for (int k = 0; k < 12; ++k) {
        const double t = std::ldexp(1.0, -(k % 6) - 1);
        for (int j = 1; j <= N; ++j) xt[std::size_t(j - 1)] = X(j);
        for (const int j : far) {
            const double a = k < 6 ? anchor[std::size_t(j - 1)] : 0.0;
            xt[std::size_t(j - 1)] =
                static_cast<real>(std::clamp(a + t * (double(X(j)) - a), double(lo(j)), double(hi(j))));
        }
        endResiduals(F5, M, N, FView1<real>(xt.data(), N), w.r1);
        if (FITSTA.FITSTA != kFsRunning) return false;
    }
    if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
    static Arr1<real, kMaxFree> x0[kLevels];
    Arr1<real, kMaxFree>& xk = x0[LEVEL - 1];
    for (int pass = 0; pass < 2; ++pass) {
        for (int j = 1; j <= N; ++j) xk(j) = X(j);
        for (const int j : far) {
            const double a = anchor[std::size_t(j - 1)];
            const double sp = double(XU(j)) - double(XL(j));
            const double d = double(X(j)) - a;
            const double t = std::min(1.0, (pass == 0 ? 4.0 : 1.0) * sp / std::abs(d));
            xk(j) = static_cast<real>(std::clamp(a + t * d, double(lo(j)), double(hi(j))));
        }
        libraryOptimize(N, 5, FView1<const real>(xk.data(), N), lo, hi, M, MAXIT, LEVEL, F1, F5, XWORK,
                        span);
        if (FITSTA.FITSTA != kFsRunning) return false;
        if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
    }
    // Where neither finds a lower point, the far parameters are scaled about
    // 0, their proportions kept, by 4, 16 and 64 and by their inverses: all
    // of them together, then each pair of them alone.  A sextet's two
    // line-area ratios far out are felt in proportion, and the way down may
    // run outwards along that ray (ratios at -677 and 112 stood 13.8 above
    // the same proportion ten times further out, chi-squared falling all the
    // way towards its limit there), or inwards with the other far parameters
    // held (two more of a sextet's parameters outside their bounds, but
    // felt, moved with the ratios at -4372 and -1425 rose by 10000, where
    // the ratios alone scaled by 1/431 lie 92 lower).  Six evaluations per
    // group, only where nothing else found a lower point; pairs among at
    // most kFarPairs far parameters.
    constexpr std::size_t kFarPairs = 6;
    const auto rays = [&](const std::vector<int>& group) {
        for (const double t : {4.0, 16.0, 64.0, 0.25, 1.0 / 16.0, 1.0 / 64.0}) {
            for (int j = 1; j <= N; ++j) xt[std::size_t(j - 1)] = X(j);
            bool moved = false;
            for (const int j : group) {
                const real to = static_cast<real>(
                    std::clamp(t * double(X(j)), double(lo(j)), double(hi(j))));
                moved = moved || to != X(j);
                xt[std::size_t(j - 1)] = to;
            }
            if (!moved) continue;
            endResiduals(F5, M, N, FView1<real>(xt.data(), N), w.r1);
            if (FITSTA.FITSTA != kFsRunning) return false;
        }
        return true;
    };
    if (!rays(far)) return false;
    if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
    if (far.size() > 2 && far.size() <= kFarPairs) {
        for (std::size_t a = 0; a < far.size(); ++a)
            for (std::size_t b = a + 1; b < far.size(); ++b) {
                if (!rays({far[a], far[b]})) return false;
                if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
            }
    }
    // Where the rays find nothing either, a run starts from the level's best
    // point with its far parameters scaled together towards 0 (their
    // proportions kept) until the nearest of them reaches its bound: far
    // line-area ratios in proportion lie on a ray along which chi-squared
    // falls by hundredths per halving while the other parameters follow,
    // and by units only near the bounds, where a doublet standing in for
    // the sextet's inner lines (which the far ratios hide) goes back to its
    // own place.  The rays above, the others held, rise there (ratios at
    // 192 and 286 scaled by 1/64 rose by 3.3; a descent along the ray goes
    // 48 lower).  Only parameters on the side of 0 their bounds lie on are
    // scaled; one run, for the fit the user sees only.
    if (!outermostLevel(LEVEL) || innerFitLevel(LEVEL)) return false;
    double t = 0.0;
    std::vector<int> ray;
    for (int j = 1; j <= N; ++j) {
        const double l = double(XL(j)), u = double(XU(j)), x = double(BSTVEC.PBEST(j, LEVEL, LEVEL));
        if (!(u > l)) continue;
        const double a = x < l ? l : x > u ? u : x;
        if (!(std::abs(x - a) > u - l) || !(a * x > 0.0)) continue;
        ray.push_back(j);
        t = std::max(t, a / x);
    }
    if (!(t > 0.0 && t < 1.0)) return false;
    for (int j = 1; j <= N; ++j) xk(j) = BSTVEC.PBEST(j, LEVEL, LEVEL);
    for (const int j : ray)
        xk(j) = static_cast<real>(std::clamp(t * double(xk(j)), double(lo(j)), double(hi(j))));
    // A run that finds no point more than kEndPromise lower leaves the
    // level's best and XWORK as they were: its slight gains would set the
    // check's further looks off on another way.
    static LevelResult held[kLevels];
    held[LEVEL - 1].save(LEVEL);
    std::vector<real> xw(static_cast<std::size_t>(N));
    for (int j = 1; j <= N; ++j) xw[std::size_t(j - 1)] = XWORK(j);
    libraryOptimize(N, 5, FView1<const real>(xk.data(), N), lo, hi, M, MAXIT, LEVEL, F1, F5, XWORK,
                    span);
    if (FITSTA.FITSTA != kFsRunning) return false;
    if (double(from) - double(levelBest(LEVEL)) > kEndPromise) return true;
    held[LEVEL - 1].restore(LEVEL);
    for (int j = 1; j <= N; ++j) XWORK(j) = xw[std::size_t(j - 1)];
    return false;
}

// The finishing descent of the end check (checkEnd): where the check is
// about to let an end stand, a Levenberg-Marquardt descent of its own runs
// from the level's best point, every step computed in double.  The
// judging runs (the library's driver) work in single precision: where
// chi-squared is a sum of thousands and the way down a long shelf, the
// model's decrease a step promises and the decrease it delivers differ by
// less than their rounding, and the runs stand in false or
// relative-function convergence while a double-precision trust-region
// descent on the same residuals still goes down by units.  The Jacobian is
// taken by central differences (forward ones where the step's mirror lies
// outside the box), each step sqrt(eps) times the parameter's size (its
// value, or its span where the bound is not open), no longer than the step
// that changes the residuals by kResidualStep in norm at the last Jacobian
// (chi-squared bends where a line crosses a channel boundary: a step
// across such a bend measures the bend, not the slope), towards the inside
// of the box.  A step that moves the residuals by less than kFaintStep is
// lengthened to kResidualStep over the column's norm (a quarter of the
// span at most): a splitting of 0.22 whose step was 8e-5 moved them by
// 6e-5, under the rounding of a model of 1e5 counts, and the descent took
// that noise for a slope (a Gauss-Newton step promising 8.7 that failed at
// every damping, 12800 above what a descent reaches).  Forward
// differences carry a bias of H h / 2, which a strongly correlated J'J
// turns into promised units where there are none (59 and 80 promised by
// steps that failed at every damping, in crawls 337 and 1.5 above their
// floors).  The columns are scaled by their norms
// (the largest seen, as the least-squares drivers do); a parameter on a
// bound whose gradient leads out of the box is held there and every trial
// point is put into the box lo..hi.  A Jacobian whose Gauss-Newton step
// promises no more than the tolerance (kEndGain, or the rounding scatter
// of chi-squared's sum where that is larger: sumScatter) ends the descent
// (an end at its minimum costs one Jacobian and no trial); so does a
// second accepted step in a row that gains no more than it, or twelve
// trials with the damping raised that all fail.  Every evaluation goes through the level's
// objective, so the lowest point is the level's best.  At most EVALS
// evaluations.  Returns 0 where the descent stopped gaining, 1 where its
// evaluations or iterations ran out while it still gained, -1 where a
// point could not be evaluated or a stop request came (FITSTA says), and
// 2 where it stopped gaining (small gains, or failed trials) while the
// Gauss-Newton step of its last Jacobian still promised more than
// kEndPromise: its steps stall there (a cliff of chi-squared ahead, a
// line brought back from far off the data: steps promising 1000 gained
// hundredths, longer ones rose by 2229), which says nothing of a minimum.
// DAMPED, where given, receives the damping at such a stop (relative to
// the diagonal of J'J: the steps it stalled on are that many times shorter
// than the Gauss-Newton step along the sloppiest directions).
constexpr int kFinishIters = 40;
// The damping beyond which a stalled finishing descent's steps are
// gradient steps too short for a slope to hide in: where no step that
// short gains more than the tolerance, the gradient its Jacobian shows is
// chi-squared's kinks and rounding, not a way down (checkEnd).
constexpr double kStallDamping = 1.0e3;
// A difference step that moves the residuals by less than this in norm
// measures their single-precision rounding more than the slope (a count of
// 1e5 holds its model to about 0.01 counts, 3e-5 of a standard error per
// channel, 7e-4 over 512 channels).
constexpr double kFaintStep = double(kResidualStep) / 16.0;
// A method -2 end within this fraction of its descent's box from the box's
// edge stands on that edge (checkEnd).
constexpr double kBoxEdge = 1.0e-3;
// The difference step, relative to each parameter's size, of the coarse
// finishing descent (COARSE): forward differences over this step, not
// capped by kResidualStep, so that each column is a secant across the
// kinks chi-squared has where lines cross channel boundaries.  At a misfit
// whose lines sit on such boundaries the capped steps (about 1e-6) measure
// one side of a kink, and every damped step the descent tries rises (by
// 0.55 to 2.4 times the decrease it promised, at every damping).
constexpr real kCoarseStep = 1.0e-2f;
// FINE: the finishing descent's tolerance is chi-squared's rounding scatter
// alone, for at most kFineIters Jacobians (see checkEnd).
constexpr int kFineIters = 16;
// CRAWL (a tolerance): the finishing descent stops where its Gauss-Newton
// step promises no more than CRAWL, or two accepted steps in a row gain no
// more than it, for at most kCrawlIters Jacobians (lookFromEnd).
constexpr int kCrawlIters = 160;
// Whether a FINE descent past its kFineIters Jacobians goes on (up to
// kFinishIters): while its last kFineIters / 2 Jacobians together gained
// more than kEndGain.  Along a shoulder that bends down further on, the
// steps gain thousandths each for a stretch (three quadrupole doublets
// after method 5: 0.011, 0.006, 0.001, 0.001, 0.007, 0.003 ... 0.053 over
// the sixteen Jacobians) and then tenths and units: the end stood
// unlabelled 5.2 above what a descent reaches.  CHIS holds chi-squared
// where each Jacobian was formed.
bool fineCrawls(const std::vector<double>& chis) {
    const std::size_t k = chis.size(), half = std::size_t(kFineIters / 2);
    if (k <= half) return true;
    return chis[k - 1 - half] - chis[k - 1] > kEndGain;
}
LevelResult gFineHeld[kLevels];
LevelResult gNarrowHeld[kLevels];
// Where set for a level with free inner levels, every evaluation of the
// finishing descent starts the inner levels from the values they held when
// the descent began, not from where the last evaluation left them: each
// evaluation is a complete inner fit stopped at its tolerance, and started
// from wherever the last difference point or trial left it, its end
// differs by tenths of a unit at one point (a free area level behind two
// doublets a million spans off the data: 13138.47 to 13138.55), so the
// difference Jacobian's columns measured the inner fits' scatter, and every
// batch of the look stalled or converged in a valley that a plain descent
// follows 8 lower (misfitFloorLook's first batches).
bool gSameInnerStart[kLevels];
int finishDescent(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> lo,
                  FView1<const real> hi, const real* scale, int evals, bool plainFirst,
                  bool coarse, double* damped, bool fine, double* promised, bool cutJudged,
                  double crawl) {
    EndCheckWork& w = gEnd[LEVEL - 1];
    const std::size_t m = std::size_t(std::max(M, 1)), n = std::size_t(N);
    w.x.assign(n, 0.0f);
    for (int j = 1; j <= N; ++j) w.x[std::size_t(j - 1)] = BSTVEC.PBEST(j, LEVEL, LEVEL);
    FView1<real> x(w.x.data(), N);
    w.r0.assign(m, 0.0f);
    w.r1.assign(m, 0.0f);
    w.r2.assign(m, 0.0f);
    w.J.assign(m * n, 0.0);
    int used = 0;
    // (gSameInnerStart) the inner levels' values as the descent found them
    std::vector<real> innerStart;
    if (gSameInnerStart[LEVEL - 1])
        for (int k = LEVEL + 1; k <= kLevels; ++k)
            for (int i = 1; i <= OPTVEC(k).NFREE; ++i) innerStart.push_back(OPTVEC(k).X(i));
    const auto eval = [&](std::vector<real>& r) {
        ++used;
        if (!innerStart.empty()) {
            std::size_t q = 0;
            for (int k = LEVEL + 1; k <= kLevels; ++k)
                for (int i = 1; i <= OPTVEC(k).NFREE; ++i) OPTVEC(k).X(i) = innerStart[q++];
        }
        return endResiduals(F5, M, N, x, r) && FITSTA.FITSTA == kFsRunning;
    };
    const auto chi = [&](const std::vector<real>& r) {
        double t = 0.0;
        for (std::size_t i = 0; i < std::size_t(M); ++i) t += double(r[i]) * double(r[i]);
        return t;
    };
    if (!eval(w.r0)) return FITSTA.FITSTA == kFsLimit ? 1 : -1;
    double f = chi(w.r0);
    const real eps = std::numeric_limits<real>::epsilon();
    const real h0 = std::sqrt(eps), hmin = std::pow(eps, 0.75f);
    std::vector<double> cn(n, 0.0), D(n, 0.0), g(n, 0.0), A(n * n, 0.0), B(n * n, 0.0);
    std::vector<double> ps(n, 0.0);
    Arr1<real, kMaxFree> xt;
    double mu = 1.0e-3;  // damping, relative to the scaled J'J's unit diagonal
    bool small = false;  // the last accepted step gained no more than the tolerance
    // The last accepted step's gain and its model's promise (see below).
    double lastAct = 0.0, lastPred = 0.0;
    std::vector<double> atJacobian;  // chi-squared where each Jacobian was formed
    for (int it = 0; it < (crawl > 0.0 ? kCrawlIters : kFinishIters); ++it) {
        atJacobian.push_back(f);
        if (fine && it >= kFineIters && !fineCrawls(atJacobian)) return 0;
        if (used + 2 * N + 1 > evals) return 1;
        // the Jacobian
        for (int j = 1; j <= N; ++j) {
            const std::size_t c = std::size_t(j - 1);
            double* col = &w.J[c * m];
            std::fill(col, col + m, 0.0);
            const real xj = x(j), l = lo(j), u = hi(j);
            if (!(u > l)) continue;
            const real span = scale != nullptr ? scale[j - 1] : u - l;
            const real size =
                std::max(std::abs(xj), openBound(span, gUnit[LEVEL - 1](j), xj) ? 0.0f : span);
            // The step that moves the residuals by kResidualStep in norm at
            // the last Jacobian, no longer than sqrt(eps) times the size;
            // where that moves them by less than kFaintStep (their
            // rounding), the step is kResidualStep / cn, at most a quarter
            // of the span, and the first Jacobian's column is measured
            // again with it.
            const real reach = 0.25f * span;
            const auto faint = [&](double norm, double step) {
                return norm > 0.0 && std::isfinite(norm) && norm * std::fabs(step) < kFaintStep;
            };
            const auto longer = [&](double norm) {
                return std::min(static_cast<real>(double(kResidualStep) / norm), reach);
            };
            real h = coarse ? kCoarseStep * size : h0 * size;
            if (cn[c] > 0.0 && !coarse) h = std::min(h, std::max(static_cast<real>(double(kResidualStep) / cn[c]), hmin * size));
            if (faint(cn[c], double(h))) h = std::max(h, longer(cn[c]));
            double hd = 0.0;
            for (int look = 0; look < 2; ++look) {
                if (xj + h > u) h = -h;
                if (xj + h < l) h = u - xj >= xj - l ? u - xj : l - xj;
                x(j) = xj + h;
                hd = double(x(j)) - double(xj);
                if (hd == 0.0) break;
                const bool ok = eval(w.r1);
                x(j) = xj;
                if (!ok) return FITSTA.FITSTA == kFsLimit ? 1 : -1;
                double s = 0.0;
                for (std::size_t i = 0; i < std::size_t(M); ++i) {
                    col[i] = (double(w.r1[i]) - double(w.r0[i])) / hd;
                    s += col[i] * col[i];
                }
                cn[c] = std::sqrt(s);
                if (look > 0 || !faint(cn[c], hd) || used + 2 * (N - j) + 3 > evals) break;
                if (!(longer(cn[c]) > std::fabs(h))) break;
                h = longer(cn[c]);
            }
            x(j) = xj;
            if (hd == 0.0) continue;
            // The central difference where the step's mirror lies in the
            // box; not where chi-squared falls both ways (a ridge, or a
            // kink such as a width at 0, across which the central
            // difference averages the fall away): there the one-sided
            // difference towards the lower of the two points.
            const real back = static_cast<real>(double(xj) - hd);
            const double hb = double(back) - double(xj);
            if (back >= l && back <= u && hb != 0.0 && !coarse) {
                x(j) = back;
                const bool ok = eval(w.r2);
                x(j) = xj;
                if (!ok) return FITSTA.FITSTA == kFsLimit ? 1 : -1;
                const double fa = chi(w.r1), fb = chi(w.r2);
                const bool ridge = fa < f && fb < f;
                if (!ridge || fb < fa) {
                    const std::vector<real>& ra = ridge ? w.r0 : w.r1;
                    const double ha = ridge ? 0.0 : hd;
                    double s = 0.0;
                    for (std::size_t i = 0; i < std::size_t(M); ++i) {
                        col[i] = (double(ra[i]) - double(w.r2[i])) / (ha - hb);
                        s += col[i] * col[i];
                    }
                    cn[c] = std::sqrt(s);
                }
            }
            D[c] = std::max(D[c], cn[c]);
        }
        // g = J'r, A = J'J scaled by the columns' norms, over the parameters
        // not held
        std::vector<int> idx;
        for (int j = 0; j < N; ++j) {
            const std::size_t c = std::size_t(j);
            const double* col = &w.J[c * m];
            double t = 0.0;
            for (std::size_t i = 0; i < std::size_t(M); ++i) t += col[i] * double(w.r0[i]);
            g[c] = t;
            if (!(D[c] > 0.0) || !std::isfinite(t)) continue;
            if ((x(j + 1) <= lo(j + 1) && t > 0.0) || (x(j + 1) >= hi(j + 1) && t < 0.0)) continue;
            idx.push_back(j);
        }
        if (idx.empty()) return 0;
        std::size_t kk = idx.size();
        const auto normal = [&] {
            for (std::size_t a = 0; a < kk; ++a) {
                const std::size_t ca = std::size_t(idx[a]);
                for (std::size_t b = 0; b <= a; ++b) {
                    const std::size_t cb = std::size_t(idx[b]);
                    double t = 0.0;
                    for (std::size_t i = 0; i < std::size_t(M); ++i) t += w.J[ca * m + i] * w.J[cb * m + i];
                    t /= D[ca] * D[cb];
                    A[a * kk + b] = A[b * kk + a] = t;
                }
            }
        };
        normal();
        const double tol = crawl > 0.0 ? crawl
                           : fine  ? sumScatter(static_cast<real>(f), M)
                                   : std::max(kEndGain, sumScatter(static_cast<real>(f), M));
        // The step for damping MU, put into the box, at xt; its predicted
        // decrease ||r||^2 - ||r + J p||^2 (false where the factor fails).
        bool cut = false;  // the last trial's step was put into the box
        const auto trial = [&](double damp, double& pred) {
            for (std::size_t a = 0; a < kk; ++a)
                for (std::size_t b = 0; b < kk; ++b)
                    B[a * kk + b] = A[a * kk + b] + (a == b ? damp * std::max(A[a * kk + a], 1e-30) + 1e-14 : 0.0);
            // Cholesky in place (lower), then solve B ps = -g/D
            for (std::size_t j = 0; j < kk; ++j) {
                double s = B[j * kk + j];
                for (std::size_t q = 0; q < j; ++q) s -= B[j * kk + q] * B[j * kk + q];
                if (!(s > 0.0)) return false;
                B[j * kk + j] = std::sqrt(s);
                for (std::size_t i = j + 1; i < kk; ++i) {
                    double t = B[i * kk + j];
                    for (std::size_t q = 0; q < j; ++q) t -= B[i * kk + q] * B[j * kk + q];
                    B[i * kk + j] = t / B[j * kk + j];
                }
            }
            for (std::size_t a = 0; a < kk; ++a) {
                double t = -g[std::size_t(idx[a])] / D[std::size_t(idx[a])];
                for (std::size_t q = 0; q < a; ++q) t -= B[a * kk + q] * ps[q];
                ps[a] = t / B[a * kk + a];
            }
            for (std::size_t a = kk; a-- > 0;) {
                double t = ps[a];
                for (std::size_t q = a + 1; q < kk; ++q) t -= B[q * kk + a] * ps[q];
                ps[a] = t / B[a * kk + a];
            }
            for (int j = 1; j <= N; ++j) xt(j) = x(j);
            cut = false;
            for (std::size_t a = 0; a < kk; ++a) {
                const int j = idx[a] + 1;
                const double v = double(x(j)) + ps[a] / D[std::size_t(idx[a])];
                cut = cut || v < double(lo(j)) || v > double(hi(j));
                xt(j) = static_cast<real>(std::clamp(v, double(lo(j)), double(hi(j))));
            }
            // predicted decrease of the step as represented
            double lin = 0.0, quad = 0.0;
            for (std::size_t i = 0; i < std::size_t(M); ++i) {
                double jp = 0.0;
                for (std::size_t a = 0; a < kk; ++a) {
                    const std::size_t c = std::size_t(idx[a]);
                    const double d = double(xt(int(c) + 1)) - double(x(int(c) + 1));
                    if (d != 0.0) jp += w.J[c * m + i] * d;
                }
                lin += double(w.r0[i]) * jp;
                quad += jp * jp;
            }
            pred = -2.0 * lin - quad;
            return std::isfinite(pred);
        };
        double gn = 0.0;
        bool solved = trial(0.0, gn) || trial(1.0e-8, gn);
        // A parameter on a bound whose Gauss-Newton step leads out of the
        // box is held there and the step solved again without it: put into
        // the box, the step is another one than its model's, and its
        // decrease can come out negative (a width on its lower bound
        // coupled to a splitting: the clipped step promised -151480, the
        // descent stood, and chi-squared fell by 1.5 to 2.6 along the
        // splitting alone).
        while (solved && !(gn > tol) && kk > 1) {
            std::vector<int> inside;
            for (std::size_t a = 0; a < kk; ++a) {
                const int j = idx[a] + 1;
                const double v = double(x(j)) + ps[a] / D[std::size_t(idx[a])];
                if (!((x(j) <= lo(j) && v < double(lo(j))) || (x(j) >= hi(j) && v > double(hi(j)))))
                    inside.push_back(idx[a]);
            }
            if (inside.size() == kk || inside.empty()) break;
            idx.swap(inside);
            kk = idx.size();
            normal();
            solved = trial(0.0, gn) || trial(1.0e-8, gn);
        }
        // A Gauss-Newton step put into the box is another step than its
        // model's; where its point's predicted chi-squared is more than
        // twice chi-squared itself (a step far beyond the model's reach),
        // what it promises says nothing of a minimum (rand+hugehi+onb: a
        // step that left the box, put into it, promised -3.8e10 at 14323
        // where chi-squared fell by 41000 per unit along a centre, and the
        // end stood unlabelled 13300 above what a descent reaches): the
        // damped steps, shorter and in the box, judge such an end.  With
        // CUTJUDGED (the look at a narrow-valley label) they judge every
        // end whose step was put into the box and promises no more than
        // the tolerance: there a clipped step promising -4323 at 8515
        // stood the descent where its damped steps go on 64 lower.
        // Where the last accepted step gained more than the tolerance and
        // more than its model promised, chi-squared falls faster than the
        // Gauss-Newton model sees (a slope that steepens ahead: the
        // residuals' own curvature bends it down): a promise under the
        // tolerance, but above 0 and of a step inside the box, says
        // nothing of a minimum there, and the damped step is tried (the
        // descent stops where a step gains no more than the tolerance, as
        // elsewhere).  Not for a step put into the box or one whose
        // promise is not positive: such a stop leaves the end to the
        // check's other looks (going on there, a descent crossed into
        // another basin 4054 above the minimum the check reached).
        const bool outran = solved && gn > 0.0 && !cut && lastAct > tol && lastAct > lastPred;
        if (!solved || (!(gn > tol) && !outran && !(cut && (cutJudged || -gn > f)))) {
            if (promised != nullptr) *promised = solved ? gn : 0.0;
            return 0;
        }
        bool moved = false;
        // PLAINFIRST (after method -2): where the damped step promises less
        // than a hundredth of what the Gauss-Newton step promises (more than
        // kEndPromise), the Gauss-Newton step is tried first.  Along a
        // valley degenerate to 1e-4 (a doublet's line run off the data, the
        // other held on it) the damping takes the step across the valley:
        // steps promising hundredths where the Gauss-Newton step promised
        // 51, a line of ten Jacobians at their noise, and the end stood 46
        // above what a descent reaches; the step itself gained 35.
        if (plainFirst && gn > kEndPromise) {
            double pd = 0.0;
            if (trial(mu, pd) && pd < 0.01 * gn && trial(0.0, pd) && pd > 0.0 && used + 1 <= evals) {
                for (int j = 1; j <= N; ++j) std::swap(x(j), xt(j));
                const bool ok = eval(w.r1);
                if (!ok && FITSTA.FITSTA >= 2) return -1;
                if (!ok && FITSTA.FITSTA == kFsLimit) return 1;
                const double ft = ok ? chi(w.r1) : std::numeric_limits<double>::infinity();
                if (f - ft > tol) {
                    w.r0.swap(w.r1);
                    f = ft;
                    small = false;
                    continue;
                }
                for (int j = 1; j <= N; ++j) std::swap(x(j), xt(j));
            }
        }
        // Where the damped steps stall (they gain no more than the
        // tolerance, or none gains) while the Gauss-Newton step promises
        // more than kEndPromise, that step is tried at 1, 1/2, 1/4 and 1/8
        // of its length: a narrow valley that bends through the point where
        // two lines cross (their areas solved linearly, nearly dependent
        // there) turns every damped step into its walls, while its
        // Gauss-Newton step crosses the lines over (the damped steps gained
        // thousandths with the Gauss-Newton step promising 11.7; half that
        // step gains 8.7).  The first that gains more than the tolerance is
        // taken and the descent goes on; -1 where the fit stops, 1 at the
        // evaluations' end, 0 where none gains.
        const auto alongNewton = [&]() -> int {
            if (!(gn > kEndPromise)) return 0;
            double pd = 0.0;
            if (!(trial(0.0, pd) || trial(1.0e-8, pd)) || !(pd > kEndPromise)) return 0;
            Arr1<real, kMaxFree> full;
            for (int j = 1; j <= N; ++j) full(j) = xt(j);
            Arr1<real, kMaxFree> x0;
            for (int j = 1; j <= N; ++j) x0(j) = x(j);
            double t = 1.0;
            for (int k = 0; k < 4; ++k, t *= 0.5) {
                if (used + 1 > evals) return 1;
                bool same = true;
                for (int j = 1; j <= N; ++j) {
                    x(j) = static_cast<real>(double(x0(j)) + t * (double(full(j)) - double(x0(j))));
                    same = same && x(j) == x0(j);
                }
                if (same) break;
                const bool ok = eval(w.r1);
                if (!ok) {
                    for (int j = 1; j <= N; ++j) x(j) = x0(j);
                    if (FITSTA.FITSTA >= 2) return -1;
                    if (FITSTA.FITSTA == kFsLimit) return 1;
                    continue;
                }
                const double ft = chi(w.r1);
                if (f - ft > tol) {
                    w.r0.swap(w.r1);
                    f = ft;
                    return 2;
                }
            }
            for (int j = 1; j <= N; ++j) x(j) = x0(j);
            return 0;
        };
        for (int t = 0; t < 12; ++t) {
            double pred = 0.0;
            if (!trial(mu, pred) || !(pred > 0.0)) {
                mu = std::max(mu, 1.0e-6) * 4.0;
                continue;
            }
            bool same = true;
            for (int j = 1; j <= N && same; ++j) same = xt(j) == x(j);
            if (same) return 0;
            if (used + 1 > evals) return 1;
            for (int j = 1; j <= N; ++j) std::swap(x(j), xt(j));
            const bool ok = eval(w.r1);
            if (!ok) {
                if (FITSTA.FITSTA >= 2) return -1;
                if (FITSTA.FITSTA == kFsLimit) return 1;
            }
            const double ft = ok ? chi(w.r1) : std::numeric_limits<double>::infinity();
            const double act = f - ft;
            if (act > 0.0 && act >= 1.0e-4 * pred) {
                w.r0.swap(w.r1);
                f = ft;
                lastAct = act;
                lastPred = pred;
                const double ratio = act / pred;
                if (ratio > 0.75) mu = std::max(mu / 3.0, 1.0e-7);
                else if (ratio < 0.25) mu *= 2.0;
                moved = true;
                if (!(act > tol) && small) {
                    const int along = alongNewton();
                    if (along == 2) {
                        small = false;
                        moved = true;
                        break;
                    }
                    if (along != 0) return along;
                    if (damped != nullptr) *damped = mu;
                    return gn > kEndPromise ? 2 : 0;
                }
                small = !(act > tol);
                break;
            }
            for (int j = 1; j <= N; ++j) std::swap(x(j), xt(j));
            mu = std::max(mu, 1.0e-6) * 4.0;
        }
        if (!moved) {
            const int along = alongNewton();
            if (along == 2) {
                small = false;
                continue;
            }
            if (along != 0) return along;
            if (damped != nullptr) *damped = mu;
            return gn > kEndPromise ? 2 : 0;
        }
    }
    return 1;
}

// After method -2, an end about to stand unlabelled in the fit the user
// sees is looked at once more from the point the check returns
// (the method's end where the check's runs gained no more than kEndGain:
// the rules above judged the points their runs reached, and put the
// method's end back).  Three ends whose parameters all started on their
// bounds stood there 2.4 to 156 above what a descent reaches: from one the
// Gauss-Newton step gained 2.4 at once (the judging run had gone 0.006
// lower elsewhere, where no step went down); from another the steps gain
// under a hundredth each for a stretch of thirty, then tenths and units
// (a valley bending down: 5.9); from far lines the damped steps carry
// them hundreds of units on.  Not only at a misfit: two lines far off
// the data (centres at 165 and -300 on a box of two) stood at 1.46 per
// residual, 2.35 above what a descent reaches, whose first Gauss-Newton
// step gains 1.26.  The look is the finishing descent from the
// level's best point, then, where that gains no more than kEndPromise, the
// same descent with kCrawlTol for its tolerance (CRAWL); from a point more
// than kEndPromise lower it is made again, up to kLookRounds times.  Where
// it ends no more than kEndPromise below where it began, everything is put
// back as it was.  Returns -1 on a stop request (FITSTA says), 0 where
// the end stands, kLookStood where the look's lower point is the result
// and its descent stood there, kFitEndShort where its evaluations ran out
// or its rounds were spent while it still gained, kFitEndLimit where the
// limit stopped it.  EVALS: the evaluations each descent may make.
constexpr int kLookRounds = 6;
constexpr int kLookStood = 4;  // no kFitEnd... bit
constexpr double kCrawlTol = 2.0e-4;
LevelResult gLookHeld[kLevels];
int pastCutJump(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> lo,
                FView1<const real> hi, const real* scale, int evals);
int lookFromEnd(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> lo,
                FView1<const real> hi, const real* scale, int evals) {
    LevelResult& held = gLookHeld[LEVEL - 1];
    held.save(LEVEL);
    const real from = levelBest(LEVEL);
    linfitNearCut(true);
    bool going = true;  // the last round gained more than kEndPromise
    int fin = 0;
    for (int round = 0; round < kLookRounds && going; ++round) {
        const real at = levelBest(LEVEL);
        fin = finishDescent(N, M, LEVEL, F5, lo, hi, scale, evals, true, false, nullptr, false,
                            nullptr, true);
        if (fin >= 0 && fin != 1 && !(double(at) - double(levelBest(LEVEL)) > kEndPromise) &&
            FITSTA.FITSTA == kFsRunning)
            fin = finishDescent(N, M, LEVEL, F5, lo, hi, scale, evals, true, false, nullptr,
                                false, nullptr, true, kCrawlTol);
        if (fin < 0 && FITSTA.FITSTA >= 2) return -1;
        going = double(at) - double(levelBest(LEVEL)) > kEndPromise;
        if (fin == 1 || fin < 0) break;
    }
    if (!(double(from) - double(levelBest(LEVEL)) > kEndPromise)) {
        const bool nearCut = linfitNearCut(true);
        held.restore(LEVEL);
        if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
        if (nearCut && FITSTA.FITSTA == kFsRunning)
            return pastCutJump(N, M, LEVEL, F5, lo, hi, scale, evals);
        return 0;
    }
    if (FITSTA.FITSTA == kFsLimit) return kFitEndLimit;
    return fin == 1 || going ? kFitEndShort : kLookStood;
}

// Where the look from the end (lookFromEnd) stood while the area solve
// (solveLinear) dropped an eigen-direction at a point it tried: two lines
// nearly alike make the design's smallest singular value about 1e-4 of
// its largest, at the solve's cut, and a step that makes them more alike
// drops that direction.  Chi-squared jumps there (2935 to 8109 where,
// without the cut, the same point lies at 2935.16), every damped step rises
// by thousands of times what it promised, and the look stood 2382 above
// what a descent reaches.  The finishing descent is made again with the
// solve's finer cut (1e-6 on the singular values), under which chi-squared
// goes on smoothly across those points, for up to kLookRounds rounds; at
// its lowest point chi-squared is taken again with the solve as it is.
// Where that is more than kEndPromise below the end, it is the level's best
// and the look from the end judges it (once: no second pass from there);
// else everything is put back and the end stands.  Returns as lookFromEnd
// does (kLookStood where the look stands at the lower point).
// Not where a level below is free: there each evaluation is a fit of the
// inner level that starts where the last one ended, so a point the fine
// cut's descent finds lower need not be lower when evaluated again.
// Behind a free area level (three spectra, method -2) a point taken this
// way stood 21 above the end the later checks had reached and labelled,
// unlabelled where a descent still gains 23.
LevelResult gJumpHeld[kLevels];
bool gPastJump = false;  // the look from a point this check reached is running
int pastCutJump(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> lo,
                FView1<const real> hi, const real* scale, int evals) {
    if (gPastJump || N < 1 || innerFitLevel(LEVEL)) return 0;
    LevelResult& held = gJumpHeld[LEVEL - 1];
    held.save(LEVEL);
    const real from = levelBest(LEVEL);
    linfitFineCut(true);
    int fin = 0;
    for (int round = 0; round < kLookRounds; ++round) {
        const real at = levelBest(LEVEL);
        fin = finishDescent(N, M, LEVEL, F5, lo, hi, scale, evals, true, false, nullptr, false,
                            nullptr, true, kCrawlTol);
        if (fin < 0 || fin == 1 || !(double(at) - double(levelBest(LEVEL)) > kEndPromise)) break;
    }
    linfitFineCut(false);
    if (fin < 0 && FITSTA.FITSTA >= 2) return -1;
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    const bool lower = double(from) - double(levelBest(LEVEL)) > kEndPromise;
    static Arr1<real, kMaxFree> xf[kLevels];  // scratch (static for size)
    for (int i = 1; i <= N; ++i) xf[LEVEL - 1](i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    held.restore(LEVEL);
    if (!lower) return 0;
    std::vector<real> r;
    const bool ok = endResiduals(F5, M, N, FView1<real>(xf[LEVEL - 1].data(), N), r);
    if (!ok && FITSTA.FITSTA >= 2) return -1;
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    if (!ok || !(double(from) - double(levelBest(LEVEL)) > kEndPromise)) {
        held.restore(LEVEL);
        return 0;
    }
    gPastJump = true;
    const int looked = lookFromEnd(N, M, LEVEL, F5, lo, hi, scale, evals);
    gPastJump = false;
    if (looked < 0) return -1;
    return looked == 0 ? kLookStood : looked;
}

// The look along a flat, curved valley after method -2, made where the
// look from the end (lookFromEnd) stood.  In a valley that bends, flat
// along a combination of parameters (the full Hessian's flattest
// eigenvalue a tenth of what J'J says), a descent's steps from the end gain
// about 1e-5 each, under single-precision chi-squared's rounding, for
// hundreds of evaluations before chi-squared falls by units; the finishing
// descent and its crawl stand at once.  A descent started a short way
// along the full Hessian's flattest direction, on either side, finds the
// valley's fall within tens of evaluations.  The full Hessian's screen over
// every direction (saddleDescent) gives that direction; where it is
// flatter than kFlatFloor of a quadratic valley's, a run of the driver
// (method 5, EVALS evaluations each) is made from points kValleySteps
// along it both ways.  The first that ends more than kEndPromise below the
// end is the level's best; the look from the end (lookFromEnd) is then
// made from there, which says whether the fall is finished.  Returns -1 on
// a stop request, 0 where the end stands (everything put back), else
// lookFromEnd's verdict on the lower point (kLookStood: it stands there).
constexpr double kValleySteps[] = {0.5, 2.0, 8.0};
constexpr int kValleyRounds = 8;
LevelResult gValleyHeld[kLevels];
int flatValleyLook(int N, int M, int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5,
                   FView1<const real> lo, FView1<const real> hi, const real* scale,
                   FView1<real> XWORK, int evals) {
    if (N < 2 || FITSTA.FITSTA != kFsRunning) return 0;
    LevelResult& held = gValleyHeld[LEVEL - 1];
    held.save(LEVEL);
    const real from = levelBest(LEVEL);
    static Arr1<real, kMaxFree> x0[kLevels], x1[kLevels];  // scratch (static for size)
    Arr1<real, kMaxFree>& xs = x0[LEVEL - 1];
    Arr1<real, kMaxFree>& xk = x1[LEVEL - 1];
    for (int j = 1; j <= N; ++j) xs(j) = BSTVEC.PBEST(j, LEVEL, LEVEL);
    int& count = levelCount(LEVEL);
    int counted = count;
    int used = 0;
    const auto back = [&](int r) {
        count = counted + used;
        if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
        return r;
    };
    double promise = 0.0, narrowest = 1.0;
    if (!promisedDecrease(N, M, FView1<const real>(xs.data(), N), lo, hi, F5, LEVEL, promise,
                          narrowest, scale))
        return FITSTA.FITSTA >= 2 ? -1 : (held.restore(LEVEL), 0);
    std::vector<double> dir;
    for (int j = 1; j <= N; ++j) xk(j) = xs(j);
    saddleDescent(N, M, FView1<const real>(xs.data(), N), lo, hi, F5, LEVEL,
                  FView1<real>(xk.data(), N), N, misfitEnd(M, LEVEL), &dir);
    if (FITSTA.FITSTA >= 2) return -1;
    const double flat = gEnd[LEVEL - 1].flattest;
    bool lower = double(from) - double(levelBest(LEVEL)) > kEndPromise;
    if (!lower && (dir.empty() || !(flat < kFlatFloor))) {
        held.restore(LEVEL);
        return 0;
    }
    counted = count;  // the screen's evaluations counted as they were made
    const int base = MAXIT + (LEVEL == 1 ? 1 : 0) - evals;
    for (const double st : kValleySteps) {
        if (lower) break;
        for (const double sign : {1.0, -1.0}) {
            for (int j = 1; j <= N; ++j)
                xk(j) = static_cast<real>(std::clamp(double(xs(j)) + sign * st * dir[std::size_t(j - 1)],
                                                     double(lo(j)), double(hi(j))));
            count = base;
            libraryOptimize(N, 5, FView1<const real>(xk.data(), N), lo, hi, M, MAXIT, LEVEL, F1, F5,
                            XWORK, scale);
            used += count - base;
            if (FITSTA.FITSTA >= 2) return -1;
            if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
            if (double(from) - double(levelBest(LEVEL)) > kEndPromise) {
                lower = true;
                break;
            }
        }
    }
    if (!lower) {
        held.restore(LEVEL);
        // the runs left their own ends in XWORK: the end is put back there too
        for (int j = 1; j <= N; ++j) XWORK(j) = BSTVEC.PBEST(j, LEVEL, LEVEL);
        return back(0);
    }
    count = counted + used;
    const int looked = lookFromEnd(N, M, LEVEL, F5, lo, hi, scale, evals);
    if (looked < 0) return -1;
    for (int j = 1; j <= N; ++j) XWORK(j) = BSTVEC.PBEST(j, LEVEL, LEVEL);
    return back(looked == 0 ? kLookStood : looked);
}

// The look from an end of a bounded method (1, 2, 3, 5) that the check is
// about to return unlabelled in the fit the user sees: the look from the
// end (lookFromEnd), then, where that stands, the look along a flat,
// curved valley (flatValleyLook, again from each lower point it stands
// at, kValleyRounds times), both within the method's bounds, as after
// method -2.  Three quadrupole distributions on their bounds stood
// unlabelled 9.2 above what a bounded descent reaches, whose steps gain
// under a thousandth each (under single-precision chi-squared's rounding)
// for thirty steps before chi-squared falls by units; a broad doublet
// (width 104) crawled down the same way.  Returns -1 on a stop request, 0
// where the end stands (everything put back), kLookStood where a lower
// point is the result and stands there, else the label of the lower
// point (kFitEndShort where the fall goes on beyond the looks).  XWORK
// holds the result.  The looks are made only at ends that fit the data to
// within kValleyFit per residual: at a misfit the residuals' own curvature
// makes the full Hessian flatter than J'J along most directions (a doublet
// far off the data at 7.1 per residual: -0.0006 of what J'J says), and the
// valley's six runs found nothing there while they doubled the fit's time.
// Nor behind a free area level, where every evaluation is a complete inner
// fit (misfitFloorLook looks there at a misfit): the looks made the fits
// of three spectra half as slow again.
constexpr double kValleyFit = 2.0;
int boundedEndLook(int N, int M, int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5,
                   FView1<const real> lo, FView1<const real> hi, const real* scale,
                   FView1<real> XWORK, int evals) {
    if (innerFitLevel(LEVEL) || !(double(levelBest(LEVEL)) <= kValleyFit * double(std::max(M, 1))))
        return 0;
    // The looks start from the level's best point; where they find nothing
    // lower, the end the check returns is put back as it was (the valley's
    // runs leave the best point in XWORK, which is not the end where the
    // objective keeps no best point).
    static Arr1<real, kMaxFree> ends[kLevels];  // scratch (static for size)
    Arr1<real, kMaxFree>& xe = ends[LEVEL - 1];
    for (int i = 1; i <= N; ++i) xe(i) = XWORK(i);
    const auto putBack = [&] {
        for (int i = 1; i <= N; ++i) XWORK(i) = xe(i);
        return 0;
    };
    const int looked = lookFromEnd(N, M, LEVEL, F5, lo, hi, scale, evals);
    if (looked < 0) return -1;
    if (looked > 0) {
        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        return looked;
    }
    int result = 0;
    for (int round = 0; round < kValleyRounds && FITSTA.FITSTA == kFsRunning; ++round) {
        const int along = flatValleyLook(N, M, MAXIT, LEVEL, F1, F5, lo, hi, scale, XWORK, evals);
        if (along < 0) return -1;
        if (along > 0) result = along;
        if (along != kLookStood) break;
        // every round went lower: the fall goes on beyond the look
        if (round + 1 == kValleyRounds) result = kFitEndShort;
    }
    return result == 0 ? putBack() : result;
}

// An end about to be labelled NOT CONVERGED, judged from the end itself:
// a finishing descent from it converges (its last Gauss-Newton step, taken
// in double precision, promises no more than kEndGain, or chi-squared's
// rounding scatter where that is larger) having gained no more than
// kEndGain in all; the check's own estimate at the end promises no more
// than that either; and the full Hessian's screen over every direction
// (bendsDown) finds chi-squared bending down nowhere, nor flatter than J'J
// says (Levenberg-Marquardt converges on a saddle as on a minimum).  Such
// an end is at its floor.  A descent that stalls, or stops on small gains
// while its step still promises more, proves nothing: a stall's damped
// steps gain hundredths along a cliff where units lie ahead.  Returns 1
// where proven, 0 where not, -1 on a stop request; the level's best point
// is put back as it was either way.
LevelResult gFloorHeld[kLevels];
// Where the full Hessian's screen (bendsDown) finds chi-squared bending
// down or flat about an end whose finishing descent converged without
// gaining, the negative-curvature probe samples the flattest direction
// both ways (and, at a misfit, its Newton step): where it finds no point
// more than kEndGain below FROM, the bend leads nowhere within the probe's
// reach and the end is at its floor.  Its lower point, where it finds one,
// is the level's best (the proof is made again from there).
bool bendLeadsNowhere(int N, int M, int LEVEL, Adapter5 F5, const Arr1<real, kMaxFree>& xs,
                      FView1<const real> lv, FView1<const real> uv, real from) {
    if (FITSTA.FITSTA != kFsRunning) return false;
    static Arr1<real, kMaxFree> lowest[kLevels];  // scratch of one call (static for its size)
    Arr1<real, kMaxFree>& xb = lowest[LEVEL - 1];
    for (int i = 1; i <= N; ++i) xb(i) = xs(i);
    saddleDescent(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL,
                  FView1<real>(xb.data(), N), N, misfitEnd(M, LEVEL));
    return FITSTA.FITSTA == kFsRunning && !(double(from) - double(levelBest(LEVEL)) > kEndGain);
}
// A promise above the rounding scatter but no more than kEndPromise, at an
// end whose finishing descent converged without gaining, is judged by its
// step (stepDelivers, the scatter counted): where no length of it goes
// lower by more than the scatter and kEndGain, the promise is the
// difference Jacobian's rounding in a flat valley, not a way down (an end
// 0.008 above its floor in double precision promised 0.036 under a scatter
// of 0.022, its descent's own last step 0.021).  False on a stop request.
bool smallPromiseEmpty(int N, int M, int LEVEL, Adapter5 F5, const Arr1<real, kMaxFree>& xs,
                       FView1<const real> lv, FView1<const real> uv, double promise, real from) {
    if (promise > kEndPromise) return false;
    const bool down = stepDelivers(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv,
                                   promise, from, true);
    return !down && FITSTA.FITSTA == kFsRunning;
}
// An end whose finishing descent stalled (its damped steps no longer go
// down while the Gauss-Newton step still promises more) having gained no
// more than chi-squared's rounding scatter (or kEndGain where larger), is
// judged by a bounded probe around the point the stall reached: the
// Gauss-Newton step at every length stepDelivers tries, and the full
// Hessian's screen over every direction (bendsDown: second differences
// over each direction and each pair, and twice the step both ways), with
// the negative-curvature probe where that screen finds a bend, a flat
// direction or a Newton step promising more than kEndPromise.  Where
// nothing they evaluate lies more than BAR below the stall's point, the
// stall is chi-squared's rounding at its floor, not a way down that the
// descent cannot take, and that point is at its floor.  Descents that
// stall on hundredths after hundredths (a crawl along a cliff) gain more
// than the scatter in their rounds and are not judged here.  A lower
// point found is the level's best.  Not in a nested fit (every
// evaluation a fit of the inner levels).  False on a stop request.
bool stallAtFloor(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> lv,
                  FView1<const real> uv, const real* scale, double bar) {
    if (FITSTA.FITSTA != kFsRunning) return false;
    const real at = levelBest(LEVEL);
    Arr1<real, kMaxFree> xs;
    for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    double promise = 0.0, narrowest = 1.0;
    if (!promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL, promise,
                          narrowest, scale) ||
        FITSTA.FITSTA != kFsRunning)
        return false;
    const auto lower = [&] { return double(at) - double(levelBest(LEVEL)) > bar; };
    if (promise > bar)
        stepDelivers(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv, promise, at, true);
    if (FITSTA.FITSTA != kFsRunning || lower()) return false;
    if (N > 1 && bendsDown(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv, N) &&
        FITSTA.FITSTA == kFsRunning && !lower())
        bendLeadsNowhere(N, M, LEVEL, F5, xs, lv, uv, at);
    return FITSTA.FITSTA == kFsRunning && !lower();
}
// The proof from the level's best point as it stands (see floorProven):
// GAINED receives what its descent gained, FIN how the descent ended.
int floorProofAt(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> lv,
                 FView1<const real> uv, const real* scale, int evals, bool wide, double& gained,
                 int& fin, bool nested) {
    const real from = levelBest(LEVEL);
    const double bar = std::max(kEndGain, sumScatter(from, M));
    double promised = std::numeric_limits<double>::infinity(), damped = 0.0;
    fin = finishDescent(N, M, LEVEL, F5, lv, uv, scale, evals, wide, false, &damped, false,
                        &promised);
    gained = double(from) - double(levelBest(LEVEL));
    // a stop on small gains leaves the last step's promise unknown: the
    // estimate at the end (below) then judges it alone
    int proven = fin == 0 && (!(promised > bar) || (!nested && !std::isfinite(promised))) &&
                 !(gained > kEndGain) && FITSTA.FITSTA == kFsRunning;
    if (proven) {
        Arr1<real, kMaxFree> xs;
        for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        double promise = 0.0, narrowest = 1.0;
        proven = promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL,
                                  promise, narrowest, scale) &&
                 FITSTA.FITSTA == kFsRunning &&
                 (!(promise > bar) ||
                  (!nested && smallPromiseEmpty(N, M, LEVEL, F5, xs, lv, uv, promise, from)));
        if (proven && N > 1)
            proven = (!bendsDown(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv, N) ||
                      (!nested && bendLeadsNowhere(N, M, LEVEL, F5, xs, lv, uv, from))) &&
                     FITSTA.FITSTA == kFsRunning;
        gained = double(from) - double(levelBest(LEVEL));
        proven = proven && !(gained > kEndGain);
    }
    if (!proven && fin == 2 && !nested && !(gained > bar) && FITSTA.FITSTA == kFsRunning) {
        proven = stallAtFloor(N, M, LEVEL, F5, lv, uv, scale, bar);
        gained = double(from) - double(levelBest(LEVEL));
    }
    return proven;
}

// The rounds floorProven may take: where the finishing descent from the end
// goes lower by more than kEndGain (and neither fails nor runs out), the
// proof is made again from the lower point, which becomes the result where
// it holds there.  An end a hundredth or two above its floor in
// single-precision chi-squared (its rounding scatter 0.02) was labelled NOT
// CONVERGED where the descent from it gained 0.027 and stopped: it was
// short by that much only, and one more descent from there finds nothing.
constexpr int kFloorRounds = 3;
// Rounds past kFloorRounds (kFloorMoreRounds more at most), and whether the
// proof's lowest point is kept where no round proves it.  Three rounds
// whose stalls' probes and descents went 20, 31 and 41 lower (or 0.06, 3.3
// and 220) ended there unproven, and the end was put back where it
// started, labelled NOT CONVERGED, where a descent from it gains nothing:
// the program had found a point 93 (227) lower and ended above it.  Once a
// round has stepped more than kFloorRoundStep lower, the proof goes on
// from its lower points while each round gains more than kEndGain, and
// both now hold at the floor the later rounds reach.  Rounds that only
// crawl by hundredths take kFloorRounds as before: taken further, a crawl
// of 0.026, 0.011 and 0.056 was "proven" in its fifth round at a point 205
// above what a descent reaches.  Where no round proves a floor, the lowest
// point is the result (labelled as before) only where one round stepped
// more than kFloorStep lower: rounds crawling by tenths (0.08-0.17 over
// eleven rounds, a stall's probe once 0.96 lower) reach a point that a
// descent in double precision finds at its floor, while from the end they
// started it still gains 0.15; such ends are put back as before.
constexpr int kFloorMoreRounds = 8;
constexpr double kFloorRoundStep = 1.0;
constexpr double kFloorStep = 10.0;
bool floorRoundGoesOn(int round, double gained, bool moved) {
    return round < kFloorRounds ||
           (moved && round < kFloorRounds + kFloorMoreRounds && gained > kEndGain);
}
// A proof's descent that ran out of its evaluations having gone more than
// kFloorRoundStep lower goes on in the next round from where it stopped
// (its round has the room the first had): a round that fell 3940 lower and
// ran out was the last, its point judged by nothing.
bool floorRanOutGoesOn(int fin, double gained) {
    return fin == 1 && gained > kFloorRoundStep;
}
int floorProven(int N, int M, int LEVEL, Adapter5 F5, FView1<const real> lv,
                FView1<const real> uv, const real* scale, int evals, bool wide) {
    LevelResult& held = gFloorHeld[LEVEL - 1];
    held.save(LEVEL);
    const real start = levelBest(LEVEL);
    int proven = 0;
    // In a nested fit every evaluation is a fit of the inner levels: there
    // the proof is made once, from the end, with no probes.
    int inner = LEVEL + 1;
    while (inner <= kLevels && OPTVEC(inner).NFREE < 1) ++inner;
    const bool nested = inner <= kLevels;
    // each round has the room the first had (the count moves on by all
    // they used): a crawl's third round was stopped by what the first two
    // had spent, short of its stall's probe
    int& count = levelCount(LEVEL);
    const int room = count;
    int used = 0;
    double gained = 0.0;
    bool moved = false;    // a round went more than kFloorRoundStep lower
    bool stepped = false;  // a round went more than kFloorStep lower
    for (int round = 0; nested ? round < 1 : floorRoundGoesOn(round, gained, moved); ++round) {
        int fin = 0;
        if (round > 0) {
            used += count - room;
            count = room;
            if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
        }
        proven = floorProofAt(N, M, LEVEL, F5, lv, uv, scale, evals, wide, gained, fin, nested);
        moved = moved || gained > kFloorRoundStep;
        stepped = stepped || gained > kFloorStep;
        if (proven || FITSTA.FITSTA >= 2) break;
        if (floorRanOutGoesOn(fin, gained)) continue;  // (a nested proof has one round)
        if (FITSTA.FITSTA != kFsRunning || (fin != 0 && fin != 2) || !(gained > kEndGain)) break;
    }
    count += used;
    if (FITSTA.FITSTA >= 2) return -1;
    if (!proven && (nested || !stepped || !(levelBest(LEVEL) < start))) held.restore(LEVEL);
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    return proven;
}

int checkEnd(int N, int METHOD, FView1<const real> XL, FView1<const real> XU, int M, int MAXIT,
             int LEVEL, Adapter1 F1, Adapter5 F5, FView1<real> XWORK, int end) {
    static Arr1<real, kMaxFree> lo[kLevels], hi[kLevels], x0[kLevels], x1[kLevels];
    LevelResult& kept = gKept[LEVEL - 1];
    Arr1<real, kMaxFree>& l = lo[LEVEL - 1];
    Arr1<real, kMaxFree>& u = hi[LEVEL - 1];
    Arr1<real, kMaxFree>& xs = x0[LEVEL - 1];
    Arr1<real, kMaxFree>& xm = x1[LEVEL - 1];
    // Stopped by the limit, an optimizer may hold a trial or a difference
    // point: the level's best point (kept by its objective) is its result.
    if ((FITSTA.FITSTA == kFsLimit || (end & kFitEndLimit)) && levelBest(LEVEL) < 1.7e38f)
        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    // Method -2 keeps no bounds: its descent runs in a box a hundred times
    // the bounds' span (or the end point's size) on either side of the
    // bounds and the end point.  The parameters' scale (sp) stays the span
    // of the bounds widened to hold the end point: the promise's difference
    // steps taken from the wide box were a hundred times too long (in a
    // valley they promised units that were not there, on a plateau they
    // landed far lower and that point was kept with no label).
    static Arr1<real, kMaxFree> spans[kLevels];
    Arr1<real, kMaxFree>& sp = spans[LEVEL - 1];
    const auto setBox = [&] {
        for (int i = 1; i <= N; ++i) {
            const real a = std::min(XL(i), XWORK(i)), b = std::max(XU(i), XWORK(i));
            sp(i) = METHOD == -2 ? b - a : XU(i) - XL(i);
            const real wide = METHOD == -2 ? 100.0f * std::max(b - a, std::max(std::abs(XWORK(i)), gUnit[LEVEL - 1](i))) : 0.0f;
            l(i) = METHOD == -2 ? a - wide : XL(i);
            u(i) = METHOD == -2 ? b + wide : XU(i);
        }
    };
    setBox();
    for (int i = 1; i <= N; ++i) xm(i) = XWORK(i);
    const FView1<const real> lv(l.data(), N), uv(u.data(), N);
    kept.save(LEVEL);
    const real start = levelBest(LEVEL);
    real boxedAt = start;  // the level's best where the box was last set
    bool recentred = false;  // the box has been set afresh about an end on its edge
    // The promise a standing run's Gauss-Newton step must exceed for its
    // step to be tried (stepDelivers): kStuckPromise for the bounded
    // methods outside a narrow valley (NARROWEST, the smallest scaled
    // eigenvalue, at least kNarrowValley), whose step must then gain more
    // than chi-squared's rounding scatter; elsewhere kStuckPromise times
    // chi-squared per residual (NOISE) where that is above 1.  In a narrow
    // valley the probes judge such a stand: with the unscaled bar there a
    // step that went down labelled two misfits at once (valleys degenerate
    // to 1e-4 and 1e-12) whose probes had carried them thousands lower to
    // their floor, one to the reference minimum; after method -2 its
    // shelf rules judge the rest.
    const auto unscaled = [&](double narrowest) {
        return METHOD != -2 && narrowest >= kNarrowValley;
    };
    const auto stuckBar = [&](double noise, double narrowest) {
        return unscaled(narrowest) ? kStuckPromise : kStuckPromise * noise;
    };
    // The evaluations the descent may make: what the limit leaves, at least
    // endConfirm(N).  The level's count is set back so that the objective
    // stops the descent there, and moved on by what it used afterwards.
    int& count = levelCount(LEVEL);
    const int limit = MAXIT;
    const int counted = count;
    // level 1 stops above its limit, levels 2 and 3 at it
    const int left = limit - counted + (LEVEL == 1 ? 1 : 0);
    if (left <= 0) {
        // The method used its whole limit: there is no room for a descent,
        // and the end is only judged, by the Gauss-Newton step from it (its
        // promise, then the step itself).  The method's result stands.
        // Levenberg-Marquardt's last Jacobian, where it was formed at the
        // end, gives the promise its residuals there.
        DriverColumns& lm = gLmEnd[LEVEL - 1];
        lm.state = -1;
        const Lmdif1Columns& last = gLm[LEVEL - 1];
        bool inside = (METHOD == 2 || METHOD == -2) && last.x.size() == std::size_t(N) &&
                      last.r.size() == std::size_t(std::max(M, 0));
        for (int i = 1; i <= N && inside && METHOD == 2; ++i)
            inside = XWORK(i) >= XL(i) && XWORK(i) <= XU(i);
        if (inside) {
            lm.x = last.x;
            lm.r0 = last.r;
            lm.h = last.h;
            lm.cn = last.cn;
            lm.state = 1;
        }
        for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        int verdict = promiseVerdict(N, M, LEVEL, F5, lv, uv, sp.data(), true, &lm);
        if (verdict < 0) return end;
        // In a narrow valley the promise is small exactly where the
        // Gauss-Newton model fails (a curved channel whose floor is flat for
        // a stretch: two overlapping singlets at a local limit of 15
        // promised 0.18, and a run of 2 N + 4 from the end gained 0.004,
        // where a descent reaches 1.5 lower).  There the restart probe
        // judges, beyond the limit, each of its runs with kKickJudge times
        // endConfirm(N) evaluations: one that ends more than kLimitGain
        // lower says the end is not at its minimum.  The method's result
        // stands (narrowLimitJudge).
        if (verdict == 0) {
            LevelResult& held = gJudged[LEVEL - 1];
            held.save(LEVEL);
            const bool lower =
                narrowLimitJudge(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(xs.data(), N), lv,
                                 uv, sp.data(), XWORK, levelBest(LEVEL));
            const bool stop = FITSTA.FITSTA >= 2;
            noteJudgedLower(LEVEL);
            held.restore(LEVEL);
            if (stop) return end;
            if (lower) verdict = kFitEndLimit;
        }
        // A parameter out of the model's reach (farLimitLower): its probe's
        // lower point is the result.
        const bool far = verdict == 0 && farLimitLower(N, M, MAXIT, LEVEL, F5, lv, uv, sp.data(), start);
        if (FITSTA.FITSTA >= 2) return end;
        // Where nothing above found a way down, the finishing descent
        // judges the end beyond the limit, as in the limit's verdict after a
        // judging run (finishBeyondLimit; a drawn problem at a local limit
        // of 40 after method 5, a parameter on its bound, stood unlabelled
        // 4.5 above what a descent reaches; the descent reached that floor
        // when its evaluations ran out).  The method's result stands.  For
        // the fit the user sees only: the levels of a nested fit held to a
        // few evaluations end here at every evaluation of the level above.
        if (verdict == 0 && !far && userFitLevel(LEVEL)) {
            LevelResult& held = gJudged[LEVEL - 1];
            held.save(LEVEL);
            const int fin = finishBeyondLimit(N, M, MAXIT, LEVEL, F5, lv, uv, sp.data(),
                                              METHOD == -2, levelBest(LEVEL));
            noteJudgedLower(LEVEL);
            held.restore(LEVEL);
            if (fin < 0) return end;
            verdict = fin;
        }
        if (far) {
            verdict = kFitEndLimit;
            if (outermostLevel(LEVEL)) {
                const int stays =
                    farLabelStays(N, M, MAXIT, LEVEL, F5, lv, uv, sp.data(), METHOD == -2);
                if (stays < 0) return end;
                verdict = stays > 0 ? kFitEndLimit : 0;
            }
            for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        } else if (verdict != 0 || !(double(start) - double(levelBest(LEVEL)) > kEndGain)) {
            noteJudgedLower(LEVEL);
            kept.restore(LEVEL);
            for (int i = 1; i <= N; ++i) XWORK(i) = xm(i);
        } else {
            // at the minimum, and the step's point lower: it is kept
            for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        }
        if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
        return verdict;
    }
    const int budget = std::max(left, endConfirm(N));
    const int base = limit + (LEVEL == 1 ? 1 : 0) - budget;
    count = base;
    const bool own = METHOD == 5 && end == 0 && FITSTA.FITSTA == kFsRunning;
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    int result = kFitEndShort;
    bool probed = false;  // the round starts at the probe's point
    bool kicked = false;  // the restart probe has been made from this end
    int kicks = 0;        // restart probes that found a lower end
    bool shelved = false; // the descent went on from a shelf
    bool inside = false;  // the restart from inside the bounds has been made
    int stepped = 0;      // rounds set afresh from a probe's lower point
    bool wentOn = false;  // a round went on from the negative-curvature probe's point
    real probedFrom = 0.0f;
    // A judging run from which the way back (farProbe) leads lower: the
    // descent goes on from there (farRestarts times).
    int farRestarts = 0;
    bool heldTried = false;  // the bound probe has been made (once per check)
    bool unfeltLed = false;  // the rounds went on from the unfelt probe's lower point
    bool outTried = false;   // ... over parameters held whose slope leads out
    // The finishing descents made (finishDescent): not at the global level
    // of a nested fit, whose evaluations are complete fits of the local
    // level (as the saddle screen).
    int finishes = 0;
    bool finished = false;  // the finishing descent stood at a labelled end, or at a shelf's floor
    const bool finishing = !(LEVEL == 1 && innerFitLevel(LEVEL));
    // The end the descent is about to label for a probe's lower point once
    // it may not go on from there (its kEndRounds restarts spent) is that
    // point itself: the label speaks of it, not of the stand the probe
    // left.  One judging run from it tells whether it is short of its
    // minimum: where the run gains no more than kEndGain, its Gauss-Newton
    // step does not go down, none of the estimate's points lies more than
    // kEndPromise lower, and (where the valley there is narrow) the
    // negative-curvature probe finds no point more than kEndPromise lower,
    // the point is at its floor and carries no label.  Where a look finds
    // a lower point (a run that gains; else, all of them made, a step that
    // delivers or a point more than kEndPromise lower), the lowest point
    // found, now the level's best, is judged the same way, up to
    // kFloorLooks looks; still lower after them, the end is short.  After
    // the first look the step is tried where it promises more than
    // kEndPromise (not kStuckPromise times chi-squared per residual): the
    // looks' own runs stand in false convergence there, as the judging
    // runs that tie do, and a crawl whose step promised 25 at 23750 (a
    // tenth of the bar) stood 22.6 above what a descent reaches.  With the
    // looks stopped at the first lower point, a step that delivered took
    // the turn of a probe that lay 2.75 lower, and the end stood 2.7 above
    // its floor.  Each look judges the result as
    // it stands then: along a narrow valley whose runs stand in false
    // convergence the probe's steps crawl down to the floor in gains that
    // shrink (1.15, 0.93, 0.69, 0.54, 0.39, 0.26, 0.17, then 0.06), which a
    // descent from any of them barely sees: labelled after the first such
    // gain, an end 3.0 above that floor lay 0.014 above what a descent from
    // it reaches; labelled where a run from a later look's point gained
    // 0.02 to 0.10 and stopped, ends lay 0.015 to 0.045 above theirs.
    // (Labelled without
    // it, such a point after method -2, a difference point 0.13 below the
    // stand, lay 0.015 above what a descent from it reaches.)  Not where
    // the stand's valley is narrow: a run stands where it cannot follow
    // such a valley (judged so, a degenerate valley's end stood 113 above
    // what a descent reaches, unlabelled); nor after restarts from a shelf
    // that all found a lower end: a run stands on the shelf (at 1241, where
    // a descent reaches 906).  False where it is short of its minimum, or
    // where a stop request or the limit ended the run (FITSTA says); the
    // level's best point is then the run's lowest.
    const auto floorStands = [&] {
        for (int look = 1;; ++look) {
            const real at = levelBest(LEVEL);
            for (int i = 1; i <= N; ++i) xs(i) = XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
            const bool absolute = METHOD != -2 && !(LEVEL == 1 && innerFitLevel(LEVEL)) &&
                                  misfitEnd(M, LEVEL);
            const int e = libraryOptimize(N, 5, FView1<const real>(xs.data(), N), lv, uv, M, MAXIT,
                                          LEVEL, F1, F5, XWORK, sp.data(), false, absolute);
            for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
            if ((e & kFitEndLimit) || FITSTA.FITSTA != kFsRunning) return false;
            // a lower point found by this look is judged in turn
            const bool again = look < kFloorLooks;
            if (double(at) - double(levelBest(LEVEL)) > kEndGain) {
                if (again) continue;
                return false;
            }
            const real here = levelBest(LEVEL);
            for (int i = 1; i <= N; ++i) xs(i) = XWORK(i);
            double promise = 0.0, narrowest = 1.0;
            const bool ok = promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5,
                                             LEVEL, promise, narrowest, sp.data());
            if (!ok || FITSTA.FITSTA != kFsRunning) return false;
            const double noise = std::max(1.0, double(here) / double(std::max(M, 1)));
            bool lower = false;
            if (promise > (look > 1 ? kEndPromise : stuckBar(noise, narrowest)) &&
                stepDelivers(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv, promise,
                             here, unscaled(narrowest)))
                lower = true;
            if (FITSTA.FITSTA != kFsRunning) return false;
            lower = lower || double(here) - double(levelBest(LEVEL)) > kEndPromise;
            if (N > 1 && narrowest < kNarrowValley) {
                saddleDescent(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL, xs);
                if (FITSTA.FITSTA != kFsRunning) return false;
                lower = lower || double(here) - double(levelBest(LEVEL)) > kEndPromise;
            }
            if (lower) {
                if (again) continue;  // the next look from the lowest point found
                return false;
            }
            return true;
        }
    };
    // The check went on from the finishing descent's point below a label of
    // the narrow-valley rule (narrowed): the ends it judges from there are
    // carried ends (see the carried screen below).
    bool carried = false;
    // The fit the user sees, where no inner level has free variables (not
    // a level within a nested fit, nor one whose evaluations fit an area
    // level): the looks and screens below that speak of it are made there
    // only.  At a local level over a free area level they ran without end
    // from an area started 1e30 off its box after method -2 (each of their
    // evaluations a fit of the area level).
    const bool seen = outermostLevel(LEVEL) && !innerFitLevel(LEVEL);
    for (;;) {
        bool farLower = false;
        bool undelivered = false;  // labelled for a promise the runs' step did not deliver
        bool crawling = false;     // labelled for misfit judging runs still gaining
        bool slight = false;       // ... which together gained no more than kEndPromise
        bool narrowed = false;     // labelled for a probe's lower point in a narrow valley
        bool slightly = false;     // the shelf's probe found a point barely lower
        bool delivered = false;    // labelled for a judging run's step that went down slightly
        int round = 1;
        for (; round <= kEndRounds; ++round) {
            const real before = levelBest(LEVEL);
            for (int i = 1; i <= N; ++i) xs(i) = XWORK(i);
            // Method 5's own run that converged is the descent's first run.
            gCols[LEVEL - 1].state = -1;
            const int e = round == 1 && own && kicks == 0
                              ? 0
                              : libraryOptimize(N, 5, FView1<const real>(xs.data(), N), lv, uv, M,
                                                MAXIT, LEVEL, F1, F5, XWORK, sp.data(), true);
            if (FITSTA.FITSTA >= 2) {
                count = counted + (count - base);
                return end;
            }
            if (e & kFitEndLimit) {
                result = kFitEndLimit;
                break;
            }
            // the run's end: the level's best point
            for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
            // gained from the round's start, or from where the probe set out
            const double from = probed ? double(probedFrom) : double(before);
            probed = false;
            if (from - double(levelBest(LEVEL)) > kEndPromise) continue;
            // the negative-curvature probe's way led nowhere: the restart probe
            // has its turn (where it has had it, the end stands)
            const bool afterSaddle = from != double(before);
            if (afterSaddle && kicked) {
                // (after method -2, parameters run far outside their bounds
                // may still lead down back towards them: farProbe below)
                if (METHOD == -2 && FITSTA.FITSTA == kFsRunning &&
                    farProbe(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(XWORK.data(), N), XL,
                             XU, lv, uv, sp.data(), FView1<real>(xs.data(), N), levelBest(LEVEL))) {
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    if (stepped < kEndRounds) {  // its rounds afresh, as from a probe's point
                        ++stepped;
                        round = 0;
                    }
                    continue;
                }
                if (FITSTA.FITSTA >= 2) {
                    count = counted + (count - base);
                    return end;
                }
                if (FITSTA.FITSTA == kFsLimit) {
                    result = kFitEndLimit;
                    break;
                }
                result = 0;
                break;
            }
            // The run stands.  In a narrow valley chi-squared may bend down
            // along a direction the Gauss-Newton model cannot see: the probe
            // looks from the point the run started from (the method's end in
            // the first round; the run moved it no more than kEndGain).
            double promise = 0.0, narrowest = 1.0;
            bool lower = false;
            const int code = gLib[LEVEL - 1].IV(1);
            // The restart probe from the run's end: where its run ends lower
            // the descent goes on from there as from a method's end, with its
            // rounds and its restart probe afresh, kEndRounds times at most.
            const auto restartProbe = [&] {
                kicked = true;
                if (kickDescent(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(xs.data(), N), lv,
                                uv, sp.data(), XWORK, before)) {
                    lower = true;
                    round = 0;
                    kicked = ++kicks >= kEndRounds;
                } else {
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                }
            };
            bool wide = false, bends = false;
            // The saddle screen is not made at the global level of a nested fit:
            // each of its evaluations is a complete fit of the local level (five
            // more made a nested fit of model 1 1.47 times slower), and its value
            // at a point moves with where those fits start by more than the
            // screen's second differences of tenths.
            const bool screened = !(LEVEL == 1 && innerFitLevel(LEVEL));
            // At a misfit the screen and the probe take every direction, and
            // the probe samples the full Hessian's step (see kMisfit); not after
            // method -2, whose runs far outside the bounds the shelf rules judge,
            // nor at the global level of a nested fit (as the screen).
            const bool misfit = METHOD != -2 && screened && misfitEnd(M, LEVEL);
            // The local level of a nested fit, judged at the best point of the
            // level above (the fit's own result), at a misfit: outside a narrow
            // valley the screen and the probe take every direction there too.
            // Two doublets behind a global parameter stood at 30 per residual
            // with the smallest scaled Gauss-Newton eigenvalue 0.94, while
            // their full Hessian bent down along a line of two parameters (a
            // doublet's centre and splitting, its upper line held: each alone
            // raised chi-squared by tens, together they lowered it by 61);
            // the two sloppiest directions did not carry it.  In a narrow
            // valley the probe keeps its sloppy directions: taking every
            // direction there, its small gains (hundredths) kept the restart
            // probe from its turn, which carries such a level units lower, and
            // every lower point there sends the level above to judge it again.
            const bool innerMisfit = METHOD != -2 && screened && !outermostLevel(LEVEL) &&
                                     double(levelBest(LEVEL)) > kMisfit * double(std::max(M, 1));
            const int screenDirs = misfit || innerMisfit ? N : kKickDirs;
            const real stood = levelBest(LEVEL);
            // The descent from a probe's point lower than the stand goes on as
            // from a method's end, its rounds afresh (kEndRounds times at most):
            // counted as rounds, such points left a descent that fell 390 units
            // in its last round to the floor labelled NOT CONVERGED there.
            const auto freshFromProbe = [&] {
                if (stepped < kEndRounds) {
                    ++stepped;
                    round = 0;
                }
            };
            if (N > 1 && kicks == 0 && !afterSaddle && code >= 3 && code <= 6 &&
                promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL, promise,
                                 narrowest, sp.data(), &gCols[LEVEL - 1], true)) {
                const double noise =
                    std::max(1.0, double(levelBest(LEVEL)) / double(std::max(M, 1)));
                wide = narrowest >= kWideValley && promise <= kWidePromise * noise &&
                       gEnd[LEVEL - 1].unfelt.empty();
                // a saddle outside a narrow valley (bendsDown): the central
                // estimate and the negative-curvature probe have their turn
                if (wide && screened &&
                    bendsDown(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv,
                              screenDirs, METHOD != -2)) {
                    wide = false;
                    bends = true;
                }
                if (wide) FITENG.SAVED[0] += 3 * N;
            }
            // A shelf (method -2): a run stands in a valley that is not narrow
            // where its model of chi-squared failed (singular or false
            // convergence) or where a Gauss-Newton step over a standard error
            // still promises more than kEndPromise (the run's own short
            // differences see the bends of chi-squared there).  Chi-squared may
            // fall by tenths per run there and by hundreds further on (a
            // doublet's line far off the data, its width negative): the probes
            // have their turn.
            const auto lipLower = [&] {
                bendsDown(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv, kKickDirs,
                          true, true);
                return double(stood) - double(levelBest(LEVEL)) > kEndPromise;
            };
            bool shelf = false;
            const auto onShelf = [&] {
                shelf = METHOD == -2 && narrowest >= kNarrowValley && kicks == 0 &&
                        (code == 7 || code == 8 || promise > kEndPromise);
                return shelf;
            };
            const bool central =
                N > 1 && !wide &&
                promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL, promise,
                                 narrowest, sp.data(), &gCols[LEVEL - 1]);
            if (FITSTA.FITSTA >= 2) {
                count = counted + (count - base);
                return end;
            }
            if (double(stood) - double(levelBest(LEVEL)) > kEndPromise) {
                // A difference point of the estimate lies lower than where the
                // run stands: chi-squared is flat there and falls further off
                // (a doublet started on its bounds stood on a shoulder 12445
                // where a probe two steps of a standard error off lay 7.6 lower
                // and a descent reaches 757; that probe's point was the result,
                // unlabelled).  The descent goes on from the lowest point.
                for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                lower = true;
                freshFromProbe();
            } else if (central && (narrowest < kNarrowValley || kicks > 0 || onShelf() || bends ||
                                   (!afterSaddle && screened &&
                                    bendsDown(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv,
                                              uv, screenDirs, METHOD != -2)))) {
                if (!afterSaddle &&
                    saddleDescent(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL, xs,
                                  misfit || (innerMisfit && !(narrowest < kNarrowValley))
                                      ? N
                                      : kSaddleDirs,
                                  misfit || (innerMisfit && !(narrowest < kNarrowValley)))) {
                    // the next run goes on from the probe's lowest point
                    for (int i = 1; i <= N; ++i) XWORK(i) = xs(i);
                    lower = probed = true;
                    wentOn = true;
                    probedFrom = before;
                    // Off a shelf the descent goes on as from a method's end,
                    // with its rounds afresh (kEndRounds times at most, counted
                    // with the restart probe's).
                    if (shelf) {
                        round = 0;
                        kicked = ++kicks >= kEndRounds;
                        shelved = true;
                    }
                } else if (METHOD != -2 && narrowest < kNarrowValley && !afterSaddle &&
                           screened && kicks == 0 && FITSTA.FITSTA == kFsRunning && lipLower()) {
                    // beside a lip in a narrow valley (bendsDown's samples at
                    // twice the screen's step): the descent goes on from the
                    // lowest point
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    lower = true;
                    freshFromProbe();
                } else if (FITSTA.FITSTA == kFsRunning && !kicked &&
                           (kicks > 0 || gEnd[LEVEL - 1].flattest < kFlatFloor)) {
                    restartProbe();
                }
            }
            // A run that ends in false convergence stands where the driver's
            // model of chi-squared fails near the end: a crease, where
            // chi-squared rises along each parameter alone while it falls
            // steadily along a line of them.  The estimates' differences
            // straddle the crease and see a wide valley that promises nothing,
            // with a parameter on its bound held there by the slope they
            // measure (a sextet stood with its isomer shift on its upper bound:
            // the shift alone 0.0018 into the box raised chi-squared by 6.3,
            // the field alone 0.0007 lower by 3.1, both moves together lowered
            // it by 6.7, a tenth of that at every tenth of the way).  A run
            // started off the crease falls back to it further along: the
            // restart probe has its turn there (once, as in a narrow valley;
            // not after method -2, whose shelf rules judge such runs, nor at
            // the global level of a nested fit, as the saddle screen, nor at a
            // local level judged at the global level's best point: there a
            // lower point moves where the global level's next evaluations start
            // their local fits, and with it the global level's route: a fit
            // whose global check reached the reference minimum beyond its
            // limit, labelled, stood unlabelled 2154 above it when the probe
            // had moved its local level 0.017 lower).
            if (!lower && central && METHOD != -2 && screened && outermostLevel(LEVEL) &&
                code == 8 && !kicked && FITSTA.FITSTA == kFsRunning)
                restartProbe();
            if (FITSTA.FITSTA >= 2) {
                count = counted + (count - base);
                return end;
            }
            if (FITSTA.FITSTA == kFsLimit) {
                result = kFitEndLimit;
                break;
            }
            // A parameter the model does not feel at the end may lead down
            // from further off (unfeltProbe): the descent goes on from there.
            // After method -2, before the restart from inside the bounds has
            // had its turn, the joint move of the large parameters is
            // watched (gWiderWatch): where it takes the turn, the fit's
            // driver judges the end again with that move made after the
            // restart and the way back, and keeps the lower end.
            const bool watch = METHOD == -2 && !inside;
            gWiderWatch = watch;
            gLargeJoint = METHOD != -2;
            if (!lower && N > 1 &&
                unfeltProbe(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv, sp.data(),
                            before, true)) {
                for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                lower = true;
                unfeltLed = true;
            }
            gWiderWatch = false;
            gLargeJoint = false;
            // After method -2, an end outside its bounds: the restart from inside
            // them (insideRestart, once per check); where it ends lower the
            // descent goes on from there as from a method's end, its rounds and
            // probes afresh (a crawl off a shelf before it is over).  Not where
            // the run converged in a wide valley that promises little with every
            // parameter felt (the tests of the wide-valley skip): there the end
            // is a plain minimum of the unbounded fit, a width a little below
            // its bound, and the restart ran back to it (one more driver run at
            // such ends, nested fits a third slower).
            const bool plain = code >= 3 && code <= 6 && narrowest >= kWideValley &&
                               gEnd[LEVEL - 1].unfelt.empty() &&
                               promise <= kWidePromise * std::max(1.0, double(levelBest(LEVEL)) /
                                                                           double(std::max(M, 1)));
            if (!lower && METHOD == -2 && !inside && !plain && FITSTA.FITSTA == kFsRunning) {
                inside = true;
                if (insideRestart(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(xs.data(), N), XL,
                                  XU, lv, uv, sp.data(), XWORK) &&
                    FITSTA.FITSTA == kFsRunning &&
                    double(before) - double(levelBest(LEVEL)) > kEndPromise) {
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    lower = true;
                    round = 0;
                    kicks = 0;
                    kicked = shelved = false;
                }
            }
            if (FITSTA.FITSTA >= 2) {
                count = counted + (count - base);
                return end;
            }
            if (FITSTA.FITSTA == kFsLimit) {
                result = kFitEndLimit;
                break;
            }
            // After method -2, parameters run far outside their bounds may lead
            // down back towards them (farProbe): the descent goes on from there,
            // its rounds afresh.  After the restart from inside the bounds,
            // which keeps its turn (made first, the probe's lower point
            // stopped it, and a start that had fallen to the reference
            // minimum ended 18000 above it, in a far basin of the model).
            if (!lower && METHOD == -2 && FITSTA.FITSTA == kFsRunning &&
                farProbe(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(xs.data(), N), XL, XU, lv,
                         uv, sp.data(), XWORK, before)) {
                for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                lower = true;
                freshFromProbe();
            }
            // The joint move made to wait (gWiderDefer): where neither the
            // restart nor the way back led lower, it is made as it would
            // have been.
            if (watch && gWiderDefer && !lower && N > 1 && FITSTA.FITSTA == kFsRunning) {
                gWiderDefer = false;
                if (unfeltProbe(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv,
                                sp.data(), before, true) &&
                    FITSTA.FITSTA == kFsRunning) {
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    lower = true;
                }
                gWiderDefer = true;
            }
            // A Gauss-Newton step that promises units where no run keeps a
            // step: where it goes down (stepDelivers) the end is not a minimum
            // (a valley too narrow for the runs' differences) and the descent
            // goes on from the step's point, where it does not the promise
            // shows no way down and the end stands.  For the bounded methods
            // outside a narrow valley the bar is kStuckPromise at a misfit
            // too (stuckBar): scaled by chi-squared per residual (29 at a
            // sextet started on its bounds far off the data), a promise of
            // 1.3 whose step goes down left the end unlabelled 1.04 above
            // what a descent reaches, where the descent from the step's
            // point falls 14478 to the reference minimum; stepDelivers' bar
            // holds the rounding scatter of chi-squared's sum there instead.
            // In a narrow valley and after method -2 the promise is scaled
            // by chi-squared per residual where that is above 1.
            if (!lower) {
                const double noise =
                    std::max(1.0, double(levelBest(LEVEL)) / double(std::max(M, 1)));
                if (promise > stuckBar(noise, narrowest)) {
                    const bool down =
                        stepDelivers(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv,
                                     promise, before, unscaled(narrowest));
                    if (FITSTA.FITSTA >= 2) {
                        count = counted + (count - base);
                        return end;
                    }
                    if (FITSTA.FITSTA == kFsLimit) {
                        result = kFitEndShort;
                        break;
                    }
                    if (down) {
                        // the descent goes on from the step's point
                        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                        lower = true;
                    }
                    // After method -2, where the descent has gone on only by its
                    // probes (a restart found a lower end) and its runs stand in
                    // false or singular convergence, an undelivered promise shows
                    // a curved valley the runs cannot follow, not a minimum: a
                    // start outside the box ended 12.2 above its floor, the step
                    // promising 11 and going up along its line at every length.
                    // Such a label is looked at by the finishing descent
                    // (undelivered, below), whose Jacobian is taken in double
                    // precision by central differences: the runs' promise is
                    // measured by forward differences in single precision.
                    if (!down && METHOD == -2 && kicks > 0 && (code == 7 || code == 8)) {
                        result = kFitEndShort;
                        undelivered = true;
                        break;
                    }
                }
            }
            // The bound probe (a bounded method at a misfit, outermost or
            // judged at the best point of the level above).  The estimates
            // hold a parameter on its bound wherever the Gauss-Newton step of
            // the coupled set leads out of the box, also where its own slope
            // leads in; the screen and the probes then work without it.  At
            // a misfit the full Hessian may bend down along a direction that
            // moves it into the box, which the Gauss-Newton model, never
            // bending down, cannot show: two doublets behind a global
            // parameter, a width on its upper bound and a splitting on its
            // lower (its slope -3.4 leading in, the step of the other three
            // leading out by 0.009), stood unlabelled where a descent falls
            // 147 (the Hessian over the free parameters and the splitting
            // has an eigenvalue of -550, along a line that raises the
            // splitting).  Once per check, a run of the driver from the end
            // with each such parameter moved one standard error of its own
            // into the box; where one ends more than kEndPromise lower, the
            // descent goes on from there, its rounds afresh.  Within what
            // the limit leaves, like every run of the descent.
            // A run of the driver from the end with each parameter of HELD
            // moved into the box, up to the first that ends more than
            // kEndPromise lower (lower; the descent goes on from there).
            const auto probeHeld = [&](const std::vector<std::pair<int, double>>& held) {
                for (const auto& [j0, into] : held) {
                    for (int i = 1; i <= N; ++i) xs(i) = XWORK(i);
                    const int j = j0 + 1;
                    xs(j) = static_cast<real>(
                        std::clamp(double(xs(j)) + into, double(lv(j)), double(uv(j))));
                    libraryOptimize(N, 5, FView1<const real>(xs.data(), N), lv, uv, M, MAXIT,
                                    LEVEL, F1, F5, XWORK, sp.data());
                    if (FITSTA.FITSTA != kFsRunning) break;
                    if (double(before) - double(levelBest(LEVEL)) > kEndPromise) {
                        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                        lower = true;
                        freshFromProbe();
                        break;
                    }
                }
            };
            const std::vector<std::pair<int, double>> heldOut = gEnd[LEVEL - 1].heldOut;
            if (!lower && !heldTried && (misfit || innerMisfit) && N > 1 &&
                !gEnd[LEVEL - 1].heldIn.empty() && FITSTA.FITSTA == kFsRunning) {
                heldTried = true;
                const std::vector<std::pair<int, double>> held = gEnd[LEVEL - 1].heldIn;
                probeHeld(held);
                if (FITSTA.FITSTA >= 2) {
                    count = counted + (count - base);
                    return end;
                }
                if (FITSTA.FITSTA == kFsLimit) {
                    result = kFitEndLimit;
                    break;
                }
                if (!lower)
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
            }
            // At a misfit of the fit the user sees, the parameters held
            // whose own slope leads out of the box have the same probe, once
            // per check: the slope there may be slight where chi-squared
            // bends down along a line that moves the parameter into the box
            // with others.  Two doublets, one's splitting on its upper bound
            // (slope 0.75 per unit leading out), its centre and splitting
            // moved together keeping its lower line in place lowered
            // chi-squared by 0.7 a twentieth of a unit in and by 50 half a
            // unit in; the screen over the free parameters, the splitting
            // held, bent nowhere, and the end stood unlabelled 70 above what
            // a descent reaches.  Where no run ends more than kEndPromise
            // lower, the end is left as it was (the level's best and point
            // restored, and the values the inner levels start from): kept,
            // a run's point a hundredth lower sent the finishing descent
            // elsewhere, and an end that had reached the reference minimum
            // from there stood in another basin 2500 above it; with a free
            // global area behind the level, its values moved by the probe's
            // runs turned the finishing descent's first step from a way
            // down 2.6 long to a stall.
            if (!lower && !outTried && misfit && N > 1 && !heldOut.empty() &&
                FITSTA.FITSTA == kFsRunning) {
                outTried = true;
                LevelResult& was = gJudged[LEVEL - 1];
                was.save(LEVEL);
                std::vector<real> at(std::size_t(N), 0.0f);
                for (int i = 1; i <= N; ++i) at[std::size_t(i - 1)] = XWORK(i);
                // the inner levels' values, where each evaluation starts them
                std::vector<real> inner;
                for (int k = LEVEL + 1; k <= kLevels; ++k)
                    for (int i = 1; i <= OPTVEC(k).NFREE; ++i) inner.push_back(OPTVEC(k).X(i));
                probeHeld(heldOut);
                if (FITSTA.FITSTA >= 2) {
                    count = counted + (count - base);
                    return end;
                }
                if (FITSTA.FITSTA == kFsLimit) {
                    result = kFitEndLimit;
                    break;
                }
                if (!lower) {
                    was.restore(LEVEL);
                    for (int i = 1; i <= N; ++i) XWORK(i) = at[std::size_t(i - 1)];
                    std::size_t q = 0;
                    for (int k = LEVEL + 1; k <= kLevels; ++k)
                        for (int i = 1; i <= OPTVEC(k).NFREE; ++i) OPTVEC(k).X(i) = inner[q++];
                }
            }
            // Any point the probes evaluated (a difference point of the estimate
            // or of the negative-curvature probe, a restart's run) more than
            // kEndGain below where the run stood shows that the end is not at
            // its minimum: the descent goes on from the lowest (a field
            // distribution stood at 568.92, a second difference of the
            // negative-curvature probe lay 0.43 lower and was the result,
            // unlabelled, where a descent reaches 558.6).  The lowest point is
            // the level's result, so it is the one judged: a point less than
            // kEndPromise lower, left standing, was the result of a misfit
            // unjudged (two magnetic sites stood at a bend of chi-squared,
            // 12430.25; a difference point 0.043 lower was the result, on a
            // slope down 1.07 further).  So a point more than kEndGain lower
            // is gone on from; after method -2 one more than kEndPromise
            // lower, as before: its stands are judged by the shelf rules, and
            // going on from nearer points carried a fit from another basin
            // into a mirror one (a width gone negative) where its runs stood
            // 114 above what a descent reaches, unlabelled.
            const double goOn = METHOD == -2 ? kEndPromise : kEndGain;
            if (!lower && double(stood) - double(levelBest(LEVEL)) > goOn) {
                for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                lower = true;
                freshFromProbe();
            }
            if (lower) continue;  // the next run goes on from the probe's point
            result = 0;
            break;
        }
        if (round > kEndRounds) {
            // Still going on after kEndRounds runs (each gained, or a probe
            // found a lower point to go on from): one more run judges the end.
            // Where it gains no more than kEndGain the end is at its minimum (a
            // long descent whose last probe's point lies at the floor was
            // labelled NOT CONVERGED 0.01 above it), unless the Gauss-Newton
            // step from its end goes down (stepDelivers); where it gains more,
            // or the step goes down, the end is short of its minimum (a narrow
            // curved valley crawled in runs of some hundredths each, 1.4 and
            // 4.5 above its floor).
            // A judging run that gains less than kEndPromise may have reached
            // the floor (a second judging run gains no more than kEndGain) or
            // still crawl (it gains again), and one more run judges: off a
            // shelf, where the crawl gains tenths per run, an end 0.045 above
            // its floor was labelled NOT CONVERGED; after method 2, a run from
            // the negative-curvature probe's point in a valley degenerate to
            // 1e-5 gained 0.029 and its end, 0.041 above its floor, was
            // labelled (the second run gains 0.001).  One that gains more
            // than kEndPromise goes on too: the judging runs go on, up to
            // kEndRounds, until a run gains no more than kEndGain, and the end
            // is short of its minimum only where the last one still gained
            // more.  A run that gains tenths or units may be the one that
            // reaches the floor (after method -2 a judging run fell 0.26 to
            // the floor and was labelled there, where a descent from the end
            // gains 0.002; over an inner level that its limit stopped behind
            // the best point, each evaluation starts that inner level where
            // the last one ended, and a run gained 0.45 in its first judging
            // run and was labelled where the second run gains nothing and a
            // descent from the end 0.006; others fell 4661, then 9168 to the
            // floor in the second run, and were labelled there, where the
            // third gains nothing).
            // At a misfit (kMisfit; the outermost level, not after method -2,
            // nor at the global level of a nested fit) the runs' relative
            // function test is a share of chi-squared: at 15000 to 46000 a run
            // stops where its model promises tenths of a unit, so a run gains
            // hundredths to tenths at its floor and the next one as much again
            // (three misfits in other basins, method 2 and 5, labelled where a
            // descent gains 0.017 to 0.033).  There the judging runs stop where
            // the model promises less than kEndFunctionTol units (as after
            // method -2) and go on while each gains more than kEndGain and less
            // than the one before (a crawl converging to its floor), or more
            // than kEndPromise (a fall: the judging goes on from where it
            // fell), 2 kEndRounds runs at most (kEndRounds elsewhere): one that
            // stands says the end is at its minimum; one that gains no more
            // than kEndPromise but as much as the run before it, or one still
            // gaining after them, that it is short of it.  (Held to kEndRounds
            // runs, a crawl gaining 0.31, 0.14, 0.10, 0.023 was labelled where
            // the fifth run gains 0.004 and a descent 0.033; one whose runs in
            // false convergence gain 0.023, then 0.037 stood later 15.6 above
            // what a descent reaches; a run gaining 0.18, then 0.011, then 9489
            // to the reference minimum stands there.)
            const bool misfitJudge = METHOD != -2 && !(LEVEL == 1 && innerFitLevel(LEVEL)) &&
                                     misfitEnd(M, LEVEL);
            real last = levelBest(LEVEL);
            const real judged = last;  // where the judging runs start
            int e = 0;
            bool crawled = false;  // a judging run gained more than kEndPromise
            bool tied = false;     // a misfit judging run gained as much as the one before
            double before = std::numeric_limits<double>::infinity();  // the last run's gain
            for (int judging = misfitJudge ? 2 * kEndRounds : kEndRounds; judging > 0; --judging) {
                last = levelBest(LEVEL);
                for (int i = 1; i <= N; ++i) xs(i) = XWORK(i);
                e = libraryOptimize(N, 5, FView1<const real>(xs.data(), N), lv, uv, M, MAXIT, LEVEL,
                                    F1, F5, XWORK, sp.data(), false, misfitJudge);
                if (FITSTA.FITSTA >= 2) {
                    count = counted + (count - base);
                    return end;
                }
                for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                const double g = double(last) - double(levelBest(LEVEL));
                if ((e & kFitEndLimit) || FITSTA.FITSTA == kFsLimit || !(g > kEndGain)) break;
                crawled = crawled || g > kEndPromise;
                if (misfitJudge && !(g < before) && !(g > kEndPromise)) {
                    tied = !(std::max(g, before) > sumScatter(levelBest(LEVEL), M));
                    break;
                }
                before = g;
            }
            if ((e & kFitEndLimit) || FITSTA.FITSTA == kFsLimit) {
                result = kFitEndLimit;
            } else if ((misfitJudge || seen) && !tied &&
                       double(last) - double(levelBest(LEVEL)) > kEndGain) {
                // Judging runs still gaining after their count (at a misfit
                // also: gaining as much as the run before beyond the
                // scatter): the end is labelled short, and the finishing
                // descent carries it on (crawling, below).  Off a misfit
                // (after method -2 mostly) in the fit the user sees only
                // (SEEN): judging runs there gaining 3.7, 7.9, 2.0, 5.2
                // stood labelled where the finishing descent goes 55 lower
                // and on to a floor.  There the crawl's label goes only
                // where the descent goes on, never as slight: runs gaining
                // 0.018, 0.017, 0.016, 0.015 along a narrow curved valley
                // stood 0.25 above its floor, the descent standing at once.
                result = kFitEndShort;
                crawling = true;
                slight = misfitJudge && !crawled &&
                         !(double(judged) - double(levelBest(LEVEL)) > kEndPromise);
            } else if (tied || !(double(last) - double(levelBest(LEVEL)) > kEndGain)) {
                // It stands; unless its Gauss-Newton step still goes down (a
                // valley too narrow for the runs' differences).
                // At a misfit, runs whose gains no longer shrink while each is
                // within the scatter of chi-squared's single-precision sum
                // (sumScatter) are judged here too (tied), by what the model
                // promises from their end: such gains (a few steps of 0.004 at
                // 50000: runs gaining 0.012, then 0.023 to 0.035 stood where a
                // descent gains 0.004 to 0.013, and were labelled) come alike
                // from the floor and from a crawl towards it, so they tell
                // neither.  A tie is no stand, though: a way down is one the
                // model promises more than kEndPromise for (not stuckBar, the
                // bar of a run that stood)
                // and its step delivers; in a narrow valley the
                // negative-curvature probe looks too, as after a crawl, and
                // after singular or false convergence the restart probe (a
                // tie in false convergence in a valley of 0.15, judged at
                // its floor by the model, stood 7 above what a descent
                // reaches).  Gains beyond the scatter that no longer shrink
                // still label the end (0.027, then 0.059 at 18572, where a
                // descent gains 0.28 and the model promises 0.013).
                double promise = 0.0, narrowest = 1.0;
                const real here = levelBest(LEVEL);
                for (int i = 1; i <= N; ++i) xs(i) = XWORK(i);
                const bool ok = promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5,
                                                 LEVEL, promise, narrowest, sp.data());
                const double noise = std::max(1.0, double(here) / double(std::max(M, 1)));
                const bool down = ok && FITSTA.FITSTA == kFsRunning &&
                                  promise > (tied ? kEndPromise : stuckBar(noise, narrowest)) &&
                                  stepDelivers(N, M, LEVEL, F5, FView1<const real>(xs.data(), N),
                                               lv, uv, promise, here, unscaled(narrowest));
                if (FITSTA.FITSTA >= 2) {
                    count = counted + (count - base);
                    return end;
                }
                // (a difference point of the estimate more than kEndPromise below
                // it says it is not at its minimum either)
                const bool below = double(here) - double(levelBest(LEVEL)) > kEndPromise;
                if (ok && !down && !below && FITSTA.FITSTA == kFsRunning) result = 0;
                // A probe's point more than kEndPromise below where the judging
                // run stands says that stand is not the minimum.  Outside a
                // narrow valley the descent goes on from that point, its
                // rounds afresh (kEndRounds times at most; a lower point
                // still after those labels the end): labelled at once, the
                // probe's point was the result, labelled where it lay at its
                // minimum (a difference point 4.3 lower, after method -2 the
                // shelf's negative-curvature probe 0.26 lower, each within
                // 0.04 of what a descent from it reaches).  In a narrow
                // valley the end is labelled: the runs cannot follow it, and
                // a descent gone on from such points stood in false
                // convergence 105 above what a descent reaches, unlabelled.
                // In the fit the user sees (not within a nested fit) such a
                // label is looked at by the finishing descent (narrowed,
                // below): the point, the result, often lies at its floor.
                // A point less lower is the floor's own scatter: the end
                // stands there (but on a shelf, below).
                // Where the descent cannot go on from such a point after
                // kEndRounds restarts (outside a narrow valley), the point,
                // the result, is judged itself (floorStands): at its floor it
                // carries no label, and the later probes measure from the
                // value there (floor; floored: it has been judged, and a
                // point lower still labels the end where the descent may not
                // go on from it).
                real floor = here;
                bool floored = false;
                const auto judgedPoint = [&] {
                    if (floorStands()) {
                        result = 0;
                        floored = true;
                        floor = levelBest(LEVEL);
                    } else {
                        result = kFitEndShort;
                        floored = false;
                    }
                };
                const auto goesOn = [&] {
                    if (!(double(floor) - double(levelBest(LEVEL)) > kEndPromise)) return;
                    if (narrowest >= kNarrowValley && farRestarts < kEndRounds)
                        farLower = true;
                    else if (narrowest < kNarrowValley) {
                        result = kFitEndShort;
                        narrowed = seen;
                    } else {
                        judgedPoint();
                    }
                };
                if (ok && (down || below) && FITSTA.FITSTA == kFsRunning &&
                    double(here) - double(levelBest(LEVEL)) > kEndPromise) {
                    result = 0;
                    goesOn();
                } else if (ok && down && seen && FITSTA.FITSTA == kFsRunning) {
                    // A step that went down by no more than kEndPromise
                    // labels the end; the finishing descent looks at that
                    // label (delivered, below): magnetic sites after method
                    // 1, whose step promised 1.7 and went 0.011 lower, were
                    // labelled where a descent from them gains 0.011.  In
                    // the fit the user sees only (SEEN), as the narrow
                    // valley's look.
                    delivered = true;
                }
                // After method -2 a judging run that stands on a shelf (see
                // onShelf) gets the negative-curvature probe: where it finds a
                // lower point the end is not at its minimum (runs gaining units
                // each, then one standing at 1241 where a descent reaches 906).
                const int code = gLib[LEVEL - 1].IV(1);
                if (result == 0 && !farLower && METHOD == -2 && N > 1 &&
                    narrowest >= kNarrowValley &&
                    (code == 7 || code == 8 || promise > kEndPromise) &&
                    saddleDescent(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL, xs)) {
                    // (a point less lower still labels it there: a shelf's
                    // runs gaining units each stood at 1241 where a descent
                    // reaches 906)
                    if (double(floor) - double(levelBest(LEVEL)) > kEndPromise) {
                        goesOn();
                    } else if (double(floor) - double(levelBest(LEVEL)) >
                               std::max(kFloorScatter * double(floor), sumScatter(floor, M))) {
                        // (a point lower by no more than chi-squared's
                        // scatter there, kFloorScatter, or the rounding
                        // scatter of its single-precision sum, sumScatter,
                        // is the stand itself: sextet pairs were labelled
                        // for points 0.0205 lower at 13629, where that
                        // scatter is 0.022, and a descent gains 0.002; a
                        // point lower by more, but no more than kEndPromise,
                        // stands too in the fit the user sees where the
                        // finishing descent stands: slightly, below)
                        if (seen)
                            slightly = true;
                        else
                            result = kFitEndShort;
                    }
                }
                // A judging run that stands in a narrow valley after rounds set
                // afresh from probes' points, or after a judging run that
                // gained more than kEndPromise, gets the negative-curvature
                // probe too: a point more than kEndPromise lower says the end
                // is not at its minimum (a field distribution whose probes
                // found 0.7 to 109 lower in each round stood at 56776 where
                // the descent goes on to 49675; after method -2, in a
                // degenerate valley where every round went on from the
                // probe's point, a judging run fell 0.83, the next stood, and
                // the end was unlabelled 83 above what a descent reaches).
                if (result == 0 && !farLower && !floored && (stepped > 0 || crawled || tied) && N > 1 &&
                    narrowest < kNarrowValley &&
                    saddleDescent(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL, xs))
                    goesOn();
                // A judging run that converged (X-, relative-function or both
                // tests) outside a narrow valley gets the saddle screen a
                // round's standing run gets (bendsDown, over the same
                // directions; not after method -2, whose shelf rules judge
                // its stands, nor at the global level of a nested fit), and
                // where chi-squared bends down the negative-curvature probe:
                // a point more than kEndPromise lower says the end is not at
                // its minimum.  The rounds' runs had each gained (units to
                // hundreds) up to a saddle where the judging run stood, 160
                // above what a descent reaches, unlabelled: the Gauss-Newton
                // step there promised 0.26 in a valley of 0.16, while a
                // doublet's centre and splitting together bent down (the
                // screen's second difference -0.15 where the model's is
                // 0.2) and the probe's point lay 124 lower.  (A point of the
                // screen's own samples more than kEndPromise lower says so
                // too.)  Not after singular or false convergence, where the
                // driver's model failed, not the saddle: at a misfit whose
                // chi-squared has kinks (a sextet's lines on channel
                // boundaries) the screen over every direction found a point
                // 0.55 below such a stand, the judging runs from there crept
                // on by tenths each across the kinks, and the end was
                // labelled NOT CONVERGED where a descent from it gains 0.01.
                if (result == 0 && !farLower && !floored && N > 1 && METHOD != -2 &&
                    code >= 3 && code <= 6 && narrowest >= kNarrowValley &&
                    !(LEVEL == 1 && innerFitLevel(LEVEL)) && FITSTA.FITSTA == kFsRunning) {
                    if (bendsDown(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv,
                                  misfitJudge ? N : kKickDirs) &&
                        FITSTA.FITSTA == kFsRunning)
                        saddleDescent(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL,
                                      xs, misfitJudge ? N : kSaddleDirs, misfitJudge);
                    if (FITSTA.FITSTA == kFsRunning) goesOn();
                }
                // At a misfit, a judging run that stands in singular or false
                // convergence in a narrow valley gets the restart probe, as a
                // descent's run in false convergence does: its model failed
                // there, and a run that stands so tells a floor from a crawl
                // no more than one that gains (a run gaining 1.8, the next
                // 0.005 in singular convergence, in a valley degenerate to
                // 4e-6, stood 60 above what a descent reaches; a first run
                // that stood at once in false convergence, a centre 5e-6
                // inside its bound, 128 above); so does a tie in singular or
                // false convergence in any valley.  From a point more than
                // kEndPromise lower the descent goes on, its rounds afresh
                // (kEndRounds times at most; a lower point still after those
                // says the end is not at its minimum).
                if (result == 0 && !farLower && misfitJudge && N > 1 &&
                    (narrowest < kNarrowValley || tied) && (code == 7 || code == 8) &&
                    FITSTA.FITSTA == kFsRunning &&
                    kickDescent(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(xs.data(), N), lv,
                                uv, sp.data(), XWORK, here) &&
                    FITSTA.FITSTA == kFsRunning) {
                    if (farRestarts < kEndRounds)
                        farLower = true;
                    else
                        result = kFitEndShort;
                }
                // A bounded method's judging run that stands in a narrow
                // valley where the rounds went on from the unfelt probe's
                // lower point (unfeltLed) gets the restart probe too: the
                // rounds' restart probe, if made, was made at a stand that
                // point has left, and the narrow valley's own probe looks
                // only after rounds set afresh.  A width a hair off its
                // lower bound beside a line-area ratio (a box a million
                // spans wide) stood so 40 above what a descent reaches,
                // unlabelled: the unfelt probe's point lay 16 lower, the
                // next round gained 16 more, the judging run stood in a
                // valley of 0.028 where chi-squared falls by thousandths a
                // step and then by units; the restart from its end reaches
                // the floor.  From a point more than kEndPromise lower the
                // descent goes on as after a misfit's restart above.
                if (result == 0 && !farLower && unfeltLed && METHOD != -2 && N > 1 &&
                    narrowest < kNarrowValley && FITSTA.FITSTA == kFsRunning &&
                    kickDescent(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(xs.data(), N), lv,
                                uv, sp.data(), XWORK, here) &&
                    FITSTA.FITSTA == kFsRunning) {
                    if (farRestarts < kEndRounds)
                        farLower = true;
                    else
                        result = kFitEndShort;
                }
                // After method -2, a judging run that stands with parameters
                // far outside their bounds gets the probe of the way back
                // (farProbe): from a point more than kEndPromise lower the
                // descent goes on, its rounds afresh (kEndRounds times at
                // most; a point lower still after those says the end is not
                // at its minimum).  Labelled at once, a run from the way
                // back that fell 1000 units to the reference minimum was
                // NOT CONVERGED there.  After a judging run that gained more
                // than kEndPromise (a crawl) such a point labels the end: a
                // descent gone on from it stood 3.7 above what a descent
                // reaches, unlabelled.
                if (result == 0 && !farLower && METHOD == -2 && FITSTA.FITSTA == kFsRunning &&
                    farProbe(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(xs.data(), N), XL, XU,
                             lv, uv, sp.data(), XWORK, floor)) {
                    if (farRestarts < kEndRounds && !crawled)
                        farLower = true;
                    else if (floored || crawled)
                        result = kFitEndShort;
                    else
                        judgedPoint();
                }
                // After method -2, a judging run that stands in a narrow
                // valley where the rounds went on from the negative-curvature
                // probe's point (and the way back found nothing) gets that
                // probe again: the runs stand in false convergence along a
                // degenerate valley whose way down the probe's steps follow
                // (three singlets, two of them far off the data: the probe's
                // point lay 11 lower, the next round gained 0.002, and the end
                // stood 33 above what a descent reaches, unlabelled).  Made
                // before the way back, it took that probe's turn, and ends it
                // had carried thousands lower (one to the reference minimum)
                // stayed behind, labelled.  A point more than kEndPromise
                // lower, the result, is judged itself (floorStands): labelled
                // at once, such points at their floor carried the label (0.048
                // above what a descent from them reaches).
                if (result == 0 && !farLower && !floored && METHOD == -2 && wentOn &&
                    !(stepped > 0 || crawled) && N > 1 && narrowest < kNarrowValley &&
                    FITSTA.FITSTA == kFsRunning) {
                    for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    if (saddleDescent(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL,
                                      xs) &&
                        FITSTA.FITSTA == kFsRunning &&
                        double(floor) - double(levelBest(LEVEL)) > kEndPromise)
                        judgedPoint();
                }
                // A judging run that stands where the model does not feel a
                // parameter (the estimate's unfelt ones) gets the unfelt
                // probe, which the rounds make only where no other probe
                // found a lower point: rounds that each went on from a
                // probe's point left a field distribution's width at 1e-5,
                // where the model does not depend on it, 124 above what a
                // descent reaches (widened to 0.008 it gains 9.4).  From a
                // point more than kEndPromise lower the descent goes on, its
                // rounds afresh (kEndRounds times at most; a lower point
                // still after those says the end is not at its minimum).
                if (result == 0 && !farLower && !floored && ok && N > 1 &&
                    !gEnd[LEVEL - 1].unfelt.empty() && FITSTA.FITSTA == kFsRunning) {
                    for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    if (unfeltProbe(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv,
                                    sp.data(), floor, true) &&
                        FITSTA.FITSTA == kFsRunning) {
                        if (farRestarts < kEndRounds)
                            farLower = true;
                        else
                            result = kFitEndShort;
                    }
                }
                if (FITSTA.FITSTA >= 2) {
                    count = counted + (count - base);
                    return end;
                }
                if (FITSTA.FITSTA == kFsLimit) result = kFitEndLimit;
                for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
            }
        }
        // After method -2, an end on the edge of the descent's box (a hundred
        // times the bounds' span, or the end's size, about the method's end)
        // stands there only because the box stops it: the parameter runs on
        // out (two line-area ratios run thousands out together, chi-squared
        // falling towards its limit as they go; the box about the end the
        // check leaves reaches a hundred times further, and units lower).
        // The box is set afresh about that end, as about a method's end, and
        // the descent goes on, its rounds afresh (kEndRounds times at most).
        // Where the descent gained more than kEndPromise since the box was
        // last set and still stands on its edge after those, the end is
        // short of its minimum; where it gained no more, its parameters
        // drift without lowering chi-squared and the end stands.  An end
        // the check labels short after the box was set afresh is looked at
        // by the finishing descent (the relook below): a crawl of probes
        // off the edge labelled at its floor (a descent from it gains
        // 0.03) stands there unlabelled, and where the descent goes on the
        // check goes on with it (ends labelled 1700 above what a descent
        // reaches were carried to their floor).
        if (result == 0 && !farLower && METHOD == -2 && FITSTA.FITSTA == kFsRunning) {
            bool edge = false;
            for (int i = 1; i <= N && !edge; ++i) {
                const real v = BSTVEC.PBEST(i, LEVEL, LEVEL);
                const double reach = kBoxEdge * (double(u(i)) - double(l(i)));
                edge = u(i) > l(i) && (double(v) <= double(l(i)) + reach || double(v) >= double(u(i)) - reach);
            }
            if (edge && double(boxedAt) - double(levelBest(LEVEL)) > kEndPromise) {
                if (farRestarts < kEndRounds) {
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    setBox();
                    boxedAt = levelBest(LEVEL);
                    recentred = true;
                    farLower = true;
                } else {
                    // (the box is set afresh about it all the same: the
                    // finishing descent that looks at the label below, run in
                    // the box that stopped the end, stood on its edge and
                    // cleared it, 22.8 above what a descent reaches as the
                    // ratios run on out together)
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    setBox();
                    boxedAt = levelBest(LEVEL);
                    recentred = true;
                    result = kFitEndShort;
                }
            }
        }
        if (!farLower) {
            // The end is about to stand: the finishing descent (finishDescent)
            // runs from it.  Where it reaches a point more than kEndPromise
            // lower, the check goes on from there as from a method's end
            // (kEndRounds times at most); where its evaluations ran out while
            // it still gained, the end is short of its minimum.  An end the
            // check reached from the finishing descent's point and labels
            // short is looked at by it too: where it stands there (stops
            // gaining within kEndPromise), the end is at its minimum (after
            // method -2, a shelf's rules labelled such an end, 340 below the
            // method's, where a descent from it gains 0.018).  Not where it
            // stalled while its step still promised units (2): a line brought
            // back from far out, labelled short, was unlabelled there 16.4
            // above what a descent from it reaches.
            // After restarts from a shelf that all found a lower end (the
            // shelf's rule below labels such an end: still crawling), an end
            // the finishing descent stands or stalls at (not one where its
            // evaluations ran out) gets one more restart probe
            // (kickDescent, from the estimate at the end): where it finds a
            // point more than kEndPromise lower the crawl goes on and the
            // label stays (the shelf at 1239.7: 0.21 lower, a descent
            // reaching 906); where it does not, the crawl has reached its
            // floor and the end carries no label (a triplet and a swapped
            // doublet, each labelled where a descent gains 0.009 and 0.002).
            // An end labelled after method -2 for a Gauss-Newton promise its
            // step did not deliver, where the runs went on by restart
            // probes (undelivered), is looked at so too.  Its Jacobian, in
            // double precision by central differences, promises as much as
            // the runs' there (2 to 180), so a stall alone tells nothing;
            // where it stalls only once its damping passed kStallDamping
            // (gradient steps a thousandth of the Gauss-Newton step and
            // shorter all rose, or gained less than the tolerance), that
            // promise is chi-squared's kinks and rounding, not a way down,
            // and the end is at its minimum (swapped doublets and a
            // triplet, labelled where a descent from them gains 0.001 to
            // 0.019).  Stalled at less damping, the label stays: a step
            // that gains at moderate length shows a slope the steps
            // cannot follow (the curved valley the label speaks of).
            // An end labelled for judging runs that still gain (crawling;
            // at a misfit, or after their count in the fit the user sees)
            // is looked at by the finishing descent too, as a crawl to be
            // carried on, not judged: the runs stand in false convergence
            // at each step of chi-squared's single-precision
            // sum and gain tenths per run, while the descent, its Jacobian
            // and step in double precision, goes on by units to hundreds
            // (a sextet pair at 46190, runs gaining 0.26 to 0.37 each, went
            // on 39 lower; a doublet of sites, runs gaining 0.082 and 0.086,
            // 1.1 lower), where the labelled end lay within 0.02 of what a
            // descent in the reference model reaches: its steps do not
            // follow the program's chi-squared there.  From a point more
            // than kEndPromise lower the check goes on as from the
            // descent's point.  Where the descent stands, the end is at its
            // minimum only if the judging runs gained no more than
            // kEndPromise in all (slight: three sites whose runs gained
            // 0.025, then 0.059, labelled where a descent gains 0.0006);
            // after a run that fell more, the label stays: the descent
            // stood at once at a triplet whose runs fell 1.6, then gained
            // 0.07 and 0.09, 21700 above what a descent reaches.  Where it
            // stalls, the label stays.  So too where the check went on
            // from an earlier finishing descent's point: the crawl's label
            // goes only as slight, whatever came before (a triplet carried
            // 182 lower, its runs there gaining more than kEndPromise, stood
            // unlabelled where the descent stood at once, 32450 above what
            // a descent reaches).
            // An end labelled for a judging run's Gauss-Newton step that
            // went down by no more than kEndPromise (delivered) is looked at
            // by the finishing descent too: where it stalls past
            // kStallDamping the end is at its minimum (magnetic sites, 0.034
            // lower, at a damping of 16777).  A stand does not say so: in a
            // narrow curved valley the descent stood at once 4.4 above the
            // valley's floor, where the step had gone 0.057 lower.
            // An end labelled for a probe's point more than kEndPromise
            // below a judging run's stand in a narrow valley (narrowed; the
            // fit the user sees only) is looked at by the finishing descent
            // too: the label spoke of the stand, while the result is the
            // probe's point, which lay within 0.008 to 0.045 of what a
            // descent from it reaches (magnetic sites, far lines, field
            // distributions, three sites with centres a million spans
            // wide).  From a point more than kEndPromise lower the check
            // goes on from there (a far line went on 1500 lower).  A stall
            // once its damping passed kStallDamping removes the label (as
            // for an undelivered promise: at these points the descent's
            // steps were damped to 11200 and 16800 before they stopped
            // gaining); a stall at less damping keeps it, and so does a
            // stand.  The descent is made so that the damped steps judge
            // wherever its Gauss-Newton step was put into the box
            // (cutJudged): the clipped step's promise (-590 to -12711 at
            // these points) had stood the descent before any damped step
            // was tried, one end 64 above where they go on to.  A stand
            // within kEndPromise does not tell the floor from a stop short
            // of it (a sextet and doublet over a huge box stood there 4.4
            // above what a descent reaches), so it keeps the label, though
            // at some such ends the label is 0.01 to 0.02 above the
            // floor.  Within a nested fit the look is
            // not made: made at every level, it kept a nested fit of three
            // levels running for minutes where it takes seconds.
            const bool relooked =
                result == kFitEndShort &&
                (finishes > 0 || recentred || undelivered || crawling || delivered);
            const bool relook = relooked || (result == kFitEndShort && narrowed);
            const bool clears =
                crawling ? slight : (finishes > 0 || recentred || undelivered || delivered);
            // A shelf's stand whose negative-curvature probe found a point
            // lower by no more than kEndPromise (slightly) stands only where the
            // finishing descent stands there too; where that descent is not
            // made (its turns spent), it is labelled short.
            if (result == 0 && slightly && (!finishing || finishes > kEndRounds))
                result = kFitEndShort;
            if ((result != 0 && !relook) || !finishing || finishes > kEndRounds ||
                FITSTA.FITSTA != kFsRunning)
                break;
            const real at = levelBest(LEVEL);
            // A narrow valley's label the look below does not remove leaves
            // the end where the label was given (gNarrowHeld).
            const bool narrowLook = narrowed && !relooked;
            if (narrowLook) gNarrowHeld[LEVEL - 1].save(LEVEL);
            double damped = 0.0, promised = 0.0;
            int fin = finishDescent(N, M, LEVEL, F5, lv, uv, sp.data(),
                                    std::max(budget - (count - base), 4 * (2 * N + 1)), METHOD == -2,
                                    false, &damped, false, &promised, narrowLook);
            // An end about to stand unlabelled where the descent stalls while
            // its step promises more than kEndPromise: the descent is made
            // again with secant columns (kCoarseStep).  Where that gains more
            // than kEndPromise the check goes on from its point as above (a
            // sextet on channel boundaries at 40977, where a descent reaches
            // 495, was carried there); where it stalls too, the end stands as
            // before.  Bounded methods only: after method -2 the secants cut
            // short the Gauss-Newton steps that carry a line off the data
            // along a degenerate valley (a doublet's line stood at 50 mm/s,
            // 4.2 above what a descent reaches, where the plain descent went
            // on to 58, 0.4 above).
            if (fin == 2 && result == 0 && METHOD != -2 && FITSTA.FITSTA == kFsRunning) {
                fin = finishDescent(N, M, LEVEL, F5, lv, uv, sp.data(),
                                    std::max(budget - (count - base), 4 * (2 * N + 1)), false, true);
            }
            // An end about to stand where the finishing descent's last
            // Gauss-Newton step promised less than its tolerance (kEndGain)
            // but more than chi-squared's rounding scatter: the descent
            // goes on with the scatter for its tolerance (FINE).  Along a
            // valley that bends down further on, the steps gain under a
            // hundredth each for a stretch and then more and more (two
            // widths shrinking towards 0 after method -2: 0.0075, 0.005,
            // 0.005, 0.006, 0.007, 0.010, 0.014, then tenths; the end stood
            // 2.3 above what a descent reaches).  Where it ends more than
            // kEndPromise lower the check goes on from there, as from the
            // finishing descent's point; elsewhere the stand is put back as
            // it was.  Only for the fit the user sees, and only where the
            // promise lay above the scatter: at most kFineIters Jacobians.
            if (fin == 0 && result == 0 && FITSTA.FITSTA == kFsRunning &&
                promised > sumScatter(levelBest(LEVEL), M) && userFitLevel(LEVEL) &&
                !(double(at) - double(levelBest(LEVEL)) > kEndPromise)) {
                LevelResult& held = gFineHeld[LEVEL - 1];
                held.save(LEVEL);
                finishDescent(N, M, LEVEL, F5, lv, uv, sp.data(),
                              std::max(budget - (count - base), 4 * (2 * N + 1)), METHOD == -2, false,
                              nullptr, true);
                if (FITSTA.FITSTA <= kFsLimit &&
                    !(double(at) - double(levelBest(LEVEL)) > kEndPromise)) {
                    noteJudgedLower(LEVEL);
                    held.restore(LEVEL);
                    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
                }
            }
            if (FITSTA.FITSTA >= 2) {
                count = counted + (count - base);
                return end;
            }
            if (FITSTA.FITSTA == kFsLimit) {
                result = kFitEndLimit;
                break;
            }
            if (!(double(at) - double(levelBest(LEVEL)) > kEndPromise)) {
                const bool stalled = fin == 2 && damped >= kStallDamping;
                // (where it stalls while its damping is below kStallDamping,
                // a slope its steps cannot follow, or its evaluations run out,
                // such a stand is short of its minimum; a stall past that
                // damping is chi-squared's kinks and rounding, as below)
                if (result == 0 && slightly && fin != 0 && !stalled) result = kFitEndShort;
                if ((relooked && clears &&
                     ((fin == 0 && !delivered) || ((undelivered || delivered) && stalled))) ||
                    (relook && (narrowed || carried) && stalled)) {
                    result = 0;
                    finished = true;
                } else if (narrowLook) {
                    // The label stays: the look's few steps down (short of
                    // kEndPromise) are undone, for the label speaks of the
                    // probe's point (far lines after method -2 were left
                    // labelled 0.04 above the floor a descent reaches, where
                    // the probe's point lay 0.14 above it).
                    gNarrowHeld[LEVEL - 1].restore(LEVEL);
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                } else if (result == 0 && fin != 1 && shelved && kicks >= kEndRounds && N > 1) {
                    const real here = levelBest(LEVEL);
                    for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    double promise = 0.0, narrowest = 1.0;
                    const bool ok = promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5,
                                                     LEVEL, promise, narrowest, sp.data());
                    if (ok && FITSTA.FITSTA == kFsRunning)
                        kickDescent(N, M, MAXIT, LEVEL, F1, F5, FView1<const real>(xs.data(), N), lv,
                                    uv, sp.data(), XWORK, here);
                    if (FITSTA.FITSTA >= 2) {
                        count = counted + (count - base);
                        return end;
                    }
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    if (FITSTA.FITSTA == kFsLimit) {
                        result = kFitEndLimit;
                        break;
                    }
                    finished = ok && !(double(here) - double(levelBest(LEVEL)) > kEndPromise);
                }
                // What follows a screen of an end about to stand at HERE:
                // the fit stops (stop), the limit or the finishing descents'
                // spent turns end the check (leave), a point the screen
                // found more than kEndPromise lower is gone on from as from
                // the finishing descent's point, the end short until judged
                // (goOn), or the end stands.
                enum class AfterScreen { stands, stop, leave, goOn };
                // After a screen's or a descent's evaluations: true, with
                // OUT, where a stop request or the limit ends the check; the
                // work point is back at the level's best either way.
                const auto settled = [&](AfterScreen& out) {
                    if (FITSTA.FITSTA >= 2) {
                        count = counted + (count - base);
                        out = AfterScreen::stop;
                        return true;
                    }
                    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    if (FITSTA.FITSTA == kFsLimit) {
                        result = kFitEndLimit;
                        out = AfterScreen::leave;
                        return true;
                    }
                    return false;
                };
                const auto afterScreen = [&](real here) {
                    AfterScreen out = AfterScreen::stands;
                    if (settled(out)) return out;
                    if (!(double(here) - double(levelBest(LEVEL)) > kEndPromise))
                        return AfterScreen::stands;
                    result = kFitEndShort;
                    if (finishes++ == kEndRounds) {
                        // The finishing turns are spent: one more finishing
                        // descent judges the screen's point, as the last turn
                        // below judges a carried one (two sextets after
                        // method -2, the screen's point 0.15 lower, were
                        // labelled there where a descent from it gains
                        // 0.039).
                        const real from = levelBest(LEVEL);
                        const int last = finishDescent(
                            N, M, LEVEL, F5, lv, uv, sp.data(),
                            std::max(budget - (count - base), 4 * (2 * N + 1)), METHOD == -2);
                        if (settled(out)) return out;
                        if (last != 1 && !(double(from) - double(levelBest(LEVEL)) > kEndPromise)) {
                            result = 0;
                            finished = true;
                        }
                        return AfterScreen::leave;
                    }
                    probed = kicked = shelved = false;
                    kicks = stepped = 0;
                    return AfterScreen::goOn;
                };
                // Two screens of an end about to stand, alike but for the
                // unfelt probe the first makes before the Hessian's screen.
                // (After the bounded methods the misfit screen is made where
                // the finishing descent stalls below kStallDamping, a slope
                // its steps cannot follow: a distribution's width at 0.007,
                // which the model does not feel below 0.03, stood after
                // method 2 unlabelled 30 above what a descent reaches, moved
                // to 0.09 with a line width on its bound.  Only for the fit
                // the user sees.)
                const bool stallScreen = METHOD != -2 && fin == 2 && !stalled && seen;
                const bool misfitScreen =
                    result == 0 && (fin == 0 || fin == 2) && (METHOD == -2 || stallScreen) && N > 1 &&
                    !(shelved && kicks >= kEndRounds) && !(LEVEL == 1 && innerFitLevel(LEVEL)) &&
                    misfitEnd(M, LEVEL);
                const bool saddleScreen =
                    !misfitScreen && result == 0 && fin == 0 && N > 1 && userFitLevel(LEVEL) &&
                    !(shelved && kicks >= kEndRounds) &&
                    double(at) > double(levelBest(LEVEL));
                if (misfitScreen || saddleScreen) {
                    // Misfit screen: after method -2, a misfit's end about
                    // to stand where the finishing descent stands or stalls
                    // (after its
                    // relook too) gets the unfelt probe over the parameters
                    // the model does not feel there (a distribution's width
                    // at 0, below the grid's step, where the rounds made no
                    // such probe: moved below 0 it gains units, and a
                    // descent 1880 lower), then the full Hessian's screen
                    // over every direction (bendsDown) and, where it bends
                    // down or is flatter than J'J says, the
                    // negative-curvature probe (saddleDescent): at a misfit
                    // the residuals' own curvature weighs in chi-squared's
                    // and J'J hides the way down (a saddle whose
                    // Gauss-Newton step promised 0.0009, a descent reaching
                    // 8.3 lower; a slope of 4.7 per unit along a line the
                    // step priced at 0.06, 3 lower).  A point more than
                    // kEndPromise lower: the check goes on from it as from
                    // the finishing descent's point.
                    //
                    // Saddle screen: the finishing descent's point, about
                    // to stand, is one no screen has looked at: the descent
                    // moved the end
                    // off the judging run's stand, and Levenberg-Marquardt
                    // converges on a saddle as on a minimum (a width and a
                    // splitting whose Hessian there has a negative
                    // eigenvalue, the descent's gradient zero, a descent
                    // reaching 1.1 and 1.9 lower).  The full Hessian's
                    // screen over every direction (bendsDown) and, where it
                    // bends down, the negative-curvature probe
                    // (saddleDescent): a point more than kEndPromise lower
                    // and the check goes on from it, as from the finishing
                    // descent's point.  Only for the fit the user sees (not
                    // within a nested fit).
                    const real here = levelBest(LEVEL);
                    for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    double promise = 0.0, narrowest = 1.0;
                    if (promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL,
                                         promise, narrowest, sp.data()) &&
                        FITSTA.FITSTA == kFsRunning &&
                        (!misfitScreen ||
                         (!unfeltProbe(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv,
                                       sp.data(), here, true) &&
                          FITSTA.FITSTA == kFsRunning)) &&
                        bendsDown(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv, N) &&
                        FITSTA.FITSTA == kFsRunning)
                        saddleDescent(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL, xs, N,
                                      true);
                    // The saddle screen's lowest point, where it lies below
                    // the end yet not kEndPromise below it, is the end now
                    // and no run has judged it: the samples along the
                    // negative curvature go a few steps of the model's unit,
                    // and a descent from their lowest point goes on down the
                    // curved way off the saddle (three overlapping doublets
                    // after method -2, a sample 0.06 lower where a descent
                    // from it reaches 4.6 lower; a sextet pair after method
                    // 3, 0.07 and 1.0; far lines after method 2, 0.02 and
                    // 4.7).  The finishing descent is made from that point;
                    // where the two together gain more than kEndPromise the
                    // check goes on from its point, as above.  Not after the
                    // misfit screen: there the descent from its point sent a
                    // sextet with a doublet on (sexdbl+onb 31314) to an end
                    // 192 above what a descent from it reaches.
                    if (saddleScreen && FITSTA.FITSTA == kFsRunning &&
                        double(levelBest(LEVEL)) < double(here) &&
                        !(double(here) - double(levelBest(LEVEL)) > kEndPromise)) {
                        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                        finishDescent(N, M, LEVEL, F5, lv, uv, sp.data(),
                                      std::max(budget - (count - base), 4 * (2 * N + 1)),
                                      METHOD == -2);
                    }
                    const AfterScreen next = afterScreen(here);
                    if (next == AfterScreen::stop) return end;
                    if (next == AfterScreen::leave) break;
                    if (next == AfterScreen::goOn) continue;
                }
                // Carried screen: a carried end about to stand unlabelled
                // gets the Gauss-Newton step from its point, its promise
                // held to kEndPromise, not to the misfit's noise-scaled bar
                // the rounds use (stuckBar): where the step delivers more
                // than kEndPromise the check goes on from its point, as from
                // the finishing descent's.  A sextet pair carried from
                // 44022 to 38401 stood there unlabelled, its step promising
                // 2.4 under a bar of 75 and delivering 6.7, where a descent
                // reaches 38391; the carried ends at their floor promised up
                // to 36 and delivered nothing.
                if (result == 0 && carried && N > 1 && FITSTA.FITSTA == kFsRunning) {
                    const real here = levelBest(LEVEL);
                    for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                    double promise = 0.0, narrowest = 1.0;
                    if (promisedDecrease(N, M, FView1<const real>(xs.data(), N), lv, uv, F5, LEVEL,
                                         promise, narrowest, sp.data()) &&
                        FITSTA.FITSTA == kFsRunning && promise > kEndPromise)
                        stepDelivers(N, M, LEVEL, F5, FView1<const real>(xs.data(), N), lv, uv,
                                     promise, here, unscaled(narrowest));
                    const AfterScreen next = afterScreen(here);
                    if (next == AfterScreen::stop) return end;
                    if (next == AfterScreen::leave) break;
                    if (next == AfterScreen::goOn) continue;
                }
                break;
            }
            if (fin == 2) fin = 0;  // it gained more than kEndPromise: the check goes on
            // Below a narrow-valley label the descent's point is the result
            // wherever it went: one whose iterations ran out while it gained
            // is gone on from too (labelled at once, two such ends lay
            // within 0.003 and 0.04 of what a descent from them reaches).
            if (fin == 1 && narrowed) fin = 0;
            if (narrowed && fin == 0) carried = true;
            for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
            if (fin != 0) {
                result = kFitEndShort;
                break;
            }
            // The finishing descents' turns are spent while the last one
            // still gained more than kEndPromise: one more finishing descent
            // judges its point.  Where it gains more than kEndPromise too, or
            // its evaluations run out while it gains, the end is short of its
            // minimum (a sextet doublet crawling down by tenths per run at
            // 46569, its fifth finishing descent 0.16 lower, stood
            // unlabelled where a descent from it gains 56).  Where it stands
            // or stalls, the end is judged as any end the descent does not
            // go on from: it carries no label.  A label the rounds gave
            // spoke of a point this carry left behind, not of this one,
            // which no run has judged (swapped doublets after method -2,
            // labelled for runs still gaining at 19127, carried 1205 lower
            // by the finishing descent, were labelled there where the last
            // descent gains 0.014 and a descent from the end 0.008).
            if (finishes++ == kEndRounds) {
                const real from = levelBest(LEVEL);
                const int last = finishDescent(N, M, LEVEL, F5, lv, uv, sp.data(),
                                               std::max(budget - (count - base), 4 * (2 * N + 1)),
                                               METHOD == -2);
                if (FITSTA.FITSTA >= 2) {
                    count = counted + (count - base);
                    return end;
                }
                for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                if (FITSTA.FITSTA == kFsLimit) {
                    result = kFitEndLimit;
                    break;
                }
                if (last == 1 || double(from) - double(levelBest(LEVEL)) > kEndPromise) {
                    result = kFitEndShort;
                } else {
                    result = 0;
                    finished = true;
                }
                break;
            }
            result = kFitEndShort;
            probed = kicked = shelved = false;
            kicks = stepped = 0;
            continue;
        }
        ++farRestarts;
        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        result = kFitEndShort;
        probed = kicked = shelved = false;
        kicks = stepped = 0;
    }
    // Off a shelf, a descent whose restarts all found a lower end is still
    // crawling down (chi-squared falling by tenths per run where hundreds
    // lie ahead): it is not at its minimum.
    if (result == 0 && shelved && kicks >= kEndRounds && !finished) result = kFitEndShort;
    const int used = count - base;
    count = counted + used;
    const double gain = double(start) - double(levelBest(LEVEL));
    // The descent went beyond the limit only where it was given more room
    // than the limit left (budget above left).  With the limit's whole room
    // it ran within the limit, even where what met the limit (a driver's
    // run, the saddle screen's pair, a central Jacobian, the
    // negative-curvature probe's differences) finished its evaluations past
    // it: the lowest point evaluated is then the result, as at any limit
    // that stops the descent (taken for a descent beyond the limit, a fit
    // whose descent had reached its minimum 2.7 below the method's end, the
    // screen's second evaluation one past the limit, kept the method's end
    // labelled LIMIT REACHED).
    if (used > left && budget > left) {
        // The descent went beyond the limit: it only judges the method's
        // end.  Where it gained more than kLimitGain that end was not at its
        // minimum.  Where it gained less and stands, the end was at its
        // minimum; where the limit stopped it there, the Gauss-Newton
        // promise from its end judges (a narrow valley is crawled along in
        // steps of tenths while units lie ahead).
        if (gain > kLimitGain) {
            result = kFitEndLimit;
        } else if (result == kFitEndLimit) {
            result = promiseVerdict(N, M, LEVEL, F5, lv, uv, sp.data());
            if (result < 0) return end;
            // Where the promise finds the run's end at its minimum, it is
            // judged beyond the limit as after a judging run the limit
            // stopped within it (judgeLimitEnd): the restart probe in a
            // narrow valley, then the finishing descent from the lowest
            // point that probe reached (finishBeyondLimit).  At a local limit
            // of 40, method -2 one evaluation short of it, the judging run
            // of endConfirm(N) evaluations ran out having gained nothing, its
            // promise was small, and the end stood unlabelled 2.8 above what
            // a descent reaches.  For the fit the user sees only.
            if (result == 0 && seen) {
                LevelResult& held = gJudged[LEVEL - 1];
                held.save(LEVEL);
                const real from = levelBest(LEVEL);
                for (int i = 1; i <= N; ++i) xs(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
                int fin = narrowLimitJudge(N, M, MAXIT, LEVEL, F1, F5,
                                           FView1<const real>(xs.data(), N), lv, uv, sp.data(),
                                           XWORK, from)
                              ? kFitEndLimit
                              : 0;
                if (FITSTA.FITSTA >= 2) fin = -1;
                if (fin == 0)
                    fin = finishBeyondLimit(N, M, MAXIT, LEVEL, F5, lv, uv, sp.data(),
                                            METHOD == -2, from);
                noteJudgedLower(LEVEL);
                held.restore(LEVEL);
                if (fin < 0) return end;
                result = fin;
            }
        } else {
            result = 0;
        }
        // A label from the descent's lower point (not from the promise):
        // looked at from the end (limitLabelStays).
        bool dropped = false;
        if (result == kFitEndLimit && gain > kLimitGain) {
            const int stays =
                limitLabelStays(N, M, MAXIT, LEVEL, F5, lv, uv, sp.data(), METHOD == -2, kept);
            if (stays < 0) return end;
            result = stays > 0 ? kFitEndLimit : 0;
            dropped = result == 0;
        }
        // A parameter out of the model's reach, which the descent's few
        // evaluations leave there (farLimitLower): its probe's lower point
        // is the result.
        const bool far = result == 0 && farLimitLower(N, M, MAXIT, LEVEL, F5, lv, uv, sp.data(),
                                                      levelBest(LEVEL));
        if (FITSTA.FITSTA >= 2) return end;
        // The method's result stands, or where the descent gained more than
        // kEndGain and its end is at the minimum, the descent's point.
        if (far) {
            // labelled only where the descent from its point still gains
            const int stays =
                farLabelStays(N, M, MAXIT, LEVEL, F5, lv, uv, sp.data(), METHOD == -2);
            if (stays < 0) return end;
            result = stays > 0 ? kFitEndLimit : 0;
            for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        } else if (result != 0 || dropped || !(gain > kEndGain)) {
            noteJudgedLower(LEVEL);
            kept.restore(LEVEL);
            for (int i = 1; i <= N; ++i) XWORK(i) = xm(i);
        } else {
            for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        }
    } else if (result == kFitEndLimit) {
        // Stopped by the limit within it: its lowest point is the result,
        // judged beyond the limit (judgeLimitEnd).
        result = judgeLimitEnd(N, M, MAXIT, LEVEL, F1, F5, lv, uv, sp.data(), XWORK, METHOD == -2);
        if (result < 0) return end;
        if (result == 0 && !(gain > kEndGain)) {
            noteJudgedLower(LEVEL);
            kept.restore(LEVEL);
            for (int i = 1; i <= N; ++i) XWORK(i) = xm(i);
        }
    } else if (result == 0 && !(gain > kEndGain)) {
        // At the method's end: its result stands.
        noteJudgedLower(LEVEL);
        kept.restore(LEVEL);
        for (int i = 1; i <= N; ++i) XWORK(i) = xm(i);
    } else if (levelBest(LEVEL) < 1.7e38f) {
        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    }
    if (result == 0 && METHOD != -2 && finishing && userFitLevel(LEVEL) &&
        FITSTA.FITSTA == kFsRunning) {
        const int looked = boundedEndLook(N, M, MAXIT, LEVEL, F1, F5, lv, uv, sp.data(), XWORK,
                                          std::max(limit + (LEVEL == 1 ? 1 : 0) - count,
                                                   4 * (2 * N + 1)));
        if (looked < 0) return end;
        if (looked > 0) result = looked == kLookStood ? 0 : looked;
    }
    if (result == 0 && METHOD == -2 && finishing && userFitLevel(LEVEL) &&
        FITSTA.FITSTA == kFsRunning) {
        const int looked = lookFromEnd(N, M, LEVEL, F5, lv, uv, sp.data(),
                                       std::max(limit + (LEVEL == 1 ? 1 : 0) - count, 4 * (2 * N + 1)));
        if (looked < 0) return end;
        if (looked > 0) {
            for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
            result = looked == kLookStood ? 0 : looked;
        }
        // where the look stood: the look along a flat, curved valley
        // (again from each lower point where it stood there, kValleyRounds
        // times)
        for (int round = 0; looked == 0 && round < kValleyRounds && FITSTA.FITSTA == kFsRunning;
             ++round) {
            const int along = flatValleyLook(N, M, MAXIT, LEVEL, F1, F5, lv, uv, sp.data(), XWORK,
                                             std::max(limit + (LEVEL == 1 ? 1 : 0) - count,
                                                      4 * (2 * N + 1)));
            if (along < 0) return end;
            if (along > 0) result = along == kLookStood ? 0 : along;
            if (along != kLookStood) break;
            // every round went lower: the fall goes on beyond the look
            if (round + 1 == kValleyRounds) result = kFitEndShort;
        }
    }
    if (FITSTA.FITSTA == kFsLimit) FITSTA.FITSTA = kFsRunning;
    if (result == kFitEndShort && finishing && userFitLevel(LEVEL) && levelBest(LEVEL) < 1.7e38f) {
        // An end about to be labelled NOT CONVERGED by any rule above is
        // judged from itself (floorProven): where a finishing descent from
        // it converges without gaining and chi-squared bends down nowhere
        // about it, it is at its floor and carries no label (a drawn
        // problem over a wide box after method 3, its judging runs at a
        // misfit still gaining hundredths each, was labelled where the
        // descent from it converged at once, its step promising 0.018
        // under a rounding scatter of 0.027, and a descent gains 0.016).
        // For the fit the user sees only.  The descent is given its room
        // beyond the limit; the count moves on by what it used.
        const int evals = 4 * (2 * N + 1) * 4;
        const int before = count;
        count = std::min(count, limit + (LEVEL == 1 ? 1 : 0) - evals);
        const int from = count;
        const int proven = floorProven(N, M, LEVEL, F5, lv, uv, sp.data(), evals, METHOD == -2);
        count = before + (count - from);
        if (proven < 0) return end;
        if (proven > 0) result = 0;
        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    }
    return result;
}

// Judges the inner optimisation behind the best point of LEVEL, whose own
// end check found its minimum (or whose method ended at one): one more
// evaluation of LEVEL at its best point, the inner levels started from
// their values there, in which the next inner level with free variables is
// judged by its end check as the fit's own result is.
// Returns how the inner optimisation of that evaluation ended (kFitEnd...
// bits); the inner end kept at the best point where the evaluation cannot
// be made.  A lower value found there becomes the level's best point, as
// every evaluation's does.
int innerEndAtBest(int N, int LEVEL, int M, Adapter5 F5) {
    int c = LEVEL + 1;
    while (c <= kLevels && OPTVEC(c).NFREE < 1) ++c;
    const int kept = FITENG.INNERATBEST[LEVEL - 1];
    if (c > kLevels || F5 == nullptr || N > kMaxFree || M > kMaxPts ||
        !(levelBest(LEVEL) < 1.7e38f))
        return kept;
    static Arr1<real, kMaxFree> x[kLevels];
    static Arr1<real, kMaxPts> r[kLevels];  // scratch of one call (static for its size)
    Arr1<real, kMaxFree>& xb = x[LEVEL - 1];
    for (int i = 1; i <= N; ++i) xb(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    // The inner levels start from their values behind the best point, so
    // the judged run ends no higher than the result it judges.
    for (int k = LEVEL + 1; k <= kLevels; ++k)
        for (int i = 1; i <= OPTVEC(k).NFREE; ++i) OPTVEC(k).X(i) = BSTVEC.PBEST(i, k, LEVEL);
    const int status = FITSTA.FITSTA;
    FITSTA.FITSTA = kFsRunning;  // the level's limit does not stop the inner level here
    FITENG.JUDGED[c - 1] = true;
    int nf = 1;
    F5(M, N, FView1<real>(xb.data(), N), nf, FView1<real>(r[LEVEL - 1].data(), M), FView1<int4>(),
       FView1<real>(), nullptr);
    FITENG.JUDGED[c - 1] = false;
    if (FITSTA.FITSTA >= 2) return kept;
    FITSTA.FITSTA = status;
    // LEVELEND[LEVEL] is the next level's: with no free variables there it
    // carries the end of the level below it.
    return FITENG.LEVELEND[LEVEL];
}

// The label of a level whose end check found its minimum: the inner level
// behind its best point is judged there (innerEndAtBest; nothing is
// evaluated where no inner level has free variables).  Where that run lowers the
// level's best by more than simplexRestartGain, the inner level was short
// of its minimum there and the level's own minimum may have moved with it:
// the level's end check is made again from the new best point (END takes
// its verdict) and the inner level judged again, kJudgeRounds times at
// most.  Returns the inner end that labels the level: 0 once the inner
// level is at its minimum behind a level at its own.  A free area level
// held to 10 evaluations crawls down so over the rounds (7.3, 5.3, 3.3, 1.3
// lower each time behind a fit of two spectra): with four rounds the last
// lower point was taken and not judged again, and its LIMIT REACHED stood
// 0.001-0.05 above what a descent reaches; a round that lowers nothing
// ends the judging, so the further rounds cost only where they gain.
constexpr int kJudgeRounds = 12;
int judgeInner(int N, int METHOD, FView1<const real> XL, FView1<const real> XU, int M, int MAXIT,
               int LEVEL, Adapter1 F1, Adapter5 F5, FView1<real> XWORK, int& end) {
    int inner = FITENG.INNERATBEST[LEVEL - 1];
    for (int round = 1; round <= kJudgeRounds; ++round) {
        const real before = levelBest(LEVEL);
        inner = innerEndAtBest(N, LEVEL, M, F5);
        const real now = levelBest(LEVEL);
        if (FITSTA.FITSTA >= 2 || !(before - now > simplexRestartGain(now)) ||
            round == kJudgeRounds)
            break;
        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
        end = checkEnd(N, METHOD, XL, XU, M, MAXIT, LEVEL, F1, F5, XWORK, 0);
        if (end != 0 || FITSTA.FITSTA >= 2) return FITENG.INNERATBEST[LEVEL - 1];
    }
    return inner;
}

// The lowest point an inner level's looks evaluated at the judged best
// point of the level above (noteJudgedLower), where the level's end check
// labelled it short at a limit and that point lies more than kLimitGain
// below the result the check kept: it becomes the level's result, label
// and all.
void takeJudgedLower(int N, int LEVEL, int end, FView1<real> XWORK) {
    const bool take = gJudgedInner[LEVEL - 1] && gHasJudgedLower[LEVEL - 1] &&
                      (end & kFitEndLimit) && FITSTA.FITSTA < 2 &&
                      double(levelBest(LEVEL)) - double(gJudgedLower[LEVEL - 1].best) > kLimitGain;
    gJudgedInner[LEVEL - 1] = false;
    gHasJudgedLower[LEVEL - 1] = false;
    if (!take) return;
    gJudgedLower[LEVEL - 1].restore(LEVEL);
    for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
}

// The chi-squared of each level's best point (caloptNoteBest): the level's
// best value is the one its method saw, weighted by the penalty where the
// point was moved into its bounds.
real gBestChi2[kLevels] = {};

// The look from an unlabelled end of a bounded method at a misfit of the
// fit the user sees: the finishing descent beyond the limit from the end,
// in up to kFloorBatches batches (batchBeyondLimit).  The end check's runs
// and probes stand there while such a descent still goes down: three
// spectra whose lines lay a million mm/s off the data, every box a million
// spans wide, stood unlabelled 4132 to 42970 above what a plain bounded
// descent reaches (a tied width 111.9 it takes to 2.8); the batches gained
// nothing for four batches, then 85, or crawled by tens to hundreds a
// batch.  Where the look goes more than kLimitGain lower the end was not
// at its minimum and is labelled short (kFitEndShort), the method's end
// put back as the result: the batches' lowest point may lie at its floor
// with the batch still stalled there (a sextet on boxes a million wide,
// labelled there, lay 0.0008 above what a descent reaches), while the end
// lies more than kLimitGain above a point a descent from it reached.
// Otherwise the method's end is put back and stands.  The first
// kFloorBatches batches start every evaluation's inner fits alike
// (gSameInnerStart): in a valley narrow across two parameters moved
// together, the inner fits' scatter stalled every batch 8 above the floor
// a descent follows.  The kFloorBatches after them start each inner fit
// where the last one ended: lines a million off the data came down only
// that way, the inner fit held to its limit going on from one evaluation
// to the next.  Returns the end's label (RESULT where the look is not
// made), -1 on a stop request.
constexpr int kFloorBatches = 8;
LevelResult gFloorLook[kLevels];
int misfitFloorLook(int N, int METHOD, FView1<const real> XL, FView1<const real> XU, int M,
                    int MAXIT, int LEVEL, Adapter5 F5, int result) {
    if (METHOD == -2 || result != 0 || FITSTA.FITSTA != kFsRunning || N < 1 || N > kMaxFree ||
        !userFitLevel(LEVEL) || !innerFitLevel(LEVEL) || !misfitEnd(M, LEVEL) ||
        !(levelBest(LEVEL) < 1.7e38f))
        return result;
    static Arr1<real, kMaxFree> span;
    for (int i = 1; i <= N; ++i) span(i) = XU(i) - XL(i);
    LevelResult& at = gFloorLook[LEVEL - 1];
    at.save(LEVEL);
    const real from = levelBest(LEVEL);
    for (int batch = 1; batch <= 2 * kFloorBatches; ++batch) {
        gSameInnerStart[LEVEL - 1] = batch <= kFloorBatches;
        batchBeyondLimit(N, M, MAXIT, LEVEL, F5, XL, XU, span.data(), false);
        gSameInnerStart[LEVEL - 1] = false;
        if (FITSTA.FITSTA >= 2) return -1;
        // (A batch that found no lower point does not leave the next the
        // same start: the inner level's fits start from where the last one
        // ended.)
        if (double(from) - double(levelBest(LEVEL)) > kLimitGain) break;
    }
    const bool lower = double(from) - double(levelBest(LEVEL)) > kLimitGain;
    at.restore(LEVEL);
    return lower ? kFitEndShort : result;
}


// The end check of a method's end (checkEnd).  After method -2, for the
// fit the user sees, the joint move of the large parameters and the
// restart from inside the bounds each lead a judging run's stand down to a
// point from which the descent goes on, and which of them takes the turn
// decides the basin the fit ends in: the joint move first left a sextet
// pair 11650 above where the restart first leads (24858 above the
// reference minimum), and a distribution of sites labelled 56 above the
// floor the restart leads to, while elsewhere the restart first ended
// 23670 higher, or 11 above the reference minimum the joint move first
// reached.  Where the joint move took the turn, the check is made again
// from the method's end with the joint move after the restart and the way
// back (gWiderDefer), and the lower of the two ends is the result (the
// first unless the second lies more than kEndPromise lower), its label
// with it; the evaluations of both are counted.
int caloptCheckedEnd(int N, int METHOD, FView1<const real> XL, FView1<const real> XU, int M,
                     int MAXIT, int LEVEL, Adapter1 F1, Adapter5 F5, FView1<real> XWORK, int end) {
    const bool both = METHOD == -2 && userFitLevel(LEVEL) &&
                      N <= kMaxFree;
    if (!both) {
        const int e = checkEnd(N, METHOD, XL, XU, M, MAXIT, LEVEL, F1, F5, XWORK, end);
        const int looked = misfitFloorLook(N, METHOD, XL, XU, M, MAXIT, LEVEL, F5, e);
        return looked < 0 ? e : looked;
    }
    static LevelResult entry, first;
    static EndCheckWork work;
    static Arr1<real, kMaxFree> x0, x1;
    entry.save(LEVEL);
    work = gEnd[LEVEL - 1];
    for (int i = 1; i <= N; ++i) x0(i) = XWORK(i);
    const real chi0 = gBestChi2[LEVEL - 1];
    const int status = FITSTA.FITSTA;
    int& count = levelCount(LEVEL);
    const int count0 = count;
    gWiderTook = false;
    const int endA = checkEnd(N, METHOD, XL, XU, M, MAXIT, LEVEL, F1, F5, XWORK, end);
    if (!gWiderTook || FITSTA.FITSTA >= 2) return endA;
    first.save(LEVEL);
    for (int i = 1; i <= N; ++i) x1(i) = XWORK(i);
    const real chiA = gBestChi2[LEVEL - 1];
    const int usedA = count - count0;
    const int statusA = FITSTA.FITSTA;
    entry.restore(LEVEL);
    gEnd[LEVEL - 1] = work;
    for (int i = 1; i <= N; ++i) XWORK(i) = x0(i);
    gBestChi2[LEVEL - 1] = chi0;
    FITSTA.FITSTA = status;
    count = count0;
    gWiderDefer = true;
    const int endB = checkEnd(N, METHOD, XL, XU, M, MAXIT, LEVEL, F1, F5, XWORK, end);
    gWiderDefer = false;
    count += usedA;
    if (FITSTA.FITSTA >= 2) return endB;
    if (double(first.best) - double(levelBest(LEVEL)) > kEndPromise) return endB;
    first.restore(LEVEL);
    for (int i = 1; i <= N; ++i) XWORK(i) = x1(i);
    gBestChi2[LEVEL - 1] = chiA;
    FITSTA.FITSTA = statusA;
    return endA;
}

// The level's end-check state starts empty with each optimisation of the
// level: the last estimate (its parameters, eigen-directions, step, unfelt
// parameters and flattest curvature), the drivers' recorded Jacobians.
// Each is meant to be read only after this optimisation made it; where a
// path reads one it has not made, it reads the empty state, not another
// fit's.  (With one free parameter after method -2 the descent's rounds
// make no estimate, and whether the restart from inside the bounds was
// made hung on the unfelt parameters the fit before had left: the same fit
// used 19 or 32 evaluations.)
void resetEndState(int level) {
    EndCheckWork& w = gEnd[level - 1];
    w.n = 0;
    w.idx.clear();
    w.sc.clear();
    w.lam.clear();
    w.V.clear();
    w.dx.clear();
    w.flattest = 0.0;
    w.unfelt.clear();
    w.heldIn.clear();
    w.heldOut.clear();
    for (DriverColumns* c : {&gCols[level - 1], &gLmEnd[level - 1]}) {
        c->on = false;
        c->state = -1;
        c->last = 0;
        c->x.clear();
        c->r0.clear();
        c->cn.clear();
        c->h.clear();
        c->J.clear();
    }
    Lmdif1Columns& lm = gLm[level - 1];
    lm.x.clear();
    lm.r.clear();
    lm.h.clear();
    lm.cn.clear();
}

void resetLevel(int level) {
    constexpr real kStart = 1.7014030e38f;
    if (level >= 1 && level <= kLevels) gBestChi2[level - 1] = kStart;
    if (level >= 1 && level <= kLevels) resetEndState(level);
    if (level >= 1 && level < kLevels) gMemo[level - 1].clear();
    if (level == 1) {
        PARWRK.BSTGL = kStart;
        PARWRK.NEVGL = 0;
    } else if (level == 2) {
        PARWRK.BSTLC = kStart;
        PARWRK.NEVLC = 0;
    } else {
        PARWRK.BSTGA = kStart;
        PARWRK.NEVGA = 0;
    }
}
}  // namespace

int caloptLevelEnd(int level) {
    return level >= 1 && level <= kLevels ? FITENG.LEVELEND[level - 1] : 0;
}
void caloptNoteBest(int level, real chi2) {
    if (level == 1 || level == 2) FITENG.INNERATBEST[level - 1] = FITENG.LEVELEND[level];
    if (level >= 1 && level <= kLevels) gBestChi2[level - 1] = chi2;
}

int caloptNestedShortcuts(bool on) {
    gShortcuts = on;
    for (EvalMemo& m : gMemo) m.clear();
    const int uses = gShortcutUses;
    gShortcutUses = 0;
    return uses;
}

bool fitInterruptRequested() { return FITSTA.FITSTA > 0; }

void CALGL1(FView1<real> X, int N, FView1<const real> XU, FView1<const real> XL, real& F) {
    adapter1<1>(X, N, XU, XL, F);
}
void CALGL2(int M, int N, real* X, real* FVEC, int& IFLAG) { adapter2<1>(M, N, X, FVEC, IFLAG); }
void CALGL3(int N, FView1<real> X, int& NF, real& F, FView1<int4> UI, FView1<real> UR, void* UF) {
    adapter3<1>(N, X, NF, F, UI, UR, UF);
}
void CALGL5(int N, int P, FView1<real> X, int& NF, FView1<real> R, FView1<int4> UI, FView1<real> UR,
            void* UF) {
    adapter5<1>(N, P, X, NF, R, UI, UR, UF);
}
void CALLC1(FView1<real> X, int N, FView1<const real> XU, FView1<const real> XL, real& F) {
    adapter1<2>(X, N, XU, XL, F);
}
void CALLC2(int M, int N, real* X, real* FVEC, int& IFLAG) { adapter2<2>(M, N, X, FVEC, IFLAG); }
void CALLC3(int N, FView1<real> X, int& NF, real& F, FView1<int4> UI, FView1<real> UR, void* UF) {
    adapter3<2>(N, X, NF, F, UI, UR, UF);
}
void CALLC5(int N, int P, FView1<real> X, int& NF, FView1<real> R, FView1<int4> UI, FView1<real> UR,
            void* UF) {
    adapter5<2>(N, P, X, NF, R, UI, UR, UF);
}
void CALGA1(FView1<real> X, int N, FView1<const real> XU, FView1<const real> XL, real& F) {
    adapter1<3>(X, N, XU, XL, F);
}
void CALGA2(int M, int N, real* X, real* FVEC, int& IFLAG) { adapter2<3>(M, N, X, FVEC, IFLAG); }
void CALGA3(int N, FView1<real> X, int& NF, real& F, FView1<int4> UI, FView1<real> UR, void* UF) {
    adapter3<3>(N, X, NF, F, UI, UR, UF);
}
void CALGA5(int N, int P, FView1<real> X, int& NF, FView1<real> R, FView1<int4> UI, FView1<real> UR,
            void* UF) {
    adapter5<3>(N, P, X, NF, R, UI, UR, UF);
}

void CALFUN(FitObjective FUNC, int N, FView1<const real> X, FView1<const real> XL,
            FView1<const real> XU, int PEN, int GRAD, int M, real& F, FView1<real> G,
            FView1<real> FVEC, int& IERR) {
    IERR = 0;
    if (FITENG.FUNDEPTH >= kLevels || N > kMaxFree) {
        ERRMSG("Too many nested optimizations!  Aborting.");
        FITSTA.FITSTA = kFsError;
        IERR = St::kFitError;
        F = kRealMax;
        return;
    }
    (void)GRAD;  // no caller asks for difference gradients: G is left as it is
    (void)G;
    CalfunWork& w = gFun[FITENG.FUNDEPTH];
    const int np = 1;
    for (int i = 1; i <= N; ++i) w.XP(i, 1) = X(i);
    for (int p = 1; p <= np; ++p) {
        FView1<real> pt(w.XP.col(p), N);
        bool inside = true;
        if (PEN != 0) TESTIN(N, cv(pt), XU, XL, inside);
        if (inside || PEN == 0) {
            w.W(p) = 1.0f;
        } else if (PEN < 0) {
            F = 1.0e10f;
            return;
        } else {
            real sum = 0.0f;
            FORCIN(N, pt, XU, XL, PEN, sum);
            w.W(p) = 1.0f + sum;
        }
    }
    // A level whose evaluations run an inner level's fit, in the verdict
    // at its limit: a point the verdict already evaluated is taken from
    // the memo (EvalMemo).
    const int ml = FUNC == CALGL && (OPTVEC(2).NFREE > 0 || OPTVEC(3).NFREE > 0) ? 1
                   : FUNC == CALLC && OPTVEC(3).NFREE > 0                        ? 2
                                                                                 : 0;
    const bool judging = FITENG.JUDGED[0] || FITENG.JUDGED[1] || FITENG.JUDGED[2];
    EvalMemo* memo = ml > 0 && gShortcuts && !judging && M >= 0 && M <= kMaxPts &&
                             gMemo[ml - 1].look
                         ? &gMemo[ml - 1]
                         : nullptr;
    if (memo != nullptr)
        for (const EvalMemo::Entry& k : memo->e) {
            if (k.m != M || k.x.size() != std::size_t(N) || k.w != w.W(1)) continue;
            bool same = true;
            for (int i = 1; i <= N && same; ++i) same = k.x[std::size_t(i - 1)] == w.XP(i, 1);
            if (!same) continue;
            for (int i = 1; i <= M; ++i) FVEC(i) = k.fvec[std::size_t(i - 1)];
            F = k.f;
            ++gShortcutUses;
            return;
        }
    ++FITENG.FUNDEPTH;
    FUNC(N, kMaxFree, np, FView2<real>(w.XP.data(), kMaxFree, np), M,
         FView1<const real>(w.W.data(), np), FView1<real>(w.FV.data(), np), FVEC, IERR);
    --FITENG.FUNDEPTH;
    F = std::isfinite(w.FV(1)) ? w.FV(1) : kRealMax;
    if (memo != nullptr && IERR == 0 && FITSTA.FITSTA < 2) {
        EvalMemo::Entry& k = memo->e[memo->next];
        memo->next = (memo->next + 1) % kMemo;
        k.x.assign(&w.XP(1, 1), &w.XP(1, 1) + N);
        k.fvec.assign(FVEC.data(), FVEC.data() + M);
        k.w = w.W(1);
        k.f = F;
        k.m = M;
    }
}

void CALOPT(int N, FView1<const real> XIN, FView1<const real> XL, FView1<const real> XU, int M,
            int MAXIT, int LEVEL, int METHOD, Adapter1 F1, Adapter2 F2, Adapter3, Adapter4,
            Adapter5 F5, FView1<real> XWORK, real& F, FView1<real> FVEC, int& IERR) {
    F = 1.0e38f;
    IERR = 0;
    if (LEVEL < 1 || LEVEL > kLevels) {
        ERRMSG("Bad level argument to CALOPT!");
        IERR = St::kInvalidArg;
        FITSTA.FITSTA = kFsError;
        return;
    }
    // The start X: a bounded method starts inside its box (a value outside
    // its bounds is put on the nearer one, as each method would put its first
    // point), method -2, which keeps no bounds, where the value was.
    static Arr1<real, kMaxFree> starts[kLevels];
    Arr1<real, kMaxFree>& xs = starts[LEVEL - 1];
    for (int i = 1; i <= std::clamp(N, 0, kMaxFree); ++i)
        xs(i) = METHOD == -2         ? XIN(i)
                : !(XIN(i) >= XL(i)) ? XL(i)
                : !(XIN(i) <= XU(i)) ? XU(i)
                                     : XIN(i);
    const FView1<const real> X(xs.data(), std::clamp(N, 0, kMaxFree));
    resetLevel(LEVEL);
    unitClass(LEVEL, std::clamp(N, 0, kMaxFree), FView1<real>(gUnit[LEVEL - 1]));
    // The fit's own result: the outermost level with free variables, or an
    // inner level judged at the best point of the level above.
    const bool judged = outermostLevel(LEVEL) || FITENG.JUDGED[LEVEL - 1];
    FITENG.JUDGED[LEVEL - 1] = false;
    CaloptWork& w = gOpt[LEVEL - 1];
    FITENG.LEVELEND[LEVEL - 1] = 0;
    if (LEVEL <= 2) FITENG.INNERATBEST[LEVEL - 1] = 0;
    int end = 0;
    if (N < 1) {
        F1(XWORK, N, XU, XL, F);
    } else if (MAXIT <= 0 && (METHOD == 1 || METHOD == 2 || METHOD == -2 || METHOD == 3 ||
                              METHOD == 5)) {
        // A limit of 0 or below allows no step: the start point is the
        // result, evaluated as it is (the objective's bound wall would turn
        // method -2's start outside the bounds away unevaluated).
        for (int i = 1; i <= N; ++i) XWORK(i) = X(i);
        if (F5 != nullptr && M >= 1) {
            int nf = 1;
            F5(M, N, XWORK, nf, FVEC, FView1<int4>(), FView1<real>(), nullptr);
        } else {
            F1(XWORK, N, XU, XL, F);
        }
        end = kFitEndLimit;
    } else if (METHOD == 1) {
        SOPTMZ(XU, XL, X, XWORK, N, F1, F, MAXIT, levelUnits(LEVEL));
        if (soptmzLastEnd() == SimplexEnd::kLimit) end = kFitEndLimit;
    } else if (METHOD == 2 || METHOD == -2) {
        for (int i = 1; i <= N; ++i) {
            XWORK(i) = X(i);
            w.span(i) = XU(i) - XL(i);
        }
        int info = 0;
        LMDIF1(F2, M, N, XWORK.data(), FVEC.data(), kLmTol, info, w.IWA.data(), w.WA.data(), kLwa,
               w.span.data(), &gLm[LEVEL - 1], levelUnits(LEVEL));
        if (FITSTA.FITSTA == kFsLimit) end = kFitEndLimit;
    } else if (METHOD == 3 || METHOD == 5) {
        end = libraryOptimize(N, METHOD, X, XL, XU, M, MAXIT, LEVEL, F1, F5, XWORK);
    } else if (METHOD == 4) {
        fitNoticeOnce("Optimizer VE08AD (method 4) is not available!");
    } else {
        ERRMSG("Bad Optimization method to CALOPT!");
        IERR = St::kInvalidArg;
        FITSTA.FITSTA = kFsError;
        return;
    }
    if (FITSTA.FITSTA == kFsError) {
        IERR = St::kFitError;
        return;
    }
    // Stopped by the limit, an optimizer may hold a trial point (the
    // simplex a vertex outside the bounds): the level's best point, kept
    // by its objective, is its result at every level, and the next
    // evaluation of the level above starts an inner level from there.
    if (N >= 1 && MAXIT > 0 && (FITSTA.FITSTA == kFsLimit || (end & kFitEndLimit)) &&
        levelBest(LEVEL) < 1.7e38f)
        for (int i = 1; i <= N; ++i) XWORK(i) = BSTVEC.PBEST(i, LEVEL, LEVEL);
    const bool checked = N >= 1 && MAXIT > 0 && METHOD != 4 && FITSTA.FITSTA < 2 && judged;
    // The level's best value becomes its best point's own chi-squared: where
    // the method kept a point it had moved into the bounds (methods 1 and 2
    // weight such a point's value by the move's penalty), the end check would
    // take any evaluation there for a gain, and the level's report would show
    // more than the point's chi-squared.
    if (N >= 1) {
        real& best = LEVEL == 1 ? PARWRK.BSTGL : LEVEL == 2 ? PARWRK.BSTLC : PARWRK.BSTGA;
        if (best < 1.7e38f && gBestChi2[LEVEL - 1] < best) best = gBestChi2[LEVEL - 1];
    }
    gJudgedInner[LEVEL - 1] = checked && LEVEL == kLevels && !outermostLevel(LEVEL);
    gHasJudgedLower[LEVEL - 1] = false;
    if (checked) end = caloptCheckedEnd(N, METHOD, XL, XU, M, MAXIT, LEVEL, F1, F5, XWORK, end);
    takeJudgedLower(N, LEVEL, end, XWORK);
    // A level's end includes that of the inner optimisation behind its best
    // point: the inner result is part of the value the level kept.  Where
    // the level's end check found its minimum, the inner level is judged
    // afresh at the best point by its end check, whatever its method said
    // there: an inner level that its own limit per run stopped (a
    // global-area level of a few evaluations) does not label the result by
    // itself, and one whose own stopping rule fired short of its minimum (a
    // correlated local valley behind a global level that finds nothing to
    // gain) does not pass unjudged.  Only a result short of its minimum
    // labels the fit.
    int inner = LEVEL <= 2 ? FITENG.INNERATBEST[LEVEL - 1] : 0;
    if (checked && end == 0 && LEVEL <= 2 && FITSTA.FITSTA < 2)
        inner = judgeInner(N, METHOD, XL, XU, M, MAXIT, LEVEL, F1, F5, XWORK, end);
    if (FITSTA.FITSTA == kFsError) {
        IERR = St::kFitError;
        return;
    }
    if (FITSTA.FITSTA < 2) FITSTA.FITSTA = kFsRunning;
    IERR = 0;
    FITENG.LEVELEND[LEVEL - 1] = end | inner;
    if (N >= 1 && !(levelBest(LEVEL) < 1.7e38f)) {
        // No point of the level was evaluated to a number (a stop request
        // before the first evaluation, a model that gives none): the level
        // has no result.  Its start stands for the next run, and the level
        // above sees the largest value, which it never keeps as its best.
        for (int i = 1; i <= N; ++i) XWORK(i) = X(i);
        F = kRealMax;
        const real r = std::sqrt(1.0e37f / static_cast<real>(std::max(M, 1)));
        for (int i = 1; i <= M; ++i) FVEC(i) = r;
        return;
    }

    const int ntab = fitTabCount();
    for (int k = 1; k <= ntab; ++k) {
        const int nch = fitChannels(k);
        for (int i = 1; i <= nch; ++i) {
            real r = FITTAB.TDATA(i, k) - MODSPC.THEO(i, k, 0, LEVEL);
            if (FITTAB.TSIG(i, k) > 0.0f) r /= FITTAB.TSIG(i, k);
            w.resid(i, k) = r;
        }
    }
    int4 packed = 0;
    if (M > 0)
        MSKAPP(fitChannelCounts(), FView2<const real>(w.resid.data(), kMaxChan, kMaxTab),
               FView2<const bool>(FITTAB.TMASK.data(), kMaxChan, kMaxTab), FVEC, packed);
    F = 0.0f;
    for (int i = 1; i <= std::min(M, packed); ++i) F += FVEC(i) * FVEC(i);

    if (LEVEL == 1) {
        const real dof = reducedDof(M, 0x1f);
        reportLevelEnd(1, PARWRK.NEVGL, PARWRK.BSTGL / dof, PARWRK.BSTGL / dof);
    } else if (LEVEL == 2) {
        const real dof = reducedDof(M, 0x1e);
        reportLevelEnd(2, PARWRK.NEVLC, PARWRK.BSTLC / dof, PARWRK.BSTLC / dof);
    }
}

void caloptLevel(int L, int N, FView1<const real> X, FView1<const real> XL, FView1<const real> XU,
                 int M, int MAXIT, int METHOD, FView1<real> XWORK, real& F, FView1<real> FVEC,
                 int& IERR) {
    switch (L) {
        case 1:
            CALOPT(N, X, XL, XU, M, MAXIT, 1, METHOD, CALGL1, CALGL2, CALGL3, nullptr, CALGL5,
                   XWORK, F, FVEC, IERR);
            break;
        case 2:
            CALOPT(N, X, XL, XU, M, MAXIT, 2, METHOD, CALLC1, CALLC2, CALLC3, nullptr, CALLC5,
                   XWORK, F, FVEC, IERR);
            break;
        default:
            CALOPT(N, X, XL, XU, M, MAXIT, L, METHOD, CALGA1, CALGA2, CALGA3, nullptr, CALGA5,
                   XWORK, F, FVEC, IERR);
            break;
    }
}
