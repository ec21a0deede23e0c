// Timing of the spectrum plots on a headless window: a full SHODAT of a
// 1024-point spectrum with its frame, and one SIMPLT redraw of model,
// residual and 14 subspectra (each erasing its predecessor).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "platform/headless.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "shellkit/curcat.h"
#include "blocks/pltlay.h"
#include "shellkit/repplt.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"

namespace {
// Builds a synthetic spectrum in the shared blocks and times two plot routines drawing it on a
// headless host. The plot calls get no data as arguments, so fill, the switches, the layout and
// the fonts must all be in place before the first timing. Work happens in a temporary directory,
// which is removed at the end.
void fill(int n, int nsub) {
    SpclstBlock& s = SPCLST;
    FittabBlock& f = FITTAB;
    for (int i = 1; i <= n; ++i) {
        // Spreads the points over a range of 16 ending at +8: with n = 1024, point 512 lies at 0
        // and point 1 at about -7.98.
        const float v = (float(i) - 0.5f * float(n)) * 16.0f / float(n);
        // A dip of depth 0.1 centred at v = 1, with a small sine ripple in place of noise.
        const float y =
            -0.1f / (1.0f + (v - 1.0f) * (v - 1.0f) / 0.02f) + 0.001f * std::sin(float(i));
        s.Y(i, 1) = f.TDATA(i, 1) = y;
        s.SIG(i, 1) = f.TSIG(i, 1) = 0.001f;
        s.VEL(i, 1) = f.TVEL(i, 1) = v;
        s.MASK(i, 1) = f.TMASK(i, 1) = true;
        // The upper bound is included, so nsub = 14 fills 15 curves, from 0 to 14. Each is
        // shallower and shifted further: site 3 has depth 0.025 at v = 0.3.
        for (int site = 0; site <= nsub; ++site)
            MODSPC.THEO(i, 1, site, 0) =
                -0.1f / float(site + 1) /
                (1.0f + (v - 0.1f * float(site)) * (v - 0.1f * float(site)) / 0.02f);
    }
    s.IHDR(1, 1) = f.TIHDR(1, 1) = n;
    s.RHDR(3, 1) = f.TRHDR(3, 1) = 1.0e6f;
    s.RHDR(4, 1) = f.TRHDR(4, 1) = 1.0e4f;
    s.SPNAME(1) = f.TNAME(1) = "bench.dat";
    s.NSPEC = 1;
    s.ICUR = 1;
    s.ITAB = 1;
    PARTAB.NSUB() = nsub;
}

template <class F>
double perCallMs(F f, int reps) {
    // One call outside the clock, so first-use costs do not enter the average.
    f();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / reps;
}
}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "zorva_bench_plots";
    fs::create_directories(dir);
    fs::current_path(dir);
    setenv("HOME", dir.c_str(), 1);
    HeadlessHost host;
    // The library is handed the address of a local object, so host must outlive all drawing.
    setHost(&host);
    ZStateReset();
    ZLibInit("");
    ZGrInit("G");
    // Set before the font is requested, since that call passes only a bare file name.
    gZConfig.chardir = std::string(ZORVA_SOURCE_DIR) + "/data/";
    ZGrCharSet("complexg.chr");
    ZGrCharSize(0.7f, 0.7f);
    ZGrPaletteRgb(0, 191, 191, 191);
    ZGrPaletteRgb(224, 0, 0, 0);
    ZGrPaletteRgb(192, 180, 180, 180);
    SWITCH.GRAPHICS = true;
    SWITCH.XSCALE = 2;
    SWITCH.YSCALE = 2;
    SWITCH.ERRORBARS = SWITCH.TITLE = SWITCH.AUTOX = SWITCH.AUTOY = SWITCH.NOTZOOMED = true;
    SWITCH.DIFFSPEC = SWITCH.PLOTSUBS = true;
    PLTLAY.BOX_LLY = 0.106f;
    PLTLAY.BOX_URX = 0.83f;
    PLTLAY.BOX_URY = 0.96667f;
    PLTLAY.XTMARG = 0.04f;
    PLTLAY.YTMARG = 0.03f;
    PLTFNT.FONTS(1) = "simplexr.chr";
    PLTFNT.FONTS(2) = "simplexg.chr";
    PLTFNT.FONTS(3) = "duplexr.chr";
    PLTFNT.FONTS(4) = "complexg.chr";
    PLTFNT.IFONT = 4;
    std::printf("stroke font loaded: %s\n", IGRTEXT.ICHSET == 1 ? "yes" : "no");
    TXTSCR.ROWS = 30;
    TXTSCR.COLUMNS = 80;
    fill(1024, 14);
    const Framebuffer& fb = host.framebuffer();
    std::printf("window %d x %d\n", fb.width, fb.height);
    const double shoact = perCallMs([] { SHOACT(false); }, 50);
    std::printf("SHODAT, 1024 points with a new frame: %.3f ms (target < 10 ms)\n", shoact);
    // Draws once outside the timing, after the last SHOACT, so that the SIMPLT redraws begin from
    // this plot.
    REPPLT(false);
    const double simplt = perCallMs([] { SIMPLT(0, false); }, 50);
    std::printf("SIMPLT, model + residual + 14 subspectra: %.3f ms (target < 15 ms)\n", simplt);
    // Detaches the host before it is destroyed on leaving main, so no dangling pointer stays
    // registered.
    setHost(nullptr);
    fs::remove_all(dir);
    return 0;
}
