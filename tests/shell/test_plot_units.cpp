// Plot units: the scales of SCLDAT, the axis titles, the tick choices of the
// frame, the calibration mode's inverted axis, zoom limits, the header unit
// conversions and the information panel against numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plotfix.h"
#include "shellkit/newbox.h"
#include "blocks/pltlay.h"
#include "shellkit/scldat.h"
#include "blocks/shellblk.h"
#include "shellkit/shoinf.h"
#include "shellkit/zoom.h"

namespace {
// Fixture for tests that read and write the shared blocks SWITCH, PLTLAY and PLTFNT. The tests
// leave CALMODE, XSCALE, HCFRAME or YSTEP changed behind them, so the blocks are reset before each
// one and no test depends on the order they run in.
class PlotUnits : public ::testing::Test {
protected:
    void SetUp() override {
        resetSwitch();
        resetPltlay();
        resetPltfnt();
        // The margins must follow resetPltlay, or the reset would overwrite them. XTMARG goes
        // straight into the expected bottom of the axis box, 0.0525 + XTMARG.
        PLTLAY.XTMARG = 0.04f;
        PLTLAY.YTMARG = 0.03f;
    }
};

// A header with baseline, area, zero-velocity channel and step.
Arr1<real, 10> header(real base, real area, real v0 = 256.5f, real step = 0.05f) {
    Arr1<real, 10> h;
    // All ten slots are zeroed before four are set, because the information panel test writes the
    // full header out as text.
    for (int i = 1; i <= 10; ++i) h(i) = 0.0f;
    h(3) = base;
    h(4) = area;
    h(6) = v0;
    h(7) = step;
    return h;
}
}  // namespace

// Runs each type and Y scale with both X scales. With base 2e6 and area 5e5, y = -0.01 becomes
// (-0.01 * 5e5 + 2e6) / 1e6 = 1.995 as counts and -0.01 * 5e5 / 2e6 * 100 = -0.25 as percent. The
// error s takes the same factor without the baseline offset: 0.002 gives 0.001 or 0.05.
TEST_F(PlotUnits, ScaleOfEveryDataType) {
    const int n = 4;
    Arr1<real, 4> x, y, s;
    Arr1<bool, 4> m;
    const real xv[] = {-3.0f, -1.0f, 1.0f, 3.0f}, yv[] = {0.0f, -0.01f, -0.02f, 0.005f},
               sv[] = {0.001f, 0.002f, 0.003f, 0.004f};
    for (int i = 1; i <= n; ++i) {
        x(i) = xv[i - 1];
        y(i) = yv[i - 1];
        s(i) = sv[i - 1];
        // One masked point among four, so that a mask filled with a constant would fail the
        // comparison.
        m(i) = i != 2;
    }
    const auto h = header(2.0e6f, 5.0e5f);
    const double base = 2.0e6, area = 5.0e5;
    enum Want { Counts, Percent, Raw };
    // The rows include both ends of the ranges (199, 4000, 4999) and a negative type, which scales
    // like type 0. For 60, 201 to 203 and the 4000s the Y scale has no effect and the values pass
    // through unchanged.
    struct Case {
        int type, yscale;
        Want want;
    } cases[] = {{0, 1, Counts},  {1, 1, Counts},  {101, 1, Counts}, {199, 1, Counts},
                 {-5, 1, Counts}, {0, 2, Percent}, {0, 3, Percent},  {107, 2, Percent},
                 {60, 1, Raw},    {60, 2, Raw},    {201, 1, Raw},    {202, 2, Raw},
                 {203, 3, Raw},   {4000, 1, Raw},  {4999, 2, Raw}};
    for (const auto& c : cases) {
        for (int xscale : {1, 2}) {
            Arr1<real, 4> xp, yp, sp;
            Arr1<bool, 4> mp;
            ASSERT_TRUE(scaleData(c.type, n, x, y, s, m, h, xscale, c.yscale, xp, yp, sp, mp))
                << c.type;
            for (int i = 1; i <= n; ++i) {
                double wy = 0, ws = 0;
                switch (c.want) {
                    case Counts:
                        wy = (double(y(i)) * area + base) / 1e6;
                        ws = double(s(i)) * area / 1e6;
                        break;
                    case Percent:
                        wy = double(y(i)) * area / base * 100.0;
                        ws = double(s(i)) * area / base * 100.0;
                        break;
                    case Raw:
                        wy = y(i);
                        ws = s(i);
                        break;
                }
                // The relative part allows for float rounding; the absolute 1e-9 is needed where
                // the expected value is zero, as for y = 0 in percent.
                EXPECT_NEAR(yp(i), wy, 1e-6 * std::fabs(wy) + 1e-9) << c.type << " " << i;
                EXPECT_NEAR(sp(i), ws, 1e-6 * std::fabs(ws) + 1e-9) << c.type << " " << i;
                // X scale 1 replaces x by the channel number, 2 copies it. The inputs -3, -1, 1, 3
                // differ from 1 to 4 at each point, so the two cannot be confused.
                EXPECT_EQ(xp(i), xscale == 1 ? real(i) : x(i));
                EXPECT_EQ(mp(i), m(i));
            }
        }
    }
}

