/*
 * Turns the library's hardcopy ops into HP-GL text for the plot file on unit 2. ZGrHpglDriver
 * receives an op number, the op's function reads its operands from the shared globals (IGROPND,
 * IGRPOINTS, IGRSTAT, IGRTEXT), and most commands then pass through ZHpglFlushLine. Co-ordinates
 * are scaled so that the whole device area spans 0 to 32760, so drawing relies on the standard
 * scale being put back after anything that changes it. The global g remembers what the plotter was
 * last told (pen, position, slant, character size), which lets repeated commands be left out. Init
 * sets the options, begin opens the file and works out the scales that drawing needs, and end
 * closes it.
 */
#include "screenlib/graphics/zgrhpgl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrhardcopy.h"
#include "screenlib/graphics/zgrhcgeom.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zplotfile.h"
#include "screenlib/text/zfmtwrite.h"

namespace {

constexpr int kUnit = 2;
// Stands for "pen position unknown" in lastX and lastY; as it is unlike an ordinary device
// co-ordinate, the next drawing op writes a PU.
constexpr real kNone = -9999.0f;
// Counts neither the leading blank of option 17 nor the closing CR LF; both are added after the
// cut.
constexpr int kLineMax = 50;
constexpr real kFull = 32760.0f;
const char* const kStdScale = "SC0 32760 0 32760";

// Plotter types by library driver number 1..10.
struct PlotterType {
    // The letter decides the capability digits, which shapes can be filled by the plotter itself
    // and the pattern of line type 1.
    char dialect;
    int unitsPerInch;
    // In plotter units; opInit turns them into points for options 1 to 3.
    int xOffset, xExtent, yExtent;
    int pens;
};
constexpr PlotterType kTypes[10] = {
    {'U', 1016, 400, 10870, 7480, 4},  {'H', 1021, 400, 11040, 7721, 6},
    {'H', 1021, 400, 16158, 11040, 6}, {'E', 1016, 400, 10900, 7650, 4},
    {'F', 1016, 400, 10880, 7640, 6},  {'H', 1016, 0, 10880, 7640, 8},
    {'H', 1016, 0, 10869, 7600, 8},    {'H', 1016, 0, 15970, 10870, 8},
    {'F', 1016, 400, 10960, 7480, 6},  {'F', 1016, 400, 15880, 10960, 6}};

struct HpglState {
    real u = 1016.0f / 72.0f;            // plotter units per point
    real sx = 1, sy = 1;                 // scaled units per device unit
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // P1, P2 in plotter units
    char pen = ' ';
    // Set when a page end has put the pen away; the first drawing on the next page then selects
    // g.pen again.
    bool reselect = false;
    // One character per colour index 0..255: the pen digit to use, or a blank to let opColour work
    // one out.
    std::string penMap = std::string(256, ' ');
    char terminator = '\x04';
    real thickness = -1.0f;
    int font = 0;
    // What the last SL command was written for; -1 matches no font, so the next text writes the
    // slant again.
    int fontWritten = -1, hwWritten = -1;
    bool sizeChanged = true;
    // Whether the latest fill was done by the plotter itself. It must outlive the op, because the
    // later call with I1 = -1 looks at it.
    bool native = false;
    real lastX = kNone, lastY = kNone;
};
// The driver's state, kept from one op to the next and partly from one plot
// to the next (pen map, font, sizes written); ZGrHpglReset gives the start
// values.
HpglState g;

int4 opt(int n) { return ZGrHcOpt(n); }

// Corner K of the operands as a point.
HcPoint opPoint(int k) { return {double(IGROPND.RX(k)), double(IGROPND.RY(k))}; }

// A driver number outside 1..10 is held to the nearest row: 0 uses the first and 15 the last.
const PlotterType& type() { return kTypes[std::clamp(int(IDEVSEL.HCDRIVER), 1, 10) - 1]; }

// An integer field of width W; a value too wide for it is held to the
// widest the field shows, in the fields of co-ordinates and counts (six
// and more) with a blank in front: asterisks, or two numbers run together,
// would make the plotter read garbage.
std::string ival(long v, int w) {
    // The negative limit has one digit less, to leave room for the minus sign. With W = 6 there
    // are 5 digits, so values are held to -9999..99999: 123456 is written as 99999 and -20000 as
    // -9999.
    const int digits = std::clamp(w >= 6 ? w - 1 : w, 1, 17);
    long hi = 0, lo = 0;
    for (int i = 0; i < digits; ++i) {
        lo = hi;
        hi = hi * 10 + 9;
    }
    return fmtFieldI(std::clamp(v, -lo, hi), w, -1, false);
}

// A scaled co-ordinate as an integer, held far beyond any page.
long units(real v, real scale) {
    const double d = double(v) * double(scale);
    // Infinity and NaN become 0 here, since converting them to an integer is undefined; the limit
    // of 1e9 also fits a 32-bit long.
    if (!std::isfinite(d)) return 0;
    return long(std::clamp(d, -1.0e9, 1.0e9));
}
std::string fval(real v, int w, int d) { return fmtFieldF(double(v), w, d, 0, false); }

// A command line: the mnemonic as it is, then the rest with every run of
// blanks as one blank and no blank right after the mnemonic; at most 50
// characters; CR LF.
void ZHpglFlushLine(std::string_view line) {
    // The first two characters are taken as the mnemonic. Fixed-width fields may therefore be
    // joined on without care: "PU" followed by "   100" and "  2000" comes out as "PU100 2000".
    std::string out(line.substr(0, 2));
    bool blank = false;
    for (char c : line.substr(std::min<std::size_t>(2, line.size()))) {
        if (c == ' ') {
            // While only the mnemonic is in OUT the blank is dropped; later it is held back until
            // the next character, so a run gives one blank.
            blank = out.size() > 2;
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    if (blank) out += ' ';
    // A longer line is cut without a report, so a new command has to be kept short enough or split
    // by its caller.
    if (int(out.size()) > kLineMax) out.resize(std::size_t(kLineMax));
    std::string full;
    if (opt(17) != 0) full += ' ';
    full += out;
    full += "\r\n";
    ZPlotFileWrite(kUnit, full);
}

void ZHpglWriteText(std::string_view text) { ZHpglFlushLine(text); }

void ZHpglWriteXY(std::string_view mnemonic, real x, real y) {
    ZHpglFlushLine(std::string(mnemonic) + ival(units(x, g.sx), 6) + ival(units(y, g.sy), 6));
}

// Writes straight to the file instead of through ZHpglFlushLine, which would squeeze runs of
// blanks in the text and cut it at 50 characters, losing the terminator.
void ZHpglWriteLabel(std::string_view text) {
    std::string out = opt(17) != 0 ? " LB" : "LB";
    // The label terminator would end the label early and escape would start
    // a device control sequence: both are left out.
    for (char c : text)
        if (c != g.terminator && c != '\x1b') out += c;
    out += g.terminator;
    out += "\r\n";
    ZPlotFileWrite(kUnit, out);
}

// Writes an information record in the form of an SC command whose first number is -N. As this
// alters the plotter's scaling, FLAG appends the standard scale on the same line; with FLAG false
// a later line has to restore it. C is written with 32760 added, so 0 appears as 32760.
void ZHpglInfo(int n, bool flag, long a, long b, long c) {
    if (opt(18) == 0) return;
    std::string line = "SC-";
    // Record 1 carries a packed colour of up to 16777215, eight digits, which needs the wider
    // field.
    if (n == 1)
        line += ival(n, 1) + ival(a, 9) + ival(b, 6) + ival(c + 32760, 6);
    else if (n < 10)
        line += ival(n, 1) + ival(a, 6) + ival(b, 6) + ival(c + 32760, 6);
    else
        line += ival(n, 2) + ival(a, 6) + ival(b, 6) + ival(c + 32760, 6);
    if (flag) line += std::string(" ;") + kStdScale;
    ZHpglFlushLine(line);
}

void ZHpglInfoXY(real x, real y) {
    if (opt(18) == 0) return;
    ZHpglFlushLine("SC-9" + ival(units(x, g.sx), 6) + ival(units(y, g.sy), 6) + ival(0, 6));
}

void ZHpglOpen() {
    ZPlotFileOpen(kUnit);
    // Clearing IHCON is how a failed open is reported; opBegin tests it and writes nothing more.
    if (gZPlotIo.status != 0) IDEVSEL.IHCON = 0;
}

void ZHpglClose() { ZPlotFileClose(kUnit); }

// Called before anything is drawn. HCPAGE marks that the page has been drawn on, so the work is
// done just once a page, and SP is repeated only if the page end put the pen away.
void penReselect() {
    if (IGRSTAT.HCPAGE) return;
    IGRSTAT.HCPAGE = true;
    if (g.reselect) {
        ZHpglWriteText(std::string("SP") + g.pen);
        g.reselect = false;
    }
}

bool samePoint(real x, real y) { return x == g.lastX && y == g.lastY; }

// The parameters that follow LT. An unlisted type gives an empty text, and LT without parameters
// is HP-GL's solid line.
std::string lineTypeParams(int t) {
    switch (t) {
        case 1:
            return type().dialect == 'F' ? "1 1" : "1 .3";
        case 2:
            return "2 2";
        case 3:
            return "4 3";
        case 4:
            return "6 3";
        case 5:
            return "5 3";
        case 6:
            return "3 1";
        default:
            return "";
    }
}

void opInit() {
    GrOperands& o = IGROPND;
    // With I2 = -999 the call is only a question: the answer 1 goes back in I2, and options and
    // device data stay as they are.
    if (o.I2 == -999) {
        o.I2 = 1;
        return;
    }
    const PlotterType& t = type();
    g.u = real(t.unitsPerInch) / 72.0f;
    // The common defaults come first because the lines below replace some of them with this
    // plotter's values.
    ZGrHardcopyDefaults();
    ZGrHcOpt(3) = ZGrTrunc(real(t.xOffset) / g.u);
    // The width is what remains of the extent after the offset, so option 3 must be set before
    // this. For driver 1 there are 1016 / 72 = 14.11 units per point: the offset is about 28
    // points and the width about 770 - 28 = 742.
    ZGrHcOpt(1) = ZGrTrunc(real(t.xExtent) / g.u - real(ZGrHcOpt(3)));
    ZGrHcOpt(2) = ZGrTrunc(real(t.yExtent) / g.u);
    ZGrHcOpt(4) = 0;
    ZGrHcOpt(5) = 1;
    ZGrHcOpt(18) = 1;
    ZGrHcOpt(19) = 0;
    ZGrHcOpt(21) = 4;
    ZGrHcOpt(12) = 80;
    g.penMap.assign(256, ' ');
    GrDevices& d = IDEVSEL;
    d.hcColours = t.pens;
    d.hcColours2 = 9;
    d.angleStep(2) = 360;
    d.wideLines(2) = 2;
    d.manyColours(2) = 0;
    d.hwStyles(2) = 7;
    d.hwMaxSize(2) = 1.7e38f;
    d.hcResX = d.hcResY = 90;
    IGRSTAT.HCSPOOL = true;
    IGRSTAT.HCKIND = 1;
    switch (t.dialect) {
        case 'U':
            d.hcCapDigits = "00000100000000000010000000010";
            break;
        case 'E':
            d.hcCapDigits = "00000100000000000010000000000";
            break;
        case 'F':
            d.hcCapDigits = "00000100000010000010000000010";
            break;
        default:
            d.hcCapDigits = "00000100000011100010001001010";
            break;
    }
    // Options 1 and 2 were changed above, so the graphics core's copies have to be brought up to
    // date.
    ZGrHardcopySync();
}

// With I1 above 0 a new plot file is opened and its header written; otherwise only the scales are
// worked out again and the standard scale is written.
void opBegin() {
    const GrState& s = IGRSTAT;
    g.u = real(type().unitsPerInch) / 72.0f;
    // For example, a device width of 720 gives 32760 / 720 = 45.5 scaled units per device unit.
    g.sx = kFull / s.DEVW;
    g.sy = kFull / s.DEVH;
    IDEVSEL.hcScale(1) = g.sx;
    IDEVSEL.hcScale(2) = g.sy;
    if (IGROPND.I1 > 0) {
        ZHpglOpen();
        if (IDEVSEL.IHCON == 0) return;
        // A new file starts with nothing known about the plotter, so these values force pen,
        // slant, size, fill thickness and position to be written when first needed.
        g.pen = ' ';
        g.reselect = false;
        g.thickness = -1.0f;
        g.fontWritten = g.hwWritten = -1;
        g.sizeChanged = true;
        g.lastX = g.lastY = kNone;
        IGRSTAT.HCPAGE = false;
        // Held to 1..127, so that the terminator is a real ASCII character and not NUL.
        // ZHpglWriteLabel must use the same one that DT announces below.
        g.terminator = char(std::clamp(int(opt(21)), 1, 127));
        if (opt(19) != 0) ZPlotFileWrite(kUnit, std::string("\x1b.Y"));
        // P1 and P2 in plotter units: the offset, and the offset plus the size. opClip uses them
        // later as its origin and upper limit.
        g.x1 = ZGrTrunc(real(opt(3)) * g.u);
        g.y1 = ZGrTrunc(real(opt(4)) * g.u);
        g.x2 = ZGrTrunc(real(opt(1) + opt(3)) * g.u);
        g.y2 = ZGrTrunc(real(opt(2) + opt(4)) * g.u);
        const std::string p = ival(g.x1, 7) + ival(g.y1, 7) + ival(g.x2, 7) + ival(g.y2, 7);
        ZHpglWriteText("IN; IP" + p);
        // IP is given again after RO so that the corners hold in the rotated co-ordinates; IN
        // before them has set the plotter back to its defaults.
        ZHpglWriteText(std::string(opt(5) != 0 ? "RO 90" : "RO  0") + "; IP" + p);
        ZHpglWriteText(std::string("DT") + g.terminator);
        ZHpglWriteText("DI1. 0.");
        ZHpglInfo(2, false, 6, 0, 0);
        ZHpglInfo(13, false, IDEVSEL.HCDRIVER, 0, 0);
    }
    ZHpglWriteText(kStdScale);
}

void opEnd() {
    if (opt(19) != 0) ZPlotFileWrite(kUnit, std::string("\x1b.Z"));
    ZHpglClose();
}

void opPage() {
    IGRSTAT.HCPAGE = false;
    ZHpglInfo(3, true, IGROPND.I1, 0, 0);
    const int drv = IDEVSEL.HCDRIVER;
    ZHpglWriteText(std::string("PU;SP0 ;") + (drv == 7 || drv == 8 ? "PG;" : ""));
    // SP0 has left the plotter without a pen, while g.pen still names the one in use; penReselect
    // brings it back when the next page is drawn on.
    g.reselect = true;
}

void opColour() {
    const GrState& s = IGRSTAT;
    const int index = std::clamp(int(s.IGRCOL(2, 1)), 0, 255);
    char pen = g.penMap[std::size_t(index)];
    if (pen == ' ') {
        // Without a mapped pen the index falls into one of eight bands, and the band's entry is
        // wrapped to the number of pens. Index 100 gives (100 + 16) / 32 = 3, entry 1, hence pen
        // 2; indices 240..255 wrap round to band 0.
        static const int kBand[8] = {0, 2, 4, 1, 5, 3, 6, 7};
        const int b = kBand[((index + 16) / 32) % 8];
        const int p = b % std::max(type().pens, 1);
        pen = char('0' + p + 1);
    }
    if (pen != g.pen) {
        // The SP written here already brings a pen back after a page end, so penReselect need not
        // write another.
        g.reselect = false;
        g.pen = pen;
        ZHpglWriteText(std::string("PU;SP") + pen);
    }
    if (s.IFLREQ(2) == 0) {
        int r = 0, gr = 0, b = 0;
        ZGrColourRgbOf(s.IGRCOL(2, s.ICOLMD), r, gr, b);
        // Red is in the lowest byte: 255, 128, 0 gives 255 + 256 * 128 = 33023.
        ZHpglInfo(1, true, long(r) + 256L * gr + 65536L * b, 0, 0);
    }
}

// PU is left out when the pen already stands at the start, so joined segments run on without a
// lift. Equal end points still write a PD, which makes a dot.
void lineTo(real x1, real y1, real x2, real y2) {
    penReselect();
    if (!samePoint(x1, y1)) ZHpglWriteXY("PU", x1, y1);
    ZHpglWriteXY("PD", x2, y2);
    g.lastX = x2;
    g.lastY = y2;
}

void opPolyline() {
    const int n = std::clamp(int(IGROPND.I2), 0, kGrMaxPoints);
    if (n < 1) return;
    const GrPoints& p = IGRPOINTS;
    penReselect();
    // Like lineTo, goes on from the last position if it can. A single point gives at most a PU and
    // draws nothing.
    if (!samePoint(p.PX(1), p.PY(1))) ZHpglWriteXY("PU", p.PX(1), p.PY(1));
    for (int i = 2; i <= n; ++i) ZHpglWriteXY("PD", p.PX(i), p.PY(i));
    g.lastX = p.PX(n);
    g.lastY = p.PY(n);
}

void opLineWidth() {
    if (opt(18) == 0) return;
    // At 1016 units per inch, option 9 = 10 gives 10 * 0.4 / 14.11 = 0.283; the result is held to
    // 0.1..5.
    const real w = std::clamp(real(opt(9)) * 0.4f / g.u, 0.1f, 5.0f);
    ZHpglWriteText("PW" + fval(w, 8, 3));
}

void opClip() {
    const GrState& s = IGRSTAT;
    // Plotter units per device unit in each direction. The clip window is worked out in plotter
    // units from the corners that opBegin stored.
    const real kx = real(opt(1)) * g.u / s.DEVW, ky = real(opt(2)) * g.u / s.DEVH;
    const int l = ZGrTrunc(s.CLIPX1 * kx) + g.x1;
    const int b = ZGrTrunc(s.CLIPY1 * ky) + g.y1;
    // Adding 0.99 before the conversion to an integer keeps a partly covered last unit inside the
    // window; the limit to P2 stops the window from passing the plot area.
    const int r = std::min(ZGrTrunc(s.CLIPX2 * kx + 0.99f) + g.x1, g.x2);
    const int t = std::min(ZGrTrunc(s.CLIPY2 * ky + 0.99f) + g.y1, g.y2);
    // SC without parameters turns scaling off. IW would otherwise take its numbers as scaled units
    // instead of plotter units, so the order SC, IW, standard scale matters.
    ZHpglWriteText("SC");
    ZHpglWriteText("IW" + ival(l, 7) + ival(b, 7) + ival(r, 7) + ival(t, 7));
    ZHpglWriteText(kStdScale);
}

void opFont() {
    // Option 14 overrides the text font when it is above 0. The sum below wraps any number into
    // 0..7, also zero and negative ones: 1 gives 0, 8 gives 7 and 9 gives 0 again. Nothing is
    // selected until opText compares it with fontWritten.
    const int f = opt(14) > 0 ? opt(14) : IGRTEXT.IHWFNT;
    g.font = ((f - 1) % 8 + 8) % 8;
    ZHpglInfo(10, true, IGRTEXT.IHWFNT, opt(14), IGRTEXT.ITXHW);
}

void opText() {
    const GrState& s = IGRSTAT;
    const GrText& t = IGRTEXT;
    penReselect();
    // The size is written just before a label and only after a change. SR takes percentages of the
    // P1 to P2 distance, hence the factor 100 and the division by the device size.
    if (g.sizeChanged) {
        const real w = t.CHWFAC * s.AREADW * 100.0f / (s.DEVW * t.CHNX * 1.5f);
        const real h = t.CHHFAC * s.AREADH * 100.0f / (s.DEVH * t.CHNY * 2.0f);
        // A size that would print as 0.00 (which readers refuse) is the
        // smallest one the field shows, and one too wide for the field the
        // widest (a character partly inside the clip rectangle may be of
        // any size).
        auto held = [](real v) { return v >= 0.01f ? std::min(v, 9999.99f) : 0.01f; };
        ZHpglWriteText("SR" + fval(held(w), 8, 2) + fval(held(h), 8, 2));
        g.sizeChanged = false;
    }
    if (g.font != g.fontWritten || t.ITXHW != g.hwWritten) {
        // Odd values of g.font, that is fonts 2, 4, 6 and 8, are written slanted.
        ZHpglWriteText(g.font % 2 == 0 ? "SL0." : "SL.6");
        g.fontWritten = g.font;
        g.hwWritten = t.ITXHW;
    }
    // A little along the baseline and from the middle of the text's left end
    // down towards the baseline (against the up vector (-TXUPX, TXUPY)).
    const real x = IGROPND.RX(1) + 0.22f * t.TXADVX + 0.22f * t.TXUPX;
    const real y = IGROPND.RY(1) + 0.22f * t.TXADVY - 0.22f * t.TXUPY;
    ZHpglWriteXY("PU", x, y);
    const int n = std::clamp(int(IGROPND.IX(1)), 0, kGrTextBuffer);
    ZHpglWriteLabel(IPATHBF.buf.view().substr(0, std::size_t(n)));
    // The label leaves the pen at a place that depends on the plotter's own character widths, so
    // the position counts as unknown.
    g.lastX = g.lastY = kNone;
}

// Writes the closed polygon P (device units) cut to the clip rectangle as a
// filled polygon; false when nothing of it is inside.
bool nativePolygon(const std::vector<HcPoint>& p) {
    const std::vector<HcPoint> c = ZGrHcClipPolygon(p, ZGrHcClipBox());
    if (c.empty()) return false;
    ZHpglWriteXY("PU", real(c[0].x), real(c[0].y));
    // The pen position at PM0 is the polygon's first corner, so the PU must come before it and the
    // loop starts at the second corner. PM2 closes the polygon and FP fills it, with the pen back
    // at the first corner.
    ZHpglWriteText("PM0");
    for (std::size_t i = 1; i < c.size(); ++i) ZHpglWriteXY("PD", real(c[i].x), real(c[i].y));
    ZHpglWriteText("PM2;FP");
    g.lastX = real(c[0].x);
    g.lastY = real(c[0].y);
    return true;
}

// Says whether the plotter type can fill SHAPE itself: dialect F only rectangles, dialect H
// everything but polygons of more than 127 points, the others nothing.
bool dialectFills(int shape, int points) {
    switch (type().dialect) {
        case 'F':
            return shape == 3;
        case 'H':
            return shape != 6 || points <= 127;
        default:
            return false;
    }
}

// Number of the information record that introduces and ends a fill of this shape.
int recordOf(int shape) {
    switch (shape) {
        case 1:
            return 5;
        case 2:
            return 8;
        case 3:
            return 6;
        case 4:
            return 7;
        default:
            return 11;
    }
}

// Handles all fills: shape 1 is the ellipse, 2 the quadrilateral, 3 the rectangle, 4 the triangle
// and 6 the polygon. Each is either filled by the plotter or described in information records,
// with the line spacing left in HCFSPC.
void opFill(int op) {
    GrState& s = IGRSTAT;
    const GrOperands& o = IGROPND;
    const int shape = op / 2 - 1;
    const int record = recordOf(shape);
    // I1 = -1 ends the fill begun by an earlier call. Only a fill that was not native needs the
    // closing record, which also restores the standard scale.
    if (o.I1 == -1) {
        if (!g.native) ZHpglInfo(record, true, -1, 0, 0);
        return;
    }
    penReselect();
    const int points = shape == 6 ? std::clamp(int(o.I2), 0, kGrMaxPoints) : 0;
    g.native = opt(25) != 0 && dialectFills(shape, points) &&
               (s.IFSTYL == 4 || (s.IFSTYL == 3 && s.IGRCOL(2, 1) == s.IGRCOL(1, 1)));
    if (!g.native) {
        s.IFLREQ(2) = 2;
        // Option 12 counts hundredths of a point, and DEVH over option 2 is device units per
        // point. With 80 and two units per point the spacing is 0.8 * 2 = 1.6, doubled to 3.2 for
        // style 3.
        real sp = real(opt(12)) / 100.0f * (s.DEVH / real(std::max(opt(2), 1)));
        if (s.IFSTYL == 3) sp *= 2.0f;
        s.HCFSPC = sp;
        if (shape != 1)
            ZHpglInfo(record, false, s.IFSTYL, s.IFDENS, 10L * (s.IFBORD ? 1 : 0) + s.IFANGL);
    } else {
        // The same option in millimetres: 80 * 25.4 / 7200 = 0.28. It is written only when it
        // differs from the last thickness sent.
        const real th = std::clamp(real(opt(12)) * 25.4f / 7200.0f, 0.1f, 5.0f);
        if (th != g.thickness) {
            ZHpglWriteText("FT2;PT" + fval(th, 8, 2));
            g.thickness = th;
        }
    }
    switch (shape) {
        case 1: {
            real radius = o.RX(2);
            const real den = real(opt(1)) * s.AREAFH * o.RX(3);
            // CI draws a circle in scaled units, so an ellipse is made by giving Y a range R other
            // than 32760. A zero divisor falls back to a plain 32760.
            const real rr = den != 0.0f ? real(opt(2)) * s.AREAFW * kFull / den : kFull;
            const long r = std::max(1, ZGrTrunc(rr));
            // A circle whose centre or radius does not fit the fields: a
            // native fill becomes a polygon cut to the clip rectangle, and
            // the outline is drawn by the library as lines.
            const double sx = double(g.sx), sy = double(g.sy);
            const double reach = std::fabs(double(o.RX(1)) * sx) + std::fabs(double(o.RY(1)) * sy) +
                                 std::fabs(double(radius) * sx) * std::max(1.0, double(r) / 32760.0);
            // Written as a negated comparison so that a NaN reach also takes this way; 90000 stays
            // below the 99999 that a six-wide field can show.
            if (!(reach < 90000.0) || r > 1000000) {
                if (g.native) {
                    // The Y half-axis that the changed scale would have given, turned back into
                    // device units: with R = 16380 it is twice the radius in standard units.
                    const double ry = double(radius) * sx * 32760.0 / double(r) / sy;
                    const std::vector<HcPoint> p =
                        ZGrHcEllipsePolygon(double(o.RX(1)), double(o.RY(1)), double(radius), ry,
                                            ZGrHcClipBox());
                    if (!p.empty()) nativePolygon(p);
                } else {
                    IGROPND.I1 = -1;
                }
                break;
            }
            // The centre must be reached while the standard scale still holds; under the changed
            // scale the same numbers would mean another place.
            ZHpglWriteXY("PU", o.RX(1), o.RY(1));
            if (!g.native) ZHpglInfo(5, false, s.IFSTYL, s.IFDENS, s.IFANGL);
            if (r <= 32760) {
                ZHpglWriteText("SC0 32760 0" + ival(r, 7));
            } else {
                // For R above 32760 the X range is shrunk instead, and the radius with it. R =
                // 65520 gives an X range of 16380 and half the radius, so the size on paper stays
                // the same.
                ZHpglWriteText("SC0" + ival(long(32760.0 * 32760.0 / double(r)), 7) + " 0 32760");
                radius *= kFull / real(r);
            }
            if (g.native) ZHpglWriteText("PM0");
            ZHpglWriteText("CI" + ival(ZGrTrunc(radius * g.sx), 7) + " 0");
            if (g.native) ZHpglWriteText("PM2;FP");
            g.lastX = o.RX(1);
            g.lastY = o.RY(1);
            ZHpglWriteText(kStdScale);
            break;
        }
        case 2:
            if (g.native) {
                nativePolygon({opPoint(1), opPoint(2), opPoint(3), opPoint(4)});
            } else {
                ZHpglInfoXY(o.RX(1), o.RY(1));
                ZHpglInfoXY(o.RX(3), o.RY(3));
                long h1, h2;
                // I1 = 1 means the two parallel sides are vertical and their heights are recorded;
                // otherwise it is the lengths of the two horizontal ones. The differences are
                // scaled already, hence the factor 1 passed to units.
                if (o.I1 == 1) {
                    h1 = units(std::floor((o.RY(4) - o.RY(1)) * g.sy), 1.0f);
                    h2 = units(std::floor((o.RY(3) - o.RY(2)) * g.sy), 1.0f);
                } else {
                    h1 = units(std::floor((o.RX(3) - o.RX(4)) * g.sx), 1.0f);
                    h2 = units(std::floor((o.RX(2) - o.RX(1)) * g.sx), 1.0f);
                }
                ZHpglInfo(9, false, h1, h2, 0);
                ZHpglInfo(9, true, o.I1, 0, 0);
            }
            break;
        case 3:
            if (g.native) {
                // Corners cut to the clip rectangle.
                const real x1 = std::clamp(o.RX(1), s.CLIPX1, s.CLIPX2);
                const real y1 = std::clamp(o.RY(1), s.CLIPY1, s.CLIPY2);
                ZHpglWriteXY("PU", x1, y1);
                // RA fills from the pen position to the opposite corner and leaves the pen where
                // it was, so the first corner is the remembered position.
                ZHpglWriteXY("RA", std::clamp(o.RX(2), s.CLIPX1, s.CLIPX2),
                             std::clamp(o.RY(2), s.CLIPY1, s.CLIPY2));
                g.lastX = x1;
                g.lastY = y1;
            } else {
                ZHpglInfoXY(o.RX(1), o.RY(1));
                ZHpglInfoXY(o.RX(2), o.RY(2));
                // The corner records changed the scale; with option 18 off none were written and
                // there is nothing to restore.
                if (opt(18) != 0) ZHpglWriteText(kStdScale);
            }
            break;
        case 4:
            if (g.native) {
                nativePolygon({opPoint(1), opPoint(2), opPoint(3)});
            } else {
                for (int i = 1; i <= 3; ++i) ZHpglInfoXY(o.RX(i), o.RY(i));
                if (opt(18) != 0) ZHpglWriteText(kStdScale);
            }
            break;
        default: {
            if (points < 1) break;
            const GrPoints& p = IGRPOINTS;
            if (g.native) {
                std::vector<HcPoint> q(static_cast<std::size_t>(points));
                for (int i = 1; i <= points; ++i) q[std::size_t(i - 1)] = HcPoint{double(p.PX(i)), double(p.PY(i))};
                nativePolygon(q);
            } else {
                ZHpglInfo(12, false, points, 0, 0);
                for (int i = 1; i <= points; ++i) ZHpglInfoXY(p.PX(i), p.PY(i));
                if (opt(18) != 0) ZHpglWriteText(kStdScale);
            }
            break;
        }
    }
}

}  // namespace

// Entry point for the hardcopy ops. Operands and results travel through the shared globals, and an
// op without a case here is ignored.
void ZGrHpglDriver(int op) {
    switch (op) {
        case GrOpInit:
            opInit();
            break;
        case GrOpLine:
            lineTo(IGROPND.RX(1), IGROPND.RY(1), IGROPND.RX(2), IGROPND.RY(2));
            break;
        case GrOpPoint:
            // A point is a line of no length: the pen goes down where it stands.
            lineTo(IGROPND.RX(1), IGROPND.RY(1), IGROPND.RX(1), IGROPND.RY(1));
            break;
        case GrOpColour:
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
            // Only noted here; opText writes the SR when text really follows.
            g.sizeChanged = true;
            break;
        case GrOpLineStyle:
            ZHpglWriteText("LT" + lineTypeParams(IGRSTAT.ILTYPE));
            break;
        case GrOpLineWidth:
            opLineWidth();
            break;
        case GrOpPolyline:
            opPolyline();
            break;
        case GrOpTextAngle:
            // DI takes the cosine and sine of the baseline's direction, so later labels run along
            // it.
            ZHpglWriteText("DI" + fval(IGRTEXT.TXCOS, 6, 3) + " " + fval(IGRTEXT.TXSINX, 6, 3));
            break;
        default:
            break;  // ops this driver does not perform
    }
}

// Forgets the whole driver state, the pen map included. It does not close a plot file or write
// anything.
void ZGrHpglReset() { g = HpglState{}; }
