// Operation logs of shapes, fills, markers and colours.
#include <algorithm>
#include <cmath>
#include <set>

#include "grfixture.h"

// Runs the shape, fill, marker and colour routines and checks the ops they send rather than
// pixels. opsOf picks entries from the shared log by device, 1 for the screen and 2 for the
// hardcopy, and by op code. Each entry keeps the operands, colour and mode of its moment, so
// temporary settings can be seen even after they are restored. The log grows until it is cleared,
// which is why tests empty it between steps. Plain TEST cases have no fixture and call
// resetGraphics themselves.
TEST(FillStyle, ArgumentsAndFallbacks) {
    resetGraphics();
    // The first three values go in, the e_ values must come out. A negative style keeps its number
    // but drops the border, so -2 becomes style 2 without one. Styles 7 and -3 fall back to 0 with
    // a border. Densities 0 and 9 become 2, and angles 0 and 5 become 3.
    struct Case {
        int style, dens, angle;
        int e_style, e_dens, e_angle;
        bool e_border;
    } cases[] = {
        {-1, -1, -1, 1, 2, 3, false}, {7, -1, -1, 0, 2, 3, true}, {1, 9, 0, 1, 2, 3, true},
        {-2, 5, 4, 2, 5, 4, false},   {4, 1, 1, 4, 1, 1, true},   {-3, 0, 5, 0, 2, 3, true},
    };
    for (const Case& c : cases) {
        ZGrFillStyle(c.style, c.dens, c.angle);
        EXPECT_EQ(IGRSTAT.IFSTYL, c.e_style);
        EXPECT_EQ(IGRSTAT.IFDENS, c.e_dens);
        EXPECT_EQ(IGRSTAT.IFANGL, c.e_angle);
        EXPECT_EQ(IGRSTAT.IFBORD, c.e_border);
    }
}

TEST_F(RecordingTest, RectangleOfZeroWidthIsRefused) {
    ZGrMoveAbs(0.3f, 0.4f);
    // The counter runs on, so only the difference is compared.
    int e0 = errors();
    ZGrRectangle(0.5f, 0.1f, 0.5f, 0.9f);
    EXPECT_EQ(errors() - e0, 1);
    EXPECT_EQ(lastError(), 22);
    // Refusal comes before any output. The empty log also shows that the move sent no op.
    EXPECT_TRUE(opLog().empty());
    // A refused shape leaves the current point where the move put it.
    EXPECT_FLOAT_EQ(IGRSTAT.UXCUR, 0.3f);
    EXPECT_FLOAT_EQ(IGRSTAT.UYCUR, 0.4f);
    // All three corners share x = 0.1, so the triangle has no width and gets the same error as the
    // rectangle.
    ZGrTriangle(0.1f, 0.1f, 0.1f, 0.5f, 0.1f, 0.9f);
    EXPECT_EQ(lastError(), 22);
    ZGrCircle(0.5f, 0.5f, 0.0f);
    EXPECT_EQ(lastError(), 20);
    EXPECT_TRUE(opLog().empty());
}

