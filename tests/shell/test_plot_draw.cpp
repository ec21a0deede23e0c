// Spectrum plots on a headless window: frames, data, exclusive-or curves
// drawn and erased in every order, unknown data types, zoom by keys, the fit
// display, and pictures written for looking at.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <random>

#include "fitting/report.h"
#include "plotscreen.h"
#include "screenlib/text/zscreen.h"
#include "screenlib/text/zstate.h"
#include "shellkit/datplt.h"
#include "shellkit/newbox.h"
#include "shellkit/repplt.h"
#include "shellkit/shodat.h"
#include "shellkit/shoinf.h"
#include "shellkit/zoom.h"

using plotscreen::messages;
using plotscreen::PlotScreen;

namespace {
// Draws curve `kind` of fit slot 1 at level `lev` into the current frame.
void drawModel(int kind, int lev) {
    FittabBlock& f = FITTAB;
    const int n = f.TIHDR(1, 1);
    static Arr1<real, 1024> r;
    FView1<const real> y;
    if (kind == 1) {
        y = FView1<const real>(&MODSPC.THEO(1, 1, 0, lev), n);
    } else if (kind == 2) {
        for (int i = 1; i <= n; ++i) r(i) = f.TDATA(i, 1) - MODSPC.THEO(i, 1, 0, lev);
        y = FView1<const real>(r.data(), n);
    } else {
        y = FView1<const real>(&MODSPC.THEO(1, 1, -kind, lev), n);
    }
    SHODAT(false, n, FView1<const real>(f.TVEL.col(1), n), y, FView1<const real>(f.TSIG.col(1), n),
           FView1<const int4>(f.TIHDR.col(1), 10), FView1<const real>(f.TRHDR.col(1), 10),
           FView1<const bool>(f.TMASK.col(1), n), 1.0f, true, kind, f.TNAME(1).view(),
           FView1<const FText<72>>(f.TCOMM.col(1), 6), false);
}

void eraseKind(int kind) {
    PltlayBlock& p = PLTLAY;
    if (kind == 1 && p.THDRAWN) {
        THRERA();
        p.THDRAWN = false;
    } else if (kind == 2 && p.RSDRAWN) {
        RESERA();
        p.RSDRAWN = false;
    } else if (kind < 0 && p.OTDRAWN(-kind)) {
        SUBERA(-kind);
        p.OTDRAWN(-kind) = false;
    }
    ZGrDrawMode("N");
}
}  // namespace

class PlotDraw : public PlotScreen {
protected:
    void SetUp() override {
        PlotScreen::SetUp();
        plotscreen::fillEntry(1, 512);
        SPCLST.ICUR = 1;
        plotscreen::fillFit(1, 1, 3);
    }
};

TEST_F(PlotDraw, DataFrameDrawsInsideThePlotBox) {
    ASSERT_EQ(IGRTEXT.ICHSET, 1);  // the stroke font is there
    const auto blank = pixels();
    SHOACT(false);
    EXPECT_GT(differing(blank), 2000);
    EXPECT_TRUE(messages().empty());
    // Axis units hold the data: velocities -8..8, absorption in percent.
    EXPECT_LE(PLTLAY.AXUNITS(1), SPCLST.VEL(1, 1));
    EXPECT_GE(PLTLAY.AXUNITS(3), SPCLST.VEL(512, 1));
    EXPECT_LT(PLTLAY.AXUNITS(2), -10.0f);
    EXPECT_GT(PLTLAY.AXUNITS(4), 0.0f);
    // Nothing outside the plot box changed (the right part holds the list panel).
    const Framebuffer& f = fb();
    const int xr = int(0.83f * float(f.width)) + 2;
    int outside = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = xr; x < f.width; ++x)
            outside += f.px[std::size_t(y) * std::size_t(f.width) + std::size_t(x)] !=
                       blank[std::size_t(y) * std::size_t(f.width) + std::size_t(x)];
    EXPECT_EQ(outside, 0);
}

TEST_F(PlotDraw, GraphicsOffDrawsNothing) {
    SWITCH.GRAPHICS = false;
    const auto blank = pixels();
    SHOACT(false);
    REPPLT(false);
    SIMPLT(0, false);
    EXPECT_EQ(differing(blank), 0);
    EXPECT_TRUE(messages().empty());  // not even "Calculating..."
}

