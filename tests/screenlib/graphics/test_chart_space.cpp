// Bars with the three-dimensional look, the polar axes and the axes of a
// three-dimensional data space, through the recording driver.
#include <cmath>
#include <string>
#include <vector>

#include "grfixture.h"
#include "screenlib/graphics/zpgchart.h"

namespace {

struct Pt {
    float x, y;
};
Pt dev(float ux, float uy) {
    Pt p;
    ZGrUnitsToDevice(ux, uy, p.x, p.y);
    return p;
}
std::vector<LoggedOp> fillsOf(int d, int rect_or_poly) {
    auto a = opsOf(d, rect_or_poly == 0 ? GrOpRectFill : GrOpPolygonFill);
    auto b = opsOf(d, rect_or_poly == 0 ? GrOpRectSolid : GrOpPolygonSolid);
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<std::string> texts(int d) {
    std::vector<std::string> r;
    for (const auto& e : opsOf(d, GrOpText)) r.push_back(e.text);
    return r;
}
std::vector<LoggedOp> linesIn(int d, int colour) {
    std::vector<LoggedOp> r;
    for (const auto& e : opsOf(d, GrOpLine))
        if (e.colour == colour) r.push_back(e);
    return r;
}

}  // namespace

class ChartSpace : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        ZGrUserUnits(0, 0, 100, 100);
    }
};

TEST_F(ChartSpace, ThreeDBarsHaveScaledFrontsAndFilledFaces) {
    ZPgDataUnits(0, 0, 4, 10);
    ZPgChartType(1, 4, " ", "3A", "H");
    const float D = IPGSTAT.BARDEPTH;
    ASSERT_FLOAT_EQ(D, 0.15f);
    ZPgDataStyle(1, 4, 1, 1, 224);
    const float v[4] = {10, 4, 6, 2};
    opLog().clear();
    ZPgPlotValues(v);
    EXPECT_EQ(errors(), 0);
    auto fronts = fillsOf(1, 0);
    auto faces = fillsOf(1, 1);
    ASSERT_EQ(fronts.size(), 4u);
    ASSERT_EQ(faces.size(), 8u);  // a side and a top face per bar
    // depth in device units: BARDEPTH of the chart width and height
    const Pt o = dev(ZPgMapX(0), ZPgMapY(0)), far = dev(ZPgMapX(4), ZPgMapY(10));
    const float dx = D * (far.x - o.x), dy = D * (far.y - o.y);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("bar " + std::to_string(i));
        // the front: category i and the height, both scaled by 1 - BARDEPTH
        const Pt lo = dev(ZPgMapX(float(i) * (1 - D)), ZPgMapY(0));
        const Pt hi = dev(ZPgMapX(float(i + 1) * (1 - D)), ZPgMapY(v[i] * (1 - D)));
        const auto& f = fronts[std::size_t(i)];
        EXPECT_NEAR(f.RX[0], lo.x, 1e-2);
        EXPECT_NEAR(f.RX[1], hi.x, 1e-2);
        EXPECT_NEAR(f.RY[0], lo.y, 1e-2);
        EXPECT_NEAR(f.RY[1], hi.y, 1e-2);
        // side face on the right edge, top face on the upper edge
        const Pt side[4] = {
            {hi.x, lo.y}, {hi.x, hi.y}, {hi.x + dx, hi.y + dy}, {hi.x + dx, lo.y + dy}};
        const Pt top[4] = {
            {lo.x, hi.y}, {hi.x, hi.y}, {hi.x + dx, hi.y + dy}, {lo.x + dx, hi.y + dy}};
        const auto& s = faces[std::size_t(2 * i)];
        const auto& t = faces[std::size_t(2 * i + 1)];
        ASSERT_EQ(s.px.size(), 4u);
        ASSERT_EQ(t.px.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(s.px[k], side[k].x, 1e-2) << k;
            EXPECT_NEAR(s.py[k], side[k].y, 1e-2) << k;
            EXPECT_NEAR(t.px[k], top[k].x, 1e-2) << k;
            EXPECT_NEAR(t.py[k], top[k].y, 1e-2) << k;
        }
        EXPECT_EQ(s.colour, 224);
        EXPECT_EQ(t.colour, 224);
    }
    // the tallest bar's top reaches the chart top, the last side the right edge
    EXPECT_NEAR(faces[1].py[2], far.y, 1e-2);
    EXPECT_NEAR(faces[6].px[2], far.x, 1e-2);
}