TEST_F(RecordingTest, HatchLinesOfDensityTwoLieAtMultiplesOfTwenty) {
    ZGrFillStyle(1, 2, 3);
    ZGrRectangle(0.1f, 0.1f, 0.6f, 0.7f);
    auto lines = opsOf(1, GrOpLine);
    // The set sorts the rows and drops repeats, so neighbouring entries can be compared below.
    std::set<int> ys;
    for (const LoggedOp& e : lines)
        if (e.IY[0] == e.IY[1] && e.IX[0] != e.IX[1]) ys.insert(e.IY[0]);
    // Border bottom and top, and the hatch lines between them.
    const int y1 = int(0.1f * IGRSTAT.DEVH), y2 = int(0.7f * IGRSTAT.DEVH);
    std::vector<int> hatch;
    for (int y : ys)
        if (y != y1 && y != y2) hatch.push_back(y);
    // Also guards front() and back() below, which need a non-empty vector.
    ASSERT_GE(hatch.size(), 20u);
    for (std::size_t i = 0; i < hatch.size(); ++i) {
        EXPECT_EQ(hatch[i] % 20, 0) << hatch[i];
        if (i) {
            EXPECT_EQ(hatch[i] - hatch[i - 1], 20);
        }
    }
    // The first hatch row is the next multiple of 20 strictly above the lower edge: from 79 it is
    // (3 + 1) * 20 = 80, from 80 it is 100. Rows are therefore tied to the device and not to the
    // shape.
    EXPECT_EQ(hatch.front(), (y1 / 20 + 1) * 20);
    EXPECT_LT(hatch.back(), y2);
    int e0;
    int spy, spx;
    float rspy, rspx, inset;
    bool alt;
    // The last six arguments are filled by the call; only the row and column spacings are checked.
    ZGrHatchSpacing(1, 2, spy, spx, rspy, rspx, inset, alt);
    e0 = spx;
    EXPECT_EQ(spy, 20);
    EXPECT_EQ(e0, 24);
}

TEST_F(RecordingTest, MarkerSymbolOutOfRangeIsAPlus) {
    // 0 and 21 lie just outside the range; 1 is the plus itself, for comparison.
    for (int sym : {0, 21, 1}) {
        opLog().clear();
        ZGrMarker(0.5f, 0.5f, sym);
        auto l = opsOf(1, GrOpLine);
        ASSERT_EQ(l.size(), 2u) << sym;
        EXPECT_EQ(l[0].IY[0], l[0].IY[1]);  // horizontal
        EXPECT_EQ(l[1].IX[0], l[1].IX[1]);  // vertical
    }
}

TEST_F(RecordingTest, MarkerJustOutsideTheAreaIsClipped) {
    ZGrArea(0.2f, 0.2f, 0.8f, 0.8f);
    ZGrUserUnits(0, 0, 1, 1);
    // Marker size in device units: an area 720 wide gives 720 * 0.375 / 75 = 3.6. Dividing by
    // UXSCAL turns it into user units.
    const float w = IGRSTAT.AREADW * 0.375f / 75;
    // Centre half a marker width left of the area: the box reaches in.
    float cx = -0.5f * w / IGRSTAT.UXSCAL;
    ZGrMarker(cx, 0.5f, 1);
    auto l = opsOf(1, GrOpLine);
    ASSERT_EQ(l.size(), 1u);  // the vertical stroke is outside, the horizontal one cut
    // The small allowance is for float rounding at the cut.
    EXPECT_GE(l[0].RX[0], IGRSTAT.CLIPX1 - 0.001f);
    EXPECT_GE(l[0].RX[1], IGRSTAT.CLIPX1 - 0.001f);
    opLog().clear();
    // Three widths outside, nothing of the symbol reaches the area and no op may be sent.
    ZGrMarker(-3.0f * w / IGRSTAT.UXSCAL, 0.5f, 6);
    EXPECT_TRUE(opLog().empty());
}

TEST_F(RecordingTest, SolidMarkersUseTheSolidOpsAndRestoreTheFillStyle) {
    // Density 3 and angle 4 differ from the fallbacks 2 and 3, so a reset to those would not pass
    // for a restore.
    ZGrFillStyle(1, 3, 4);
    const std::pair<int, int> expect[] = {{13, GrOpRectSolid},
                                          {14, GrOpEllipseSolid},
                                          {15, GrOpTriangleSolid},
                                          {20, GrOpTriangleSolid}};
    for (auto [sym, op] : expect) {
        opLog().clear();
        ZGrMarker(0.5f, 0.5f, sym);
        EXPECT_GE(opsOf(1, op).size(), 1u) << sym;
        // No outline strokes may accompany the solid op.
        EXPECT_TRUE(opsOf(1, GrOpLine).empty()) << sym;
    }
    EXPECT_EQ(IGRSTAT.IFSTYL, 1);
    EXPECT_EQ(IGRSTAT.IFDENS, 3);
    EXPECT_EQ(IGRSTAT.IFANGL, 4);
}

