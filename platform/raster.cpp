/*
 * Draws lines, polygons, rectangles, ellipses, arcs and pies into a Framebuffer and copies pixel
 * blocks within it. The drawing methods read the pen, brush, raster op and clip rectangle held in
 * the object, so those must be set first. Outlines reach the framebuffer through plot, which
 * applies clip and raster op; fills go through span, or straight to plot for ellipses and pies.
 * Shapes are cut to the visible area before their pixels are walked, so huge co-ordinates cost
 * little. The dash position is the one piece of state that drawing itself changes, carried from
 * segment to segment.
 */
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool clipSegmentRange(double x1, double y1, double x2, double y2, double lx, double hx, double ly,
                      double hy, double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - lx, hx - x1, y1 - ly, hy - y1};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it is either wholly on the wrong side, or the
        // edge puts no limit on t. Dividing by p is ruled out here.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        // A negative p means the segment enters through this edge, so it raises the start; a
        // positive p means it leaves, so it lowers the end.
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    return t0 <= t1;
}

namespace {

// Dash patterns in pixels: on, off, on, off, ...
struct Dashes {
    int n;
    int len[6];
};
// Indexed by the numeric value of PenStyle, so the order must match the enum. Even entries of len
// are on, odd ones off. The periods are 24, 6, 24 and 24; a new pattern needs a period that
// divides kDashCycle, or it would jump when the position wraps.
constexpr Dashes kDashes[5] = {
    {0, {}},                  // solid
    {2, {18, 6}},             // dash
    {2, {3, 3}},              // dot
    {4, {9, 6, 3, 6}},        // dash-dot
    {6, {9, 3, 3, 3, 3, 3}},  // dash-dot-dot
};

// Finds the run that pos falls in by subtracting run lengths. Dash-dot at position 16: 16 - 9 = 7,
// 7 - 6 = 1, which is below 3 in run 2, an even one, so the pen is down. Styles without a pattern
// count as always on; segment has already turned the null pen away.
bool dashOn(PenStyle s, int pos) {
    int k = int(s);
    if (k <= 0 || k > 4) return true;
    const Dashes& d = kDashes[k];
    int period = 0;
    for (int i = 0; i < d.n; ++i) period += d.len[i];
    pos %= period;
    for (int i = 0; i < d.n; ++i) {
        if (pos < d.len[i]) return (i % 2) == 0;
        pos -= d.len[i];
    }
    return true;
}

// Every dash period divides this, so the pattern position is kept modulo it.
constexpr int kDashCycle = 24;

constexpr double kTwoPi = 6.283185307179586;

// Floor and ceiling of a / b for b > 0.
__int128 floorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    // Division truncates towards zero, so a negative quotient with a remainder is one too high: -7
    // / 2 gives -3, corrected to -4.
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}
__int128 ceilDiv(__int128 a, __int128 b) { return -floorDiv(-a, b); }

// A double held to the int range (NaN as 0) before it becomes an int.
int toInt(double v) {
    // Only NaN differs from itself. Both this test and the clamp are needed because converting a
    // double outside the int range is undefined.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Shifts atan2's range of -pi..pi to 0..2 pi. The second argument grows upwards, so callers pass
// cy - y to turn screen rows round; angles then run counter-clockwise as seen on the screen.
double angleOf(double dx, double dy_up) {
    double a = std::atan2(dy_up, dx);
    if (a < 0) a += kTwoPi;
    return a;
}

}  // namespace

void Raster::setPen(PenStyle style, int width, std::uint32_t colour) {
    pen_style_ = style;
    pen_width_ = width < 1 ? 1 : width;
    pen_colour_ = colour;
}

void Raster::setSolidBrush(std::uint32_t colour) {
    brush_kind_ = 1;
    brush_a_ = colour;
}

void Raster::setNullBrush() { brush_kind_ = 0; }

void Raster::setCheckerBrush(std::uint32_t a, std::uint32_t b) {
    brush_kind_ = 2;
    brush_a_ = a;
    brush_b_ = b;
}

void Raster::setClip(int left, int top, int right, int bottom) {
    clip_on_ = true;
    cl_ = left;
    ct_ = top;
    cr_ = right;
    cb_ = bottom;
}

