// Chart state and set-up: area, data ranges, chart types, styles, the frame.
#include <cmath>

#include "grfixture.h"
#include "screenlib/graphics/zpgchart.h"

using ChartSetup = RecordingTest;

TEST_F(ChartSetup, StartValuesComeWithGraphicsStart) {
    const PgState& p = IPGSTAT;
    EXPECT_FLOAT_EQ(p.XLEFT, 0.1f);
    EXPECT_FLOAT_EQ(p.XRIGHT, 0.9f);
    EXPECT_FLOAT_EQ(p.YLOWER, 0.1f);
    EXPECT_FLOAT_EQ(p.YUPPER, 0.9f);
    EXPECT_EQ(p.CHTYPE, 4);
    EXPECT_EQ(p.NSETS, 256);
    EXPECT_EQ(p.NVALUES, 1);
    EXPECT_EQ(p.OPTFLAGS, 0);
    EXPECT_EQ(p.OUTLINECOL, 223);
    // Colours repeat every six sets: sets 1 and 7 both get 64 and 96, set 6 gets 32 and 64, and
    // set 256, with 256 % 6 = 4, gets 160 and 192.
    for (int k : {1, 6, 7, 256}) {
        EXPECT_EQ(p.SETSTYLE(1, k), 4);
        EXPECT_EQ(p.SETSTYLE(2, k), 2);
        EXPECT_EQ(p.SETSTYLE(3, k), 0);
        EXPECT_EQ(p.SETCOLOUR(1, k), 32 + 32 * (k % 6));
        EXPECT_EQ(p.SETCOLOUR(2, k), 64 + 32 * (k % 6));
    }
}

TEST_F(ChartSetup, AreaTakesEachEdgeOnItsOwn) {
    ZPgArea(0.2f, 0.3f, 0.7f, 0.8f);
    // Two good and two bad edges in one call: if one bad edge threw away the whole call, the lower
    // edge would still be 0.3 and the right edge 0.7.
    ZPgArea(1.0f, 0.0f, 1.0f, 0.0f);
    const PgState& p = IPGSTAT;
    EXPECT_FLOAT_EQ(p.XLEFT, 0.2f);  // 1.0 refused for the left edge
    EXPECT_FLOAT_EQ(p.YLOWER, 0.0f);
    EXPECT_FLOAT_EQ(p.XRIGHT, 1.0f);
    EXPECT_FLOAT_EQ(p.YUPPER, 0.8f);  // 0.0 refused for the upper edge
    ZPgArea(NAN, -0.1f, INFINITY, 1.5f);
    EXPECT_FLOAT_EQ(p.XLEFT, 0.2f);
    EXPECT_FLOAT_EQ(p.YLOWER, 0.0f);
    EXPECT_FLOAT_EQ(p.XRIGHT, 1.0f);
    EXPECT_FLOAT_EQ(p.YUPPER, 0.8f);
    // Refused edges are silent, whereas ZPgDataUnits reports an error for each range it refuses.
    EXPECT_EQ(errors(), 0);
}

TEST_F(ChartSetup, DataUnitsRefuseEmptyAndNonFiniteRanges) {
    const PgState& p = IPGSTAT;
    // The arguments run x from, y from, x to, y to, so here X is the empty range 5 to 5. It is
    // replaced by 0 to 1, while the good Y range 0 to 10 is still stored.
    ZPgDataUnits(5, 0, 5, 10);
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(lastError(), 16);
    EXPECT_FLOAT_EQ(p.XMIN, 0);
    EXPECT_FLOAT_EQ(p.XMAX, 1);
    EXPECT_FLOAT_EQ(p.YMIN, 0);
    EXPECT_FLOAT_EQ(p.YMAX, 10);
    ZPgDataUnits(1, 2, 1, 2);  // both: two reports
    EXPECT_EQ(errors(), 3);
    ZPgDataUnits(NAN, 0, 1, INFINITY);
    EXPECT_EQ(errors(), 5);
    EXPECT_FLOAT_EQ(p.YRANGE, 1);
    // high to low is kept as given
    ZPgDataUnits(10, 4, -2, -6);
    // The ranges keep their sign, -2 - 10 = -12 and -6 - 4 = -10, while the LOW and HIGH fields
    // hold the same ends sorted.
    EXPECT_FLOAT_EQ(p.XRANGE, -12);
    EXPECT_FLOAT_EQ(p.YRANGE, -10);
    EXPECT_FLOAT_EQ(p.XLOW, -2);
    EXPECT_FLOAT_EQ(p.XHIGH, 10);
    EXPECT_FLOAT_EQ(p.YLOW, -6);
    EXPECT_FLOAT_EQ(p.YHIGH, 4);
}

