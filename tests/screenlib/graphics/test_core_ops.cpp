// Operation logs of the graphics core: device channel, area and units, clipping.
#include <cmath>
#include <limits>

#include "grfixture.h"

// The screen and the hardcopy device each log a single line op. The same device coordinates are
// held twice, as reals in RX and RY and truncated toward zero in IX and IY, so 12.9 must give 12
// and not 13.
TEST_F(RecordingTest, OneLineGoesOnceToEachDeviceWithTruncatedIntegers) {
    hardcopyOn();
    ZGrUserUnits(0, 0, 7, 3);
    ZGrMoveAbs(0.3f, 0.7f);
    ZGrLineAbs(6.1f, 2.9f);
    auto s = opsOf(1, GrOpLine), h = opsOf(2, GrOpLine);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(h.size(), 1u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s[0].IX[i], int(s[0].RX[i]));
        EXPECT_EQ(s[0].IY[i], int(s[0].RY[i]));
        EXPECT_FLOAT_EQ(h[0].RX[i], s[0].RX[i]);
    }
    // User x 0.3 on a range of 0 to 7 lies 0.3/7 of the way across the clip rectangle. No CLIPX1
    // is added, so the check relies on the clip rectangle starting at device x 0.
    EXPECT_NEAR(s[0].RX[0], 0.3f / 7 * IGRSTAT.CLIPDW, 1e-3);
    EXPECT_FLOAT_EQ(IGRSTAT.UXCUR, 6.1f);
}

// The screen takes a solid fill as one op, while the hardcopy driver gets a pair that brackets it,
// I1 = 1 to open and -1 to close.
TEST_F(RecordingTest, SolidRectangleFillOpToScreenAndBracketedFillOpToHardcopy) {
    hardcopyOn();
    ZGrFillStyle(4);
    ZGrRectangle(0.1f, 0.1f, 0.5f, 0.5f);
    auto s = opsOf(1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, GrOpRectSolid);
    auto h = opsOf(2, GrOpRectFill);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].I1, 1);
    EXPECT_EQ(h[1].I1, -1);
    // Counted without an op filter, so anything sent besides the two brackets, an outline for
    // instance, would fail here.
    EXPECT_EQ(opsOf(2).size(), 2u);
}

// A colour call moves the previous colour to the second slot, so setting 31 twice makes both equal
// and a mix of them is plain solid. The later 95 leaves the pair 95 and 31, which needs the real
// mixed fill op.
TEST_F(RecordingTest, MixedFillWithEqualColoursSendsTheSolidOp) {
    ZGrColourN(31);
    ZGrColourN(31);
    ZGrFillStyle(3);
    ZGrRectangle(0.1f, 0.1f, 0.5f, 0.5f);
    ASSERT_EQ(opsOf(1, GrOpRectSolid).size(), 1u);
    opLog().clear();
    ZGrColourN(95);
    ZGrRectangle(0.1f, 0.1f, 0.5f, 0.5f);
    EXPECT_EQ(opsOf(1, GrOpRectFill).size(), 1u);
}

TEST_F(RecordingTest, ScreenSwitchedOffReceivesNothing) {
    hardcopyOn();
    IDEVSEL.ISCRON = 0;
    ZGrLineSegment(0, 0, 1, 1);
    ZGrFillStyle(2);
    ZGrRectangle(0.2f, 0.2f, 0.4f, 0.6f);
    ZGrCharSize(2.0f, 1.0f);
    EXPECT_TRUE(opsOf(1).empty());
    EXPECT_FALSE(opsOf(2).empty());
    // Character cells are those of the device grid.
    EXPECT_NEAR(IGRTEXT.CHCOLS, IGRSTAT.DEVW * 75 / (IGRSTAT.AREADW * 2.0f), 1e-3);
}

// -999 is planted in I2 as a mark. With no driver dispatched the call must leave it alone, which
// is how a caller can tell that nobody answered; the recording driver answers 2.
TEST_F(RecordingTest, QueryWithoutHardcopyDriverLeavesMinus999) {
    IGROPND.I2 = -999;
    GHCDRV(GrOpInit);
    EXPECT_EQ(IGROPND.I2, -999);
    ZGrSetHardcopyDispatch(recordHardcopy);
    IGROPND.I2 = -999;
    GHCDRV(GrOpInit);
    EXPECT_EQ(IGROPND.I2, 2);
}

