// The software rasterizer: fills against an independent rasterisation,
// pens, dashes, raster ops and bit-block copies.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "grfixture.h"
#include "platform/raster.h"
#include "tests/shellquote.h"

namespace {

// The comparison takes the whole 32-bit pixel, so c must be the exact stored value; 0 counts the
// pixels that were never painted or were cleared again.
int countColour(const Framebuffer& fb, std::uint32_t c) {
    int n = 0;
    for (std::uint32_t p : fb.px) n += p == c;
    return n;
}

}  // namespace

// Sixty shapes, twenty each of polygon, ellipse and pie, are drawn white without a pen, each on a
// fresh framebuffer. The text file gets a description line for each shape and then its H rows of 0
// and 1; the Python script rasterises the description itself and prints one pair of numbers per
// shape.
TEST(Raster, FilledShapesMatchPixelCentresOfAnIndependentRasterisation) {
    const int W = 160, H = 120;
    // The fixed seed gives the same shapes on every run, so a failure can be repeated. Both ends
    // of uni are included: uni(3, 12) is 3 plus a remainder of 0 to 9.
    std::mt19937 rng(2024);
    auto uni = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    std::ostringstream file;
    file << W << " " << H << "\n";
    int shapes = 0;
    for (int n = 0; n < 60; ++n) {
        Framebuffer fb;
        fb.resize(W, H);
        Raster r(fb);
        r.setPen(PenStyle::Null, 1, 0);
        r.setSolidBrush(0xFFFFFF);
        std::ostringstream head;
        int kind = n % 3;
        if (kind == 0) {
            int k = uni(3, 12);
            std::vector<RasterPoint> p(std::size_t(k), RasterPoint{});
            head << "poly " << k;
            for (auto& q : p) {
                // Vertices may lie up to 20 pixels outside the window on each side, so that
                // polygons cut by the edges are covered too.
                q = {uni(-20, W + 20), uni(-20, H + 20)};
                head << " " << q.x << " " << q.y;
            }
            r.polygon(p.data(), k);
        } else {
            int l = uni(-30, W - 20), t = uni(-30, H - 20);
            int rr = l + uni(6, 150), b = t + uni(6, 110);
            // With the null pen the shape's box loses its last column and row.
            if (kind == 1) {
                // The reference gets inclusive right and bottom edges: a box drawn from l = 10 to
                // rr = 16 is described as 10 to 15.
                head << "ellipse " << l << " " << t << " " << rr - 1 << " " << b - 1;
                r.ellipse(l, t, rr, b);
            } else {
                // The two points that bound the pie need not lie on the ellipse; only their
                // directions from its centre matter. They are passed on unchanged, unlike the box.
                int xs = uni(-50, W + 50), ys = uni(-50, H + 50), xe = uni(-50, W + 50),
                    ye = uni(-50, H + 50);
                head << "pie " << l << " " << t << " " << rr - 1 << " " << b - 1 << " " << xs << " "
                     << ys << " " << xe << " " << ye;
                r.pie(l, t, rr, b, xs, ys, xe, ye);
            }
        }
        file << head.str() << "\n";
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) file << (fb.at(x, y) ? '1' : '0');
            file << "\n";
        }
        ++shapes;
    }
    namespace fs = std::filesystem;
    // The process number in the name keeps test runs going on at the same time from overwriting
    // each other's files.
    fs::path in =
        fs::temp_directory_path() / ("zorva_raster_" + std::to_string(::getpid()) + ".txt");
    fs::path out = in;
    out += ".out";
    {
        // The inner block closes the stream, which flushes it before the script opens the file.
        std::ofstream f(in);
        f << file.str();
    }
    std::string cmd = "/usr/bin/python3 " + shq(sourceDir() + "/tests/screenlib/graphics/raster_ref.py") +
                      " " + shq(in.string()) + " > " + shq(out.string());
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream res(out);
    int interior = 0, bad = 0, lines = 0, total_interior = 0;
    // Reading ends at the first thing that is not a pair of numbers, so a script that stopped
    // early would show no bad shape; the count of lines below catches that.
    while (res >> interior >> bad) {
        EXPECT_EQ(bad, 0) << "shape " << lines;
        total_interior += interior;
        ++lines;
    }
    EXPECT_EQ(lines, shapes);
    // Two empty pictures agree as well, so the shapes must also have covered a fair number of
    // pixels.
    EXPECT_GT(total_interior, 20000);
    fs::remove(in);
    fs::remove(out);
}

