// Chart data plotting and titles through the recording driver.
#include <cmath>
#include <string>
#include <vector>

#include "grfixture.h"
#include "screenlib/graphics/zpgchart.h"

namespace {
struct Rect {
    float x1, y1, x2, y2;
};
// The corners keep the order they are given in and are not sorted, so a bar test can compare RX[0]
// with x1 and RX[1] with x2 directly.
Rect deviceRect(float ux1, float uy1, float ux2, float uy2) {
    Rect r;
    ZGrUnitsToDevice(ux1, uy1, r.x1, r.y1);
    ZGrUnitsToDevice(ux2, uy2, r.x2, r.y2);
    return r;
}
// TitleWidthFactorFromTheChartWidth installs its own driver and stores 0 and CHWFAC here instead,
// so the second member means the width factor there.
std::vector<std::pair<int, float>> g_state;  // ITXVRT, CHHFAC at each text op
// The text settings are sampled at the moment of drawing, because the title routines put them back
// before they return and a look afterwards would show the caller's values. Passing the op on to
// recordScreen keeps opLog filled, so a test can use both records.
void recordWithText(int op) {
    if (op == GrOpText) g_state.emplace_back(IGRTEXT.ITXVRT, IGRTEXT.CHHFAC);
    recordScreen(op);
}
}  // namespace

class ChartPlot : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        ZGrUserUnits(0, 0, 100, 100);
        // g_state is global and outlives the fixture, so without this the size checks would count
        // entries from an earlier test.
        g_state.clear();
    }
};

TEST_F(ChartPlot, FullBarsTouchAndOutlinesFollowTheStyle) {
    ZPgDataUnits(2, 0, 7, 10);
    ZPgChartType(1, 50, " ", "A", "H");
    std::vector<float> v(50);
    // The heights repeat 1 to 9: bin 0 gets 1, bin 8 gets 9 and bin 9 gets 1 again. They stay
    // inside the Y range 0 to 10, so no bar is clipped here.
    for (int i = 0; i < 50; ++i) v[std::size_t(i)] = float(1 + i % 9);
    ZPgDataStyle(1, -4, 1, 1, 224);
    opLog().clear();
    ZPgPlotValues(v.data());
    auto fills = opsOf(1, GrOpRectFill);
    auto solid = opsOf(1, GrOpRectSolid);
    // A bar may be logged as either kind of rectangle op, and the test accepts both.
    ASSERT_EQ(fills.size() + solid.size(), 50u);
    auto bars = fills.empty() ? solid : fills;
    // One bin is 0.1 wide, so bar 0 covers 2.0 to 2.1 and bar 49 ends at 7.0. The right edge
    // expected of one bar is the left edge expected of the next, which is how the touching is
    // checked.
    const float c = 5.0f / 50;
    for (int i = 0; i < 50; ++i) {
        Rect r = deviceRect(ZPgMapX(2 + float(i) * c), ZPgMapY(0), ZPgMapX(2 + float(i + 1) * c),
                            ZPgMapY(v[std::size_t(i)]));
        const auto& b = bars[std::size_t(i)];
        EXPECT_NEAR(b.RX[0], r.x1, 1e-2);
        EXPECT_NEAR(b.RX[1], r.x2, 1e-2);
        EXPECT_NEAR(b.RY[0], r.y1, 1e-2);
        EXPECT_NEAR(b.RY[1], r.y2, 1e-2);
        EXPECT_EQ(b.colour, 224);
    }
    EXPECT_TRUE(opsOf(1, GrOpLine).empty());  // -4: no outlines
    EXPECT_EQ(IGRSTAT.IFSTYL, 4);             // the fill style stays in force
    // style 4 draws the outlines in colour 223 after all fills
    ZPgChartType(1, 50, " ", "A", "H");
    // The first chart had one set and has drawn it. Choosing the chart type again starts the count
    // of sets afresh; otherwise the second ZPgPlotValues would draw nothing.
    ZPgDataStyle(1, 4, 1, 1, 32);
    // 100 differs from both the fill colour 32 and the outline colour 223, so finding it again at
    // the end shows that it was restored.
    ZGrColourN(100);
    opLog().clear();
    ZPgPlotValues(v.data());
    auto lines = opsOf(1, GrOpLine);
    // Each of the 50 bars is outlined by four separate lines.
    EXPECT_EQ(lines.size(), 200u);
    for (const auto& l : lines) EXPECT_EQ(l.colour, 223);
    // Comparing the highest index of a fill with the lowest index of a line proves the order for
    // all of them. first_line starts at the log's size so that any real line lowers it.
    std::size_t last_fill = 0, first_line = opLog().size();
    for (std::size_t i = 0; i < opLog().size(); ++i) {
        if (opLog()[i].op == GrOpRectFill || opLog()[i].op == GrOpRectSolid) last_fill = i;
        if (opLog()[i].op == GrOpLine) first_line = std::min(first_line, i);
    }
    EXPECT_LT(last_fill, first_line);
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 100);  // the caller's colour is back
}

