// The screen driver on a headless window: what the ops leave in the framebuffer.
#include <random>

#include "grfixture.h"

namespace {
// Calls the graphics routines, or fills the IGROPND operand block and sends one op straight to
// ZGrScreenDriver, then reads the framebuffer back. Exact counts from countNot catch stray pixels
// as well as missing ones, while at() looks at single points. Colour, mode, area and operands stay
// in force from call to call, so the order inside a test matters. Several checks rest on
// exclusive-or drawing, where a pixel drawn twice returns to what it was.
int countNot(const Framebuffer& fb, std::uint32_t c) {
    int n = 0;
    for (std::uint32_t p : fb.px) n += p != c;
    return n;
}
// Window co-ordinates of a device point.
void sendLine(int x1, int y1, int x2, int y2) {
    IGROPND.IX(1) = x1;
    IGROPND.IY(1) = y1;
    IGROPND.IX(2) = x2;
    IGROPND.IY(2) = y2;
    ZGrScreenDriver(GrOpLine);
}
}  // namespace

TEST_F(ScreenTest, OpensTheWindowAndClearsToColourZero) {
    EXPECT_EQ(fb().width, 1200);
    EXPECT_EQ(fb().height, 800);
    EXPECT_TRUE(IGRKEPT.graphicsOpen);
    ASSERT_FALSE(host.titles.empty());
    EXPECT_EQ(host.titles.back(), "ZSCREEN Graphics window");
    EXPECT_EQ(countNot(fb(), 0), 0);
    EXPECT_EQ(IDEVSEL.angleStep(1), 360);
}

TEST_F(ScreenTest, SolidLinesEndOnTheirEndPixelDottedOnesDoNot) {
    ZGrColourN(223);
    sendLine(10, 10, 20, 10);
    EXPECT_EQ(at(20, 10), 0xFFFFFFu);
    // Both ends count: x from 10 to 20 is 11 pixels.
    EXPECT_EQ(countNot(fb(), 0), 11);
    ZGrLineType(1);
    // Pixels 10, 11 and 12 are on and 13, 14 and 15 off, so the end point falls in a gap and must
    // stay dark.
    sendLine(10, 30, 15, 30);  // dot: 3 on, 3 off
    EXPECT_EQ(at(15, 30), 0u);
    EXPECT_EQ(at(12, 30), 0xFFFFFFu);
    EXPECT_EQ(at(13, 30), 0u);
}

TEST_F(ScreenTest, ClosedPolylineGetsNoExtraEndPixel) {
    ZGrColourN(223);
    // In exclusive-or mode a pixel touched twice goes dark again, which exposes a surplus end
    // pixel.
    ZGrDrawMode("E");
    // I2 is the number of points; the fourth repeats the first and so closes the path.
    IGROPND.I2 = 4;
    const float px[] = {100, 200, 150, 100}, py[] = {100, 100, 180, 100};
    for (int i = 1; i <= 4; ++i) {
        IGRPOINTS.PX(i) = px[i - 1];
        IGRPOINTS.PY(i) = py[i - 1];
    }
    ZGrScreenDriver(GrOpPolyline);
    EXPECT_EQ(at(100, 100), 0xFFFFFFu);  // set once, not inverted back
    IGROPND.I2 = 3;
    ZGrScreenDriver(GrOpPolyline);  // the open path: its end pixel is set
    EXPECT_EQ(at(150, 180), 0u);    // closed drew it once, open once more
    EXPECT_EQ(at(100, 100), 0u);
}

TEST_F(ScreenTest, MixedFillUsesTheLastTwoColours) {
    ZGrColourN(31);
    ZGrColourN(95);
    ZGrFillStyle(3);
    ZGrUserUnits(0, 0, 1200, 800);
    ZGrRectangle(100, 100, 110, 110);
    // The checker is laid on window pixels: current colour where x + row is even.
    const int row = fb().height - 1 - 104;
    EXPECT_EQ(at(104, 104), (104 + row) % 2 == 0 ? 0x00FF00u : 0xFF0000u);
    EXPECT_EQ(at(105, 104), (105 + row) % 2 == 0 ? 0x00FF00u : 0xFF0000u);
    // A two-colour display shows black and white whatever the colours.
    IPALETTE.colours = 2;
    // The colours are selected again so that they are worked out for the new display size.
    ZGrColourN(31);
    ZGrColourN(95);
    ZGrRectangle(200, 100, 210, 110);
    std::uint32_t a = at(204, 104), b = at(205, 104);
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == 0 && b == 0xFFFFFFu) || (a == 0xFFFFFFu && b == 0));
}

