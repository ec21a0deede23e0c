// The flat parameter vector.
#include <gtest/gtest.h>

#include <string>

#include "blocks/fitdata.h"
#include "fitting/makvec.h"
#include "blocks/partab.h"
#include "blocks/parvec.h"
#include "parfix.h"
#include "blocks/shellblk.h"
#include "blocks/fittab.h"

using pf::setEntry;

namespace {

// Lays out the parameters of PARTAB and the header values of FITTAB as one flat list with MAKVEC,
// and compares it with entries worked out by hand. Two ways lead back: GETVEC writes values and
// bounds to PARTAB, GETVC2 writes values to PARWRK and to the table headers. These blocks are
// global, so SetUp resets them before it fills in a small set. MAKVEC has to run before either way
// back, because the identifiers it stores tell where an entry belongs.
class FlatVector : public ::testing::Test {
protected:
    void SetUp() override {
        resetPartab();
        resetFitctl();
        resetParvec();
        resetFittab();
        resetParwrk();
        resetHdrlab();
        HDRLAB.RLABEL(1) = "Field [kG]";
        // At 15 characters this label is longer than a list name, so the first test expects its
        // first ten, "Temperatur"; "Field [kG]" fits exactly.
        HDRLAB.RLABEL(2) = "Temperature [K]";
        auto& p = PARTAB;
        p.NGLOB = 1;
        p.GLOINT(1, 1) = 3;
        p.GLOINT(2, 1) = 2;
        p.NSUB() = 10;
        setEntry(p.GLOPAR, 1, 1, "G1", 1.5f, 101, 1.0f, 2.0f);
        // KON is 0 here, yet the list identifier comes from the position: row 2 of block 1 gives
        // 100 * 1 + 2 = 102.
        setEntry(p.GLOPAR, 2, 1, "G2", 2.5f, 0, 2.0f, 3.0f);
        p.LOCINT(2, 1) = 2;
        p.LOCINT(3, 1) = 1;
        setEntry(p.LOCPAR, 1, 1, "L1", 0.1f, 101, -1.0f, 1.0f);
        setEntry(p.LOCPAR, 2, 1, "L2", 0.2f, 0, 0.0f, 1.0f);
        setEntry(p.AFRPAR, 1, 1, "F1", 0.7f, 101, 0.0f, 1.0f);
        // Sites 2..9: nothing; site 10: one local parameter and a fraction.
        p.LOCINT(2, 10) = 1;
        p.LOCINT(3, 10) = 1;
        setEntry(p.LOCPAR, 1, 10, "L10", 3.0f, 1001, 2.0f, 4.0f);
        setEntry(p.AFRPAR, 1, 10, "F10", 0.3f, 0, 0.0f, 1.0f);
        FITTAB.NTAB = 2;
        p.GAINT(2, 1) = 1;
        p.BLINT(2, 1) = 1;
        p.BLINT(2, 2) = 1;
        setEntry(p.GARPAR, 1, 1, "G.Area", 1.0f, 0, 0.8f, 1.2f);
        setEntry(p.BASPAR, 1, 1, "Baseline", 0.0f, 101, -1.0f, 1.0f);
        setEntry(p.BASPAR, 1, 2, "Baseline", 0.01f, 201, -1.0f, 1.0f);
        FITTAB.TRHDR(1, 1) = 50.0f;
        FITTAB.TRHDR(2, 1) = 4.2f;
        FITTAB.TRHDR(1, 2) = -10.0f;
        FITTAB.TRHDR(2, 2) = 0.0f;
    }
};

struct Want {
    const char* name;
    int kind;
    int id;
    // The upper bound comes before the lower one, the reverse of the order setEntry takes.
    real val, upp, low;
};

}  // namespace