TEST_F(ChartPlot, BarsStandOnZeroOrTheLowerEnd) {
    struct Case {
        float ymin, foot;
    };
    // With the range -2 to 10 zero lies inside the chart and is the foot; with 3 to 10 it does
    // not, and the foot is the lower end, 3.
    for (Case c : {Case{-2, 0}, Case{3, 3}}) {
        ZPgDataUnits(0, c.ymin, 4, 10);
        ZPgChartType(1, 4, " ", "A", "H");
        ZPgDataStyle(1, -4, 1, 1, 224);
        const float v[4] = {5, 1, 0, 8};
        opLog().clear();
        ZPgPlotValues(v);
        auto bars = opsOf(1, GrOpRectSolid);
        if (bars.empty()) bars = opsOf(1, GrOpRectFill);
        // the empty bin has nothing to fill, unless it hangs from a foot above 0
        ASSERT_EQ(bars.size(), c.foot > 0 ? 4u : 3u);
        EXPECT_EQ(errors(), 0);
        float dx, foot, one;
        ZGrUnitsToDevice(0, ZPgMapY(c.foot), dx, foot);
        ZGrUnitsToDevice(0, ZPgMapY(1), dx, one);
        // RY[0] is the foot end of the bar; the value 5 lies above both feet.
        EXPECT_NEAR(bars[0].RY[0], foot, 1e-2);
        // value 1: with the foot at 3 it hangs down from 3 to 1
        EXPECT_NEAR(std::min(bars[1].RY[0], bars[1].RY[1]), std::min(foot, one), 1e-2);
        // The ends are sorted here because a hanging bar has its foot on top: it runs from 3 down
        // to 1, while with the foot at 0 it runs from 0 up to 1.
        EXPECT_NEAR(std::max(bars[1].RY[0], bars[1].RY[1]), std::max(foot, one), 1e-2);
    }
}

TEST_F(ChartPlot, BarsAreClippedToTheGraphicsArea) {
    // The graphics area stops at 0.6, so its upper clip limit differs from the edge of the screen.
    // The chart then fills the whole area, and the value 25 on a scale ending at 10 must be cut at
    // that limit.
    ZGrArea(0.1f, 0.1f, 0.6f, 0.6f);
    ZGrUserUnits(0, 0, 100, 100);
    ZPgArea(0, 0, 1, 1);
    ZPgDataUnits(0, 0, 2, 10);
    ZPgChartType(1, 2, " ", "A", "H");
    ZPgDataStyle(1, -4, 1, 1, 224);
    const float v[2] = {25, 5};  // first bar far above the chart
    opLog().clear();
    ZPgPlotValues(v);
    auto bars = opsOf(1, GrOpRectSolid);
    if (bars.empty()) bars = opsOf(1, GrOpRectFill);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_LE(bars[0].IY[1], IGRSTAT.ICLPY2);
    EXPECT_EQ(bars[0].IY[1], IGRSTAT.ICLPY2);
}

