// Chart axes: tick scale, label texts and the drawn ticks and numbers.
#include <cmath>
#include <string>

#include "grfixture.h"
#include "screenlib/graphics/zpgchart.h"

using ChartAxes = RecordingTest;

namespace {
std::string label(float v, int decade, bool category = false) {
    FText<13> buf;
    int a, b;
    ZPgLabelText(v, decade, category, buf, a, b);
    return std::string(buf.view().substr(std::size_t(a - 1), std::size_t(b - a + 1)));
}
std::vector<std::string> texts(int dev) {
    std::vector<std::string> r;
    for (const auto& e : opsOf(dev, GrOpText)) r.push_back(e.text);
    return r;
}
std::vector<std::pair<float, float>> g_sizes;
void recordWithSize(int op) {
    if (op == GrOpText) g_sizes.emplace_back(IGRTEXT.CHWFAC, IGRTEXT.CHHFAC);
    recordScreen(op);
}
}  // namespace

TEST_F(ChartAxes, ValueTickScales) {
    struct Case {
        float lo, hi, first, step;
        int count, decade;
    };
    const Case cases[] = {
        {0, 10, 0, 1, 11, 1},
        {0, 1, 0, 0.1f, 11, 0},
        {0, 2.5f, 0, 0.2f, 13, 0},
        {0, 7, 0, 1, 8, 0},
        {-0.37f, 0.82f, -0.3f, 0.1f, 12, 0},
        {0, 100, 0, 10, 11, 2},
        {-5, 5, -5, 1, 11, 1},
        {2, 3.5f, 2, 0.2f, 8, 0},
        {0, 0.00002f, 0, 2e-6f, 11, -5},
    };
    for (const Case& c : cases) {
        float first, step, l1, ls;
        int count, decade;
        ZPgTickScale(c.lo, c.hi, false, 1, 1, first, step, count, decade, l1, ls);
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        EXPECT_NEAR(first, c.first, 1e-5f * std::fabs(c.hi - c.lo) + 1e-6f);
        EXPECT_NEAR(step, c.step, 1e-6f * c.step);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(decade, c.decade);
        EXPECT_EQ(l1, first);
        EXPECT_EQ(ls, step);
        // every tick inside the range, spacing within 5..13 intervals of the range
        EXPECT_LE(first + float(count - 1) * step, c.hi + 1e-5f * (c.hi - c.lo));
        EXPECT_GE((c.hi - c.lo) / step, 4.9f);
        EXPECT_LE((c.hi - c.lo) / step, 13.0f);
    }
    // a range that is not finite falls back to 0..1
    float first, step, l1, ls;
    int count, decade;
    for (auto [lo, hi] : {std::pair{NAN, 1.0f}, std::pair{-3e38f, 3e38f}, std::pair{0.0f, 1e-44f},
                          std::pair{2.0f, 2.0f}}) {
        ZPgTickScale(lo, hi, false, 1, 1, first, step, count, decade, l1, ls);
        EXPECT_EQ(count, 11) << lo << ".." << hi;
        EXPECT_FLOAT_EQ(step, 0.1f);
    }
}

TEST_F(ChartAxes, CategoryTickScale) {
    float first, step, l1, ls;
    int count, decade;
    ZPgChartType(1, 50, " ", "A", "H");
    ZPgTickScale(3.2f, 8.7f, true, 50, 1, first, step, count, decade, l1, ls);
    const float c = 5.5f / 50;
    EXPECT_EQ(count, 10);
    EXPECT_NEAR(step, 5 * c, 1e-5f);
    EXPECT_NEAR(ls, 5 * 5.5f / 49, 1e-5f);
    EXPECT_NEAR(l1, 3.367f, 1e-3f);
    EXPECT_EQ(decade, 0);
    // each label stands where the map from centre 1 (3.2) to centre 50 (8.7) puts it
    for (int i = 0; i < count; ++i) {
        float value = l1 + float(i) * ls;
        float pos = first + float(i) * step;
        float want = 3.2f + c / 2 + (value - 3.2f) / 5.5f * 49 * c;
        EXPECT_NEAR(pos, want, 1e-4f);
    }
    EXPECT_NEAR(l1 + 9 * ls, 8.418f, 2e-3f);
    // up to 12 categories every category is labelled
    ZPgTickScale(0, 12, true, 12, 1, first, step, count, decade, l1, ls);
    EXPECT_EQ(count, 12);
    EXPECT_FLOAT_EQ(first, 0.5f);
    EXPECT_FLOAT_EQ(step, 1);
    // one category: no label step
    ZPgTickScale(0, 1, true, 1, 1, first, step, count, decade, l1, ls);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ls, 0);
}