TEST_F(RecordingTest, PolygonWithRepeatedFirstPointFillsTheSame) {
    hardcopyOn();
    ZGrFillStyle(1, 2, 3);
    const float x[] = {0.1f, 0.6f, 0.4f, 0.1f}, y[] = {0.1f, 0.2f, 0.8f, 0.1f};
    ZGrPolygonComplex(x, y, 4, 0);
    // A copy, because the log is cleared and filled again for the second drawing.
    auto a = opLog();
    opLog().clear();
    ZGrPolygonComplex(x, y, 3, 0);
    auto b = opLog();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].op, b[i].op);
        EXPECT_EQ(a[i].IX[0], b[i].IX[0]);
        EXPECT_EQ(a[i].IY[1], b[i].IY[1]);
    }
    // The log now holds only the second drawing; the two ops are the opening and closing of one
    // fill group.
    EXPECT_EQ(opsOf(2, GrOpPolygonFill).size(), 2u);
}

TEST_F(RecordingTest, PolygonFillSendsTheScreenOpWithPointsAndBox) {
    ZGrFillStyle(4);
    const float x[] = {0.1f, 0.6f, 0.4f}, y[] = {0.1f, 0.2f, 0.8f};
    ZGrPolygonComplex(x, y, 3, 0);
    auto p = opsOf(1, GrOpPolygonSolid);
    ASSERT_EQ(p.size(), 1u);
    // I2 carries the number of points, and the operands carry the bounding box: IX[1] its left
    // edge, IY[2] its top.
    EXPECT_EQ(p[0].I2, 3);
    EXPECT_EQ(p[0].IX[1], int(0.1f * IGRSTAT.DEVW));
    EXPECT_EQ(p[0].IY[2], int(0.8f * IGRSTAT.DEVH));
    // The current point ends on the first corner.
    EXPECT_FLOAT_EQ(IGRSTAT.UXCUR, 0.1f);
}

TEST_F(RecordingTest, PolygonLineFillWhenTheScreenCannotFill) {
    // A blank takes the capability away, so the core must build the fill from lines.
    IDEVSEL.GrCapScreen(16) = ' ';
    ZGrFillStyle(4);
    const float x[] = {0.1f, 0.6f, 0.4f}, y[] = {0.1f, 0.2f, 0.8f};
    ZGrPolygonComplex(x, y, 3, 0);
    EXPECT_TRUE(opsOf(1, GrOpPolygonSolid).empty());
    auto l = opsOf(1, GrOpLine);
    // One horizontal line per pixel row of the triangle's height.
    const int rows = int(0.8f * IGRSTAT.DEVH) - int(0.1f * IGRSTAT.DEVH);
    // Two rows of leeway cover the choice made at the bottom and top edges.
    EXPECT_NEAR(double(l.size()), double(rows), 2.0);
    // A sloping line here would be an outline stroke.
    for (const LoggedOp& e : l) EXPECT_EQ(e.IY[0], e.IY[1]);
}

TEST_F(RecordingTest, AreaClearWholeDeviceOrPart) {
    ZGrColourN(31);
    opLog().clear();
    ZGrAreaClear();
    // With the area covering the whole device, one clear op is enough.
    ASSERT_EQ(opLog().size(), 1u);
    EXPECT_EQ(opLog()[0].op, GrOpClear);
    ZGrArea(0.1f, 0.1f, 0.5f, 0.5f);
    // Exclusive-or must not reach the clearing rectangle: combining pixels with a zero value would
    // change nothing.
    ZGrDrawMode("E");
    opLog().clear();
    ZGrAreaClear();
    auto r = opsOf(1, GrOpRectSolid);
    ASSERT_EQ(r.size(), 1u);
    // The rectangle goes out in colour 0 and copy mode; colour 31 and mode 3 are back in force
    // afterwards, with the colour op sent last.
    EXPECT_EQ(r[0].colour, 0);
    EXPECT_EQ(r[0].mode, 0);
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 31);
    EXPECT_EQ(IGRSTAT.IDRMOD, 3);
    EXPECT_EQ(opLog().back().op, GrOpColour);
}

