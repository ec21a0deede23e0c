#include "screenlib/graphics/zgrinit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrchar.h"
#include "screenlib/graphics/zgrclip.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrhardcopy.h"
#include "screenlib/graphics/zgrjoin.h"
#include "screenlib/graphics/zgrlocate.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zpgchart.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"

namespace {
// Installed by ZGrSetHardcopyStop (the hard-copy side), like the function
// tables of the map.
void (*g_hardcopy_stop)() = nullptr;

bool hasLetter(const char* letters, char c) {
    if (!letters) return false;
    for (const char* p = letters; *p; ++p)
        if (*p == c || *p == char(c + ('a' - 'A'))) return true;
    return false;
}

bool finiteAll(real a, real b) { return std::isfinite(a) && std::isfinite(b); }

const char* const kProbeFonts[6] = {"swiss.chr",    "swissbld.chr", "roman.chr",
                                    "romanbld.chr", "fixed.chr",    "fixedbld.chr"};

// The text side's display-mode switch; the screen switch of the graphics
// side follows the text side's after it.
void screenModeSet(const char* letters, int ncols, int nrows, int ncolours) {
    ZScreenModeSet(letters, ncols, nrows, ncolours);
    IDEVSEL.ISCRON = gZGeo.screen_device;
}
// Keeps the current text mode for ZGrEnd (mode 0 when graphics is up).
void screenModeKeep() { IGRKEPT.savedMode = gZGeo.kind == 1 ? gZGeo.cur_mode : 0; }
void screenModeBack() { ZScreenModeN(IGRKEPT.savedMode); }
}  // namespace

void ZGrSetHardcopyStop(void (*fn)()) { g_hardcopy_stop = fn; }

static void hardcopyStop() {
    if (g_hardcopy_stop) g_hardcopy_stop();
}

void ZGrDisplaySetup(bool defaults) {
    GrState& s = IGRSTAT;
    const bool text = gZGeo.kind == 1;
    const int pixelW = gZGeo.px_w, pixelH = gZGeo.px_h;
    if (defaults) {
        IPALETTE.colours = text ? 16 : 256;
        ZGrPaletteDefaults();
    }
    if (text || pixelW <= 0 || pixelH <= 0) {
        s.IDEVW = 756;
        s.IDEVH = 540;
    } else {
        s.IDEVW = pixelW;
        s.IDEVH = pixelH;
        s.ASPECT = real(pixelW) / real(pixelH);
    }
    s.DEVW = real(s.IDEVW) - 0.01f;
    s.DEVH = real(s.IDEVH) - 0.01f;
    if (s.initialised && (!defaults || pixelW > 0)) {
        ZGrArea(s.AREAX1, s.AREAY1, s.AREAX2, s.AREAY2);
        // Device colour numbers follow the display's colour count.
        int prev = s.IGRCOL(1, 1), cur = s.IGRCOL(2, 1);
        int prgb = s.IGRCOL(1, 2), crgb = s.IGRCOL(2, 2);
        ZGrColourNDevices(prev, prgb, ZGrColourDeviceMap(prev), 1);
        ZGrColourNDevices(cur, crgb, ZGrColourDeviceMap(cur), 1);
        ZGrScreenDriverCall(GrOpDrawMode);
        ZGrScreenDriverCall(GrOpLineStyle);
        ZGrScreenDriverCall(GrOpLineWidth);
        ZGrScreenDriverCall(GrOpFont);
    }
}

