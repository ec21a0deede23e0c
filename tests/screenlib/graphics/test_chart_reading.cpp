// Charts that read right: the points of a three-dimensional scatter stand
// where its box axes put their values, depth labels stand clear of their
// ticks, X labels never run together, and the box leaves most of the chart
// to its front face.
#include <cmath>
#include <string>
#include <vector>

#include "grfixture.h"
#include "screenlib/graphics/zpgchart.h"

namespace {

class ChartReading : public RecordingTest {
protected:
    void chartArea(float x1, float x2) {
        ZGrArea(0, 0, 1, 1);
        ZGrUserUnits(0, 0, 1, 1);
        ZPgArea(x1, 0.15f, x2, 0.85f);
    }
};

struct Text {
    float x, y, w;  // left end, middle line, character width (device units)
    std::string s;
};
std::vector<Text> texts() {
    std::vector<Text> out;
    for (const LoggedOp& e : opsOf(1, GrOpText)) out.push_back({e.RX[0], e.RY[0], e.RX[1], e.text});
    return out;
}

}  // namespace

TEST_F(ChartReading, ScatterInTheDataSpaceStandsOnTheFrontFaceOfTheBox) {
    chartArea(0.15f, 0.9f);
    ZPgDataUnits(0, 0, 10, 100);
    ZPgChartType(1, 11, " ", "3", "S");
    ASSERT_TRUE(IPGSTAT.THREEDSPACE);
    float x[11], y[11];
    for (int i = 0; i <= 10; ++i) {
        x[i] = float(i);
        y[i] = 10.0f * float(i);
    }
    ZPgDataStyle(1, 1, 0, 0, 0, 224);  // plain points
    opLog().clear();
    ZPgPlotXY(x, y);
    const std::vector<LoggedOp> pts = opsOf(1, GrOpPoint);
    ASSERT_EQ(pts.size(), 11u);
    for (int i = 0; i <= 10; ++i) {
        float ux, uy, dx, dy;
        ZPgMap3(x[i], 1.0f, y[i], ux, uy);
        ZGrUnitsToDevice(ux, uy, dx, dy);
        EXPECT_NEAR(pts[std::size_t(i)].RX[0], dx, 0.01f) << i;
        EXPECT_NEAR(pts[std::size_t(i)].RY[0], dy, 0.01f) << i;
    }
    // (10, 100) stands level with the Y axis's 100 and above the X axis's 10,
    // inside the chart, not at its far corner.
    float ax, ay, bx, by, cx, cy;
    ZPgMap3(10, 1, 0, ax, ay);    // X tick at 10
    ZPgMap3(0, 1, 100, bx, by);   // Y tick at 100
    ZPgMap3(10, real(IPGSTAT.NY), 100, cx, cy);  // the box's far top corner
    float dax, day, dbx, dby, dcx, dcy;
    ZGrUnitsToDevice(ax, ay, dax, day);
    ZGrUnitsToDevice(bx, by, dbx, dby);
    ZGrUnitsToDevice(cx, cy, dcx, dcy);
    EXPECT_NEAR(pts[10].RX[0], dax, 0.01f);
    EXPECT_NEAR(pts[10].RY[0], dby, 0.01f);
    EXPECT_LT(pts[10].RX[0], dcx - 10.0f);
    EXPECT_LT(pts[10].RY[0], dcy - 10.0f);
}

TEST_F(ChartReading, TheBoxLeavesMostOfTheChartToItsFrontFace) {
    struct Case {
        const char* options;
        int counts[2];
        float front_lo, front_hi;  // front face width over chart width
        float height;              // front face height over chart height, at least
    };
    const Case cases[] = {
        {"3", {20, 8}, 0.6f, 0.7f, 0.8f},     // split 0.5
        {"3V", {20, 8}, 0.85f, 0.95f, 0.9f},  // value labels: split 0.8, the depth small
        {"3V", {4, 16}, 0.2f, 0.25f, 0.6f},   // split 0.125: the depth takes most
    };
    for (const Case& c : cases) {
        chartArea(0.18f, 0.85f);
        ZPgDataUnits(0, 0, 10, 100);
        ZPgChartType(1, c.counts, 2, " ", c.options, "F");
        float x0, y0, x1, y1, fx, fy, tx, ty;
        ZPgMapXY(IPGSTAT.XMIN, IPGSTAT.YMIN, x0, y0);
        ZPgMapXY(IPGSTAT.XMAX, IPGSTAT.YMAX, x1, y1);
        ZPgMap3(IPGSTAT.XMAX, 1, IPGSTAT.YMAX, fx, fy);
        const float front = (fx - x0) / (x1 - x0);
        EXPECT_GE(front, c.front_lo) << c.options << " " << c.counts[0];
        EXPECT_LE(front, c.front_hi) << c.options << " " << c.counts[0];
        // the box still fills the chart: its far top corner is the chart's
        ZPgMap3(IPGSTAT.XMAX, real(IPGSTAT.NY), IPGSTAT.YMAX, tx, ty);
        EXPECT_NEAR(tx, x1, 1e-5f);
        EXPECT_NEAR(ty, y1, 1e-5f);
        // and the front face is taller than the depth rises
        EXPECT_GT((fy - y0) / (y1 - y0), c.height) << c.options << " " << c.counts[0];
    }
}