TEST_F(RecordingTest, DrawModeLetters) {
    // Only the first letter counts, in either case. Unknown letters and an empty string give mode
    // 0.
    const std::pair<const char*, int> cases[] = {{"N", 0}, {"or", 1}, {"And", 2},
                                                 {"e", 3}, {"x", 0},  {"", 0}};
    for (auto [m, v] : cases) {
        ZGrDrawMode(m);
        EXPECT_EQ(IGRSTAT.IDRMOD, v) << m;
    }
    // One op per call, even for "x" followed by an empty string, where the mode does not change.
    EXPECT_EQ(opsOf(1, GrOpDrawMode).size(), 6u);
}

TEST_F(RecordingTest, EllipseOutlineOpAndSegmentsWhenTheScreenCannot) {
    ZGrFillStyle(0);
    ZGrCircle(0.5f, 0.5f, 0.1f);
    auto o = opsOf(1, GrOpEllipseOutline);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].IX[1], int(0.1f * IGRSTAT.UXSCAL));
    // Both radii come from the x scale, which keeps the circle round.
    EXPECT_EQ(o[0].IY[1], int(0.1f * IGRSTAT.UXSCAL));  // a circle on a 3:2 screen of 3:2 pixels
    IDEVSEL.GrCapScreen(4) = ' ';
    opLog().clear();
    ZGrCircle(0.5f, 0.5f, 0.1f);
    // Segments grow with the radius, in whole numbers: a radius of 120 gives 75 * 120 / 1200 = 7,
    // plus 25 makes 32. The count of lines is twice that, 64.
    const int n = 75 * int(0.1f * IGRSTAT.UXSCAL) / 1200 + 25;
    EXPECT_EQ(int(opsOf(1, GrOpLine).size()), 2 * n);
}

TEST_F(RecordingTest, PointRelSendsOneVisiblePoint) {
    hardcopyOn();
    ZGrMoveAbs(0.2f, 0.3f);
    ZGrPointRel(0.1f, 0.1f);
    EXPECT_EQ(opsOf(1, GrOpPoint).size(), 1u);
    EXPECT_EQ(opsOf(2, GrOpPoint).size(), 1u);
    // The point lies far outside, so the count stays at one, yet the current point still moves:
    // 0.3 + 5.0 = 5.3.
    ZGrPointRel(5.0f, 0.0f);
    EXPECT_EQ(opsOf(1, GrOpPoint).size(), 1u);
    EXPECT_FLOAT_EQ(IGRSTAT.UXCUR, 5.3f);
}

TEST_F(RecordingTest, PolylineSplitsIntoVisibleRuns) {
    ZGrArea(0.25f, 0.25f, 0.75f, 0.75f);
    ZGrUserUnits(0, 0, 1, 1);
    // In, out (right), in again, then a segment that crosses both sides.
    const float x[] = {0.2f, 0.5f, 1.5f, 0.6f, 0.4f, -0.5f, 1.5f};
    const float y[] = {0.2f, 0.5f, 0.5f, 0.6f, 0.4f, 0.45f, 0.45f};
    ZGrPolyline(x, y, 7, 0);
    auto p = opsOf(1, GrOpPolyline);
    // The vertex at x = 1.5 is outside, so it ends one run and the next starts at the re-entry.
    // The last segment has both ends outside but still crosses the area.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].I2, 3);  // 0.2,0.2 -> 0.5,0.5 -> exit at the right edge
    EXPECT_NEAR(p[0].px[2], IGRSTAT.CLIPX2, 1e-2);
    EXPECT_EQ(p[1].I2, 4);  // entry, 0.6, 0.4, exit at the left
    EXPECT_NEAR(p[1].px[3], IGRSTAT.CLIPX1, 1e-2);
    EXPECT_EQ(p[2].I2, 2);  // the crossing segment alone
}

