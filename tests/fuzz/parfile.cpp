// Fuzz target: the parameter-file reader.  The input is a parameter file.
// After a successful read every count must lie within its table, and a set
// that the writer accepts must read back to the same tables.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fitting/getpar.h"
#include "blocks/partab.h"
#include "fitting/pwrite.h"
#include "runtime/recio.h"
#include "blocks/shellblk.h"
#include "shellkit/message.h"

namespace {

void quiet(std::string_view) {}

std::string tempName(const char* tag) {
    return "/tmp/zorva_fuzz_parfile_" + std::to_string(::getpid()) + tag;
}

int load(const std::string& path) {
    int ierr = ioOpen(IOUNIT.IUNIT, path, FileStatus::kOld);
    if (ierr != Io::kOk) return ierr;
    GETPAR(ierr);
    ioClose(IOUNIT.IUNIT);
    return ierr;
}

bool countsInRange() {
    const auto& p = PARTAB;
    if (FITCTL(1) < 1 || FITCTL(1) > kMaxFitCtl) return false;
    if (p.NGLOB != 1) return false;
    if (p.GLOINT(1, 1) < 1 || p.GLOINT(1, 1) > kMaxGloInt) return false;
    if (p.GLOINT(2, 1) < 0 || p.GLOINT(2, 1) > kMaxGloPar) return false;
    if (p.NSUB() < 0 || p.NSUB() > kMaxSites) return false;
    for (int s = 1; s <= p.NSUB(); ++s) {
        if (p.LOCINT(1, s) < 1 || p.LOCINT(1, s) > kMaxLocInt) return false;
        if (p.LOCINT(2, s) < 0 || p.LOCINT(2, s) > kMaxLocPar) return false;
    }
    return FITCTL(2) == kParVersion;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool init = false;
    if (!init) {
        MSGTAP.errmsg = quiet;
        IOUNIT.IUNIT = 3;
        PROGID.PROGID = "ZORVA";
        init = true;
    }
    resetPartab();
    resetFitctl();
    const std::string in = tempName(".spi");
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    if (load(in) == 0) {
        if (!countsInRange()) __builtin_trap();
        const std::string out = tempName("_out.spi");
        int ierr = 0;
        PWRITE(out, ierr);
        if (ierr == 0) {
            const PartabBlock first = PARTAB;
            const FitctlBlock firstCtl = FITCTL;
            if (load(out) != 0) __builtin_trap();
            // The second read gives the same integers, names and output name
            // as the first (reals are written to seven digits; titles come
            // back cut at an apostrophe).
            const auto& p = PARTAB;
            if (std::memcmp(&first.LOCINT, &p.LOCINT, sizeof p.LOCINT) != 0 ||
                std::memcmp(&first.GLOINT, &p.GLOINT, sizeof p.GLOINT) != 0 ||
                std::memcmp(&first.LOCINM, &p.LOCINM, sizeof p.LOCINM) != 0 ||
                std::memcmp(&first.GLOINM, &p.GLOINM, sizeof p.GLOINM) != 0 ||
                std::memcmp(&first.LOCPAR.NAME, &p.LOCPAR.NAME, sizeof p.LOCPAR.NAME) != 0 ||
                std::memcmp(&first.LOCPAR.KON, &p.LOCPAR.KON, sizeof p.LOCPAR.KON) != 0 ||
                std::memcmp(&first.GLOPAR.NAME, &p.GLOPAR.NAME, sizeof p.GLOPAR.NAME) != 0 ||
                std::memcmp(&first.AFRPAR.NAME, &p.AFRPAR.NAME, sizeof p.AFRPAR.NAME) != 0 ||
                !(first.PAROUT == p.PAROUT) ||
                std::memcmp(&firstCtl, &FITCTL, sizeof firstCtl) != 0)
                __builtin_trap();
        }
        std::remove(out.c_str());
    }
    std::remove(in.c_str());
    return 0;
}