TEST_F(PlotDraw, UnknownDataTypeDrawsNothing) {
    SHOACT(false);
    const auto before = pixels();
    const PltlayBlock saved = PLTLAY;
    for (int type : {200, 300, 5000}) {
        SPCLST.IHDR(10, 1) = type;
        SHOACT(false);
        EXPECT_EQ(differing(before), 0) << type;
        EXPECT_EQ(PLTLAY.AXUNITS(1), saved.AXUNITS(1));
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back(), "E:Invalid Data Type in subroutine SCLDAT.");
    }
}

TEST_F(PlotDraw, NonFiniteValuesAndZeroBaselineKeepADefaultRange) {
    // A zero baseline makes every absorption value non-finite.
    SPCLST.RHDR(3, 1) = 0.0f;
    SHOACT(false);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(std::isfinite(PLTLAY.AXUNITS(i)));
    EXPECT_FLOAT_EQ(PLTLAY.AXUNITS(2), 0.0f);
    EXPECT_FLOAT_EQ(PLTLAY.AXUNITS(4), 1.0f);
    // A few NaN and infinite values are left out of the range and the drawing.
    plotscreen::fillEntry(1, 512);
    SPCLST.Y(7, 1) = std::nanf("");
    SPCLST.Y(8, 1) = INFINITY;
    SPCLST.SIG(9, 1) = INFINITY;
    SPCLST.VEL(10, 1) = -INFINITY;
    SWITCH.LINES = SWITCH.SYMBOLS = SWITCH.POINTS = true;
    SHOACT(false);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(std::isfinite(PLTLAY.AXUNITS(i)));
    EXPECT_LT(PLTLAY.AXUNITS(2), -10.0f);
    EXPECT_GT(PLTLAY.AXUNITS(4), -1.0f);
    EXPECT_LT(PLTLAY.AXUNITS(4), 5.0f);
}

TEST_F(PlotDraw, CurvesDrawnAndErasedInEveryOrderLeaveNoPixel) {
    SHOACT(false);
    const auto frame = pixels();
    std::array<int, 5> kinds = {1, 2, -1, -2, -3};
    std::array<int, 5> order = {0, 1, 2, 3, 4};
    int perms = 0;
    do {
        // Draw in this order (the theory twice: the second replaces the first),
        // erase in the order turned round by one.
        for (int j : order) drawModel(kinds[std::size_t(j)], 0);
        drawModel(1, 2);
        ASSERT_GT(differing(frame), 500);
        for (int j = 0; j < 5; ++j) eraseKind(kinds[std::size_t(order[std::size_t((j + 1) % 5)])]);
        ASSERT_EQ(differing(frame), 0) << "permutation " << perms;
        ++perms;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(perms, 120);
}

TEST_F(PlotDraw, ErasingRepeatsTheColourAndPointsTheCurveWasDrawnWith) {
    SHOACT(false);
    const auto frame = pixels();
    // Offset curve drawn before Flash starts, erased while it runs.
    drawModel(-1, 0);
    SWITCH.FLASHON = true;
    eraseKind(-1);
    EXPECT_EQ(differing(frame), 0);
    SWITCH.FLASHON = false;
    // Offset curves of different lengths and X values.
    drawModel(-2, 0);
    {
        FittabBlock& f = FITTAB;
        const int n = 300;
        SHODAT(false, n, FView1<const real>(&f.TVEL(100, 1), n),
               FView1<const real>(&MODSPC.THEO(100, 1, 3, 0), n),
               FView1<const real>(&f.TSIG(100, 1), n), FView1<const int4>(f.TIHDR.col(1), 10),
               FView1<const real>(f.TRHDR.col(1), 10), FView1<const bool>(&f.TMASK(100, 1), n),
               1.0f, true, -3, f.TNAME(1).view(), FView1<const FText<72>>(f.TCOMM.col(1), 6),
               false);
    }
    eraseKind(-2);
    eraseKind(-3);
    EXPECT_EQ(differing(frame), 0);
    // Calibration mode switched between drawing and erasing.
    drawModel(1, 0);
    SWITCH.CALMODE = true;
    eraseKind(1);
    SWITCH.CALMODE = false;
    EXPECT_EQ(differing(frame), 0);
}

TEST_F(PlotDraw, ANewFrameForgetsTheKeptCurves) {
    SHOACT(false);
    drawModel(1, 0);
    drawModel(-1, 0);
    EXPECT_TRUE(PLTLAY.THDRAWN);
    SHOACT(false);
    const auto frame = pixels();
    EXPECT_FALSE(PLTLAY.THDRAWN);
    EXPECT_FALSE(PLTLAY.OTDRAWN(1));
    drawModel(1, 0);  // erases nothing of the old frame
    eraseKind(1);
    EXPECT_EQ(differing(frame), 0);
}

TEST_F(PlotDraw, FitDisplayReplacesItsCurvesInPlace) {
    SWITCH.FITRUN = true;
    REPPLT(false);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "M:Calculating...");
    // The frame leaves the ten rightmost text columns free and rows for three
    // subspectra above the data.
    EXPECT_NEAR(PLTLAY.PLTAREA(3), 1.0f - 10.0f / 80.0f, 1e-6f);
    const auto frame = pixels();
    SIMPLT(0, false);
    const auto once = pixels();
    EXPECT_GT(differing(frame), 1000);
    SIMPLT(0, false);
    EXPECT_EQ(differing(once), 0);
    SIMPLT(2, false);
    SIMPLT(0, false);
    EXPECT_EQ(differing(once), 0);
    // Only the theory with the residual and subspectra switched off.
    eraseKind(1);
    eraseKind(2);
    for (int k = 1; k <= 3; ++k) eraseKind(-k);
    EXPECT_EQ(differing(frame), 0);
    SWITCH.DIFFSPEC = SWITCH.PLOTSUBS = false;
    SIMPLT(0, false);
    EXPECT_TRUE(PLTLAY.THDRAWN);
    EXPECT_FALSE(PLTLAY.RSDRAWN);
    EXPECT_FALSE(PLTLAY.OTDRAWN(1));
}

