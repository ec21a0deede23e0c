// Solid shapes whose circle centre or one of whose corners lies far beyond the
// graphics area (1e6 to 1e30 user units, and not finite): on the screen, on
// a PCL printer and in HP-GL the part in the area has the area the shape
// really covers there, worked out independently (area_ref.py: fractions for
// polygons, high-precision chords for circles).
#include <array>
#include <cfloat>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hcfixture.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"

namespace {

struct FarSolid {
    std::string what;
    int kind = 0;         // 0 polygon, 1 triangle, 2 circle
    float range = 1.0f;   // user units across the area, both ways
    std::vector<float> v;  // corners (x, y, ...), or centre x, y and radius
};

// Direction D user units away at ANGLE degrees from (x, y).
void farPoint(std::vector<float>& v, float x, float y, double d, double angle) {
    const double a = angle * 3.141592653589793 / 180.0;
    v.push_back(float(x + d * std::cos(a)));
    v.push_back(float(y + d * std::sin(a)));
}

std::vector<FarSolid> farSolids() {
    std::vector<FarSolid> r;
    for (double d : {1e6, 1e7, 1e8, 1e9, 1e12, 1e20, 1e30}) {
        std::ostringstream n;
        n << d;
        const std::string at = " at " + n.str();
        r.push_back({"circle over the area, centre below" + at, 2, 1.0f,
                     {0.5f, float(-d), float(2.0 * d)}});
        r.push_back({"circle short of the area, centre left" + at, 2, 1.0f,
                     {float(-d), 0.5f, float(0.5 * d)}});
        for (double angle : {70.0, 200.0, -35.0}) {
            FarSolid t{"triangle, far corner at " + std::to_string(int(angle)) + " degrees" + at, 1,
                       1.0f, {0.2f, 0.3f, 0.7f, 0.4f}};
            farPoint(t.v, 0.45f, 0.35f, d, angle);
            r.push_back(t);
        }
        FarSolid p{"pentagon, far corner up" + at, 0, 1.0f, {0.2f, 0.2f, 0.8f, 0.2f, 0.8f, 0.6f}};
        farPoint(p.v, 0.5f, 0.6f, d, 80.0);
        p.v.insert(p.v.end(), {0.2f, 0.6f});
        r.push_back(p);
    }
    // Circles whose far centre puts their edge across the middle of the area:
    // powers of two, so that the radius can reach just past the centre's
    // distance in single precision.
    for (int m : {31, 40, 66, 99}) {
        const float far = std::ldexp(1.0f, m), range = std::ldexp(1.0f, m - 22);
        r.push_back({"circle edge across the area, centre 2^" + std::to_string(m) + " left", 2,
                     range, {-far, 0.5f * range, far + std::ldexp(1.0f, m - 23)}});
    }
    return r;
}

void drawSolid(const FarSolid& c) {
    ZGrUserUnits(0, 0, c.range, c.range);
    const std::vector<float>& v = c.v;
    if (c.kind == 2) {
        ZGrCircle(v[0], v[1], v[2]);
    } else if (c.kind == 1) {
        ZGrTriangle(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else {
        std::vector<float> x, y;
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
            x.push_back(v[i]);
            y.push_back(v[i + 1]);
        }
        ZGrPolygonComplex(x.data(), y.data(), int(x.size()), 0);
    }
}

// The case in device units as a line of area_ref.py: the clip rectangle, then
// the corners, or "C" and the circle's centre and radius as the devices get
// them.
std::string referenceLine(const FarSolid& c) {
    ZGrUserUnits(0, 0, c.range, c.range);
    const GrState& s = IGRSTAT;
    std::ostringstream o;
    o.precision(17);
    if (c.kind == 2) o << "C ";
    o << s.CLIPX1 << ' ' << s.CLIPY1 << ' ' << s.CLIPX2 << ' ' << s.CLIPY2;
    if (c.kind == 2) {
        float cx, cy;
        ZGrUnitsToDevice(c.v[0], c.v[1], cx, cy);
        o << ' ' << cx << ' ' << cy << ' ' << double(s.UXSCAL * c.v[2]);
    } else {
        for (std::size_t i = 0; i + 1 < c.v.size(); i += 2) {
            float x, y;
            ZGrUnitsToDevice(c.v[i], c.v[i + 1], x, y);
            o << ' ' << x << ' ' << y;
        }
    }
    return o.str();
}

// Area (device units squared) and centroid of one case.
struct Covered {
    double area = -1, x = 0, y = 0;
};

// What area_ref.py makes of its LINES, one a line.
std::vector<Covered> referenceAreas(const std::string& lines, const fs::path& dir) {
    const fs::path file = dir / "far_cases.txt";
    writeFile(file, lines);
    std::string out;
    EXPECT_EQ(runCommand("/usr/bin/python3 " +
                             shq(sourceDir() + "/tests/screenlib/graphics/area_ref.py") + " " +
                             shq(file.string()),
                         &out),
              0)
        << out;
    std::vector<Covered> areas;
    std::istringstream in(out);
    for (Covered c; in >> c.area >> c.x >> c.y;) areas.push_back(c);
    return areas;
}

// Room for the pixels along the edges: two along every side of the clip
// rectangle and every edge of the shape that crosses it.
double edgeRoom() {
    const GrState& s = IGRSTAT;
    return 4.0 * double(s.CLIPDW + s.CLIPDH);
}

class FarSolidPaper : public ::testing::Test {
protected:
    void TearDown() override {
        ZGrHardcopy("S");
        resetGraphics();
        ZStateReset();
    }
    TempDirEnv env;
};

}  // namespace

TEST_F(ScreenTest, FarSolidShapesCoverTheirTrueAreaOnTheScreen) {
    const std::vector<FarSolid> cases = farSolids();
    TempDirEnv env;
    ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
    ZGrFillStyle(4, 1, 1);
    ZGrColourN(223);
    std::string lines;
    for (const FarSolid& c : cases) lines += referenceLine(c) + "\n";
    const std::vector<Covered> areas = referenceAreas(lines, env.dir());
    ASSERT_EQ(areas.size(), cases.size());
    const GrState& s = IGRSTAT;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::uint32_t bg = at(0, 0);
        std::fill(fb().px.begin(), fb().px.end(), bg);
        drawSolid(cases[k]);
        long inked = 0, outside = 0;
        double sx = 0, sy = 0;
        for (int y = 0; y < fb().height; ++y)
            for (int x = 0; x < fb().width; ++x) {
                if (at(x, y) == bg) continue;
                if (x >= s.ICLPX1 - 1 && x <= s.ICLPX2 + 1 && y >= s.ICLPY1 - 1 &&
                    y <= s.ICLPY2 + 1) {
                    ++inked;
                    sx += x + 0.5;
                    sy += y + 0.5;
                } else {
                    ++outside;
                }
            }
        EXPECT_NEAR(double(inked), areas[k].area, edgeRoom()) << cases[k].what;
        // The shape, not only its size: the ink's centroid where the part's is.
        if (areas[k].area > 5000.0 && inked > 0) {
            EXPECT_NEAR(sx / double(inked), areas[k].x, 3.0) << cases[k].what;
            EXPECT_NEAR(sy / double(inked), areas[k].y, 3.0) << cases[k].what;
        }
        EXPECT_EQ(outside, 0) << cases[k].what << ": ink outside the area";
    }
    // Corners and centres that are not finite draw nothing.
    const float inf = INFINITY, nan = NAN;
    for (float bad : {inf, -inf, nan}) {
        const std::uint32_t bg = at(0, 0);
        std::fill(fb().px.begin(), fb().px.end(), bg);
        ZGrUserUnits(0, 0, 1, 1);
        ZGrTriangle(0.2f, 0.3f, 0.7f, 0.4f, bad, 0.5f);
        ZGrCircle(bad, 0.5f, 1e30f);
        const float px[4] = {0.2f, 0.8f, bad, 0.2f}, py[4] = {0.2f, 0.2f, 0.9f, 0.6f};
        ZGrPolygonComplex(px, py, 4, 0);
        long inked = 0;
        for (std::uint32_t v : fb().px) inked += v != bg;
        EXPECT_EQ(inked, 0) << bad;
    }
}

