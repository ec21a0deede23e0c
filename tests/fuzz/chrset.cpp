// Fuzz target: stroke character-set files.  Each input is written to a file,
// loaded as a set and, when accepted, every code is drawn.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "screenlib/graphics/zgraphics.h"

namespace {
void noDriver(int) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/zorva_fuzz_chr_" + std::to_string(::getpid()) + ".chr";
    static bool ready = false;
    if (!ready) {
        ZGrStateReset();
        ZGrSetScreenDriver(noDriver);
        ZGrInit("H");
        IDEVSEL.ISCRON = 1;
        ready = true;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    ZGrCharCacheClear();
    ZGrCharSet("H");
    ZGrCharSet(path);
    if (IGRTEXT.ICHSET != 0) {
        std::string all;
        for (int c = 1; c <= 255; ++c) all.push_back(char(c));
        ZGrCharAngle(30);
        ZGrCharOut(0.5f, 0.5f, all);
    }
    return 0;
}
