#include "screenlib/text/ztextattr.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "shellkit/options41.h"
#include "shell_fixture.h"

class DialogTest : public ShellKeys {
protected:
    // The ON/OFF column of the Options window for row I.
    std::string onOff(int i) { return row(10 + i, 48, 50); }
    std::string optionRow(int i) { return trimmed(row(10 + i, 27, 46)); }
};

TEST_F(DialogTest, OptionsWindowShowsAndToggles) {
    freshRun({}, [] { OPTIONS41(); });
    const char* texts[7] = {
        "Diff Spec",   "Plot Subs",  "Subs->List", "Spectra->List", "Vel. Scale Cal. [F7]",
        "X autoscale", "Y autoscale"};
    const char* shown[7] = {"ON ", "OFF", "OFF", "OFF", "OFF", "ON ", "ON "};
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(optionRow(i), texts[i - 1]);
        EXPECT_EQ(onOff(i), shown[i - 1]) << i;
        EXPECT_EQ(colour(27, 10 + i), i == 1 ? kColInvert : kColNormal);
    }
    EXPECT_EQ(trimmed(row(10, 26, 53)).find("Options") != std::string::npos, true);
    // Down, Enter on each of rows 2-5; Up stops at row 1, Down at row 7.
    freshRun({129, 13, 129, 13, 129, 13, 129, 13, 128, 128, 128, 128, 128, 13},
             [] { OPTIONS41(); });
    EXPECT_TRUE(SWITCH.PLOTSUBS);
    EXPECT_TRUE(SWITCH.KEEPSUBS);
    EXPECT_TRUE(SWITCH.SPECLIST);
    EXPECT_EQ(SWITCH.XSCALE, 2);
    EXPECT_FALSE(SWITCH.DIFFSPEC);
    EXPECT_EQ(onOff(5), "ON ");  // ON exactly when the axis is in mm/s
    EXPECT_EQ(onOff(1), "OFF");
    EXPECT_EQ(colour(27, 11), kColInvert);
    freshRun({129, 129, 129, 129, 129, 129, 129, 129, 129}, [] { OPTIONS41(); });
    EXPECT_EQ(colour(27, 17), kColInvert);
}

TEST_F(DialogTest, OptionsEscClosesAndRestores) {
    startScreens();
    ZTextWriteAt(30, 12, "underneath");
    press({129, 27});
    OPTIONS41();
    EXPECT_EQ(row(12, 30, 39), "underneath");
}

TEST_F(DialogTest, AutoscaleOffAsksForLimits) {
    startScreens();
    PLTLAY.ZOOMXMIN = -5.0f;
    PLTLAY.ZOOMXMAX = 5.0f;
    // Row 6, Enter: minimum 1.5, maximum 4, then Esc closes the window.
    press({129, 129, 129, 129, 129, 13, '1', '.', '5', 13, '4', 13, 27});
    OPTIONS41();
    EXPECT_FALSE(SWITCH.AUTOX);
    EXPECT_FLOAT_EQ(PLTLAY.FIXXMIN, 1.5f);
    EXPECT_FLOAT_EQ(PLTLAY.FIXXMAX, 4.0f);
    EXPECT_TRUE(SWITCH.NOTZOOMED);
    EXPECT_EQ(host().bells, 1);  // "X autoscale OFF" with its bell
    // Switching it on again asks nothing.
    press({129, 129, 129, 129, 129, 13, 27});
    OPTIONS41();
    EXPECT_TRUE(SWITCH.AUTOX);
}

TEST_F(DialogTest, AutoscaleEscAtMinimumKeepsItOn) {
    startScreens();
    PLTLAY.ZOOMYMIN = 0.25f;
    press({129, 129, 129, 129, 129, 129, 13, 27, 27});
    OPTIONS41();
    EXPECT_TRUE(SWITCH.AUTOY);
    EXPECT_EQ(host().bells, 0);
    // Esc at the maximum goes back to the minimum question.
    press({129, 129, 129, 129, 129, 129, 13, 13, 27, '2', 13, '3', 13, 27});
    OPTIONS41();
    EXPECT_FALSE(SWITCH.AUTOY);
    EXPECT_FLOAT_EQ(PLTLAY.FIXYMIN, 2.0f);
    EXPECT_FLOAT_EQ(PLTLAY.FIXYMAX, 3.0f);
}