// The outline of a circle whose centre lies far out (2^31 to 2^99 user
// units, beyond the reach of the screen's whole device units) and whose edge
// crosses the middle of the area: the edge is drawn, across the whole
// height of the area, on the curve (there a vertical line to within 1e-5 of
// a unit), and nothing outside the area.
TEST_F(ScreenTest, FarCircleOutlinesAreDrawnOnTheirCurve) {
    ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
    ZGrFillStyle(0);
    ZGrColourN(223);
    const GrState& s = IGRSTAT;
    for (int m : {31, 40, 66, 99}) {
        for (int side : {-1, 1}) {
            SCOPED_TRACE("centre 2^" + std::to_string(m) + (side < 0 ? " left" : " right"));
            const float far = std::ldexp(1.0f, m), range = std::ldexp(1.0f, m - 22);
            const float cx = side < 0 ? -far : far + range, cy = 0.5f * range;
            const float radius = far + std::ldexp(1.0f, m - 23);
            const std::uint32_t bg = at(0, 0);
            std::fill(fb().px.begin(), fb().px.end(), bg);
            ZGrUserUnits(0, 0, range, range);
            ZGrCircle(cx, cy, radius);
            float dcx = 0, dcy = 0;
            ZGrUnitsToDevice(cx, cy, dcx, dcy);
            const double edge = double(dcx) - side * double(s.UXSCAL * radius);
            long inked = 0, off = 0;
            int lowest = fb().height, highest = -1;
            for (int y = 0; y < fb().height; ++y)
                for (int x = 0; x < fb().width; ++x) {
                    if (at(x, y) == bg) continue;
                    ++inked;
                    const bool inside = x >= s.ICLPX1 - 1 && x <= s.ICLPX2 + 1 &&
                                        y >= s.ICLPY1 - 1 && y <= s.ICLPY2 + 1;
                    if (!inside || std::fabs(x + 0.5 - edge) > 1.5) ++off;
                    lowest = std::min(lowest, y);
                    highest = std::max(highest, y);
                }
            EXPECT_GT(inked, 0) << "the edge at " << edge << " was not drawn";
            EXPECT_EQ(off, 0) << "pixels off the curve or outside the area";
            EXPECT_LE(lowest, s.ICLPY1 + 1);
            EXPECT_GE(highest, s.ICLPY2 - 1);
        }
    }
}

