/*
 * Keeps the chart settings in one shared state, IPGSTAT, and maps data values to user units with
 * them. ZPgReset, ZPgArea, ZPgDataUnits, ZPgChartType and ZPgDataStyle write the settings; the
 * mapping functions read them on each call together with the user window in IGRSTAT, so a later
 * change moves what is drawn afterwards. Data units and chart type must therefore be set before
 * anything is mapped. ZPgBegin draws the frame, and the remaining functions keep and put back
 * graphics state and character set around drawing.
 */
#include "screenlib/graphics/zpgchart.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrchar.h"
#include "screenlib/graphics/zgrclip.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zstate.h"

PgState IPGSTAT;

// Puts back the defaults. The chart type is set last, because the fresh PgState would wipe what it
// derives from the number of values.
void ZPgReset() {
    IPGSTAT = PgState{};
    PgState& p = IPGSTAT;
    for (int k = 1; k <= kPgMaxSets; ++k) {
        p.SETSTYLE(1, k) = 4;
        p.SETSTYLE(2, k) = 2;
        p.SETSTYLE(3, k) = 0;
        // Colours repeat after six sets: set 1 gets 64 and 96, set 6 gets 32 and 64, and set 7
        // gets the same as set 1.
        p.SETCOLOUR(1, k) = 32 + 32 * (k % 6);
        p.SETCOLOUR(2, k) = 64 + 32 * (k % 6);
    }
    for (int i = 1; i <= kPgStackMax; ++i) p.STACKSUM(i) = 0.0f;
    p.keptSetName = "";
    ZPgChartType(kPgMaxSets, 1, " ", " ", "L");
}

// Places the chart as fractions of the user window; each edge is taken or ignored on its own. Low
// edges may be 0 but not 1, high edges 1 but not 0.
void ZPgArea(real xleft, real ylower, real xright, real yupper) {
    PgState& p = IPGSTAT;
    // Comparisons are false for NaN: an omitted (NaN) or non-finite value is ignored.
    if (xleft >= 0.0f && xleft < 1.0f) p.XLEFT = xleft;
    if (ylower >= 0.0f && ylower < 1.0f) p.YLOWER = ylower;
    if (xright > 0.0f && xright <= 1.0f) p.XRIGHT = xright;
    if (yupper > 0.0f && yupper <= 1.0f) p.YUPPER = yupper;
}

// Sets the data range of both axes, each checked on its own: a refused one falls back to 0..1 with
// error 16 while the other is still taken. Refusing equal ends keeps XRANGE and YRANGE from being
// zero, and the mapping divides by them.
void ZPgDataUnits(real xmin, real ymin, real xmax, real ymax) {
    PgState& p = IPGSTAT;
    // An empty or non-finite range (or one whose width overflows) is refused.
    auto bad = [](real lo, real hi) {
        return !std::isfinite(lo) || !std::isfinite(hi) || lo == hi || !std::isfinite(hi - lo);
    };
    if (bad(xmin, xmax)) {
        p.XMIN = 0.0f;
        p.XMAX = 1.0f;
        ZLibErrorReport(16);
    } else {
        p.XMIN = xmin;
        p.XMAX = xmax;
    }
    if (bad(ymin, ymax)) {
        p.YMIN = 0.0f;
        p.YMAX = 1.0f;
        ZLibErrorReport(16);
    } else {
        p.YMIN = ymin;
        p.YMAX = ymax;
    }
    p.XRANGE = p.XMAX - p.XMIN;
    p.YRANGE = p.YMAX - p.YMIN;
    // A range may run backwards. For 10..0, XRANGE is -10 and the mapping puts 10 at the left,
    // while XLOW and XHIGH stay in rising order for the tick scale.
    p.XLOW = std::min(p.XMIN, p.XMAX);
    p.XHIGH = std::max(p.XMIN, p.XMAX);
    p.YLOW = std::min(p.YMIN, p.YMAX);
    p.YHIGH = std::max(p.YMIN, p.YMAX);
}

namespace {
// Returns the 1-based place of c in list, or 0 if it is not there. The list must be in upper case,
// as only c is converted.
int position(std::string_view list, char c) {
    char u = char(std::toupper(static_cast<unsigned char>(c)));
    std::size_t k = list.find(u);
    return k == std::string_view::npos ? 0 : int(k) + 1;
}
}  // namespace