TEST_F(ChartAxes, LabelTexts) {
    struct Case {
        float v;
        int decade;
        bool category;
        const char* want;
    };
    const Case cases[] = {
        {0, 0, false, "0"},
        {0.5f, 0, false, ".5"},
        {-0.5f, 0, false, "-.5"},
        {3, 0, false, "3"},
        {-0.3f, 0, false, "-.3"},
        {0.8f, 0, false, ".8"},
        {10, 1, false, "10"},
        {100, 2, false, "100"},
        {-37.9f, 1, false, "-37"},
        {0.05f, -1, false, ".05"},
        {1.25f, -1, false, "1.25"},
        {2e-5f, -5, false, "2.0E-05"},
        {1.5e7f, 7, false, "1.5E+07"},
        {3.367f, 0, true, "3.37"},
        {0.0561f, -1, true, ".056"},
        {1.0f, 0, false, "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(label(c.v, c.decade, c.category), c.want) << c.v;
    // values too wide for the field take the exponent form with as many
    // digits as fit, never asterisks or a longer text; only a value that is
    // not a number has no form and gives asterisks
    const Case wide[] = {
        {1.0e9f, 0, false, "1.000E+09"},
        {-1.234e8f, 0, false, "-1.23E+08"},
        {-98765.4f, -2, false, "-9.88E+04"},
        {4.0e9f, 3, false, "4.000E+09"},
        {-2.5e12f, 5, false, "-2.50E+12"},
    };
    for (const Case& c : wide) {
        const std::string got = label(c.v, c.decade, c.category);
        EXPECT_EQ(got, c.want) << c.v;
        EXPECT_LE(got.size(), 9u) << c.v;
    }
    EXPECT_EQ(label(NAN, 0), "*********");
}

TEST_F(ChartAxes, IntegerTicksOnBothAxes) {
    ZPgDataUnits(0, 0, 10, 100);
    ZPgChartType(1, 1, " ", " ", "S");
    opLog().clear();
    ZPgAxisX("NT");
    auto ticks = opsOf(1, GrOpLine);
    ASSERT_EQ(ticks.size(), 11u);
    float x0, y0, x1, y1;
    ZGrUnitsToDevice(ZPgMapX(0), ZPgMapY(0), x0, y0);
    ZGrUnitsToDevice(ZPgMapX(10), ZPgMapY(100), x1, y1);
    for (int i = 0; i <= 10; ++i) {
        float dx, dy;
        ZGrUnitsToDevice(ZPgMapX(float(i)), 0, dx, dy);
        EXPECT_NEAR(ticks[std::size_t(i)].RX[0], dx, 1e-3);
        EXPECT_NEAR(ticks[std::size_t(i)].RY[0], y0, 1e-3);
        EXPECT_NEAR(ticks[std::size_t(i)].RY[1], y0 - (y1 - y0) / 80, 1e-2);  // down, outwards
    }
    std::vector<std::string> want;
    for (int i = 0; i <= 10; ++i) want.push_back(std::to_string(i));
    EXPECT_EQ(texts(1), want);
    opLog().clear();
    ZPgAxisY("NT");
    ticks = opsOf(1, GrOpLine);
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_NEAR(ticks[3].RY[0], y0 + 0.3f * (y1 - y0), 1e-2);
    EXPECT_NEAR(ticks[3].RX[1], x0 - (x1 - x0) / 80, 1e-2);  // left, outwards
    want.clear();
    for (int i = 0; i <= 100; i += 10) want.push_back(std::to_string(i));
    EXPECT_EQ(texts(1), want);
    // Y labels right-justified 1.5 tick lengths left of the frame
    auto t = opsOf(1, GrOpText);
    float ux = ZPgMapX(0) - 1.5f * (ZPgMapX(10) - ZPgMapX(0)) / 80, dx, dy;
    ZGrUnitsToDevice(ux, 0, dx, dy);
    EXPECT_NEAR(t[10].RX[0] + 3 * t[10].RX[1], dx, 0.05f);
}

TEST_F(ChartAxes, FractionalTicksPointingIn) {
    ZPgDataUnits(-0.37f, 0, 0.82f, 1);
    opLog().clear();
    ZPgAxisX("NTI");
    const std::vector<std::string> want = {"-.3", "-.2", "-.1", "0",  ".1", ".2",
                                           ".3",  ".4",  ".5",  ".6", ".7", ".8"};
    EXPECT_EQ(texts(1), want);
    auto ticks = opsOf(1, GrOpLine);
    ASSERT_EQ(ticks.size(), 12u);
    EXPECT_GT(ticks[0].RY[1], ticks[0].RY[0]);  // into the chart: upwards
}

TEST_F(ChartAxes, AxisAtZeroLabelsBelowTheChart) {
    ZPgDataUnits(0, -5, 10, 5);
    opLog().clear();
    ZPgAxisX("NT");
    float dx, yzero, ylow;
    ZGrUnitsToDevice(0, ZPgMapY(0), dx, yzero);
    float y0u = ZPgMapY(-5);
    ZGrUnitsToDevice(0, y0u - 0.38f * (y0u - IGRSTAT.UYMIN), dx, ylow);
    for (const auto& e : opsOf(1, GrOpLine)) EXPECT_NEAR(e.RY[0], yzero, 1e-3);
    for (const auto& e : opsOf(1, GrOpText)) EXPECT_NEAR(e.RY[0], ylow, 1e-3);
}

TEST_F(ChartAxes, OptionLetters) {
    ZPgDataUnits(0, 0, 10, 100);
    struct Case {
        const char* opts;
        std::size_t lines, labels;
    };
    const Case cases[] = {{" ", 11, 11}, {"NT", 11, 11}, {"nt", 11, 11}, {"N", 0, 11},
                          {"T", 11, 0},  {"I", 11, 0},   {"XZ", 0, 0}};
    for (const Case& c : cases) {
        opLog().clear();
        ZPgAxisX(c.opts);
        EXPECT_EQ(opsOf(1, GrOpLine).size(), c.lines) << c.opts;
        EXPECT_EQ(opsOf(1, GrOpText).size(), c.labels) << c.opts;
    }
    ZPgChartType(1, 1, " ", " ", "T");  // type 9 draws no axes
    opLog().clear();
    ZPgAxisX(" ");
    ZPgAxisY(" ");
    EXPECT_TRUE(opLog().empty());
}

// Labels too crowded for their ticks are put on every k-th tick at a step
// of 1, 2 or 5 times a power of ten that fits them with a character between;
// the character size is left as it was.
TEST_F(ChartAxes, CrowdedLabelsTakeAStepThatFitsAndSizeComesBack) {
    ZPgArea(0.45f, 0.1f, 0.55f, 0.9f);  // narrow chart
    ZPgDataUnits(1000, 0, 4000, 1);     // labels of four digits, 7 ticks
    ZGrCharSize(1.0f, 1.0f);
    ZGrSetScreenDriver(recordWithSize);
    opLog().clear();
    ZPgAxisX("N");
    auto t = opsOf(1, GrOpText);
    std::vector<std::string> shown;
    for (const auto& e : t) shown.push_back(e.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"2000", "4000"}));
    for (auto [w, h] : g_sizes) {
        EXPECT_FLOAT_EQ(w, 1.0f);
        EXPECT_FLOAT_EQ(h, 1.0f);
    }
    // five characters' room (four and the gap) between neighbours
    ASSERT_EQ(t.size(), 2u);
    EXPECT_GE(t[1].RX[0] - t[0].RX[0], 5.0f * t[0].RX[1] - 1e-3f);
    EXPECT_FLOAT_EQ(IGRTEXT.CHWFAC, 1.0f);
    EXPECT_FLOAT_EQ(IGRTEXT.CHHFAC, 1.0f);
    EXPECT_EQ(IGRTEXT.ITXJUS, 1);
    // two ticks only, so no step to choose: the characters are made smaller,
    // the gap kept
    ZPgDataUnits(1000, 0, 1500, 1);  // ticks 1000 .. 1500 every 100: 6 ticks
    ZPgArea(0.49f, 0.1f, 0.51f, 0.9f);
    g_sizes.clear();
    opLog().clear();
    ZPgAxisX("N");
    t = opsOf(1, GrOpText);
    ASSERT_EQ(t.size(), 2u);
    ASSERT_EQ(g_sizes.size(), 2u);
    EXPECT_EQ(t[0].text, "1000");
    EXPECT_EQ(t[1].text, "1500");
    // centres 5 characters of the size drawn apart: 4 and one between
    const float cell = IGRSTAT.AREADW * g_sizes[0].first / IGRTEXT.CHNX;
    EXPECT_LT(g_sizes[0].first, 1.0f);
    EXPECT_NEAR(ZPgMapX(1500) - ZPgMapX(1000), 5.0f * cell / IGRSTAT.UXSCAL, 1e-3f);
    EXPECT_FLOAT_EQ(IGRTEXT.CHWFAC, 1.0f);
}

TEST_F(ChartAxes, HistogramAxisByCategory) {
    ZPgDataUnits(3.2f, 0, 8.7f, 1);
    ZPgChartType(1, 50, " ", "A", "H");
    opLog().clear();
    ZPgAxisX("NT");
    auto ticks = opsOf(1, GrOpLine);
    ASSERT_EQ(ticks.size(), 10u);
    auto t = texts(1);
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(t.front(), "3.37");
    EXPECT_EQ(t.back(), "8.42");
}