// The upper edges stop 0.01 short of the device size so that truncation lands on the last pixel:
// 1199.99 gives 1199, where 1200 would be one column past the grid.
TEST_F(RecordingTest, FullAreaClipsToTheDeviceGrid) {
    ZGrArea(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPX1, 0.0f);
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPX2, 1200.0f - 0.01f);
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPY2, 800.0f - 0.01f);
    EXPECT_EQ(IGRSTAT.ICLPX2, 1199);
    EXPECT_EQ(IGRSTAT.ICLPY2, 799);
}

// Each axis is checked by itself. Equal x limits report error 44 and reset x to 0..1, while the
// valid y limits 0.2 and 0.8 are kept.
TEST_F(RecordingTest, InvalidAreaAxisFallsBackAlone) {
    int e0 = errors();
    ZGrArea(0.2f, 0.2f, 0.2f, 0.8f);
    EXPECT_EQ(errors() - e0, 1);
    EXPECT_EQ(lastError(), 44);
    EXPECT_FLOAT_EQ(IGRSTAT.AREAX1, 0.0f);
    EXPECT_FLOAT_EQ(IGRSTAT.AREAX2, 1.0f);
    EXPECT_FLOAT_EQ(IGRSTAT.AREAY1, 0.2f);
    EXPECT_FLOAT_EQ(IGRSTAT.AREAY2, 0.8f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ZGrArea(nan, 0.1f, 0.5f, nan);
    // Still counted from e0: one error from the first call and one for each of the two axes
    // holding a NaN.
    EXPECT_EQ(errors() - e0, 3);
    EXPECT_FLOAT_EQ(IGRSTAT.AREAX2, 1.0f);
    EXPECT_FLOAT_EQ(IGRSTAT.AREAY1, 0.0f);
}

TEST_F(RecordingTest, InvalidUserRangesFallBackToUnitRange) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The bad ranges are equal ends, NaN, infinity, reversed ends, a width that overflows and one
    // too small to invert. From -3e38 to 3e38 is 6e38, past the largest float, and the reciprocal
    // of 1e-42 overflows as well. Each would spoil the scale if it were accepted.
    struct Case {
        float x1, y1, x2, y2;
        bool xbad, ybad;
    } cases[] = {
        {5, 0, 5, 1, true, false},          {0, 3, 1, 3, false, true},
        {nan, 0, 1, 1, true, false},        {0, -inf, 1, 1, false, true},
        {-3e38f, 0, 3e38f, 1, true, false}, {0, 0, 1e-42f, 1, true, false},
        {2, 1, 1, 2, true, false},          {-1, -2, 4, 8, false, false},
    };
    for (const Case& c : cases) {
        int e0 = errors();
        ZGrUserUnits(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(errors() - e0, int(c.xbad) + int(c.ybad)) << c.x1 << " " << c.x2;
        if (c.xbad) {
            EXPECT_EQ(IGRSTAT.UXMIN, 0.0f);
            EXPECT_EQ(IGRSTAT.UXMAX, 1.0f);
        }
        if (c.ybad) {
            EXPECT_EQ(IGRSTAT.UYMAX, 1.0f);
        }
        EXPECT_TRUE(std::isfinite(IGRSTAT.UXSCAL) && IGRSTAT.UXSCAL > 0);
        EXPECT_TRUE(std::isfinite(IGRSTAT.UYSCAL) && IGRSTAT.UYSCAL > 0);
    }
    // On x from -1 to 4, 1.5 is (1.5 + 1) / 5 = 0.5 of the width. Converting the device point back
    // must return the units it came from.
    ZGrUserUnits(-1, -2, 4, 8);
    float dx, dy, x, y;
    ZGrUnitsToDevice(1.5f, 3.0f, dx, dy);
    EXPECT_NEAR(dx, 0.5f * IGRSTAT.CLIPDW, 1e-3);
    ZGrDeviceToUnits(dx, dy, x, y);
    EXPECT_NEAR(x, 1.5f, 1e-5);
    EXPECT_NEAR(y, 3.0f, 1e-5);
}

TEST(GraphicsInit, MissingProbedFontsLeaveNoErrorBehind) {
    resetGraphics();
    ZGrSetScreenDriver(recordScreen);
    gZConfig.chardir = "/nonexistent/";
    // A value left by an earlier error. Probing for fonts that do not exist must neither report
    // anything nor disturb it, so 7 is read back at the end.
    gZError.last = 7;
    ZGrInit("G");
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(IGRTEXT.ICHAVL(i), 0) << i;
    EXPECT_TRUE(reportedErrors().empty());
    EXPECT_EQ(ZLibErrorQuery(1), 7);
    resetGraphics();
}

TEST(GraphicsInit, EndWithoutInitOnlyRecordsTheMode) {
    resetGraphics();
    ZGrSetScreenDriver(recordScreen);
    ASSERT_EQ(gZGeo.kind, 1);  // the library's start: text mode 0
    ZGrEnd();
    EXPECT_TRUE(opLog().empty());
    EXPECT_EQ(IGRKEPT.savedMode, 0);
    EXPECT_EQ(gZGeo.kind, 1);
    EXPECT_EQ(gZGeo.cur_mode, 0);
    EXPECT_EQ(IDEVSEL.ISCRON, 0);
    resetGraphics();
}

// With the hardcopy letter alone the screen driver is never called, not even for the clear, and
// the device grid is 756 by 540 instead of one taken from a screen mode.
TEST(GraphicsInit, HardcopyOnlyLettersSendNothingToTheScreen) {
    resetGraphics();
    ZGrSetScreenDriver(recordScreen);
    ZGrInit("h");
    ZGrLineSegment(0, 0, 1, 1);
    ZGrAreaClear();
    ZGrCharOut(0.5f, 0.5f, "text");
    EXPECT_TRUE(opsOf(1).empty());
    EXPECT_EQ(IGRSTAT.IDEVW, 756);
    EXPECT_EQ(IGRSTAT.IDEVH, 540);
    resetGraphics();
}

TEST(GraphicsInit, InitStartsInGraphicsAndEndReturnsToText) {
    resetGraphics();
    ZGrSetScreenDriver(recordScreen);
    describeGraphicsMode();
    ZGrInit("G");
    EXPECT_EQ(IDEVSEL.ISCRON, 1);
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 223);
    EXPECT_EQ(IGRSTAT.IGRCOL(1, 1), 0);
    EXPECT_EQ(IGRSTAT.IDEVW, 1200);
    EXPECT_EQ(opsOf(1, GrOpBegin).size(), 1u);
    EXPECT_EQ(opsOf(1, GrOpClear).size(), 1u);
    // The six probed fonts are found in the data directory.
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(IGRTEXT.ICHAVL(i), 1) << i;
    EXPECT_EQ(IGRTEXT.ICHSET, 0);
    EXPECT_TRUE(reportedErrors().empty());
    opLog().clear();
    ZGrEnd();
    EXPECT_EQ(opsOf(1, GrOpEnd).size(), 1u);
    EXPECT_EQ(IDEVSEL.ISCRON, 0);
    EXPECT_EQ(gZGeo.kind, 1);
    resetGraphics();
}

