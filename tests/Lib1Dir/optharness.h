/*
 * Runs a test problem through the minimiser MNFB or the least-squares driver N2FB and collects the
 * outcome in a Result. runMin and runLsq size the work arrays, load the defaults with IVSET, apply
 * the RunSetup and pass a Ctx through the driver to calcf or calcr. The drivers work in real,
 * while sumsq and gradient judge the returned point in double. reference obtains minima to compare
 * with from a Python script.
 */
#pragma once
// Runs the optimizer library's two drivers on the problems of optprobs.h.
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Lib1Dir/mnfb.h"
#include "Lib1Dir/n2fb.h"
#include "tests/Lib1Dir/optprobs.h"
#include "tests/shellquote.h"

namespace optharness {

// Travels through the driver as its untyped user pointer. runMin and runLsq set prob but do not
// clear the counters, so a Ctx used for two runs goes on counting.
struct Ctx {
    const OptProblem* prob = nullptr;
    int evals = 0;
    int failed = 0;                                 // evaluations in the fail region
    bool (*failRegion)(const double* x) = nullptr;  // true: not finite there
    void (*hook)(Ctx&) = nullptr;                   // called at every evaluation
    int hookArg = 0;
};

inline void calcf(int N, RVec X, int& NF, real& F, IVec, RVec, void* ctx) {
    auto* c = static_cast<Ctx*>(ctx);
    (void)NF;
    double x[16], r[32];
    for (int i = 0; i < N; ++i) x[i] = X(i + 1);
    // Counting and the hook come before the fail test, so evaluations in the fail region are
    // counted and seen by the hook as well.
    ++c->evals;
    if (c->hook) c->hook(*c);
    if (c->failRegion && c->failRegion(x)) {
        ++c->failed;
        // Failure is signalled by a value that is not finite; NF is left alone.
        F = std::nanf("");
        return;
    }
    c->prob->res(x, r);
    double s = 0.0;
    for (int i = 0; i < c->prob->m; ++i) s += r[i] * r[i];
    F = static_cast<real>(s);
}

// Returns the residuals themselves, not their squares, since the least-squares driver forms the
// objective. In the fail region all N of them become NaN.
inline void calcr(int N, int P, RVec X, int& NF, RVec R, IVec, RVec, void* ctx) {
    auto* c = static_cast<Ctx*>(ctx);
    (void)NF;
    double x[16], r[32];
    for (int i = 0; i < P; ++i) x[i] = X(i + 1);
    ++c->evals;
    if (c->hook) c->hook(*c);
    if (c->failRegion && c->failRegion(x)) {
        ++c->failed;
        for (int i = 1; i <= N; ++i) R(i) = std::nanf("");
        return;
    }
    c->prob->res(x, r);
    for (int i = 0; i < N; ++i) R(i + 1) = static_cast<real>(r[i]);
}

inline double sumsq(const OptProblem& p, const std::vector<double>& x) {
    // Room for 32 residuals, so p.m must not exceed that; the largest problem in optprobs.h has
    // 20.
    double r[32];
    p.res(x.data(), r);
    double s = 0.0;
    for (int i = 0; i < p.m; ++i) s += r[i] * r[i];
    return s;
}

// f is the full sum of squares, while fval is the driver's own objective in real. For runLsq that
// is half the sum: residuals 3 and 4 give f = 25 but fval = 12.5.
struct Result {
    int code = 0;
    std::vector<double> x;
    double f = 0.0;  // sum of squares at x, in double
    real fval = 0.0f;
    int evals = 0;
    std::vector<int4> iv;
    std::vector<real> v;
};

// Vectors that are not empty need one entry per variable. lo and hi are independent, so a problem
// may be bounded on one side.
struct RunSetup {
    std::vector<double> lo, hi;  // empty: unbounded (+-1e30)
    std::vector<double> x0;      // empty: the standard start
    int fevlim = 2000, itlim = 2000;
    int livShort = 0, lvShort = 0;  // array lengths below the minimum
    real eta0 = 0.0f;               // minimiser: relative error of f (0: default)
    int inits = 0;                  // least squares: how S starts
};

inline void fill(const OptProblem& p, const RunSetup& s, std::vector<real>& x,
                 std::vector<real>& b) {
    const int n = p.n;
    x.assign(n, 0.0f);
    b.assign(2 * n, 0.0f);
    for (int i = 0; i < n; ++i) {
        x[i] = static_cast<real>(s.x0.empty() ? p.x0[i] : s.x0[i]);
        // Bounds lie in pairs, low then high, as the 2 by n view of the drivers expects: for n = 2
        // the order is lo1, hi1, lo2, hi2.
        b[2 * i] = s.lo.empty() ? -1.0e30f : static_cast<real>(s.lo[i]);
        b[2 * i + 1] = s.hi.empty() ? 1.0e30f : static_cast<real>(s.hi[i]);
    }
}

inline Result runMin(const OptProblem& p, const RunSetup& s, Ctx* ctxIn = nullptr) {
    Ctx local;
    Ctx& ctx = ctxIn ? *ctxIn : local;
    ctx.prob = &p;
    const int n = p.n;
    // Minimum lengths less the requested shortfall: n = 2 gives liv = 61 and lv = 102. A positive
    // livShort or lvShort lets a test see how the driver reports arrays that are too small.
    const int liv = 59 + n - s.livShort, lv = 77 + n * (n + 23) / 2 - s.lvShort;
    Result res;
    res.iv.assign(liv, 0);
    res.v.assign(lv, 0.0f);
    std::vector<real> x, b, d;
    fill(p, s, x, b);
    d.assign(n, 1.0f);
    // A variable with two real bounds is scaled by the inverse of its range, so a width of 4 gives
    // 0.25. Open bounds, 2e30 apart, keep 1, and so do equal bounds, which would divide by zero.
    for (int i = 0; i < n; ++i)
        if (b[2 * i + 1] > b[2 * i] && b[2 * i + 1] - b[2 * i] < 1.0e20f)
            d[i] = 1.0f / (b[2 * i + 1] - b[2 * i]);
    IVec IV(res.iv.data(), liv);
    RVec V(res.v.data(), lv);
    // Must come before the settings below, since it fills IV and V with defaults and would
    // overwrite them.
    IVSET(2, IV, liv, lv, V);
    // OPTPRINT just has to be set; even the value "0" turns printing on.
    IV(PUNIT) = std::getenv("OPTPRINT") ? 2 : 0;
    IV(FEVLIM) = s.fevlim;
    IV(ITLIM) = s.itlim;
    if (s.eta0 > 0.0f) V(ETA0) = s.eta0;
    int4 ui = 0;
    real ur = 0.0f;
    MNFB(n, RVec(d.data(), n), RVec(x.data(), n), FView2<real>(b.data(), 2, n), calcf, IV, liv, lv,
         V, IVec(&ui, 1), RVec(&ur, 1), &ctx);
    res.code = IV(1);
    res.x.assign(x.begin(), x.end());
    res.f = sumsq(p, res.x);
    res.fval = V(FVAL);
    res.evals = ctx.evals;
    return res;
}

inline Result runLsq(const OptProblem& p, const RunSetup& s, Ctx* ctxIn = nullptr) {
    Ctx local;
    Ctx& ctx = ctxIn ? *ctxIn : local;
    ctx.prob = &p;
    const int P = p.n, N = p.m;
    // For P = 2 and N = 2 this gives liv = 90 and lv = 163, before any shortfall.
    const int liv = 82 + 4 * P - s.livShort,
              lv = 105 + 2 * P * P + 21 * P + N * (P + 2) - s.lvShort;
    Result res;
    res.iv.assign(liv, 0);
    res.v.assign(lv, 0.0f);
    std::vector<real> x, b;
    fill(p, s, x, b);
    IVec IV(res.iv.data(), liv);
    RVec V(res.v.data(), lv);
    IVSET(1, IV, liv, lv, V);
    IV(PUNIT) = std::getenv("OPTPRINT") ? 2 : 0;
    IV(FEVLIM) = s.fevlim;
    IV(ITLIM) = s.itlim;
    IV(INITS) = s.inits;
    int4 ui = 0;
    real ur = 0.0f;
    N2FB(N, P, RVec(x.data(), P), FView2<real>(b.data(), 2, P), calcr, IV, liv, lv, V, IVec(&ui, 1),
         RVec(&ur, 1), &ctx);
    res.code = IV(1);
    res.x.assign(x.begin(), x.end());
    res.f = sumsq(p, res.x);
    res.fval = V(FVAL);
    res.evals = ctx.evals;
    return res;
}

// Gradient of sum r^2 in double by central differences.
inline std::vector<double> gradient(const OptProblem& p, std::vector<double> x) {
    std::vector<double> g(p.n);
    for (int i = 0; i < p.n; ++i) {
        // The step grows with the variable so that it is not lost in rounding: x = 50 gives 5e-6,
        // while anything up to 1 in size gives 1e-7.
        double h = 1e-7 * std::max(1.0, std::abs(x[i]));
        double xi = x[i];
        x[i] = xi + h;
        double fp = sumsq(p, x);
        x[i] = xi - h;
        double fm = sumsq(p, x);
        // Restored exactly, so the next partial derivative starts from the original point.
        x[i] = xi;
        g[i] = (fp - fm) / (2 * h);
    }
    return g;
}

// Reference minima from tests/Lib1Dir/ref_optim.py; one row (f, x...) per line.
inline std::vector<std::vector<double>> reference(const std::string& input) {
    // The environment variable takes precedence over the directory compiled in.
    const char* src = std::getenv("ZORVA_SOURCE_DIR");
    std::string dir = src ? src : ZORVA_SOURCE_DIR;
    char tmpl[] = "/tmp/zorva_optref_XXXXXX";
    if (!mkdtemp(tmpl)) return {};
    const std::string in = std::string(tmpl) + "/in.txt", out = std::string(tmpl) + "/out.txt";
    {
        // The inner block closes the file, so its text is written out before the script reads it.
        std::ofstream f(in);
        f << input;
    }
    const std::string cmd =
        "/usr/bin/python3 " + shq(dir + "/tests/Lib1Dir/ref_optim.py") + " < " + shq(in) + " > " + shq(out);
    std::vector<std::vector<double>> rows;
    // If the script fails the result is empty, as it is when no directory can be made, so callers
    // should check for rows.
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream f(out);
        std::string line;
        while (std::getline(f, line)) {
            std::istringstream ss(line);
            std::vector<double> r;
            double v;
            while (ss >> v) r.push_back(v);
            // Blank lines add no row, so row numbers count just the lines that begin with a
            // number.
            if (!r.empty()) rows.push_back(r);
        }
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    // rmdir removes empty directories only, hence the two files go first.
    rmdir(tmpl);
    return rows;
}

}  // namespace optharness
