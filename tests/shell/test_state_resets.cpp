// The blocks of state the shell's helpers keep from one call to the next:
// each reset gives what a fresh start has.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/recio.h"
#include "shellkit/intprn.h"
#include "shellkit/opntxt.h"
#include "shellkit/pspm.h"
#include "shell_fixture.h"

// The open report's target and the printer copies' serial: after the reset
// the next printer copy takes the first name again.
TEST_F(ShellTest, ReportTargetResetsToTheStart) {
    const char* old = std::getenv("TEMP");
    const std::string saved = old ? old : "";
    ::setenv("TEMP", dir.c_str(), 1);
    IOUNIT.ITXT = 12;
    CFGPTH.TEXT = "prn";
    const std::string first =
        (dir / ("zorva_report_" + std::to_string(::getpid()) + "_1.txt")).string();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        resetTxtrep();
        EXPECT_EQ(TXTREP.SERIAL, 0);
        EXPECT_TRUE(TXTREP.TARGET.file.empty());
        EXPECT_FALSE(TXTREP.TARGET.printer);
        bool opened = true;
        int ierr = -1;
        OPNTXT(opened, ierr);
        ASSERT_EQ(ierr, 0);
        EXPECT_TRUE(TXTREP.TARGET.printer);
        EXPECT_EQ(TXTREP.TARGET.file, first);
        EXPECT_EQ(TXTREP.SERIAL, 1);
        resetRecunits();  // the page is dropped, never printed
    }
    old ? ::setenv("TEMP", saved.c_str(), 1) : ::unsetenv("TEMP");
    resetTxtrep();
}

// The hard-copy driver chosen last and the custom plot dialogue's state.
TEST_F(ShellTest, HardcopyDriverAndPlotDialogueReset) {
    HCDRV.DRIVER = 4;
    EXPECT_EQ(GHCDriverNumber(), 4);
    resetHcdrv();
    EXPECT_EQ(GHCDriverNumber(), 1);

    PSDLG.TEMPS = {"tmp01_x.ps"};
    PSDLG.TARGET = "x.ps";
    PSDLG.WORK.path = ".x.ps.tmp";
    PSDLG.DONE = PSDLG.PRINTER = PSDLG.PRINTERKEPT = true;
    PSDLG.PLOT.NAME = "x.ps";
    PSDLG.SPEC.n = 3;
    PSDLG.MP(1) = true;
    resetPsdlg();
    EXPECT_TRUE(psTemporaryFiles().empty());
    EXPECT_TRUE(PSDLG.TARGET.empty());
    EXPECT_TRUE(PSDLG.WORK.path.empty());
    EXPECT_FALSE(PSDLG.DONE || PSDLG.PRINTER || PSDLG.PRINTERKEPT);
    EXPECT_TRUE(PSDLG.PLOT.NAME.isBlank());
    EXPECT_EQ(PSDLG.SPEC.n, 0);
    EXPECT_FALSE(PSDLG.MP(1));
}