TEST_F(ChartSpace, DepthIsSharedOnlyBySetsSideBySide) {
    struct Case {
        int nsets;
        const char* extra;
        const char* opts;
        float share;
    };
    const Case cases[] = {
        {1, " ", "3A", 1}, {3, " ", "3A", 3}, {3, " ", "3", 3}, {3, "C", "3A", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nsets) + c.extra + c.opts);
        ZPgDataUnits(0, 0, 5, 10);
        ZPgChartType(c.nsets, 5, c.extra, c.opts, "H");
        ZPgDataStyle(1, 4, 1, 1, 224);
        const float v[5] = {1, 2, 3, 4, 5};
        opLog().clear();
        ZPgPlotValues(v);
        auto faces = fillsOf(1, 1);
        ASSERT_EQ(faces.size(), 10u);
        const Pt o = dev(ZPgMapX(0), ZPgMapY(0)), far = dev(ZPgMapX(5), ZPgMapY(10));
        const float D = IPGSTAT.BARDEPTH;
        EXPECT_NEAR(faces[0].px[2] - faces[0].px[1], D * (far.x - o.x) / c.share, 1e-2);
        EXPECT_NEAR(faces[0].py[2] - faces[0].py[1], D * (far.y - o.y) / c.share, 1e-2);
    }
}