TEST_F(ChartPlot, SetsStandSideBySideAndCountRunsOut) {
    ZPgDataUnits(0, 0, 3, 10);
    ZPgChartType(2, 3, " ", " ", "H");
    const float v[3] = {1, 2, 3};
    std::vector<float> centres;
    // Each call of ZPgPlotValues draws the next set, so the loop asks for one more than the two
    // declared.
    for (int k = 1; k <= 3; ++k) {
        opLog().clear();
        ZPgPlotValues(v);
        auto bars = opsOf(1, GrOpRectFill);
        if (bars.empty()) bars = opsOf(1, GrOpRectSolid);
        if (k == 3) {
            EXPECT_TRUE(opLog().empty());  // both sets drawn: nothing more
            break;
        }
        ASSERT_EQ(bars.size(), 3u);
        centres.push_back(0.5f * (bars[0].RX[0] + bars[0].RX[1]));
        // width c / (NSETS + 2) = 0.25 categories
        EXPECT_NEAR(bars[0].RX[1] - bars[0].RX[0],
                    0.25f * (ZPgMapX(1) - ZPgMapX(0)) * IGRSTAT.UXSCAL, 1e-2);
    }
    ASSERT_EQ(centres.size(), 2u);
    float mid, dy;
    // The first category spans 0 to 1, so its centre is 0.5. Two touching bars 0.25 wide would
    // have their centres at 0.375 and 0.625, whose mean is again 0.5.
    ZGrUnitsToDevice(ZPgMapX(0.5f), 0, mid, dy);
    EXPECT_NEAR(0.5f * (centres[0] + centres[1]), mid, 1e-2);  // centred on the category
    EXPECT_LT(centres[0], centres[1]);
}

TEST_F(ChartPlot, ScatterSymbolsByKind) {
    ZPgDataUnits(0, 0, 10, 10);
    const float x[4] = {1, 2, 3, 4}, y[4] = {1, 2, 3, 4};
    // single points
    ZPgChartType(3, 4, " ", " ", "S");
    // The points are drawn in the last colour given, 224, not in 32.
    ZPgDataStyle(1, 1, 0, 0, 32, 224);
    opLog().clear();
    ZPgPlotXY(x, y);
    auto pts = opsOf(1, GrOpPoint);
    ASSERT_EQ(pts.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        float dx, dy;
        ZGrUnitsToDevice(ZPgMapX(x[i]), ZPgMapY(y[i]), dx, dy);
        EXPECT_NEAR(pts[std::size_t(i)].RX[0], dx, 1e-3);
        EXPECT_NEAR(pts[std::size_t(i)].RY[0], dy, 1e-3);
        EXPECT_EQ(pts[std::size_t(i)].colour, 224);
    }
    // marker 6, and an out-of-range symbol number replaced by the set number 2
    ZPgDataStyle(2, 6, 3, 0, 32, 224);
    ZPgDataStyle(3, 30, 3, 0, 32, 224);
    for (int k = 2; k <= 3; ++k) {
        opLog().clear();
        ZPgPlotXY(x, y);
        // The log is copied before it is cleared, then the same four markers are drawn directly
        // with ZGrMarker to serve as the reference.
        auto got = opLog();
        opLog().clear();
        ZGrColourN(224);
        // Set 2 keeps its symbol 6; set 3 asked for 30 and is compared with marker 3, its own set
        // number.
        for (int i = 0; i < 4; ++i) ZGrMarker(ZPgMapX(x[i]), ZPgMapY(y[i]), k == 2 ? 6 : 3);
        ZGrColourN(223);
        auto want = opLog();
        ASSERT_FALSE(want.empty());
        std::size_t n = 0;
        for (const auto& e : got)
            if (e.op != GrOpColour) ++n;
        std::size_t m = 0;
        for (const auto& e : want)
            if (e.op != GrOpColour) ++m;
        EXPECT_EQ(n, m) << "set " << k;
        // Colour ops are skipped on each side separately, since the two drawings may change colour
        // at different moments. With colour, line, colour, line against colour, line, line, the
        // pairs compared are 1 with 1 and 3 with 2. Skipping can run off the end of a log, hence
        // the second bounds test.
        for (std::size_t i = 0, j = 0; i < got.size() && j < want.size(); ++i, ++j) {
            while (i < got.size() && got[i].op == GrOpColour) ++i;
            while (j < want.size() && want[j].op == GrOpColour) ++j;
            if (i < got.size() && j < want.size()) {
                EXPECT_EQ(got[i].op, want[j].op);
                EXPECT_NEAR(got[i].RX[0], want[j].RX[0], 1e-3);
            }
        }
    }
}

