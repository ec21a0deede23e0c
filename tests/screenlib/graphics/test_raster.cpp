// The software rasterizer: fills against an independent rasterisation,
// pens, dashes, raster ops and bit-block copies.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "grfixture.h"
#include "platform/raster.h"

namespace {

int countColour(const Framebuffer& fb, std::uint32_t c) {
    int n = 0;
    for (std::uint32_t p : fb.px) n += p == c;
    return n;
}

}  // namespace

TEST(Raster, FilledShapesMatchPixelCentresOfAnIndependentRasterisation) {
    const int W = 160, H = 120;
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
                q = {uni(-20, W + 20), uni(-20, H + 20)};
                head << " " << q.x << " " << q.y;
            }
            r.polygon(p.data(), k);
        } else {
            int l = uni(-30, W - 20), t = uni(-30, H - 20);
            int rr = l + uni(6, 150), b = t + uni(6, 110);
            // With the null pen the shape's box loses its last column and row.
            if (kind == 1) {
                head << "ellipse " << l << " " << t << " " << rr - 1 << " " << b - 1;
                r.ellipse(l, t, rr, b);
            } else {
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
    fs::path in =
        fs::temp_directory_path() / ("zorva_raster_" + std::to_string(::getpid()) + ".txt");
    fs::path out = in;
    out += ".out";
    {
        std::ofstream f(in);
        f << file.str();
    }
    std::string cmd = "/usr/bin/python3 " + sourceDir() +
                      "/tests/screenlib/graphics/raster_ref.py " + in.string() + " > " +
                      out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream res(out);
    int interior = 0, bad = 0, lines = 0, total_interior = 0;
    while (res >> interior >> bad) {
        EXPECT_EQ(bad, 0) << "shape " << lines;
        total_interior += interior;
        ++lines;
    }
    EXPECT_EQ(lines, shapes);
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
    EXPECT_EQ(countColour(fb, 0xFF0000), 38);
    EXPECT_EQ(fb.at(2, 3), 0xFF0000u);
    EXPECT_EQ(fb.at(40, 3), 0u);
    r.setPen(PenStyle::Dot, 1, 0x00FF00);
    r.line(0, 8, 12, 8);
    const char* dots = "111000111000";
    for (int x = 0; x < 12; ++x) EXPECT_EQ(fb.at(x, 8) != 0, dots[x] == '1') << x;
    r.setPen(PenStyle::Dash, 1, 0x0000FF);
    r.line(0, 12, 30, 12);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(fb.at(x, 12) != 0, x < 18 || x >= 24) << x;
    // A wide pen paints a band across the line.
    Framebuffer w;
    w.resize(40, 40);
    Raster rw(w);
    rw.setPen(PenStyle::Solid, 3, 0xFFFFFF);
    rw.line(5, 20, 35, 20);
    EXPECT_EQ(countColour(w, 0xFFFFFF), 90);
}

TEST(Raster, RasterOpsCheckerAndClip) {
    Framebuffer fb;
    fb.resize(32, 32);
    Raster r(fb);
    r.fillRect(0, 0, 32, 32, 0x0F0F0F);
    r.setOp(RasterOp::Xor);
    r.pixel(1, 1, 0xFFFFFF);
    EXPECT_EQ(fb.at(1, 1), 0xF0F0F0u);
    r.setOp(RasterOp::Or);
    r.pixel(2, 2, 0x100000);
    EXPECT_EQ(fb.at(2, 2), 0x1F0F0Fu);
    r.setOp(RasterOp::And);
    r.pixel(3, 3, 0x0000FF);
    EXPECT_EQ(fb.at(3, 3), 0x00000Fu);
    r.setOp(RasterOp::Copy);
    r.setCheckerBrush(0xAA0000, 0x00BB00);
    r.setPen(PenStyle::Null, 1, 0);
    r.setClip(8, 8, 16, 12);
    r.rectangle(0, 0, 30, 30);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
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
    for (std::size_t i = 0; i < fb.px.size(); ++i) fb.px[i] = std::uint32_t(i);
    const auto before = fb.px;
    Raster r(fb);
    std::vector<std::uint32_t> saved;
    r.saveBlock(15, 5, 10, 10, saved);  // reaches past the edges
    r.fillRect(0, 0, 20, 10, 0x123456);
    r.restoreBlock(15, 5, 10, 10, saved);
    for (int y = 5; y < 10; ++y)
        for (int x = 15; x < 20; ++x) EXPECT_EQ(fb.at(x, y), before[std::size_t(y * 20 + x)]);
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
    EXPECT_EQ(countColour(fb, 0), 120 * 100);
    Framebuffer one;
    one.resize(60, 60);
    Raster r1(one);
    r1.setOp(RasterOp::Xor);
    r1.setPen(PenStyle::Solid, 1, 0xFFFFFF);
    r1.setNullBrush();
    r1.ellipse(5, 5, 50, 40);
    EXPECT_GT(countColour(one, 0xFFFFFF), 80);
    EXPECT_EQ(countColour(one, 0xFFFFFF) + countColour(one, 0), 3600);
}
