/*
 * Puts non-blank or non-zero values into the global parameter, control, status and work blocks,
 * calls their reset functions, and checks that the blocks read blank or zero again. The blocks are
 * shared globals, so each test dirties them first; otherwise a check could pass on values that
 * were already clear.
 */
#include <gtest/gtest.h>

#include "blockcheck.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "blocks/parvec.h"

TEST(PartabBlock, ResetZeroesNumbersAndBlanksTexts) {
    auto& p = PARTAB;
    p.LOCPAR.NAME(48, 14) = "Width";
    p.LOCPAR.VAL(48, 14) = 0.19f;
    p.GLOINM(24, 1) = "Nstates";
    p.LOCINM(32, 14) = "Spin";
    p.PARTTL(4) = "title";
    p.PARIN = "in.spi";
    p.PAROUT = "out.spi";
    p.NGLOB = 1;
    p.NSUB() = 14;
    // NSUB() is another way into GLOINT: the 14 stored through it must come back from the kGiNSub
    // entry of column 1.
    EXPECT_EQ(p.GLOINT(kGiNSub, 1), 14);
    FITCTL.MODEL() = 41;
    FITCTL.FITCTN(13) = "Pass";
    EXPECT_EQ(FITCTL(kFcModel), 41);
    // The model number is control word 11, so 41 set through MODEL() reads back by plain index
    // too.
    EXPECT_EQ(FITCTL(11), 41);
    resetPartab();
    resetFitctl();
    EXPECT_TRUE(allBlank(p.LOCPAR.NAME));
    EXPECT_TRUE(allBlank(p.GLOINM));
    EXPECT_TRUE(allBlank(p.LOCINM));
    EXPECT_TRUE(allBlank(p.PARTTL));
    EXPECT_TRUE(p.PARIN.isBlank() && p.PAROUT.isBlank());
    EXPECT_TRUE(allEqual(p.LOCPAR.VAL, 0.0f));
    EXPECT_EQ(p.NGLOB + p.NSUB(), 0);
    EXPECT_TRUE(allBlank(FITCTL.FITCTN));
    EXPECT_TRUE(allEqual(FITCTL.CTL, 0));
}

TEST(FitWorkingData, ResetZeroes) {
    FITSTA.FITSTA = kFsAbort;
    FITSTA.IREPLT(4) = -1;
    PARWRK.PGLO(64, 1) = -2718281760768.0f;
    PARWRK.RCHMIN = 1e38f;
    PARWRK.NEVLC = 7;
    BSTVEC.PBEST(672, 5, 4) = 1.0f;
    MODSPC.THEO(1024, 6, 14, 3) = 1.0f;
    resetFitsta();
    resetParwrk();
    resetBstvec();
    resetModspc();
    // Reset must leave the status at kFsRunning, replacing the kFsAbort set above.
    EXPECT_EQ(FITSTA.FITSTA, kFsRunning);
    EXPECT_TRUE(allEqual(FITSTA.IREPLT, 0));
    EXPECT_TRUE(allEqual(PARWRK.PGLO, 0.0f));
    EXPECT_EQ(PARWRK.RCHMIN, 0.0f);
    EXPECT_EQ(PARWRK.NEVLC, 0);
    EXPECT_EQ(BSTVEC.PBEST(672, 5, 4), 0.0f);
    EXPECT_EQ(MODSPC.THEO(1024, 6, 14, 3), 0.0f);
}

TEST(ParvecBlock, ResetEmptiesTheVector) {
    PARVEC.PVNUM = 800;
    PARVEC.PVNAME(800) = "==========";
    PARVEC.PVKIND(800) = kPvBase;
    resetParvec();
    EXPECT_EQ(PARVEC.PVNUM, 0);
    // Setting the count to 0 is not enough: entry 800's name and kind must be cleared as well.
    EXPECT_TRUE(allBlank(PARVEC.PVNAME));
    EXPECT_TRUE(allEqual(PARVEC.PVKIND, 0));
}
