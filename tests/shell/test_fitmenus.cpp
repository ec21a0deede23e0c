#include "shell/options41.h"
#include "shell/plotmsg.h"
#include "shell_fixture.h"

class FitMenuTest : public ShellKeys {};

TEST_F(FitMenuTest, InFitBarIgnoresEscAndOtherKeys) {
    freshRun({27, 178, 16}, [] { REPMNU(0, 0.0f); });
    EXPECT_EQ(trimmed(row(1)),
              "Paused:   Next Spec  Print      Options    Zoom       Continue   Abort");
    EXPECT_EQ(colour(11, 1), kColInvert);
}

TEST_F(FitMenuTest, ContinueRestoresTheTopRows) {
    startScreens();
    ZTextWriteAt(1, 1, "the bar before");
    ZTextWriteAt(1, 2, "second row");
    FITSTA.FITSTA = 0;
    press({'c'});
    REPMNU(1, 0.0f);
    EXPECT_EQ(trimmed(row(1)), "the bar before");
    EXPECT_EQ(trimmed(row(2)), "second row");
    EXPECT_EQ(FITSTA.FITSTA, 0);
}

TEST_F(FitMenuTest, AbortAsksFirst) {
    startScreens();
    press({'a', 'n', 'c'});  // No: the fit goes on after Continue
    REPMNU(0, 0.0f);
    EXPECT_EQ(FITSTA.FITSTA, 0);
    press({'a', 'y'});
    REPMNU(0, 0.0f);
    EXPECT_EQ(FITSTA.FITSTA, 3);
}

TEST_F(FitMenuTest, NextSpecCyclesTheFitTable) {
    startScreens();
    FITTAB.NTAB = 1;
    SPCLST.ITAB = 1;
    press({'n', 'c'});
    REPMNU(0, 0.0f);
    EXPECT_EQ(SPCLST.ITAB, 1);  // one spectrum: nothing happens
    FITTAB.NTAB = 3;
    press({'n', 'n', 'c'});
    REPMNU(0, 0.0f);
    EXPECT_EQ(SPCLST.ITAB, 3);
    press({'n', 'c'});
    REPMNU(0, 0.0f);
    EXPECT_EQ(SPCLST.ITAB, 1);  // back to 1 after the last
    SWITCH.NOTZOOMED = false;
    press({'z', 'c'});
    REPMNU(0, 0.0f);
    EXPECT_TRUE(SWITCH.NOTZOOMED);  // zoomed: back to the whole range
}

TEST_F(FitMenuTest, InFitOptions) {
    freshRun({'o'}, [] { REPMNU(0, 0.0f); });
    EXPECT_EQ(trimmed(row(11, 27, 46)), "Diff Spec");
}

TEST_F(FitMenuTest, PostFitBar) {
    freshRun({}, [] { PFMENU(); });
    EXPECT_EQ(trimmed(row(1)), "Post-fit  Next Spec  Print      Options    Zoom       Return");
    startScreens();
    FITTAB.NTAB = 2;
    SPCLST.ITAB = 2;
    SWITCH.NOTZOOMED = false;
    press({'n', 178, 27, 'x', 'r'});
    PFMENU();
    EXPECT_EQ(SPCLST.ITAB, 1);
    EXPECT_TRUE(SWITCH.NOTZOOMED);
    press({16, 'r'});  // Ctrl+P prints the plot to the configured device
    PFMENU();
    EXPECT_FALSE(SWITCH.HCOPYON);  // the hard copy was finished
    EXPECT_TRUE(hardcopyWritten());
    // F8 with the whole range shown asks for a zoom box; with no list entry
    // ZOOM says so.
    static std::string plotText;
    plotText.clear();
    plotSetMessageHook([](std::string_view t, bool) { plotText = t; });
    press({178, 'r'});
    PFMENU();
    plotSetMessageHook(nullptr);
    EXPECT_EQ(plotText, "Before ZOOM, please load data to List.");
    EXPECT_TRUE(SWITCH.NOTZOOMED);
}