TEST(Raster, LinesLeaveOutTheirEndAndDashesFollowThePattern) {
    Framebuffer fb;
    fb.resize(64, 16);
    Raster r(fb);
    r.setPen(PenStyle::Solid, 1, 0xFF0000);
    r.line(2, 3, 40, 3);
    // Columns 2 to 39 are painted, 40 - 2 = 38 pixels; column 40 stays black.
    EXPECT_EQ(countColour(fb, 0xFF0000), 38);
    EXPECT_EQ(fb.at(2, 3), 0xFF0000u);
    EXPECT_EQ(fb.at(40, 3), 0u);
    r.setPen(PenStyle::Dot, 1, 0x00FF00);
    r.line(0, 8, 12, 8);
    const char* dots = "111000111000";
    for (int x = 0; x < 12; ++x) EXPECT_EQ(fb.at(x, 8) != 0, dots[x] == '1') << x;
    r.setPen(PenStyle::Dash, 1, 0x0000FF);
    r.line(0, 12, 30, 12);
    // A dash is 18 pixels on and 6 off, so columns 24 to 29 already belong to the second dash.
    for (int x = 0; x < 30; ++x) EXPECT_EQ(fb.at(x, 12) != 0, x < 18 || x >= 24) << x;
    // A wide pen paints a band across the line.
    Framebuffer w;
    w.resize(40, 40);
    Raster rw(w);
    rw.setPen(PenStyle::Solid, 3, 0xFFFFFF);
    rw.line(5, 20, 35, 20);
    // Columns 5 to 34 in rows 19 to 21: 30 * 3 = 90 pixels.
    EXPECT_EQ(countColour(w, 0xFFFFFF), 90);
}

TEST(Raster, RasterOpsCheckerAndClip) {
    Framebuffer fb;
    fb.resize(32, 32);
    Raster r(fb);
    r.fillRect(0, 0, 32, 32, 0x0F0F0F);
    r.setOp(RasterOp::Xor);
    r.pixel(1, 1, 0xFFFFFF);
    // 0x0F xor 0xFF is 0xF0 in each channel. The next two checks work the same way: 0x0F or 0x10
    // is 0x1F, and the mask 0x0000FF leaves only the low channel's 0x0F.
    EXPECT_EQ(fb.at(1, 1), 0xF0F0F0u);
    r.setOp(RasterOp::Or);
    r.pixel(2, 2, 0x100000);
    EXPECT_EQ(fb.at(2, 2), 0x1F0F0Fu);
    r.setOp(RasterOp::And);
    r.pixel(3, 3, 0x0000FF);
    EXPECT_EQ(fb.at(3, 3), 0x00000Fu);
    // Back to plain copying, or the checker colours would be combined with the background by the
    // And still in force.
    r.setOp(RasterOp::Copy);
    r.setCheckerBrush(0xAA0000, 0x00BB00);
    r.setPen(PenStyle::Null, 1, 0);
    r.setClip(8, 8, 16, 12);
    r.rectangle(0, 0, 30, 30);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The clip's right and bottom limits are exclusive, which leaves 8 columns by 4 rows.
            // The exception further down skips the start of the diagonal, where the three single
            // pixels above were changed.
            bool in = x >= 8 && x < 16 && y >= 8 && y < 12;
            if (in) {
                EXPECT_EQ(fb.at(x, y), ((x + y) % 2 == 0) ? 0xAA0000u : 0x00BB00u);
            } else if (!(x < 4 && x == y)) {
                EXPECT_EQ(fb.at(x, y), 0x0F0F0Fu) << x << "," << y;
            }
        }
}

