#pragma once
// Software rasterizer over a Framebuffer: what the screen graphics driver
// needs of a drawing library.  Window co-ordinates (x right, y down, pixels).
//
// Conventions, which the graphics driver relies on:
//  - line(x1,y1,x2,y2) draws from the first point up to, but not including,
//    the last one; polyline() joins its segments without drawing a joint twice
//    and leaves out the last vertex, so a closed polyline draws every pixel
//    once.  The caller sets the end pixel itself where it wants it.
//  - Every pixel written goes through the raster op, pixel() included, so that
//    anything drawn twice in exclusive-or mode leaves the framebuffer as it was.
//  - Rectangles and ellipses take a bounding box (left, top, right, bottom)
//    whose right column and bottom row lie outside the shape; with the null
//    pen the shape loses one more column and row at the right and bottom.
//  - Fills paint the pixels whose centres lie inside the shape (even-odd rule
//    for polygons); the outline of a shape is drawn with the pen, each pixel
//    once, on the shape's own border pixels.
//  - The clip rectangle limits everything; the framebuffer edges always do.
#include <cstdint>
#include <vector>

#include "platform/host.h"

enum class RasterOp { Copy, Or, And, Xor };

// The part of the segment from (x1, y1) to (x2, y2) that lies in the box
// lx..hx by ly..hy, as the range t0..t1 of the segment's parameter (0 at the
// first point, 1 at the second); false when no part of it lies in the box.
bool clipSegmentRange(double x1, double y1, double x2, double y2, double lx, double hx, double ly,
                      double hy, double& t0, double& t1);

// Pen styles: solid, dash, dot, dash-dot, dash-dot-dot; and no pen at all.
enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

struct RasterPoint {
    int x = 0;
    int y = 0;
};

class Raster {
public:
    explicit Raster(Framebuffer& fb) : fb_(&fb) {}
    void attach(Framebuffer& fb) { fb_ = &fb; }
    Framebuffer& framebuffer() { return *fb_; }

    // State.
    void setOp(RasterOp op) { op_ = op; }
    RasterOp op() const { return op_; }
    void setPen(PenStyle style, int width, std::uint32_t colour);
    PenStyle penStyle() const { return pen_style_; }
    void setSolidBrush(std::uint32_t colour);
    void setNullBrush();
    // 8 x 8 two-colour checker: pixel (x, y) takes a when (x + y) is even.
    void setCheckerBrush(std::uint32_t a, std::uint32_t b);
    void setClip(int left, int top, int right, int bottom);  // right/bottom exclusive
    void clearClip();
    bool hasClip() const { return clip_on_; }

    // Drawing.
    void pixel(int x, int y, std::uint32_t colour);
    void line(int x1, int y1, int x2, int y2);
    void polyline(const RasterPoint* pts, int n);
    void polygon(const RasterPoint* pts, int n);
    void rectangle(int left, int top, int right, int bottom);
    void ellipse(int left, int top, int right, int bottom);
    // Arc and pie from the radial through (xs, ys) counter-clockwise (as seen
    // on the screen) to the radial through (xe, ye).
    void arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    void pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    // Fills a rectangle (right/bottom exclusive) with one colour by the raster
    // op, ignoring pen and brush.
    void fillRect(int left, int top, int right, int bottom, std::uint32_t colour);

    // Bit-block copies: save a rectangle of pixels, put it back, copy within.
    void saveBlock(int x, int y, int w, int h, std::vector<std::uint32_t>& out) const;
    void restoreBlock(int x, int y, int w, int h, const std::vector<std::uint32_t>& in);
    void copyBlock(int sx, int sy, int w, int h, int dx, int dy);

private:
    void plot(int x, int y, std::uint32_t c);
    void plotPen(int x, int y, bool x_major);
    void span(int y, int x1, int x2);  // brush over [x1, x2) on row y
    void segment(int x1, int y1, int x2, int y2, bool first);
    void ellipseShape(int left, int top, int right, int bottom, int kind, int xs, int ys, int xe,
                      int ye);
    bool inClip(int x, int y) const {
        return x >= cl_ && x < cr_ && y >= ct_ && y < cb_ && x >= 0 && y >= 0 && x < fb_->width &&
               y < fb_->height;
    }

    Framebuffer* fb_;
    RasterOp op_ = RasterOp::Copy;
    PenStyle pen_style_ = PenStyle::Solid;
    int pen_width_ = 1;
    std::uint32_t pen_colour_ = 0xFFFFFFu;
    int brush_kind_ = 0;  // 0 null, 1 solid, 2 checker
    std::uint32_t brush_a_ = 0, brush_b_ = 0;
    bool clip_on_ = false;
    int cl_ = -2147483647, ct_ = -2147483647, cr_ = 2147483647, cb_ = 2147483647;
    int dash_pos_ = 0;  // position in the dash pattern, carried along a polyline
};