TEST_F(PlotDraw, ZoomByKeys) {
    SWITCH.XSCALE = 1;  // channels
    PLTLAY.XBORDER = 0.05f;
    SHOACT(false);
    ZGrLocatorDevice("K");
    // Anchor at the first data point, then to the right edge of the area and
    // 40 steps down, confirmed with Enter.
    host.pressKey(VK::Return, 13);
    host.pressKey(VK::Right, 0, kModCtrl);
    for (int i = 0; i < 40; ++i) host.pressKey(VK::Down);
    host.pressKey(VK::Return, 13);
    SWITCH.NOTZOOMED = true;
    ZOOM();
    EXPECT_FALSE(SWITCH.NOTZOOMED);
    const real ypu = (PLTLAY.AXUNITS(4) - PLTLAY.AXUNITS(2)) /
                     ((PLTLAY.AXAREA(4) - PLTLAY.AXAREA(2)) * real(fb().height));
    const real yp1 = SPCLST.Y(1, 1) * SPCLST.RHDR(4, 1) / SPCLST.RHDR(3, 1) * 100.0f;
    EXPECT_NEAR(PLTLAY.ZOOMXMIN, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(PLTLAY.ZOOMXMAX, 512.0f);  // cut at the last channel
    EXPECT_NEAR(PLTLAY.ZOOMYMAX, yp1, 2.0f * ypu);
    EXPECT_NEAR(PLTLAY.ZOOMYMIN, yp1 - 40.0f * ypu, 3.0f * ypu);
    // The next frame shows the zoomed limits.
    SHOACT(false);
    EXPECT_LE(PLTLAY.AXUNITS(2), PLTLAY.ZOOMYMIN);
    EXPECT_GE(PLTLAY.AXUNITS(4), PLTLAY.ZOOMYMAX);
    // Esc keeps the zoom state.
    const PltlayBlock before = PLTLAY;
    host.pressKey(VK::Return, 13);
    host.pressKey(VK::Left);
    host.pressKey(VK::Escape, 27);
    ZOOM();
    EXPECT_EQ(PLTLAY.ZOOMXMIN, before.ZOOMXMIN);
    EXPECT_EQ(PLTLAY.ZOOMYMIN, before.ZOOMYMIN);
    EXPECT_FALSE(SWITCH.NOTZOOMED);
    // No current entry.
    SPCLST.ICUR = 0;
    ZOOM();
    EXPECT_EQ(messages().back(), "E:Before ZOOM, please load data to List.");
}

// The zoom box and the keyboard cross-hair are drawn in exclusive-or over a
// plot whose current colour is black: they must still show (black over the
// grey background) while the user drags, and leave no pixel changed after.
TEST_F(PlotDraw, ZoomBoxShowsWhileDraggingAndLeavesNoTrace) {
    struct Case {
        const char* name;
        bool keys;
    };
    for (const Case& c : {Case{"keys", true}, Case{"mouse", false}}) {
        SCOPED_TRACE(c.name);
        SWITCH.NOTZOOMED = true;
        SHOACT(false);
        const auto frame = pixels();
        const int w = fb().width, h = fb().height;
        // Screenshots when the first and the second confirming input is taken:
        // the cross-hair (keys) and the stretched box are on the screen then.
        std::vector<std::vector<std::uint32_t>> shots;
        host.on_take = [&](const HostEvent& e) {
            if ((e.kind == HostEvent::KeyDown && e.vk == VK::Return) ||
                (e.kind == HostEvent::MouseDown && e.button == 1))
                shots.push_back(fb().px);
        };
        if (c.keys) {
            ZGrLocatorDevice("K");
            for (int i = 0; i < 3; ++i) host.pressKey(VK::Next);  // the cross-hair into the plot
            host.pressKey(VK::Return, 13);
            for (int i = 0; i < 8; ++i) host.pressKey(VK::Right, 0, kModShift);
            for (int i = 0; i < 6; ++i) host.pressKey(VK::Next);
            host.pressKey(VK::Return, 13);
        } else {
            ZGrLocatorDevice(" ");
            host.moveMouse(w / 4, h / 4);
            host.click(w / 4, h / 4);
            host.moveMouse(w / 3, h / 3);
            host.moveMouse(w / 2, h / 2);
            host.click(w / 2, h / 2);
        }
        ZOOM();
        host.on_take = nullptr;
        EXPECT_FALSE(SWITCH.NOTZOOMED);
        EXPECT_EQ(differing(frame), 0) << "the box or the cross-hair left pixels behind";
        ASSERT_EQ(shots.size(), 2u);
        for (std::size_t k = c.keys ? 0 : 1; k < shots.size(); ++k) {
            SCOPED_TRACE(k == 0 ? "cross-hair" : "box");
            int changed = 0, onBackground = 0, blackOnBackground = 0;
            for (std::size_t i = 0; i < frame.size(); ++i) {
                if (shots[k][i] == frame[i]) continue;
                ++changed;
                if (frame[i] != 0xBFBFBFu) continue;
                ++onBackground;
                blackOnBackground += shots[k][i] == 0u;
            }
            EXPECT_GT(changed, 30);
            EXPECT_GT(onBackground, 30);
            EXPECT_EQ(blackOnBackground, onBackground);
        }
        ZGrLocatorDevice("K");
    }
}

// The fit display's GLOBAL and LOCAL boxes over the plot: their frames show
// on the grey background in the text's colour, and the titles that the frame
// and the fit report write stand in the same cells (no "GGLOBAL", "GLOBALL").
TEST_F(PlotDraw, FitBoxesFramedAndTitledOnce) {
    SWITCH.FITRUN = true;
    REPPLT(false);
    const int c = TXTSCR.COLUMNS;
    const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
    ASSERT_GT(cw, 0);
    ASSERT_GT(ch, 0);
    struct Box {
        int top, bottom;
        const char* title;
    } boxes[] = {{6, 17, " GLOBAL   "}, {18, 29, " LOCAL    "}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.title);
        EXPECT_EQ(ZTextRowText(b.top + 1, c - 9, c), b.title);
        // The left frame line: the left pixel column of cell c - 9, from the
        // box's top row to its bottom row, is not the background.
        int background = 0, frame = 0;
        for (int y = (b.top - 1) * ch + 2; y < b.bottom * ch - 2; ++y) {
            const std::uint32_t px = fb().at((c - 10) * cw, y);
            background += px == 0xBFBFBFu;
            frame += px != 0xBFBFBFu;
        }
        EXPECT_EQ(background, 0);
        EXPECT_GT(frame, 10 * ch);
    }
    // The report during the fit and in its pause writes the same titles.
    for (int level : {1, 2}) {
        REPORT(level, 3, 1.25f, 1.5f);
        EXPECT_EQ(ZTextRowText(7, c - 9, c), " GLOBAL   ");
        EXPECT_EQ(ZTextRowText(19, c - 9, c), " LOCAL    ");
    }
    REPPLT(false);
    EXPECT_EQ(ZTextRowText(7, c - 9, c), " GLOBAL   ");
    EXPECT_EQ(ZTextRowText(19, c - 9, c), " LOCAL    ");
}