// The types tried lie just outside the known ranges (200, 204, 3999, 5000) or far beyond them. The
// refusal must come before the first write to yp or sp.
TEST_F(PlotUnits, UnknownDataTypeLeavesTheYArraysAlone) {
    Arr1<real, 3> x, y, s, xp, yp, sp;
    Arr1<bool, 3> m, mp;
    for (int i = 1; i <= 3; ++i) {
        x(i) = y(i) = s(i) = 1.0f;
        m(i) = true;
    }
    const auto h = header(1.0f, 1.0f);
    for (int type : {200, 204, 3999, 5000, 100000}) {
        // A marker that no scaling of the input 1.0 with base and area 1 would give, set again for
        // each type so that an earlier pass cannot hide a write.
        for (int i = 1; i <= 3; ++i) yp(i) = sp(i) = -7.0f;
        EXPECT_FALSE(scaleData(type, 3, x, y, s, m, h, 1, 1, xp, yp, sp, mp)) << type;
        // knownDataType has to agree with the result of scaleData, so that a caller may ask first.
        EXPECT_FALSE(knownDataType(type));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(yp(i), -7.0f);
            EXPECT_EQ(sp(i), -7.0f);
        }
    }
}

// An empty title does not mean failure: a known type with a scale number that has no title, such
// as 105 with X scale 3, returns true and a blank. An unknown type returns false and blanks both.
TEST_F(PlotUnits, AxisTitles) {
    struct Case {
        int type, xs, ys;
        const char *xt, *yt;
        bool ok;
    } cases[] = {
        {0, 1, 1, "Channel #", "Counts [Millions]", true},
        {0, 2, 2, "Source Velocity [mm/s]", "Absorption [%]", true},
        {105, 3, 3, "", "Velocity error [mm/s]", true},
        {60, 2, 4, "Source Velocity [mm/s]", "", true},
        {201, 2, 1, "Shift [mm/s]", "Probability [per mm/s]", true},
        {202, 2, 1, "dEq [mm/s]", "Probability [per mm/s]", true},
        {203, 1, 2, "Channel #", "Probability [per mm/s]", true},
        {4500, 2, 1, "Energy [keV]", "Counts", true},
        {4000, 2, 2, "Energy [keV]", "Count Rate [1/s]", true},
        {4000, 2, 3, "Energy [keV]", "", true},
        {200, 1, 1, "", "", false},
        {5000, 2, 1, "", "", false},
    };
    for (const auto& c : cases) {
        Arr1<int4, 10> ih;
        for (int i = 1; i <= 10; ++i) ih(i) = 0;
        // plotTitles takes the data type from slot 10 of the integer header.
        ih(10) = c.type;
        // Old text in both fields shows that a missing title is cleared rather than left standing.
        FText<72> xt = "old", yt = "old";
        EXPECT_EQ(plotTitles(c.xs, c.ys, ih, xt, yt), c.ok) << c.type;
        EXPECT_EQ(xt, c.xt) << c.type;
        EXPECT_EQ(yt, c.yt) << c.type;
    }
}

