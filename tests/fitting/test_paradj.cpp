// Parameter files of the older versions and their upgrade.
#include <cstring>
#include <string>
#include <vector>

#include "fitting/getpar.h"
#include "fitting/paradj.h"
#include "fitting/pwrite.h"
#include "parfix.h"
#include "runtime/status.h"

using namespace pf;

namespace {

struct OldSite {
    std::vector<int> ints;  // local integer slots from 1 (slot 1 the count)
    bool fraction = true;   // an area-fraction row
    real afVal = 0.5f;
    int afKon = 0;
    real afWeight = 2.0f;
    std::vector<std::pair<real, int>> par;  // value and KON of each local parameter
};

// A file in the layout of the given version: what the old writers wrote.
std::string oldFile(int version, const std::vector<int>& ctl, const std::vector<int>& gint,
                    const std::vector<std::pair<real, int>>& gpar,
                    const std::vector<OldSite>& sites) {
    std::string f =
        " ZORVA Program\n 'out.spi'\n 't1'\n 't2'\n 't3'\n 't4'\n -----\n Fit Controls\n hdr\n";
    for (std::size_t k = 0; k < ctl.size(); ++k)
        f += "  " + std::to_string(k + 1) + " 'C" + std::to_string(k + 1) + "' " +
             std::to_string(ctl[k]) + "\n";
    f += " -----\n Parameter Output File\n 'result.spi'\n -----\n Global Integer\n hdr\n";
    for (std::size_t k = 0; k < gint.size(); ++k)
        f += "  " + std::to_string(101 + k) + " 'G" + std::to_string(k + 1) + "' " +
             std::to_string(gint[k]) + "\n";
    f += " -----\n Global Nonlinear\n hdr\n";
    for (std::size_t k = 0; k < gpar.size(); ++k)
        f += "  " + std::to_string(101 + k) + " 'GP" + std::to_string(k + 1) + "' " +
             std::to_string(gpar[k].first) + " " + std::to_string(gpar[k].second) + " -1.0 9.0\n";
    int s = 0;
    for (const OldSite& site : sites) {
        ++s;
        f += "Local  " + std::to_string(s) + "\n Local Integer\n hdr\n";
        for (std::size_t k = 0; k < site.ints.size(); ++k)
            f += "  " + std::to_string(100 * s + 1 + int(k)) + " 'L" + std::to_string(s) + "_" +
                 std::to_string(k + 1) + "' " + std::to_string(site.ints[k]) + "\n";
        f += " -----\n Local Linear\n hdr\n";
        if (site.fraction) {
            f += "  " + std::to_string(100 * s + 1) + " 'Frac" + std::to_string(s) + "' " +
                 std::to_string(site.afVal) + " " + std::to_string(site.afKon);
            if (version <= -2) f += " " + std::to_string(site.afWeight);
            f += "\n";
        }
        f += " -----\n Local Nonlinear\n hdr\n";
        for (std::size_t i = 0; i < site.par.size(); ++i)
            f += "  " + std::to_string(100 * s + 1 + int(i)) + " 'P" + std::to_string(s) + "_" +
                 std::to_string(i + 1) + "' " + std::to_string(site.par[i].first) + " " +
                 std::to_string(site.par[i].second) + " -10.0 10.0\n";
    }
    return f;
}

std::vector<std::pair<real, int>> params(int n, int kon0 = 0) {
    std::vector<std::pair<real, int>> v;
    for (int i = 1; i <= n; ++i) v.push_back({real(i) + 0.5f, kon0});
    return v;
}

}  // namespace

class OldVersion : public ParFile {};