TEST_F(ChartPlot, ScatterTextSymbols) {
    ZPgDataUnits(0, 0, 10, 10);
    const float x[4] = {1, 2, 3, 4}, y[4] = {1, 2, 3, 4};
    struct Case {
        int n, kind;
        const char* want;
    };
    // Kind 2 maps 1 to 26 to capitals and 27 to 52 to small letters, so 27 gives "a". Kind 1 gives
    // digits, with 10 shown as "0".
    const Case cases[] = {{1, 2, "A"},  {26, 2, "Z"}, {27, 2, "a"}, {52, 2, "z"},
                          {10, 1, "0"}, {7, 1, "7"},  {53, 2, "A"}};  // 53: set 1
    for (const Case& c : cases) {
        // The type is chosen anew for each case because the single set is used up by one plot.
        ZPgChartType(1, 4, " ", " ", "S");
        ZPgDataStyle(1, c.n, c.kind, 0, 32, 224);
        opLog().clear();
        ZPgPlotXY(x, y);
        auto t = opsOf(1, GrOpText);
        ASSERT_EQ(t.size(), 4u);
        for (const auto& e : t) EXPECT_EQ(e.text, c.want);
        EXPECT_EQ(IGRTEXT.ITXJUS, 1);  // the caller's justification is back
    }
    // wrong chart type: nothing
    ZPgChartType(1, 4, " ", " ", "H");
    opLog().clear();
    ZPgPlotXY(x, y);
    EXPECT_TRUE(opLog().empty());
}

TEST_F(ChartPlot, PolarScatterOnEachDeviceAlone) {
    ZPgDataUnits(-1, -1, 1, 1);
    ZPgChartType(1, 2, " ", "P", "S");
    ZPgDataStyle(1, 1, 0, 0, 32, 224);
    hardcopyOn();
    // The first array holds angles in degrees and the second radii, so the points lie at (1, 0)
    // and (0, 0.5).
    const float a[2] = {0, 90}, r[2] = {1, 0.5f};
    opLog().clear();
    ZPgPlotXY(a, r);
    auto s = opsOf(1, GrOpPoint), h = opsOf(2, GrOpPoint);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(opLog().front().dev, 1);
    // radius 1 at angle 0 and radius 0.5 at 90 degrees are the same distance
    // apart on the screen as a circle of the device would have them
    float cx, cy;
    ZGrUnitsToDevice(ZPgMapX(0), ZPgMapY(0), cx, cy);
    EXPECT_NEAR(s[0].RY[0], cy, 1e-2);
    EXPECT_NEAR(s[1].RX[0], cx, 1e-2);
    // Distances are compared in device units, which catches a chart that is wider than high
    // stretching the circle. If the first point lies 200 units right of the centre, the second
    // must lie 100 above it.
    EXPECT_NEAR(s[1].RY[0] - cy, 0.5f * (s[0].RX[0] - cx), 1e-2);
    // Both devices must still be switched on after the plot, even though each is drawn by itself.
    EXPECT_EQ(IDEVSEL.ISCRON, 1);
    EXPECT_EQ(IDEVSEL.IHCON, 1);
}

