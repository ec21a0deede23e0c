// Fuzz target: the reader of the calibration log "cal.log".
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/recio.h"
#include "spectra/selcal.h"

namespace {
// Its eight records are the capacity passed to the reader, and the bound checked on count
// afterwards.
Arr1<CalRecord, 8> CAL;

std::string tempName() {
    const char* t = std::getenv("TMPDIR");
    return std::string(t ? t : "/tmp") + "/zorva-fuzz-callog-" + std::to_string(getpid()) + ".log";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once per process, so each input overwrites the same file.
    static const std::string path = tempName();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (ioOpen(3, path, FileStatus::kOld) == 0) {
        // Both counters start at -1, so a reader that returns without setting them is caught by
        // the check below. Its own result is ignored because damaged logs are expected input.
        int4 count = -1, skipped = -1;
        (void)readCalLog(3, FView1<CalRecord>(CAL.data(), 8), count, &skipped);
        // This comes before the loop because count is then used as an index into CAL.
        if (count < 0 || count > 8 || skipped < 0) __builtin_trap();
        for (int i = 1; i <= count; ++i) {
            if (!std::isfinite(CAL(i).zero) || !std::isfinite(CAL(i).step)) __builtin_trap();
            // every calibration read formats back into the log's layout
            if (calHeaderRecord(CAL(i)).size() != std::size_t(kCalHdrLen)) __builtin_trap();
        }
        (void)ioClose(3);
    }
    std::remove(path.c_str());
    return 0;
}