// Sets type, options and value counts of the next chart and derives the fields that depend on
// them. Options are collected as bits first, since some cancel others or hold for certain types
// only.
void ZPgChartType(int nsets, const int* nvalues, int count, std::string_view extra,
                  std::string_view options, std::string_view type) {
    PgState& p = IPGSTAT;
    // 1. type letter
    int ty = 4;
    // Only the first letter that is not blank counts; its place in the list is the type number, so
    // H is 1 and V is 10. An unknown letter leaves type 4, the L chart.
    for (char c : type) {
        if (c == ' ' || c == '\0') continue;
        int k = position("HBPLFXSCTV", c);
        if (k > 0) ty = k;
        break;
    }
    // 2.-3. option word
    int word = 0;
    for (char c : options) {
        int k = position("3ACFGHPSTV", c);
        // Each letter sets the bit of its place: 3 gives 1, A gives 2, C gives 4, up to V with
        // 512. 1024 is the next free bit and comes from extra.
        if (k > 0) word |= 1 << (k - 1);
    }
    if (!extra.empty() && (extra[0] == 'C' || extra[0] == 'c')) word |= 1024;
    auto has = [&](int bit) { return (word & bit) != 0; };
    // A null nvalues or a list that is too short yields the default.
    auto count_at = [&](int i, int dflt) { return (nvalues && i < count) ? nvalues[i] : dflt; };
    // 4.1
    p.NSETS = std::clamp(nsets, 1, kPgMaxSets);
    p.NVALUES = std::max(1, count_at(0, 1));
    p.CURSET = 0;
    // 4.2-4.3
    p.CHTYPE = (ty >= 1 && ty <= 10) ? ty : 4;
    p.OPTFLAGS = word;
    const int t = p.CHTYPE;
    p.THREEDSPACE = has(1) && (t == 5 || t == 6 || t == 7 || t == 8 || t == 10);
    p.THREED = has(1) && (p.THREEDSPACE || t == 1 || t == 2);
    p.FULLBARS = has(2);
    p.OPTF = has(8);
    p.OPTH = has(32);
    p.POLAR = has(64);
    p.LONGSERIES = has(128);
    p.VALUELABELS = has(512);
    p.STACKED = has(1024);
    // Of several fill letters one wins, in the order C, T, G.
    p.FILLMODE = has(4) ? 1 : has(256) ? 2 : has(16) ? 3 : 0;
    // 4.4
    if (t == 1 && p.OPTH) {
        p.THREED = false;
        p.STACKED = false;
    }
    // Three-dimensional charts override polar; the axis code tests POLAR first and would otherwise
    // take the wrong branch.
    if (p.THREED) p.POLAR = false;
    p.NY = 1;
    p.NZ = 1;
    if (p.STACKED && (t == 1 || t == 2 || t == 4)) {
        // 4.5
        if (p.NVALUES > kPgStackMax) {
            // STACKSUM has kPgStackMax places, so further values are cut off and reported. The
            // sums start from zero for the new chart.
            p.NVALUES = kPgStackMax;
            ZLibErrorReport(24);
        }
        for (int i = 1; i <= p.NVALUES; ++i) p.STACKSUM(i) = 0.0f;
    } else if (t == 10 || t == 8 || p.THREEDSPACE) {
        // 4.6 grid counts
        p.NVALUES = std::max(2, count_at(0, 2));
        p.NY = (t == 6 || t == 7) ? p.NVALUES : std::max(2, count_at(1, 2));
        if (t == 10) p.NZ = std::max(2, count_at(2, 2));
        if (p.THREED) {
            // Half by default. With option V the larger count gets the larger share: 20 values by
            // 10 rows give 0.75, 10 values by 20 rows give 0.25.
            p.SPLIT = 0.5f;
            if (p.VALUELABELS)
                p.SPLIT = p.NY < p.NVALUES ? 1.0f - 0.5f * real(p.NY) / real(p.NVALUES)
                                           : 0.5f * real(p.NVALUES) / real(p.NY);
        }
    } else if (p.LONGSERIES && (t == 4 || t == 6)) {
        // 4.7
        p.NVALUES = std::min(p.NVALUES, 4095);
    }
    p.RNVAL = real(p.NVALUES);
    p.RNVAL1 = real(p.NVALUES - 1);
    p.RNY = real(p.NY);
    p.RNY1 = real(p.NY - 1);
    // 4.8
    p.BARDEPTH = std::min(0.6f / p.RNVAL, 0.25f);
}