TEST_F(ChartPlot, ValueLabelsAboveAndBelow) {
    ZPgDataUnits(0, -10, 3, 10);
    ZPgChartType(1, 3, " ", "V", "H");
    ZPgDataStyle(1, -4, 1, 1, 224);
    // The labels take the caller's colour 79, while the bars are filled in 224.
    ZGrColourN(79);
    const float v[3] = {4, -6, 8};
    opLog().clear();
    ZPgPlotValues(v);
    auto t = opsOf(1, GrOpText);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].text, "4");
    EXPECT_EQ(t[1].text, "-6");
    EXPECT_EQ(t[0].colour, 79);
    float dx, y4, yneg;
    ZGrUnitsToDevice(0, ZPgMapY(4), dx, y4);
    ZGrUnitsToDevice(0, ZPgMapY(-6), dx, yneg);
    // A label goes beyond the free end of its bar: above 4 for the positive value, below -6 for
    // the negative one.
    EXPECT_GT(t[0].RY[0], y4);
    EXPECT_LT(t[1].RY[0], yneg);
}

TEST_F(ChartPlot, GradientBarRunsFromSecondToFirstColour) {
    ZPgDataUnits(0, 0, 1, 10);
    ZPgChartType(1, 1, " ", "A", "H");
    ZPgDataStyle(1, 5, 1, 1, 224, 32);
    const float v[1] = {10};
    opLog().clear();
    ZPgPlotValues(v);
    auto lines = opsOf(1, GrOpLine);
    // The gradient is drawn as a stack of lines. This check also makes sure that there are at
    // least four to drop in the next step.
    ASSERT_GT(lines.size(), 100u);
    lines.resize(lines.size() - 4);  // the outline comes last
    // Each line lies one device unit above the one before, so the bar is filled from its foot
    // upwards without gaps.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NEAR(lines[i].RY[0] - lines[i - 1].RY[0], 1.0f, 1e-3);
    EXPECT_EQ(IGRSTAT.ICOLMD, 1);
    int r0, g0, b0, r1, g1, b1;
    ZGrPaletteRgbGet(32, r0, g0, b0);
    ZGrPaletteRgbGet(224, r1, g1, b1);
    // The lowest line should be close to the second colour, 32, and the highest close to the
    // first, 224. Just the red parts are compared, within 40, so neighbouring palette entries
    // pass.
    const int first = opsOf(1, GrOpLine).front().colour, last = lines.back().colour;
    int r, g, b;
    ZGrPaletteRgbGet(first, r, g, b);
    EXPECT_NEAR(r, r0, 40);
    ZGrPaletteRgbGet(last, r, g, b);
    EXPECT_NEAR(r, r1, 40);
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 223);
}

TEST_F(ChartPlot, TitlesFitAndPutTheSizeBack) {
    ZPgArea(0.3f, 0.1f, 0.7f, 0.9f);  // 0.4 x 75 = 30 cells
    ZPgDataUnits(0, 0, 1, 1);
    ZGrSetScreenDriver(recordWithText);
    const std::string title(40, 'T');
    std::vector<float> widths;
    ZPgTitle(title, "C");
    // The three trailing blanks count as part of the title: the right-justified text is placed by
    // 43 characters, and its visible part ends three characters short of the edge.
    ZPgTitleX(title + "   ", "R");
    ASSERT_EQ(g_state.size(), 2u);
    EXPECT_FLOAT_EQ(IGRTEXT.CHWFAC, 1.0f);
    auto t = opsOf(1, GrOpText);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].text.size(), 43u);  // the whole declared length
    float x0, y0, x1, y1;
    ZGrUnitsToDevice(ZPgMapX(0), ZPgMapY(0), x0, y0);
    ZGrUnitsToDevice(ZPgMapX(1), ZPgMapY(1), x1, y1);
    const GrState& s = IGRSTAT;
    float mx, my;
    // The title stands halfway up the top margin and the X title at 0.3 of the bottom margin. In
    // user units the chart spans 10 to 90, which puts them at 95 and 3.
    ZGrUnitsToDevice(0, s.UYMAX - 0.5f * (s.UYMAX - ZPgMapY(1)), mx, my);
    EXPECT_NEAR(t[0].RY[0], my, 1e-2);
    ZGrUnitsToDevice(0, s.UYMIN + 0.3f * (ZPgMapY(0) - s.UYMIN), mx, my);
    EXPECT_NEAR(t[1].RY[0], my, 1e-2);
    EXPECT_NEAR(t[1].RX[0] + 43 * t[1].RX[1], x1, 1e-2);  // ends at the right edge
    // blank: nothing drawn, nothing changed
    opLog().clear();
    ZPgTitle("      ", "C");
    ZPgTitleX("", "C");
    ZPgTitleY("   ", "CV");
    EXPECT_TRUE(opLog().empty());
}

