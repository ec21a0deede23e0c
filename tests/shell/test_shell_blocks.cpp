/*
 * Checks that the shell's global state blocks go back to blank text, zero numbers and false
 * switches when their reset functions run. Each test first writes non-default values into the
 * blocks, then calls the resets and reads the same globals again, so a reset that skipped one of
 * those fields would fail. The text fields go through one table that is walked twice, before and
 * after the resets.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "blockcheck.h"
#include "shellkit/curcat.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"

namespace {
struct TextField {
    const char* name;
    FTextRef text;
    int len;
};

// The lengths are written out by hand, so changing a field's size in its block must be matched
// here. Rows come from three blocks, CFGPTH, PROGID and PLTFNT; a row from another block also
// needs that block's reset called in the test below.
std::vector<TextField> cfgTexts() {
    auto& c = CFGPTH;
    return {{"HOMEDIR", c.HOMEDIR, kSysPathLen},
            {"POSTSCRIPT", c.POSTSCRIPT, 80},
            {"LASERJET", c.LASERJET, 80},
            {"PSINIT", c.PSINIT, kSysPathLen},
            {"PSOUT", c.PSOUT, kSysPathLen},
            {"MONTE", c.MONTE, 80},
            {"HPGL", c.HPGL, 80},
            {"PARMASK", c.PARMASK, 20},
            {"SPECMASK", c.SPECMASK, 20},
            {"PATHSEP", c.PATHSEP, 1},
            {"SHELL", c.SHELL, 20},
            {"SCREENFILE", c.SCREENFILE, 40},
            {"TEXT", c.TEXT, 80},
            {"EPSON", c.EPSON, 80},
            {"DATADIR", c.DATADIR, kSysPathLen},
            {"UNIXGRAPHCMD", c.UNIXGRAPHCMD, 40},
            {"UNIXTEXTCMD", c.UNIXTEXTCMD, 40},
            {"PRTFILE", c.PRTFILE, 80},
            {"PLTFILE", c.PLTFILE, 80},
            {"DEMOPATH", PROGID.DEMOPATH, 3},
            {"PROGID", PROGID.PROGID, 5},
            {"CHJUST", PLTFNT.CHJUST, 1}};
}
}  // namespace

TEST(ShellBlocks, TextLengthsAndResetToBlanks) {
    for (auto& f : cfgTexts()) {
        EXPECT_EQ(f.text.len(), f.len) << f.name;
        // These 16 characters are more than the shortest fields hold (PATHSEP 1, DEMOPATH 3,
        // PROGID 5), so the assignment must cut the value to the field's length.
        f.text = "configured value";
    }
    HDRLAB.RLABEL(20) = "Field [kG]";
    HDRLAB.ILABEL(1) = "Channels";
    PLTFNT.FONTS(4) = "complexg.chr";
    CFGPTH.LDATA = 9;
    resetCfgpth();
    resetProgid();
    resetPltfnt();
    resetHdrlab();
    for (auto& f : cfgTexts()) EXPECT_EQ(f.text.lenTrim(), 0) << f.name;
    EXPECT_EQ(CFGPTH.LDATA, 0);
    EXPECT_EQ(HDRLAB.RLABEL.size(), 20u);
    EXPECT_EQ(HDRLAB.RLABEL(1).len(), 20);
    EXPECT_TRUE(allBlank(HDRLAB.RLABEL));
    EXPECT_TRUE(allBlank(HDRLAB.ILABEL));
    EXPECT_EQ(PLTFNT.FONTS(1).len(), 72);
    EXPECT_TRUE(allBlank(PLTFNT.FONTS));
}

TEST(ShellBlocks, ResetClearsSwitchesAndNumbers) {
    SWITCH.GROPEN = true;
    SWITCH.HAVETAB = true;
    SWITCH.CALMODE = true;
    SWITCH.GETIW = 9;
    SWITCH.DIAG4 = 2;
    TXTSCR.ISTYLE = -1;
    IOUNIT.LOGU = 12;
    PHYCON.BOHRM = 0.0466872f;
    // One element is set, but the check after the reset scans the whole array.
    PLTLAY.OTDRAWN(20) = true;
    PLTLAY.ZOOMXMAX = 1.0f;
    resetSwitch();
    resetTxtscr();
    resetIounit();
    resetPhycon();
    resetPltlay();
    EXPECT_FALSE(SWITCH.GROPEN || SWITCH.HAVETAB || SWITCH.CALMODE);
    EXPECT_EQ(SWITCH.GETIW + SWITCH.DIAG4, 0);
    EXPECT_EQ(TXTSCR.ISTYLE, 0);
    EXPECT_EQ(IOUNIT.LOGU, 0);
    EXPECT_EQ(PHYCON.BOHRM, 0.0f);
    EXPECT_TRUE(allEqual(PLTLAY.OTDRAWN, false));
    EXPECT_EQ(PLTLAY.ZOOMXMAX, 0.0f);
}

TEST(CurcatBlock, ResetZeroes) {
    auto& c = CURCAT;
    c.OTY(2048, 14) = 1.0f;
    c.OTX(2048, 14) = 1.0f;
    c.OTLAST(14) = 2048;
    c.OTCOL(14) = 231;
    c.OTNEG(14) = true;
    resetCurcat();
    EXPECT_TRUE(allEqual(c.OTY, 0.0f));
    EXPECT_TRUE(allEqual(c.OTX, 0.0f));
    EXPECT_EQ(c.OTLAST(14), 0);
    EXPECT_EQ(c.OTCOL(14), 0);
    EXPECT_FALSE(c.OTNEG(14));
}
