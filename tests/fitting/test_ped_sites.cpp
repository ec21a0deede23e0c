// Site copy, the site-list operations, the editor's page loop and the File
// menu's parameter-editor command.
#include <gtest/gtest.h>

#include <map>

#include "edtfix.h"
#include "fitting/delsub.h"
#include "fitting/edtloc.h"
#include "fitting/edtpar.h"
#include "blocks/parvec.h"

namespace {

class PedSites : public EditorTest {
protected:
    // Three sites (or N), each with 5 nonlinear parameters and an area
    // fraction; parameter k of site s has value 10 s + k.
    static void sites(int n) {
        auto& p = PARTAB;
        p.NSUB() = n;
        for (int s = 1; s <= n; ++s) {
            p.LOCINT(kLiCount, s) = 4;
            p.LOCINT(kLiNLoc, s) = 5;
            p.LOCINT(kLiNFrac, s) = 1;
            p.LOCINT(4, s) = s;
            for (int k = 1; k <= 5; ++k) {
                entry(p.LOCPAR, k, s, "P", real(10 * s + k), 0.0f, 200.0f, konCode(k, s));
            }
            entry(p.AFRPAR, 1, s, "Arfrac", real(s), 0.0f, 20.0f, konCode(1, s), real(s));
        }
    }
    static int& kon(int k, int s) { return PARTAB.LOCPAR.KON(k, s); }
    static real val(int k, int s) { return PARTAB.LOCPAR.VAL(k, s); }
};

TEST_F(PedSites, CopyWithAndWithoutReset) {
    sites(5);
    kon(3, 2) = 203;
    kon(4, 2) = 105;
    CPYLOC(2, 5, true);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(kon(k, 5), 0);
        EXPECT_FLOAT_EQ(val(k, 5), val(k, 2));
    }
    EXPECT_FLOAT_EQ(PARTAB.AFRPAR.SCALE(1, 5), 1.0f);
    EXPECT_EQ(PARTAB.AFRPAR.KON(1, 5), 0);
    EXPECT_EQ(PARTAB.AFRPAR.NAME(1, 5).str(), "Rel Area 5");
    EXPECT_EQ(PARTAB.LOCINT(4, 5), 2);
    CPYLOC(2, 5, false);
    EXPECT_EQ(kon(3, 5), 203);  // tied to site 2's free parameter
    EXPECT_EQ(kon(4, 5), 105);
    EXPECT_FLOAT_EQ(PARTAB.AFRPAR.SCALE(1, 5), 2.0f);
    CPYLOC(2, 12, true);
    EXPECT_EQ(PARTAB.AFRPAR.NAME(1, 12).str(), "Rel Area12");
}