TEST_F(OldVersion, MinusThreeRenumbersCodesAndInsertsTheFractionCount) {
    // Two sites of five local parameters; site 2's third is tied to site 1's
    // third (old running number 3) and site 2's fifth is free (number 10).
    OldSite s1{{3, 5, 7}, true, 0.25f, 1, 3.0f, params(5)};
    OldSite s2{{3, 5, 8}, true, 0.75f, 5, 4.0f, params(5)};
    s1.par[0].second = 1;   // free
    s1.par[2].second = 3;   // free
    s2.par[2].second = 3;   // tied to site 1, row 3
    s2.par[4].second = 10;  // free
    s2.par[1].second = 99;  // names no parameter: fixed
    const std::string f = oldFile(-3, {13, -3, 0, 1, 1, 1, 1, 1, 0, 0, 2, 1, 0}, {3, 2, 2},
                                  {{1.5f, 2}, {2.5f, 0}}, {s1, s2});
    writeFile(file("m3.spi"), f);
    ASSERT_EQ(load(file("m3.spi")), 0);
    const auto& p = PARTAB;
    EXPECT_EQ(FITCTL(2), -6);
    EXPECT_EQ(FITCTL.FITCTN(10), "Perturb");
    EXPECT_EQ(p.GLOPAR.KON(1, 1), 102);  // old global code 2 -> row 2 of block 1
    EXPECT_EQ(p.GLOPAR.KON(2, 1), 0);
    EXPECT_EQ(p.LOCPAR.KON(1, 1), 101);
    EXPECT_EQ(p.LOCPAR.KON(3, 1), 103);
    EXPECT_EQ(p.LOCPAR.KON(3, 2), 103);
    EXPECT_EQ(p.LOCPAR.KON(5, 2), 205);
    EXPECT_EQ(p.LOCPAR.KON(2, 2), 0);
    // Slot 3 inserted: count, "Nlnpar", the former slot 3 one higher.
    for (int s = 1; s <= 2; ++s) {
        EXPECT_EQ(p.LOCINT(1, s), 4) << s;
        EXPECT_EQ(p.LOCINT(2, s), 5) << s;
        EXPECT_EQ(p.LOCINT(3, s), 1) << s;
        EXPECT_EQ(p.LOCINM(3, s), "Nlnpar") << s;
        EXPECT_EQ(p.LOCINT(4, s), s == 1 ? 7 : 8) << s;
        EXPECT_EQ(p.LOCINM(4, s), s == 1 ? "L1_3" : "L2_3") << s;
    }
    // Area fractions: weights read, old site codes (5 is beyond the sites).
    EXPECT_EQ(p.AFRPAR.SCALE(1, 1), 3.0f);
    EXPECT_EQ(p.AFRPAR.SCALE(1, 2), 4.0f);
    EXPECT_EQ(p.AFRPAR.KON(1, 1), 101);
    EXPECT_EQ(p.AFRPAR.KON(1, 2), 0);
    EXPECT_EQ(p.AFRPAR.UPP(1, 2), 1.0f);

    // The upgraded set survives a write and a read as a current file.
    int ierr = -1;
    PWRITE(file("m3new.spi"), ierr);
    ASSERT_EQ(ierr, 0);
    const PartabBlock upgraded = PARTAB;
    ASSERT_EQ(load(file("m3new.spi")), 0);
    EXPECT_EQ(std::memcmp(&upgraded, &PARTAB, sizeof upgraded), 0);
}