TEST_F(FarSolidPaper, FarSolidShapesCoverTheirTrueAreaInHpgl) {
    const std::vector<FarSolid> cases = farSolids();
    resetGraphics();
    IPRNMODEL = GrPrinterModel{};
    IHCTEXT = GrHardcopyTexts{};
    ZGrHardcopySelect(0, 0, 0);
    ZGrHardcopyTempName();
    ZGrSetHardcopyDispatch(ZGrHpglDriver);
    ZGrInit("H");
    std::vector<double> covered;
    std::vector<long> outside(cases.size(), 0);
    std::string lines;
    double room = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const fs::path plt = env.dir() / ("far" + std::to_string(k) + ".plt");
        ZGrHardcopy(plt.string());
        ASSERT_EQ(IDEVSEL.IHCON, 1);
        ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
        ZGrFillStyle(4, 1, 1);
        ZGrColourN(223);
        lines += referenceLine(cases[k]) + "\n";
        room = edgeRoom();
        drawSolid(cases[k]);
        const GrState& s = IGRSTAT;
        const double W = s.DEVW, H = s.DEVH;
        const double box[4] = {s.CLIPX1, s.CLIPY1, s.CLIPX2, s.CLIPY2};
        ZGrHardcopy("S");
        // The fill's spans: pen-down moves, in device units; each stands
        // for a band as high as the spacing of the rows they lie on.
        std::istringstream in(readFile(plt));
        double length = 0, px = 0, py = 0, ylo = 1e300, yhi = -1e300;
        long spans = 0;
        for (std::string cmd; std::getline(in, cmd);) {
            const std::string mn = cmd.substr(0, std::min<std::size_t>(2, cmd.size()));
            if (mn != "PU" && mn != "PD") continue;
            std::istringstream a(cmd.substr(2));
            double x, y;
            if (!(a >> x >> y)) continue;
            x *= W / 32760.0;
            y *= H / 32760.0;
            if (mn == "PD") {
                length += std::hypot(x - px, y - py);
                ++spans;
                ylo = std::min(ylo, y);
                yhi = std::max(yhi, y);
                if (x < box[0] - 1 || x > box[2] + 1 || y < box[1] - 1 || y > box[3] + 1)
                    ++outside[k];
            }
            px = x;
            py = y;
        }
        covered.push_back(spans > 1 ? length * (yhi - ylo) / double(spans - 1) : length);
    }
    const std::vector<Covered> areas = referenceAreas(lines, env.dir());
    ASSERT_EQ(areas.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_NEAR(covered[k], areas[k].area, room + 0.02 * areas[k].area) << cases[k].what;
        EXPECT_EQ(outside[k], 0) << cases[k].what << ": a span ends outside the area";
    }
}