TEST_F(PlotUnits, NiceNumbersAndTicks) {
    // GOODNM gives 1, 2, 5 or 10 times a power of ten. With round set the changes are at 1.5, 3
    // and 7: 146.3 is 1.463 * 100 and gives 100, 0.07 is 7 * 0.01 and gives 0.1. Without it the
    // value goes up to the next step, 1.01 to 2 and 5.01 to 10. Zero, negative and non-finite
    // input gives 1.
    struct G {
        real x;
        bool round;
        real want;
    } goods[] = {{146.3f, true, 100.0f}, {1.714f, true, 2.0f},  {0.2857f, true, 0.2f},
                 {1.49f, true, 1.0f},    {1.5f, true, 2.0f},    {2.99f, true, 2.0f},
                 {3.0f, true, 5.0f},     {6.9f, true, 5.0f},    {7.0f, true, 10.0f},
                 {0.07f, true, 0.1f},    {1.0f, false, 1.0f},   {1.01f, false, 2.0f},
                 {2.5f, false, 5.0f},    {5.01f, false, 10.0f}, {3.2e-5f, true, 5e-5f},
                 {0.0f, true, 1.0f},     {-3.0f, true, 1.0f}};
    for (const auto& g : goods)
        EXPECT_NEAR(GOODNM(g.x, g.round), g.want, 1e-6f * g.want) << g.x << " " << g.round;
    EXPECT_EQ(GOODNM(std::nanf(""), true), 1.0f);
    EXPECT_EQ(GOODNM(INFINITY, true), 1.0f);

    // Ticks are multiples of the step inside the axis: 1 to 1024 with step 100 has 100 to 1000,
    // ten ticks. A zero range is opened by 1 on both sides and keeps a single tick at the value.
    // Border 0.1 adds a tenth of the range at both ends, so 0 to 10 becomes -1 to 11 with ticks 0
    // to 10.
    struct D {
        real lo, hi, border;
        int n;
        real olo, ohi, first, step;
        int nout;
    } axes[] = {
        {1.0f, 1024.0f, 0.0f, 8, 1.0f, 1024.0f, 100.0f, 100.0f, 10},  // channels
        {-6.0f, 6.0f, 0.0f, 8, -6.0f, 6.0f, -6.0f, 2.0f, 7},          // 12 mm/s
        {3.0f, 3.0f, 0.0f, 8, 2.0f, 4.0f, 3.0f, 0.2f, 1},             // zero range
        {0.0f, 10.0f, 0.1f, 5, -1.0f, 11.0f, 0.0f, 2.0f, 6},          // widened
        {-0.05f, 1.0f, 0.0f, 5, -0.05f, 1.0f, 0.0f, 0.2f, 6},
    };
    for (const auto& a : axes) {
        real olo, ohi, first, step;
        // n is both input and output: the wanted number of ticks goes in and the number found
        // comes back, hence the copy from the const row.
        int n = a.n;
        DEFAXS(a.lo, a.hi, a.border, olo, ohi, n, first, step);
        EXPECT_NEAR(olo, a.olo, 1e-5f) << a.lo << ".." << a.hi;
        EXPECT_NEAR(ohi, a.ohi, 1e-5f) << a.lo << ".." << a.hi;
        EXPECT_NEAR(first, a.first, 1e-5f) << a.lo << ".." << a.hi;
        EXPECT_NEAR(step, a.step, 1e-6f) << a.lo << ".." << a.hi;
        EXPECT_EQ(n, a.nout) << a.lo << ".." << a.hi;
    }
    // Nothing finite to show: a default axis, a sane tick count.
    for (auto [lo, hi] :
         {std::pair{std::nanf(""), 1.0f}, std::pair{0.0f, INFINITY}, std::pair{-3e38f, 3e38f}}) {
        // The third pair is finite, but its span of 6e38 overflows a float, so it has to fall back
        // to the axis 0 to 1 like NaN and infinity.
        real olo, ohi, first, step;
        int n = 8;
        DEFAXS(lo, hi, 0.0f, olo, ohi, n, first, step);
        EXPECT_EQ(olo, 0.0f);
        EXPECT_EQ(ohi, 1.0f);
        EXPECT_TRUE(std::isfinite(first) && std::isfinite(step) && step > 0.0f);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, kMaxTicks);
    }
}