TEST_F(PlotDraw, MarkerAndArrowLeaveThePlotAsItWas) {
    SHOACT(false);
    const auto frame = pixels();
    host.pressKey('A', 'a');
    EXPECT_EQ(MRKKEY(0.0f, -5.0f, 0.1f), 'a');
    EXPECT_EQ(differing(frame), 0);
    ARROW(3.09f, -8.0f, 0.2f);
    EXPECT_GT(differing(frame), 10);
    ARROW(3.09f, -8.0f, 0.2f);
    EXPECT_EQ(differing(frame), 0);
}

TEST_F(PlotDraw, PicturesToLookAt) {
    const std::string out = plotscreen::binaryDir() + "/plot_";
    SHOACT(false);
    EXPECT_TRUE(plotscreen::writePng(fb(), out + "spectrum.png"));
    SWITCH.NOTZOOMED = false;
    PLTLAY.ZOOMXMIN = -6.0f;
    PLTLAY.ZOOMXMAX = -2.0f;
    PLTLAY.ZOOMYMIN = -12.0f;
    PLTLAY.ZOOMYMAX = 1.0f;
    SHOACT(false);
    EXPECT_TRUE(plotscreen::writePng(fb(), out + "zoomed.png"));
    SWITCH.NOTZOOMED = true;
    SWITCH.FITRUN = true;
    REPPLT(false);
    SIMPLT(0, false);
    EXPECT_TRUE(plotscreen::writePng(fb(), out + "fit.png"));
}

