// Fuzz target: the reader of the screen library's configuration file.
// Whatever the bytes, the settings stay inside their ranges and no read or
// write leaves its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"

namespace {
// Resets the library state, feeds the whole input in as configuration text and aborts when a
// resulting setting breaks its rule. The reset comes first so that no setting carries over from an
// earlier input.
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ZStateReset();
    ZLibConfigText(std::string_view(reinterpret_cast<const char*>(data), size));
    check(gZError.mode >= 0 && gZError.mode <= 4);
    check(gHostRequest.font_w >= 0 && gHostRequest.font_w <= 64);
    check(gHostRequest.font_h >= 0 && gHostRequest.font_h <= 64);
    // Pixel counts are held as zero or negative numbers, so the limit of 16384 is a lower bound
    // here.
    check(gHostRequest.pixelh <= 0 && gHostRequest.pixelh >= -16384);
    check(gHostRequest.pixelv <= 0 && gHostRequest.pixelv >= -16384);
    check(gHostRequest.winpos_x >= -32768 && gHostRequest.winpos_x <= 32767);
    check(gHostRequest.sysmenu == 0 || gHostRequest.sysmenu == 1);
    check(gZConfig.printer >= 0 && gZConfig.printer <= 38);
    check(gZConfig.plotter >= 0 && gZConfig.plotter <= 10);
    check(gZConfig.mouse >= 0 && gZConfig.mouse <= 3);
    check(gZConfig.hpgl2 >= 0 && gZConfig.hpgl2 <= 5);
    int units[3] = {gZConfig.lfngen, gZConfig.lfnploto, gZConfig.lfnploti};
    for (int u : units) check(u >= 7 && u <= 99);
    // The range test alone would let two units share a number, so each pair is compared.
    check(units[0] != units[1] && units[0] != units[2] && units[1] != units[2]);
    for (int i = 1; i <= kZKeySlots; ++i) check(gZKeyTab.code(i) >= 0);
    // The two colours are tied: a foreground of 7 requires a background of 8.
    check(gZConfig.default_fg + gZConfig.default_bg == 15);
    return 0;
}
