// Fuzz target: typed numbers through the library's text-to-number routines,
// and the format interpreter with arbitrary format texts.  A converted real
// is always finite; an error always leaves 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "screenlib/text/zfmtwrite.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zstr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view s(reinterpret_cast<const char*>(data), size);
    ZStateReset();
    real v = 1.0f;
    ZStrToReal(s, v);
    if (!std::isfinite(v)) std::abort();
    if (gZError.last != 0 && v != 0.0f) std::abort();
    gZError.last = 0;
    int i = 1;
    ZStrToInt(s, i);
    if (gZError.last != 0 && i != 0) std::abort();
    char rec[110];
    fmtWriteReal(s, 1234.5f, rec, 110);
    fmtWriteInt(s, -42, rec, 110);
    FText<20> out;
    ZStrFromReal(v, out, s);
    return 0;
}