// The limits are opened wide as well as the flag cleared, because the drawing code compares
// against them without looking at clip_on_.
void Raster::clearClip() {
    clip_on_ = false;
    cl_ = ct_ = -2147483647;
    cr_ = cb_ = 2147483647;
}

void Raster::plot(int x, int y, std::uint32_t c) {
    if (!inClip(x, y)) return;
    std::uint32_t& p = fb_->at(x, y);
    switch (op_) {
        case RasterOp::Copy:
            p = c;
            break;
        case RasterOp::Or:
            p |= c;
            break;
        case RasterOp::And:
            p &= c;
            break;
        case RasterOp::Xor:
            p ^= c;
            break;
    }
    // Keeps the unused top byte zero whatever the colour or raster op put there.
    p &= 0x00FFFFFFu;
}

void Raster::pixel(int x, int y, std::uint32_t colour) { plot(x, y, colour); }

// Thickens a line by stacking pen_width_ copies across its minor axis: vertically for an x-major
// line, horizontally otherwise. Width 3 covers offsets -1 to 1; width 2 covers 0 and 1, so an even
// width leans towards the larger co-ordinate.
void Raster::plotPen(int x, int y, bool x_major) {
    if (pen_width_ <= 1) {
        plot(x, y, pen_colour_);
        return;
    }
    // Only the copies that can land on the framebuffer are walked.
    const long long lo = -(pen_width_ - 1) / 2;
    const long long base = x_major ? y : x;
    const long long limit = x_major ? fb_->height : fb_->width;
    const long long k0 = std::max(lo, -base), k1 = std::min(lo + pen_width_, limit - base);
    for (long long k = k0; k < k1; ++k) {
        if (x_major)
            plot(x, int(base + k), pen_colour_);
        else
            plot(int(base + k), y, pen_colour_);
    }
}

