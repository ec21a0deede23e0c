// The parameter editor's pages driven by scripted keys on the headless host.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "edtfix.h"
#include "fitting/edtbla.h"
#include "fitting/edtgl2.h"
#include "fitting/edtloc.h"
#include "fitting/edtpar.h"

namespace {

using PedFit = EditorTest;

// Each page function returns where to go next: 0 after Esc (27), 1 after Page Down (133), -1 after
// Page Up (132). The other scripted codes are 13 Enter, 128 Up, 129 Down and 130 Right. dry() is
// true when the page is still open once the queued keys are used up, and false when the page has
// returned.
TEST_F(PedFit, LayoutWithThirteenControls) {
    press({27});
    // The start value 9 is none of the page results, so a call that never assigns step cannot pass
    // for one that does.
    int step = 9;
    EXPECT_FALSE(dry([&] { step = EDTFIT(); }));
    EXPECT_EQ(step, 0);
    EXPECT_NE(row(1).find("Page 1            FIT CONTROL PARAMETERS"), std::string::npos);
    EXPECT_EQ(row(5, 8, 8), "#");
    EXPECT_EQ(row(5, 13, 32), "Name         Value  ");
    // Controls start at slot 3, so the printed number is the slot less 2 and the row is the slot
    // plus 3: slot 13 is number 11 on row 16.
    EXPECT_EQ(row(6, 7, 29), "   1) Ctl 3          30");
    EXPECT_EQ(row(16, 7, 29), "  11) Ctl 13        130");
    EXPECT_EQ(trimmed(row(18, 7, 40)), "    Input File :  start.spi");
    EXPECT_EQ(trimmed(row(19, 7, 40)), "    Output File:  out.spi");
    // All four title lines are drawn, on rows 21 to 24, although only the first two can be edited.
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(trimmed(row(20 + t, 7, 63)), "Title line " + std::to_string(t));
    }
}

TEST_F(PedFit, FieldsLandInTheTablesAndTheCursorHolds) {
    // Up on the first control holds; 7 Enter edits slot 3 and stays there;
    // Down to slot 4, a value; down to the input file name; Page Down leaves.
    press({128, '7', 13, 129, '4', '2', 13});
    for (int i = 0; i < 10; ++i) press({129});  // slot 4 -> slot 13 -> input file
    press({130, 'x'});  // Right first keeps the text and types behind it
    press({133});
    int step = 9;
    EXPECT_FALSE(dry([&] { step = EDTFIT(); }));
    EXPECT_EQ(step, 1);
    EXPECT_EQ(FITCTL(3), 7);
    EXPECT_EQ(FITCTL(4), 42);
    // Slot 5 is crossed on the way down to the file name; passing over a field must leave its
    // value alone.
    EXPECT_EQ(FITCTL(5), 50);
    EXPECT_TRUE(textEq(PARTAB.PARIN.view(), "start.spix")) << PARTAB.PARIN.str();
    // Down past the second title line holds there; the third is not editable.
    for (int i = 0; i < 16; ++i) press({129});
    press({130, '!', 132});
    step = 9;
    EXPECT_FALSE(dry([&] { step = EDTFIT(); }));
    EXPECT_EQ(step, -1);
    EXPECT_TRUE(textEq(PARTAB.PARTTL(2).view(), "Title line 2!")) << PARTAB.PARTTL(2).str();
    EXPECT_TRUE(textEq(PARTAB.PARTTL(3).view(), "Title line 3"));
}

TEST_F(PedFit, RefusedNumbersLeaveTheControl) {
    // An overflowing integer does not convert: the field stays open, the value stays.
    press({'-', 13});  // a lone minus is no number
    // Enter is refused and no key is left, so the page is still waiting. Had the minus been taken
    // as zero, slot 3 would no longer hold 30.
    EXPECT_TRUE(dry([] { EDTFIT(); }));
    EXPECT_EQ(FITCTL(3), 30);
}

// ---- page 2 ----

using PedBla = EditorTest;