TEST(Raster, BlockCopiesSaveAndRestore) {
    Framebuffer fb;
    fb.resize(20, 10);
    // Each pixel holds its own index, so a block put back one column or row off would be noticed.
    for (std::size_t i = 0; i < fb.px.size(); ++i) fb.px[i] = std::uint32_t(i);
    const auto before = fb.px;
    Raster r(fb);
    std::vector<std::uint32_t> saved;
    // Only 5 by 5 of the 10 by 10 block lies inside the 20 by 10 framebuffer; saving and restoring
    // must agree on how the outside part is treated.
    r.saveBlock(15, 5, 10, 10, saved);  // reaches past the edges
    r.fillRect(0, 0, 20, 10, 0x123456);
    r.restoreBlock(15, 5, 10, 10, saved);
    for (int y = 5; y < 10; ++y)
        for (int x = 15; x < 20; ++x) EXPECT_EQ(fb.at(x, y), before[std::size_t(y * 20 + x)]);
    // The arguments are source corner, size, then target corner. The source has just been
    // restored, so pixel (1, 1) receives the old index 6 * 20 + 16 = 136.
    r.copyBlock(15, 5, 2, 2, 0, 0);
    EXPECT_EQ(fb.at(0, 0), before[5 * 20 + 15]);
    EXPECT_EQ(fb.at(1, 1), before[6 * 20 + 16]);
}

TEST(Raster, OutlinesAreDrawnOncePerPixel) {
    // An ellipse, a pie and a polygon outlined in exclusive-or mode on black:
    // every painted pixel is set (no pixel inverted twice), and a second
    // drawing clears everything.
    Framebuffer fb;
    fb.resize(120, 100);
    Raster r(fb);
    r.setOp(RasterOp::Xor);
    r.setPen(PenStyle::Solid, 1, 0xFFFFFF);
    r.setSolidBrush(0x00FF00);
    const RasterPoint tri[] = {{10, 10}, {100, 30}, {40, 90}};
    for (int pass = 0; pass < 2; ++pass) {
        r.ellipse(5, 5, 60, 50);
        r.pie(50, 40, 115, 95, 115, 60, 60, 40);
        r.polygon(tri, 3);
        r.arc(20, 20, 100, 80, 0, 0, 100, 0);
    }
    // Exclusive-or undoes itself, so the second pass must bring all 12000 pixels back to black,
    // even where shapes overlap.
    EXPECT_EQ(countColour(fb, 0), 120 * 100);
    Framebuffer one;
    one.resize(60, 60);
    Raster r1(one);
    r1.setOp(RasterOp::Xor);
    r1.setPen(PenStyle::Solid, 1, 0xFFFFFF);
    r1.setNullBrush();
    r1.ellipse(5, 5, 50, 40);
    // A pixel plotted twice cancels within one pass, which the two-pass check cannot see; in a
    // single drawing it would lower this count.
    EXPECT_GT(countColour(one, 0xFFFFFF), 80);
    EXPECT_EQ(countColour(one, 0xFFFFFF) + countColour(one, 0), 3600);
}