TEST_F(ScreenTest, ExclusiveOrSolidPolygonHasNoOutlineEllipseKeepsIt) {
    ZGrColourN(223);
    ZGrFillStyle(4);
    ZGrUserUnits(0, 0, 1200, 800);
    const float x[] = {100, 300, 200}, y[] = {100, 100, 300};
    ZGrPolygonComplex(x, y, 3, 0);
    const int copy_pixels = countNot(fb(), 0);
    // The clear comes before the switch to exclusive-or, so both counts start from an empty
    // framebuffer.
    ZGrAreaClear();
    ZGrDrawMode("E");
    ZGrPolygonComplex(x, y, 3, 0);
    const int xor_pixels = countNot(fb(), 0);
    EXPECT_LT(xor_pixels, copy_pixels);  // edges not drawn with a pen
    ZGrPolygonComplex(x, y, 3, 0);
    EXPECT_EQ(countNot(fb(), 0), 0);
    ZGrCircle(600, 400, 50);
    ZGrCircle(600, 400, 50);
    EXPECT_EQ(countNot(fb(), 0), 0);
}

TEST_F(ScreenTest, ClipRegionLimitsEllipsesAndPolygonsOnly) {
    ZGrColourN(223);
    // On the 1200 by 800 window this area spans x 300 to 600 and y 200 to 400.
    ZGrArea(0.25f, 0.25f, 0.5f, 0.5f);
    EXPECT_TRUE(zgdiState.clipOn);
    // An ellipse op reaching past the area is cut at the region.
    IGROPND.IX(1) = 300;
    IGROPND.IY(1) = 200;
    IGROPND.IX(2) = 100;
    IGROPND.IY(2) = 100;
    ZGrScreenDriver(GrOpEllipseSolid);
    EXPECT_EQ(at(250, 200), 0u);  // left of the area
    EXPECT_EQ(at(350, 250), 0xFFFFFFu);
    // A line op is drawn as sent: the core has clipped it.
    sendLine(10, 10, 100, 10);
    EXPECT_EQ(at(50, 10), 0xFFFFFFu);
    // The full area needs no region, so clipping is switched off again.
    ZGrArea(0, 0, 1, 1);
    EXPECT_FALSE(zgdiState.clipOn);
}

TEST_F(ScreenTest, UnchangedFontMakesNoFont) {
    ZGrCharSet("H");
    // Counted after the character set is chosen, so fonts made by that choice do not disturb the
    // comparison.
    int made = zgdiState.fontCreations;
    ZGrCharSize(1, 1);
    ZGrCharAngle(0);
    EXPECT_EQ(zgdiState.fontCreations, made);
    ZGrCharSize(2, 1);
    EXPECT_EQ(zgdiState.fontCreations, made + 2);
}

TEST_F(ScreenTest, PaletteOpChangesTheDrawingColourOnlyWhenCurrent) {
    ZGrColourN(31);
    ZGrPaletteRgb(95, 1, 2, 3);
    EXPECT_EQ(zgdiState.current, 0xFF0000u);
    ZGrPaletteRgb(31, 10, 20, 30);
    EXPECT_EQ(zgdiState.current, 0x0A141Eu);
    // Sent directly to the driver, the op must leave the drawing colour alone on displays of 2 and
    // 8 colours.
    for (int colours : {2, 8}) {
        IPALETTE.colours = colours;
        std::uint32_t before = zgdiState.current;
        IGROPND.I1 = 1;
        IGROPND.IX(1) = 200;
        ZGrScreenDriver(GrOpPalette);
        EXPECT_EQ(zgdiState.current, before);
    }
}