// Changes the look of one set; a value of kPgOmit keeps the present setting, and a set number out
// of range is ignored.
void ZPgDataStyle(int iset, int istyle1, int istyle2, int istyle3, int icolour1, int icolour2) {
    if (iset < 1 || iset > kPgMaxSets) return;
    PgState& p = IPGSTAT;
    if (istyle1 != kPgOmit) p.SETSTYLE(1, iset) = istyle1;
    if (istyle2 != kPgOmit) p.SETSTYLE(2, iset) = istyle2;
    if (istyle3 != kPgOmit) p.SETSTYLE(3, iset) = istyle3;
    if (icolour1 != kPgOmit) p.SETCOLOUR(1, iset) = icolour1;
    if (icolour2 != kPgOmit) p.SETCOLOUR(2, iset) = icolour2;
}

// Data value to fraction of the chart area, then to user units. With the area 0.1..0.9 and data
// 0..10, x = 5 gives 0.8 * 0.5 + 0.1 = 0.5 of the window. Nothing is clipped here.
real ZPgMapX(real x) {
    const PgState& p = IPGSTAT;
    const GrState& s = IGRSTAT;
    return ((p.XRIGHT - p.XLEFT) * (x - p.XMIN) / p.XRANGE + p.XLEFT) * s.UXRNG + s.UXMIN;
}

real ZPgMapY(real y) {
    const PgState& p = IPGSTAT;
    const GrState& s = IGRSTAT;
    return ((p.YUPPER - p.YLOWER) * (y - p.YMIN) / p.YRANGE + p.YLOWER) * s.UYRNG + s.UYMIN;
}

void ZPgMapXY(real x, real y, real& ux, real& uy) {
    ux = ZPgMapX(x);
    uy = ZPgMapY(y);
}

// Shrinks positions towards XMIN to leave room for the bar depth at the other end: with BARDEPTH
// 0.25, XMAX lands at three quarters of the range. Other charts get x back unchanged.
real ZPgDepthX(real x) {
    const PgState& p = IPGSTAT;
    if (!p.THREED || (p.CHTYPE != 1 && p.CHTYPE != 2)) return x;
    return p.XMIN + (x - p.XMIN) * (1.0f - p.BARDEPTH);
}

real ZPgDepthY(real y) {
    const PgState& p = IPGSTAT;
    if (!p.THREED || (p.CHTYPE != 1 && p.CHTYPE != 2)) return y;
    return p.YMIN + (y - p.YMIN) * (1.0f - p.BARDEPTH);
}

// Maps an angle in degrees and a radius, where 1 touches the nearer chart edges, around the centre
// of the chart area.
void ZPgPolarMap(real a, real r, real aspect, real& ux, real& uy) {
    constexpr real kDegToRad = 0.017453292f;
    const PgState& p = IPGSTAT;
    const GrState& s = IGRSTAT;
    const real cx = ZPgMapX(0.5f * (p.XMIN + p.XMAX)), cy = ZPgMapY(0.5f * (p.YMIN + p.YMAX));
    // f turns a length in X units into the Y units that look equally long on the device. With w =
    // 200, a height of 100 and f = 0.5, h becomes 200 and scale 100, so radius 1 reaches 100
    // across and 50 up.
    real f = (s.AREAFW / s.AREAFH) * (s.UYRNG / s.UXRNG) * aspect;
    if (!std::isfinite(f) || f <= 0.0f) f = 1.0f;
    const real w = std::fabs((p.XRIGHT - p.XLEFT) * s.UXRNG);
    const real h = std::fabs((p.YUPPER - p.YLOWER) * s.UYRNG) / f;
    const real scale = 0.5f * std::min(w, h);
    ux = cx + std::cos(a * kDegToRad) * scale * r;
    uy = cy + std::sin(a * kDegToRad) * scale * r * f;
}