TEST_F(ChartReading, DepthLabelsStandClearOfTheirTicks) {
    chartArea(0.18f, 0.85f);
    ZPgDataUnits(0, 0, 10, 100);
    const int counts[2] = {20, 8};
    ZPgChartType(1, counts, 2, " ", "3", "F");
    for (const char* options : {"NT", "N", "NI"}) {
        opLog().clear();
        ZPgAxisX(options);
        int seen = 0;
        for (int row = 1; row <= 8; ++row) {
            float ux, uy, dx, dy;
            ZPgMap3(IPGSTAT.XMAX, real(row), IPGSTAT.YMIN, ux, uy);
            ZGrUnitsToDevice(ux, uy, dx, dy);
            // the tick's outer end: the farthest line end level with the row
            float tick_end = dx;
            for (const LoggedOp& e : opsOf(1, GrOpLine))
                if (std::fabs(e.RY[0] - dy) < 0.6f && std::fabs(e.RY[1] - dy) < 0.6f &&
                    std::min(e.RX[0], e.RX[1]) >= dx - 0.6f)
                    tick_end = std::max({tick_end, e.RX[0], e.RX[1]});
            for (const Text& t : texts()) {
                if (std::fabs(t.y - dy) > 0.6f || t.x < dx) continue;
                ++seen;
                EXPECT_EQ(t.s, std::to_string(row)) << options;
                EXPECT_GE(t.x - tick_end, 0.45f * t.w) << options << " row " << row;
            }
        }
        EXPECT_GE(seen, 2) << options;
    }
}

TEST_F(ChartReading, XLabelsKeepACharacterBetweenThem) {
    struct Case {
        const char* options;  // chart type options ("3": the data space)
        float x1, x2;         // chart across the area
        float lo, hi;         // X range
    };
    const Case cases[] = {
        {" ", 0.45f, 0.55f, -1, 1},  // 11 ticks 0.2 apart on a narrow chart
        {" ", 0.40f, 0.60f, -1, 1},
        {" ", 0.45f, 0.60f, 0, 2000},
        {"3", 0.40f, 0.60f, -1, 1},
        {"3", 0.30f, 0.70f, -1, 1},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.options) + " " + std::to_string(c.x2 - c.x1) +
                                  " " + std::to_string(c.hi);
        chartArea(c.x1, c.x2);
        ZPgDataUnits(c.lo, 0, c.hi, 1);
        if (c.options[0] == '3') {
            const int counts[2] = {4, 4};
            ZPgChartType(1, counts, 2, " ", c.options, "F");
        } else {
            ZPgChartType(1, 2, " ", c.options, "S");
        }
        opLog().clear();
        ZPgAxisX("NT");
        float X0, Y0;
        ZPgMapXY(IPGSTAT.XMIN, IPGSTAT.YMIN, X0, Y0);
        float dx0, dy0;
        ZGrUnitsToDevice(X0, Y0, dx0, dy0);
        std::vector<Text> xl;
        for (const Text& t : texts())
            if (t.y < dy0 - 1.0f) xl.push_back(t);  // below the chart: the X labels
        ASSERT_GE(xl.size(), 2u) << label;
        std::vector<double> values;
        for (std::size_t i = 0; i < xl.size(); ++i) {
            values.push_back(std::stod(xl[i].s));
            if (i == 0) continue;
            const Text& a = xl[i - 1];
            const Text& b = xl[i];
            const float gap = b.x - (a.x + a.w * float(a.s.size()));
            EXPECT_GE(gap, 0.99f * b.w) << label << ": \"" << a.s << "\" \"" << b.s << "\"";
        }
        // evenly spaced values, 1, 2 or 5 times a power of ten apart
        const double step = values[1] - values[0];
        for (std::size_t i = 1; i < values.size(); ++i)
            EXPECT_NEAR(values[i] - values[i - 1], step, 1e-6 + 1e-6 * std::fabs(step)) << label;
        const double m = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6)
            << label << " step " << step;
    }
}

// Vertical text in hardware characters: one op per character on each
// device, one character height below the last, the column centred on the
// point (justified "C") and starting at it (justified "L").
TEST_F(ChartReading, VerticalHardwareTextStacksOnEveryDevice) {
    hardcopyOn();
    ZGrArea(0, 0, 1, 1);
    ZGrUserUnits(0, 0, 1, 1);
    ZGrCharSet("H");
    IGRTEXT.ITXVRT = 1;
    float px, py;
    ZGrUnitsToDevice(0.5f, 0.5f, px, py);
    for (const char* jus : {"C", "L"}) {
        ZGrCharJustify(jus);
        opLog().clear();
        ZGrCharOut(0.5f, 0.5f, "Hyperfine");
        for (int dev = 1; dev <= 2; ++dev) {
            const std::vector<LoggedOp> ops = opsOf(dev, GrOpText);
            ASSERT_EQ(ops.size(), 9u) << jus << " device " << dev;
            const float h = ops[0].RY[1];  // character height on this device
            ASSERT_GT(h, 0.0f);
            for (std::size_t k = 0; k < ops.size(); ++k) {
                EXPECT_EQ(ops[k].text, std::string(1, "Hyperfine"[k])) << dev;
                EXPECT_NEAR(ops[k].RX[0], ops[0].RX[0], 0.01f) << dev;
                if (k > 0) {
                    EXPECT_NEAR(ops[k - 1].RY[0] - ops[k].RY[0], h, 0.01f) << dev;
                }
            }
            // the middle line of the first character: half a character below
            // the column's top, which lies 4.5 characters above P0 ("C") or at it
            const float top = jus[0] == 'C' ? py + 4.5f * h : py;
            EXPECT_NEAR(ops[0].RY[0], top - 0.5f * h, 0.01f) << jus << " device " << dev;
        }
    }
    IGRTEXT.ITXVRT = 0;
}