TEST_F(ScreenTest, UnknownOpCodesDrawALine) {
    ZGrColourN(223);
    IGROPND.IX(1) = 5;
    IGROPND.IY(1) = 5;
    IGROPND.IX(2) = 9;
    IGROPND.IY(2) = 5;
    ZGrScreenDriver(0);
    ZGrScreenDriver(40);
    // Drawn twice in copy mode: still the five pixels of one line.
    EXPECT_EQ(countNot(fb(), 0), 5);
}

TEST_F(ScreenTest, HardwareTextIsDrawnTransparently) {
    ZGrColourN(223);
    ZGrCharSet("H");
    ZGrUserUnits(0, 0, 1200, 800);
    ZGrCharJustify("L");
    ZGrCharOut(100, 400, "HHHH");
    EXPECT_GT(countNot(fb(), 0), 0);
    ZGrDrawMode("E");
    ZGrAreaClear();
    ZGrCharOut(100, 400, "Text");
    // Without this check the restore test below would also pass if no text were drawn at all.
    EXPECT_GT(countNot(fb(), 0), 0);
    ZGrCharOut(100, 400, "Text");
    EXPECT_EQ(countNot(fb(), 0), 0);
}

// Drawing anything twice in exclusive-or mode leaves the framebuffer as it was.
TEST_F(ScreenTest, ExclusiveOrTwiceRestoresTheFramebuffer) {
    // The fixed seed gives the same number sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(99);
    auto u = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 100000) / 100000.0f; };
    // A busy background: random copy-mode lines and fills.
    ZGrUserUnits(0, 0, 1, 1);
    for (int k = 0; k < 40; ++k) {
        ZGrColourN(int(rng() % 256));
        ZGrFillStyle(int(rng() % 5), 1 + int(rng() % 5), 1 + int(rng() % 4));
        ZGrRectangle(u(0, 1), u(0, 1), u(0, 1), u(0, 1));
        ZGrLineSegment(u(0, 1), u(0, 1), u(0, 1), u(0, 1));
    }
    // An area smaller than the window, with points running to 1.3 in user units of -1 to 1, brings
    // clipping into the test.
    ZGrArea(0.1f, 0.1f, 0.9f, 0.9f);
    ZGrUserUnits(-1, -1, 1, 1);
    ZGrDrawMode("E");
    // A copy of the pixels, not a reference, or it would change along with the drawing.
    const auto before = fb().px;
    std::string fonts[] = {"H",           "simplexr.chr", "simplexg.chr",
                           "duplexr.chr", "complexg.chr", "romanbld.chr",
                           "swiss.chr"};
    for (int round = 0; round < 25; ++round) {
        const int colour = int(rng() % 256);
        const int ltype = int(rng() % 7);
        const int n = 2 + int(rng() % 60);
        std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            x[std::size_t(i)] = u(-1.3f, 1.3f);
            y[std::size_t(i)] = u(-1.3f, 1.3f);
        }
        // Includes 0 and 21, which are outside the symbol range and draw as a plus.
        const int sym = int(rng() % 22);
        const float mx = u(-1.1f, 1.1f), my = u(-1.1f, 1.1f);
        const std::string& font = fonts[rng() % 7];
        const float ang = u(0, 360), size = u(0.5f, 3);
        std::string text;
        // Codes 32 to 126, the printable ASCII characters.
        for (int i = 0; i < 12; ++i) text.push_back(char(32 + rng() % 95));
        ZGrCharSet(font);
        ZGrCharAngle(ang);
        ZGrCharSize(size, size);
        // All random values are drawn before this loop, so both passes send the same shapes.
        // Exclusive-or does not depend on order, so each shape cancels its twin although others
        // are drawn in between.
        for (int pass = 0; pass < 2; ++pass) {
            ZGrColourN(colour);
            ZGrLineType(ltype);
            ZGrPolyline(x.data(), y.data(), n, 0);
            // The same path again, now segment by segment through the current point.
            ZGrMoveAbs(x[0], y[0]);
            for (int i = 1; i < n; ++i) ZGrLineAbs(x[std::size_t(i)], y[std::size_t(i)]);
            ZGrMarker(mx, my, sym);
            ZGrCharOut(mx, my, text);
        }
        // Stops at the first bad round, since leftover pixels would make the later rounds fail
        // too.
        ASSERT_EQ(fb().px, before) << "round " << round << " font " << font << " symbol " << sym;
    }
}
