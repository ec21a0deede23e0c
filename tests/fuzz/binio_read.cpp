// Fuzz target: the binary list file reader, plain and packed, on any bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/recio.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "spectra/binio.h"

namespace {
// Room for 128 spectra of 1024 channels. The values alone are 131072 reals, so the one instance is
// global and stays off the stack.
struct Cols {
    Arr1<FText<40>, 128> names;
    Arr2<FText<72>, 6, 128> comm;
    Arr2<int4, 10, 128> ihdr;
    Arr2<real, 10, 128> rhdr;
    Arr2<real, 1024, 128> vals;
};
Cols C;

// The process number in the name keeps fuzzers running side by side from overwriting each other's
// file.
std::string tempName() {
    const char* t = std::getenv("TMPDIR");
    return std::string(t ? t : "/tmp") + "/zorva-fuzz-binio-" + std::to_string(getpid()) + ".b";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = tempName();
    MSGTAP.errmsg = [](std::string_view) {};
    MSGTAP.message = [](std::string_view) {};
    IOUNIT.IUNIT = 3;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The limit comes from the file's own first byte and lies in 1 to 128: a byte of 200 gives 1 +
    // 72 = 73. Empty input has no first byte to read and gets 1.
    const int nmax = size ? 1 + data[0] % 128 : 1;
    for (bool packed : {false, true}) {
        // Set again for each pass, so the packed reader does not depend on what the plain one left
        // there.
        C.names(1) = path;
        int4 nread = 0, status = 0;
        (packed ? BINIOP : BINIO)(FView1<FText<40>>(C.names.data(), 128), 3, 0, nmax,
                                  FView2<FText<72>>(C.comm.data(), 6, 128),
                                  FView2<int4>(C.ihdr.data(), 10, 128),
                                  FView2<real>(C.rhdr.data(), 10, 128),
                                  FView2<real>(C.vals.data(), 1024, 128), nread, status);
        // The counts must hold whatever the status says, since callers index the arrays with them.
        if (nread < 0 || nread > nmax) __builtin_trap();
        for (int k = 1; k <= nread; ++k)
            if (C.ihdr(1, k) < 0 || C.ihdr(1, k) > 1024) __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