TEST_F(PedSites, DeleteRenumbersTies) {
    sites(3);
    kon(1, 1) = 305;  // site 1 tied to site 3
    kon(2, 1) = 207;  // tied to the deleted site
    kon(3, 3) = 101;
    PARTAB.AFRPAR.KON(1, 3) = 201;
    int ierr = -1;
    DELSUB(2, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(PARTAB.NSUB(), 2);
    EXPECT_EQ(kon(1, 1), 205);
    EXPECT_EQ(kon(2, 1), 0);
    EXPECT_EQ(kon(3, 2), 101);                // the old site 3, codes 1xx stay
    EXPECT_EQ(kon(1, 2), 201);                // its own free code follows it
    EXPECT_EQ(PARTAB.AFRPAR.KON(1, 2), 0);    // tied to the deleted site
    EXPECT_FLOAT_EQ(val(1, 2), 31.0f);
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(PedSites, DeleteRefusedLeavesTheTables) {
    for (auto [n, i] : std::map<int, int>{{1, 1}, {3, 4}, {3, 0}}) {
        rec.messages.clear();
        sites(n);
        const auto before = PARTAB.LOCPAR.KON;
        int ierr = 0;
        DELSUB(i, ierr);
        EXPECT_EQ(ierr, 701);
        EXPECT_EQ(PARTAB.NSUB(), n);
        EXPECT_EQ(lastMessage(), "Error:  Too few subsites to do delete!");
        for (int s = 1; s <= 3; ++s)
            for (int k = 1; k <= 5; ++k) EXPECT_EQ(kon(k, s), before(k, s));
    }
}

TEST_F(PedSites, InsertBeforeAndAfter) {
    sites(3);
    kon(1, 1) = 203;
    kon(2, 1) = 302;
    kon(3, 3) = 105;
    int ierr = -1;
    INSSUB(2, 1, ierr);  // before site 2: the new site 2 is a copy of the old site 2
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(PARTAB.NSUB(), 4);
    EXPECT_EQ(kon(1, 1), 303);
    EXPECT_EQ(kon(2, 1), 402);
    EXPECT_EQ(kon(3, 4), 105);  // old site 3, codes 1xx stay
    EXPECT_EQ(kon(1, 3), 301);  // old site 2 keeps its own free code
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(kon(k, 2), 0);
        EXPECT_FLOAT_EQ(val(k, 2), val(k, 3));
    }
    EXPECT_EQ(PARTAB.AFRPAR.KON(1, 2), 0);

    sites(3);
    kon(1, 1) = 203;
    kon(2, 1) = 302;
    INSSUB(2, 2, ierr);  // after site 2: the new site is 3
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(kon(1, 1), 203);
    EXPECT_EQ(kon(2, 1), 402);
    EXPECT_EQ(kon(1, 2), 201);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(kon(k, 3), 0);
    EXPECT_FLOAT_EQ(val(1, 4), 31.0f);
}

TEST_F(PedSites, InsertRefused) {
    struct Case {
        int n, i, m, ierr;
    };
    for (const Case c : {Case{14, 1, 1, 700}, Case{3, 1, 3, 707}, Case{3, 4, 1, 707},
                         Case{3, 0, 2, 707}}) {
        sites(c.n);
        int ierr = 0;
        INSSUB(c.i, c.m, ierr);
        EXPECT_EQ(ierr, c.ierr);
        EXPECT_EQ(PARTAB.NSUB(), c.n);
        EXPECT_EQ(kon(1, 1), 101);
    }
}

TEST_F(PedSites, ExchangeFollowsCodes) {
    sites(3);
    kon(1, 2) = 105;
    kon(2, 2) = 307;
    PARTAB.AFRPAR.KON(1, 2) = 301;
    SWPLOC(1, 3);
    EXPECT_EQ(kon(1, 2), 305);
    EXPECT_EQ(kon(2, 2), 107);
    EXPECT_EQ(PARTAB.AFRPAR.KON(1, 2), 101);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(kon(k, 1), konCode(k, 1));  // each keeps its parameters free
        EXPECT_EQ(kon(k, 3), konCode(k, 3));
        EXPECT_FLOAT_EQ(val(k, 1), real(30 + k));
    }
    EXPECT_EQ(PARTAB.AFRPAR.NAME(1, 1).str(), "Arfrac  1 ");
    EXPECT_EQ(PARTAB.AFRPAR.NAME(1, 3).str(), "Arfrac  3 ");
    EXPECT_FLOAT_EQ(PARTAB.AFRPAR.VAL(1, 1), 3.0f);
    EXPECT_EQ(PARTAB.LOCINT(4, 1), 3);
}

// ---- the page loop ----

TEST_F(PedSites, PageUpFromPageOneGoesToTheLastSite) {
    press({132});
    EXPECT_TRUE(dry([] { EDTPAR(); }));
    EXPECT_NE(row(1).find("SUBSITE #2"), std::string::npos);
}

TEST_F(PedSites, PageDownFromTheLastSiteWrapsToPageOne) {
    press({132, 133});
    EXPECT_TRUE(dry([] { EDTPAR(); }));
    EXPECT_NE(row(1).find("Page 1 "), std::string::npos);
}

TEST_F(PedSites, RaisingAndLoweringTheSiteCount) {
    // Pages 1 and 2 forward, on page 3 the number of sites (row 4) := 4.
    PARTAB.LOCPAR.KON(2, 2) = 101;
    press({133, 133, 129, 129, 129, '4', 13, 133});
    EXPECT_TRUE(dry([] { EDTPAR(); }));
    EXPECT_EQ(PARTAB.NSUB(), 4);
    EXPECT_NE(row(1).find("SUBSITE #1"), std::string::npos);
    for (int s = 3; s <= 4; ++s) {
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(kon(k, s), 0);
            EXPECT_FLOAT_EQ(val(k, s), val(k, 2));
        }
        EXPECT_FLOAT_EQ(PARTAB.AFRPAR.SCALE(1, s), 1.0f);
    }
    // Page Up from page 1 now reaches site 4.
    static PartabBlock saved;
    saved = PARTAB;
    ZStateReset();
    resetAll();
    startEditorScreens();
    setParameters();
    PARTAB = saved;
    press({132});
    EXPECT_TRUE(dry([] { EDTPAR(); }));
    EXPECT_NE(row(1).find("SUBSITE #4"), std::string::npos);

    // Lowered to 2: the pages go, the data stay; raised again: new copies.
    ZStateReset();
    resetAll();
    startEditorScreens();
    setParameters();
    PARTAB = saved;
    PARTAB.LOCPAR.VAL(1, 3) = 99.0f;
    press({133, 133, 129, 129, 129, '2', 13, 132, 132, 132});
    EXPECT_TRUE(dry([] { EDTPAR(); }));
    EXPECT_EQ(PARTAB.NSUB(), 2);
    EXPECT_FLOAT_EQ(PARTAB.LOCPAR.VAL(1, 3), 99.0f);
    EXPECT_NE(row(1).find("SUBSITE #2"), std::string::npos);  // page 3 - 1 - 1 wraps to site 2
}

