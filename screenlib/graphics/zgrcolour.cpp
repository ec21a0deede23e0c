/*
 * Keeps the 256-entry palette with its 16-colour and reduced copies, and turns a colour request
 * into the device number, palette index and packed RGB given to the drivers. ZGrPaletteDefaults
 * and ZGrPaletteRgb both write through ZGrPaletteStore, which also caches the hue, saturation and
 * value that ZGrColourNearest compares. ZGrColourN resolves its argument by IGRSTAT.ICOLMD and
 * hands the result to ZGrColourNDevices, which records it and issues the op. IPALETTE.colours
 * steers the device mapping and the reduced tables, so it must be set before the defaults are
 * built.
 */
#include "screenlib/graphics/zgrcolour.h"

#include <algorithm>
#include <cmath>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zstate.h"

namespace {
constexpr int kMap8[8] = {0, 4, 6, 2, 3, 1, 5, 7};
// Palette entry that supplies each 16-colour slot. It must agree with the slot formula in
// ZGrPaletteStore: entry 223 gives 7 + 8 = 15 there, and element 15 here is 223.
constexpr int k16Entries[16] = {0,   175, 111, 143, 47, 207, 79, 239,
                                240, 159, 95,  127, 31, 191, 63, 223};
constexpr real kDeg = 0.017453292f;
}  // namespace

// The second remainder brings a negative k into 0..7: -1 becomes 7.
int ZGrColourMap8(int k) { return kMap8[((k % 8) + 8) % 8]; }

int ZGrColourDeviceMap(int n) {
    int c = IPALETTE.colours;
    if (c == 256) return ((n % 256) + 256) % 256;
    if (n == 0) return 0;
    if (c <= 2) return 1;
    // Blocks of 32 are shifted by 16, so 16..47 is k = 1 and 240..255 wraps round to k = 0. With
    // 16 colours the lower half of a block gets the extra 8: entry 20 gives 12, entry 40 gives 4.
    int k = ((n + 16) / 32) % 8;
    if (c <= 8) return ZGrColourMap8(k);
    if (c == 16) return ZGrColourMap8(k) + (((n + 16) % 32) < 16 ? 8 : 0);
    return n * c / 256;
}

void ZGrRgbToHsv(int red, int green, int blue, real& h, real& s, real& v) {
    real r = real(red) / 255.0f, g = real(green) / 255.0f, b = real(blue) / 255.0f;
    real mx = std::max({r, g, b}), mn = std::min({r, g, b});
    real d = mx - mn;
    v = mx;
    s = mx > 0.0f ? d / mx : 0.0f;
    // Greys and black leave here, before the divisions by d, which is 0 for them.
    if (s == 0.0f) {
        h = 0.0f;
        return;
    }
    real rp = (mx - r) / d, gp = (mx - g) / d, bp = (mx - b) / d;
    // Channels within about 10 steps of 255 count as equal when the sector is chosen.
    auto eq = [](real a, real x) { return std::fabs(a - x) < 0.039f; };
    real sector;
    if (eq(r, mx))
        sector = eq(g, mn) ? 5.0f + bp : 1.0f - gp;
    else if (eq(g, mx))
        sector = eq(b, mn) ? 1.0f + rp : 3.0f - bp;
    else
        sector = eq(r, mn) ? 3.0f + gp : 5.0f - rp;
    // The hue is in radians, unlike the degrees of ZGrRgbToHls. Pure red gives sector 6, a full
    // turn, which the cosine and sine treat as 0.
    h = sector * 60.0f * kDeg;
}

// Hue in whole degrees with blue at 0, red at 120 and green at 240; lightness and saturation in
// percent. Pure red gives 120, 50, 100.
void ZGrRgbToHls(int red, int green, int blue, int& hue, int& light, int& sat) {
    int mx = std::max({red, green, blue}), mn = std::min({red, green, blue});
    if (mx == mn) {
        hue = 0;
        sat = 0;
        light = red * 100 / 255;
        return;
    }
    real v = real(mx) / 255.0f, d = v - real(mn) / 255.0f;
    real rp = v - real(red) / 255.0f, gp = v - real(green) / 255.0f, bp = v - real(blue) / 255.0f;
    real h;
    if (mx == red)
        h = 2.0f * d + bp - gp;
    else if (mx == green)
        h = 4.0f * d + rp - bp;
    else
        h = 6.0f * d + gp - rp;
    int t = int(h * 60.0f / d) % 360;
    if (t < 0) t += 360;
    hue = t;
    light = (mx + mn) * 50 / 255;
    if (light <= 50)
        sat = (mx - mn) * 100 / (mx + mn);
    else
        sat = (mx - mn) * 100 / (510 - mx - mn);
}

