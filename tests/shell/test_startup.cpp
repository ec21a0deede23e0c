#include "physics/fftwrk.h"
#include "screenlib/text/zscreenmode.h"
#include "shell_fixture.h"
#include "shell/geti.h"
#include "shell/message.h"

TEST_F(ShellTest, WholeRunThroughBannerAndExit) {
    enter();    // banner
    type("f");  // Files
    type("x");  // Exit
    type("y");  // confirmed
    EXPECT_EQ(ZORVA4(), 0);
    EXPECT_LE(host().pending(), 1u);  // at most the last key-up is left
    EXPECT_EQ(FFTWRK.NFFT, 2048);
    EXPECT_EQ(PROGID.PROGID.trimmed(), "ZORVA");
}

TEST_F(ShellTest, BannerWaitsForEnter) {
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    EXPECT_EQ(trimmed(row(1)), std::string(29, ' ') + "Program ZORVA4 ver.F");
    EXPECT_EQ(trimmed(row(2)), std::string(34, ' ') + "Feb 25, 2013");
    EXPECT_EQ(trimmed(row(25)), "Press ENTER to continue...");
    EXPECT_EQ(ZScreenQuery(2), 80);
    EXPECT_EQ(ZScreenQuery(3), 25);
}

TEST_F(ShellTest, ExitAnsweredNoKeepsRunning) {
    enter();
    type("fx");
    key(VK::Return, 13);  // Enter and Esc do not answer the question
    esc();
    type("n");  // no: the Files drop-down opens again
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    EXPECT_EQ(row(2, 10, 25), " Data Load      ");
    EXPECT_EQ(trimmed(row(9, 10, 40)), " Exit");
}

TEST_F(ShellTest, ExitAfterNoThenYes) {
    enter();
    type("fx");
    esc();
    type("n");
    type("xY");
    EXPECT_EQ(ZORVA4(), 0);
}

TEST_F(ShellTest, ListGeometryFromTheScreen) {
    startScreens();
    EXPECT_EQ(TXTSCR.ROWS, 25);
    EXPECT_EQ(TXTSCR.COLUMNS, 80);
    EXPECT_EQ(TXTSCR.LSTTOP, 4);
    EXPECT_EQ(TXTSCR.LSTBOT, 24);
    EXPECT_EQ(TXTSCR.LSTPAG, 19);
    EXPECT_EQ(TXTSCR.LSTCOL, 68);
    // No graphics screen yet: text only.
    EXPECT_FALSE(SWITCH.GROPEN);
    EXPECT_EQ(TXTSCR.XPIXELS, 1);
    // ENDGR twice changes nothing when graphics is not open.
    ENDGR();
    ENDGR();
    EXPECT_EQ(ZScreenQuery(3), 25);
}

TEST_F(ShellTest, SpectraRoutinesTalkThroughTheShell) {
    EXPECT_TRUE(runDry([] { ZORVA4(); }));  // stops at the banner, hooks installed
    MESSAGE("Data saved to ~disk~.");
    EXPECT_EQ(trimmed(row(1)), "Data saved to disk.");
    host().typeText("y");
    EXPECT_TRUE(GETYN("Replace it?"));
    host().typeText("n");
    EXPECT_FALSE(GETYN("Replace it?"));
    ERRMSG("Error:  Data ~NOT~ saved to disk.");
    EXPECT_EQ(host().bells, 1);
}