TEST_F(ChartSpace, ThreeDOutlinesInColourZeroByStyleAndDevice) {
    struct Case {
        int style1, screen_colours, paper_colours;
        std::size_t screen_lines, paper_lines;
    };
    // two bars: a front of four sides, two side-face and two top-face
    // sides and the edge they share, 9 lines a bar
    const Case cases[] = {
        {4, 256, 256, 18, 18}, {3, 256, 256, 18, 18}, {4, 256, 2, 18, 18}, {2, 256, 256, 0, 0},
        {1, 256, 256, 0, 0},   {-4, 256, 256, 0, 0},  {4, 256, 1, 18, 0},  {4, 1, 256, 0, 18},
    };
    hardcopyOn();
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style1) + ", colours " +
                     std::to_string(c.screen_colours) + "/" + std::to_string(c.paper_colours));
        IPALETTE.colours = c.screen_colours;
        IDEVSEL.hcColours = c.paper_colours;
        ZPgDataUnits(0, 0, 2, 10);
        ZPgChartType(1, 2, " ", "3A", "H");
        ZPgDataStyle(1, c.style1, 1, 1, 224, 100);
        ZGrColourN(50);
        const float v[2] = {4, 8};
        opLog().clear();
        ZPgPlotValues(v);
        EXPECT_EQ(linesIn(1, 0).size(), c.screen_lines);
        EXPECT_EQ(linesIn(2, 0).size(), c.paper_lines);
        // outlines come after every fill of the call
        std::size_t last_fill = 0, first_outline = opLog().size();
        for (std::size_t i = 0; i < opLog().size(); ++i) {
            const LoggedOp& e = opLog()[i];
            if (e.op == GrOpPolygonFill || e.op == GrOpPolygonSolid) last_fill = i;
            if (e.op == GrOpLine && e.colour == 0) first_outline = std::min(first_outline, i);
        }
        if (c.screen_lines + c.paper_lines > 0) {
            EXPECT_LT(last_fill, first_outline);
        }
        EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 50);  // the caller's colour is back
        EXPECT_EQ(IDEVSEL.ISCRON, 1);
        EXPECT_EQ(IDEVSEL.IHCON, 1);
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(ChartSpace, FaceWithoutLengthReportsError21) {
    struct Case {
        float ymin, v0;
        std::size_t faces;
    };
    // a bar of no height has no side face (error 21) but keeps its top face
    const Case cases[] = {{0, 0, 3}, {3, 3, 3}, {0, 4, 4}, {-5, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("foot " + std::to_string(c.ymin) + ", value " + std::to_string(c.v0));
        const int before = errors();
        ZPgDataUnits(0, c.ymin, 2, 10);
        ZPgChartType(1, 2, " ", "3A", "H");
        ZPgDataStyle(1, 4, 1, 1, 224);
        const float v[2] = {c.v0, 6};
        opLog().clear();
        ZPgPlotValues(v);
        EXPECT_EQ(fillsOf(1, 1).size(), c.faces);
        const bool flat = c.faces == 3;
        EXPECT_EQ(errors() - before, flat ? 1 : 0);
        if (flat) {
            EXPECT_EQ(lastError(), 21);
        }
        // the next bar is drawn whole after the error
        EXPECT_EQ(fillsOf(1, 0).size(), flat ? 1u : 2u);
    }
}

TEST_F(ChartSpace, ThreeDLookSwitchesOffWideningAndValueLabels) {
    struct Case {
        const char* opts;
        float width;  // bar width in categories
        std::size_t labels;
    };
    const float D = 0.2f;  // 0.6 / 3 values
    const Case cases[] = {{"F", 0.5f * 1.4f, 0},
                          {"3F", 0.5f * (1 - D), 0},
                          {"V", 0.5f, 3},
                          {"3V", 0.5f * (1 - D), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opts);
        ZPgDataUnits(0, 0, 3, 10);
        ZPgChartType(1, 3, " ", c.opts, "H");
        ZPgDataStyle(1, 4, 1, 1, 224);
        const float v[3] = {2, 5, 8};
        opLog().clear();
        ZPgPlotValues(v);
        auto fronts = fillsOf(1, 0);
        ASSERT_EQ(fronts.size(), 3u);
        const Pt a = dev(ZPgMapX(0), 0), b = dev(ZPgMapX(c.width), 0);
        EXPECT_NEAR(fronts[0].RX[1] - fronts[0].RX[0], b.x - a.x, 1e-2);
        EXPECT_EQ(opsOf(1, GrOpText).size(), c.labels);
    }
}

TEST_F(ChartSpace, ThreeDTicksStandAtTheBarsTheyLabel) {
    ZPgDataUnits(0, 0, 12, 10);
    ZPgChartType(1, 12, " ", "3A", "H");
    ZPgDataStyle(1, -4, 1, 1, 224);
    float v[12];
    for (int i = 0; i < 12; ++i) v[i] = float(i % 11);  // 0..10, 0
    opLog().clear();
    ZPgPlotValues(v);
    auto fronts = fillsOf(1, 0);
    ASSERT_EQ(fronts.size(), 10u);  // the two empty bins have no front
    opLog().clear();
    ZPgAxisX("T");
    auto xt = opsOf(1, GrOpLine);
    ASSERT_EQ(xt.size(), 12u);
    // every category is ticked at the centre of its bar's front
    for (int i = 1; i <= 10; ++i) {
        const auto& f = fronts[std::size_t(i - 1)];
        EXPECT_NEAR(xt[std::size_t(i)].RX[0], 0.5f * (f.RX[0] + f.RX[1]), 1e-2) << i;
    }
    opLog().clear();
    ZPgAxisY("T");
    auto yt = opsOf(1, GrOpLine);
    ASSERT_EQ(yt.size(), 11u);  // 0, 1, ..., 10
    // the tick of value k stands level with the top of the bar of height k
    for (int k = 1; k <= 10; ++k)
        EXPECT_NEAR(yt[std::size_t(k)].RY[0], fronts[std::size_t(k - 1)].RY[1], 1e-2) << k;
    // without the look the same ticks use the whole chart
    ZPgChartType(1, 12, " ", "A", "H");
    opLog().clear();
    ZPgAxisY("T");
    EXPECT_NEAR(opsOf(1, GrOpLine).back().RY[0], dev(0, ZPgMapY(10)).y, 1e-2);
}

TEST_F(ChartSpace, PolarRadiusStep) {
    struct Case {
        float range, step;
    };
    const Case cases[] = {{1, 0.2f}, {1.29f, 0.2f}, {1.3f, 0.5f},   {2.5f, 0.5f}, {2.6f, 1},
                          {9.9f, 1}, {10, 2},       {0.05f, 0.01f}, {120, 20},    {0, 0.2f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ZPgPolarStep(c.range), c.step, 1e-6f * c.step) << c.range;
}

TEST_F(ChartSpace, PolarAxesOnEachDeviceWithItsAspect) {
    ZPgDataUnits(-1, -1, 1, 1);
    ZPgChartType(1, 3, " ", "P", "S");
    ZPgDataStyle(1, 1, 0, 0, 32, 224);
    hardcopyOn();
    IDEVSEL.hcPaperAspect = 0.8f;  // a circle on paper is another ellipse in device units
    const float aspects[2] = {IGRSTAT.ASPECT, 0.8f};
    // radius: the line along 0 degrees and ticks every 0.2
    opLog().clear();
    ZPgAxisY("NT");
    EXPECT_EQ(opLog().front().dev, 1);
    for (int d = 1; d <= 2; ++d) {
        SCOPED_TRACE("device " + std::to_string(d));
        EXPECT_EQ(texts(d), (std::vector<std::string>{"0", ".2", ".4", ".6", ".8", "1"}));
        auto lines = opsOf(d, GrOpLine);
        ASSERT_EQ(lines.size(), 7u);
        for (int i = 0; i <= 5; ++i) {
            float ux, uy;
            ZPgPolarMap(0, 0.2f * float(i), aspects[d - 1], ux, uy);
            const Pt p = dev(ux, uy);
            EXPECT_NEAR(lines[std::size_t(i + 1)].RX[0], p.x, 1e-2);
            EXPECT_NEAR(lines[std::size_t(i + 1)].RY[0], p.y, 1e-2);
            EXPECT_LT(lines[std::size_t(i + 1)].RY[1], p.y);  // out: downwards
        }
    }
    // angles: the circle of radius 1 and ticks every 30 degrees; points of
    // radius 1 fall on the circle drawn for the same device
    opLog().clear();
    ZPgAxisX("NT");
    const float a[3] = {0, 90, 210}, r[3] = {1, 1, 1};
    ZPgPlotXY(a, r);
    for (int d = 1; d <= 2; ++d) {
        SCOPED_TRACE("device " + std::to_string(d));
        std::vector<std::string> want;
        for (int k = 0; k < 360; k += 30) want.push_back(std::to_string(k));
        EXPECT_EQ(texts(d), want);
        auto lines = opsOf(d, GrOpLine);
        ASSERT_EQ(lines.size(), 120u + 12u);
        auto pts = opsOf(d, GrOpPoint);
        ASSERT_EQ(pts.size(), 3u);
        // circle segment k ends at 3 (k + 1) degrees
        const int vertex[3] = {119, 29, 69};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pts[std::size_t(i)].RX[0], lines[std::size_t(vertex[i])].RX[1], 0.05f)
                << a[i];
            EXPECT_NEAR(pts[std::size_t(i)].RY[0], lines[std::size_t(vertex[i])].RY[1], 0.05f)
                << a[i];
        }
    }
    // the two devices got different ellipses in device units
    EXPECT_GT(std::fabs(opsOf(1, GrOpLine)[119].RX[1] - opsOf(2, GrOpLine)[119].RX[1]), 1.0f);
    EXPECT_EQ(IDEVSEL.ISCRON, 1);
    EXPECT_EQ(IDEVSEL.IHCON, 1);
    // "N" labels without ticks, "T" ticks without labels
    opLog().clear();
    ZPgAxisX("N");
    EXPECT_EQ(opsOf(1, GrOpLine).size(), 120u);
    EXPECT_EQ(opsOf(1, GrOpText).size(), 12u);
    opLog().clear();
    ZPgAxisY("T");
    EXPECT_EQ(opsOf(1, GrOpLine).size(), 7u);
    EXPECT_TRUE(opsOf(1, GrOpText).empty());
}