void ZGrPaletteStore(int n, int red, int green, int blue) {
    if (n < 0 || n > 255) return;
    IPALETTE.red(n) = red;
    IPALETTE.green(n) = green;
    IPALETTE.blue(n) = blue;
    // Sixteen neighbouring entries share one slot here, so the last one stored decides its colour.
    int e = ZGrColourMap8(((n + 16) / 32) % 8) + ((n / 16) % 2 == 1 ? 8 : 0);
    IPALETTE.red16(e) = red;
    IPALETTE.green16(e) = green;
    IPALETTE.blue16(e) = blue;
    int c = IPALETTE.colours;
    if (c >= 32 && c <= 128) {
        // Reduced slots are shared too: with 64 colours, entries 40..43 all land in slot 10.
        int j = c * n / 256;
        IPALETTE.redR(j) = red;
        IPALETTE.greenR(j) = green;
        IPALETTE.blueR(j) = blue;
    }
    real h, s, v;
    ZGrRgbToHsv(red, green, blue, h, s, v);
    IPALETTE.value(n) = v;
    IPALETTE.sat(n) = s;
    IPALETTE.hcos(n) = std::cos(h);
    IPALETTE.hsin(n) = std::sin(h);
}

void ZGrPaletteDefaults() {
    // Hue ramps: (first entry, red base, green base, blue base); base < 0: 0.
    struct Ramp {
        int first, r, g, b;
    };
    const bool rev = gZConfig.reverse != 0;
    const Ramp ramps[] = {
        {16, 195, -1, -1},  {32, 131, -1, -1},  {48, 195, 195, -1},  {64, 131, 131, -1},
        {80, -1, 195, -1},  {96, -1, 131, -1},  {112, -1, 195, 195}, {128, -1, 131, 131},
        {144, -1, -1, 195}, {160, -1, -1, 131}, {176, 195, -1, 195}, {192, 131, -1, 131},
    };
    // Temporarily store without the reduced/16-colour side effects ordering
    // concerns: every entry goes through ZGrPaletteStore, the 16-colour and
    // reduced tables are then rebuilt from their definitions.
    for (const Ramp& rp : ramps)
        for (int i = 0; i < 16; ++i) {
            int v = 4 * i;
            ZGrPaletteStore(rp.first + i, rp.r < 0 ? 0 : rp.r + v, rp.g < 0 ? 0 : rp.g + v,
                            rp.b < 0 ? 0 : rp.b + v);
        }
    // Grey ramps: (first entry, start, step).
    struct Grey {
        int first, start, step;
    };
    // Read in the order 0, 240, 224, 208, the ramps run from black to white, or from white to
    // black when reversed, so entry 223 ends at 255 or 0.
    const Grey greys[] = {
        {0, rev ? 255 : 0, rev ? -4 : 4},
        {208, rev ? 60 : 195, rev ? -4 : 4},
        {224, rev ? 124 : 131, rev ? -4 : 4},
        {240, rev ? 191 : 64, rev ? -4 : 4},
    };
    for (const Grey& g : greys)
        for (int i = 0; i < 16; ++i) {
            int v = g.start + g.step * i;
            ZGrPaletteStore(g.first + i, v, v, v);
        }
    // The stores above left entries 15 and 255 in slots 0 and 8, where entries 0 and 240 belong.
    for (int e = 0; e < 16; ++e) {
        int n = k16Entries[e];
        IPALETTE.red16(e) = IPALETTE.red(n);
        IPALETTE.green16(e) = IPALETTE.green(n);
        IPALETTE.blue16(e) = IPALETTE.blue(n);
    }
    int c = IPALETTE.colours;
    if (c >= 32 && c <= 128) {
        int s = 256 / c;
        for (int j = 0; j < c; ++j) {
            int n = j * s;
            // Between the end greys a slot takes the last entry of its group: with 64 colours slot
            // 10 takes 43, while slot 2 keeps 8.
            if (n >= 16 && n < 240) n += s - 1;
            IPALETTE.redR(j) = IPALETTE.red(n);
            IPALETTE.greenR(j) = IPALETTE.green(n);
            IPALETTE.blueR(j) = IPALETTE.blue(n);
        }
    }
}