// ---------------------------------------------------------------------------
// Colours

TEST_F(RecordingTest, ColourOutOfRangeIsRefused) {
    ZGrColourN(31);
    opLog().clear();
    int e0 = errors();
    ZGrColourN(256);
    ZGrColourN(-1);
    EXPECT_EQ(errors() - e0, 2);
    EXPECT_EQ(lastError(), 42);
    EXPECT_TRUE(opLog().empty());
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 31);
    // A palette entry outside 0..255 is refused too, the palette unchanged.
    int r, g, b;
    // Entry 255 is read first because it is where a clamped 256 or a wrapped -1 would land.
    ZGrPaletteRgbGet(255, r, g, b);
    ZGrPaletteRgb(256, 1, 2, 3);
    ZGrPaletteRgb(-1, 1, 2, 3);
    // Two refusals for the colours and two for the palette entries.
    EXPECT_EQ(errors() - e0, 4);
    EXPECT_TRUE(opLog().empty());
    int r2, g2, b2;
    ZGrPaletteRgbGet(255, r2, g2, b2);
    EXPECT_EQ(r, r2);
}

TEST_F(RecordingTest, DeviceColourNumbersByDisplay) {
    // With 256 colours the number passes unchanged. With 64 it keeps its proportion, 128 of 256
    // becoming 32 of 64. With 16 it follows a fixed assignment, and with 2 colour 31 becomes 1
    // while 0 stays 0.
    struct Case {
        int colours, n, dev;
    } cases[] = {{256, 31, 31}, {16, 31, 12},  {16, 47, 4},  {16, 223, 15}, {16, 239, 7},
                 {16, 255, 8},  {16, 15, 0},   {16, 0, 0},   {8, 31, 4},    {2, 31, 1},
                 {2, 0, 0},     {64, 128, 32}, {16, 159, 9}, {16, 175, 1}};
    for (const Case& c : cases) {
        IPALETTE.colours = c.colours;
        EXPECT_EQ(ZGrColourDeviceMap(c.n), c.dev) << c.colours << " " << c.n;
    }
    IPALETTE.colours = 16;
    // The device number is stored when the colour is selected, so the colour is chosen again after
    // each change of display size.
    ZGrColourN(31);
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 0), 12);
    IPALETTE.colours = 256;
    ZGrColourN(31);
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 0), 31);
    // Index 2 holds the red component; colour 31 is pure red.
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 2), 255);
}

TEST_F(RecordingTest, PaletteEntryRedefinition) {
    hardcopyOn();
    // The blue value 300 is out of range and is cut to 255 instead of being refused.
    ZGrPaletteRgb(0, 191, 191, 300);
    int r, g, b;
    ZGrPaletteRgbGet(0, r, g, b);
    EXPECT_EQ(r, 191);
    EXPECT_EQ(b, 255);
    // The 16-colour table follows the redefinition, as its entry 0 maps to palette entry 0.
    ZGrColour16Rgb(0, r, g, b);
    EXPECT_EQ(g, 191);
    auto s = opsOf(1, GrOpPalette);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].I2, 0);
    EXPECT_EQ(s[0].IX[2], 255);
    // The hardcopy device is told of the new entry as well.
    EXPECT_EQ(opsOf(2, GrOpPalette).size(), 1u);
}