TEST_F(ChartSetup, ChartTypeTable) {
    struct Case {
        // The counts as passed; sets and values further down are what the state must hold after
        // limiting. Sets are held to 1..256. Values are held to 1..4095 without a report, but a
        // cumulative chart stops at 1024 and reports error 24.
        int nsets, nvalues;
        const char *extra, *options, *type;
        int chtype, optword, sets, values;
        bool threed, stacked;
        int error;
    };
    // Each option adds its own bit to the option word: 3 gives 1, A gives 2, H gives 32, S gives
    // 128 and a cumulative chart 1024, so "C" with "3H" makes 1024 + 32 + 1 = 1057. Letters count
    // in either case, and an unknown or empty type becomes 4.
    const Case cases[] = {
        {1, 50, " ", "A", "H", 1, 2, 1, 50, false, false, 0},
        {300, 0, " ", "a3", "q", 4, 3, 256, 1, false, false, 0},
        {2, 2000, "Cumulative", " ", "B", 2, 1024, 2, 1024, false, true, 24},
        {2, 2000, "c", "3", " h", 1, 1025, 2, 1024, true, true, 24},
        {2, 20, "C", "3H", "H", 1, 1057, 2, 20, false, false, 0},  // H switches both off
        {0, 5000, " ", "S", "L", 4, 128, 1, 4095, false, false, 0},
        {1, 9, " ", "pvxz", "S", 7, 64 + 512, 1, 9, false, false, 0},
        {1, 9, " ", "CTG", "T", 9, 4 + 256 + 16, 1, 9, false, false, 0},
        {1, 9, " ", " ", "", 4, 0, 1, 9, false, false, 0},
    };
    for (const Case& c : cases) {
        // The error count runs on through the table, so each row is judged by its difference.
        int before = errors();
        ZPgChartType(c.nsets, c.nvalues, c.extra, c.options, c.type);
        const PgState& p = IPGSTAT;
        SCOPED_TRACE(std::string(c.options) + "/" + c.type);
        EXPECT_EQ(p.CHTYPE, c.chtype);
        EXPECT_EQ(p.OPTFLAGS, c.optword);
        EXPECT_EQ(p.NSETS, c.sets);
        EXPECT_EQ(p.NVALUES, c.values);
        EXPECT_EQ(p.THREED, c.threed);
        EXPECT_EQ(p.STACKED, c.stacked);
        EXPECT_EQ(p.CURSET, 0);
        EXPECT_EQ(errors() - before, c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(lastError(), c.error);
        }
        // The depth shrinks as values are added and is capped for few of them: 1 value gives 0.25
        // instead of 0.6, 9 give about 0.067 and 50 give 0.012.
        EXPECT_FLOAT_EQ(p.BARDEPTH, std::min(0.6f / float(c.values), 0.25f));
    }
    ZPgChartType(1, 50, " ", "A", "H");
    EXPECT_NEAR(IPGSTAT.BARDEPTH, 0.012f, 1e-7f);
    EXPECT_TRUE(IPGSTAT.FULLBARS);
    ZPgChartType(1, 3, " ", "CT", "S");
    EXPECT_EQ(IPGSTAT.FILLMODE, 1);
}

TEST_F(ChartSetup, GridCountsForGridTypes) {
    const int counts[3] = {1, 7, 9};
    ZPgChartType(1, counts, 3, " ", " ", "V");
    EXPECT_EQ(IPGSTAT.NVALUES, 2);  // raised to 2
    EXPECT_EQ(IPGSTAT.NY, 7);
    EXPECT_EQ(IPGSTAT.NZ, 9);
    ZPgChartType(1, counts + 1, 1, " ", "3", "X");  // one-count grid
    EXPECT_TRUE(IPGSTAT.THREEDSPACE);
    EXPECT_EQ(IPGSTAT.NY, 7);
    // a single count for a two-count grid reads nothing past the list
    ZPgChartType(1, 30, " ", " ", "C");
    EXPECT_EQ(IPGSTAT.NVALUES, 30);
    // The absent second count becomes 2; the 7 stored by the call before must not carry over.
    EXPECT_EQ(IPGSTAT.NY, 2);
}

TEST_F(ChartSetup, DataStyleStoresOnlyGivenValuesOfValidSets) {
    // A copy, not a reference as elsewhere: a reference would follow the changes and the
    // comparisons below could not fail.
    PgState before = IPGSTAT;
    ZPgDataStyle(0, 1, 1, 1, 1, 1);
    ZPgDataStyle(257, 1, 1, 1, 1, 1);
    // All sets are compared because a write for set 0 or 257 could land in the slot of another
    // set.
    for (int k = 1; k <= kPgMaxSets; ++k) {
        EXPECT_EQ(IPGSTAT.SETSTYLE(1, k), before.SETSTYLE(1, k));
        EXPECT_EQ(IPGSTAT.SETCOLOUR(2, k), before.SETCOLOUR(2, k));
    }
    // Set 3 starts with styles 4, 2, 0 and colours 128, 160. The -4 is stored with its sign,
    // kPgOmit leaves the 2, and the colour that is not passed stays 160.
    ZPgDataStyle(3, -4, kPgOmit, 1, 224);
    EXPECT_EQ(IPGSTAT.SETSTYLE(1, 3), -4);
    EXPECT_EQ(IPGSTAT.SETSTYLE(2, 3), 2);
    EXPECT_EQ(IPGSTAT.SETSTYLE(3, 3), 1);
    EXPECT_EQ(IPGSTAT.SETCOLOUR(1, 3), 224);
    EXPECT_EQ(IPGSTAT.SETCOLOUR(2, 3), before.SETCOLOUR(2, 3));
}