void ZGrInit(const char* letters, int nxpix, int nypix, int ncolours) {
    GrState& s = IGRSTAT;
    GrText& t = IGRTEXT;
    // The text side's graphics operations are the graphics side's from now on.
    if (!ZGrJoined()) ZGrJoinTextSide();
    // 1. character and text state, area
    t.CHNX = 75.0f;
    t.CHNY = 25.0f;
    t.CHWFAC = t.CHHFAC = 1.0f;
    t.TXANG = 0.0f;
    t.TXCOS = 1.0f;
    t.TXSINX = t.TXSINY = 0.0f;
    t.IHWFNT = 1;
    IDEVSEL.angleStep(1) = IDEVSEL.angleStep(2) = 1;
    s.AREAFW = s.AREAFH = 1.0f;
    s.UXRNG = s.UYRNG = 1.0f;
    s.AREAX1 = s.AREAY1 = 0.0f;
    s.AREAX2 = s.AREAY2 = 1.0f;
    s.initialised = true;
    // 2. keep the text mode for ZGrEnd
    if (!IGRKEPT.textSaved) {
        screenModeKeep();
        IGRKEPT.textSaved = true;
    }
    // 3. colours and pen
    s.ICOLMD = 1;
    bool rev = gZConfig.reverse != 0;
    s.IGRCOL(2, 1) = 223;
    s.IGRCOL(1, 1) = 0;
    s.IGRCOL(2, 2) = rev ? 0 : 16777215;
    s.IGRCOL(1, 2) = rev ? 16777215 : 0;
    s.IGRCOL(2, 0) = ZGrColourDeviceMap(223);
    s.IGRCOL(1, 0) = 0;
    s.ILWID = 1;
    s.IDRMOD = 0;
    s.ILTYPE = 0;
    // 4. display mode
    if (hasLetter(letters, 'H')) {
        IDEVSEL.ISCRON = 0;
        gZGeo.screen_device = 0;
        ZGrDisplaySetup(true);
    } else {
        screenModeSet("G", nxpix > 0 ? nxpix : 800, nypix > 0 ? nypix : 600,
                      ncolours > 0 ? ncolours : 256);
    }
    // 5. hardware characters
    t.ICHSET = 0;
    t.ITXJUS = 1;
    t.ITXHW = 0;
    t.ITXVRT = 0;
    t.name = "H";
    // 6. probe the stroke fonts once per process, silently
    if (!t.probed) {
        t.probed = true;
        ZErrorState& e = gZError;
        const int mode = e.mode, last = e.last;
        e.mode = 0;
        for (int i = 0; i < 6; ++i) {
            e.last = 0;
            ZGrCharSet(kProbeFonts[i]);
            t.ICHAVL(i + 1) = e.last == 0 ? 1 : 0;
        }
        ZGrCharSet("H");
        e.last = last;
        e.mode = mode;
    }
    // 7.-8. hardcopy in progress ended; hardcopy driver initialised, its
    // options kept over it with "P" once a hard copy has started
    hardcopyStop();
    const bool keep_options = IDEVSEL.IHCDRV != 0 && hasLetter(letters, 'P');
    const Arr1<int4, 27> kept = s.HCOPT;
    for (int n = 1; n <= 27; ++n) s.HCOPT(n) = 0;
    IGROPND.I2 = 0;
    GHCDRV(GrOpInit);
    if (keep_options)
        for (int n = 1; n <= 27; ++n) ZGrHardcopyOption(n, kept(n));
    ZGrHardcopySync();
    // 9. units, border, current point, fill
    ZGrUserUnits(0.0f, 0.0f, 1.0f, 1.0f);
    s.IFBORD = true;
    s.UXCUR = s.UYCUR = 0.0f;
    s.IFSTYL = 0;
    s.IFLREQ(1) = s.IFLREQ(2) = 0;
    // 10. locator device
    ZGrLocatorDevice(" ");
    // 11. chart state
    ZPgReset();
}

void ZGrEnd() {
    if (IGRKEPT.textSaved)
        hardcopyStop();
    else
        screenModeKeep();
    if (IDEVSEL.ISCRON != 0) {
        screenModeBack();
        IDEVSEL.ISCRON = 0;
        gZGeo.screen_device = 0;
    }
    IGRKEPT.textSaved = false;
}

void ZGrArea(real x1, real y1, real x2, real y2) {
    GrState& s = IGRSTAT;
    auto bad = [](real a, real b) {
        return !finiteAll(a, b) || b <= a || b > 1.0f || b <= 0.0f || a < 0.0f || a >= 1.0f;
    };
    s.AREAX1 = x1;
    s.AREAX2 = x2;
    if (bad(x1, x2)) {
        s.AREAX1 = 0.0f;
        s.AREAX2 = 1.0f;
        ZLibErrorReport(44);
    }
    s.AREAY1 = y1;
    s.AREAY2 = y2;
    if (bad(y1, y2)) {
        s.AREAY1 = 0.0f;
        s.AREAY2 = 1.0f;
        ZLibErrorReport(44);
    }
    ZGrClipSet(s.AREAX1 * s.DEVW, s.AREAY1 * s.DEVH, s.AREAX2 * s.DEVW, s.AREAY2 * s.DEVH);
    s.UXSCAL = s.UXRNG > 0.0f ? s.CLIPDW / s.UXRNG : s.CLIPDW;
    s.UYSCAL = s.UYRNG > 0.0f ? s.CLIPDH / s.UYRNG : s.CLIPDH;
    ZGrLocatorLimits(s.AREAX1, s.AREAY1, s.AREAX2, s.AREAY2);
    ZGrHardcopyDriverCall(GrOpClip);
    s.AREAFW = s.AREAX2 - s.AREAX1;
    s.AREAFH = s.AREAY2 - s.AREAY1;
    s.AREADW = s.CLIPDW;
    s.AREADH = s.CLIPDH;
    ZGrCharAngle(IGRTEXT.TXANG);
    ZGrCharSize(IGRTEXT.CHWFAC, IGRTEXT.CHHFAC);
}