TEST_F(FlatVector, DisplayOrderLabelsAndIdentifiers) {
    MAKVEC();
    std::vector<Want> want = {
        {"G1", 2, 101, 1.5f, 2.0f, 1.0f}, {"G2", 2, 102, 2.5f, 3.0f, 2.0f},
        {"#1-------", 0, 0, 0, 0, 0},     {"L1", 3, 101, 0.1f, 1.0f, -1.0f},
        {"L2", 3, 102, 0.2f, 1.0f, 0.0f}, {"F1", 5, 101, 0.7f, 1.0f, 0.0f},
    };
    // The null name is filled in below from the position: site 2 is entry 7, and 7 - 5 = 2. These
    // eight sites give a heading and nothing else.
    for (int s = 2; s <= 9; ++s) want.push_back({nullptr, 0, 0, 0, 0, 0});
    // The bounds of a header entry are 1.2 and 0.8 times its value and are not sorted: -10 gives
    // an upper bound of -12 below a lower one of -8, and 0 gives 0 for both.
    const std::vector<Want> tail = {
        {"#10-------", 0, 0, 0, 0, 0},
        {"L10", 3, 1001, 3.0f, 4.0f, 2.0f},
        {"F10", 5, 1001, 0.3f, 1.0f, 0.0f},
        {"S1-------", 0, 0, 0, 0, 0},
        {"G.Area", 4, 101, 1.0f, 1.2f, 0.8f},
        {"Baseline", 6, 101, 0.0f, 1.0f, -1.0f},
        {"==========", 0, 0, 0, 0, 0},
        {"Field [kG]", 1, 101, 50.0f, 1.2f * 50.0f, 0.8f * 50.0f},
        {"Temperatur", 1, 102, 4.2f, 1.2f * 4.2f, 0.8f * 4.2f},
        {"S2-------", 0, 0, 0, 0, 0},
        {"Baseline", 6, 201, 0.01f, 1.0f, -1.0f},
        {"==========", 0, 0, 0, 0, 0},
        {"Field [kG]", 1, 201, -10.0f, -12.0f, -8.0f},
        {"Temperatur", 1, 202, 0.0f, 0.0f, 0.0f},
    };
    want.insert(want.end(), tail.begin(), tail.end());
    ASSERT_EQ(PARVEC.PVNUM, int(want.size()));
    for (int k = 1; k <= PARVEC.PVNUM; ++k) {
        const Want& w = want[std::size_t(k - 1)];
        const std::string name = w.name ? w.name : "#" + std::to_string(k - 5) + "-------";
        EXPECT_EQ(PARVEC.PVNAME(k), name) << k;
        EXPECT_EQ(PARVEC.PVKIND(k), w.kind) << k;
        EXPECT_EQ(PARVEC.PVID(k), w.id) << k;
        EXPECT_EQ(PARVEC.PVVAL(k), w.val) << k;
        EXPECT_EQ(PARVEC.PVUPP(k), w.upp) << k;
        EXPECT_EQ(PARVEC.PVLOW(k), w.low) << k;
    }
    EXPECT_EQ(PARVEC.PVNAME(15).view(), "#10-------");

    // No global block and no fit table.
    PARTAB.NGLOB = 0;
    FITTAB.NTAB = 0;
    MAKVEC();
    EXPECT_EQ(PARVEC.PVNAME(1), "#1-------");
    // The 2 are the global parameters; the 11 are six entries of table 1 and five of table 2,
    // which has no area. That leaves 28 - 13 = 15.
    EXPECT_EQ(PARVEC.PVNUM, int(want.size()) - 2 - 11);
}