// Tick numbers are the tick values rounded to the decimals of the step, not
// the float's residue (".9949999"), so that they stay short and clear of the
// axis title.
TEST_F(PlotUnits, TickLabelsAreRoundedToTheStep) {
    // The step sets the number of decimals, then trailing zeros and the zero before the point are
    // dropped: 0.99 with step 0.005 gives ".99", not "0.990". A tiny negative value rounds to "0"
    // without a sign.
    struct L {
        real x, step;
        const char* want;
    } labels[] = {
        {0.995f, 0.005f, ".995"}, {0.99f, 0.005f, ".99"},   {1.0f, 0.005f, "1"},
        {0.3f, 0.1f, ".3"},       {-0.25f, 0.05f, "-.25"},  {-7.5f, 0.5f, "-7.5"},
        {-8.0f, 2.0f, "-8"},      {0.0f, 0.005f, "0"},      {-1e-9f, 0.005f, "0"},
        {97.5f, 0.5f, "97.5"},    {1200.0f, 200.0f, "1200"}, {123456.0f, 2e4f, "123456"},
        {2.5e-5f, 5e-6f, ".000025"},
        // Too long for 8 places, or nothing sensible to round to: the short
        // number text.
        {1.5e9f, 5e8f, "1.5e9"},  {0.25f, 0.0f, ".25"},    {std::nanf(""), 1.0f, "NaN"},
    };
    for (const L& l : labels) EXPECT_EQ(tickLabel(l.x, l.step), l.want) << l.x << " step " << l.step;

    // Every Y label of frames whose ticks are not whole in binary: the label
    // reads back as the exact multiple of the step and has no more decimals
    // than the step.
    struct R {
        real lo, hi;
    } ranges[] = {{0.97f, 1.0f}, {0.985f, 1.001f}, {-0.3f, 0.7f}, {-12.1f, 0.35f}, {99.1f, 100.03f}};
    for (const R& r : ranges) {
        // This call also stores PLTLAY.YSTEP, which the lines below read, so it has to come first.
        const FrameTicks t = frameGeometry(-6.0f, r.lo, 6.0f, r.hi, 0.0f, 0.106f, 0.83f, 0.96667f, 0);
        // For a step of 0.005 the logarithm is -2.3, its floor -3, giving 3 decimals. The 1e-4
        // covers steps such as 0.01f, which lies slightly below 0.01 and would otherwise count as
        // 3 decimals instead of 2.
        const int decimals = std::max(0, -int(std::floor(std::log10(double(PLTLAY.YSTEP)) + 1e-4)));
        // Rounding to those decimals turns the float step into the nearest double of the decimal
        // value, so that k * step can be compared to 1e-9 of a step.
        const double scale = std::pow(10.0, decimals), step = std::round(double(PLTLAY.YSTEP) * scale) / scale;
        // Without at least two ticks the loop would prove next to nothing.
        ASSERT_GT(t.ny, 1);
        for (int i = 1; i <= t.ny; ++i) {
            const std::string text = tickLabel(yTickLabel(t, i), PLTLAY.YSTEP);
            SCOPED_TRACE(text);
            const std::size_t point = text.find('.');
            EXPECT_LE(point == std::string::npos ? 0 : int(text.size() - point - 1), decimals);
            const double v = std::stod(text), k = std::round(v / step);
            EXPECT_NEAR(v, k * step, step * 1e-9);
            // Being a multiple of the step is not enough; the label must also belong to this tick
            // and not to a neighbour.
            EXPECT_NEAR(v, double(yTickLabel(t, i)), step * 1e-3);
        }
    }
}