TEST_F(OldVersion, ZeroMovesTheSiteCountAndRearrangesTheOneSpinSites) {
    // Version 0: control 2 the log switch (1), control 3 the site count (2).
    OldSite a{{2, 10}, true, 0.4f, 2, 0.0f, params(10)};
    OldSite b{{2, 10}, true, 0.6f, 0, 0.0f, params(10)};
    a.par[8].second = 9;   // free, old row 9
    a.par[9].second = 20;  // tied to site 2's row 10
    a.par[3].second = 4;   // free
    b.par[9].second = 20;  // free
    const std::string f =
        oldFile(0, {11, 1, 2, 10, 10, 10, 1, 1, 0, 0, 1}, {4, 1, 77, 5}, {{3.0f, 1}}, {a, b});
    writeFile(file("v0.spi"), f);
    ASSERT_EQ(load(file("v0.spi")), 0);
    const auto& p = PARTAB;
    const auto& t = p.LOCPAR;
    EXPECT_EQ(FITCTL(2), -6);
    EXPECT_EQ(FITCTL.FITCTN(2), "Version #");
    EXPECT_EQ(FITCTL(3), 1);
    EXPECT_EQ(FITCTL.FITCTN(3), "C2");
    EXPECT_EQ(FITCTL.FITCTN(10), "Perturb");
    EXPECT_EQ(p.NSUB(), 2);
    EXPECT_EQ(p.GLOINT(1, 1), 5);
    EXPECT_EQ(p.GLOINM(3, 1), "C3");
    EXPECT_EQ(p.GLOINT(4, 1), 77);  // former slots 3 and 4 one higher
    EXPECT_EQ(p.GLOINM(4, 1), "G3");
    EXPECT_EQ(p.GLOINT(5, 1), 5);
    EXPECT_EQ(p.GLOPAR.KON(1, 1), 101);
    // Area fractions of version 0: no weight (1.0), site codes renumbered.
    EXPECT_EQ(p.AFRPAR.SCALE(1, 1), 1.0f);
    EXPECT_EQ(p.AFRPAR.KON(1, 1), 201);
    EXPECT_EQ(p.AFRPAR.KON(1, 2), 0);
    for (int s = 1; s <= 2; ++s) {
        EXPECT_EQ(p.LOCINT(1, s), 3) << s;
        EXPECT_EQ(p.LOCINT(2, s), 13) << s;
        EXPECT_EQ(p.LOCINT(3, s), 1) << s;
        // Rows 12, 13 are the old 9, 10; rows 9..11 copies of 3..5, fixed.
        EXPECT_EQ(t.VAL(12, s), 9.5f) << s;
        EXPECT_EQ(t.VAL(13, s), 10.5f) << s;
        EXPECT_EQ(t.NAME(12, s), s == 1 ? "P1_9" : "P2_9") << s;
        for (int i = 9; i <= 11; ++i) {
            EXPECT_EQ(t.VAL(i, s), t.VAL(i - 6, s)) << s << " " << i;
            EXPECT_EQ(t.LOW(i, s), -10.0f);
            EXPECT_EQ(t.KON(i, s), 0);
            EXPECT_EQ(t.SCALE(i, s), 1.0f);
        }
        EXPECT_EQ(t.NAME(3, s), "AL efg");
        EXPECT_EQ(t.NAME(5, s), "GA efg");
        EXPECT_EQ(t.NAME(9, s), "AL A");
        EXPECT_EQ(t.NAME(11, s), "GA A");
    }
    // Codes follow their rows: old row 9 -> 12, a tie to site 2's row 10 -> 213.
    EXPECT_EQ(t.KON(12, 1), 112);
    EXPECT_EQ(t.KON(13, 1), 213);
    EXPECT_EQ(t.KON(13, 2), 213);
    EXPECT_EQ(t.KON(4, 1), 104);
}

TEST_F(OldVersion, ZeroWithNineParametersIsNotRearrangedAndReadsItsSiteCount) {
    OldSite a{{2, 9}, true, 0.4f, 0, 0.0f, params(9)};
    // Three sites in control 3, whatever the third global integer holds.
    const std::string f =
        oldFile(0, {11, 0, 3, 10, 10, 10, 1, 1, 0, 0, 11}, {3, 0, 1}, {}, {a, a, a});
    writeFile(file("v0b.spi"), f);
    ASSERT_EQ(load(file("v0b.spi")), 0);
    EXPECT_EQ(PARTAB.NSUB(), 3);
    EXPECT_EQ(PARTAB.GLOINT(4, 1), 1);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(PARTAB.LOCINT(2, s), 9);
        EXPECT_EQ(PARTAB.LOCPAR.VAL(9, s), 9.5f);
        EXPECT_EQ(PARTAB.LOCPAR.NAME(3, s), "P" + std::to_string(s) + "_3");
    }
}

TEST_F(OldVersion, MinusOneAndMinusFive) {
    OldSite a{{2, 2}, true, 0.3f, 1, 0.0f, params(2, 0)};
    writeFile(file("m1.spi"),
              oldFile(-1, {12, -1, 0, 1, 1, 1, 0, 0, 0, 0, 2, 1}, {3, 0, 1}, {}, {a}));
    ASSERT_EQ(load(file("m1.spi")), 0);
    EXPECT_EQ(PARTAB.AFRPAR.SCALE(1, 1), 1.0f);
    EXPECT_EQ(PARTAB.AFRPAR.KON(1, 1), 101);
    EXPECT_EQ(PARTAB.LOCINT(1, 1), 3);
    EXPECT_EQ(PARTAB.LOCINT(3, 1), 1);

    // -5: area-fraction rows by the count of slot 3; only the name of
    // control 10 changes.
    OldSite b{{3, 2, 0}, false, 0, 0, 0, params(2, 0)};
    OldSite c{{4, 2, 1, 6}, true, 0.3f, 202, 7.0f, params(2, 0)};
    c.par[1].second = 102;
    writeFile(file("m5.spi"), oldFile(-5, {13, -5, 0, 1, 1, 1, 0, 0, 0, 9, 2, 1, 0}, {3, 1, 2},
                                      {{1.0f, 101}}, {b, c}));
    ASSERT_EQ(load(file("m5.spi")), 0);
    EXPECT_EQ(FITCTL(2), -6);
    EXPECT_EQ(FITCTL.FITCTN(10), "Perturb");
    EXPECT_EQ(FITCTL(10), 9);
    EXPECT_EQ(PARTAB.AFRPAR.NAME(1, 1), "Error");
    EXPECT_EQ(PARTAB.AFRPAR.KON(1, 2), 202);
    EXPECT_EQ(PARTAB.AFRPAR.SCALE(1, 2), 7.0f);
    EXPECT_EQ(PARTAB.LOCPAR.KON(2, 2), 102);
    EXPECT_EQ(PARTAB.GLOPAR.KON(1, 1), 101);
    EXPECT_EQ(PARTAB.LOCINT(1, 2), 4);
    EXPECT_EQ(PARTAB.LOCINT(4, 2), 6);
}