TEST_F(ChartSetup, MapAndFrame) {
    ZGrUserUnits(0, 0, 100, 50);
    // In user units the area spans 20 to 80 across and 5 to 45 up, so X value 0, halfway from -1
    // to 1, maps to 20 + 60 / 2 = 50.
    ZPgArea(0.2f, 0.1f, 0.8f, 0.9f);
    ZPgDataUnits(-1, 10, 1, 20);
    EXPECT_FLOAT_EQ(ZPgMapX(-1), 20);
    EXPECT_FLOAT_EQ(ZPgMapX(1), 80);
    EXPECT_FLOAT_EQ(ZPgMapX(0), 50);
    EXPECT_FLOAT_EQ(ZPgMapY(10), 5);
    EXPECT_FLOAT_EQ(ZPgMapY(20), 45);
    hardcopyOn();
    opLog().clear();
    ZPgBegin();
    // four sides, bottom, right, top, left, on the screen then the hardcopy device
    auto scr = opsOf(1, GrOpLine), hc = opsOf(2, GrOpLine);
    ASSERT_EQ(scr.size(), 4u);
    ASSERT_EQ(hc.size(), 4u);
    float x0, y0, x1, y1;
    ZGrUnitsToDevice(20, 5, x0, y0);
    ZGrUnitsToDevice(80, 45, x1, y1);
    const float want[4][4] = {
        {x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
    for (int i = 0; i < 4; ++i)
        for (const auto& v : {scr[std::size_t(i)], hc[std::size_t(i)]}) {
            EXPECT_NEAR(v.RX[0], want[i][0], 1e-3);
            EXPECT_NEAR(v.RY[0], want[i][1], 1e-3);
            EXPECT_NEAR(v.RX[1], want[i][2], 1e-3);
            EXPECT_NEAR(v.RY[1], want[i][3], 1e-3);
        }
    EXPECT_EQ(opLog().front().dev, 1);
    // exclusive-or: each screen side starts one pixel along; the paper is unchanged
    ZGrDrawMode("E");
    opLog().clear();
    ZPgBegin();
    scr = opsOf(1, GrOpLine);
    hc = opsOf(2, GrOpLine);
    ASSERT_EQ(scr.size(), 4u);
    // Neighbouring sides share a corner, and a pixel drawn twice with exclusive-or goes back to
    // what it was. The start moves in the direction of drawing, hence + 1 for bottom and right, -
    // 1 for top and left.
    EXPECT_NEAR(scr[0].RX[0], x0 + 1, 1e-3);
    EXPECT_NEAR(scr[1].RY[0], y0 + 1, 1e-3);
    EXPECT_NEAR(scr[2].RX[0], x1 - 1, 1e-3);
    EXPECT_NEAR(scr[3].RY[0], y1 - 1, 1e-3);
    EXPECT_NEAR(hc[0].RX[0], x0, 1e-3);
}

TEST_F(ChartSetup, DrawBracketPutsAttributesBack) {
    ZGrColourN(40);
    ZGrLineType(2);
    ZGrCharJustify("R");
    ZGrCharSlant(20);
    IGRSTAT.IFBORD = false;
    // The slant is compared in its stored form, so the test does not depend on how 20 is
    // converted.
    const float slant = IGRTEXT.TXSLNT;
    ZPgDrawBegin();
    // Every value set inside the bracket differs from the one before it, so an attribute that is
    // not restored shows up.
    ZGrColourN(100);
    ZGrLineType(0);
    ZGrCharJustify("L");
    ZGrCharSlant(0);
    IGRSTAT.IFBORD = true;
    IGRTEXT.ITXVRT = 1;
    ZPgDrawEnd();
    EXPECT_EQ(IGRSTAT.IGRCOL(2, 1), 40);
    EXPECT_EQ(IGRSTAT.ILTYPE, 2);
    EXPECT_EQ(IGRTEXT.ITXJUS, 2);
    EXPECT_FLOAT_EQ(IGRTEXT.TXSLNT, slant);
    EXPECT_FALSE(IGRSTAT.IFBORD);
    EXPECT_EQ(IGRTEXT.ITXVRT, 0);
}

TEST_F(ChartSetup, SymbolSetRemembersAndGivesBack) {
    ZGrCharSet("simplexr.chr");
    ZPgSymbolSet(1);  // no symbols.chr here: error 1, the set stays
    EXPECT_EQ(IGRTEXT.name.trimmed(), "simplexr.chr");
    EXPECT_EQ(IPGSTAT.keptSetName.trimmed(), "simplexr.chr");
    // Moves away from simplexr.chr, so that only ZPgSymbolSet(0) can bring it back from the kept
    // name.
    ZGrCharSet("H");
    ZPgSymbolSet(0);
    EXPECT_EQ(IGRTEXT.name.trimmed(), "simplexr.chr");
    IPGSTAT.keptSetName = "";
    ZGrCharSet("H");
    ZPgSymbolSet(0);  // blank: nothing
    EXPECT_EQ(IGRTEXT.name.trimmed(), "H");
}