// Shapes reaching to the ends of the int range: each finishes at once and
// draws exactly its visible part.
TEST(Raster, ShapesAtTheEndsOfTheIntRangeDrawTheirVisiblePart) {
    const int W = 64, H = 48;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal. A
    // box from 32 - R to 32 + R is 2^31 wide, one more than an int can hold.
    const int L = -2147483647 - 1, M = 2147483647, R = 1 << 30;
    // kAny differs from pen, brush and black, so it cannot be taken for a colour that is really
    // expected.
    const std::uint32_t pen = 0xFF0000, brush = 0x00FF00, kAny = 0xABCDEF;
    struct Case {
        const char* what;
        std::function<void(Raster&)> draw;
        std::function<std::uint32_t(int, int)> want;  // colour of pixel (x, y); kAny: either
    } cases[] = {
        {"filled rectangle, no pen",
         [&](Raster& r) {
             r.setPen(PenStyle::Null, 1, pen);
             r.rectangle(L, L, M, M);
         },
         [&](int, int) { return brush; }},
        {"rectangle, wide pen far away",
         [&](Raster& r) {
             r.setPen(PenStyle::Solid, 5, pen);
             r.rectangle(L, L, M, M);
         },
         [&](int, int) { return brush; }},
        {"rectangle, pen wider than the window",
         [&](Raster& r) {
             r.setPen(PenStyle::Solid, M, pen);
             r.rectangle(L, L, M, M);
         },
         [&](int, int) { return pen; }},
        {"triangle", [&](Raster& r) {
             // Around row 0 the sides are about 2^30 columns away to the left and right, so the
             // whole window lies inside the triangle.
             const RasterPoint p[3] = {{L, L}, {M, L}, {0, M}};
             r.polygon(p, 3);
         },
         [&](int, int) { return brush; }},
        {"ellipse", [&](Raster& r) { r.ellipse(32 - R, 24 - R, 32 + R, 24 + R); },
         [&](int, int) { return brush; }},
        {"ellipse box at the int ends", [&](Raster& r) { r.ellipse(L, L, M, M); },
         [&](int, int) { return brush; }},
        {"pie, upper right quarter",
         [&](Raster& r) {
             r.setPen(PenStyle::Null, 1, pen);
             // The first point lies straight to the right of the centre (32, 24), the second
             // straight above it; the pie runs anticlockwise from one to the other.
             r.pie(32 - R, 24 - R, 32 + R, 24 + R, M, 24, 32, L);
         },
         [&](int x, int y) {
             if (x == 31 || x == 32 || y == 23 || y == 24) return kAny;  // on a radius
             return x >= 32 && y < 24 ? brush : 0u;
         }},
        {"pie with its radii drawn",
         [&](Raster& r) { r.pie(32 - R, 24 - R, 32 + R, 24 + R, M, 24, 32, L); },
         [&](int x, int y) {
             // The radii are one pixel wide, on column 32 and row 24 exactly, so here every pixel
             // has one expected colour.
             if (x == 32 && y <= 24) return pen;
             if (y == 24 && x >= 32) return pen;
             return x > 32 && y < 24 ? brush : 0u;
         }},
        {"diagonal line", [&](Raster& r) { r.line(-2000000000, -2000000000, 2000000000, 2000000000); },
         [&](int x, int y) { return x == y ? pen : 0u; }},
        {"row line", [&](Raster& r) { r.line(L, 10, M, 10); },
         [&](int, int y) { return y == 10 ? pen : 0u; }},
        {"column line, wide pen", [&](Raster& r) {
             r.setPen(PenStyle::Solid, 3, pen);
             r.line(20, M, 20, L);
         },
         [&](int x, int) { return x >= 19 && x <= 21 ? pen : 0u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Framebuffer fb;
        fb.resize(W, H);
        Raster r(fb);
        r.setPen(PenStyle::Solid, 1, pen);
        r.setSolidBrush(brush);
        c.draw(r);
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                wrong += c.want(x, y) != kAny && fb.at(x, y) != c.want(x, y);
        EXPECT_EQ(wrong, 0);
    }
    // Dashed lines of every style, far longer than the window, finish too.
    for (int s = 0; s <= 4; ++s) {
        Framebuffer fb;
        fb.resize(W, H);
        Raster r(fb);
        r.setPen(PenStyle(s), 2, pen);
        const RasterPoint p[4] = {{L, 5}, {M, 40}, {3, L}, {M, M}};
        r.polyline(p, 4);
        r.polygon(p, 4);
        EXPECT_GT(countColour(fb, pen), 0) << s;
    }
}

namespace {

// The whole walk of a line as the rasterizer defines it, pixel by pixel from
// the first point (each step plots before it moves; the last point left out),
// the pen as copies across the major axis, dashes continued along a polyline.
void wholeWalk(Framebuffer& fb, int x1, int y1, int x2, int y2, int width, int style,
               int& dash, int cl, int ct, int cr, int cb) {
    // Each row starts with its number of entries, followed by lengths in pixels, on and off in
    // turn.
    static const int on[5][7] = {{0}, {2, 18, 6}, {2, 3, 3}, {4, 9, 6, 3, 6}, {6, 9, 3, 3, 3, 3, 3}};
    auto dashOn = [&](int pos) {
        if (style == 0) return true;
        const int* d = on[style];
        int period = 0;
        for (int i = 1; i <= d[0]; ++i) period += d[i];
        // With style 3 the period is 24. Position 16 loses 9, then 6, and the 1 left falls in the
        // third entry; odd entries are ink.
        pos %= period;
        for (int i = 1; i <= d[0]; ++i) {
            if (pos < d[i]) return i % 2 == 1;
            pos -= d[i];
        }
        return true;
    };
    auto plot = [&](int x, int y) {
        if (x >= cl && x < cr && y >= ct && y < cb && fb.inside(x, y)) fb.at(x, y) = 0xFFFFFF;
    };
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    const bool xm = dx >= dy;
    const int steps = xm ? dx : dy;
    // From (0, 0) to (4, 2) the error starts at 2 and the walk plots (0, 0), (1, 0), (2, 1), (3,
    // 1).
    int err = steps / 2, x = x1, y = y1;
    for (int i = 0; i < steps; ++i) {
        if (dashOn(dash))
            for (int k = -(width - 1) / 2; k < -(width - 1) / 2 + width; ++k)
                xm ? plot(x, y + k) : plot(x + k, y);
        // The dash position moves on for gaps and for clipped pixels as well, so the pattern in
        // view depends on the steps out of view.
        ++dash;
        if (xm) {
            x += sx;
            err -= dy;
            if (err < 0) y += sy, err += dx;
        } else {
            y += sy;
            err -= dx;
            if (err < 0) x += sx, err += dy;
        }
    }
}

}  // namespace

// Lines are walked only where they can be seen: the pixels, the pen copies
// and the dash pattern are still those of the whole walk.
TEST(Raster, ClippedLinesPlotThePixelsOfTheWholeWalk) {
    const int W = 50, H = 40;
    std::mt19937 rng(16);
    auto uni = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    int differing = 0, lit = 0;
    for (int n = 0; n < 3000; ++n) {
        // Every pairing of five styles and three widths comes round each 15 cases.
        const int style = n % 5, width = 1 + (n / 5) % 3;
        const bool clip = n % 2 == 1;
        // Without a clip the limits sit near the int ends and exclude nothing. With one, the lower
        // bounds cl + 1 and ct + 1 keep it from being empty.
        const int cl = clip ? uni(-5, 30) : -2147483647, ct = clip ? uni(-5, 25) : -2147483647;
        const int cr = clip ? uni(cl + 1, 60) : 2147483647, cb = clip ? uni(ct + 1, 50) : 2147483647;
        // Every seventh case has three points, to check that dashes carry on through the joint.
        const int k = n % 7 == 0 ? 3 : 2;
        std::vector<RasterPoint> p;
        for (int i = 0; i < k; ++i) {
            const int far = n % 3 == 0 ? 4000 : 120;
            p.push_back({uni(-far, W + far), uni(-far, H + far)});
        }
        Framebuffer got, want;
        got.resize(W, H);
        want.resize(W, H);
        Raster r(got);
        r.setPen(PenStyle(style), width, 0xFFFFFF);
        if (clip) r.setClip(cl, ct, cr, cb);
        r.polyline(p.data(), k);
        // wholeWalk takes the count by reference, so it runs on from one segment to the next and
        // starts afresh for each polyline.
        int dash = 0;
        for (int i = 0; i + 1 < k; ++i)
            wholeWalk(want, p[std::size_t(i)].x, p[std::size_t(i)].y, p[std::size_t(i + 1)].x,
                      p[std::size_t(i + 1)].y, width, style, dash, cl, ct, cr, cb);
        differing += got.px != want.px;
        lit += countColour(got, 0xFFFFFF);
    }
    EXPECT_EQ(differing, 0);
    // Lines that all missed the window would agree too; this makes sure that enough was painted.
    EXPECT_GT(lit, 10000);
}
