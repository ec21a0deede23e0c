// Fuzz target: the readers of the program's configuration file and of the
// screen-layout file, fed the same bytes line by line.  Whatever the bytes,
// the switches keep their ranges, the plot box stays ordered inside the
// screen and the pixel sizes stay positive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "shell/getcfg.h"
#include "shell/getscr.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "shell/zorva4.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    resetSwitch();
    resetCfgpth();
    resetProgid();
    resetPltlay();
    resetTxtscr();
    setStartValues();
    INTTOG();
    scrDefaults();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::ostringstream out;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        cfgLine(line);
        scrLine(line, out);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    scrCheckBox(out);
    check(SWITCH.SCDUMP >= 1 && SWITCH.SCDUMP <= 4);
    check(CFGPTH.PATHSEP.trimmed() == "/");
    check(PLTLAY.BOX_LLX >= 0.0f && PLTLAY.BOX_LLX < PLTLAY.BOX_URX && PLTLAY.BOX_URX <= 1.0f);
    check(PLTLAY.BOX_LLY >= 0.0f && PLTLAY.BOX_LLY < PLTLAY.BOX_URY && PLTLAY.BOX_URY <= 1.0f);
    check(TXTSCR.XPIXELS >= 1 && TXTSCR.XPIXELS <= 16384);
    check(TXTSCR.YPIXELS >= 1 && TXTSCR.YPIXELS <= 16384);
    return 0;
}
