// Fuzz target: the reader of the program's own text spectrum format.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/recio.h"
#include "blocks/shellblk.h"
#include "shellkit/message.h"
#include "spectra/ascin.h"

namespace {
Arr1<real, 1024> Y;
Arr1<FText<72>, 6> COMM;
Arr1<int4, 10> IHDR;
Arr1<real, 10> RHDR;

std::string tempName() {
    const char* t = std::getenv("TMPDIR");
    return std::string(t ? t : "/tmp") + "/zorva-fuzz-ascin-" + std::to_string(getpid()) + ".dat";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = tempName();
    IOUNIT.IUNIT = 3;
    // The reader's warnings (values left empty, a last value that may be
    // cut) go to a tap: no screen here.
    MSGTAP.errmsg = [](std::string_view) {};
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    int4 status = 0;
    ASCIN(path, 1024, Y, 6, COMM, 10, IHDR, 10, RHDR, status);
    if (status == 0) {
        if (IHDR(1) < 0 || IHDR(1) > 1024) __builtin_trap();
        for (int i = 1; i <= IHDR(1); ++i)
            if (!std::isfinite(Y(i))) __builtin_trap();
    } else {
        // the refusal's reason walks the same file
        const std::string why = textFileRefusal(path, status);
        if (why.rfind("~Error~:  Text file not read (", 0) != 0) __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
