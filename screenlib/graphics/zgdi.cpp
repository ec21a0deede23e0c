#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/cellfont.h"
#include "platform/host.h"
#include "screenlib/graphics/zgrscreen.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zstate.h"

GdiState zgdiState;

namespace {

std::vector<RasterPoint> g_vertices(kGrMaxPoints);  // scratch of one call (static for its size)
Framebuffer g_none;  // drawing target while no host is installed
Raster g_raster(g_none);

std::uint32_t rgb(int r, int g, int b) {
    return (std::uint32_t(std::clamp(r, 0, 255)) << 16) |
           (std::uint32_t(std::clamp(g, 0, 255)) << 8) | std::uint32_t(std::clamp(b, 0, 255));
}

// Window co-ordinates computed beyond the int range are held at its ends.
int sat(long long v) { return int(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL)); }

Raster& raster() {
    g_raster.attach(haveHost() ? hostInstance().framebuffer() : g_none);
    g_raster.setOp(zgdiState.rop);
    return g_raster;
}

void dirty() {
    if (haveHost()) hostInstance().markDirty();
}

// Two-colour displays show the nearest to black and white.
bool twoColour() { return IPALETTE.colours <= 2; }

void mixBrush(Raster& r) {
    GdiState& g = zgdiState;
    g.patternStale = false;
    if (twoColour())
        r.setCheckerBrush(0x000000u, 0xFFFFFFu);
    else
        r.setCheckerBrush(g.current, g.previous);
}

void withClip(Raster& r, bool on) {
    const GdiState& g = zgdiState;
    if (on && g.clipOn)
        r.setClip(g.clipL, g.clipT, g.clipR, g.clipB);
    else
        r.clearClip();
}

void selectPen(Raster& r) {
    const GdiState& g = zgdiState;
    r.setPen(g.penStyle, g.penWidth, g.current);
}

}  // namespace

void ZGdiPen() {
    ++zgdiState.penBuilds;
    selectPen(raster());
}

void ZGdiLine(int x1, int y1, int x2, int y2) {
    Raster& r = raster();
    r.clearClip();
    selectPen(r);
    r.line(x1, y1, x2, y2);
    // The end pixel goes through the raster op like the rest of the line.
    if (zgdiState.penStyle == PenStyle::Solid) r.pixel(x2, y2, zgdiState.current);
    dirty();
}

void ZGdiSetColour(int number, int red, int green, int blue) {
    GdiState& g = zgdiState;
    g.number = number;
    g.previous = g.current;
    if (twoColour()) {
        bool white = (number != 0) != (gZConfig.reverse != 0);
        g.current = white ? 0xFFFFFFu : 0x000000u;
    } else {
        g.current = rgb(red, green, blue);
    }
    g.patternStale = true;
    ZGdiPen();
}

void ZGdiEllipse(int cx, int cy, int rx, int ry, int kind, int mode) {
    Raster& r = raster();
    GdiState& g = zgdiState;
    if (kind == 4) {
        r.setNullBrush();
        selectPen(r);
    } else if (mode == 3) {
        mixBrush(r);
        r.setPen(PenStyle::Null, 1, g.current);
    } else {
        r.setSolidBrush(g.current);
        r.setPen(PenStyle::Solid, 1, g.current);
    }
    long long right = (long long)cx + rx + 2, bottom = (long long)cy + ry + 2;
    if (mode == 3 && kind != 4) {
        ++right;
        ++bottom;
    }
    withClip(r, true);
    r.ellipse(sat((long long)cx - rx - 1), sat((long long)cy - ry - 1), sat(right), sat(bottom));
    r.clearClip();
    selectPen(r);
    dirty();
}

void ZGdiRectangle(int left, int top, int right, int bottom, int mode) {
    Raster& r = raster();
    r.clearClip();
    if (mode == 3)
        mixBrush(r);
    else
        r.setSolidBrush(zgdiState.current);
    r.setPen(PenStyle::Null, 1, zgdiState.current);
    r.rectangle(left, top, sat((long long)right + 2), sat((long long)bottom + 2));
    selectPen(r);
    dirty();
}

void ZGdiPointSet(int x, int y, int pos) {
    if (pos >= 0 && pos < kGrMaxPoints) g_vertices[std::size_t(pos)] = RasterPoint{x, y};
}

void ZGdiPolygon(int n, int mode) {
    ZGdiPolygonOf(g_vertices.data(), std::clamp(n, 0, kGrMaxPoints), mode);
}

void ZGdiPolygonOf(const RasterPoint* points, int n, int mode) {
    Raster& r = raster();
    GdiState& g = zgdiState;
    n = std::max(n, 0);
    if (mode == 3) {
        mixBrush(r);
        r.setPen(PenStyle::Null, 1, g.current);
    } else {
        r.setSolidBrush(g.current);
        if (g.rop == RasterOp::Xor)
            r.setPen(PenStyle::Null, 1, g.current);
        else
            r.setPen(PenStyle::Solid, 1, g.current);
    }
    withClip(r, true);
    r.polygon(points, n);
    r.clearClip();
    selectPen(r);
    dirty();
}

void ZGdiClear(int red, int green, int blue) {
    Raster& r = raster();
    r.clearClip();
    r.setOp(RasterOp::Copy);
    Framebuffer& fb = r.framebuffer();
    r.fillRect(0, 0, fb.width + 1, fb.height + 1, rgb(red, green, blue));
    r.setOp(zgdiState.rop);
    dirty();
}

