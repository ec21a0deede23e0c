// Time to save a 128-entry list of 1024 channels as one binary list file and
// to load it back into the list (target: under 50 ms each).
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/recio.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "spectra/binio.h"
#include "spectra/readsp.h"
#include "blocks/spclst.h"

namespace {
double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

// Fills every list slot, then runs five rounds that each save the list and read that file back,
// keeping the fastest time of each direction. A wrong status or entry count ends the run with exit
// code 1 before any time is printed.
int main() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zorva-bench-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so dir must be built from tmpl after this
    // call.
    if (!mkdtemp(tmpl.data())) return 1;
    const std::filesystem::path dir = tmpl;
    const std::string file = (dir / "list.b").string();
    IOUNIT.IUNIT = 3;
    CFGPTH.PATHSEP = "/";
    MSGTAP.errmsg = [](std::string_view) {};
    MSGTAP.message = [](std::string_view) {};
    auto& s = SPCLST;
    for (int k = 1; k <= kMaxSpec; ++k) {
        s.SPNAME(k) = "spectrum" + std::to_string(k);
        s.SPCOMM(6, k) = "listname = spectrum" + std::to_string(k);
        s.IHDR(1, k) = kMaxChan;
        s.IHDR(5, k) = 1;
        s.RHDR(4, k) = 1.0e6f;
        s.RHDR(7, k) = 0.02f;
        // The step per channel grows with the slot number, so the slots hold different curves:
        // channel 100 is sin(1) in slot 1 and sin(2) in slot 2.
        for (int i = 1; i <= kMaxChan; ++i) s.Y(i, k) = std::sin(0.01f * float(i * k));
    }
    s.NSPEC = kMaxSpec;
    const int reps = 5;
    // Starts far above a real duration, so the first round always replaces it.
    double saveBest = 1e9, loadBest = 1e9;
    for (int r = 0; r < reps; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        FText<kSpNameLen> name(file);
        int4 nw = 0, st = 0;
        BINIO(FView1<FText<kSpNameLen>>(&name, 1), IOUNIT.IUNIT, 1, s.NSPEC, listComm(1),
              listIhdr(1), listRhdr(1), listValues(1), nw, st);
        // The clock is read before the checks, which keeps them out of the figure.
        saveBest = std::min(saveBest, msSince(t0));
        if (st != 0 || nw != kMaxSpec) {
            std::printf("save failed: status %d\n", st);
            return 1;
        }
        SWITCH.INFTYP = 1;
        int4 ilast = 0;
        t0 = std::chrono::steady_clock::now();
        READSP(file, 1, ilast, st);
        loadBest = std::min(loadBest, msSince(t0));
        if (st != 0 || ilast != kMaxSpec) {
            std::printf("load failed: status %d, last slot %d\n", st, ilast);
            return 1;
        }
    }
    // The file size is read here, so the directory can only be removed afterwards.
    std::printf("list file of %d entries x %d channels (%ju bytes), best of %d:\n", kMaxSpec,
                kMaxChan, std::uintmax_t(std::filesystem::file_size(file)), reps);
    std::printf("  save (List Save writer)  %8.2f ms   target < 50 ms\n", saveBest);
    std::printf("  load (Data Load, fmt 1)  %8.2f ms   target < 50 ms\n", loadBest);
    std::filesystem::remove_all(dir);
    return 0;
}
