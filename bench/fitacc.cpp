// Fit accuracy over noise realisations: for every case of
// tests/fitting/fitacc.py and every method, the median and worst
// chi-squared above the independent reference minimum (numpy model, scipy
// least_squares), how many fits said they stopped short (NOT CONVERGED) or
// at the evaluation limit (LIMIT REACHED) or that chi-squared lies beyond
// what the noise allows (chi2, C with -v: a note, no label), how many ended
// with no label more than 1 unit above the point a plain descent from the
// end reaches (>1 unsaid: scipy's descent, bounded like the method, gains
// over a unit in the reference's model and the program's own chi-squared
// at the descent's end is over a unit below its own at the fit's end), where
// the reference's descent gains but the program's own chi-squared does not
// (model differs), and where the end is more than 1 above the reference
// minimum but the descent gains less than a unit (other min: another local
// minimum), how many labelled fits lie within 0.05 of the minimum their
// descent reaches (<0.05 said), the median processor time per fit (DOFIT
// alone, ms/fit), and the mean and largest |pull| of each free nonlinear
// parameter; then the totals over all cases, and Monte Carlo standard
// deviations beside the reference's covariance errors on the
// hematite-like case.  Needs /usr/bin/python3 with numpy and scipy.
// The case "rand" draws a new fit problem from every seed (see fitacc.py).
// usage: bench_fitacc [realisations=20] [-m method,method,...] [-s first seed] [-v] [-t FILE]
//                     [cases...]
// (-v prints dchi2 of every realisation, and where the reference's descent
// from the end point gains, dchi2 after it, and names the labelled fits
// within 0.05 of what that descent reaches; with FITACC_ENDS=1 in the
// environment the script also writes those end points to stderr; -t
// appends one line per fit to FILE: "case seed method ms status label dchi2
// gain verdict", label 0 none, 1 NOT CONVERGED, 2 LIMIT REACHED, 3 the
// chi-squared note; verdict ok, unsaid (>1 unsaid), said005 (<0.05 said),
// othermin or modeldiffers, as the table counts them; bench/fitacc_against.sh
// reads it; with FITACC_DEEP=1 the reference's descent goes on from where
// its least-squares run stopped by a descent on chi-squared itself, see
// fitacc.py)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "../tests/fitting/fitacc.h"
#include "cpuclock.h"
#include "Lib1Dir/ranmar.h"
#include "fitting/cnstrn.h"
#include "physics/fftwrk.h"
#include "platform/headless.h"
#include "runtime/fftpack.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "blocks/shellblk.h"
#include "shell/zorva4.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const int nreal = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<std::string> cases;
    std::vector<int> methods = {1, 2, -2, 3, 5};
    bool monteCarlo = true;  // not with a chosen set of methods
    int firstSeed = 1;
    bool verbose = false;
    FILE* perFit = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "-m" && i + 1 < argc) {
            methods.clear();
            monteCarlo = false;
            for (const char* p = argv[++i]; *p;) {
                char* end = nullptr;
                methods.push_back(static_cast<int>(std::strtol(p, &end, 10)));
                if (end == p) break;
                p = *end == ',' ? end + 1 : end;
            }
        } else if (std::string(argv[i]) == "-v") {
            verbose = true;
        } else if (std::string(argv[i]) == "-t" && i + 1 < argc) {
            perFit = std::fopen(argv[++i], "a");
            if (!perFit) {
                std::fprintf(stderr, "bench_fitacc: cannot open %s\n", argv[i]);
                return 1;
            }
        } else if (std::string(argv[i]) == "-s" && i + 1 < argc) {
            firstSeed = std::max(1, std::atoi(argv[++i]));
        } else {
            cases.push_back(argv[i]);
        }
    }
    if (cases.empty())
        cases = {"fe",  "hem", "fehem", "dbl2",  "qsd",  "lowstat", "mag",
                 "ch1024", "far", "dbledge", "fdist", "qsd3", "sexdbl", "tri"};
    if (!std::getenv("ZORVA_SOURCE_DIR")) setenv("ZORVA_SOURCE_DIR", ZORVA_SOURCE_DIR, 1);
    const fs::path dir =
        fs::temp_directory_path() / ("zorva_bench_fitacc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    setenv("HOME", dir.c_str(), 1);
    HeadlessHost host;
    setHost(&host);
    ZStateReset();
    ZLibInit("");
    setStartValues();
    // The hooks the program installs at start-up: the optimisers of methods
    // 3 and 5 and the end check's descent ask the interrupt hook whether the
    // evaluation limit stopped the level; without it they run past it.
    installLibraryHooks();
    TXTSCR.ROWS = 30;
    TXTSCR.COLUMNS = 80;
    RFFTI(2048, FFTWRK.WSAVE.data());
    FFTWRK.NFFT = 2048;
    RMARIN_SEED(1802, 9373);
    std::printf("%d noise realisations per case; dchi2 = chi-squared at our result minus the "
                "reference minimum\n",
                nreal);
    struct {
        int fits = 0, silent = 0, falseLabel = 0;
        std::vector<double> times;
    } all;
    for (const std::string& name : cases) {
        std::map<int, std::vector<double>> d;
        std::map<int, std::vector<std::vector<double>>> pulls;
        std::map<int, int> failed, nshort, nlimit, nchi2, silent, otherMin, falseLabel, modelDiffers;
        std::map<int, double> worstSilent;
        std::map<int, std::vector<double>> times;
        const auto timed = [](void (*f)(int), int mode) {
            const auto t0 = Clock::now();
            f(mode);
            return std::chrono::duration<double>(Clock::now() - t0).count();
        };
        for (int seed = firstSeed; seed < firstSeed + nreal; ++seed) {
            std::vector<int> status, label;
            std::vector<double> secs, own, ref;
            const auto v =
                fitacc::judge(name, seed, methods, &status, &label, timed, &secs, &own, &ref);
            for (std::size_t m = 0; m < secs.size() && m < methods.size(); ++m)
                times[methods[m]].push_back(secs[m]);
            if (verbose) {
                std::printf("  %s seed %d:", name.c_str(), seed);
                for (std::size_t m = 0; m < v.size(); ++m)
                    std::printf("  m%d %.4f%s%s", v[m].method, v[m].dchi2,
                                v[m].descent != v[m].dchi2
                                    ? ("(descent " + std::to_string(v[m].descent) + ")").c_str()
                                    : "",
                                m < label.size() && label[m] == fitacc::kLabelLimit ? "L"
                                : m < label.size() && label[m] == fitacc::kLabelShort ? "S"
                                : m < label.size() && label[m] == fitacc::kLabelChi2  ? "C"
                                                                                      : "");
                std::printf("\n");
                std::fflush(stdout);
            }
            for (std::size_t m = 0; m < v.size(); ++m) {
                const int meth = v[m].method;
                d[meth].push_back(v[m].dchi2);
                pulls[meth].push_back(v[m].pulls);
                if (m < status.size() && status[m] > 1) ++failed[meth];
                const int lab = m < label.size() ? label[m] : 0;
                if (lab == fitacc::kLabelShort) ++nshort[meth];
                if (lab == fitacc::kLabelLimit) ++nlimit[meth];
                if (lab == fitacc::kLabelChi2) ++nchi2[meth];
                // More than 1 above the minimum with no label: where a plain
                // descent from the end point gains less than a unit and stays
                // above 1, the end is another local minimum, which no check
                // at the end point can tell from the global one.
                // Where the program's own chi-squared at its end is no more
                // than 1 above its own at the reference minimum, the end is
                // a minimum of the program's model, which differs from the
                // reference's there (widths outside the box without bounds).
                // The chi-squared note changes no title: it is no label here.
                const bool said = lab == fitacc::kLabelShort || lab == fitacc::kLabelLimit;
                const double gain = v[m].dchi2 - v[m].descent;  // the descent's from our end
                const char* verdict = "ok";
                if (!said && gain > 1.0) {
                    // The descent from our end gains over a unit in the
                    // reference's model: a fault unless the program's own
                    // chi-squared at the descent's end is no more than a
                    // unit below its own at our end (the models differ).
                    const double ownAtDesc = v[m].descentEnd.empty()
                                                 ? -1.0e30
                                                 : fitacc::ownChiAt(name, seed, v[m].descentEnd);
                    if (m < own.size() && own[m] - ownAtDesc <= 1.0) {
                        ++modelDiffers[meth];
                        verdict = "modeldiffers";
                    } else {
                        ++silent[meth];
                        verdict = "unsaid";
                    }
                    if (verbose)
                        std::printf("    m%d own chi2 %.4f at its end, %.4f at the descent's end\n",
                                    meth, m < own.size() ? own[m] : 0.0, ownAtDesc);
                } else if (!said && v[m].dchi2 > 1.0) {
                    ++otherMin[meth];
                    verdict = "othermin";
                }
                if (!said) worstSilent[meth] = std::max(worstSilent[meth], v[m].dchi2);
                // within 0.05 of the minimum its descent reaches, yet labelled
                if (said && gain < 0.05) {
                    ++falseLabel[meth];
                    verdict = "said005";
                    if (verbose) std::printf("    m%d labelled, its descent gains %.4f\n", meth, gain);
                }
                if (perFit)
                    std::fprintf(perFit, "%s %d %d %.6f %d %d %.6g %.6g %s\n", name.c_str(), seed,
                                 meth, m < secs.size() ? 1000.0 * secs[m] : -1.0,
                                 m < status.size() ? status[m] : -1, lab, v[m].dchi2, gain,
                                 verdict);
                ++all.fits;
                all.times.push_back(m < secs.size() ? secs[m] : 0.0);
            }
        }
        std::printf("\ncase %s\n  METHOD  median dchi2  worst dchi2  worst unlabelled  short  "
                    "limit  chi2  >1 unsaid  other min  model differs  <0.05 said  failed  ms/fit  "
                    "mean pull / max |pull| per parameter\n",
                    name.c_str());
        for (int m : methods) {
            auto& x = d[m];
            if (x.empty()) continue;
            std::sort(x.begin(), x.end());
            auto& t = times[m];
            std::sort(t.begin(), t.end());
            const double ms = t.empty() ? 0.0 : 1000.0 * t[t.size() / 2];
            std::printf("  %6d  %12.4f  %11.4f  %16.4f  %5d  %5d  %4d  %9d  %9d  %13d  %10d  %6d  %6.1f ",
                        m, x[x.size() / 2], x.back(), worstSilent[m], nshort[m], nlimit[m],
                        nchi2[m], silent[m], otherMin[m], modelDiffers[m], falseLabel[m], failed[m],
                        ms);
            const auto& p = pulls[m];
            for (std::size_t j = 0; j < p[0].size(); ++j) {
                double s = 0.0, mx = 0.0;
                for (const auto& r : p) {  // (drawn problems differ in their parameters)
                    if (j >= r.size()) continue;
                    s += r[j];
                    mx = std::max(mx, std::fabs(r[j]));
                }
                std::printf(" %+.2f/%.2f", s / double(p.size()), mx);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
        for (int m : methods) {
            all.silent += silent[m];
            all.falseLabel += falseLabel[m];
        }
    }
    std::sort(all.times.begin(), all.times.end());
    std::printf("\nall cases: %d fits, %d more than 1 above what a descent from the end reaches "
                "without a label, %d labelled within 0.05 of the minimum a descent reaches, "
                "median %.2f ms per fit\n",
                all.fits, all.silent, all.falseLabel,
                all.times.empty() ? 0.0 : 1000.0 * all.times[all.times.size() / 2]);
    // Monte Carlo errors against the reference's covariance errors.
    if (monteCarlo) {
        fitacc::Setup su = fitacc::load("hem", 1);
        fitacc::restart(su);
        FITCTL.METHOD() = 2;
        FITCTL(kFcMonte) = 1;
        FITCTL(kFcPasses) = 200;
        CFGPTH.MONTE = "monte.out";
        DOFIT(3);
        const auto ref = fitacc::runLines("refsd hem 1");
        std::printf("\nMonte Carlo (hem, METHOD 2, %d samples): SD beside the reference "
                    "covariance error\n",
                    MCSAMP.NS);
        std::vector<double> refsd;
        if (!ref.empty()) {
            std::istringstream in(ref[0]);
            double x = 0.0;
            while (in >> x) refsd.push_back(x);
        }
        std::size_t j = 0;
        for (const auto& s : su.starts) {
            if (!s.free) continue;
            int q = 0;
            for (int k = 1; k <= MCSAMP.NP; ++k)
                if (MCSAMP.CLS(k) == 2 && MCSAMP.POS(k) == PARTAB.LOCPAR.IDX(s.i, s.s)) q = k;
            double mean = 0.0, sq = 0.0;
            for (int n = 1; n <= MCSAMP.NS; ++n) mean += MCSAMP.VAL(q, n);
            mean /= MCSAMP.NS;
            for (int n = 1; n <= MCSAMP.NS; ++n) sq += std::pow(MCSAMP.VAL(q, n) - mean, 2);
            const double sd = std::sqrt(sq / (MCSAMP.NS - 1));
            const double r = j < refsd.size() ? refsd[j] : 0.0;
            std::printf("  p%d  SD %.6g  reference %.6g  ratio %.3f\n", s.i, sd, r,
                        r > 0 ? sd / r : 0.0);
            ++j;
        }
    }
    if (perFit) std::fclose(perFit);
    setHost(nullptr);
    fs::remove_all(dir);
    return 0;
}
