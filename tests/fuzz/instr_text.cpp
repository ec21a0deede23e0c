// Fuzz target: the instrument and laboratory text readers.  The first byte
// picks the reader, the next 16 bytes answer its dialogues (keys on the
// headless host and yes/no), the rest is the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "blocks/shellblk.h"
#include "prep_fuzzhost.h"
#include "runtime/recio.h"
#include "spectra/ascifr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One selector byte plus sixteen answer bytes are needed. An input of exactly 17 bytes is
    // accepted and gives an empty file.
    if (size < 17) return 0;
    static const std::string path = prepfuzz::home() + "/input.txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 17, 1, size - 17, f);
    std::fclose(f);
    // The answers are installed anew for each input, before the reader starts, so its dialogues
    // depend on this input alone.
    prepfuzz::install(data + 1, 16);
    IOUNIT.IUNIT = 3;
    // Static storage keeps the large arrays off the stack. Their contents carry over from one
    // input to the next.
    static Arr1<real, kMaxChan> y, vel;
    static Arr1<FText<kCommLen>, kCommLines> comm;
    static Arr1<int4, kHdrLen> ih;
    static Arr1<real, kHdrLen> rh;
    int4 st = 0;
    // The channel limit reuses the first answer byte and ranges from 1 to 1 + 255 * 9 = 2296; a
    // byte of 100 gives 901. Only the readers of cases 0 to 2 take it.
    const int4 n = 1 + data[1] * 9;
    prepfuzz::run([&] {
        // The selector is taken modulo 16, so every byte value picks a reader. The status is not
        // looked at afterwards: a refused file is a normal outcome.
        switch (data[0] % 16) {
            case 0:
                ASCIFR(path, n, y, 6, comm, 10, ih, 10, rh, st);
                break;
            case 1:
                ASCICC(path, n, y, 6, comm, 10, ih, 10, rh, st);
                break;
            case 2:
                ASCIVP(path, n, vel, y, 6, comm, 10, ih, 10, rh, st);
                break;
            case 3:
                CAN1024(path, 1024, y, 2, comm, ih, rh, st);
                break;
            case 4:
                CAN512(path, 1024, y, 2, comm, ih, rh, st);
                break;
            case 5:
                ASC35P(path, 1024, y, 2, comm, ih, rh, st);
                break;
            case 6:
                RGRASC(path, 1024, y, 2, comm, ih, rh, st);
                break;
            case 7:
                ASCELS(path, 1024, y, 6, comm, ih, rh, st);
                break;
            case 8:
                ASCCMR(path, y, comm, ih, rh, st);
                break;
            case 9:
                ASCCMP(path, y, comm, ih, rh, st);
                break;
            case 10:
                ASCCMF(path, y, comm, ih, rh, st);
                break;
            case 11:
                ASCEMU(path, y, comm, ih, rh, st);
                break;
            case 12:
                VRMASC(path, 1024, y, 2, comm, ih, rh, st);
                break;
            case 13:
                MONASI(path, y, comm, ih, rh, st);
                break;
            case 15:
                readCmuLayouts(path, y, comm, ih, rh, st);  // the three CMU layouts in turn
                break;
            // Reached only by the value 14, the one remainder without a case of its own.
            default:
                ASCMAA(path, 0, 1024, 0, y, 3, comm, 3, ih, 0, rh, st);
                break;
        }
    });
    // Closes whatever unit a reader left open, so that it cannot carry over to the next input,
    // which rewrites the same path.
    ioCloseAll();
    return 0;
}