void ZGdiFreeObjects() {
    GdiState& g = zgdiState;
    g.clipOn = false;
    g.patternStale = true;
}

void ZGdiEnd() { ZGdiFreeObjects(); }

void ZGdiText(int x, int y, std::string_view text, int n) {
    if (n <= 0) return;
    Raster& r = raster();
    // A character partly outside the clip rectangle is cut at it, pixel by pixel.
    withClip(r, true);
    const GdiState& g = zgdiState;
    // A character cell is never larger than the window.
    const Framebuffer& target = r.framebuffer();
    const int cw = std::clamp(g.fontW, 1, std::max(target.width, 1));
    const int ch = std::clamp(g.fontH, 1, std::max(target.height, 1));
    // Each character is drawn in a cell along the baseline direction; only
    // the glyph's own pixels are painted (transparent background).
    Framebuffer cell;
    cell.resize(cw, ch);
    const double a = g.fontAngle * 0.017453292519943295;
    const double ux = std::cos(a), uy = -std::sin(a);
    // The unturned cell of character k is centred where the turned one's
    // centre lies: half an advance along the baseline and the ascent less
    // half the height up from it (the up vector is (uy, -ux) in window rows).
    // Unturned text needs no shift; turned by 90 or 180 degrees the cell
    // stood half a glyph off its place, and at the right or top edge of the
    // area the screen lost a label the paper cut.
    const double d = double(g.fontAscent) - 0.5 * double(g.fontH);
    const double sx = d * uy + 0.5 * cw * (ux - 1.0), sy = d * (1.0 - ux) + 0.5 * cw * uy;
    auto place = [](double v) { return sat((long long)std::clamp(v, -4.0e9, 4.0e9)); };
    n = std::min<int>(n, int(text.size()));
    for (int k = 0; k < n; ++k) {
        unsigned char c = static_cast<unsigned char>(text[std::size_t(k)]);
        if (c == ' ') continue;
        const int ox = place(double(x) + std::round(ux * k * cw + sx));
        const int oy = place(double(y) + std::round(uy * k * cw + sy) - g.fontAscent);
        // Cells wholly outside the window are not drawn at all.
        if ((long long)ox + cw <= 0 || ox >= target.width || (long long)oy + ch <= 0 ||
            oy >= target.height)
            continue;
        std::fill(cell.px.begin(), cell.px.end(), 0u);
        drawCells(cell, 0, 0, cw, ch, &c, 1, 0xFFFFFFu, 0u, CodePage::CP1252, 0);
        for (int j = std::max(0, -oy); j < ch && (long long)oy + j < target.height; ++j)
            for (int i = std::max(0, -ox); i < cw && (long long)ox + i < target.width; ++i)
                if (cell.at(i, j)) r.pixel(ox + i, oy + j, g.current);
    }
    r.clearClip();
    dirty();
}

void ZGdiClipRect(int left, int top, int right, int bottom) {
    GdiState& g = zgdiState;
    if (bottom == -1) {
        g.clipOn = false;
        return;
    }
    g.clipOn = true;
    g.clipL = left;
    g.clipT = top;
    g.clipR = right;
    g.clipB = bottom;
}

void ZGdiFont(int width, int& height, int& ascent, int angle) {
    GdiState& g = zgdiState;
    g.fontW = std::max(width, 1);
    g.fontH = std::max(height, 1);
    g.fontAscent = int((long long)g.fontH * 4 / 5);
    g.fontAngle = angle;
    g.fontCreations += 2;  // one to read the metrics, one rotated
    height = g.fontH;
    ascent = g.fontAscent;
}

void ZGdiPixel(int x, int y) {
    Raster& r = raster();
    r.clearClip();
    r.pixel(x, y, zgdiState.current);
    dirty();
}

void ZGdiDrawMode(int mode) {
    static const RasterOp ops[4] = {RasterOp::Copy, RasterOp::Or, RasterOp::And, RasterOp::Xor};
    zgdiState.rop = ops[std::clamp(mode, 0, 3)];
}

void ZGdiPaletteEntry(int index, int red, int green, int blue) {
    GdiState& g = zgdiState;
    if (IPALETTE.colours >= 256 && index == g.number) {
        g.current = rgb(red, green, blue);
        g.patternStale = true;
    }
    ZGdiPen();
}

void ZGdiLineStyle(int ltype) {
    static const PenStyle styles[7] = {PenStyle::Solid,   PenStyle::Dot,        PenStyle::Dash,
                                       PenStyle::DashDot, PenStyle::DashDotDot, PenStyle::DashDot,
                                       PenStyle::Dash};
    zgdiState.penStyle = styles[(ltype >= 0 && ltype <= 6) ? ltype : 0];
    ZGdiPen();
}

void ZGdiLineWidth(int width) {
    zgdiState.penWidth = std::max(width, 1);
    ZGdiPen();
}

void ZGdiPolyline(int n) {
    n = std::clamp(n, 0, kGrMaxPoints);
    if (n < 2) return;
    Raster& r = raster();
    r.clearClip();
    selectPen(r);
    r.polyline(g_vertices.data(), n);
    const RasterPoint& a = g_vertices[0];
    const RasterPoint& b = g_vertices[std::size_t(n - 1)];
    if (zgdiState.penStyle == PenStyle::Solid && (a.x != b.x || a.y != b.y))
        r.pixel(b.x, b.y, zgdiState.current);
    dirty();
}