TEST(Palette, DefaultLayoutAndReverse) {
    resetGraphics();
    IPALETTE.colours = 256;
    ZGrPaletteDefaults();
    struct Case {
        int n, r, g, b;
    } cases[] = {{0, 0, 0, 0},       {15, 60, 60, 60},     {31, 255, 0, 0},      {16, 195, 0, 0},
                 {63, 255, 255, 0},  {95, 0, 255, 0},      {127, 0, 255, 255},   {159, 0, 0, 255},
                 {191, 255, 0, 255}, {223, 255, 255, 255}, {239, 191, 191, 191}, {240, 64, 64, 64},
                 {175, 0, 0, 191},   {47, 191, 0, 0}};
    for (const Case& c : cases) {
        int r, g, b;
        ZGrPaletteRgbGet(c.n, r, g, b);
        EXPECT_EQ(r, c.r) << c.n;
        EXPECT_EQ(g, c.g) << c.n;
        EXPECT_EQ(b, c.b) << c.n;
    }
    EXPECT_EQ(ZGrColourNearest(255, 0, 0), 31);
    EXPECT_EQ(ZGrColourNearest(255, 2, 0), 31);
    // Red rises from 195 at entry 16 to 255 at entry 31; in even steps of 4, entry 30 has 251,
    // which is closer to 250 than 255 is.
    EXPECT_EQ(ZGrColourNearest(250, 1, 0), 30);
    EXPECT_EQ(ZGrColourNearest(0, 0, 190), 175);
    int e[16][3];
    for (int k = 0; k < 16; ++k) ZGrColour16Rgb(k, e[k][0], e[k][1], e[k][2]);
    EXPECT_EQ(e[12][0], 255);  // red
    EXPECT_EQ(e[15][2], 255);  // white
    EXPECT_EQ(e[8][0], 64);    // dark grey
    // The flag acts when the default palette is built, hence the second call.
    gZConfig.reverse = 1;
    ZGrPaletteDefaults();
    int r, g, b;
    ZGrPaletteRgbGet(223, r, g, b);
    EXPECT_EQ(r + g + b, 0);
    ZGrPaletteRgbGet(0, r, g, b);
    EXPECT_EQ(r, 255);
    // Greys are mirrored, 255 - 64 = 191, while pure red below keeps its value.
    ZGrPaletteRgbGet(240, r, g, b);
    EXPECT_EQ(r, 191);
    ZGrPaletteRgbGet(31, r, g, b);
    EXPECT_EQ(r, 255);
    // The palette and the flag are globals, so they are reset before other tests run.
    resetGraphics();
}