// Code 0 saves the colours and line type and code 1 brings them back. Code 4 opens the clip
// rectangle to the whole device, and code 3 returns it to the area.
TEST_F(RecordingTest, StateSaveKeepsColoursLineTypeAndArea) {
    ZGrColourN(31);
    ZGrColourN(95);
    ZGrLineType(2);
    ZGrStateSave(0);
    ZGrColourN(159);
    ZGrLineType(0);
    ZGrStateSave(1);
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 95);
    EXPECT_EQ(IGRSTAT.IGRCOL(1, 1), 31);
    EXPECT_EQ(IGRSTAT.ILTYPE, 2);
    ZGrArea(0.1f, 0.2f, 0.6f, 0.7f);
    ZGrStateSave(4);
    // The full DEVW, without the 0.01 that ZGrArea takes off when the area reaches the edge.
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPX2, IGRSTAT.DEVW);
    ZGrStateSave(3);
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPX1, 0.1f * IGRSTAT.DEVW);
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPY2, 0.7f * IGRSTAT.DEVH);
}

// ---------------------------------------------------------------------------
// Clipping

TEST_F(RecordingTest, ClipCases) {
    ZGrClipSet(100, 100, 500, 300);
    // The diagonal case has slope 400/600. At x = 100 it is only at y = 66.7, below the rectangle,
    // so it enters through the bottom at y = 100, x = 150, and leaves through the top at y = 300,
    // x = 450. The expected ends also fix the direction: a line drawn from top to bottom stays so.
    struct Case {
        float x1, y1, x2, y2;
        bool visible;
        float ex1, ey1, ex2, ey2;
    } cases[] = {
        {150, 150, 450, 250, true, 150, 150, 450, 250},                // inside: unchanged
        {10, 10, 50, 90, false, 0, 0, 0, 0},                           // wholly outside
        {50.5f, 0, 50.5f, 400, false, 0, 0, 0, 0},                     // vertical, x outside
        {200.5f, 400, 200.5f, 50, true, 200.5f, 300, 200.5f, 100},     // top to bottom
        {0, 200.5f, 600, 200.5f, true, 100, 200.5f, 500, 200.5f},      // horizontal across
        {0, 0, 600, 400, true, 150, 100, 450, 300},                    // diagonal across
        {99.999f, 150, 300, 150.2f, true, 99.999f, 150, 300, 150.2f},  // 0.001 outside
    };
    for (const Case& c : cases) {
        float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        bool v = false;
        ZGrClipLine(x1, y1, x2, y2, v);
        ASSERT_EQ(v, c.visible) << c.x1 << "," << c.y1;
        // The ends are compared only for a visible line; nothing is asked of them otherwise.
        if (!v) continue;
        EXPECT_NEAR(x1, c.ex1, 1e-3);
        EXPECT_NEAR(y1, c.ey1, 1e-3);
        EXPECT_NEAR(x2, c.ex2, 1e-3);
        EXPECT_NEAR(y2, c.ey2, 1e-3);
    }
    // The visibility rectangle reaches from 99.999 to 300.001 here, so the first point is just
    // within it and the next two miss it by about 0.001 on one axis.
    EXPECT_TRUE(ZGrPointVisible(99.999f, 300.0009f));
    EXPECT_FALSE(ZGrPointVisible(99.998f, 200));
    EXPECT_FALSE(ZGrPointVisible(200, 300.002f));
    opLog().clear();
    ZGrLineDevice(10, 10, 50, 90);
    EXPECT_TRUE(opsOf(1).empty());
    ZGrClipSet(-5, -5, 5000, 5000);
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPX1, 0.0f);
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPX2, IGRSTAT.DEVW);
    EXPECT_FLOAT_EQ(IGRSTAT.CLIPY2, IGRSTAT.DEVH);
    // A horizontal line has no single x at a given y, nor a vertical one a single y at a given x,
    // so both functions return this fixed value instead of dividing by zero. A float holds it
    // exactly, hence the exact comparison.
    EXPECT_EQ(ZGrXAtY(1, 5, 9, 5, 5), 2147480064.0f);
    EXPECT_EQ(ZGrYAtX(3, 1, 3, 9, 3), 2147480064.0f);
    // At y = 5, a quarter of the way to 20, x is a quarter of 10. Swapping the ends must not
    // change the answer.
    EXPECT_FLOAT_EQ(ZGrXAtY(0, 0, 10, 20, 5), 2.5f);
    EXPECT_FLOAT_EQ(ZGrXAtY(10, 20, 0, 0, 5), 2.5f);
}