TEST_F(ChartPlot, TitleWidthFactorFromTheChartWidth) {
    ZPgArea(0.3f, 0.1f, 0.7f, 0.9f);
    std::vector<float> seen;
    ZGrSetScreenDriver([](int op) {
        if (op == GrOpText) g_state.emplace_back(0, IGRTEXT.CHWFAC);
        recordScreen(op);
    });
    ZPgTitle(std::string(40, 'x'), " ");
    ASSERT_EQ(g_state.size(), 1u);
    // The chart is 30 cells wide and the title has 40 characters, so the width factor becomes 30 /
    // 40 = 0.75.
    EXPECT_NEAR(g_state[0].second, 0.75f, 1e-6);
    EXPECT_FLOAT_EQ(IGRTEXT.CHWFAC, 1.0f);
}

TEST_F(ChartPlot, YTitleStacksCharactersInTheLeftMargin) {
    ZPgArea(0.15f, 0.06f, 0.9f, 0.94f);  // 0.88 of the height
    // Ten characters share 0.88 of the height, 0.088 each, which at 25 rows is a factor of 2.2.
    // The caller's 3.0 is larger, so the title has to shrink and then put 3.0 back.
    ZGrCharSize(1.0f, 3.0f);
    ZGrSetScreenDriver(recordWithText);
    ZPgTitleY("Parameter1", "CV");
    // one character at a time, one below the other
    ASSERT_EQ(g_state.size(), 10u);
    for (const auto& [vrt, h] : g_state) {
        EXPECT_EQ(vrt, 1);                     // vertical text
        EXPECT_NEAR(h, 0.088f * 25, 1e-4);     // each no taller than 0.088
    }
    EXPECT_FLOAT_EQ(IGRTEXT.CHHFAC, 3.0f);
    EXPECT_EQ(IGRTEXT.ITXVRT, 0);
    auto t = opsOf(1, GrOpText);
    ASSERT_EQ(t.size(), 10u);
    const GrState& s = IGRSTAT;
    float mx, my;
    // The column stands at 0.2 of the left margin: the chart begins at 15 in user units, so this
    // is 3, with the middle height at 50.
    ZGrUnitsToDevice(s.UXMIN + 0.2f * (ZPgMapX(0) - s.UXMIN), 0.5f * (ZPgMapY(0) + ZPgMapY(1)), mx,
                     my);
    const float h = t[0].RY[1];  // a character's height, device units
    for (std::size_t k = 0; k < t.size(); ++k) {
        EXPECT_EQ(t[k].text, std::string(1, "Parameter1"[k]));
        EXPECT_NEAR(t[k].RX[0] + 0.5f * t[k].RX[1], mx, 1e-2);  // centred on the column
        // centred on the chart's middle height: 5 characters above, 5 below
        EXPECT_NEAR(t[k].RY[0], my + (4.5f - float(k)) * h, 1e-2);
    }
}
