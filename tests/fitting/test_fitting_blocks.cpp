#include <gtest/gtest.h>

#include "blockcheck.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "blocks/parvec.h"

TEST(PartabBlock, TablesHaveTheirShapes) {
    auto& p = PARTAB;
    EXPECT_EQ(offsetIn(p.GLOPAR.VAL, p.GLOPAR.VAL(64, 1)), 63);
    EXPECT_EQ(offsetIn(p.LOCPAR.KON, p.LOCPAR.KON(1, 2)), 48);
    EXPECT_EQ(offsetIn(p.LOCPAR.NAME, p.LOCPAR.NAME(48, 14)), 48 * 14 - 1);
    EXPECT_EQ(offsetIn(p.AFRPAR.SCALE, p.AFRPAR.SCALE(1, 14)), 13);
    EXPECT_EQ(offsetIn(p.GARPAR.IDX, p.GARPAR.IDX(1, 6)), 5);
    EXPECT_EQ(offsetIn(p.BASPAR.UPP, p.BASPAR.UPP(1, 6)), 5);
    EXPECT_EQ(offsetIn(p.GLOINT, p.GLOINT(24, 1)), 23);
    EXPECT_EQ(offsetIn(p.LOCINT, p.LOCINT(1, 14)), 32 * 13);
    EXPECT_EQ(offsetIn(p.BLINT, p.BLINT(2, 6)), 11);
    EXPECT_EQ(p.PARTTL.size(), 4u);
    EXPECT_EQ(p.PARTTL(1).len(), 57);
    EXPECT_EQ(p.PARIN.len(), 40);
    EXPECT_EQ(FITCTL.CTL.size(), 13u);
}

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
    EXPECT_EQ(p.GLOINT(kGiNSub, 1), 14);
    FITCTL.MODEL() = 41;
    FITCTL.FITCTN(13) = "Pass";
    EXPECT_EQ(FITCTL(kFcModel), 41);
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

TEST(FitWorkingData, ShapesAndDeclaredBounds) {
    // A class's best vector at a level is one column of 672 positions.
    auto& b = BSTVEC.PBEST;
    EXPECT_EQ(&b(1, 2, 1) - &b(1, 1, 1), 672);
    EXPECT_EQ(offsetIn(b, b(672, 5, 4)), 672 * 5 * 4 - 1);
    // THEO(channel, spectrum, site 0:14, level 0:3).
    auto& th = MODSPC.THEO;
    EXPECT_EQ(&th(1, 1, 0, 0), th.data());
    EXPECT_EQ(offsetIn(th, th(1, 1, 1, 0)), 1024 * 6);
    EXPECT_EQ(offsetIn(th, th(1, 1, 0, 1)), 1024 * 6 * 15);
    EXPECT_EQ(offsetIn(th, th(1024, 6, 14, 3)), 1024 * 6 * 15 * 4 - 1);
    EXPECT_EQ(th.col(2, 14, 3) + 1024, th.col(3, 14, 3));
    auto& w = PARWRK;
    EXPECT_EQ(offsetIn(w.PLOC, w.PLOC(1, 14)), 48 * 13);
    EXPECT_EQ(offsetIn(w.PGLO, w.PGLO(64, 1)), 63);
    EXPECT_EQ(w.PFRAC.size(), 14u);
    EXPECT_EQ(w.PBASE.size() + w.PGAREA.size(), 12u);
    EXPECT_EQ(FITSTA.IREPLT.size(), 4u);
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
    EXPECT_EQ(FITSTA.FITSTA, kFsRunning);
    EXPECT_TRUE(allEqual(FITSTA.IREPLT, 0));
    EXPECT_TRUE(allEqual(PARWRK.PGLO, 0.0f));
    EXPECT_EQ(PARWRK.RCHMIN, 0.0f);
    EXPECT_EQ(PARWRK.NEVLC, 0);
    EXPECT_EQ(BSTVEC.PBEST(672, 5, 4), 0.0f);
    EXPECT_EQ(MODSPC.THEO(1024, 6, 14, 3), 0.0f);
}

TEST(ParvecBlock, HoldsFullTables) {
    // 64 global parameters; 14 sites of header, 48 local parameters and an
    // area fraction; 6 spectra of header, area, baseline, separator, field
    // and temperature.
    EXPECT_EQ(PARVEC.PVVAL.size(), std::size_t(64 + 14 * 50 + 6 * 6));
    EXPECT_EQ(PARVEC.PVNAME.size(), PARVEC.PVID.size());
    EXPECT_EQ(PARVEC.PVNAME(1).len(), 10);
    PARVEC.PVNUM = 800;
    PARVEC.PVNAME(800) = "==========";
    PARVEC.PVKIND(800) = kPvBase;
    resetParvec();
    EXPECT_EQ(PARVEC.PVNUM, 0);
    EXPECT_TRUE(allBlank(PARVEC.PVNAME));
    EXPECT_TRUE(allEqual(PARVEC.PVKIND, 0));
}