// AXFRAC, AXUNITS and AXAREA hold the axis box as left, bottom, right, top: in fractions of the
// frame, in axis units and in the plot area. The three have to describe the same box with and
// without the hard copy margin and the title margin.
TEST_F(PlotUnits, FrameGeometryMapsTheAxisBoxOntoTheRanges) {
    for (bool hc : {false, true}) {
        for (real xt : {0.04f, 0.0f}) {
            PLTFNT.HCFRAME = hc;
            PLTLAY.XTMARG = xt;
            const FrameTicks t =
                frameGeometry(-6.0f, -2.0f, 6.0f, 0.5f, 0.0f, 0.106f, 0.83f, 0.96667f, 0);
            const auto& p = PLTLAY;
            // HCFRAME reserves 0.11 at the right, which moves the right edge of the box from
            // 0.9875 to 0.8775.
            EXPECT_FLOAT_EQ(p.RIGHTM, hc ? 0.11f : 0.0f);
            EXPECT_FLOAT_EQ(p.AXFRAC(2), 0.0525f + xt);
            EXPECT_FLOAT_EQ(p.AXFRAC(3), 1.0f - p.RIGHTM - 0.0125f);
            // The user units put the axis box exactly on the axis ranges.
            const real fx = (t.uxmax - t.uxmin), fy = (t.uymax - t.uymin);
            EXPECT_NEAR(t.uxmin + p.AXFRAC(1) * fx, p.AXUNITS(1), 1e-4f);
            EXPECT_NEAR(t.uxmin + p.AXFRAC(3) * fx, p.AXUNITS(3), 1e-4f);
            EXPECT_NEAR(t.uymin + p.AXFRAC(2) * fy, p.AXUNITS(2), 1e-4f);
            EXPECT_NEAR(t.uymin + p.AXFRAC(4) * fy, p.AXUNITS(4), 1e-4f);
            // The area passed in runs from 0 to 0.83 in x and from 0.106 to 0.96667 in y. The x
            // origin is zero, so a plain product is enough there, while y needs the offset.
            EXPECT_NEAR(p.AXAREA(1), 0.83f * p.AXFRAC(1), 1e-6f);
            EXPECT_NEAR(p.AXAREA(4), 0.106f + (0.96667f - 0.106f) * p.AXFRAC(4), 1e-6f);
            EXPECT_FLOAT_EQ(p.XSTEP, 2.0f);
            EXPECT_EQ(t.nx, 7);
        }
    }
}