TEST_F(FarSolidPaper, FarSolidShapesCoverTheirTrueAreaOnAPclPrinter) {
    // A page each: the distances around the int range and the farthest.
    std::vector<FarSolid> cases;
    for (const FarSolid& c : farSolids())
        for (const char* d : {" at 1e+07", " at 1e+09", " at 1e+30", " 2^31 ", " 2^99 "})
            if (c.what.find(d) != std::string::npos) cases.push_back(c);
    ASSERT_EQ(cases.size(), 20u);
    std::string lines;
    std::vector<double> inside(cases.size(), -1), below(cases.size(), -1), clip_area(cases.size());
    double room = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        resetGraphics();
        IPRNMODEL = GrPrinterModel{};
        ZLibConfigText("PRINTER=22\n");
        ASSERT_NE(gZLibGraphicsHooks.hardcopy_select, nullptr);
        gZLibGraphicsHooks.hardcopy_select();
        ZGrSetHardcopyDispatch(ZGrRasterDriver);
        ZGrInit("H");
        const fs::path prn = env.dir() / "far.prn";
        ZGrHardcopy(prn.string());
        ASSERT_EQ(IDEVSEL.IHCON, 1);
        const int w = IRASTER.width, h = IRASTER.height;
        // A line near the top of the page, outside both boxes read back:
        // a page with nothing on it has no rows to decode.
        ZGrArea(0.0f, 0.0f, 1.0f, 1.0f);
        ZGrUserUnits(0, 0, 1, 1);
        ZGrColourN(223);
        ZGrLineSegment(0.1f, 0.97f, 0.9f, 0.97f);
        ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
        ZGrFillStyle(4, 1, 1);
        ZGrColourN(223);
        lines += referenceLine(cases[k]) + "\n";
        drawSolid(cases[k]);
        const GrState& s = IGRSTAT;
        clip_area[k] = double(s.CLIPDW) * double(s.CLIPDH);
        room = edgeRoom() / clip_area[k];
        // Ink inside the area (just within its edges) and below it.
        const fs::path boxes = env.dir() / "boxes.txt";
        std::ostringstream b;
        b.precision(9);
        b << s.CLIPX1 / s.DEVW + 0.002 << ' ' << s.CLIPY1 / s.DEVH + 0.002 << ' '
          << s.CLIPX2 / s.DEVW - 0.002 << ' ' << s.CLIPY2 / s.DEVH - 0.002 << "\n0 0 1 0.2\n";
        writeFile(boxes, b.str());
        ZGrHardcopy("S");
        std::string out;
        runCommand("/usr/bin/python3 " + shq(sourceDir() + "/tests/screenlib/graphics/rp_ref.py") +
                       " page " + shq(prn.string()) + " 8 1 0 0 " + std::to_string(w) + " " +
                       std::to_string(h) + " 1 1 " + shq(boxes.string()),
                   &out);
        ASSERT_EQ(out.find("ERROR"), std::string::npos) << out;
        std::istringstream in(out);
        in >> inside[k] >> below[k];
    }
    const std::vector<Covered> areas = referenceAreas(lines, env.dir());
    ASSERT_EQ(areas.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_NEAR(inside[k], areas[k].area / clip_area[k], room) << cases[k].what;
        EXPECT_EQ(below[k], 0.0) << cases[k].what << ": ink outside the area";
    }
}

