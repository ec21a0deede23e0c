// The chi-squared a fit reports against that of the parameters it hands
// back: for every case of tests/fitting/fitacc.py and every method, the
// reduced chi-squared of the result (title line 3) beside the one a fit with
// every evaluation limit at 0 reports at the handed-back parameters (the
// program's own objective at that point, the bounds widened to hold it).
// Also, for a limit of 0 or below on the local level, whether the result is
// the start put into the box and labelled LIMIT REACHED.
// usage: bench_fitreport [draws=20] [-m method,...] [-s first seed] [-z] [cases...]
// (-z: the limit-0 check as well; prints one line per differing fit)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "../tests/fitting/fitacc.h"
#include "Lib1Dir/ranmar.h"
#include "fitting/cnstrn.h"
#include "physics/fftwrk.h"
#include "platform/headless.h"
#include "runtime/fftpack.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "blocks/shellblk.h"
#include "shell/zorva4.h"

namespace {
// The program's reduced chi-squared at X, as ownChiAt evaluates it.
double ownReducedAt(const std::string& name, int seed, const std::vector<double>& x) {
    (void)fitacc::ownChiAt(name, seed, x);
    return PARWRK.RCHMIN;
}
}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const int nreal = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<std::string> cases;
    std::vector<int> methods = {1, 2, -2, 3, 5};
    int firstSeed = 1;
    bool zero = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-m" && i + 1 < argc) {
            methods.clear();
            for (const char* p = argv[++i]; *p;) {
                char* end = nullptr;
                methods.push_back(static_cast<int>(std::strtol(p, &end, 10)));
                if (end == p) break;
                p = *end == ',' ? end + 1 : end;
            }
        } else if (a == "-s" && i + 1 < argc) {
            firstSeed = std::max(1, std::atoi(argv[++i]));
        } else if (a == "-z") {
            zero = true;
        } else {
            cases.push_back(a);
        }
    }
    if (cases.empty()) cases = {"rand"};
    if (!std::getenv("ZORVA_SOURCE_DIR")) setenv("ZORVA_SOURCE_DIR", ZORVA_SOURCE_DIR, 1);
    const fs::path dir =
        fs::temp_directory_path() / ("zorva_bench_fitreport_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    setenv("HOME", dir.c_str(), 1);
    HeadlessHost host;
    setHost(&host);
    ZStateReset();
    ZLibInit("");
    setStartValues();
    installLibraryHooks();
    TXTSCR.ROWS = 30;
    TXTSCR.COLUMNS = 80;
    RFFTI(2048, FFTWRK.WSAVE.data());
    FFTWRK.NFFT = 2048;
    RMARIN_SEED(1802, 9373);
    int fits = 0, differ = 0, zeroFits = 0, zeroBad = 0;
    for (const std::string& name : cases) {
        for (int seed = firstSeed; seed < firstSeed + nreal; ++seed) {
            for (int m : methods) {
                fitacc::Setup su = fitacc::load(name, seed);
                if (!su.ok) continue;
                fitacc::restart(su);
                FITCTL.METHOD() = m;
                DOFIT(3);
                if (FITSTA.FITSTA > 1) {
                    std::printf("%s %d m%d failed %d\n", name.c_str(), seed, m, FITSTA.FITSTA);
                    continue;
                }
                const double rch = PARWRK.RCHMIN;
                const int label = fitacc::titleLabel();
                const std::vector<double> x = fitacc::freeValues(su);
                const double at = ownReducedAt(name, seed, x);
                ++fits;
                const double rel = std::fabs(rch - at) / std::max(std::fabs(at), 1e-30);
                if (!(rel <= 1e-5)) {
                    ++differ;
                    std::printf("%s %d m%d label %d reported %.7g at its parameters %.7g (rel %.3g)\n",
                                name.c_str(), seed, m, label, rch, at, rel);
                }
                if (!zero) continue;
                // A limit of 0 on the local level: the start into the box, labelled.
                su = fitacc::load(name, seed);
                fitacc::restart(su);
                FITCTL.METHOD() = m;
                FITCTL(kFcEvalLoc) = (seed % 2) ? 0 : -3;
                std::vector<double> lo, hi, st;
                for (const auto& s : su.starts) {
                    if (!s.free) continue;
                    const real l = s.kind == 1 ? PARTAB.LOCPAR.LOW(s.i, s.s) : PARTAB.GARPAR.LOW(1, s.s);
                    const real h = s.kind == 1 ? PARTAB.LOCPAR.UPP(s.i, s.s) : PARTAB.GARPAR.UPP(1, s.s);
                    st.push_back(m == -2 ? s.value : std::clamp(s.value, l, h));
                }
                DOFIT(3);
                ++zeroFits;
                const std::vector<double> z = fitacc::freeValues(su);
                bool bad = fitacc::titleLabel() != fitacc::kLabelLimit || z.size() != st.size();
                // the global-area level keeps its own limit (its start may move)
                std::size_t j = 0;
                for (const auto& s : su.starts) {
                    if (!s.free) continue;
                    if (!bad && j < z.size() && s.kind == 1 && real(z[j]) != real(st[j])) bad = true;
                    ++j;
                }
                if (bad) {
                    ++zeroBad;
                    std::printf("%s %d m%d limit %d: label %d", name.c_str(), seed, m,
                                (seed % 2) ? 0 : -3, fitacc::titleLabel());
                    for (std::size_t j = 0; j < z.size() && j < st.size(); ++j)
                        std::printf(" %g/%g", z[j], st[j]);
                    std::printf("\n");
                }
            }
            std::fflush(stdout);
        }
    }
    std::printf("fits %d, reported chi-squared differs from its parameters' %d; limit-0 fits %d, "
                "not the start labelled %d\n",
                fits, differ, zeroFits, zeroBad);
    setHost(nullptr);
    fs::remove_all(dir);
    return 0;
}