TEST_F(PlotDraw, ErrorBarsTooShortToSeeGiveWayToLines) {
    for (int i = 1; i <= 512; ++i) SPCLST.SIG(i, 1) = 1e-9f;
    SWITCH.ERRORBARS = true;
    SHOACT(false);
    const auto bars = pixels();
    SWITCH.ERRORBARS = false;
    SWITCH.LINES = true;
    SHOACT(false);
    EXPECT_EQ(differing(bars), 0);
    SWITCH.ERRORBARS = true;  // the lines twice
    SHOACT(false);
    EXPECT_EQ(differing(bars), 0);
    // Visible errors: bars, another picture.
    plotscreen::fillEntry(1, 512);
    SWITCH.LINES = false;
    SHOACT(false);
    EXPECT_GT(differing(bars), 100);
}

TEST_F(PlotDraw, InformationPanelUnderThePlot) {
    SWITCH.SHOPAN = true;
    SHOACT(false);
    const int r = TXTSCR.ROWS - 2, c = TXTSCR.COLUMNS / 10;
    const std::string labels = ZTextRowText(r);
    EXPECT_EQ(labels.find("Area:"), std::size_t(c - 1)) << labels;
    EXPECT_EQ(labels.find("BL20:"), std::size_t(c + 12)) << labels;
    EXPECT_EQ(labels.find("Centroid:"), std::size_t(c + 25)) << labels;
    EXPECT_EQ(labels.find("% Effect:"), std::size_t(c + 38)) << labels;
    const auto& s = SPCLST;
    const InfoValues v =
        infoValues(512, FView1<const real>(s.Y.col(1), 512), FView1<const real>(s.RHDR.col(1), 10),
                   FView1<const bool>(s.MASK.col(1), 512));
    auto field = [&](int row, int col) {
        const std::string t = ZTextRowText(row, col, col + 7);
        return std::strtod(t.c_str(), nullptr);
    };
    auto near = [](double got, double want) {
        return std::fabs(got - want) <= 1e-3 * std::fabs(want) + 1e-3;
    };
    EXPECT_TRUE(near(field(r + 1, c), v.area)) << ZTextRowText(r + 1);
    EXPECT_TRUE(near(field(r + 2, c), double(v.area) * 4.0e4)) << ZTextRowText(r + 2);
    EXPECT_TRUE(near(field(r + 1, c + 13), v.bl20));
    EXPECT_TRUE(near(field(r + 2, c + 13), double(v.bl20) * 4.0e4 + 1.0e6));
    EXPECT_TRUE(near(field(r + 1, c + 26), (double(v.cent) - 256.5) * (16.0 / 512.0)));
    EXPECT_TRUE(near(field(r + 2, c + 26), v.cent));
    EXPECT_TRUE(near(field(r + 1, c + 39), v.effect));
    // Every channel masked: no centroid.
    for (int i = 1; i <= 512; ++i) SPCLST.MASK(i, 1) = false;
    SHOACT(false);
    EXPECT_EQ(ZTextRowText(r + 1, c + 26, c + 33), "None    ");
    EXPECT_EQ(ZTextRowText(r + 2, c + 26, c + 33), "        ");
    EXPECT_TRUE(near(field(r + 1, c), 0.0));
    // No panel on a hard copy.
    SWITCH.SHOPAN = false;
}

