// Fuzz target: the graphics primitives with random co-ordinates, sizes and
// styles through the screen (a headless window) and one hardcopy driver at a
// time: PostScript (page or EPSF), HP-GL (with and without native fills) or
// the PCL laser printer.  The first byte picks the driver; the rest is a
// program of drawing commands whose operands are raw 32-bit floats, so huge,
// tiny and non-finite values all come.  Every command must finish (the run
// uses a per-input time limit to find loops that do not end), the sanitizers
// must stay quiet, and a PostScript or HP-GL file must never hold a field of
// asterisks (its reader would stop there).  With ZORVA_FUZZ_KEEP_HPGL set to
// a directory every HP-GL file is kept there (tests feed them to hp2xx).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screenlib/graphics/zgraphics.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/graphics/zpgchart.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "tests/fontdir.h"

namespace {

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    bool more() const { return n > 0; }
    std::uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    float real() {
        std::uint8_t b[4] = {byte(), byte(), byte(), byte()};
        float v;
        std::memcpy(&v, b, 4);
        return v;
    }
};

HeadlessHost* g_host = nullptr;

void start() {
    if (!g_host) g_host = new HeadlessHost(640, 480);
    setHost(g_host);
    ZGrStateReset();
    ZGrLeaveTextSide();
    resetGrKept();
    ZGrScreenReset();
    ZGrSetScreenDriver(nullptr);
    ZGrSetHardcopyDispatch(nullptr);
    // The text side of the library started afresh, without a configuration file.
    ZStateReset();
    ZLibInit("");
    gZConfig.chardir = fontDirField(ZORVA_SOURCE_DIR "/data/");
    IPRNMODEL = GrPrinterModel{};
    IHCTEXT = GrHardcopyTexts{};
    ZGrHardcopySelect(0, 0, 0);
    ZGrHardcopyTempName();
    ZRasterSetWordLimit(1LL << 22);
}

// The PCL laser printer (150 dpi on a small page).
void laserModel() {
    IDEVSEL.HCMODEL = 11;
    GrPrinterModel& p = IPRNMODEL;
    p.resClass = 7;
    p.resCount = 4;
    const int res[4] = {300, 150, 100, 75};
    for (int i = 0; i < 4; ++i) p.res(i + 1) = res[i];
    p.planes = 1;
    p.coding = 0;
    p.compression = 2;
    p.rasterA = 23;
    p.rasterB = 1;
}

std::string textOf(Reader& in) {
    std::string t;
    const int len = in.byte() % 12;
    for (int i = 0; i < len; ++i) {
        char c = char(in.byte());
        if (c == '*') c = 'x';  // the file check below looks for asterisks
        t += c;
    }
    return t;
}

}  // namespace

