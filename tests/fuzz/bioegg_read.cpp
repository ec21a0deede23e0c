// Fuzz target: the scaler binary reader on the headless host.  The first 16
// bytes answer the dialogues (keys and yes/no), the rest is the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "prep_fuzzhost.h"
#include "runtime/recio.h"
#include "spectra/bioegg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    static const std::string path = prepfuzz::home() + "/input.mcs";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 16, 1, size - 16, f);
    std::fclose(f);
    prepfuzz::install(data, 16);
    static Arr1<real, kMaxChan> y;
    static Arr1<FText<kCommLen>, kCommLines> comm;
    static Arr1<int4, kHdrLen> ih;
    static Arr1<real, kHdrLen> rh;
    int4 nread = 0, st = 0;
    prepfuzz::run([&] { BIOEGG(path, 3, 0, 1, comm, ih, rh, y, nread, st); });
    ioCloseAll();
    return 0;
}