void Raster::segment(int x1, int y1, int x2, int y2, bool) {
    if (pen_style_ == PenStyle::Null) return;
    // Widened first, since the difference of two ints can exceed an int.
    const long long dx = std::llabs((long long)x2 - x1), dy = std::llabs((long long)y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    const bool x_major = dx >= dy;
    const long long steps = x_major ? dx : dy, minor = x_major ? dy : dx;
    const int dash0 = dash_pos_;
    // Advanced by the full length before any early return, so that a segment that is partly or
    // wholly invisible still leaves the next one of a polyline in the right dash phase.
    dash_pos_ = int((dash0 + steps) % kDashCycle);
    if (steps == 0) return;
    // Step i plots (a1 + sa i, b1 + sb k(i)) along the major axis a and the
    // minor axis b, where k(i) = ceil((i minor - err0) / major) is the number
    // of minor steps taken before it.  Only the steps whose pixel (with the
    // pen's width around it) can reach the framebuffer and the clip rectangle
    // are walked, so the work is bounded by the visible part of the line
    // whatever its length; the pixels and the dash pattern are those of the
    // whole walk.
    const long long err0 = steps / 2;
    // Worked example, (0,0) to (5,2): steps 5, minor 2, err0 2, so k(i) is 0, 0, 1, 1, 2 and the
    // pixels are (0,0), (1,0), (2,1), (3,1), (4,2). The end point (5,2) is not plotted.
    const long long a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
    const int sa = x_major ? sx : sy, sb = x_major ? sy : sx;
    // A centre pixel just outside the visible area can still have pen copies inside it, so the
    // window is widened by more than the pen's reach.
    const long long margin = pen_width_ + 1;
    const long long vx0 = std::max<long long>(std::max(cl_, 0), 0) - margin;
    const long long vx1 = std::min<long long>(cr_, fb_->width) + margin;
    const long long vy0 = std::max<long long>(std::max(ct_, 0), 0) - margin;
    const long long vy1 = std::min<long long>(cb_, fb_->height) + margin;
    const long long va0 = x_major ? vx0 : vy0, va1 = x_major ? vx1 : vy1;
    const long long vb0 = x_major ? vy0 : vx0, vb1 = x_major ? vy1 : vx1;
    if (va0 >= va1 || vb0 >= vb1) return;
    // The product needs 128 bits: i and minor can each come near 2^32.
    auto kAt = [&](long long i) {
        return (long long)ceilDiv(__int128(i) * minor - err0, steps);
    };
    // Major axis: a1 + sa i in [va0, va1).
    long long lo = 0, hi = steps - 1;
    // Solves the window for i. Going left from a1 = 100 with a window of -2 up to 52 (exclusive),
    // i runs from 100 - 51 = 49 to 100 + 2 = 102, before the limit set by steps.
    if (sa > 0) {
        lo = std::max(lo, va0 - a1);
        hi = std::min(hi, va1 - 1 - a1);
    } else {
        lo = std::max(lo, a1 - (va1 - 1));
        hi = std::min(hi, a1 - va0);
    }
    if (lo > hi) return;
    // Minor axis: k(i) >= ka from the first visible step on, k(i) <= kb up
    // to the last one (k is non-decreasing in i).
    const long long ka = sb > 0 ? vb0 - b1 : b1 - (vb1 - 1);
    const long long kb = sb > 0 ? vb1 - 1 - b1 : b1 - vb0;
    if (kAt(lo) < ka) {
        long long l = lo, h = hi + 1;  // first i in [lo, hi] with k(i) >= ka, or hi + 1
        while (l < h) {
            const long long m = l + (h - l) / 2;
            if (kAt(m) >= ka)
                h = m;
            else
                l = m + 1;
        }
        lo = l;
    }
    if (lo > hi) return;
    if (kAt(hi) > kb) {
        long long l = lo - 1, h = hi;  // last i in [lo, hi] with k(i) <= kb, or lo - 1
        while (l < h) {
            // Rounds up, so that m is above l: the search always shrinks, and k is never evaluated
            // at lo - 1.
            const long long m = h - (h - l) / 2;
            if (kAt(m) <= kb)
                l = m;
            else
                h = m - 1;
        }
        hi = l;
    }
    if (lo > hi) return;
    const long long k = kAt(lo);
    // Rebuilds the error term the walk would have on reaching step lo, always from 0 to steps - 1.
    // In the example above, step 2 has k = 1 and err = 2 - 4 + 5 = 3, the same as stepping there
    // one by one.
    long long err = (long long)(__int128(err0) - __int128(lo) * minor + __int128(k) * steps);
    long long a = a1 + sa * lo, b = b1 + sb * k;
    int dash = int((dash0 + lo) % kDashCycle);
    for (long long i = lo; i <= hi; ++i) {
        if (dashOn(pen_style_, dash)) {
            if (x_major)
                plotPen(int(a), int(b), true);
            else
                plotPen(int(b), int(a), false);
        }
        if (++dash == kDashCycle) dash = 0;
        a += sa;
        err -= minor;
        if (err < 0) {
            b += sb;
            err += steps;
        }
    }
}

void Raster::line(int x1, int y1, int x2, int y2) {
    dash_pos_ = 0;
    segment(x1, y1, x2, y2, true);
}

// The dash position is reset once, not per segment, so the pattern runs on round the corners.
// Fewer than two points draw nothing.
void Raster::polyline(const RasterPoint* pts, int n) {
    dash_pos_ = 0;
    for (int i = 0; i + 1 < n; ++i) segment(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, i == 0);
}

void Raster::span(int y, int x1, int x2) {
    if (brush_kind_ == 0) return;
    // Tested here because the fast path below writes to the row directly, without plot's own
    // check.
    if (y < ct_ || y >= cb_ || y < 0 || y >= fb_->height) return;
    x1 = std::max({x1, cl_, 0});
    x2 = std::min({x2, cr_, fb_->width});
    if (brush_kind_ == 1 && op_ == RasterOp::Copy) {
        std::uint32_t* row = fb_->row(y);
        // The second max turns a reversed range into an empty one, which std::fill requires.
        std::fill(row + std::max(x1, 0), row + std::max(x2, x1), brush_a_ & 0x00FFFFFFu);
        return;
    }
    for (int x = x1; x < x2; ++x) {
        std::uint32_t c = brush_a_;
        // Parity comes from absolute framebuffer co-ordinates, so the checker lines up between
        // rows and between neighbouring shapes.
        if (brush_kind_ == 2 && ((x + y) & 1)) c = brush_b_;
        plot(x, y, c);
    }
}

void Raster::polygon(const RasterPoint* pts, int n) {
    if (n < 2) return;
    if (brush_kind_ != 0 && n >= 3) {
        int ymin = pts[0].y, ymax = pts[0].y;
        for (int i = 1; i < n; ++i) {
            ymin = std::min(ymin, pts[i].y);
            ymax = std::max(ymax, pts[i].y);
        }
        ymin = std::max(ymin, std::max(ct_, 0));
        ymax = std::min(ymax, std::min(cb_, fb_->height));
        std::vector<double> xs;
        xs.reserve(16);
        for (int y = ymin; y < ymax; ++y) {
            // Rows are sampled at the pixel centre. Vertices have whole co-ordinates, so a sample
            // never hits one, and each row of the closed outline has an even number of crossings
            // to pair up.
            double yc = y + 0.5;
            xs.clear();
            for (int i = 0; i < n; ++i) {
                const RasterPoint& a = pts[i];
                const RasterPoint& b = pts[(i + 1) % n];
                if (a.y == b.y) continue;
                double ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
                if (yc < ylo || yc >= yhi) continue;
                xs.push_back(a.x + (yc - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
            }
            std::sort(xs.begin(), xs.end());
            // Crossings far off the framebuffer are held just beyond it.
            const double lim = double(fb_->width) + 2.0;
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                // Rounds to the first pixel whose centre is at or right of the crossing. Crossings
                // 1.2 and 4.5 give 1 and 4, filling pixels 1 to 3; a centre exactly on the right
                // crossing is left out, so shapes sharing an edge do not both paint it.
                int xa = int(std::ceil(std::clamp(xs[k], -2.0, lim) - 0.5));
                int xb = int(std::ceil(std::clamp(xs[k + 1], -2.0, lim) - 0.5));
                span(y, xa, xb);
            }
        }
    }
    if (pen_style_ != PenStyle::Null) {
        dash_pos_ = 0;
        // The modulo closes the outline. Each segment omits its end point, which the next one
        // draws as its start.
        for (int i = 0; i < n; ++i) {
            const RasterPoint& a = pts[i];
            const RasterPoint& b = pts[(i + 1) % n];
            segment(a.x, a.y, b.x, b.y, i == 0);
        }
    }
}

void Raster::rectangle(int left_in, int top_in, int right_in, int bottom_in) {
    // 64-bit copies keep sums such as left + w from overflowing.
    long long left = left_in, top = top_in, right = right_in, bottom = bottom_in;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Rows and columns are walked only where they meet the framebuffer.
    const long long rows0 = std::max(top, 0LL), rows1 = std::min<long long>(bottom, fb_->height);
    const long long cols0 = std::max(left, 0LL), cols1 = std::min<long long>(right, fb_->width);
    if (pen_style_ == PenStyle::Null) {
        // The null pen loses a row and a column: a box from 0 to 10 fills 0 to 8 each way.
        const long long r1 = std::min<long long>(bottom - 1, fb_->height);
        for (long long y = rows0; y < r1; ++y)
            span(int(y), int(std::max(left, -1LL)),
                 int(std::min<long long>(right - 1, fb_->width + 1LL)));
        return;
    }
    // The border grows inwards from the box and is solid whatever the dash style, since run goes
    // straight to plot.
    const long long w = pen_width_;
    auto run = [&](long long y, long long xa, long long xb) {
        for (long long x = std::max(xa, cols0); x < std::min(xb, cols1); ++x)
            plot(int(x), int(y), pen_colour_);
    };
    for (long long y = rows0; y < rows1; ++y) {
        const bool edge_row = y < top + w || y >= bottom - w;
        if (edge_row) {
            run(y, left, right);
        } else {
            run(y, left, std::min(left + w, right));
            span(int(y), int(std::clamp(left + w, -1LL, fb_->width + 1LL)),
                 int(std::clamp(right - w, -1LL, fb_->width + 1LL)));
            // Starting no earlier than left + w keeps the two side borders apart in a narrow box.
            // With width 3 and pen 2, the left run takes columns 0 and 1 and the right run only
            // column 2; an overlap would cancel out in exclusive-or mode.
            run(y, std::max(right - w, left + w), right);
        }
    }
}

// Tests each visible pixel of the box against the ellipse equation. kind is 0 for a full ellipse,
// 1 for an arc (outline only) and 2 for a pie. The two radial points matter only for the last two;
// a box without width or height draws nothing.
void Raster::ellipseShape(int left_in, int top_in, int right_in, int bottom_in, int kind, int xs,
                          int ys, int xe, int ye) {
    long long left = left_in, top = top_in, right = right_in, bottom = bottom_in;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    bool pen = pen_style_ != PenStyle::Null;
    if (!pen && kind != 1) {
        --right;
        --bottom;
    }
    double cx = double(left + right) / 2.0, cy = double(top + bottom) / 2.0;
    double a = double(right - left) / 2.0, b = double(bottom - top) / 2.0;
    if (a <= 0 || b <= 0) return;
    // Limit the work to the visible part of the bounding box.
    int x0 = int(std::max<long long>({left, cl_, 0})),
        x1 = int(std::min<long long>({right, cr_, fb_->width}));
    int y0 = int(std::max<long long>({top, ct_, 0})),
        y1 = int(std::min<long long>({bottom, cb_, fb_->height}));
    if (x0 >= x1 || y0 >= y1) return;
    auto inside = [&](int x, int y) {
        double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / b;
        return u * u + v * v <= 1.0;
    };
    double t0 = 0, sweep = kTwoPi;
    if (kind != 0) {
        t0 = angleOf(xs - cx, cy - ys);
        double t1 = angleOf(xe - cx, cy - ye);
        // Adding a full turn before fmod handles a sector across angle 0: from 350 to 10 degrees
        // sweeps 20. Equal angles mean the whole ellipse, not nothing.
        sweep = std::fmod(t1 - t0 + kTwoPi, kTwoPi);
        if (sweep == 0) sweep = kTwoPi;
    }
    auto inSector = [&](int x, int y) {
        if (kind == 0) return true;
        double t = angleOf(x + 0.5 - cx, cy - (y + 0.5));
        return std::fmod(t - t0 + kTwoPi, kTwoPi) <= sweep;
    };
    // A pen wider than the shape makes every pixel a border pixel.
    const int w = int(std::min<double>(pen_width_, std::max(a, b) + 2.0));
    // A pixel belongs to the outline when one of its neighbours up to w steps away, in a row or
    // column, lies outside. The test uses the whole ellipse, so a clip edge is not mistaken for a
    // border.
    auto border = [&](int x, int y) {
        for (int k = 1; k <= w; ++k)
            if (!inside(x - k, y) || !inside(x + k, y) || !inside(x, y - k) || !inside(x, y + k))
                return true;
        return false;
    };
    // Pie radii are drawn with the pen into a mask so that no pixel is painted twice.
    std::vector<unsigned char> radius;
    int mw = x1 - x0;
    if (kind == 2 && pen) {
        radius.assign(std::size_t(mw) * std::size_t(y1 - y0), 0);
        auto mark = [&](double ex, double ey) {
            double fx = cx, fy = cy;
            // A radius reaching beyond the visible box is cut to it first.
            const double lx = x0 - 2.0, hx = x1 + 1.0, ly = y0 - 2.0, hy = y1 + 1.0;
            auto out = [&](double x, double y) { return x < lx || x > hx || y < ly || y > hy; };
            if (out(fx, fy) || out(ex, ey)) {
                // These hide the start angle t0 inside the lambda only; the calls below still use
                // the angle.
                double t0 = 0.0, t1 = 1.0;
                if (!clipSegmentRange(fx, fy, ex, ey, lx, hx, ly, hy, t0, t1)) return;
                const double ddx = ex - fx, ddy = ey - fy;
                // The new start is held in nx and ny because the new end must still be computed
                // from the old fx and fy.
                const double nx = fx + t0 * ddx, ny = fy + t0 * ddy;
                ex = fx + t1 * ddx;
                ey = fy + t1 * ddy;
                fx = nx;
                fy = ny;
            }
            int ax = toInt(std::floor(fx)), ay = toInt(std::floor(fy));
            int bx = toInt(std::floor(ex)), by = toInt(std::floor(ey));
            long dx = std::labs(long(bx) - ax), dy = std::labs(long(by) - ay);
            int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
            long err = dx - dy;
            int x = ax, y = ay;
            for (;;) {
                if (x >= x0 && x < x1 && y >= y0 && y < y1)
                    radius[std::size_t(y - y0) * std::size_t(mw) + std::size_t(x - x0)] = 1;
                if (x == bx && y == by) break;
                long e2 = 2 * err;
                if (e2 > -dy) {
                    err -= dy;
                    x += sx;
                }
                if (e2 < dx) {
                    err += dx;
                    y += sy;
                }
            }
        };
        double te = t0 + sweep;
        // The radii stop half a pixel short of the ellipse, and are one pixel wide whatever the
        // pen width.
        mark(cx + (a - 0.5) * std::cos(t0), cy - (b - 0.5) * std::sin(t0));
        mark(cx + (a - 0.5) * std::cos(te), cy - (b - 0.5) * std::sin(te));
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            bool in = inside(x, y);
            bool on_radius = !radius.empty() &&
                             radius[std::size_t(y - y0) * std::size_t(mw) + std::size_t(x - x0)];
            if (!in && !on_radius) continue;
            bool sect = in && inSector(x, y);
            // Radius pixels come first and skip the rest, even where they fall just outside the
            // ellipse or sector, so that one shared with the border is plotted once.
            if (on_radius && pen) {
                plot(x, y, pen_colour_);
                continue;
            }
            if (!sect) continue;
            bool edge = pen && border(x, y);
            if (edge) {
                plot(x, y, pen_colour_);
            } else if (kind != 1 && brush_kind_ != 0) {
                std::uint32_t c = brush_a_;
                if (brush_kind_ == 2 && ((x + y) & 1)) c = brush_b_;
                plot(x, y, c);
            }
        }
    }
}

void Raster::ellipse(int left, int top, int right, int bottom) {
    ellipseShape(left, top, right, bottom, 0, 0, 0, 0, 0);
}

void Raster::arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    ellipseShape(left, top, right, bottom, 1, xs, ys, xe, ye);
}