TEST_F(ChartSpace, SpaceAxesAlongTheProjectedBox) {
    // chart area 10..90 in both directions; split 0.5 with the depth at half
    // its share: the X edge takes 160/3 across, the rows 80/3 across and
    // 40/3 up, Y the remaining 200/3 up
    ZPgDataUnits(0, 0, 10, 100);
    const int counts[2] = {20, 10};
    ZPgChartType(1, counts, 2, " ", "3", "F");
    ASSERT_TRUE(IPGSTAT.THREEDSPACE);
    const float xe = 160.0f / 3, dx = 80.0f / 3, dy = 40.0f / 3, ye = 200.0f / 3;
    opLog().clear();
    ZPgAxisX("NT");
    auto lines = opsOf(1, GrOpLine);
    ASSERT_EQ(lines.size(), 4u + 11u + 10u);
    // rows 1.5 units apart, labels of 1.2 characters' height (4 units): every 5th
    std::vector<std::string> want;
    for (int i = 0; i <= 10; ++i) want.push_back(std::to_string(i));
    want.push_back("5");
    want.push_back("10");
    EXPECT_EQ(texts(1), want);
    for (int i = 0; i <= 10; ++i) {  // X ticks down from the front edge
        const Pt a = dev(10 + xe / 10 * float(i), 10), b = dev(10 + xe / 10 * float(i), 9);
        const auto& t = lines[std::size_t(4 + i)];
        EXPECT_NEAR(t.RX[0], a.x, 1e-2);
        EXPECT_NEAR(t.RY[0], a.y, 1e-2);
        EXPECT_NEAR(t.RY[1], b.y, 1e-2);
    }
    for (int r = 1; r <= 10; ++r) {  // row ticks to the right of the right floor edge
        const float f = float(r - 1) / 9;
        const Pt a = dev(10 + xe + dx * f, 10 + dy * f), b = dev(11 + xe + dx * f, 10 + dy * f);
        const auto& t = lines[std::size_t(14 + r)];
        EXPECT_NEAR(t.RX[0], a.x, 1e-2);
        EXPECT_NEAR(t.RY[0], a.y, 1e-2);
        EXPECT_NEAR(t.RX[1], b.x, 1e-2);
    }
    opLog().clear();
    ZPgAxisY("NT");
    lines = opsOf(1, GrOpLine);
    ASSERT_EQ(lines.size(), 5u + 11u);
    want.clear();
    for (int i = 0; i <= 100; i += 10) want.push_back(std::to_string(i));
    EXPECT_EQ(texts(1), want);
    for (int j = 0; j <= 10; ++j) {  // Y ticks left of the front left edge
        const Pt a = dev(10, 10 + ye / 10 * float(j)), b = dev(9, 10 + ye / 10 * float(j));
        const auto& t = lines[std::size_t(5 + j)];
        EXPECT_NEAR(t.RX[0], a.x, 1e-2);
        EXPECT_NEAR(t.RY[0], a.y, 1e-2);
        EXPECT_NEAR(t.RX[1], b.x, 1e-2);
    }
    // the box fills the chart area: its far top corner is the area's corner
    float ux, uy;
    ZPgMap3(10, 10, 100, ux, uy);
    EXPECT_NEAR(ux, 90, 1e-4);
    EXPECT_NEAR(uy, 90, 1e-4);
}