// User units near the largest reals (ranges of 1e30 to 1e38 across the
// area, starting at 0 or at minus the range): a solid triangle and a solid
// and a hatched rectangle whose corners lie up to 3e38 out on every side
// cover the whole area, on the screen, and the hatching crosses all of it.
// (The distance from the range's start overflowed single precision, and
// the shapes filled nothing.)  A corner that is not finite draws nothing,
// and the calls return.
TEST_F(ScreenTest, ShapesOverTheAreaInUserUnitsNearTheLargestRealsFillIt) {
    ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
    ZGrColourN(223);
    const GrState& s = IGRSTAT;
    std::vector<std::uint32_t> px;
    auto clear = [&] {
        const std::uint32_t bg = at(0, 0);
        std::fill(fb().px.begin(), fb().px.end(), bg);
        return bg;
    };
    // Pixels of the clip rectangle (less a pixel along each edge) left bare,
    // and ink outside it.
    auto tally = [&](std::uint32_t bg, long& bare, long& outside) {
        bare = outside = 0;
        for (int y = 0; y < fb().height; ++y)
            for (int x = 0; x < fb().width; ++x) {
                const bool in = x > s.ICLPX1 && x < s.ICLPX2 && y > s.ICLPY1 && y < s.ICLPY2;
                const bool near = x >= s.ICLPX1 - 1 && x <= s.ICLPX2 + 1 && y >= s.ICLPY1 - 1 &&
                                  y <= s.ICLPY2 + 1;
                if (in && at(x, y) == bg) ++bare;
                if (!near && at(x, y) != bg) ++outside;
            }
    };
    for (double range : {1e30, 1e34, 1e36, 1e38}) {
        for (int from_zero = 0; from_zero <= 1; ++from_zero) {
            const float lo = from_zero ? 0.0f : float(-range), hi = float(range);
            for (double far : {3.0 * range, 1e38, 3e38, double(FLT_MAX)}) {
                if (far < 2.9 * range) continue;  // the triangle covers the area
                const float v = float(far);
                std::ostringstream what;
                what << "units " << lo << ".." << hi << ", corners at " << v;
                ZGrUserUnits(lo, lo, hi, hi);
                long bare = 0, outside = 0;
                // Solid triangle.
                ZGrFillStyle(4, 1, 1);
                std::uint32_t bg = clear();
                ZGrTriangle(-v, -v, v, -v, 0.5f * (lo + hi), v);
                tally(bg, bare, outside);
                EXPECT_EQ(bare, 0) << what.str() << ", solid triangle";
                EXPECT_EQ(outside, 0) << what.str() << ", solid triangle";
                // Solid rectangle.
                bg = clear();
                ZGrRectangle(-v, -v, v, v);
                tally(bg, bare, outside);
                EXPECT_EQ(bare, 0) << what.str() << ", solid rectangle";
                EXPECT_EQ(outside, 0) << what.str() << ", solid rectangle";
                // Hatched rectangle, horizontal lines four pixels apart at
                // most: every row band of the area has ink.
                ZGrFillStyle(1, 3, 3);
                bg = clear();
                ZGrRectangle(-v, -v, v, v);
                long rows = 0, inked_rows = 0;
                for (int y = s.ICLPY1 + 1; y < s.ICLPY2; ++y) {
                    ++rows;
                    int n = 0;
                    for (int x = s.ICLPX1 + 1; x < s.ICLPX2; ++x) n += at(x, y) != bg;
                    if (n > 0) {
                        ++inked_rows;
                        EXPECT_EQ(n, s.ICLPX2 - s.ICLPX1 - 1) << what.str() << ", hatch row " << y;
                    }
                }
                EXPECT_GT(inked_rows, rows / 40) << what.str() << ", hatched rectangle";
            }
        }
    }
    // Corners that are not finite: nothing, and the calls return.
    ZGrUserUnits(-1e38f, -1e38f, 1e38f, 1e38f);
    for (float bad : {INFINITY, -INFINITY, NAN}) {
        for (int style : {4, 1}) {
            ZGrFillStyle(style, 3, 3);
            const std::uint32_t bg = clear();
            ZGrTriangle(-3e38f, -3e38f, bad, -3e38f, 0.0f, 3e38f);
            ZGrRectangle(-3e38f, bad, 3e38f, 3e38f);
            long inked = 0;
            for (std::uint32_t p : fb().px) inked += p != bg;
            EXPECT_EQ(inked, 0) << bad << " style " << style;
        }
    }
}