TEST_F(OldVersion, MissingFractionRowOfAnOlderVersionIsABadFile) {
    // A -2 file whose site lacks its area-fraction row: the dashed line is
    // read as the row.
    OldSite a{{2, 2}, false, 0, 0, 0, params(2)};
    writeFile(file("m2.spi"),
              oldFile(-2, {13, -2, 0, 1, 1, 1, 0, 0, 0, 0, 2, 1, 0}, {3, 0, 1}, {}, {a}));
    EXPECT_GT(load(file("m2.spi")), 0);
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0], "Error: BAD PARAMETER FILE");
}

TEST_F(OldVersion, NoRoomForTheInsertedSlotIsRefused) {
    std::vector<int> g(24, 0);
    g[0] = 24;
    OldSite a{{2, 1}, true, 0.3f, 0, 0.0f, params(1)};
    writeFile(file("g24.spi"), oldFile(0, {11, 0, 1, 1, 1, 1, 0, 0, 0, 0, 2}, g, {}, {a}));
    const PartabBlock before = PARTAB;
    EXPECT_EQ(load(file("g24.spi")), St::kTooLong);
    EXPECT_EQ(std::memcmp(&before, &PARTAB, sizeof before), 0);

    std::vector<int> l(32, 0);
    l[0] = 32;
    l[1] = 1;
    OldSite b{l, true, 0.3f, 0, 0.0f, params(1)};
    // Version 0: the site count is fit control 3, whatever global slot 3 holds.
    writeFile(file("v0l32.spi"),
              oldFile(0, {11, 0, 1, 1, 1, 1, 0, 0, 0, 0, 2}, {3, 0, 0}, {}, {b}));
    EXPECT_EQ(load(file("v0l32.spi")), St::kTooLong);
    EXPECT_EQ(std::memcmp(&before, &PARTAB, sizeof before), 0);
    writeFile(file("l32.spi"),
              oldFile(-4, {13, -4, 0, 1, 1, 1, 0, 0, 0, 0, 2, 1, 0}, {3, 0, 1}, {}, {b}));
    EXPECT_EQ(load(file("l32.spi")), St::kTooLong);
    EXPECT_EQ(std::memcmp(&before, &PARTAB, sizeof before), 0);
    // The same count in a -5 file is fine: nothing is inserted.
    b.fraction = false;
    writeFile(file("l32c.spi"),
              oldFile(-5, {13, -5, 0, 1, 1, 1, 0, 0, 0, 0, 2, 1, 0}, {3, 0, 1}, {}, {b}));
    EXPECT_EQ(load(file("l32c.spi")), 0);
    // PARADJ alone on such a set changes nothing.
    FITCTL(2) = -4;
    const PartabBlock full = PARTAB;
    PARADJ();
    EXPECT_EQ(std::memcmp(&full, &PARTAB, sizeof full), 0);
    EXPECT_EQ(FITCTL(2), -4);
}

TEST_F(OldVersion, CurrentSetPassesUnchanged) {
    buildTestSet();
    const PartabBlock before = PARTAB;
    const FitctlBlock beforeCtl = FITCTL;
    PARADJ();
    EXPECT_EQ(std::memcmp(&before, &PARTAB, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&beforeCtl, &FITCTL, sizeof beforeCtl), 0);
}