TEST(Palette, HlsAndHsvConversions) {
    // Hue starts at blue: 0 blue, 120 red, 240 green. Lightness and saturation are percentages,
    // and greys get hue 0 and saturation 0.
    struct Case {
        int r, g, b, hue, light, sat;
    } cases[] = {{255, 0, 0, 120, 50, 100}, {0, 0, 255, 0, 50, 100},    {0, 255, 0, 240, 50, 100},
                 {128, 128, 128, 0, 50, 0}, {255, 255, 255, 0, 100, 0}, {0, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        int h, l, s;
        ZGrRgbToHls(c.r, c.g, c.b, h, l, s);
        EXPECT_EQ(h, c.hue) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(l, c.light);
        EXPECT_EQ(s, c.sat);
    }
    float h, s, v;
    ZGrRgbToHsv(255, 0, 0, h, s, v);
    // Hue is in radians here, and red comes out as a full turn, about 6.283, not as 0.
    EXPECT_NEAR(h, 6 * 60 * 0.017453292f, 1e-5);  // red at the end of the sixth sector
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    // Black has no largest component to divide by, so saturation must be set to 0.
    ZGrRgbToHsv(0, 0, 0, h, s, v);
    EXPECT_EQ(s, 0.0f);
}

namespace {
// A hardcopy driver that asks for line fills of solid and mixed shapes.
void lineFillHardcopy(int op) {
    // A fill group opens with I1 = 1 and closes with I1 = -1. Only the opening op may raise the
    // request, with a line spacing of 10 device units.
    if ((op == GrOpRectFill || op == GrOpTriangleFill || op == GrOpEllipseFill) &&
        IGROPND.I1 == 1) {
        IGRSTAT.IFLREQ(2) = 1;
        IGRSTAT.HCFSPC = 10.0f;
    }
    logOp(2, op);
}
}  // namespace

TEST_F(RecordingTest, HardcopyDriverCanAskForLineFills) {
    ZGrSetHardcopyDispatch(lineFillHardcopy);
    IDEVSEL.IHCON = 1;
    ZGrFillStyle(4);
    ZGrRectangle(0.1f, 0.1f, 0.5f, 0.5f);
    // Screen: one solid op and no lines; hardcopy: lines 10 units apart between the two fill ops.
    EXPECT_EQ(opsOf(1).size(), 1u);
    auto h = opsOf(2);
    ASSERT_GE(h.size(), 3u);
    EXPECT_EQ(h.front().op, GrOpRectFill);
    EXPECT_EQ(h.back().op, GrOpRectFill);
    EXPECT_EQ(h.back().I1, -1);
    auto lines = opsOf(2, GrOpLine);
    const float span = 0.4f * IGRSTAT.DEVH;
    // A height of 320 units at a spacing of 10 gives about 32 lines.
    EXPECT_NEAR(double(lines.size()), double(span / 10.0f), 2.0);
    // The request holds for one shape and must be cleared, or the next shape would be line filled
    // too.
    EXPECT_EQ(IGRSTAT.IFLREQ(2), 0);
    // Hatching on paper alternates the direction of its lines.
    ZGrFillStyle(-1, 2, 3);
    opLog().clear();
    ZGrRectangle(0.1f, 0.1f, 0.5f, 0.5f);
    lines = opsOf(2, GrOpLine);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LT(lines[0].RX[0], lines[0].RX[1]);
    EXPECT_GT(lines[1].RX[0], lines[1].RX[1]);
    // Both device switches must be on again after each device has had its own line work.
    EXPECT_EQ(IDEVSEL.ISCRON, 1);
    EXPECT_EQ(IDEVSEL.IHCON, 1);
}

TEST_F(RecordingTest, MixedFillAsTwoColoursOfLinesWhenTheScreenCannot) {
    // Takes away the screen's own mixed fill.
    IDEVSEL.GrCapScreen(9) = ' ';
    ZGrColourN(31);
    ZGrColourN(95);
    ZGrFillStyle(3);
    ZGrRectangle(0.1f, 0.1f, 0.5f, 0.5f);
    auto lines = opsOf(1, GrOpLine);
    ASSERT_GT(lines.size(), 10u);
    std::set<int> green_rows, red_rows;
    // Colour 95 was chosen last and is the current one; lines in the other colour are counted as
    // red.
    for (const LoggedOp& e : lines) (e.colour == 95 ? green_rows : red_rows).insert(e.IY[0]);
    EXPECT_FALSE(green_rows.empty());
    EXPECT_FALSE(red_rows.empty());
    for (int y : green_rows) EXPECT_EQ(red_rows.count(y), 0u);  // interleaved rows
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 95);                        // current colour restored
}

TEST_F(RecordingTest, TriangleAndEllipseHatchStaysInsideTheShape) {
    // No border, so each line in the triangle's log is a hatch line.
    ZGrFillStyle(-1, 3, 3);
    ZGrTriangle(0.1f, 0.1f, 0.9f, 0.1f, 0.5f, 0.9f);
    // Horizontal hatch of the triangle: each line between its two sides.
    auto tri = opsOf(1, GrOpLine);
    ASSERT_GT(tri.size(), 10u);
    for (const LoggedOp& e : tri) {
        float y = e.RY[0] / IGRSTAT.CLIPDH;     // user units
        // The base at y = 0.1 is 0.4 wide on each side and the tip is at 0.9. At y = 0.5 the
        // half-width is 0.4 * 0.4 / 0.8 = 0.2, so the line runs from 0.3 to 0.7.
        float half = 0.4f * (0.9f - y) / 0.8f;  // half-width at y
        EXPECT_NEAR(e.RX[0] / IGRSTAT.CLIPDW, 0.5f - half, 2e-3);
        EXPECT_NEAR(e.RX[1] / IGRSTAT.CLIPDW, 0.5f + half, 2e-3);
    }
    opLog().clear();
    ZGrCircle(0.5f, 0.5f, 0.2f);
    const float cx = 0.5f * IGRSTAT.CLIPDW, cy = 0.5f * IGRSTAT.CLIPDH, r = 0.2f * IGRSTAT.UXSCAL;
    int inside_circle = 0;
    for (const LoggedOp& e : opsOf(1, GrOpLine)) {
        if (e.IY[0] != e.IY[1]) continue;
        // Hatch lines of the circle end on it (to a pixel).
        float dy = float(e.IY[0]) - cy;
        // Keeps lines centred on the circle, and the limit on dy keeps the root below from going
        // negative.
        if (std::fabs(float(e.IX[0]) + float(e.IX[1]) - 2 * cx) < 3 && std::fabs(dy) < r) {
            // Half the chord at that height: radius 240 and distance 144 give 192.
            float hw = std::sqrt(r * r - dy * dy);
            EXPECT_NEAR(float(e.IX[1] - e.IX[0]) / 2, hw, 2.0f);
            ++inside_circle;
        }
    }
    // The loop skips lines that do not fit, so this makes sure that some were really checked.
    EXPECT_GT(inside_circle, 5);
}