// Projects a point of the data space; note the argument order x, z, y. Row 1 lies on the front
// face, and row NY is shifted right by dx and up by dy.
void ZPgMap3(real x, real z, real y, real& ux, real& uy) {
    const PgState& p = IPGSTAT;
    const GrState& s = IGRSTAT;
    const real x0 = p.XLEFT * s.UXRNG + s.UXMIN, x1 = p.XRIGHT * s.UXRNG + s.UXMIN;
    const real y0 = p.YLOWER * s.UYRNG + s.UYMIN, y1 = p.YUPPER * s.UYRNG + s.UYMIN;
    const real w = x1 - x0, h = y1 - y0;
    // SPLIT shares the width between the X edge and the depth; the depth is
    // drawn at half its share (a cabinet-like oblique view), so the front
    // face, on which X and Y are read, keeps most of the chart.
    const real split = std::clamp(p.SPLIT, 0.0f, 1.0f);
    // With split 0.5, depth = 0.25 / 0.75 = 1/3: a third of the width goes to the depth and a
    // sixth of the height to its rise. The divisor never falls below 0.5 because split is clamped.
    const real depth = 0.5f * (1.0f - split) / (split + 0.5f * (1.0f - split));
    const real dx = depth * w, dy = 0.5f * depth * h;
    const real fx = (x - p.XMIN) / p.XRANGE;
    const real fz = p.NY > 1 ? (z - 1.0f) / p.RNY1 : 0.0f;
    const real fy = (y - p.YMIN) / p.YRANGE;
    ux = x0 + fx * (w - dx) + fz * dx;
    uy = y0 + fz * dy + fy * (h - dy);
}

// Draws the chart frame on each active device in turn, with the other one switched off meanwhile;
// both switches are put back at the end.
void ZPgBegin() {
    const PgState& p = IPGSTAT;
    real ux0, uy0, ux1, uy1, x0, y0, x1, y1;
    ZPgMapXY(p.XMIN, p.YMIN, ux0, uy0);
    ZPgMapXY(p.XMAX, p.YMAX, ux1, uy1);
    ZGrUnitsToDevice(ux0, uy0, x0, y0);
    ZGrUnitsToDevice(ux1, uy1, x1, y1);
    const int keep_s = IDEVSEL.ISCRON, keep_h = IDEVSEL.IHCON;
    for (int dev = 1; dev <= 2; ++dev) {
        if ((dev == 1 ? keep_s : keep_h) <= 0) continue;
        IDEVSEL.ISCRON = dev == 1 ? keep_s : 0;
        IDEVSEL.IHCON = dev == 2 ? keep_h : 0;
        // In a mode other than copy each side starts one pixel along, so
        // that no corner is drawn twice.
        const real d = (dev == 1 && IGRSTAT.IDRMOD != 0) ? 1.0f : 0.0f;
        auto along = [d](real a, real b) { return b > a ? a + d : b < a ? a - d : a; };
        ZGrLineDevice(along(x0, x1), y0, x1, y0);
        ZGrLineDevice(x1, along(y0, y1), x1, y1);
        ZGrLineDevice(along(x1, x0), y1, x0, y1);
        ZGrLineDevice(x0, along(y1, y0), x0, y0);
    }
    IDEVSEL.ISCRON = keep_s;
    IDEVSEL.IHCON = keep_h;
}

// Pairs with ZPgDrawEnd. The kept values have one place each in IPGSTAT, so pairs must not be
// nested, and ZPgReset must not come in between.
void ZPgDrawBegin() {
    PgState& p = IPGSTAT;
    ZGrStateSave(0);
    p.keptBorder = IGRSTAT.IFBORD;
    p.keptJustify = IGRTEXT.ITXJUS;
    p.keptSlant = IGRTEXT.TXSLNT;
}

void ZPgDrawEnd() {
    const PgState& p = IPGSTAT;
    ZGrStateSave(1);
    IGRSTAT.IFBORD = p.keptBorder;
    IGRTEXT.ITXJUS = p.keptJustify;
    IGRTEXT.TXSLNT = p.keptSlant;
}

// Mode 1 selects the symbol set and remembers the current one; another mode goes back. If the
// symbols are already selected, the empty name makes the way back do nothing.
void ZPgSymbolSet(int mode) {
    PgState& p = IPGSTAT;
    if (mode == 1) {
        if (IGRTEXT.name == "symbols.chr") {
            p.keptSetName = "";
            return;
        }
        p.keptSetName = IGRTEXT.name.view();
        ZGrCharSet("symbols.chr");
        return;
    }
    if (!p.keptSetName.isBlank()) ZGrCharSet(p.keptSetName.trimmed());
}