namespace {
// The plot files go to a directory of this run's own, made once.
const std::string& plotDir() {
    static const std::string dir = [] {
        const char* t = std::getenv("TMPDIR");
        std::string tmpl = std::string(t && *t ? t : "/tmp") + "/zorva_fuzz_gr_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        return std::string(made ? made : ".");
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    start();
    const int driver = in.byte() % 6;
    const char* ext = ".ps";
    if (driver <= 1) {
        ZGrSetHardcopyDispatch(ZGrPostScriptDriver);
    } else if (driver <= 3) {
        ZGrHardcopyDriver(driver == 2 ? 1 : 6);
        ZGrSetHardcopyDispatch(ZGrHpglDriver);
        ext = ".plt";
    } else if (driver == 4) {
        laserModel();
        ZGrSetHardcopyDispatch(ZGrRasterDriver);
        ext = ".prn";
    }
    ZGrInit("G", 320, 240, 256);
    const std::string file = plotDir() + "/plot" + ext;
    if (driver <= 4) {
        if (driver == 1) ZGrHardcopyOption(22, 1);
        if (driver == 3) ZGrHardcopyOption(25, 1);
        if (driver == 4) {
            ZGrHardcopyOption(1, 144);
            ZGrHardcopyOption(2, 108);
        }
        ZGrHardcopy(file);
    }
    ZGrUserUnits(0, 0, 1, 1);
    for (int steps = 0; in.more() && steps < 64; ++steps) {
        switch (in.byte() % 24) {
            case 0: {
                const float a = in.real(), b = in.real(), c = in.real(), d = in.real();
                ZGrRectangle(a, b, c, d);
                break;
            }
            case 1: {
                const float a = in.real(), b = in.real(), c = in.real(), d = in.real(),
                            e = in.real(), f = in.real();
                ZGrTriangle(a, b, c, d, e, f);
                break;
            }
            case 2: {
                const float a = in.real(), b = in.real(), c = in.real();
                ZGrCircle(a, b, c);
                break;
            }
            case 3: {
                const float a = in.real(), b = in.real(), c = in.real(), d = in.real();
                ZGrEllipse(a, b, c, d);
                break;
            }
            case 4:
            case 5: {
                const int n = 1 + in.byte() % 12;
                std::vector<real> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i) {
                    x[std::size_t(i)] = in.real();
                    y[std::size_t(i)] = in.real();
                }
                const int device = in.byte() % 2;
                ZGrPolygonComplex(x.data(), y.data(), n, device);
                break;
            }
            case 6: {
                const int n = 1 + in.byte() % 12;
                std::vector<real> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i) {
                    x[std::size_t(i)] = in.real();
                    y[std::size_t(i)] = in.real();
                }
                ZGrPolyline(x.data(), y.data(), n, in.byte() % 2);
                break;
            }
            case 7: {
                const float a = in.real(), b = in.real(), c = in.real(), d = in.real();
                ZGrLineSegment(a, b, c, d);
                break;
            }
            case 8: {
                const float a = in.real(), b = in.real();
                ZGrMoveAbs(a, b);
                ZGrPointRel(0, 0);
                break;
            }
            case 9: {
                const float a = in.real(), b = in.real();
                ZGrMarker(a, b, in.byte() % 22);
                break;
            }
            case 10: {
                const int s = int(in.byte() % 9) - 3;
                const int d = int(in.byte() % 7) - 1;
                const int a = int(in.byte() % 6) - 1;
                ZGrFillStyle(s, d, a);
                break;
            }
            case 11:
                ZGrLineType(in.byte() % 8);
                break;
            case 12:
                ZGrColourN(in.byte());
                break;
            case 13: {
                const float a = in.real(), b = in.real(), c = in.real(), d = in.real();
                ZGrUserUnits(a, b, c, d);
                break;
            }
            case 14: {
                const float a = in.real(), b = in.real(), c = in.real(), d = in.real();
                ZGrArea(a, b, c, d);
                break;
            }
            case 15: {
                const float a = in.real(), b = in.real();
                ZGrCharSize(a, b);
                break;
            }
            case 16:
                ZGrCharAngle(in.real());
                break;
            case 17: {
                static const char* const kSets[4] = {"H", "simplexr.chr", "complexg.chr",
                                                     "fixed.chr"};
                ZGrCharSet(kSets[in.byte() % 4]);
                break;
            }
            case 18: {
                const float a = in.real(), b = in.real();
                IGRTEXT.ITXVRT = in.byte() % 2;
                static const char* const kJust[3] = {"L", "C", "R"};
                ZGrCharJustify(kJust[in.byte() % 3]);
                ZGrCharOut(a, b, textOf(in));
                break;
            }
            case 19: {
                static const char* const kModes[4] = {"N", "O", "A", "E"};
                ZGrDrawMode(kModes[in.byte() % 4]);
                break;
            }
            case 20:
                ZGrCharSlant(in.real());
                break;
            case 21: {
                const float a = in.real(), b = in.real(), c = in.real(), d = in.real();
                ZPgDataUnits(a, b, c, d);
                ZPgTitleY(textOf(in), "CV");
                break;
            }
            case 22:
                ZGrAreaClear();
                break;
            default: {
                const float a = in.real(), b = in.real();
                ZGrLineAbs(a, b);
                break;
            }
        }
    }
    if (driver <= 4) {
        ZGrHardcopy("S");
        if (driver <= 3) {
            std::ifstream f(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(f)), {});
            if (text.find('*') != std::string::npos) __builtin_trap();
            // ZORVA_FUZZ_KEEP_HPGL names a directory that gets a copy of every
            // HP-GL file, for hp2xx to read afterwards.
            const char* keep = std::getenv("ZORVA_FUZZ_KEEP_HPGL");
            if (keep && *keep && driver >= 2) {
                static int kept = 0;
                std::ofstream(std::string(keep) + "/plot" + std::to_string(++kept) + ".plt",
                              std::ios::binary)
                    << text;
            }
        }
        std::remove(file.c_str());
    }
    setHost(nullptr);
    return 0;
}