TEST_F(ChartSpace, SpaceSplitAndRowSteps) {
    ZPgDataUnits(0, 0, 10, 100);
    struct Case {
        int nx, ny;
        const char* opts;
        float split;
        int rows_at_most;  // labelled rows, before any are left out for room
    };
    const Case cases[] = {{20, 10, "3", 0.5f, 10},   {20, 10, "3V", 0.75f, 10},
                          {10, 20, "3V", 0.25f, 10}, {10, 10, "3V", 0.5f, 10},
                          {20, 5, "3", 0.5f, 5},     {20, 2, "3", 0.5f, 2},
                          {8, 31, "3", 0.5f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + c.opts);
        const int counts[2] = {c.nx, c.ny};
        ZPgChartType(1, counts, 2, " ", c.opts, "C");
        EXPECT_FLOAT_EQ(IPGSTAT.SPLIT, c.split);
        float ux, uy;
        ZPgMap3(10, 1, 0, ux, uy);  // right end of the X edge
        const float d = 0.5f * (1 - c.split) / (c.split + 0.5f * (1 - c.split));
        EXPECT_NEAR(ux, 10 + 80 * (1 - d), 1e-3);
        opLog().clear();
        ZPgAxisX("N");
        auto t = texts(1);
        // X labels (some left out where the front edge is short), then rows
        ASSERT_GE(t.size(), 2u + std::size_t(std::min(c.rows_at_most, 2)));
        ASSERT_LE(t.size(), 11u + std::size_t(c.rows_at_most));
        // rows are whole numbers
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_EQ(t[i].find('.'), std::string::npos) << t[i];
    }
    // type 9 and a chart without a data space keep their own axes
    ZPgChartType(1, 4, " ", "3", "T");
    opLog().clear();
    ZPgAxisX(" ");
    EXPECT_TRUE(opLog().empty());
}