TEST_F(PlotDraw, CalibrationModeDrawsTheDataUpsideDown) {
    // Inside the axis box, data drawn in calibration mode look like the
    // negated data drawn normally: error bars centred on -Y, S on each side.
    SWITCH.LINES = true;
    SWITCH.CALMODE = true;
    SHOACT(false);
    const auto cal = pixels();
    const auto box = PLTLAY.AXAREA;
    SWITCH.CALMODE = false;
    for (int i = 1; i <= 512; ++i) SPCLST.Y(i, 1) = -SPCLST.Y(i, 1);
    SHOACT(false);
    for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(PLTLAY.AXAREA(i), box(i));
    const Framebuffer& f = fb();
    const int x0 = int(box(1) * real(f.width)) + 2, x1 = int(box(3) * real(f.width)) - 2;
    const int r0 = f.height - int(box(4) * real(f.height)) + 2;
    const int r1 = f.height - int(box(2) * real(f.height)) - 2;
    int diff = 0, ink = 0;
    for (int r = r0; r <= r1; ++r)
        for (int x = x0; x <= x1; ++x) {
            const std::size_t k = std::size_t(r) * std::size_t(f.width) + std::size_t(x);
            diff += cal[k] != f.px[k];
            ink += f.px[k] != f.px[std::size_t(r0) * std::size_t(f.width) + std::size_t(x0)];
        }
    EXPECT_GT(ink, 1000);
    EXPECT_EQ(diff, 0);
}

TEST_F(PlotDraw, WildValuesNeverBreakTheDrawing) {
    // Headers, values, limits and counts from a generator of awkward numbers:
    // every frame keeps finite axes and nothing is read outside the entry.
    std::mt19937 rng(11);
    const real wild[] = {0.0f,  -0.0f,  1.0f,     -1.0f,     1e-30f,        -1e-30f, 1e30f, -1e30f,
                         3e38f, -3e38f, INFINITY, -INFINITY, std::nanf(""), 0.5f,    1e6f};
    auto pick = [&] { return wild[rng() % (sizeof wild / sizeof wild[0])]; };
    const int types[] = {0, 60, 101, 201, 203, 4000, 4999, 200, 7000, -3};
    for (int round = 0; round < 200; ++round) {
        const int n = int(rng() % 40);
        Arr1<real, 40> x, y, s;
        Arr1<bool, 40> m;
        for (int i = 1; i <= 40; ++i) {
            x(i) = rng() % 3 ? real(i) : pick();
            y(i) = rng() % 3 ? real(i % 7) * 0.01f : pick();
            s(i) = rng() % 3 ? 0.001f : pick();
            m(i) = rng() % 2;
        }
        Arr1<real, 10> h;
        Arr1<int4, 10> ih;
        for (int i = 1; i <= 10; ++i) {
            h(i) = pick();
            ih(i) = 0;
        }
        ih(1) = n;
        ih(10) = types[rng() % 10];
        SWITCH.XSCALE = 1 + int(rng() % 2);
        SWITCH.YSCALE = 1 + int(rng() % 3);
        SWITCH.NOTZOOMED = rng() % 4 != 0;
        SWITCH.AUTOX = SWITCH.AUTOY = rng() % 4 != 0;
        SWITCH.CALMODE = rng() % 5 == 0;
        SWITCH.LINES = SWITCH.SYMBOLS = SWITCH.POINTS = rng() % 2;
        PLTLAY.ZOOMXMIN = pick();
        PLTLAY.ZOOMXMAX = pick();
        PLTLAY.ZOOMYMIN = pick();
        PLTLAY.ZOOMYMAX = pick();
        PLTLAY.FIXXMIN = pick();
        PLTLAY.FIXXMAX = pick();
        PLTLAY.FIXYMIN = pick();
        PLTLAY.FIXYMAX = pick();
        Arr1<FText<72>, 6> comm;
        const int kind = int(rng() % 5) - 2;
        SHODAT(round % 3 == 0, n, FView1<const real>(x.data(), n), FView1<const real>(y.data(), n),
               FView1<const real>(s.data(), n), ih, h, FView1<const bool>(m.data(), n), pick(),
               true, kind, "wild", comm, rng() % 7 == 0);
        for (int i = 1; i <= 4; ++i) ASSERT_TRUE(std::isfinite(PLTLAY.AXUNITS(i))) << round;
    }
}