TEST_F(PedBla, LayoutAndBaselinesInPercent) {
    EXPECT_TRUE(dry([] { EDTBLA(); }));
    EXPECT_NE(row(1).find("Page 2         GLOBAL AREAS AND BASELINES"), std::string::npos);
    EXPECT_EQ(row(6, 7, 12), " 101) ");
    EXPECT_EQ(row(7, 7, 12), " 201) ");
    EXPECT_EQ(trimmed(row(8, 6, 64)), "");
    EXPECT_EQ(row(9, 7, 12), " 101) ");
    // The stored baseline is normalised and the page shows it in per cent with the sign turned:
    // 0.001 becomes -0.001 * 50 / (1000 * 0.01) = -0.005, and 0.002 on spectrum 2 becomes -0.010.
    EXPECT_EQ(row(9, 23, 30), "  -0.005");
    EXPECT_EQ(row(10, 23, 30), "  -0.010");
    EXPECT_EQ(row(9, 35, 39), "  101");
    EXPECT_EQ(row(12, 8, 28), "Spectra to be fitted:");
    EXPECT_EQ(trimmed(row(13, 7, 40)), " 1) spectrum 1");
    EXPECT_EQ(trimmed(row(14, 7, 40)), " 2) spectrum 2");
    EXPECT_EQ(invertedAt(6), 23);  // editing begins on the first value
}