TEST_F(DialogTest, AutoscaleQuestionOnTheMessageRow) {
    freshRun({129, 129, 129, 129, 129, 13}, [] { OPTIONS41(); });
    EXPECT_EQ(row(1, 1, 22), "New minimum X-value?  ");
    EXPECT_EQ(colour(1, 1), kColBright);
    EXPECT_EQ(onOff(6), "OFF");  // shown at once
}

TEST_F(DialogTest, YesNoPopup) {
    freshRun({13, 27, 'x'}, [] { GETYN("ZORVA will close: Are you sure?"); });
    // W = 31 + 4 = 35, X = (80 - 35) / 2 = 22, Y = 25 / 3 = 8.
    EXPECT_EQ(row(9, 24, 54), "ZORVA will close: Are you sure?");
    EXPECT_EQ(row(11, 22 + 15, 22 + 19), "(Y/N)");
    EXPECT_EQ(colour(24, 9), kColEmphsz);
    startScreens();
    ZTextWriteAt(24, 9, "keep me");
    press({13, 27, 'N'});
    EXPECT_FALSE(GETYN("Are you sure you want to ABORT?"));
    EXPECT_EQ(row(9, 24, 30), "keep me");
    press({'y'});
    EXPECT_TRUE(GETYN("Sure?"));
    press({'Y'});
    EXPECT_TRUE(GETYN("Sure?"));
    EXPECT_EQ(TXTSCR.ISTYLE, 1);  // EMPHSZ stays set
}

TEST_F(DialogTest, MessageRowAndStyles) {
    startScreens();
    MESSAGE("Data saved to ~disk~.");
    EXPECT_EQ(trimmed(row(1)), "Data saved to disk.");
    EXPECT_EQ(colour(1, 1), kColBright);
    EXPECT_EQ(attr(1, 1), 2);
    EXPECT_EQ(colour(15, 1), kColEmphsz);
    EXPECT_EQ(colour(19, 1), kColBright);
    EXPECT_EQ(TXTSCR.ISTYLE, 0);
    MESSAGE("odd ~rest");
    EXPECT_EQ(colour(5, 1), kColEmphsz);
    MESSAGE("all bright~");
    EXPECT_EQ(colour(1, 1), kColBright);
    MESSAGE("");
    EXPECT_EQ(trimmed(row(1)), "");
    ERRMSG("Error:  Nothing on LIST to save!");
    EXPECT_EQ(host().bells, 1);
    EXPECT_EQ(trimmed(row(1)), "");  // cleared after the wait
    // Styles send their colours once; RSTCOL after SAVCOL in style 6 gives NORMAL.
    BRIGHT();
    ZTextColourNames("RED", "BLACK");
    BRIGHT();  // still "bright" by the bookkeeping: nothing sent
    ZTextWriteAt(1, 3, "x");
    EXPECT_EQ(colour(1, 3), 4);
    TXTSCR.ISTYLE = 6;
    SAVCOL();
    EMPHSZ();
    RSTCOL();
    EXPECT_EQ(TXTSCR.ISTYLE, 0);
    PUTRS(1, 4, 2.5f);
    EXPECT_EQ(row(4, 1, 8), "2.5     ");
    PUTR(1, 5, 2.5f);
    EXPECT_EQ(row(5, 1, 8), "   2.500");
}