TEST_F(PlotUnits, OffsetRowsRaiseTheTopOfTheYAxis) {
    const FrameTicks t0 = frameGeometry(0.0f, -4.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
    // Saved before the second frame, which overwrites both values in PLTLAY.
    const real top0 = PLTLAY.AXUNITS(4), step = PLTLAY.YSTEP;
    const FrameTicks t3 = frameGeometry(0.0f, -4.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 3);
    EXPECT_FLOAT_EQ(PLTLAY.AXUNITS(4), top0 + 3.0f * step);
    EXPECT_EQ(t3.ny, t0.ny + 3);
}

// The range -0.5 to 2 is plotted as -2 to 0.5, with the sign turned. yTickValue gives the plotted
// position and yTickLabel the number written there, so the lowest tick lies at -2 and reads 2.
TEST_F(PlotUnits, CalibrationModeTurnsTheYAxisOver) {
    SWITCH.CALMODE = true;
    const FrameTicks t = frameGeometry(0.0f, -0.5f, 1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
    EXPECT_FLOAT_EQ(PLTLAY.AXUNITS(2), -2.0f);
    EXPECT_FLOAT_EQ(PLTLAY.AXUNITS(4), 0.5f);
    // Step 0.5 from -2 to 0.5 makes six ticks. The checks on the last tick rest on this count.
    ASSERT_EQ(t.ny, 6);
    EXPECT_FLOAT_EQ(yTickValue(t, 1), -2.0f);
    EXPECT_FLOAT_EQ(yTickLabel(t, 1), 2.0f);
    EXPECT_FLOAT_EQ(yTickLabel(t, t.ny), -0.5f);
    SWITCH.CALMODE = false;
    const FrameTicks u = frameGeometry(0.0f, -0.5f, 1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
    EXPECT_FLOAT_EQ(yTickLabel(u, 1), -0.5f);
    EXPECT_FLOAT_EQ(yTickLabel(u, u.ny), 2.0f);
}

TEST_F(PlotUnits, RoundingResidueOfZeroIsWrittenAsZero) {
    // Find a first tick and step whose float sum misses zero by a residue.
    int found = 0;
    for (int k = 1; k <= 9 && !found; ++k) {
        for (real step : {0.1f, 0.3f, 0.7f, 0.03f, 0.07f}) {
            FrameTicks t;
            // The factor is one float step above 1, which pushes the first tick slightly off the
            // multiple, so that adding k steps may miss zero.
            t.yfirst = -real(k) * step * 1.0000001f;
            t.ny = 2 * k + 1;
            PLTLAY.YSTEP = step;
            const real raw = t.yfirst + real(k) * step;
            // A sum that is exactly zero would pass without any clean-up and is not counted.
            if (raw == 0.0f) continue;
            // A residue counts as zero when it is below a thousandth of |yfirst| + |ny * step|.
            // For k = 1 and step 0.1 that limit is about (0.1 + 0.3) / 1000 = 0.0004.
            if (std::fabs(raw) >= (std::fabs(t.yfirst) + std::fabs(real(t.ny) * step)) / 1000.0f)
                continue;
            // Ticks count from 1, so k steps after the first is tick k + 1. The next one is a
            // whole step away and must keep its value.
            EXPECT_EQ(yTickValue(t, k + 1), 0.0f);
            EXPECT_NE(yTickValue(t, k + 2), 0.0f);
            ++found;
        }
    }
    // Fails if no combination left a residue, as the test would then have checked nothing.
    EXPECT_GT(found, 0);
}

// MOLNGT counts the characters drawn: "~" with the character after it is a font change and takes
// no room, nor do trailing blanks, so "~2a~1[mm/s]" is 1 + 6 = 7. NOBLNK moves the text to the
// left and drops what follows the next blank; its flag is 1 for a blank field, otherwise 0.
TEST_F(PlotUnits, LabelsAndFontChanges) {
    EXPECT_EQ(MOLNGT("~2a~1[mm/s]"), 7);
    EXPECT_EQ(MOLNGT("~2a~1 [mm/s]"), 8);
    EXPECT_EQ(MOLNGT("Channel #   "), 9);
    EXPECT_EQ(MOLNGT("      "), 0);
    EXPECT_EQ(MOLNGT("ab~"), 2);
    FText<8> t = "   1.25";
    // Neither valid result is -1, so the check shows that the flag was set.
    int ib = -1;
    NOBLNK(t, ib);
    EXPECT_EQ(ib, 0);
    EXPECT_EQ(t.view(), "1.25    ");
    FText<8> b;
    NOBLNK(b, ib);
    EXPECT_EQ(ib, 1);
    EXPECT_EQ(b.view(), "        ");
    FText<12> two = " -3.5  7 ";
    NOBLNK(two, ib);
    EXPECT_EQ(two.view(), "-3.5        ");
}

// The box is a corner and a signed size, sorted into minimum and maximum: 150 with -50 gives 100
// to 150. X is cut to the axis, 600 to 512, but Y is not. In calibration mode Y changes sign and
// the ends swap, 0.2 to 0.5 becoming -0.5 to -0.2.
TEST_F(PlotUnits, ZoomLimitsFromABoxInEitherDirection) {
    struct Case {
        real x1, y1, dx, dy;
        bool cal;
        real xmin, xmax, ymin, ymax;
    } cases[] = {
        {100.0f, 0.2f, 50.0f, 0.3f, false, 100.0f, 150.0f, 0.2f, 0.5f},
        {150.0f, 0.5f, -50.0f, -0.3f, false, 100.0f, 150.0f, 0.2f, 0.5f},
        {500.0f, 0.5f, 100.0f, 9.0f, false, 500.0f, 512.0f, 0.5f, 9.5f},  // beyond the last channel
        {-10.0f, -1.0f, 20.0f, 0.5f, false, 1.0f, 10.0f, -1.0f, -0.5f},
        {100.0f, 0.2f, 50.0f, 0.3f, true, 100.0f, 150.0f, -0.5f, -0.2f},
    };
    for (const auto& c : cases) {
        SWITCH.CALMODE = c.cal;
        // Set again for each case, so that each call has to clear it itself.
        SWITCH.NOTZOOMED = true;
        setZoomLimits(c.x1, c.y1, c.dx, c.dy, 1.0f, 512.0f);
        EXPECT_FLOAT_EQ(PLTLAY.ZOOMXMIN, c.xmin);
        EXPECT_FLOAT_EQ(PLTLAY.ZOOMXMAX, c.xmax);
        EXPECT_FLOAT_EQ(PLTLAY.ZOOMYMIN, c.ymin);
        EXPECT_FLOAT_EQ(PLTLAY.ZOOMYMAX, c.ymax);
        EXPECT_FALSE(SWITCH.NOTZOOMED);
    }
    // A velocity axis that runs backwards is cut the same way.
    SWITCH.CALMODE = false;
    // The axis runs from 6 to -6. The box from -8 to -4 is cut at -6, which needs the axis ends in
    // sorted order.
    setZoomLimits(-8.0f, 0.0f, 4.0f, 1.0f, 6.0f, -6.0f);
    EXPECT_FLOAT_EQ(PLTLAY.ZOOMXMIN, -6.0f);
    EXPECT_FLOAT_EQ(PLTLAY.ZOOMXMAX, -4.0f);
}

// YTOYS gives -area * y * 100 / base, positive for absorption: y = -0.2 with base 1e6 and area 2e4
// gives 0.4 percent. YSTOY must undo it.
TEST_F(PlotUnits, HeaderUnitConversions) {
    struct H {
        real base, area;
    } hs[] = {{1.0e6f, 2.0e4f}, {3.3e5f, 7.1e3f}, {1.0f, 1.0f}, {52311.0f, 913.5f}};
    for (const auto& hh : hs) {
        const auto h = header(hh.base, hh.area);
        for (real y : {-0.2f, -0.0137f, 0.0f, 0.004f, 1.0f, -3.7e-5f}) {
            const real back = YSTOY(YTOYS(y, h), h);
            // The tolerance is purely relative, so y = 0 has to come back as exactly zero.
            EXPECT_NEAR(back, y, 4e-7f * std::fabs(y)) << hh.base << " " << y;
            EXPECT_NEAR(YTOYS(y, h), -double(hh.area) * y * 100.0 / hh.base,
                        1e-6 * std::fabs(double(hh.area) * y * 100.0 / hh.base) + 1e-12);
        }
    }
    // With a zero baseline or a zero area one of the conversions would divide by zero; what
    // remains then is the change of sign.
    const auto zb = header(0.0f, 5.0f), za = header(5.0f, 0.0f);
    EXPECT_EQ(YTOYS(0.25f, zb), -0.25f);
    EXPECT_EQ(YSTOY(0.25f, za), -0.25f);
    const auto h = header(1.0f, 1.0f, 256.5f, 0.05f);
    // On the channel axis XSTOX gives the velocity, (276.5 - 256.5) * 0.05 = 1. With X scale 2 the
    // value is returned as it is.
    SWITCH.XSCALE = 1;
    EXPECT_FLOAT_EQ(XSTOX(276.5f, h), 1.0f);
    SWITCH.XSCALE = 2;
    EXPECT_FLOAT_EQ(XSTOX(276.5f, h), 276.5f);
}

// All the spectra go to one Python run as text, four lines each: length, data, mask and header.
// The rows come back in the same order and are matched by index.
TEST_F(PlotUnits, InformationPanelAgainstNumpy) {
    struct Spec {
        int n;
        real base, area;
        int maskEvery;  // 0 none masked, -1 all masked, k: every k-th masked
        bool dip;
    } specs[] = {{512, 1.2e6f, 3.0e4f, 0, true}, {1024, 5.0e5f, 1.0e4f, 7, true},
                 {256, 2.0e3f, 40.0f, -1, true}, {15, 1.0e5f, 500.0f, 3, false},
                 {5, 1.0e5f, 500.0f, 0, true},   {1, 10.0f, 1.0f, 0, true},
                 {64, 0.0f, 12.0f, 0, true}};
    // A fixed seed repeats the same spectra from run to run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 0.002f);
    // Nine significant digits are enough for a float to read back exactly, so both sides work on
    // the same numbers.
    std::ostringstream in;
    in << std::setprecision(9);
    std::vector<InfoValues> mine;
    for (const auto& s : specs) {
        Arr1<real, 1024> y;
        Arr1<bool, 1024> m;
        for (int i = 1; i <= s.n; ++i) {
            // The dip lies at 0.37 of the length, channel 189.44 of 512, away from the middle,
            // where a wrong centroid could pass unnoticed. It is 0.08 deep and falls to half at
            // three channels from its centre.
            const real d = real(i) - 0.37f * real(s.n);
            y(i) = 0.5f + noise(rng) - (s.dip ? 0.08f / (1.0f + d * d / 9.0f) : 0.0f);
            // True means the channel is used: with 7, channels 7, 14 and so on are left out.
            m(i) = s.maskEvery == 0 ? true : s.maskEvery < 0 ? false : (i % s.maskEvery) != 0;
        }
        const auto h = header(s.base, s.area);
        mine.push_back(infoValues(s.n, FView1<const real>(y.data(), s.n), h,
                                  FView1<const bool>(m.data(), s.n)));
        in << s.n << "\n";
        for (int i = 1; i <= s.n; ++i) in << y(i) << " ";
        in << "\n";
        for (int i = 1; i <= s.n; ++i) in << (m(i) ? 1 : 0) << " ";
        in << "\n";
        for (int i = 1; i <= 10; ++i) in << h(i) << " ";
        in << "\n";
    }
    const auto ref = plotfix::runPython("ref_infopanel.py", in.str());
    // Stops here if rows are missing, since the loop indexes both lists by the same number.
    ASSERT_EQ(ref.size(), mine.size());
    for (std::size_t k = 0; k < ref.size(); ++k) {
        const auto& r = ref[k];
        const auto& v = mine[k];
        // The absolute 1e-6 allows a reference value of zero. A NaN on either side makes the
        // comparison false and fails the check.
        auto close = [](double got, double want, double rel) {
            return std::fabs(got - want) <= rel * std::fabs(want) + 1e-6;
        };
        // Area and centroid get ten times the tolerance of the other two values.
        EXPECT_TRUE(close(v.area, r[0], 2e-5)) << k << ": " << v.area << " vs " << r[0];
        EXPECT_TRUE(close(v.cent, r[1], 2e-5)) << k << ": " << v.cent << " vs " << r[1];
        EXPECT_TRUE(close(v.bl20, r[2], 2e-6)) << k << ": " << v.bl20 << " vs " << r[2];
        EXPECT_TRUE(close(v.effect, r[3], 2e-6)) << k << ": " << v.effect << " vs " << r[3];
    }
    // Checked for exact zero, because the comparison above would also accept a residue up to 1e-6.
    EXPECT_EQ(mine[2].area, 0.0f);  // all masked
    EXPECT_EQ(mine[2].cent, 0.0f);
    EXPECT_EQ(mine[6].effect, 0.0f);  // zero baseline
}