TEST_F(PedBla, BaselineTypedInPercentIsStoredNormalised) {
    // Down twice to spectrum 1's baseline, -0.01 per cent, then Esc.
    press({129, 129, '-', '0', '.', '0', '1', 13, 27});
    int step = 9;
    EXPECT_FALSE(dry([&] { step = EDTBLA(); }));
    EXPECT_EQ(step, 0);
    // -(-0.01) * 1000 * 0.01 / 50
    EXPECT_NEAR(PARTAB.BASPAR.VAL(1, 1), 0.002f, 1e-7f);
    EXPECT_NEAR(PARTAB.BASPAR.VAL(1, 2), 0.002f, 1e-7f);  // shown and taken back
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(PedBla, BaselineOfASpectrumWithoutScaleSurvivesPaging) {
    // Header baseline 0 on spectrum 1, area 0 on spectrum 2: shown as -value,
    // taken back unchanged.
    FITTAB.TRHDR(3, 1) = 0.0f;
    FITTAB.TRHDR(4, 2) = 0.0f;
    press({133});
    EXPECT_FALSE(dry([] { EDTBLA(); }));
    EXPECT_FLOAT_EQ(PARTAB.BASPAR.VAL(1, 1), 0.001f);
    EXPECT_FLOAT_EQ(PARTAB.BASPAR.VAL(1, 2), 0.002f);
    // The page is opened again with no keys, just to read what it draws. Without a usable scale
    // the stored 0.001 appears as -0.001, not as the -0.005 of a scaled baseline.
    EXPECT_TRUE(dry([] { EDTBLA(); }));
    EXPECT_EQ(row(9, 23, 30), "  -0.001");
}

// A page checks its parameters before it lets go. On an error it reports, puts the cursor on the
// offending field and stays open, so each failing case tests the message and the position
// together. Area s is on row 5 + s and baseline s on row 8 + s; the value is at column 23, the
// constraint code at 35 and the lower bound at 43.
TEST_F(PedBla, LeavingChecks) {
    struct Case {
        std::function<void()> set;
        const char* msg;  // nullptr: passes
        int row, col;     // screen row and column of the field then edited
    };
    // The lambdas capture this reference and change the table when they are called in the loop,
    // not when the list is built.
    auto& p = PARTAB;
    // A constraint code is 100 * spectrum + parameter. With two spectra and one parameter in each
    // row, 301 names a missing spectrum, while 202 and 100 name parameters 2 and 0, which do not
    // exist. A lower bound of 1.3 also leaves the value outside its bounds, yet the order of the
    // bounds is what gets reported.
    const Case cases[] = {
        {[&] { p.GARPAR.KON(1, 2) = 301; }, "Error in constraint (bad spectrum)!", 7, 35},
        {[&] { p.GARPAR.KON(1, 2) = 202; }, "Error in constraint (bad parameter)!", 7, 35},
        {[&] { p.GARPAR.KON(1, 2) = 100; }, "Error in constraint (bad parameter)!", 7, 35},
        {[&] { p.GARPAR.KON(1, 2) = -101; }, "Error in constraint (bad spectrum)!", 7, 35},
        {[&] { p.GARPAR.KON(1, 2) = 101; }, nullptr, 0, 0},
        {[&] { p.GARPAR.VAL(1, 1) = 1.3f; }, "Variable not started within bounds!", 6, 23},
        {[&] { p.GARPAR.LOW(1, 1) = 1.3f; }, "Lower bound > Upper bound!", 6, 43},
        {[&] {
             // Code 0 fixes the parameter, and the bounds of a fixed parameter are not checked.
             // The same lower bound on a free parameter is refused in the case before.
             p.GARPAR.KON(1, 1) = 0;
             p.GARPAR.LOW(1, 1) = 1.3f;
         },
         nullptr, 0, 0},
        {[&] { p.BASPAR.KON(1, 1) = 0; }, nullptr, 0, 0},
        {[&] { p.BASPAR.KON(1, 1) = 201; }, nullptr, 0, 0},
        {[&] { p.BASPAR.KON(1, 2) = 102; }, "Error in constraint (bad parameter)!", 10, 35},
        {[&] { p.BASPAR.KON(1, 1) = 701; }, "Error in constraint (bad spectrum)!", 9, 35},
    };
    for (const auto& c : cases) {
        // Every case starts from fresh tables and screens, because a bad entry left by one case
        // would hold the page open in the next. The change has to come after setParameters(),
        // which fills the tables.
        ZStateReset();
        resetAll();
        startEditorScreens();
        setParameters();
        rec.messages.clear();
        c.set();
        const auto before = PARTAB.BASPAR.VAL;
        press({27});
        int step = 9;
        const bool open = dry([&] { step = EDTBLA(); });
        if (!c.msg) {
            EXPECT_FALSE(open);
            EXPECT_EQ(step, 0);
            EXPECT_TRUE(rec.messages.empty()) << lastMessage();
            // Leaving the page converts the displayed per cent back to the stored form, so an
            // untouched baseline must come through the round trip with its value.
            EXPECT_FLOAT_EQ(PARTAB.BASPAR.VAL(1, 1), before(1, 1));
            continue;
        }
        EXPECT_TRUE(open) << c.msg;
        EXPECT_EQ(lastMessage(), c.msg);
        EXPECT_EQ(invertedAt(c.row), c.col) << c.msg;
    }
}

TEST_F(PedBla, CursorColumnsOfBaselineRows) {
    // Right three times to the upper bound, Down to the second area, Down to
    // a baseline: the cursor lands on its code.
    press({130, 130, 130, 13, 129, 13, 129});
    EXPECT_TRUE(dry([] { EDTBLA(); }));
    EXPECT_EQ(invertedAt(9), 35);
}

// ---- page 3 ----

using PedGlo = EditorTest;

TEST_F(PedGlo, LayoutAndAnnotations) {
    EXPECT_TRUE(dry([] { EDTGL2(1); }));
    EXPECT_NE(row(1).find("Page 3            GLOBAL PARAMETERS"), std::string::npos);
    EXPECT_EQ(row(6, 7, 18), " 101) Glob A");
    EXPECT_EQ(row(8, 7, 18), " 103) Glob C");
    EXPECT_EQ(row(11, 13, 29), "NSub            2");
    EXPECT_EQ(row(15, 13, 29), "Spin 2          4");
    EXPECT_EQ(row(12, 33, 46), "Axial         ");  // model 1, slot 4 = 1

    struct Case {
        int model, s4, s6, s7;
        const char *a4, *a6, *a7;  // texts at rows 12, 14, 15 ("" none)
    };
    // The texts depend on the model as well as on the slot values. Slot 7 reads as 2S + 1, so 4
    // gives S=3/2 and 6 gives S=5/2, but model 53 rejects the 4 that model 51 accepts. The
    // annotated slots 4, 6 and 7 are on rows 12, 14 and 15, which is the slot plus 8.
    const Case cases[] = {
        {5, 0, 1, 2, "Single Crystal", "Isotropic moments", ""},
        {5, 4, 3, 2, "None", "Gaussian centered on XY-plane", ""},
        {1, 5, 1, 2, "ERROR!", "", ""},
        {2, 1, 1, 2, "", "", ""},
        {51, 1, 4, 4, "Axial", "~ERROR!", "S=3/2"},
        {51, 1, 1, 5, "Axial", "Isotropic moments", "ERROR!"},
        {53, 2, 2, 4, "Rhombic", "Gaussian centered on Z-axis", "ERROR!"},
        {53, 2, 2, 6, "Rhombic", "Gaussian centered on Z-axis", "S=5/2"},
    };
    for (const auto& c : cases) {
        ZStateReset();
        resetAll();
        startEditorScreens();
        setParameters();
        FITCTL.MODEL() = c.model;
        PARTAB.GLOINT(4, 1) = c.s4;
        PARTAB.GLOINT(6, 1) = c.s6;
        PARTAB.GLOINT(7, 1) = c.s7;
        EXPECT_TRUE(dry([] { EDTGL2(1); }));
        EXPECT_EQ(trimmed(row(12, 33, 64)), c.a4) << c.model;
        EXPECT_EQ(trimmed(row(14, 33, 64)), c.a6) << c.model;
        EXPECT_EQ(trimmed(row(15, 33, 64)), c.a7) << c.model;
    }
}

// Drawing and typing annotate slot 4 by different rules. With model 5, a page drawn with 4 already
// in the slot says None, as in the cases above, while typing the 4 gives Isotropic. Merging the
// two rules would break one of these tests.
TEST_F(PedGlo, SlotFourRetypedFollowsItsOwnRule) {
    FITCTL.MODEL() = 5;
    PARTAB.GLOINT(4, 1) = 1;
    press({129, 129, 129, 129, '4', 13});  // rows 4 (NSub), 5 (slot 4)
    EXPECT_TRUE(dry([] { EDTGL2(1); }));
    EXPECT_EQ(PARTAB.GLOINT(4, 1), 4);
    EXPECT_EQ(row(12, 33, 46), "Isotropic     ");
}

TEST_F(PedGlo, LeavingChecks) {
    struct Case {
        std::function<void()> set;
        const char* msg;
        int row, col;
    };
    auto& p = PARTAB;
    const Case cases[] = {
        {[&] { p.NSUB() = 15; }, "Invalid number of subspectra!", 11, 25},
        {[&] { p.NSUB() = 0; }, "Invalid number of subspectra!", 11, 25},
        {[&] { p.GLOPAR.KON(2, 1) = -5; }, "Bad constraint to global parameter!", 7, 35},
        {[&] { p.GLOPAR.VAL(2, 1) = 50.0f; }, nullptr, 0, 0},  // fixed outside its bounds
        {[&] { p.GLOPAR.VAL(3, 1) = 50.0f; }, "Variable not started within bounds!", 8, 23},
        {[&] { p.GLOPAR.LOW(1, 1) = 5.0f; }, "Lower bound greater than upper bound!", 6, 43},
        {[&] { p.GLOPAR.KON(2, 1) = 999; }, nullptr, 0, 0},  // ties are resolved at fit time
    };
    // The checks must hold for Esc and for Page Down alike, so the whole list runs once with each
    // key. Only the result of a passing page differs, 0 or 1.
    for (int k : {27, 133}) {
        for (const auto& c : cases) {
            ZStateReset();
            resetAll();
            startEditorScreens();
            setParameters();
            rec.messages.clear();
            c.set();
            press({k});
            int step = 9;
            const bool open = dry([&] { step = EDTGL2(1); });
            if (!c.msg) {
                EXPECT_FALSE(open);
                EXPECT_EQ(step, k == 27 ? 0 : 1);
                EXPECT_TRUE(rec.messages.empty()) << lastMessage();
                continue;
            }
            EXPECT_TRUE(open) << c.msg;
            EXPECT_EQ(lastMessage(), c.msg);
            EXPECT_EQ(invertedAt(c.row), c.col) << c.msg;
        }
    }
}

TEST_F(PedGlo, PageWithoutFieldsWaitsForPageKeys) {
    // A count of 2 ends before the NSub slot, and with no global parameters either there is
    // nothing to edit.
    PARTAB.GLOINT(kGiCount, 1) = 2;
    PARTAB.GLOINT(kGiNGlo, 1) = 0;
    PARTAB.NSUB() = 0;  // not tested on a page without fields
    // The digit, Enter and Down have no field to act on and must be ignored; Page Up then ends the
    // page with -1.
    press({'5', 13, 129, 132});
    int step = 9;
    EXPECT_FALSE(dry([&] { step = EDTGL2(1); }));
    EXPECT_EQ(step, -1);
    EXPECT_TRUE(rec.messages.empty());
}

// ---- site pages ----

using PedLoc = EditorTest;

TEST_F(PedLoc, LayoutOfASite) {
    EXPECT_TRUE(dry([] { EDTLOC(2); }));
    EXPECT_NE(row(1).find("SUBSITE #2"), std::string::npos);
    EXPECT_EQ(row(2, 13, 62), "Name      Value     Constr.    Lower B   Upper B  ");
    EXPECT_EQ(row(3, 7, 18), " 201) Isomer");
    EXPECT_EQ(row(4, 23, 39), "   0.500        0");
    // Code 103 in site 2 ties its parameter 3 to parameter 3 of site 1; the 0 on the row above
    // marks a fixed parameter.
    EXPECT_EQ(row(5, 35, 39), "  103");
    EXPECT_EQ(row(6, 13, 52), "Name      Value     Constr.    Weight   ");
    EXPECT_EQ(row(7, 7, 18), " 201) Arfrac");
    EXPECT_EQ(row(7, 43, 50), "   2.000");
    EXPECT_EQ(row(8, 13, 29), "Spin            1");
    EXPECT_EQ(row(9, 13, 29), "Other           7");
    EXPECT_EQ(invertedAt(3), 23);
}

TEST_F(PedLoc, LeavingChecks) {
    struct Case {
        std::function<void()> set;
        const char* msg;
        int row, col;
    };
    auto& p = PARTAB;
    const Case cases[] = {
        {[&] { p.LOCPAR.KON(2, 1) = 305; }, "Error in constraint (bad site)!", 4, 35},
        {[&] { p.LOCPAR.KON(2, 1) = 120; }, "Error in constraint (bad parameter)!", 4, 35},
        {[&] { p.LOCPAR.KON(2, 1) = -3; }, "Error in constraint (bad site)!", 4, 35},
        {[&] {
             p.LOCPAR.VAL(1, 1) = 1.5f;
             p.LOCPAR.LOW(1, 1) = 2.0f;
             p.LOCPAR.UPP(1, 1) = 1.0f;
         },
         "Variable not started within bounds!", 3, 43},
        {[&] {
             p.LOCPAR.KON(1, 1) = 0;
             p.LOCPAR.VAL(1, 1) = 1.5f;
         },
         nullptr, 0, 0},
        // Bounds are checked over every parameter before any code.
        {[&] {
             p.LOCPAR.KON(1, 1) = 999;
             // 102 is this parameter's own code, which makes it free, so its value 9.0 is tested.
             // That error is reported ahead of the impossible code 999 on parameter 1.
             p.LOCPAR.KON(2, 1) = 102;
             p.LOCPAR.VAL(2, 1) = 9.0f;
         },
         "Variable not started within bounds!", 4, 43},
        {[&] { p.AFRPAR.KON(1, 1) = 102; }, "Error in constraint (bad parameter)!", 7, 35},
        {[&] { p.AFRPAR.KON(1, 1) = 301; }, "Error in constraint (bad site)!", 7, 35},
        {[&] { p.AFRPAR.KON(1, 1) = 201; }, nullptr, 0, 0},
        {[&] { p.LOCPAR.KON(3, 1) = 203; }, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        ZStateReset();
        resetAll();
        startEditorScreens();
        setParameters();
        rec.messages.clear();
        c.set();
        press({132});
        int step = 9;
        const bool open = dry([&] { step = EDTLOC(1); });
        if (!c.msg) {
            EXPECT_FALSE(open);
            EXPECT_EQ(step, -1);
            EXPECT_TRUE(rec.messages.empty()) << lastMessage();
            continue;
        }
        EXPECT_TRUE(open) << c.msg;
        EXPECT_EQ(lastMessage(), c.msg);
        EXPECT_EQ(invertedAt(c.row), c.col) << c.msg;
    }
}

TEST_F(PedLoc, TwoIntegerColumns) {
    // 20 parameters, an area fraction and 12 integer slots: T = 25, C = 5.
    auto& p = PARTAB;
    // The count includes the three leading slots that hold counts, so 12 leaves nine integers to
    // show, slots 4 to 12. Slots 4 to 8 fill rows 25 to 29 and slots 9 to 12 stand beside the
    // first four.
    p.LOCINT(kLiCount, 1) = 12;
    p.LOCINT(kLiNLoc, 1) = 20;
    for (int k = 1; k <= 20; ++k) entry(p.LOCPAR, k, 1, "P", 0.5f, 0.0f, 1.0f, 0);
    for (int s = 4; s <= 12; ++s) {
        p.LOCINM(s, 1) = "Slot " + std::to_string(s);
        p.LOCINT(s, 1) = s;
    }
    EXPECT_TRUE(dry([] { EDTLOC(1); }));
    EXPECT_EQ(row(25, 13, 29), "Slot 4          4");
    EXPECT_EQ(row(29, 13, 29), "Slot 8          8");
    EXPECT_EQ(row(25, 43, 59), "Slot 9          9");
    EXPECT_EQ(row(28, 43, 59), "Slot 12        12");
    EXPECT_TRUE(rec.messages.empty());

    // Down to integer row 1, Right reaches the second column; a value lands
    // in slot 9.  On integer row 5 (no second slot) Right keeps the first.
    ZStateReset();
    resetAll();
    startEditorScreens();
    setParameters();
    p.LOCINT(kLiCount, 1) = 12;
    p.LOCINT(kLiNLoc, 1) = 20;
    for (int k = 1; k <= 20; ++k) entry(p.LOCPAR, k, 1, "P", 0.5f, 0.0f, 1.0f, 0);
    // Nineteen Downs reach parameter 20, the next one the area fraction and the last one integer
    // row 1.
    for (int i = 0; i < 21; ++i) press({129});
    press({130, '6', '6', 13});
    for (int i = 0; i < 4; ++i) press({129});
    press({130});
    EXPECT_TRUE(dry([] { EDTLOC(1); }));
    EXPECT_EQ(p.LOCINT(9, 1), 66);
    // Four Downs from row 25 end on row 29, where slot 8 has no neighbour. Column 25 is the value
    // field of the first column.
    EXPECT_EQ(invertedAt(29), 25);
}

TEST_F(PedLoc, NotEnoughRowsMessage) {
    auto& p = PARTAB;
    // Slots 4 to 32 make 29 integers, which even in two columns would need 15 rows from row 25 on.
    // The shortage is only reported, once, and Esc still leaves the page.
    p.LOCINT(kLiCount, 1) = 32;
    p.LOCINT(kLiNLoc, 1) = 20;
    for (int k = 1; k <= 20; ++k) entry(p.LOCPAR, k, 1, "P", 0.5f, 0.0f, 1.0f, 0);
    press({27});
    EXPECT_FALSE(dry([] { EDTLOC(1); }));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(lastMessage(), "Not enough rows on screen to display local integer parameters.");
}

TEST_F(PedLoc, NonFiniteAndOverflowingNumbersAreRefused) {
    // 1e99 does not fit a 32-bit real: the value field stays open.
    press({'1', 'e', '9', '9', 13});
    EXPECT_TRUE(dry([] { EDTLOC(1); }));
    // The largest 32-bit real is about 3.4e38. Storing 1e99 would put an infinity into the table,
    // so the old 0.3 must remain.
    EXPECT_FLOAT_EQ(PARTAB.LOCPAR.VAL(1, 1), 0.3f);
    EXPECT_EQ(invertedAt(3), 23);
}

}  // namespace
