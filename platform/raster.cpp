#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Dash patterns in pixels: on, off, on, off, ...
struct Dashes {
    int n;
    int len[6];
};
constexpr Dashes kDashes[5] = {
    {0, {}},                  // solid
    {2, {18, 6}},             // dash
    {2, {3, 3}},              // dot
    {4, {9, 6, 3, 6}},        // dash-dot
    {6, {9, 3, 3, 3, 3, 3}},  // dash-dot-dot
};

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

constexpr double kTwoPi = 6.283185307179586;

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
    p &= 0x00FFFFFFu;
}

void Raster::pixel(int x, int y, std::uint32_t colour) { plot(x, y, colour); }

void Raster::plotPen(int x, int y, bool x_major) {
    if (pen_width_ <= 1) {
        plot(x, y, pen_colour_);
        return;
    }
    int lo = -(pen_width_ - 1) / 2;
    for (int k = lo; k < lo + pen_width_; ++k) {
        if (x_major)
            plot(x, y + k, pen_colour_);
        else
            plot(x + k, y, pen_colour_);
    }
}

void Raster::segment(int x1, int y1, int x2, int y2, bool) {
    if (pen_style_ == PenStyle::Null) return;
    long dx = std::labs(long(x2) - x1), dy = std::labs(long(y2) - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    bool x_major = dx >= dy;
    long steps = x_major ? dx : dy;
    // Pixels wholly outside the framebuffer are skipped quickly but still
    // advance the dash pattern.
    long err = (x_major ? dx : dy) / 2;
    int x = x1, y = y1;
    for (long i = 0; i < steps; ++i) {
        if (dashOn(pen_style_, dash_pos_)) plotPen(x, y, x_major);
        ++dash_pos_;
        if (x_major) {
            x += sx;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        } else {
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
}

void Raster::line(int x1, int y1, int x2, int y2) {
    dash_pos_ = 0;
    segment(x1, y1, x2, y2, true);
}

void Raster::polyline(const RasterPoint* pts, int n) {
    dash_pos_ = 0;
    for (int i = 0; i + 1 < n; ++i) segment(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, i == 0);
}

void Raster::span(int y, int x1, int x2) {
    if (brush_kind_ == 0) return;
    if (y < ct_ || y >= cb_ || y < 0 || y >= fb_->height) return;
    x1 = std::max({x1, cl_, 0});
    x2 = std::min({x2, cr_, fb_->width});
    if (brush_kind_ == 1 && op_ == RasterOp::Copy) {
        std::uint32_t* row = fb_->row(y);
        std::fill(row + std::max(x1, 0), row + std::max(x2, x1), brush_a_ & 0x00FFFFFFu);
        return;
    }
    for (int x = x1; x < x2; ++x) {
        std::uint32_t c = brush_a_;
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
            double yc = y + 0.5;
            xs.clear();
            for (int i = 0; i < n; ++i) {
                const RasterPoint& a = pts[i];
                const RasterPoint& b = pts[(i + 1) % n];
                if (a.y == b.y) continue;
                double ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
                if (yc < ylo || yc >= yhi) continue;
                xs.push_back(a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                int xa = int(std::ceil(xs[k] - 0.5));
                int xb = int(std::ceil(xs[k + 1] - 0.5));
                span(y, xa, xb);
            }
        }
    }
    if (pen_style_ != PenStyle::Null) {
        dash_pos_ = 0;
        for (int i = 0; i < n; ++i) {
            const RasterPoint& a = pts[i];
            const RasterPoint& b = pts[(i + 1) % n];
            segment(a.x, a.y, b.x, b.y, i == 0);
        }
    }
}

void Raster::rectangle(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (pen_style_ == PenStyle::Null) {
        for (int y = top; y < bottom - 1; ++y) span(y, left, right - 1);
        return;
    }
    int w = pen_width_;
    for (int y = top; y < bottom; ++y) {
        bool edge_row = y < top + w || y >= bottom - w;
        if (edge_row) {
            for (int x = left; x < right; ++x) plot(x, y, pen_colour_);
        } else {
            for (int x = left; x < std::min(left + w, right); ++x) plot(x, y, pen_colour_);
            span(y, left + w, right - w);
            for (int x = std::max(right - w, left + w); x < right; ++x) plot(x, y, pen_colour_);
        }
    }
}

void Raster::ellipseShape(int left, int top, int right, int bottom, int kind, int xs, int ys,
                          int xe, int ye) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    bool pen = pen_style_ != PenStyle::Null;
    if (!pen && kind != 1) {
        --right;
        --bottom;
    }
    double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
    if (a <= 0 || b <= 0) return;
    // Limit the work to the visible part of the bounding box.
    int x0 = std::max({left, cl_, 0}), x1 = std::min({right, cr_, fb_->width});
    int y0 = std::max({top, ct_, 0}), y1 = std::min({bottom, cb_, fb_->height});
    if (x0 >= x1 || y0 >= y1) return;
    auto inside = [&](int x, int y) {
        double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / b;
        return u * u + v * v <= 1.0;
    };
    double t0 = 0, sweep = kTwoPi;
    if (kind != 0) {
        t0 = angleOf(xs - cx, cy - ys);
        double t1 = angleOf(xe - cx, cy - ye);
        sweep = std::fmod(t1 - t0 + kTwoPi, kTwoPi);
        if (sweep == 0) sweep = kTwoPi;
    }
    auto inSector = [&](int x, int y) {
        if (kind == 0) return true;
        double t = angleOf(x + 0.5 - cx, cy - (y + 0.5));
        return std::fmod(t - t0 + kTwoPi, kTwoPi) <= sweep;
    };
    int w = pen_width_;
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
            int ax = int(std::floor(cx)), ay = int(std::floor(cy));
            int bx = int(std::floor(ex)), by = int(std::floor(ey));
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

void Raster::fillRect(int left, int top, int right, int bottom, std::uint32_t colour) {
    int saved = brush_kind_;
    std::uint32_t a = brush_a_;
    brush_kind_ = 1;
    brush_a_ = colour;
    for (int y = std::max(top, 0); y < std::min(bottom, fb_->height); ++y) span(y, left, right);
    brush_kind_ = saved;
    brush_a_ = a;
}

void Raster::saveBlock(int x, int y, int w, int h, std::vector<std::uint32_t>& out) const {
    w = std::max(w, 0);
    h = std::max(h, 0);
    out.assign(std::size_t(w) * std::size_t(h), 0u);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (fb_->inside(x + i, y + j))
                out[std::size_t(j) * std::size_t(w) + std::size_t(i)] = fb_->at(x + i, y + j);
}

void Raster::restoreBlock(int x, int y, int w, int h, const std::vector<std::uint32_t>& in) {
    if (w <= 0 || h <= 0 || in.size() < std::size_t(w) * std::size_t(h)) return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (fb_->inside(x + i, y + j))
                fb_->at(x + i, y + j) = in[std::size_t(j) * std::size_t(w) + std::size_t(i)];
}

void Raster::copyBlock(int sx, int sy, int w, int h, int dx, int dy) {
    std::vector<std::uint32_t> tmp;
    saveBlock(sx, sy, w, h, tmp);
    restoreBlock(dx, dy, w, h, tmp);
}