namespace {
// Liang-Barsky, in double: the part of the segment inside the rectangle.
bool liangBarsky(double xmin, double ymin, double xmax, double ymax, double& x1, double& y1,
                 double& x2, double& y2) {
    double dx = x2 - x1, dy = y2 - y1, t0 = 0, t1 = 1;
    // The point at parameter t is inside an edge when t * p <= q, with the edges in the order
    // left, right, bottom, top.
    double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // The segment runs parallel to this edge, so it is either outside for its whole length
            // or not limited by it at all.
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        // A negative p means the segment is entering across this edge and can only raise t0; a
        // positive one means it is leaving and can only lower t1. From x = 0 to 600 with xmin =
        // 100, r = -100 / -600, so t0 becomes 1/6 and x starts at 100. Once t0 would pass t1
        // nothing is left inside.
        if (p[i] < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
    }
    // Both ends are worked out before any argument is overwritten, since each needs the original
    // x1 and y1. When the function returns false the arguments are unchanged.
    double ax = x1 + t0 * dx, ay = y1 + t0 * dy, bx = x1 + t1 * dx, by = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    return true;
}
}  // namespace

TEST_F(RecordingTest, ClipperAgreesWithLiangBarskyOnRandomSegments) {
    const float cx1 = 137.25f, cy1 = 93.5f, cx2 = 1010.75f, cy2 = 611.125f;
    ZGrClipSet(cx1, cy1, cx2, cy2);
    // A fixed seed repeats the same segments on every run with the same C library, so the n
    // printed by a failure can be found again.
    std::srand(12345);
    auto rnd = [](double lo, double hi) {
        return lo + (hi - lo) * (std::rand() / (RAND_MAX + 1.0));
    };
    int compared = 0, skipped = 0;
    for (int n = 0; n < 100000; ++n) {
        // The ranges reach past the clip rectangle on all four sides, giving segments inside,
        // across and wholly outside it.
        float x1 = float(rnd(-300, 1500)), y1 = float(rnd(-300, 1100));
        float x2 = float(rnd(-300, 1500)), y2 = float(rnd(-300, 1100));
        // A quarter of the segments are exactly vertical or horizontal.
        if (n % 8 == 1) x2 = x1;
        if (n % 8 == 2) y2 = y1;
        double a = x1, b = y1, c = x2, d = y2;
        // The reference uses the visibility rectangle (clip widened by 0.001).
        bool ref = liangBarsky(cx1 - 0.001, cy1 - 0.001, cx2 + 0.001, cy2 + 0.001, a, b, c, d);
        float p = x1, q = y1, r = x2, s = y2;
        bool vis = false;
        ZGrClipLine(p, q, r, s, vis);
        // Segments that only graze a corner or edge (inside part shorter than
        // 0.01) may go either way in single precision.
        double len = ref ? std::hypot(c - a, d - b) : 0;
        // Only a short inside part is excused. Where the reference finds none at all, the clipper
        // must still report the segment as invisible.
        if (ref && len < 0.01) {
            ++skipped;
            continue;
        }
        // Nearly vertical (or horizontal) segments within one unit are
        // clipped as vertical (horizontal) lines: x (y) is kept.
        bool nearly_vertical = int(x1) == int(x2) && x1 != x2;
        // Same unit means the same truncated coordinate, as with 200.2 and 200.9. Exactly vertical
        // or horizontal segments do not count as nearly so and are still compared.
        bool nearly_horizontal = int(y1) == int(y2) && y1 != y2 && !nearly_vertical;
        if (nearly_vertical || nearly_horizontal) {
            ++skipped;
            continue;
        }
        ASSERT_EQ(vis, ref) << n << ": " << x1 << "," << y1 << " " << x2 << "," << y2;
        if (!ref) {
            ++compared;
            continue;
        }
        // The same piece, in the same direction, to a tenth of a pixel along
        // the line: the clipper computes the crossings from slope and
        // intercept in 32 bits, so the error in y grows with the slope.
        const double m = x1 == x2 ? 0.0 : std::fabs((double(y2) - y1) / (double(x2) - x1));
        // A slope of 1 allows 0.2 on both axes; a slope of 9 allows 1.0 in y but about 0.11 in x.
        // Vertical and horizontal segments have m = 0 and get 0.1 on each.
        const double tx = 0.1 * (1 + (m > 0 ? 1 / m : 0)), ty = 0.1 * (1 + m);
        EXPECT_NEAR(p, a, tx) << n;
        EXPECT_NEAR(q, b, ty) << n;
        EXPECT_NEAR(r, c, tx) << n;
        EXPECT_NEAR(s, d, ty) << n;
        ++compared;
    }
    // Every pass adds to exactly one of the counters, so they sum to 100000. The limits keep the
    // exemptions above from quietly swallowing the comparison.
    EXPECT_GT(compared, 99000);
    EXPECT_LT(skipped, 1000);
}
