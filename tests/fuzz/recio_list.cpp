// Fuzz target: the list-directed (free-format) reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/recio.h"

// Reads the same bytes twice, first into number arrays, text and scalars, then into text and a
// longer real array, ignoring the returned status.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    Arr1<int4, 10> ih;
    Arr1<real, 10> rh;
    FText<10> name;
    int2 k = 0;
    double d = 0;
    Arr1<real, 64> y;
    (void)readList(in, ih, rh, name, k, d, y);
    (void)readList(in, name, y);
    return 0;
}
