/*
 * Carries out one graphics op at a time by reading its operands from IGROPND and the current
 * attributes from IGRSTAT, then calling the ZGdi layer. Device y is turned into a window row on
 * the way. Colour and font ops pass through zgrScreenCache, which drops requests that change
 * nothing, so the cache has to be cleared whenever the window or the GDI state starts afresh.
 * Filled ellipses, triangles and polygons that reach very far out are first cut to the window in
 * double precision. Opening the window calls the driver again to set the title.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/host.h"
#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrhcgeom.h"
#include "screenlib/graphics/zgrscreen.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zhost.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextdriver.h"

GrScreenCache zgrScreenCache;

namespace {

// Without a host window this is -1, as if the window had no rows.
int ymax() { return (haveHost() ? hostInstance().framebuffer().height : 0) - 1; }
int xmax() { return (haveHost() ? hostInstance().framebuffer().width : 0) - 1; }

// Window row of device y (y upwards): Ymax - y, held to the int range.
int row(int ym, int y) {
    // The subtraction is done in 64 bits because y may sit at the end of the int range: 799 -
    // (-2147483648) would overflow an int and is held at 2147483647.
    return int(std::clamp<long long>((long long)ym - y, -2147483647LL - 1, 2147483647LL));
}

void colourChange() {
    const GrState& s = IGRSTAT;
    GrScreenCache& c = zgrScreenCache;
    const int md = s.ICOLMD == 2 ? 2 : 1;
    const int prev = s.IGRCOL(1, md), cur = s.IGRCOL(2, md);
    // Both colours of the pair are compared, so a change of the previous one alone also sends the
    // current colour again.
    if (prev == c.prevColour && cur == c.curColour) return;
    int r, g, b;
    ZGrColourRgbOf(cur, r, g, b);
    ZGdiSetColour(s.IGRCOL(2, 0), r, g, b);
    c.prevColour = prev;
    c.curColour = cur;
}

void hardwareFont() {
    GrText& t = IGRTEXT;
    const GrState& s = IGRSTAT;
    t.CHCOLS = s.DEVW * t.CHNX / (s.AREADW * t.CHWFAC);
    t.CHROWS = s.DEVH * t.CHNY / (s.AREADH * t.CHHFAC);
    // Works out to the share of the drawing area one character gets, in whole pixels. With DEVW
    // and AREADW 1200, CHNX 80 and CHWFAC 1, CHCOLS is 80 and w is 15.
    const int w = ZGrTrunc(s.DEVW / t.CHCOLS), h = ZGrTrunc(s.DEVH / t.CHROWS);
    const int angle = ZGrTrunc(t.TXANG);
    GrScreenCache& c = zgrScreenCache;
    // Compared after truncation, so a change of size or angle below one whole unit makes no new
    // font.
    if (w == c.fontW && h == c.fontH && angle == c.fontAngle) return;
    c.fontW = w;
    c.fontH = h;
    c.fontAngle = angle;
    // height goes in as the wanted value and may come back different. The cache therefore keeps
    // the request in fontH, for the comparison above, apart from the result in fontHeight, which
    // places the text.
    int height = h, ascent = 0;
    ZGdiFont(w, height, ascent, angle);
    c.fontHeight = height;
    c.fontAscent = ascent;
}

void hardwareText() {
    const GrText& t = IGRTEXT;
    const GrScreenCache& c = zgrScreenCache;
    const int n = std::max(IGROPND.IX(1), 0);
    // Distance from the middle of the character cell to the baseline. The operand point lies on
    // the middle line and is moved down, at right angles to the text: ascent 13 and height 16 give
    // 5, so level text starts 5 units lower.
    const real d = real(c.fontAscent) - real(c.fontHeight) / 2.0f;
    const real bx = IGROPND.RX(1) + d * t.TXSINY;
    const real by = IGROPND.RY(1) - d * t.TXCOS;
    // Vertical text reaches the driver one character at a time, each already
    // placed below the last by the core: every run is drawn along its baseline.
    ZGdiText(ZGrTrunc(bx), row(ymax(), ZGrTrunc(by)), IPATHBF.buf.view(), n);
    IGROPND.RY(4) = 0.55f;
}

void clipRegion() {
    const GrState& s = IGRSTAT;
    const int ym = ymax();
    // A clip area that covers the window is passed as the empty rectangle 0, 0, 0, -1 instead of
    // its own corners. Otherwise the flip swaps the edges: with ym = 799, device y 100 to 300
    // becomes rows 499 to 699, so ICLPY2 supplies the top.
    if (s.ICLPX1 <= 0 && s.ICLPY1 <= 0 && s.ICLPX2 >= xmax() && s.ICLPY2 >= ym)
        ZGdiClipRect(0, 0, 0, -1);
    else
        ZGdiClipRect(s.ICLPX1, row(ym, s.ICLPY2), s.ICLPX2, row(ym, s.ICLPY1));
}

void paletteEntry() {
    const int count = IPALETTE.colours;
    // With 8 colours or fewer the palette is left alone.
    if (count <= 8) return;
    const int dev = IGROPND.I1;
    int r, g, b;
    if (count >= 256)
        ZGrPaletteRgbGet(dev, r, g, b);
    else if (count == 16)
        ZGrColour16Rgb(dev, r, g, b);
    else
        ZGrColourReducedRgb(dev, r, g, b);
    // The entry is sent only if it differs from the colour now held for that number, looked up
    // above by the rule for the palette size.
    if (r != IGROPND.IX(1) || g != IGROPND.IX(2) || b != IGROPND.IX(3))
        ZGdiPaletteEntry(dev, IGROPND.IX(1), IGROPND.IX(2), IGROPND.IX(3));
}

// The graphics window: display mode 2's text grid (at most 144 x 75, else
// 80 x 30) and pixel size (else 1200 x 800), cells the window's share of a
// column and a row (the configured font's when one is given), the configured
// position at the first opening.
void openWindow() {
    const int gfxColumns = gZGeo.mode(2, 2), gfxRows = gZGeo.mode(3, 2);
    const int cols = gfxColumns > 0 ? std::min(gfxColumns, 144) : 80;
    const int rows = gfxRows > 0 ? std::min(gfxRows, 75) : 30;
    ZTextBufferBlank(1, 1, 144, 75);
    int w = std::max(gZGeo.mode(4, 2) > 0 ? gZGeo.mode(4, 2) : 1200, 1);
    int h = std::max(gZGeo.mode(5, 2) > 0 ? gZGeo.mode(5, 2) : 800, 1);
    // -1 stands for no wished position. The configured one is used at the first opening only,
    // since first_graphics is cleared below.
    int x = -1, y = -1;
    if (gHostRequest.first_graphics != 0 && gHostRequest.winpos_x != -1) {
        x = gHostRequest.winpos_x;
        y = gHostRequest.winpos_y;
    }
    // With the defaults a cell is 1200 / 80 = 15 by 800 / 30 = 26 pixels. A configured font
    // replaces both values, and only when both its sizes are given.
    int cw = std::max(w / std::max(cols, 1), 1);
    int ch = std::max(h / std::max(rows, 1), 1);
    if (gHostRequest.font_w > 0 && gHostRequest.font_h > 0) {
        cw = gHostRequest.font_w;
        ch = gHostRequest.font_h;
    }
    ZHostOpenWindow(1, w, h, cw, ch, cols, rows, x, y, 256, gHostRequest.sysmenu, gZConfig.reverse,
                    0);
    // Stores the size in use, so that a missing configured size reads as the default from now on.
    gZGeo.mode(4, 2) = gZGeo.mode(7, 2) = w;
    gZGeo.mode(5, 2) = gZGeo.mode(8, 2) = h;
    gHostRequest.first_graphics = 0;
    // Has to follow the opening, as the title op needs a host to set it on.
    ZGrScreenDriver(GrOpTitle);
    ZTextDriverCall(19);
    ZScreenSizeUpdate();
    // Forgets the colours and font sent earlier; otherwise the first requests for the new window
    // could match the cache and be dropped.
    zgrScreenCache = GrScreenCache{};
    IGRKEPT.graphicsOpen = true;
    IDEVSEL.hwStyles(1) = 8;
    IDEVSEL.angleStep(1) = 360;
    IDEVSEL.hwMaxSize(1) = 1.7e38f;
    IDEVSEL.wideLines(1) = 2;
    IDEVSEL.manyColours(1) = IPALETTE.colours > 256 ? 1 : 0;
}

// Device co-ordinates within this reach are drawn as the integers they
// truncate to; a shape reaching further is cut in double precision to the
// window (grown by two pixels) first, so that no corner is held at the end
// of the int range and the part in the window keeps its true shape.
constexpr double kNearReach = 16777216.0;

// Infinity and NaN also fail this test and so take the clipping path instead of a plain conversion
// to int.
bool near(double v) { return std::fabs(v) < kNearReach; }

// The window in device units, grown by two pixels.
HcBox windowBox() { return HcBox{-2.0, -2.0, double(xmax()) + 2.0, double(ymax()) + 2.0}; }

// The closed polygon P (device units, y upwards) cut to the window and filled.
void farPolygon(const std::vector<HcPoint>& p, int mode) {
    const int ym = ymax();
    // Cutting comes before the conversion: the corners that remain lie within two pixels of the
    // window, so truncating them to int cannot overflow. If nothing is left, nothing is drawn.
    const std::vector<HcPoint> c = ZGrHcClipPolygon(p, windowBox());
    if (c.empty()) return;
    std::vector<RasterPoint> v(c.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        v[i] = RasterPoint{int(std::trunc(c[i].x)), row(ym, int(std::trunc(c[i].y)))};
    ZGdiPolygonOf(v.data(), int(v.size()), mode);
}

// Corners 1..N of the operands as reals; false when any lies beyond the near reach.
bool operandCorners(int n, std::vector<HcPoint>& p) {
    p.resize(std::size_t(n));
    bool all_near = true;
    for (int i = 1; i <= n; ++i) {
        p[std::size_t(i - 1)] = HcPoint{double(IGROPND.RX(i)), double(IGROPND.RY(i))};
        // The loop goes on after a far corner, because the caller hands the complete list to
        // farPolygon.
        all_near = all_near && near(p[std::size_t(i - 1)].x) && near(p[std::size_t(i - 1)].y);
    }
    return all_near;
}

void filledShape(int op) {
    const int ym = ymax();
    // Ops come in pairs, one shape per pair: 5 and 6 give 0, 7 and 8 give 1, up to 15 and 16,
    // which give 5. The odd op of a pair uses mode 3 and the even one mode 4.
    const int k = (op - 1) / 2 - 2;
    const int mode = (op % 2 == 1) ? 3 : 4;
    const GrOperands& o = IGROPND;
    std::vector<HcPoint> p;
    switch (k) {
        case 0: {
            const double cx = double(o.RX(1)), cy = double(o.RY(1)), rx = double(o.RX(2)),
                         ry = double(o.RY(2));
            // Tests the furthest reach, not centre and radius apart: a centre at 16000000 with
            // radius 1000000 is each within the limit, but their sum 17000000 is not.
            if (!(near(std::fabs(cx) + std::fabs(rx)) && near(std::fabs(cy) + std::fabs(ry)))) {
                farPolygon(ZGrHcEllipsePolygon(cx, cy, rx, ry, windowBox()), mode);
                break;
            }
            ZGdiEllipse(o.IX(1), row(ym, o.IY(1)), o.IX(2), o.IY(2), op, mode);
            break;
        }
        case 1:
            for (int i = 1; i <= 4; ++i) ZGdiPointSet(o.IX(i), row(ym, o.IY(i)), i - 1);
            ZGdiPolygon(4, mode);
            break;
        case 2:
            // Corner 2 is passed first for the rows, because the larger device y is the upper edge
            // in the window.
            ZGdiRectangle(o.IX(1), row(ym, o.IY(2)), o.IX(2), row(ym, o.IY(1)), mode);
            break;
        case 3:
            if (!operandCorners(3, p)) {
                farPolygon(p, mode);
                break;
            }
            for (int i = 1; i <= 3; ++i) ZGdiPointSet(o.IX(i), row(ym, o.IY(i)), i - 1);
            ZGdiPolygon(3, mode);
            break;
        case 5: {
            // Keeps a count from the operands within the point table; a negative one becomes 0.
            const int n = std::clamp(o.I2, 0, kGrMaxPoints);
            bool all_near = true;
            p.resize(std::size_t(n));
            for (int i = 1; i <= n; ++i) {
                p[std::size_t(i - 1)] = HcPoint{double(IGRPOINTS.PX(i)), double(IGRPOINTS.PY(i))};
                all_near = all_near && near(double(IGRPOINTS.PX(i))) && near(double(IGRPOINTS.PY(i)));
            }
            if (!all_near) {
                farPolygon(p, mode);
                break;
            }
            for (int i = 1; i <= n; ++i)
                ZGdiPointSet(ZGrTrunc(IGRPOINTS.PX(i)), row(ym, ZGrTrunc(IGRPOINTS.PY(i))), i - 1);
            ZGdiPolygon(n, mode);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void ZGrScreenReset() {
    // State and cache are reset together. A cache left filled would suppress the colour and font
    // calls that the fresh GDI state needs.
    zgdiState = GdiState{};
    zgrScreenCache = GrScreenCache{};
}

void ZGrScreenDriver(int op) {
    const GrOperands& o = IGROPND;
    const int ym = ymax();
    switch (op) {
        case GrOpColour:
            colourChange();
            break;
        case GrOpEllipseOutline:
            ZGdiEllipse(o.IX(1), row(ym, o.IY(1)), o.IX(2), o.IY(2), 4, 0);
            break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 15:
        case 16:
            filledShape(op);
            break;
        case GrOpClear: {
            int r, g, b;
            // Clearing paints with colour 0, and the text buffer is blanked along with the
            // picture.
            ZGrColourRgbOf(0, r, g, b);
            ZGdiClear(r, g, b);
            ZTextBufferBlank(1, 1, 144, 75);
            break;
        }
        case GrOpBegin:
            openWindow();
            break;
        case GrOpEnd:
            ZGdiEnd();
            IGRKEPT.graphicsOpen = false;
            ZTextDriverCall(19);
            break;
        case GrOpFont:
        case GrOpCharSize:
        case GrOpTextAngle:
            // Font, size and angle share one routine, which works out the complete font anew and
            // lets the cache decide whether anything changed.
            hardwareFont();
            break;
        case GrOpText:
            hardwareText();
            break;
        case GrOpClip:
            clipRegion();
            break;
        case GrOpPoint:
            ZGdiPixel(o.IX(1), row(ym, o.IY(1)));
            break;
        case GrOpDrawMode:
            ZGdiDrawMode(IGRSTAT.IDRMOD);
            break;
        case GrOpPalette:
            paletteEntry();
            break;
        case GrOpLineStyle:
            ZGdiLineStyle(IGRSTAT.ILTYPE);
            break;
        case GrOpLineWidth:
            ZGdiLineWidth(IGRSTAT.ILWID);
            break;
        case GrOpPolyline: {
            const int n = std::clamp(o.I2, 0, kGrMaxPoints);
            for (int i = 1; i <= n; ++i)
                ZGdiPointSet(ZGrTrunc(IGRPOINTS.PX(i)), row(ym, ZGrTrunc(IGRPOINTS.PY(i))), i - 1);
            ZGdiPolyline(n);
            break;
        }
        case GrOpTitle: {
            FText<60> title(gZConfig.title_graphics.view());
            // Trailing blanks are cut off, but at least one character is passed on, even for a
            // blank title.
            int n = title.lenTrim();
            if (haveHost())
                hostInstance().setTitle(std::string(title.data(), std::size_t(n > 0 ? n : 1)));
            break;
        }
        // Ops that do nothing on the screen are named here because the default branch would
        // otherwise draw a line from their operands.
        case GrOpInit:
        case GrOpSectorFill:
        case GrOpSectorSolid:
        case GrOpPage:
        case GrOpMoveArea:
        case GrOpReadPixel:
        case GrOpArc:
        case GrOpColours:
        case GrOpImageFile:
            break;
        default:  // 0, 2 and anything above 37
            ZGdiLine(o.IX(1), row(ym, o.IY(1)), o.IX(2), row(ym, o.IY(2)));
            break;
    }
}