void Raster::pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    ellipseShape(left, top, right, bottom, 2, xs, ys, xe, ye);
}

// Borrows the brush fields for span and puts them back afterwards; brush_b_ is left alone because
// a solid brush does not read it. Reversed edges draw nothing, as they are not swapped.
void Raster::fillRect(int left, int top, int right, int bottom, std::uint32_t colour) {
    int saved = brush_kind_;
    std::uint32_t a = brush_a_;
    brush_kind_ = 1;
    brush_a_ = colour;
    for (int y = std::max(top, 0); y < std::min(bottom, fb_->height); ++y)
        span(y, std::max(left, -1), std::min(right, fb_->width + 1));
    brush_kind_ = saved;
    brush_a_ = a;
}

// Pixels off the framebuffer are stored as 0, so out always has w x h entries in row order, the
// layout restoreBlock expects.
void Raster::saveBlock(int x, int y, int w, int h, std::vector<std::uint32_t>& out) const {
    w = std::max(w, 0);
    h = std::max(h, 0);
    out.assign(std::size_t(w) * std::size_t(h), 0u);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (fb_->inside(x + i, y + j))
                out[std::size_t(j) * std::size_t(w) + std::size_t(i)] = fb_->at(x + i, y + j);
}

// Writes pixels as they are, without raster op or clip rectangle; only the framebuffer edges limit
// it. A buffer too small for w x h leaves everything unchanged.
void Raster::restoreBlock(int x, int y, int w, int h, const std::vector<std::uint32_t>& in) {
    if (w <= 0 || h <= 0 || in.size() < std::size_t(w) * std::size_t(h)) return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (fb_->inside(x + i, y + j))
                fb_->at(x + i, y + j) = in[std::size_t(j) * std::size_t(w) + std::size_t(i)];
}

// Going through a temporary lets source and target overlap. Source pixels off the framebuffer
// arrive as black: copying 4 columns from sx = -2 blackens the first two at dx.
void Raster::copyBlock(int sx, int sy, int w, int h, int dx, int dy) {
    std::vector<std::uint32_t> tmp;
    saveBlock(sx, sy, w, h, tmp);
    restoreBlock(dx, dy, w, h, tmp);
}