TEST_F(PedSites, InvalidSiteCountHoldsEveryWayOut) {
    press({133, 133, 129, 129, 129, '1', '5', 13, 27});
    EXPECT_TRUE(dry([] { EDTPAR(); }));
    EXPECT_EQ(lastMessage(), "Invalid number of subspectra!");
    EXPECT_EQ(row(6, 13, 18), "Glob A");  // page 3 stays (row 1 is the message row)
    EXPECT_EQ(invertedAt(11), 25);
}

TEST_F(PedSites, RaisedFromNoSiteGivesEmptySites) {
    PARTAB.NSUB() = 0;
    press({133, 133, 129, 129, 129, '2', 13, 133});
    EXPECT_TRUE(dry([] { EDTPAR(); }));
    EXPECT_EQ(PARTAB.NSUB(), 2);
    EXPECT_EQ(PARTAB.LOCINT(kLiNLoc, 1), 0);
    EXPECT_EQ(PARTAB.LOCINT(kLiNFrac, 2), 0);
    EXPECT_NE(row(1).find("SUBSITE #1"), std::string::npos);
}

TEST_F(PedSites, EscEndsTheEditorAndRestoresTheScreen) {
    const std::string before = row(20);
    press({133, 27});
    EXPECT_FALSE(dry([] { EDTPAR(); }));
    EXPECT_EQ(row(20), before);
}

// ---- the File menu's command ----

TEST_F(PedSites, CommandNeedsParametersAndATable) {
    SWITCH.HAVEPAR = false;
    EXPECT_FALSE(dry([] { editParameters(); }));
    EXPECT_EQ(lastMessage(), "No parameters have been entered yet!");

    SWITCH.HAVEPAR = true;
    SWITCH.HAVETAB = false;
    SPCLST.NSPEC = 2;
    press({27});  // Pick Data: left without a choice
    EXPECT_FALSE(dry([] { editParameters(); }));
    EXPECT_EQ(rec.messages.at(1), "Please choose some data!");
    EXPECT_FALSE(SWITCH.HAVETAB);
}

TEST_F(PedSites, CommandRebuildsTheFlatVector) {
    PARVEC.PVNUM = 0;
    press({27});
    EXPECT_FALSE(dry([] { editParameters(); }));
    EXPECT_GT(PARVEC.PVNUM, 0);
    EXPECT_EQ(PARVEC.PVNAME(1).str(), "Glob A    ");
}

}  // namespace

namespace {

// Counts outside the tables (as a damaged set might hold) are taken within
// the tables' capacity: every page draws and leaves without touching memory
// outside them (the sanitizer build checks every index).
TEST_F(PedSites, CountsOutsideTheTablesStayInside) {
    FITCTL(kFcCount) = 50;
    PARTAB.GLOINT(kGiCount, 1) = 99;
    PARTAB.GLOINT(kGiNGlo, 1) = -4;
    PARTAB.NSUB() = 3;
    PARTAB.LOCINT(kLiCount, 1) = 77;
    PARTAB.LOCINT(kLiNLoc, 1) = 120;
    PARTAB.LOCINT(kLiNFrac, 1) = 9;
    PARTAB.GAINT(2, 1) = 40;
    PARTAB.BLINT(2, 2) = -3;
    FITTAB.NTAB = 2;
    // Page 1 .. 3 and site 1 forward, a few moves on each.
    press({129, 129, 133, 129, 129, 129, 133, 129, 129, 133, 129, 130, 130, 133, 27});
    dry([] { EDTPAR(); });
    EXPECT_EQ(PARTAB.NSUB(), 3);
    int ierr = 0;
    PARTAB.NSUB() = 20;
    DELSUB(15, ierr);
    PARTAB.NSUB() = 20;
    INSSUB(14, 1, ierr);
    EXPECT_EQ(ierr, 700);
    SWPLOC(1, 15);
}

}  // namespace
