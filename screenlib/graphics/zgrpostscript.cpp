#include "screenlib/graphics/zgrpostscript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrhardcopy.h"
#include "screenlib/graphics/zgrhcgeom.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zplotfile.h"
#include "screenlib/text/zfmtwrite.h"
#include "screenlib/text/zstate.h"

namespace {

constexpr int kUnit = 2;
constexpr real kNone = -9999.0f;
constexpr int kShowMax = 247;

struct Rgb {
    real r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct PsState {
    real sx = 1, sy = 1;      // points per device unit
    Rgb pending;              // colour of the path being built
    Rgb written{-1, -1, -1};  // last colour written to the file
    int pathCount = 0;
    real lastX = kNone, lastY = kNone;
    int colourInForce = 0;
    int fontCached = -1, hwCached = -1;
    real wCached = -1, hCached = -1;
    int font = 1;                 // 1..8
    real charW = 10, charH = 10;  // points
    int lastType = 0, lastWidth = 0;
    int page = 1;
};
// The driver's state, kept from one op to the next and partly from one plot
// to the next (the font and colour in force); ZGrPostScriptReset gives the
// start values.
PsState g;

int4 opt(int n) { return ZGrHcOpt(n); }

// Corner K of the operands as a point.
HcPoint opPoint(int k) { return {double(IGROPND.RX(k)), double(IGROPND.RY(k))}; }

// Line rules: leading blanks dropped, inner runs of blanks as one, CR LF;
// option 17 puts one blank in front.  Blanks inside a string "( ... )" are
// the text itself and are kept as they are.
void writeLine(std::string_view text) {
    std::string out;
    if (opt(17) != 0) out += ' ';
    bool blank = false, started = false, escaped = false;
    int depth = 0;  // parentheses open around the present character
    for (char c : text) {
        if (c == ' ' && depth == 0) {
            blank = started;
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        started = true;
        out += c;
        if (escaped) {
            escaped = false;
        } else if (c == '\\' && depth > 0) {
            escaped = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    if (blank) out += ' ';
    out += "\r\n";
    ZPlotFileWrite(kUnit, out);
}

std::string fixed(real v, int w, int d) { return fmtFieldF(double(v), w, d, 0, false); }
std::string integer(int v, int w) { return fmtFieldI(v, w, -1, false); }

void ZPsWriteValue(real v, std::string_view op) { writeLine(ZPsNumber(v) + " " + std::string(op)); }

void ZPsWriteRgb(const Rgb& c, std::string_view op) {
    writeLine(ZPsNumber(c.r) + ZPsNumber(c.g) + ZPsNumber(c.b) + " " + std::string(op));
}

void ZPsWriteXY(real x, real y, std::string_view op) {
    writeLine(ZPsNumber(x * g.sx) + ZPsNumber(y * g.sy) + " " + std::string(op));
}

void ZPsWriteText(std::string_view text) { writeLine(text); }

void ZPsWriteShow(std::string_view text) {
    writeLine("(" + std::string(text.substr(0, kShowMax)) + ") sh");
}

// Colour number to fractions: -1 the display's foreground, else the
// colour's red, green, blue; then the inversion of option 6.
Rgb ZPsColourRgb(int c) {
    Rgb out;
    if (c == -1) {
        real v = gZConfig.reverse != 0 ? 0.0f : 1.0f;
        out = {v, v, v};
    } else {
        int r = 0, gr = 0, b = 0;
        ZGrColourRgbOf(c, r, gr, b);
        out = {real(r) / 255.0f, real(gr) / 255.0f, real(b) / 255.0f};
    }
    const int inv = opt(6);
    const bool dark = out.r < 0.04f && out.g < 0.04f && out.b < 0.04f;
    const bool light = out.r > 0.96f && out.g > 0.96f && out.b > 0.96f;
    if (inv == 1 || (inv == 2 && (dark || light))) {
        out.r = 1.0f - out.r;
        out.g = 1.0f - out.g;
        out.b = 1.0f - out.b;
    }
    return out;
}

// K 1 stroke, 2 fill, 3 only the colour.
void ZPsFlushPath(int k) {
    if (g.pathCount == 0 && (k == 1 || k == 2)) return;
    if (!(g.pending == g.written)) {
        ZPsWriteRgb(g.pending, "g");
        g.written = g.pending;
    }
    if (k == 3) return;
    ZPsWriteText(k == 1 ? "s" : "cf");
    g.pathCount = 0;
}

void ZPsOpen() {
    ZPlotFileOpen(kUnit);
    if (gZPlotIo.status != 0) IDEVSEL.IHCON = 0;
}

void ZPsClose() {
    if (opt(15) != 0 && opt(22) == 0) ZPlotFileWrite(kUnit, std::string(" \x04"));
    ZPlotFileClose(kUnit);
}

bool samePoint(real x, real y) { return x == g.lastX && y == g.lastY; }

void opInit() {
    GrOperands& o = IGROPND;
    if (o.I2 == -999) {
        o.I2 = 2;
        return;
    }
    ZGrHardcopyDefaults();
    ZGrHcOpt(1) = 756;
    ZGrHcOpt(2) = 540;
    ZGrHcOpt(3) = 42;
    ZGrHcOpt(4) = -20;
    ZGrHcOpt(5) = 1;
    ZGrHcOpt(22) = 0;
    ZGrHcOpt(16) = 255;
    ZGrHcOpt(15) = 1;
    GrDevices& d = IDEVSEL;
    d.hcResX = d.hcResY = 600;
    d.hcColours = 256;
    d.hcColours2 = 256;
    d.hwStyles(2) = 8;
    d.angleStep(2) = 360;
    d.wideLines(2) = 2;
    d.manyColours(2) = 1;
    d.hwMaxSize(2) = 1.7e38f;
    IGRSTAT.HCSPOOL = true;
    d.hcCapDigits = "00000111111111100010011011110";
    IGRSTAT.HCKIND = 2;
    g.hwCached = IGRTEXT.ITXHW;
    ZGrHardcopySync();
}

void header() {
    const bool eps = opt(22) != 0;
    const bool land = opt(5) != 0;
    if (!eps) {
        ZPsWriteText("%!PS-Adobe-3.0");
    } else {
        ZPsWriteText("%!PS-Adobe-3.0 EPSF-3.0");
        const int a = land ? opt(2) : opt(1), b = land ? opt(1) : opt(2);
        ZPsWriteText("%%BoundingBox: 0 0" + integer(a, 5) + integer(b, 5));
    }
    ZPsWriteText("%%Creator: Q.V.X. PostScript driver");
    ZPsWriteText("%%EndComments");
    ZPsWriteText("/l {lineto} def/m {moveto} def/g {setrgbcolor} def/w {setlinewidth} def");
    ZPsWriteText("/d {setdash} def/cf {closepath fill} def/s {stroke} def/ff {findfont} def");
    ZPsWriteText("/ms {makefont setfont} def/sh {show} def/ro {rotate} def");
    ZPsWriteText("/cs {closepath stroke} def");
    ZPsWriteText("%%EndProlog");
    // The fonts' encoding: ISO Latin 1 with the printable characters of code
    // page 1252 at 0x80-0x9F (the dashes, quotes, euro...), which the text
    // of graphics screens uses; under ISO Latin 1 alone they printed as
    // accents.  Positions that code page leaves undefined stay .notdef.
    ZPsWriteText("/cpe ISOLatin1Encoding 256 array copy def cpe 128 [");
    ZPsWriteText("/Euro /.notdef /quotesinglbase /florin /quotedblbase /ellipsis /dagger");
    ZPsWriteText("/daggerdbl /circumflex /perthousand /Scaron /guilsinglleft /OE /.notdef");
    ZPsWriteText("/Zcaron /.notdef /.notdef /quoteleft /quoteright /quotedblleft");
    ZPsWriteText("/quotedblright /bullet /endash /emdash /tilde /trademark /scaron");
    ZPsWriteText("/guilsinglright /oe /.notdef /zcaron /Ydieresis] putinterval");
    static const char* const kFamilies[3] = {"/Courier", "/Helvetica", "/Times"};
    static const char* const kPlain[4] = {" ff", "-Oblique ff", "-Bold ff", "-BoldOblique ff"};
    static const char* const kTimes[4] = {"-Roman ff", "-Italic ff", "-Bold ff", "-BoldItalic ff"};
    for (int f = 0; f < 3; ++f)
        for (int st = 0; st < 4; ++st) {
            ZPsWriteText(std::string(kFamilies[f]) + (f == 2 ? kTimes[st] : kPlain[st]));
            ZPsWriteText("dup length dict begin");
            ZPsWriteText("{1 index /FID ne {def} {pop pop} ifelse} forall");
            ZPsWriteText("/Encoding cpe def");
            ZPsWriteText("currentdict end " + std::string(kFamilies[f]) + "-" +
                         std::to_string(st + 1) + " exch definefont pop");
        }
    if (eps) {
        // Nothing is painted outside the declared box: an ellipse's outline
        // reaching past it, or half a line width of a stroke along the page
        // edge, is cut here (an EPSF file may not reset the clip itself).
        const int a = land ? opt(2) : opt(1), b = land ? opt(1) : opt(2);
        ZPsWriteText("0 0 m" + integer(a, 5) + " 0 l" + integer(a, 5) + integer(b, 5) + " l 0" +
                     integer(b, 5) + " l closepath clip newpath");
    }
    if (land) ZPsWriteValue(90.0f, "ro");
    real tx, ty;
    if (eps) {
        tx = 0.0f;
        ty = land ? -real(opt(2)) : 0.0f;
    } else {
        tx = real(opt(3));
        ty = land ? real(opt(4) - 540) : real(opt(4));
    }
    ZPsWriteText(fixed(tx, 8, 1) + fixed(ty, 8, 1) + " translate");
    ZPsWriteText(std::to_string(opt(10)) + " setlinejoin");
    ZPsWriteText(std::to_string(opt(11)) + " setlinecap");
    if (opt(10) == 0) ZPsWriteValue(5.0f, "setmiterlimit");
    ZPsWriteText("newpath");
    g.page = 1;
    ZPsWriteText("%%Page: 1 1");
}

void opBegin() {
    const GrState& s = IGRSTAT;
    g.sx = real(opt(1)) / s.DEVW;
    g.sy = real(opt(2)) / s.DEVH;
    IDEVSEL.hcScale(1) = g.sx;
    IDEVSEL.hcScale(2) = g.sy;
    if (IGROPND.I1 <= 0) return;
    ZPsOpen();
    if (IDEVSEL.IHCON == 0) return;
    g.pathCount = 0;
    g.written = {-1, -1, -1};
    g.fontCached = -1;
    g.hwCached = -1;
    g.wCached = g.hCached = -1.0f;
    g.lastType = 0;
    g.lastWidth = 0;
    g.lastX = g.lastY = kNone;
    IGRSTAT.HCPAGE = false;
    header();
}

void opEnd() {
    ZPsWriteText("%%EOF");
    if (opt(22) == 0) ZPsWriteText("initgraphics");
    ZPsClose();
}

void opPage() {
    IGRSTAT.HCPAGE = false;
    ZPsFlushPath(1);
    if (opt(22) == 0) {
        ZPsWriteText("/#copies" + integer(std::min(opt(8), 999), 3) + " def");
        ZPsWriteText("gsave showpage grestore");
    }
    if (IGROPND.I2 == 0) {
        ++g.page;
        ZPsWriteText("%%Page:" + integer(g.page, 4) + integer(g.page, 4));
    }
}

void opColour() {
    const GrState& s = IGRSTAT;
    int c = (opt(7) != 0 && s.IGRCOL(2, 1) != 0) ? -1 : s.IGRCOL(2, s.ICOLMD);
    g.colourInForce = c;
    Rgb rgb = ZPsColourRgb(c);
    if (rgb == g.pending) return;
    ZPsFlushPath(1);
    g.pending = rgb;
}

void segment(real x1, real y1, real x2, real y2) {
    IGRSTAT.HCPAGE = true;
    if (g.pathCount >= opt(16)) ZPsFlushPath(1);
    if (x1 == x2 && y1 == y2) {
        // A point: a line from a point to itself paints nothing with butt
        // caps, so it is written as a stroke one line width long (at least
        // 0.72 points) across the point, a dot of the line's width.
        const real h = std::max(real(opt(9)) / 10.0f, 0.72f) / 2.0f;
        const real px = x1 * g.sx, py = y1 * g.sy;
        writeLine(ZPsNumber(px - h) + ZPsNumber(py) + " m");
        writeLine(ZPsNumber(px + h) + ZPsNumber(py) + " l");
        ++g.pathCount;
        g.lastX = g.lastY = kNone;
        return;
    }
    if (g.pathCount == 0 || !samePoint(x1, y1)) ZPsWriteXY(x1, y1, "m");
    ZPsWriteXY(x2, y2, "l");
    ++g.pathCount;
    g.lastX = x2;
    g.lastY = y2;
}

// Writes the closed polygon P (device units), cut to the clip rectangle;
// false when nothing of it is inside.
bool writePolygon(const std::vector<HcPoint>& p) {
    const std::vector<HcPoint> c = ZGrHcClipPolygon(p, ZGrHcClipBox());
    if (c.empty()) return false;
    ZPsWriteXY(real(c[0].x), real(c[0].y), "m");
    for (std::size_t i = 1; i < c.size(); ++i) ZPsWriteXY(real(c[i].x), real(c[i].y), "l");
    g.pathCount = int(c.size());
    return true;
}

void opPolyline() {
    const int n = std::clamp(int(IGROPND.I2), 0, kGrMaxPoints);
    if (n < 1) return;
    const GrPoints& p = IGRPOINTS;
    // A polyline that never leaves its first point is a point.
    bool still = true;
    for (int i = 2; i <= n && still; ++i) still = p.PX(i) == p.PX(1) && p.PY(i) == p.PY(1);
    if (still) {
        segment(p.PX(1), p.PY(1), p.PX(1), p.PY(1));
        return;
    }
    IGRSTAT.HCPAGE = true;
    if (g.pathCount >= opt(16)) ZPsFlushPath(1);
    if (g.pathCount == 0 || !samePoint(p.PX(1), p.PY(1))) ZPsWriteXY(p.PX(1), p.PY(1), "m");
    for (int i = 2; i <= n; ++i) {
        if (g.pathCount >= opt(16)) {
            ZPsFlushPath(1);
            ZPsWriteXY(p.PX(i - 1), p.PY(i - 1), "m");
        }
        ZPsWriteXY(p.PX(i), p.PY(i), "l");
        ++g.pathCount;
    }
    g.lastX = p.PX(n);
    g.lastY = p.PY(n);
}

void opLineStyle() {
    static const char* const kDash[7] = {
        "[] 0", "[1 5] 4", "[6 6] 3", "[1 3 4 4] 0", "[1 2 1 2 4 2] 0", "[5 2 3 2] 2", "[3 3] 1"};
    const int t = IGRSTAT.ILTYPE;
    if (t == g.lastType) return;
    ZPsFlushPath(1);
    ZPsWriteText(std::string(kDash[std::clamp(t, 0, 6)]) + " d");
    g.lastType = t;
}

void opLineWidth() {
    if (opt(9) == g.lastWidth) return;
    ZPsFlushPath(1);
    ZPsWriteValue(real(opt(9)) / 10.0f, "w");
    g.lastWidth = opt(9);
}

void opClip() {
    if (opt(22) != 0) return;
    const GrState& s = IGRSTAT;
    ZPsFlushPath(1);
    ZPsWriteText("initclip");
    const real l = real(ZGrTrunc(s.CLIPX1)), b = real(ZGrTrunc(s.CLIPY1));
    const real r = real(ZGrTrunc(s.CLIPX2 + 0.99f)), t = real(ZGrTrunc(s.CLIPY2 + 0.99f));
    ZPsWriteXY(l, b, "m");
    ZPsWriteXY(r, b, "l");
    ZPsWriteXY(r, t, "l");
    ZPsWriteXY(l, t, "l");
    ZPsWriteText("clip");
    ZPsWriteText("newpath");
}

void opCharSize() {
    const GrState& s = IGRSTAT;
    const GrText& t = IGRTEXT;
    g.charW = std::clamp(s.AREADW * t.CHWFAC * g.sx / t.CHNX, 1.0f, 999.0f);
    g.charH = std::clamp(s.AREADH * t.CHHFAC * g.sy / t.CHNY, 1.0f, 999.0f);
    if (!std::isfinite(g.charW)) g.charW = 10.0f;
    if (!std::isfinite(g.charH)) g.charH = 10.0f;
}

void opFont() {
    const int f = opt(14) > 0 ? opt(14) : IGRTEXT.IHWFNT;
    g.font = ((f - 1) % 8 + 8) % 8 + 1;
}

// Do the cells of the text run of N characters (from RX(1), RY(1) along the
// advance vector, half a character height to either side of the baseline)
// lie within the clip rectangle?
bool runInsideClip(int n) {
    const GrText& t = IGRTEXT;
    const GrState& s = IGRSTAT;
    const double hx = 0.5 * double(t.TXUPX), hy = 0.5 * double(t.TXUPY);
    for (int along = 0; along <= 1; ++along)
        for (int side = -1; side <= 1; side += 2) {
            const double x = double(IGROPND.RX(1)) + along * n * double(t.TXADVX) + side * hx;
            const double y = double(IGROPND.RY(1)) + along * n * double(t.TXADVY) - side * hy;
            if (!(x >= double(s.VISX1) && x <= double(s.VISX2) && y >= double(s.VISY1) &&
                  y <= double(s.VISY2)))
                return false;
        }
    return true;
}

void opText() {
    const GrText& t = IGRTEXT;
    IGRSTAT.HCPAGE = true;
    ZPsFlushPath(3);
    if (g.font != g.fontCached || t.ITXHW != g.hwCached || g.charW != g.wCached ||
        g.charH != g.hCached) {
        const int st = (g.font - 1) % 4 + 1;
        ZPsWriteText("/Courier-" + std::to_string(st) + " ff [" + fixed(g.charW, 5, 1) + " 0 0 " +
                     fixed(g.charH, 5, 1) + " 0 0] ms");
        g.fontCached = g.font;
        g.hwCached = t.ITXHW;
        g.wCached = g.charW;
        g.hCached = g.charH;
    }
    const int n = std::clamp(int(IGROPND.IX(1)), 0, kGrTextBuffer);
    // Escaped characters are kept whole when the text is cut to its limit,
    // so that no lone backslash can swallow the closing parenthesis.
    std::string text;
    // Control characters (byte 4 ends a job on a printer line) go in as
    // octal escapes.
    for (char c : IPATHBF.buf.view().substr(0, std::size_t(n))) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool esc = c == '(' || c == ')' || c == '\\';
        const bool ctl = u < 32 || u == 127;
        if (int(text.size()) + (ctl ? 4 : esc ? 2 : 1) > kShowMax) break;
        if (ctl) {
            text += '\\';
            text += char('0' + (u >> 6));
            text += char('0' + ((u >> 3) & 7));
            text += char('0' + (u & 7));
            continue;
        }
        if (esc) text += '\\';
        text += c;
    }
    // From the middle of the text's left end down to its baseline: 0.27 of
    // a character height against the up vector (-TXUPX, TXUPY).
    const real x = IGROPND.RX(1) + 0.27f * t.TXUPX;
    const real y = IGROPND.RY(1) - 0.27f * t.TXUPY;
    // An EPS file sets no clip path of its own (opClip): a run whose cells
    // reach beyond the clip rectangle is shown inside one of its own.
    const bool cut = opt(22) != 0 && !runInsideClip(n);
    if (cut) {
        const GrState& s = IGRSTAT;
        ZPsWriteText("gsave");
        ZPsWriteXY(s.CLIPX1, s.CLIPY1, "m");
        ZPsWriteXY(s.CLIPX2, s.CLIPY1, "l");
        ZPsWriteXY(s.CLIPX2, s.CLIPY2, "l");
        ZPsWriteXY(s.CLIPX1, s.CLIPY2, "l");
        ZPsWriteText("clip newpath");
    }
    ZPsWriteXY(x, y, "m");
    const int a = ZGrTrunc(t.TXANG);
    if (t.TXANG != 0.0f) ZPsWriteValue(real(a), "ro");
    ZPsWriteShow(text);
    if (t.TXANG != 0.0f) ZPsWriteValue(real(360 - a), "ro");
    if (cut) ZPsWriteText("grestore");
    g.lastX = g.lastY = kNone;
}

void opFill(int op) {
    const GrState& s = IGRSTAT;
    const GrOperands& o = IGROPND;
    const int style = s.IFSTYL;
    if (o.I1 == -1) {
        if (style > 0) ZPsFlushPath(1);
        g.pending = ZPsColourRgb(g.colourInForce);
        return;
    }
    IGRSTAT.HCPAGE = true;
    if (style > 2 || ((style == 1 || style == 2) && opt(7) != 0)) {
        ZPsFlushPath(1);
        Rgb cur = ZPsColourRgb(s.IGRCOL(2, s.ICOLMD));
        if (style == 3) {
            Rgb prev = ZPsColourRgb(s.IGRCOL(1, s.ICOLMD));
            g.pending = {(prev.r + cur.r) / 2.0f, (prev.g + cur.g) / 2.0f, (prev.b + cur.b) / 2.0f};
        } else {
            g.pending = cur;
        }
    }
    if (style <= 2 && op != GrOpEllipseFill) return;
    switch (op) {
        case GrOpEllipseFill: {
            real a = s.AREAFW != 0.0f ? s.AREAFH * o.RX(3) / s.AREAFW : 1.0f;
            if (!std::isfinite(a) || a == 0.0f) a = 1.0f;
            // An ellipse whose numbers do not fit the fields of the arc is
            // filled as a polygon cut to the clip rectangle; its outline
            // (styles 0-2) is then drawn by the library as lines.
            const double sx = double(g.sx), sy = double(g.sy);
            const double reach = std::fabs(double(o.RX(1)) * sx) +
                                 std::fabs(double(o.RY(1)) / double(a) * sy) +
                                 std::fabs(double(o.RX(2)) * sx);
            if (!(reach < 9000.0) || a < 0.001f || a > 99.0f) {
                if (style <= 2) {
                    IGROPND.I1 = -1;
                    return;
                }
                const double ry = double(o.RX(2)) * double(a) * sx / sy;
                const std::vector<HcPoint> p =
                    ZGrHcEllipsePolygon(double(o.RX(1)), double(o.RY(1)), double(o.RX(2)), ry,
                                        ZGrHcClipBox());
                if (p.empty()) return;
                writePolygon(p);
                break;
            }
            ZPsWriteText("gsave 1.0" + fixed(a, 8, 4) + " scale newpath");
            writeLine(ZPsNumber(o.RX(1) * g.sx) + ZPsNumber(o.RY(1) / a * g.sy) +
                      ZPsNumber(o.RX(2) * g.sx) + " 90. 450. arc");
            if (!(g.pending == g.written)) {
                ZPsWriteRgb(g.pending, "g");
                g.written = g.pending;
            }
            ZPsWriteText(style <= 2 ? "s" : "cf");
            ZPsWriteText("grestore");
            // grestore puts the colour in force before the gsave back.
            g.written = {-1, -1, -1};
            return;
        }
        // Corners are cut to the clip rectangle, which the page clips to
        // anyway, so that no number leaves its field.
        case GrOpQuadFill:
            if (!writePolygon({opPoint(1), opPoint(2), opPoint(3), opPoint(4)}))
                return;
            break;
        case GrOpRectFill: {
            if (!std::isfinite(o.RX(1)) || !std::isfinite(o.RY(1)) || !std::isfinite(o.RX(2)) ||
                !std::isfinite(o.RY(2)))
                return;
            const real x1 = std::clamp(o.RX(1), s.CLIPX1, s.CLIPX2);
            const real x2 = std::clamp(o.RX(2), s.CLIPX1, s.CLIPX2);
            const real y1 = std::clamp(o.RY(1), s.CLIPY1, s.CLIPY2);
            const real y2 = std::clamp(o.RY(2), s.CLIPY1, s.CLIPY2);
            ZPsWriteXY(x1, y1, "m");
            ZPsWriteXY(x2, y1, "l");
            ZPsWriteXY(x2, y2, "l");
            ZPsWriteXY(x1, y2, "l");
            g.pathCount = 4;
            break;
        }
        case GrOpTriangleFill:
            if (!writePolygon({opPoint(1), opPoint(2), opPoint(3)}))
                return;
            break;
        case GrOpPolygonFill: {
            const int n = std::clamp(int(o.I2), 0, kGrMaxPoints);
            if (n < 1) return;
            std::vector<HcPoint> p(static_cast<std::size_t>(n));
            for (int i = 1; i <= n; ++i) p[std::size_t(i - 1)] = HcPoint{double(IGRPOINTS.PX(i)), double(IGRPOINTS.PY(i))};
            if (!writePolygon(p)) return;
            break;
        }
        default:
            return;
    }
    ZPsFlushPath(2);
}

}  // namespace

std::string ZPsNumber(real v) {
    // Held to what the field can show with a blank in front (a non-finite
    // value as 0): a field of asterisks, or two numbers run together, would
    // stop the interpreter.
    const double d = std::isfinite(v) ? std::clamp(double(v), -9999.0, 99999.0) : 0.0;
    std::string f = fmtFieldF(d, 9, 2, 0, false);
    if (f.size() >= 3 && f.compare(f.size() - 3, 3, ".00") == 0) f.pop_back();
    return f;
}

void ZGrPostScriptDriver(int op) {
    if (op < 1 || op > 35) op = GrOpInit;
    switch (op) {
        case GrOpInit:
            opInit();
            break;
        case GrOpLine:
            segment(IGROPND.RX(1), IGROPND.RY(1), IGROPND.RX(2), IGROPND.RY(2));
            break;
        case GrOpPoint:
            segment(IGROPND.RX(1), IGROPND.RY(1), IGROPND.RX(1), IGROPND.RY(1));
            break;
        case GrOpColour:
        case GrOpColours:
            opColour();
            break;
        case GrOpEllipseFill:
        case GrOpQuadFill:
        case GrOpRectFill:
        case GrOpTriangleFill:
        case GrOpPolygonFill:
            opFill(op);
            break;
        case GrOpBegin:
            opBegin();
            break;
        case GrOpEnd:
            opEnd();
            break;
        case GrOpPage:
            opPage();
            break;
        case GrOpFont:
            opFont();
            break;
        case GrOpText:
            opText();
            break;
        case GrOpClip:
            opClip();
            break;
        case GrOpCharSize:
            opCharSize();
            break;
        case GrOpLineStyle:
            opLineStyle();
            break;
        case GrOpLineWidth:
            opLineWidth();
            break;
        case GrOpPolyline:
            opPolyline();
            break;
        default:
            break;  // ops this driver does not perform
    }
}

void ZGrPostScriptReset() { g = PsState{}; }
