#pragma once
// The fit-accuracy cases of tests/fitting/fitacc.py on the fit tables: the
// script writes the synthetic spectra and describes the parameter set; each
// method fits from the same start values; the script fits the same data with
// scipy and judges our results (chi-squared above its minimum, pulls).
// Shared by the accuracy test and bench/fitacc.cpp; needs the shell blocks
// set up by the caller (headless screen, start values).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Lib1Dir/ranmar.h"
#include "fitting/dofit.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "blocks/fittab.h"
#include "blocks/shellblk.h"
#include "shellkit/message.h"
#include "tests/shellquote.h"

namespace fitacc {

inline std::string script() {
    const char* src = std::getenv("ZORVA_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/fitting/fitacc.py";
}

inline std::vector<std::string> runLines(const std::string& args) {
    std::vector<std::string> out;
    FILE* p = ::popen(("/usr/bin/python3 " + shq(script()) + " " + args).c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string l(buf);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        out.push_back(l);
    }
    ::pclose(p);
    return out;
}

// A start value of the set-up, restored before every method.
struct Start {
    int kind = 0;  // 1 local parameter, 2 global area
    int s = 0, i = 0;
    real value = 0.0f;
    bool free = false;
};

struct Setup {
    std::vector<Start> starts;
    bool ok = false;
};

// Fills the fit tables from the script's set-up of CASE at SEED (the data
// files go to the current directory).
inline Setup load(const std::string& name, int seed) {
    Setup su;
    const auto lines = runLines("setup " + name + " " + std::to_string(seed));
    resetFitsta();
    resetParwrk();
    resetBstvec();
    resetModspc();
    CLRTAB();
    resetPartab();
    resetFitctl();
    PARTAB.NGLOB = 1;
    PARTAB.GLOINT(1, 1) = 3;
    PARTAB.GLOINT(2, 1) = 0;
    FITCTL(kFcCount) = 13;
    FITCTL(kFcVersion) = -6;
    FITCTL(kFcEvalGlo) = 10;
    FITCTL(kFcEvalLoc) = 20000;
    FITCTL(kFcEvalArea) = 10;
    PARTAB.PAROUT = "fitacc.spi";
    for (const std::string& l : lines) {
        std::istringstream in(l);
        std::string key;
        in >> key;
        if (key == "model") {
            in >> FITCTL.MODEL();
        } else if (key == "spectrum") {
            int k = 0, n = 0;
            real z0 = 0.0f, d = 0.0f;
            in >> k >> n >> z0 >> d;
            if (k < 1 || k > kMaxTab || n < 1 || n > kMaxChan) return su;
            FITTAB.NTAB = std::max<int>(FITTAB.NTAB, k);
            FITTAB.TIHDR(1, k) = n;
            FITTAB.TRHDR(6, k) = z0;
            FITTAB.TRHDR(7, k) = d;
            // Raw counts (type 0, counts = 1 * data + 0), sigma from the counts.
            FITTAB.TIHDR(10, k) = 0;
            FITTAB.TRHDR(3, k) = 0.0f;
            FITTAB.TRHDR(4, k) = 1.0f;
            FITTAB.TNAME(k) = "accuracy " + std::to_string(k);
            std::ifstream f("acc_data_" + std::to_string(k) + ".dat");
            for (int i = 1; i <= kMaxChan; ++i) {
                FITTAB.TMASK(i, k) = i <= n;
                FITTAB.TVEL(i, k) = (static_cast<real>(i) - z0) * d;
                real y = 0.0f, s = 1.0f;
                if (i <= n && !(f >> y >> s)) return su;
                FITTAB.TMEAS(i, k) = FITTAB.TDATA(i, k) = y;
                FITTAB.TSIG(i, k) = s;
            }
            for (int i = 1; i <= kMaxPts; ++i)
                BLNBAS.BAS(i, k) = (i - 1) / kMaxChan + 1 == k ? 1.0f : 0.0f;
            PARTAB.GAINT(1, k) = 2;
            PARTAB.GAINT(2, k) = 1;
            PARTAB.BLINT(1, k) = 2;
            PARTAB.BLINT(2, k) = 1;
            PARTAB.GARPAR.VAL(1, k) = 1.0f;
            PARTAB.GARPAR.KON(1, k) = 0;
            PARTAB.GARPAR.SCALE(1, k) = 1.0f;
        } else if (key == "site") {
            int s = 0, np = 0;
            in >> s >> np;
            if (s < 1 || s > kMaxSites || np < 1 || np > kMaxLocPar) return su;
            PARTAB.NSUB() = std::max<int>(PARTAB.NSUB(), s);
            PARTAB.LOCINT(1, s) = 3;
            PARTAB.LOCINT(2, s) = np;
            PARTAB.LOCINT(3, s) = 1;
        } else if (key == "par") {
            int s = 0, i = 0, kon = 0;
            real v = 0.0f, lo = 0.0f, hi = 0.0f;
            in >> s >> i >> v >> kon >> lo >> hi;
            if (s < 1 || s > kMaxSites || i < 1 || i > kMaxLocPar) return su;
            PARTAB.LOCPAR.VAL(i, s) = v;
            PARTAB.LOCPAR.KON(i, s) = kon;
            PARTAB.LOCPAR.LOW(i, s) = lo;
            PARTAB.LOCPAR.UPP(i, s) = hi;
            PARTAB.LOCPAR.SCALE(i, s) = 1.0f;
            PARTAB.LOCPAR.NAME(i, s) = "p" + std::to_string(i);
            // equal bounds hold a parameter fixed
            su.starts.push_back({1, s, i, v, kon == 100 * s + i && lo < hi});
        } else if (key == "area") {
            int s = 0;
            in >> s;
            if (s < 1 || s > kMaxSites) return su;
            PARTAB.AFRPAR.VAL(1, s) = 1.0f;
            PARTAB.AFRPAR.KON(1, s) = 100 * s + 1;
            PARTAB.AFRPAR.SCALE(1, s) = 1.0f;
            PARTAB.AFRPAR.LOW(1, s) = 0.0f;
            PARTAB.AFRPAR.UPP(1, s) = 1.0e9f;
        } else if (key == "base") {
            int k = 0, kon = 0;
            in >> k >> kon;
            if (k < 1 || k > kMaxTab) return su;
            PARTAB.BASPAR.VAL(1, k) = 0.0f;
            PARTAB.BASPAR.KON(1, k) = kon;
            PARTAB.BASPAR.SCALE(1, k) = 1.0f;
            PARTAB.BASPAR.LOW(1, k) = 0.0f;
            PARTAB.BASPAR.UPP(1, k) = 1.0e9f;
        } else if (key == "garea") {
            int k = 0, kon = 0;
            real v = 0.0f, lo = 0.0f, hi = 0.0f;
            in >> k >> v >> kon >> lo >> hi;
            if (k < 1 || k > kMaxTab) return su;
            PARTAB.GARPAR.VAL(1, k) = v;
            PARTAB.GARPAR.KON(1, k) = kon;
            PARTAB.GARPAR.LOW(1, k) = lo;
            PARTAB.GARPAR.UPP(1, k) = hi;
            su.starts.push_back({2, k, 1, v, kon == 100 * k + 1});
        } else if (key == "gpar") {
            // a free global parameter (not among the starts: the model of
            // the drawn problems does not use it)
            int i = 0, kon = 0;
            real v = 0.0f, lo = 0.0f, hi = 0.0f;
            in >> i >> v >> kon >> lo >> hi;
            if (i < 1 || i > kMaxGloPar) return su;
            PARTAB.GLOINT(2, 1) = std::max<int>(PARTAB.GLOINT(2, 1), i);
            PARTAB.GLOPAR.VAL(i, 1) = v;
            PARTAB.GLOPAR.KON(i, 1) = kon;
            PARTAB.GLOPAR.LOW(i, 1) = lo;
            PARTAB.GLOPAR.UPP(i, 1) = hi;
            PARTAB.GLOPAR.SCALE(i, 1) = 1.0f;
            PARTAB.GLOPAR.NAME(i, 1) = "g" + std::to_string(i);
        } else if (key == "passes") {
            // further passes, each from a random start in the box, or Monte
            // Carlo passes
            int n = 0, mc = 0;
            in >> n >> mc;
            FITCTL(kFcPasses) = n;
            FITCTL(kFcMonte) = mc;
            if (mc != 0) CFGPTH.MONTE = "fitacc_monte.out";
        } else if (key == "limits") {
            // the evaluation limits of the global, local and global-area levels
            in >> FITCTL(kFcEvalGlo) >> FITCTL(kFcEvalLoc) >> FITCTL(kFcEvalArea);
        } else if (key == "end") {
            su.ok = true;
        }
    }
    int m = 0;
    for (int k = 1; k <= FITTAB.NTAB; ++k)
        for (int i = 1; i <= FITTAB.TIHDR(1, k); ++i) FITTAB.PACKSG(++m) = FITTAB.TSIG(i, k);
    FITTAB.NPTS = m;
    return su;
}

// Puts the start values back (and the linear parameters at their defaults).
inline void restart(const Setup& su) {
    for (const Start& s : su.starts) {
        if (s.kind == 1)
            PARTAB.LOCPAR.VAL(s.i, s.s) = s.value;
        else
            PARTAB.GARPAR.VAL(1, s.s) = s.value;
    }
    for (int s = 1; s <= PARTAB.NSUB(); ++s) PARTAB.AFRPAR.VAL(1, s) = 1.0f;
    for (int k = 1; k <= FITTAB.NTAB; ++k) PARTAB.BASPAR.VAL(1, k) = 0.0f;
}

// The free nonlinear parameters after a fit, in set-up order.
inline std::vector<double> freeValues(const Setup& su) {
    std::vector<double> v;
    for (const Start& s : su.starts)
        if (s.free)
            v.push_back(s.kind == 1 ? PARTAB.LOCPAR.VAL(s.i, s.s) : PARTAB.GARPAR.VAL(1, s.s));
    return v;
}

// One judged method: chi-squared above the reference minimum, the pulls,
// the reference minimum.
struct Verdict {
    int method = 0;
    double dchi2 = 0.0, fmin = 0.0;
    // dchi2 after the reference's descent from our result (where dchi2 is
    // above 1; else dchi2): above 1, our result is another local minimum
    double descent = 0.0;
    std::vector<double> pulls;
    // where the descent gains more than a unit: its end point
    std::vector<double> descentEnd;
};

// Fits the case with each method, writes the results and has the script
// judge them.  Empty when the script failed.
// STATUS receives FITSTA after each fit; LABEL what the result's title says:
// 0 a minimum, kLabelShort "NOT CONVERGED", kLabelLimit "LIMIT REACHED".
// kLabelChi2: the title names no label, but the message row said that
// chi-squared lies beyond what the noise allows.
inline constexpr int kLabelShort = 1;
inline constexpr int kLabelLimit = 2;
inline constexpr int kLabelChi2 = 3;
inline bool& chi2Said() {
    static bool said = false;
    return said;
}
inline void tapChi2(std::string_view text) {
    if (text.find("what noise allows") != std::string_view::npos) chi2Said() = true;
}
inline int titleLabel() {
    const std::string t(PARTAB.PARTTL(3).view());
    if (t.find("LIMIT REACHED") != std::string::npos) return kLabelLimit;
    if (t.find("NOT CONVERGED") != std::string::npos) return kLabelShort;
    if (chi2Said()) return kLabelChi2;
    return 0;
}

inline double ownChiAt(const std::string& name, int seed, const std::vector<double>& x);

// FIT, when given, times each fit (DOFIT alone) and receives its seconds.
// OWN receives the program's own chi-squared at each fit's end, REF the
// reference minimum's free nonlinear parameters.
inline std::vector<Verdict> judge(const std::string& name, int seed, const std::vector<int>& methods,
                                  std::vector<int>* status = nullptr,
                                  std::vector<int>* label = nullptr,
                                  const std::function<double(void (*)(int), int)>& fit = {},
                                  std::vector<double>* seconds = nullptr,
                                  std::vector<double>* own = nullptr,
                                  std::vector<double>* ref = nullptr) {
    std::vector<Verdict> out;
    Setup su = load(name, seed);
    if (!su.ok) return out;
    const std::string file = "acc_result_" + name + ".txt";
    // With further passes or Monte Carlo passes the fit's last chi-squared
    // is that of its last pass: the own chi-squared at the end is then
    // taken at the result written, after the loop.
    const bool passes = FITCTL(kFcPasses) != 0 || FITCTL(kFcMonte) != 0;
    std::vector<std::vector<double>> results;
    {
        std::ofstream f(file);
        f.precision(9);
        for (int m : methods) {
            restart(su);
            FITCTL.METHOD() = m;
            const auto oldTap = MSGTAP.errmsg;
            chi2Said() = false;
            MSGTAP.errmsg = tapChi2;
            // Further passes start from random points and Monte Carlo passes
            // draw their noise from the one generator of the run: seeded from
            // the draw and the method, a fit's passes are the same whatever
            // ran before it in the process.
            if (passes) RMARIN_SEED(seed % 31329, (m + 10) * 101);
            if (fit) {
                const double t = fit(DOFIT, 3);
                if (seconds) seconds->push_back(t);
            } else {
                DOFIT(3);
            }
            MSGTAP.errmsg = oldTap;
            if (status) status->push_back(FITSTA.FITSTA);
            if (label) label->push_back(titleLabel());
            if (own) own->push_back(PARWRK.BSTGL);
            results.push_back(freeValues(su));
            f << m;
            for (double v : results.back()) f << ' ' << v;
            f << '\n';
        }
    }
    if (own && passes)
        for (std::size_t m = 0; m < results.size(); ++m) (*own)[m] = ownChiAt(name, seed, results[m]);
    std::vector<std::pair<int, std::vector<double>>> ends;
    for (const std::string& l : runLines("judge " + name + " " + std::to_string(seed) + " " + file)) {
        std::istringstream in(l);
        if (l.rfind("ref ", 0) == 0) {
            std::string key;
            in >> key;
            double x = 0.0;
            while (ref && in >> x) ref->push_back(x);
            continue;
        }
        if (l.rfind("desc ", 0) == 0) {
            std::string key;
            int m = 0;
            in >> key >> m;
            std::vector<double> x;
            double y = 0.0;
            while (in >> y) x.push_back(y);
            ends.emplace_back(m, x);
            continue;
        }
        Verdict v;
        in >> v.method >> v.dchi2 >> v.descent;
        std::vector<double> rest;
        double x = 0.0;
        while (in >> x) rest.push_back(x);
        if (rest.empty()) continue;
        v.fmin = rest.back();
        rest.pop_back();
        v.pulls = rest;
        for (const auto& e : ends)
            if (e.first == v.method) v.descentEnd = e.second;
        ends.clear();
        out.push_back(v);
    }
    return out;
}

// The reference model's chi-squared at each point of XS (free nonlinear
// parameters in set-up order) of CASE at SEED, the linear parameters solved
// as the judge solves them; empty where the script fails.
inline std::vector<double> refChiAt(const std::string& name, int seed,
                                    const std::vector<std::vector<double>>& xs) {
    const std::string file = "acc_points_" + name + ".txt";
    {
        std::ofstream f(file);
        f.precision(17);
        for (const auto& x : xs) {
            for (double v : x) f << v << ' ';
            f << '\n';
        }
    }
    std::vector<double> out;
    for (const std::string& l : runLines("chi " + name + " " + std::to_string(seed) + " " + file))
        out.push_back(std::strtod(l.c_str(), nullptr));
    return out;
}

// The program's own chi-squared at the free nonlinear parameters X (set-up
// order) of CASE at SEED: a fit with no bounds and an evaluation limit of 0
// on every level keeps the point and reports its chi-squared.  NaN where the
// set-up fails.
inline double ownChiAtLoaded(const Setup& su, const std::vector<double>& x);
inline double ownChiAt(const std::string& name, int seed, const std::vector<double>& x) {
    Setup su = load(name, seed);
    if (!su.ok) return std::nan("");
    return ownChiAtLoaded(su, x);
}

// The same for a set-up already loaded (its bounds are widened in place).
inline double ownChiAtLoaded(const Setup& su, const std::vector<double>& x) {
    restart(su);
    std::size_t j = 0;
    for (const Start& s : su.starts) {
        if (!s.free || j >= x.size()) continue;
        const real v = static_cast<real>(x[j++]);
        // the bounds widened to hold the point (an end of METHOD -2 may lie
        // outside them): the value there, not a penalty
        if (s.kind == 1) {
            PARTAB.LOCPAR.VAL(s.i, s.s) = v;
            PARTAB.LOCPAR.LOW(s.i, s.s) = std::min(PARTAB.LOCPAR.LOW(s.i, s.s), v);
            PARTAB.LOCPAR.UPP(s.i, s.s) = std::max(PARTAB.LOCPAR.UPP(s.i, s.s), v);
        } else {
            PARTAB.GARPAR.VAL(1, s.s) = v;
            PARTAB.GARPAR.LOW(1, s.s) = std::min(PARTAB.GARPAR.LOW(1, s.s), v);
            PARTAB.GARPAR.UPP(1, s.s) = std::max(PARTAB.GARPAR.UPP(1, s.s), v);
        }
    }
    FITCTL.METHOD() = -2;
    FITCTL(kFcPasses) = 0;
    FITCTL(kFcMonte) = 0;
    FITCTL(kFcEvalGlo) = 0;
    FITCTL(kFcEvalLoc) = 0;
    FITCTL(kFcEvalArea) = 0;
    DOFIT(3);
    return PARWRK.BSTGL;
}

}  // namespace fitacc
