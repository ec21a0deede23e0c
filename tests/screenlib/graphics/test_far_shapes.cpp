// Hatched shapes whose vertices, or whose circle's centre, lie far beyond the
// graphics area (1e8 user units and more, on either side) and which cover
// the area: every hatch line crosses the whole clip rectangle.
#include <cmath>
#include <string>
#include <vector>

#include "grfixture.h"

TEST_F(RecordingTest, FarShapesThatCoverTheAreaHatchAllOfIt) {
    struct Case {
        const char* what;
        int kind;  // 0 polygon, 1 triangle, 2 circle
        // Polygons and triangles hold x, y pairs in order; a circle holds centre x, centre y and
        // radius.
        std::vector<float> v;
    };
    // Every shape must contain the whole unit square, since user units 0 to 1 span the area. The
    // circle centred at (2e9, 2e9) does: the corner (0, 0) is about 2.83e9 away, inside its radius
    // of 3e9. A new case that leaves a corner bare would fail the length check below.
    const Case cases[] = {
        {"triangle 1e9 around", 1, {-1e9f, -1e9f, 1e9f, -1e9f, 0.5f, 1e9f}},
        {"triangle 1e8 around", 1, {-1e8f, -1e8f, 1e8f, -1e8f, 0.5f, 1e8f}},
        {"triangle far left and right", 1, {-3e9f, -2.0f, 3e9f, -2.0f, 0.5f, 3.0f}},
        {"triangle 2e8 one side", 1, {-2e8f, 0.5f, 2.0f, 2e8f, 2.0f, -2e8f}},
        {"pentagon 1e9", 0, {-1e9f, -1e9f, 2e9f, -2e9f, 2e9f, 1.5e9f, 0.5f, 3e9f, -1.5e9f, 1e9f}},
        {"square 1e8", 0, {-1e8f, -1e8f, 1e8f, -1e8f, 1e8f, 1e8f, -1e8f, 1e8f}},
        {"diamond 3e8", 0, {-3e8f, 0.5f, 0.5f, -3e8f, 3e8f, 0.5f, 0.5f, 3e8f}},
        {"polygon 1e20", 0, {-1e20f, -1e20f, 1e20f, -1e20f, 0.5f, 1e20f}},
        {"circle centred, radius 3e8", 2, {0.5f, 0.5f, 3e8f}},
        {"circle centred far left", 2, {-1e9f, 0.5f, 1.1e9f}},
        {"circle centred far below", 2, {0.5f, -1e9f, 1.1e9f}},
        {"circle centred far up right", 2, {2e9f, 2e9f, 3e9f}},
        {"circle centred 2e8 right", 2, {2e8f, 0.5f, 3e8f}},
    };
    ZGrArea(0.2f, 0.2f, 0.6f, 0.6f);
    ZGrUserUnits(0, 0, 1, 1);
    const GrState& s = IGRSTAT;
    for (int angle : {3, 4}) {  // horizontal and vertical hatching
        ZGrFillStyle(-1, 3, angle);
        for (const Case& c : cases) {
            const std::string label = std::string(c.what) + (angle == 4 ? " vertical" : "");
            // Emptied for each shape, so that the lines counted below belong to this one alone.
            opLog().clear();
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
            const std::vector<LoggedOp> lines = opsOf(1, GrOpLine);
            const bool vertical = angle == 4;
            const float span = vertical ? s.CLIPY2 - s.CLIPY1 : s.CLIPX2 - s.CLIPX1;
            // The divisor is held at 1 or more, so a shape with no lines gives 480 and fails
            // instead of dividing by zero. This bound is the tighter one: 15 lines give 32 and
            // fail, 16 give exactly 30 and pass.
            const float spacing = 480.0f / float(std::max<std::size_t>(lines.size(), 1));
            EXPECT_GE(lines.size(), 15u) << label;
            EXPECT_LE(spacing, 30.0f) << label;
            // With no lines logged this loop checks nothing, so the count checks above must stay.
            for (const LoggedOp& e : lines) {
                const float len = vertical ? std::fabs(e.RY[1] - e.RY[0]) : std::fabs(e.RX[1] - e.RX[0]);
                // One device unit of slack allows for rounding at the two ends.
                EXPECT_GE(len, span - 1.0f) << label;
            }
        }
    }
}