namespace {
// A hardcopy recorder that asks for the fill as scan lines, as the plotter
// and the raster printers do.
void scanLineHardcopy(int op) {
    if (op == GrOpInit && IGROPND.I2 == -999) IGROPND.I2 = 2;
    if (op == GrOpPolygonFill && IGROPND.I1 == 1) IGRSTAT.IFLREQ(2) = 2;
    logOp(2, op);
}

std::string hexFloat(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}
}  // namespace

// Solid polygons with corners far beyond the area (1e6 to 1e30 device
// units, on any side) filled as scan lines at the hard-copy spacing: the
// lines stand in step with the polygon's lowest corner (its exact remainder
// of the spacing), one at every spacing over the part of the polygon in the
// area, the first and last rows included, and each spans exactly the
// crossings of the polygon's edges (clip at the area's edges), worked out
// by an exact rational scan conversion (scan_ref.py).
TEST_F(RecordingTest, FarPolygonScanLinesAreThoseOfAnExactScanConversion) {
    TempDirEnv env;
    ZGrSetHardcopyDispatch(scanLineHardcopy);
    IDEVSEL.IHCON = 1;
    IDEVSEL.ISCRON = 0;
    ZGrArea(0.2f, 0.2f, 0.7f, 0.7f);
    ZGrFillStyle(4, 1, 1);
    GrState& s = IGRSTAT;
    std::mt19937 rng(44);
    auto U = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    struct Poly {
        std::vector<float> x, y;
        float step;
    };
    std::vector<Poly> polys;
    const double X1 = s.CLIPX1, Y1 = s.CLIPY1, W = s.CLIPDW, H = s.CLIPDH;
    for (double far : {1e6, 1e8, 1e12, 1e20, 1e30})
        for (int shape = 0; shape < 6; ++shape) {
            Poly p;
            p.step = float(std::array<double, 3>{0.73, 1.9, 3.3}[std::size_t(shape % 3)]);
            auto near = [&] {
                p.x.push_back(float(X1 + U(-0.3, 1.3) * W));
                p.y.push_back(float(Y1 + U(-0.3, 1.3) * H));
            };
            auto farOut = [&](double a) {
                p.x.push_back(float(X1 + 0.5 * W + far * U(0.5, 1.0) * std::cos(a)));
                p.y.push_back(float(Y1 + 0.5 * H + far * U(0.5, 1.0) * std::sin(a)));
            };
            const double a = U(0, 6.283185307179586);
            if (shape < 2) {  // a triangle with one far corner
                near();
                near();
                farOut(a);
            } else if (shape < 4) {  // a band across the area: two far corners each side
                farOut(a - 0.01);
                farOut(a + 0.01);
                farOut(a + 3.14159 - 0.01);
                farOut(a + 3.14159 + 0.01);
            } else {  // a pentagon, one far corner
                for (int k = 0; k < 4; ++k) near();
                farOut(a);
            }
            polys.push_back(p);
        }
    // Draw, and note the scan lines of each polygon.
    struct Row {
        double pos;
        std::vector<double> ends;
    };
    std::vector<std::vector<Row>> rows(polys.size());
    std::string ask;
    std::vector<std::vector<double>> candidates(polys.size());
    for (std::size_t k = 0; k < polys.size(); ++k) {
        const Poly& p = polys[k];
        s.HCFSPC = p.step;
        opLog().clear();
        ZGrPolygonComplex(p.x.data(), p.y.data(), int(p.x.size()), 1);
        for (const LoggedOp& e : opsOf(2, GrOpLine)) {
            ASSERT_EQ(e.RY[0], e.RY[1]);
            if (rows[k].empty() || rows[k].back().pos != e.RY[0]) rows[k].push_back({e.RY[0], {}});
            rows[k].back().ends.push_back(std::min(e.RX[0], e.RX[1]));
            rows[k].back().ends.push_back(std::max(e.RX[0], e.RX[1]));
        }
        ask += "P";
        for (float v : {s.CLIPX1, s.CLIPY1, s.CLIPX2, s.CLIPY2, s.VISX1, s.VISY1, s.VISX2, s.VISY2})
            ask += " " + hexFloat(v);
        for (std::size_t i = 0; i < p.x.size(); ++i) ask += " " + hexFloat(p.x[i]) + " " + hexFloat(p.y[i]);
        ask += "\n";
        for (const Row& r : rows[k]) ask += "R " + hexFloat(r.pos) + "\n";
        // The rows an exact scan would have in the area: the lowest corner
        // plus whole spacings.
        const double lowest = *std::min_element(p.y.begin(), p.y.end());
        const double highest = *std::max_element(p.y.begin(), p.y.end());
        const double st = p.step, rem = std::fmod(lowest, st);
        for (double pos = rem + st * std::ceil((std::max(lowest, double(s.VISY1)) - rem) / st);
             pos <= std::min(highest, double(s.VISY2)); pos += st)
            candidates[k].push_back(pos);
        for (double c : candidates[k]) ask += "R " + hexFloat(c) + "\n";
    }
    const fs::path file = env.dir() / "scan_cases.txt";
    writeFile(file, ask);
    std::string out;
    ASSERT_EQ(runCommand("/usr/bin/python3 " + shq(sourceDir() + "/tests/screenlib/graphics/scan_ref.py") +
                             " " + shq(file.string()),
                         &out),
              0)
        << out;
    std::vector<std::vector<double>> answers;
    {
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) {
            std::istringstream a(l);
            std::vector<double> v;
            for (double d; a >> d;) v.push_back(d);
            answers.push_back(v);
        }
    }
    std::size_t next = 0;
    int bad_spans = 0, bad_rows = 0;
    for (std::size_t k = 0; k < polys.size(); ++k) {
        const std::string what = "polygon " + std::to_string(k) + " (far corners " +
                                 std::to_string(polys[k].x.size()) + " corners, spacing " +
                                 std::to_string(polys[k].step) + ")";
        for (const Row& r : rows[k]) {
            ASSERT_LT(next, answers.size());
            const std::vector<double>& want = answers[next++];
            bool same = want.size() == r.ends.size();
            for (std::size_t i = 0; same && i < want.size(); ++i)
                same = std::fabs(want[i] - r.ends[i]) <= 2e-3;
            if (!same && ++bad_spans <= 5) {
                std::ostringstream o;
                o.precision(10);
                o << what << ": row " << r.pos << " spans";
                for (double d : r.ends) o << " " << d;
                o << ", exactly";
                for (double d : want) o << " " << d;
                ADD_FAILURE() << o.str();
            }
        }
        // Every row of the exact scan that has a span has a line at its
        // place (the lines' places are summed in single precision: within
        // a twentieth of the spacing), and no line stands elsewhere.
        const double st = polys[k].step;
        std::vector<bool> used(rows[k].size(), false);
        for (double c : candidates[k]) {
            ASSERT_LT(next, answers.size());
            const bool has = !answers[next++].empty();
            bool found = false;
            for (std::size_t i = 0; i < rows[k].size(); ++i)
                if (std::fabs(rows[k][i].pos - c) <= 0.05 * st) found = used[i] = true;
            if (has && !found && ++bad_rows <= 5)
                ADD_FAILURE() << what << ": no line at row " << c;
        }
        for (std::size_t i = 0; i < rows[k].size(); ++i)
            if (!used[i] && ++bad_rows <= 5)
                ADD_FAILURE() << what << ": a line at " << rows[k][i].pos << ", out of step";
    }
    EXPECT_EQ(next, answers.size());
    std::size_t lines = 0;
    for (const auto& r : rows) lines += r.size();
    EXPECT_GT(lines, 3000u);
    EXPECT_EQ(bad_spans, 0);
    EXPECT_EQ(bad_rows, 0);
    ZGrSetHardcopyDispatch(nullptr);
    IDEVSEL.IHCON = 0;
}
