// Fuzz target: the field-description parser and the formatted writer.  The
// input is a description, then (after a NUL) a record to read with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/recio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::size_t cut = in.find('\0');
    std::string_view desc = in.substr(0, cut);
    std::string_view rec = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
    Fmt f(desc);
    if (!f.ok()) return 0;
    std::string out;
    const real xs[] = {0.0f, -1.5f, 3.4e38f, 1e-40f, 123.456f, -0.0f};
    Arr1<int4, 3> iv;
    iv(1) = -2147483647 - 1;
    iv(2) = 0;
    iv(3) = 99999;
    FText<12> t("text  value");
    (void)writeFmt(out, f, xs[0], xs[1], iv, t, xs[2], int2(-7), xs[3], 1.0e300, xs[4], "abc",
                   xs[5]);
    (void)writeFmt(out, f);
    real a = 0, b = 0;
    int4 n = 0;
    FText<5> s;
    (void)readFmt(rec, f, a, n, s, b, iv);
    return 0;
}