void ZGrUserUnits(real xmin, real ymin, real xmax, real ymax) {
    GrState& s = IGRSTAT;
    // A range must be finite, positive and give a finite, non-zero scale.
    auto good = [](real lo, real hi, real size) {
        if (!finiteAll(lo, hi) || !(lo < hi)) return false;
        real r = hi - lo;
        if (!std::isfinite(r) || r <= 0.0f) return false;
        real sc = size / r;
        return std::isfinite(sc) && sc > 0.0f;
    };
    real w = s.CLIPDW > 0.0f ? s.CLIPDW : 1.0f, h = s.CLIPDH > 0.0f ? s.CLIPDH : 1.0f;
    if (good(xmin, xmax, w)) {
        s.UXMIN = xmin;
        s.UXMAX = xmax;
    } else {
        s.UXMIN = 0.0f;
        s.UXMAX = 1.0f;
        ZLibErrorReport(16);
    }
    if (good(ymin, ymax, h)) {
        s.UYMIN = ymin;
        s.UYMAX = ymax;
    } else {
        s.UYMIN = 0.0f;
        s.UYMAX = 1.0f;
        ZLibErrorReport(16);
    }
    s.UXRNG = s.UXMAX - s.UXMIN;
    s.UYRNG = s.UYMAX - s.UYMIN;
    s.UXRNG0 = s.UXRNG;
    s.UYRNG0 = s.UYRNG;
    s.UXSCAL = s.CLIPDW / s.UXRNG;
    s.UYSCAL = s.CLIPDH / s.UYRNG;
}

namespace {
// A device co-ordinate.  Where single precision overflows on the way (user
// units near the largest reals: 3e38 - -1e38) it is worked out again in
// double precision, where the point was lost before; that result is held
// to 1e36 device units, far beyond any device, so that differences of two
// points stay finite in single precision.  A point that is not finite
// stays so and is dropped later.
real toDevice(real u, real umin, real scale, real origin) {
    const real f = (u - umin) * scale + origin;
    if (std::isfinite(f) || !std::isfinite(u)) return f;
    const double d = (double(u) - double(umin)) * double(scale) + double(origin);
    if (!std::isfinite(d)) return real(d);
    return real(std::clamp(d, -1e36, 1e36));
}
}  // namespace

void ZGrUnitsToDevice(real x, real y, real& dx, real& dy) {
    const GrState& s = IGRSTAT;
    dx = toDevice(x, s.UXMIN, s.UXSCAL, s.CLIPX1);
    dy = toDevice(y, s.UYMIN, s.UYSCAL, s.CLIPY1);
}

void ZGrDeviceToUnits(real dx, real dy, real& x, real& y) {
    const GrState& s = IGRSTAT;
    x = (dx - s.CLIPX1) / s.UXSCAL + s.UXMIN;
    y = (dy - s.CLIPY1) / s.UYSCAL + s.UYMIN;
}

void ZGrStateSave(int mode) {
    GrState& s = IGRSTAT;
    GrSaved& k = IGRSAVE;
    switch (mode) {
        case 1: {
            ZGrColourNDevices(k.col(1, 1), k.col(1, 2), k.col(1, 0), 0);
            ZGrColourNDevices(k.col(2, 1), k.col(2, 2), k.col(2, 0), 0);
            if (k.ltype != s.ILTYPE) ZGrLineType(k.ltype);
            IGRTEXT.ITXVRT = k.vert;
            break;
        }
        case 2:
        case 4:
            k.ax1 = s.AREAX1;
            k.ay1 = s.AREAY1;
            k.ax2 = s.AREAX2;
            k.ay2 = s.AREAY2;
            if (mode == 4 &&
                !(s.CLIPX1 <= 0.0f && s.CLIPY1 <= 0.0f && s.CLIPX2 >= s.DEVW && s.CLIPY2 >= s.DEVH))
                ZGrClipSet(0.0f, 0.0f, s.DEVW, s.DEVH);
            break;
        case 3:
            ZGrClipSet(k.ax1 * s.DEVW, k.ay1 * s.DEVH, k.ax2 * s.DEVW, k.ay2 * s.DEVH);
            break;
        default:
            for (int j = 1; j <= 2; ++j)
                for (int c = 0; c <= 2; ++c) k.col(j, c) = s.IGRCOL(j, c);
            k.ltype = s.ILTYPE;
            k.vert = IGRTEXT.ITXVRT;
            break;
    }
}