TEST_F(ChartSpace, HugeAndNonFiniteValuesAreFilledOnlyNearTheArea) {
    // A hatched bar of 1e30 used to be filled row by row over its whole
    // height, without end; every fill now stays within one area size of
    // the clip rectangle, and values that are not numbers are left out.
    struct Case {
        int style;
        const char* opts;
    };
    const Case cases[] = {{1, "A"},  {2, "A"},  {3, "A"},  {4, "A"},
                          {1, "3A"}, {2, "3A"}, {3, "3A"}, {4, "3A"}};
    const GrState& s = IGRSTAT;
    const float lo = s.CLIPY1 - (s.CLIPY2 - s.CLIPY1) - 2.01f;
    const float hi = s.CLIPY2 + (s.CLIPY2 - s.CLIPY1) + 2.01f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + c.opts);
        ZPgDataUnits(0, 0, 4, 10);
        ZPgChartType(1, 4, " ", c.opts, "H");
        ZPgDataStyle(1, c.style, 1, 1, 224, 100);
        const float v[4] = {1e30f, NAN, -3e38f, INFINITY};
        const int before = errors();
        opLog().clear();
        ZPgPlotValues(v);
        EXPECT_EQ(errors() - before, 0);
        auto fronts = fillsOf(1, 0);
        if (c.style == 4) {
            EXPECT_EQ(fronts.size(), 2u);  // 1e30 and -3e38
        }
        for (const auto& f : fronts)
            for (int k = 0; k < 2; ++k) {
                EXPECT_GE(f.RY[k], lo);
                EXPECT_LE(f.RY[k], hi);
            }
        for (const auto& f : fillsOf(1, 1))
            for (float y : f.py) {
                EXPECT_GE(y, lo);
                EXPECT_LE(y, hi);
            }
        EXPECT_LT(opLog().size(), 20000u);
    }
}
