// Fuzz target: the Monte Carlo result-file reader of the Monte Carlo plot.
// After a successful read the counts lie within the tables, every histogram
// sums to 1 and the selection is the top left cell.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fitting/scaplt.h"
#include "blocks/shellblk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IOUNIT.IUNIT = 3;
    const std::string in = "/tmp/zorva_fuzz_monte_" + std::to_string(::getpid()) + ".out";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    if (readMonteCarlo(in) == 0) {
        const McplotBlock& m = MCPLOT;
        if (m.NSAMP < 1 || m.NSAMP > kMcMaxSamples || m.NPAR < 1 || m.NPAR > kMcMaxPars)
            __builtin_trap();
        if (m.I != 1 || m.J != m.NPAR) __builtin_trap();
        for (int j = 1; j <= m.NPAR; ++j) {
            double sum = 0.0;
            for (int b = 1; b <= kMcBins; ++b) sum += m.HIST(b, j);
            // A spread beyond the real range is binned in double precision;
            // every sample still lands in one bin.
            if (!(std::fabs(sum - 1.0) < 1e-3)) __builtin_trap();
        }
    }
    std::remove(in.c_str());
    return 0;
}