TEST_F(DialogTest, FieldEditorsOnScreen) {
    startScreens();
    int n = 42, k = 0;
    press({'1', '2', '3'});
    EXPECT_TRUE(runDry([&] { GETI(10, 5, n, k, false); }));
    EXPECT_EQ(row(5, 10, 14), "123_ ");
    EXPECT_EQ(colour(10, 5), kColInvert);
    startScreens();
    press({'x'});
    GETI(10, 5, n, k, false);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(k, 'x');
    EXPECT_EQ(row(5, 10, 14), "   42");  // rewritten right-justified
    EXPECT_EQ(colour(10, 5), kColNormal);
    press({'-', '7', 13});
    GETI(10, 5, n, k, false);
    EXPECT_EQ(n, -7);
    real x = 2.5f;
    press({13});
    GETR(20, 6, x, k, false);
    EXPECT_EQ(row(6, 20, 27), "   2.500");
    press({'e', '3', 13});
    GETR(20, 6, x, k, false);
    EXPECT_EQ(x, 1000.0f);
    EXPECT_EQ(row(6, 20, 27), "1000.000");
    FText<10> t = "old";
    press({130, 'x', 27});
    GETS(5, 7, t, 10, k, false);
    EXPECT_EQ(t.trimmed(), "oldx");
    EXPECT_EQ(k, 27);
    EXPECT_EQ(row(7, 5, 14), "oldx      ");
    // A text longer than its field shows its end while typed.
    FText<20> longer;
    press({'a', 'b', 'c', 'd', 'e', 'f', 'g'});
    EXPECT_TRUE(runDry([&] { GETS(5, 8, longer, 5, k, false); }));
    EXPECT_EQ(row(8, 5, 9), "defg_");
    startScreens();
    bool l = false;
    press({'q', 'Y'});
    GETL(5, 9, l, "", "", k, false);
    EXPECT_TRUE(l);
    EXPECT_EQ(row(9, 5, 7), "Yes");
    press({'n'});
    GETL(5, 9, l, "On", "Off", k, false);
    EXPECT_EQ(row(9, 5, 7), "Off");
    // A column and row below 1 mean the text cursor's place.
    MESSAGE("Value?  ");
    press({'5', 13});
    GETI(0, 0, n, k, false);
    EXPECT_EQ(row(1, 9, 13), "    5");
}

// A first key that replaces the shown value leaves nothing of it behind.
TEST_F(DialogTest, FirstKeyClearsTheShownValue) {
    startScreens();
    int n = 98765, k = 0;
    SWITCH.GETIW = 5;
    press({'7'});
    EXPECT_TRUE(runDry([&] { GETI(10, 5, n, k, false); }));
    EXPECT_EQ(row(5, 10, 14), "7_   ");
    real x = -123.456f;
    press({'5'});
    EXPECT_TRUE(runDry([&] { GETR(20, 6, x, k, false); }));
    EXPECT_EQ(row(6, 20, 27), "5_      ");
    struct Case {
        const char* proposed;
        std::initializer_list<int> keys;
        const char* shown;
    } cases[] = {
        {"Press ENTER to continue...", {'x'}, "x_                            "},
        {"*.spi", {'f', 'e'}, "fe_                           "},
        {"*.spi", {' '}, "_                             "},
        {"*.spi", {130}, "*.spi_                        "},  // Right: the text kept for editing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        startScreens();
        FText<30> t = c.proposed;
        press(c.keys);
        EXPECT_TRUE(runDry([&] { GETS(5, 7, t, 30, k, false); }));
        EXPECT_EQ(row(7, 5, 34), c.shown);
    }
}

TEST_F(DialogTest, PickList) {
    startScreens();
    EXPECT_EQ(CHUSPC("Choose"), 0);
    SPCLST.NSPEC = 3;
    for (int k = 1; k <= 3; ++k) {
        SPCLST.SPNAME(k) = "name" + std::to_string(k);
        SPCLST.SPCOMM(1, k) = "comment " + std::to_string(k);
    }
    SPCLST.ICUR = 2;
    press({129, 13});
    EXPECT_EQ(CHUSPC("Choose"), 3);
    EXPECT_EQ(SPCLST.ICUR, 2);  // the pick list does not move the current entry
    press({129, 27});
    EXPECT_EQ(CHUSPC("Choose"), -2);  // left otherwise: minus the current entry
}