TEST_F(PlotDraw, RangesFromZoomFixedLimitsOrData) {
    PltlayBlock& p = PLTLAY;
    p.FIXXMIN = -2.0f;
    p.FIXXMAX = 3.0f;
    p.FIXYMIN = -20.0f;
    p.FIXYMAX = 5.0f;
    p.ZOOMXMIN = 1.0f;
    p.ZOOMXMAX = 2.0f;
    p.ZOOMYMIN = -4.0f;
    p.ZOOMYMAX = -1.0f;
    struct Case {
        bool notZoomed, autoX, autoY;
        real x0, x1, y0, y1;  // expected axis (border 0)
    } cases[] = {
        {false, true, true, 1.0f, 2.0f, -4.0f, -1.0f},    // zoom beats autoscale
        {false, false, false, 1.0f, 2.0f, -4.0f, -1.0f},  // and the fixed limits
        {true, false, false, -2.0f, 3.0f, -20.0f, 5.0f},  // fixed limits
        {true, false, true, -2.0f, 3.0f, NAN, NAN},       // X fixed, Y from the data
    };
    for (const auto& c : cases) {
        SWITCH.NOTZOOMED = c.notZoomed;
        SWITCH.AUTOX = c.autoX;
        SWITCH.AUTOY = c.autoY;
        SHOACT(false);
        EXPECT_FLOAT_EQ(p.AXUNITS(1), c.x0);
        EXPECT_FLOAT_EQ(p.AXUNITS(3), c.x1);
        if (!std::isnan(c.y0)) {
            EXPECT_FLOAT_EQ(p.AXUNITS(2), c.y0);
            EXPECT_FLOAT_EQ(p.AXUNITS(4), c.y1);
        } else {
            EXPECT_LT(p.AXUNITS(2), -10.0f);
        }
    }
    // All values equal, error bars off: the value -1 .. +1.
    SWITCH.NOTZOOMED = SWITCH.AUTOX = SWITCH.AUTOY = true;
    SWITCH.ERRORBARS = false;
    SWITCH.LINES = true;
    for (int i = 1; i <= 512; ++i) SPCLST.Y(i, 1) = -0.02f;  // -0.02 * 4e4 / 1e6 * 100 = -0.08 %
    SHOACT(false);
    EXPECT_NEAR(p.AXUNITS(2), -1.08f, 1e-5f);
    EXPECT_NEAR(p.AXUNITS(4), 0.92f, 1e-5f);
    // A hard-copy frame takes the whole page and makes room for the legend;
    // a fit frame leaves the ten rightmost columns.
    SHOACT(true);
    EXPECT_FLOAT_EQ(p.PLTAREA(1), 0.0f);
    EXPECT_FLOAT_EQ(p.PLTAREA(3), 1.0f);
    EXPECT_FLOAT_EQ(p.PLTAREA(4), 1.0f);
    EXPECT_FLOAT_EQ(p.RIGHTM, 0.11f);
    SWITCH.FITRUN = true;
    SHOACT(false);
    EXPECT_FLOAT_EQ(p.PLTAREA(2), 0.0f);
    EXPECT_FLOAT_EQ(p.PLTAREA(3), 1.0f - 10.0f / 80.0f);
    EXPECT_FLOAT_EQ(p.PLTAREA(4), p.BOX_URY);
    EXPECT_FLOAT_EQ(p.RIGHTM, 0.0f);
}