void ZGrPaletteRgbGet(int n, int& red, int& green, int& blue) {
    n = std::clamp(n, 0, 255);
    red = IPALETTE.red(n);
    green = IPALETTE.green(n);
    blue = IPALETTE.blue(n);
}

void ZGrColourRgbOf(int c, int& red, int& green, int& blue) {
    if (IGRSTAT.ICOLMD == 2) {
        red = c % 256;
        green = (c / 256) % 256;
        blue = (c / 65536) % 256;
        return;
    }
    ZGrPaletteRgbGet(c, red, green, blue);
}

void ZGrColour16Rgb(int e, int& red, int& green, int& blue) {
    e = std::clamp(e, 0, 15);
    red = IPALETTE.red16(e);
    green = IPALETTE.green16(e);
    blue = IPALETTE.blue16(e);
}

void ZGrColourReducedRgb(int j, int& red, int& green, int& blue) {
    j = std::clamp(j, 0, 127);
    red = IPALETTE.redR(j);
    green = IPALETTE.greenR(j);
    blue = IPALETTE.blueR(j);
}

int ZGrColourNearest(int red, int green, int blue) {
    real h, s, v;
    ZGrRgbToHsv(red, green, blue, h, s, v);
    // Hue and saturation become a point at radius s * v, so dark colours lie close together
    // whatever their hue.
    real a = std::cos(h) * s * v, b = std::sin(h) * s * v;
    real best = 9999999.0f;
    int result = 0;
    for (int i = 0; i <= 255; ++i) {
        // An exact match wins at once; otherwise the strict comparison below keeps the lowest
        // index among equals.
        if (IPALETTE.red(i) == red && IPALETTE.green(i) == green && IPALETTE.blue(i) == blue)
            return i;
        real vi = IPALETTE.value(i), si = IPALETTE.sat(i);
        real d1 = v - vi, d2 = b - vi * si * IPALETTE.hsin(i), d3 = a - vi * si * IPALETTE.hcos(i);
        real d = d1 * d1 + d2 * d2 + d3 * d3;
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

void ZGrColourN(int n) {
    int index, rgb;
    if (IGRSTAT.ICOLMD != 2) {
        if (n < 0 || n > 255) {
            ZLibErrorReport(42);
            return;
        }
        index = n;
        rgb = IPALETTE.red(n) + 256 * IPALETTE.green(n) + 65536 * IPALETTE.blue(n);
    } else {
        rgb = n;
        // The index is only the closest palette entry; the packed RGB stays exactly as requested.
        index = ZGrColourNearest(n % 256, (n / 256) % 256, (n / 65536) % 256);
    }
    ZGrColourNDevices(index, rgb, ZGrColourDeviceMap(index), 0);
}

void ZGrColourNDevices(int index, int rgb, int devcol, int devices) {
    // The current triple has to move to the previous one before it is overwritten.
    for (int k = 0; k <= 2; ++k) IGRSTAT.IGRCOL(1, k) = IGRSTAT.IGRCOL(2, k);
    IGRSTAT.IGRCOL(2, 0) = devcol;
    IGRSTAT.IGRCOL(2, 1) = index;
    IGRSTAT.IGRCOL(2, 2) = rgb;
    if (devices != 2) ZGrScreenDriverCall(GrOpColour);
    if (devices != 1) ZGrHardcopyDriverCall(GrOpColour);
}

void ZGrPaletteRgb(int n, int ired, int igreen, int iblue) {
    if (n < 0 || n > 255) {
        ZLibErrorReport(42);
        return;
    }
    int r = std::clamp(ired, 0, 255), g = std::clamp(igreen, 0, 255), b = std::clamp(iblue, 0, 255);
    IGROPND.IX(1) = r;
    IGROPND.IX(2) = g;
    IGROPND.IX(3) = b;
    IGROPND.IX(4) = 0;
    int hue, light, sat;
    ZGrRgbToHls(r, g, b, hue, light, sat);
    IGROPND.IY(1) = hue;
    IGROPND.IY(2) = light;
    IGROPND.IY(3) = sat;
    IGROPND.I1 = ZGrColourDeviceMap(n);
    IGROPND.I2 = n;
    // The operands carry the limited RGB, its HLS form, the device colour and the index. IPALETTE
    // still holds the old entry while the drivers run.
    ZGrBothDriverCall(GrOpPalette);
    ZGrPaletteStore(n, r, g, b);
}