TEST_F(FlatVector, WriteBackOfDefinitionsAndOfWorkingValues) {
    MAKVEC();
    const PartabBlock before = PARTAB;
    for (int k = 1; k <= PARVEC.PVNUM; ++k) {
        PARVEC.PVVAL(k) += 10.0f;
        PARVEC.PVUPP(k) += 20.0f;
        PARVEC.PVLOW(k) -= 20.0f;
    }
    GETVEC();
    const auto& p = PARTAB;
    EXPECT_EQ(p.GLOPAR.VAL(2, 1), 12.5f);
    EXPECT_EQ(p.GLOPAR.UPP(2, 1), 23.0f);
    EXPECT_EQ(p.LOCPAR.LOW(1, 10), -18.0f);
    EXPECT_EQ(p.AFRPAR.VAL(1, 10), 10.3f);
    EXPECT_EQ(p.GARPAR.UPP(1, 1), 21.2f);
    EXPECT_EQ(p.BASPAR.VAL(1, 2), 10.01f);
    EXPECT_EQ(p.GARPAR.VAL(1, 2), before.GARPAR.VAL(1, 2));  // no global area there
    // Codes, scales, names and the fit table's headers are not touched.
    EXPECT_EQ(std::memcmp(&p.LOCPAR.KON, &before.LOCPAR.KON, sizeof p.LOCPAR.KON), 0);
    EXPECT_EQ(std::memcmp(&p.LOCPAR.SCALE, &before.LOCPAR.SCALE, sizeof p.LOCPAR.SCALE), 0);
    EXPECT_EQ(FITTAB.TRHDR(1, 1), 50.0f);

    // Changed after GETVEC has run, so the 7 can reach PARWRK only through GETVC2, while GLOPAR
    // stays at 1.5 + 10 = 11.5.
    PARVEC.PVVAL(1) = 7.0f;
    GETVC2();
    EXPECT_EQ(PARWRK.PGLO(1, 1), 7.0f);
    EXPECT_EQ(PARWRK.PLOC(1, 10), 13.0f);
    EXPECT_EQ(PARWRK.PGAREA(1, 1), 11.0f);
    // Header entries are written back here but not by GETVEC: 50 + 10 = 60.
    EXPECT_EQ(FITTAB.TRHDR(1, 1), 60.0f);
    EXPECT_EQ(FITTAB.TRHDR(2, 2), 10.0f);
    EXPECT_EQ(p.GLOPAR.VAL(1, 1), 11.5f);  // the definition keeps the GETVEC value
}

TEST_F(FlatVector, IdentifiersDecodeAndBadOnesAreSkipped) {
    EXPECT_EQ(pvBlock(307), 3);
    EXPECT_EQ(pvIndex(307), 7);
    EXPECT_EQ(pvBlock(101), 1);
    EXPECT_EQ(pvIndex(101), 1);
    EXPECT_EQ(pvBlock(1448), 14);
    EXPECT_EQ(pvIndex(1448), 48);
    MAKVEC();
    const PartabBlock before = PARTAB;
    // Entries 1, 4 and 6 are G1, L1 and F1. The untouched entries still hold what MAKVEC read, so
    // writing them back changes nothing and whole tables can be compared.
    PARVEC.PVID(1) = 9999;  // block 99
    PARVEC.PVID(4) = 149;   // index 49 of a local block
    PARVEC.PVID(6) = -5;
    PARVEC.PVVAL(1) = 1e3f;
    GETVEC();
    GETVC2();
    EXPECT_EQ(std::memcmp(&before.GLOPAR, &PARTAB.GLOPAR, sizeof before.GLOPAR), 0);
    EXPECT_EQ(std::memcmp(&before.LOCPAR, &PARTAB.LOCPAR, sizeof before.LOCPAR), 0);
}

TEST_F(FlatVector, FullTablesFillTheList) {
    auto& p = PARTAB;
    p.GLOINT(2, 1) = 64;
    p.NSUB() = 14;
    for (int s = 1; s <= 14; ++s) {
        p.LOCINT(2, s) = 48;
        p.LOCINT(3, s) = 1;
    }
    FITTAB.NTAB = 6;
    for (int t = 1; t <= 6; ++t) {
        p.GAINT(2, t) = 1;
        p.BLINT(2, t) = 1;
    }
    MAKVEC();
    // The full list is 64 globals, 14 sites of 1 + 48 + 1 entries and 6 tables of 1 + 1 + 1 + 1 +
    // 2, so 64 + 700 + 36 = 800. The last entry is the second header value of table 6, hence 602.
    EXPECT_EQ(PARVEC.PVNUM, kMaxPv);
    EXPECT_EQ(PARVEC.PVID(kMaxPv), 602);
    // Counts beyond the tables are taken within them.
    p.GLOINT(2, 1) = 500;
    p.LOCINT(2, 3) = -7;
    p.NSUB() = 99;
    FITTAB.NTAB = 40;
    MAKVEC();
    EXPECT_LE(PARVEC.PVNUM, kMaxPv);
}