TEST_F(RecordingTest, PolygonWithTooManyCrossingsStopsItsLineWork) {
    // A comb of 60 teeth: 120 crossings on a scanline through the teeth.
    std::vector<float> x, y;
    for (int k = 0; k < 60; ++k) {
        // Each tooth is 0.01 wide at a pitch of 0.015, so neighbours do not touch. The last one
        // ends at 0.945, before the corner at 0.95.
        float x0 = 0.05f + 0.015f * float(k);
        x.insert(x.end(), {x0, x0 + 0.005f, x0 + 0.01f});
        y.insert(y.end(), {0.2f, 0.8f, 0.2f});
    }
    x.push_back(0.95f);
    y.push_back(0.1f);
    x.push_back(0.05f);
    y.push_back(0.1f);
    ZGrFillStyle(-1, 2, 3);
    int e0 = errors();
    hardcopyOn();
    ZGrPolygonComplex(x.data(), y.data(), int(x.size()), 0);
    EXPECT_EQ(lastError(), 49);
    // Both devices are on, so more than one report is accepted.
    EXPECT_GE(errors() - e0, 1);
    // The fill group is still closed on the hardcopy device, switches restored.
    auto h = opsOf(2, GrOpPolygonFill);
    ASSERT_EQ(h.size(), 2u);
    // The closing op must be sent even though the line work was broken off.
    EXPECT_EQ(h[1].I1, -1);
    EXPECT_EQ(IDEVSEL.ISCRON, 1);
    EXPECT_EQ(IDEVSEL.IHCON, 1);
}

TEST_F(RecordingTest, FrameOnTheAreaEdgeKeepsAllFourSides) {
    ZGrArea(0.05f, 0.1f, 0.7f, 0.9f);  // origin at 59.99, 79.99: not whole pixels
    ZGrUserUnits(-10, 0, 10, 1);
    ZGrFillStyle(0);
    // The rectangle matches the user window, so its sides lie exactly on the clip edges, where a
    // rounding error could push one outside and lose it.
    ZGrRectangle(-10, 0, 10, 1);
    auto l = opsOf(1, GrOpLine);
    ASSERT_EQ(l.size(), 4u);
    std::set<int> xs, ys;
    for (const LoggedOp& e : l) {
        if (e.IX[0] == e.IX[1]) xs.insert(e.IX[0]);
        if (e.IY[0] == e.IY[1]) ys.insert(e.IY[0]);
    }
    // Each side must fall on the whole-pixel clip limits; the sets also show that no two parallel
    // sides share a position.
    EXPECT_EQ(xs, (std::set<int>{IGRSTAT.ICLPX1, IGRSTAT.ICLPX2}));
    EXPECT_EQ(ys, (std::set<int>{IGRSTAT.ICLPY1, IGRSTAT.ICLPY2}));
}
