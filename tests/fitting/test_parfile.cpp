// Parameter files: writer layout, read-back, free notation, failures.
#include <cmath>
#include <limits>

#include "fitting/getpar.h"
#include "fitting/pwrite.h"
#include "parfix.h"
#include "runtime/status.h"
#include "../linkcase.h"
#include "tests/shellquote.h"

using namespace pf;

// Writes parameter sets with PWRITE, reads them back with GETPAR and checks the file text, the
// tables, the status and the messages. The usual path is to build a set in the global blocks
// PARTAB and FITCTL, write it, overwrite the blocks with other contents, load the file and
// compare. Files are often edited as text between the write and the load, to reach input the
// writer would not produce. This helper returns the open status without calling GETPAR if the file
// cannot be opened; otherwise it closes the unit whether or not the read succeeded.
int ParFile::load(const std::string& path) {
    int ierr = ioOpen(IOUNIT.IUNIT, path, FileStatus::kOld);
    if (ierr != Io::kOk) return ierr;
    GETPAR(ierr);
    ioClose(IOUNIT.IUNIT);
    return ierr;
}

namespace {

// The fields the file carries, as buildTestSet gives them; the reader's own
// additions (scales 1, area-fraction bounds 0 and 1, "Error" rows) apart.
void expectTestSet() {
    PartabBlock want;
    FitctlBlock wantCtl;
    {
        // buildTestSet fills the global blocks themselves, so the loaded contents are put aside
        // while the expected set is built and copied out, then restored. Without the restore the
        // checks below would compare the expected set with itself.
        PartabBlock keep = PARTAB;
        FitctlBlock keepCtl = FITCTL;
        resetPartab();
        resetFitctl();
        buildTestSet();
        want = PARTAB;
        wantCtl = FITCTL;
        PARTAB = keep;
        FITCTL = keepCtl;
    }
    const auto& p = PARTAB;
    EXPECT_EQ(p.PAROUT, want.PAROUT);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(p.PARTTL(k), want.PARTTL(k)) << k;
    for (int k = 1; k <= 13; ++k) {
        EXPECT_EQ(FITCTL(k), wantCtl(k)) << k;
        EXPECT_EQ(FITCTL.FITCTN(k), wantCtl.FITCTN(k)) << k;
    }
    EXPECT_EQ(p.NGLOB, 1);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(p.GLOINT(k, 1), want.GLOINT(k, 1)) << k;
        EXPECT_EQ(p.GLOINM(k, 1), want.GLOINM(k, 1)) << k;
    }
    auto sameRow = [](const auto& a, const auto& b, int i, int j) {
        EXPECT_EQ(a.NAME(i, j), b.NAME(i, j)) << i << "," << j;
        EXPECT_EQ(a.VAL(i, j), b.VAL(i, j)) << i << "," << j;
        EXPECT_EQ(a.KON(i, j), b.KON(i, j)) << i << "," << j;
        EXPECT_EQ(a.LOW(i, j), b.LOW(i, j)) << i << "," << j;
        EXPECT_EQ(a.UPP(i, j), b.UPP(i, j)) << i << "," << j;
        EXPECT_EQ(a.SCALE(i, j), 1.0f) << i << "," << j;
    };
    for (int i = 1; i <= 3; ++i) sameRow(p.GLOPAR, want.GLOPAR, i, 1);
    for (int s = 1; s <= 2; ++s) {
        // Slot 1 of a site holds its slot count, so the loop follows the expected set: four slots
        // for site 1 and three for site 2. The slots after these are checked as "Error" entries
        // further down.
        for (int k = 1; k <= want.LOCINT(1, s); ++k) {
            EXPECT_EQ(p.LOCINT(k, s), want.LOCINT(k, s)) << k << "," << s;
            EXPECT_EQ(p.LOCINM(k, s), want.LOCINM(k, s)) << k << "," << s;
        }
        for (int i = 1; i <= 3; ++i) sameRow(p.LOCPAR, want.LOCPAR, i, s);
    }
    EXPECT_EQ(p.AFRPAR.NAME(1, 1), "Fraction");
    EXPECT_EQ(p.AFRPAR.VAL(1, 1), 0.6f);
    EXPECT_EQ(p.AFRPAR.KON(1, 1), 101);
    // The scale of a fraction row is its weight, which the file does carry, so 1.5 comes back here
    // where the other parameter rows get 1.
    EXPECT_EQ(p.AFRPAR.SCALE(1, 1), 1.5f);
    EXPECT_EQ(p.AFRPAR.LOW(1, 1), 0.0f);
    EXPECT_EQ(p.AFRPAR.UPP(1, 1), 1.0f);
    // Beyond the counts: "Error" entries with zeros.
    EXPECT_EQ(p.AFRPAR.NAME(1, 2), "Error");
    EXPECT_EQ(p.AFRPAR.VAL(1, 2), 0.0f);
    EXPECT_EQ(p.AFRPAR.SCALE(1, 2), 0.0f);
    EXPECT_EQ(p.GLOINM(6, 1), "Error");
    EXPECT_EQ(p.GLOINT(24, 1), 0);
    EXPECT_EQ(p.LOCINM(5, 1), "Error");
    EXPECT_EQ(p.LOCINM(4, 2), "Error");
    // Row 4 is the first one beyond the three global parameters and row 64 the last of the table,
    // so the filling is checked at both ends.
    for (int i : {4, 64}) {
        EXPECT_EQ(p.GLOPAR.NAME(i, 1), "Error");
        EXPECT_EQ(p.GLOPAR.VAL(i, 1), 0.0f);
        EXPECT_EQ(p.GLOPAR.SCALE(i, 1), 0.0f);
    }
    EXPECT_EQ(p.LOCPAR.NAME(4, 1), "Error");
    EXPECT_EQ(p.LOCPAR.UPP(48, 2), 0.0f);
}

void fillWithOtherContents() {
    // Puts values into the blocks that differ from the test set, so that a field the reader fails
    // to set shows up in the comparison instead of passing with what buildTestSet left there.
    // BASPAR, GAINT and PARIN are left alone, because a test relies on them surviving the load.
    auto& p = PARTAB;
    for (auto& v : p.GLOPAR.VAL) v = 77.0f;
    for (auto& v : p.LOCPAR.SCALE) v = 5.0f;
    for (auto& n : p.LOCINM) n = "old";
    for (auto& v : p.LOCINT) v = 9;
    p.PARTTL(3) = "old title";
    p.PAROUT = "old.spi";
    p.NGLOB = 0;
    for (int k = 1; k <= 13; ++k) FITCTL(k) = 55;
}

}  // namespace

TEST_F(ParFile, WriterLayoutMatchesAnIndependentWriter) {
    buildTestSet();
    int ierr = -99;
    PWRITE(file("out.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    ASSERT_EQ(run("/usr/bin/python3 " + shq(sourceFile("tests/fitting/spi_writer.py")) + " layout " +
                  shq(file("ref.spi"))),
              0);
    const auto got = lines(readFile(file("out.spi")));
    const auto ref = lines(readFile(file("ref.spi")));
    // The sizes have to agree before the loop, which indexes both lists by the length of the
    // reference.
    ASSERT_EQ(got.size(), ref.size());
    for (std::size_t k = 0; k < ref.size(); ++k) EXPECT_EQ(got[k], ref[k]) << "record " << k + 1;
}

// A parameter set saved to a link replaces the file the link names, and
// reads back the same as one saved to a plain name.
TEST_F(ParFile, ASetSavedThroughALinkReplacesTheFileItNames) {
    buildTestSet();
    int ierr = -99;
    PWRITE(file("plain.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    const std::string want = readFile(file("plain.spi"));
    for (const linkcase::Case& c : linkcase::cases()) {
        const linkcase::Setup s = linkcase::prepare(file("links"), c, ".spi");
        // Set back for each case, so that the kOk of the write before cannot pass for the result
        // of this one.
        ierr = -99;
        PWRITE(s.link.string(), ierr);
        EXPECT_EQ(ierr, Io::kOk) << c.what;
        EXPECT_EQ(linkcase::check(s, c.what), want) << c.what;
        linkcase::clear(file("links"), ".spi");
    }
}

TEST_F(ParFile, WrittenSetReadsBackIdentically) {
    buildTestSet();
    // Fields the file does not carry stay as they are.
    PARTAB.BASPAR.VAL(1, 3) = 0.125f;
    PARTAB.GAINT(2, 4) = 1;
    PARTAB.PARIN = "current.spi";
    int ierr = -99;
    PWRITE(file("set.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    fillWithOtherContents();
    ASSERT_EQ(load(file("set.spi")), 0);
    expectTestSet();
    EXPECT_EQ(PARTAB.BASPAR.VAL(1, 3), 0.125f);
    EXPECT_EQ(PARTAB.GAINT(2, 4), 1);
    EXPECT_EQ(PARTAB.PARIN, "current.spi");
    EXPECT_TRUE(gMessages.empty());

    // Written again, the file is the same.
    PWRITE(file("again.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    // The second file is written from the loaded tables, so equal text also shows that reading and
    // rewriting does not make the printed numbers drift.
    EXPECT_EQ(readFile(file("again.spi")), readFile(file("set.spi")));
}

TEST_F(ParFile, ArbitraryRealsComeBackToSevenDigits) {
    buildTestSet();
    const real vals[] = {3.14159274f,
                         -2.71828183e-7f,
                         1.0f / 3.0f,
                         6.02214076e23f,
                         std::numeric_limits<real>::max(),
                         -std::numeric_limits<real>::min(),
                         9999999.4f,
                         0.099999994f};
    int k = 0;
    // The test set has three global parameters; the count is raised to 8 so that the writer puts
    // out, and the reader takes in, the rows for all eight values.
    PARTAB.GLOINT(2, 1) = 8;
    for (real v : vals) {
        ++k;
        setEntry(PARTAB.GLOPAR, k, 1, "p", v, 0, -v, v);
    }
    int ierr = -99;
    PWRITE(file("r.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    fillWithOtherContents();
    ASSERT_EQ(load(file("r.spi")), 0);
    k = 0;
    for (real v : vals) {
        ++k;
        // The quotient makes the error relative, so one tolerance serves values from about 1e-38
        // to 3e38. Rounding to seven significant digits moves a number by at most half a unit in
        // the seventh, which is 5e-7 of the value when the leading digits are near 1.000000.
        EXPECT_NEAR(PARTAB.GLOPAR.VAL(k, 1) / v, 1.0f, 5e-7f) << v;
        EXPECT_NEAR(PARTAB.GLOPAR.LOW(k, 1) / -v, 1.0f, 5e-7f) << v;
    }
}

TEST_F(ParFile, FreeNotationReadsIntoTheIntendedTables) {
    ASSERT_EQ(run("/usr/bin/python3 " + shq(sourceFile("tests/fitting/spi_writer.py")) + " free " +
                  shq(file("free.spi"))),
              0);
    fillWithOtherContents();
    // The script writes the same set in another notation, so the expectations of the plain round
    // trip apply unchanged.
    ASSERT_EQ(load(file("free.spi")), 0);
    expectTestSet();
}

TEST_F(ParFile, TitlesAndEmptyValues) {
    buildTestSet();
    int ierr = -99;
    PARTAB.PARTTL(2) = "it's a title";
    PWRITE(file("t.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    // The apostrophe is written as it is and the title comes back cut there.
    EXPECT_NE(readFile(file("t.spi")).find(" 'it's a title"), std::string::npos);
    ASSERT_EQ(load(file("t.spi")), 0);
    EXPECT_EQ(PARTAB.PARTTL(2), "it");

    // A full title ending in apostrophes would pair them with the closing
    // quote and leave the field open: it is written doubled and reads back.
    for (const std::string& t : {std::string(52, 'x') + "'''''", std::string(56, 'x') + "'",
                                 std::string(57, '\'')}) {
        // The three titles are 57 characters long: 52 + 5, 56 + 1 and 57 apostrophes. Unlike "it's
        // a title" above, they have to come back uncut.
        PARTAB.PARTTL(2) = t;
        PWRITE(file("e.spi"), ierr);
        ASSERT_EQ(ierr, Io::kOk) << t;
        ASSERT_EQ(load(file("e.spi")), 0) << t;
        EXPECT_EQ(PARTAB.PARTTL(2), t);
    }
    buildTestSet();

    // Names and the output name come back whole: the apostrophe is doubled.
    PARTAB.LOCPAR.NAME(2, 1) = "Fe'-site";
    PARTAB.GLOINM(4, 1) = "'";
    // This name fills the ten characters of the field, and doubling its six apostrophes makes 16
    // characters between the quotes. The reader has to undo the doubling before the width matters.
    FITCTL.FITCTN(13) = "Pass''''''";
    PARTAB.PAROUT = "o'neil.spi";
    PWRITE(file("q.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    // The name is padded to ten characters first and the apostrophe doubled afterwards, so the
    // quoted text is 11 characters long and the value moves one column to the right.
    EXPECT_NE(readFile(file("q.spi")).find("  102 'Fe''-site  '  123456.7"), std::string::npos);
    fillWithOtherContents();
    ASSERT_EQ(load(file("q.spi")), 0);
    EXPECT_EQ(PARTAB.LOCPAR.NAME(2, 1), "Fe'-site");
    EXPECT_EQ(PARTAB.LOCPAR.VAL(2, 1), 123456.7f);
    EXPECT_EQ(PARTAB.GLOINM(4, 1), "'");
    EXPECT_EQ(PARTAB.GLOINT(4, 1), 4);
    EXPECT_EQ(FITCTL.FITCTN(13), "Pass''''''");
    EXPECT_EQ(PARTAB.PAROUT, "o'neil.spi");

    // A fit-control count of 12 leaves control 13 as it was; a value left
    // empty between commas keeps its previous contents.
    resetPartab();
    resetFitctl();
    buildTestSet();
    std::string s;
    PWRITE(file("set.spi"), ierr);
    s = readFile(file("set.spi"));
    auto rep = [&](const std::string& from, const std::string& to) {
        // A fragment that does not occur fails the test, so a change in the writer's layout cannot
        // leave an edit undone unnoticed.
        auto at = s.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
    };
    rep("    1 'Nctl      '        13", "    1 'Nctl      '        12");
    // The row goes together with the lowered count: with 12 controls announced, a thirteenth row
    // would stand where the next section is due.
    rep("   13 'Pass      '         0\n", "");
    rep("  101 'Temp      '  4.200000          0", "  101 'Temp      ' ,, 0");
    writeFile(file("e.spi"), s);
    // Both values are set after the file was written, so they are not in it and can be found after
    // the load only if the reader left them alone.
    FITCTL(13) = 4321;
    PARTAB.GLOPAR.VAL(1, 1) = 8.5f;
    ASSERT_EQ(load(file("e.spi")), 0);
    EXPECT_EQ(FITCTL(1), 12);
    EXPECT_EQ(FITCTL(13), 4321);
    EXPECT_EQ(PARTAB.GLOPAR.VAL(1, 1), 8.5f);
    // The bounds after the empty value still land in their own fields, so the two commas hold the
    // place of the value and do not shift the rest of the row.
    EXPECT_EQ(PARTAB.GLOPAR.UPP(1, 1), 300.0f);
}

TEST_F(ParFile, SiteLinesAndEmptySections) {
    buildTestSet();
    PARTAB.NSUB() = 12;
    for (int s = 3; s <= 12; ++s) {
        PARTAB.LOCINT(1, s) = 3;
        PARTAB.LOCINT(2, s) = 0;
        PARTAB.LOCINT(3, s) = 0;
    }
    int ierr = -99;
    PWRITE(file("s.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    const auto l = lines(readFile(file("s.spi")));
    int found = 0;
    for (const auto& r : l)
        if (r == "Local 12  Local 12  Local 12  Local 12  Local 12  Local 12  ") ++found;
    EXPECT_EQ(found, 1);
    // A site without area fraction: its section has the header and no row.
    for (std::size_t k = 0; k + 3 < l.size(); ++k)
        if (l[k] == " Local Linear Parameters" && l[k + 2] == " " + std::string(60, '-')) ++found;
    // The count goes on from the one site line found above. The 11 are site 2 and sites 3 to 12;
    // site 1 has a fraction, so a row stands between its header and the dashes.
    EXPECT_EQ(found, 1 + 11);
    ASSERT_EQ(load(file("s.spi")), 0);
    EXPECT_EQ(PARTAB.NSUB(), 12);

    // Nothing loaded yet: no global block and no site.
    resetPartab();
    resetFitctl();
    FITCTL(1) = 2;
    FITCTL(2) = -6;
    PWRITE(file("n.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    EXPECT_EQ(readFile(file("n.spi")).find("Global"), std::string::npos);
    // The sum is 14 records, two of them the control rows that FITCTL(1) = 2 asks for.
    EXPECT_EQ(lines(readFile(file("n.spi"))).size(), 6u + 3 + 2 + 3);
}

TEST_F(ParFile, MoreThanFourteenSitesKeepsTheFirstFourteen) {
    buildTestSet();
    // Fifteen sites declared; the file holds them all.
    PARTAB.NSUB() = 14;
    for (int s = 3; s <= 14; ++s) {
        PARTAB.LOCINT(1, s) = 3;
        PARTAB.LOCINT(2, s) = 1;
        PARTAB.LOCINT(3, s) = 0;
        setEntry(PARTAB.LOCPAR, 1, s, "Centre", real(s), 0, 0.0f, 20.0f);
    }
    int ierr = -99;
    PWRITE(file("f.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    std::string s = readFile(file("f.spi"));
    // PWRITE refuses a site count above 14, so the file is written with 14 sites, and the count
    // and a fifteenth site are then put in as text. That site breaks off after its first integer,
    // and the load still has to succeed.
    const std::string n14 = "  103 'Nsub      '        14";
    s.replace(s.find(n14), n14.size(), "  103 'Nsub      '        15");
    writeFile(file("f15.spi"), s + "Local 15\n Local Integer Parameters\n\n 1501 'x' 3\n");
    ASSERT_EQ(load(file("f15.spi")), 0);
    EXPECT_EQ(PARTAB.NSUB(), 14);
    EXPECT_EQ(PARTAB.LOCPAR.VAL(1, 14), 14.0f);
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0], "Warning: Not all subsites could be loaded!");
}

// Failures: the message, the status, and the tables exactly as before.
TEST_F(ParFile, FailedReadLeavesTheTablesUnchanged) {
    buildTestSet();
    int ierr = -99;
    PWRITE(file("good.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    const std::string good = readFile(file("good.spi"));

    // One way to damage the good file: the first occurrence of "from" is replaced by "to". If
    // "from" is the whole file, "to" becomes the new contents. A negative sign stands for a file
    // that ends too early, a positive one for contents the reader rejects.
    struct Case {
        const char* what;
        std::string from, to;
        int sign;  // expected sign of IERR
    };
    const std::string gn2 = "  102 'Nglob     '         3";
    const Case cases[] = {
        {"empty file", good, "", -1},
        {"ends inside the last site", "  203 'Gamma     '", "", -1},
        {"text where a number is due", "  4.200000  ", "  four    ", +1},
        {"NaN", "  4.200000  ", "  NaN       ", +1},
        {"Infinity", " -.2500000 ", " Infinity  ", +1},
        {"integer beyond 32 bits", "123456789", "9876543210", +1},
        {"fit-control count above 13", "    1 'Nctl      '        13",
         "    1 'Nctl      '        14", +1},
        {"fit-control count 0", "    1 'Nctl      '        13", "    1 'Nctl      '         0", +1},
        {"global integer count above 24", "  101 'Nint      '         5",
         "  101 'Nint      '        25", +1},
        {"global parameters above 64", gn2, "  102 'Nglob     '        65", +1},
        {"negative global parameter count", gn2, "  102 'Nglob     '        -1", +1},
        {"negative site count", "  103 'Nsub      '         2", "  103 'Nsub      '        -2", +1},
        {"local integers above 32", "  101 'Nint      '         4\n  102 'Nlpar",
         "  101 'Nint      '        33\n  102 'Nlpar", +1},
        {"local parameters above 48", "  102 'Nlpar     '         3\n  103 'Nlnpar    '         1",
         "  102 'Nlpar     '        49\n  103 'Nlnpar    '         1", +1},
        {"two area fractions", "  103 'Nlnpar    '         1", "  103 'Nlnpar    '         2", +1},
        {"over-long output name", " 'fitted.spi                              '\n -",
         " 'fitted_parameters_of_the_long_run_2026.spi'\n -", +1},
    };
    for (const Case& c : cases) {
        std::string s = good;
        if (c.from == good)
            s = c.to;
        else {
            auto at = s.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what;
            // An empty replacement with a negative sign cuts the file off at the fragment instead
            // of taking the fragment out, so the reader runs into the end of the file in the
            // middle of site 2.
            if (c.to.empty() && c.sign < 0)
                s.resize(at);
            else
                s.replace(at, c.from.size(), c.to);
        }
        writeFile(file("bad.spi"), s);
        // The tables get contents that belong to neither the good nor the bad file before the
        // copies are taken. A reader that stored rows before it met the error would then change
        // bytes that the comparison covers.
        resetPartab();
        resetFitctl();
        setPartabStartContents();
        fillWithOtherContents();
        PARTAB.PARIN = "before.spi";
        const PartabBlock before = PARTAB;
        const FitctlBlock beforeCtl = FITCTL;
        gMessages.clear();
        const int st = load(file("bad.spi"));
        EXPECT_EQ(st < 0 ? -1 : (st > 0 ? 1 : 0), c.sign) << c.what << ": status " << st;
        EXPECT_EQ(std::memcmp(&before, &PARTAB, sizeof before), 0) << c.what;
        EXPECT_EQ(std::memcmp(&beforeCtl, &FITCTL, sizeof beforeCtl), 0) << c.what;
        ASSERT_EQ(gMessages.size(), 1u) << c.what;
        EXPECT_EQ(gMessages[0], "Error: BAD PARAMETER FILE") << c.what;
    }
}

TEST_F(ParFile, FailedWriteKeepsTheOldFile) {
    buildTestSet();
    int ierr = -99;
    PWRITE(file("keep.spi"), ierr);
    ASSERT_EQ(ierr, Io::kOk);
    const std::string old = readFile(file("keep.spi"));

    // Values the reader could not take back are refused: nothing replaced.
    struct Case {
        const char* what;
        void (*spoil)();
    };
    // The limits count characters as well as size: -100000 needs seven with its sign. A global
    // slot count of 2 leaves out slot 3, which holds the number of sites.
    const Case cases[] = {
        {"NaN value", [] { PARTAB.LOCPAR.VAL(2, 2) = std::numeric_limits<real>::quiet_NaN(); }},
        {"infinite bound", [] { PARTAB.GLOPAR.UPP(3, 1) = std::numeric_limits<real>::infinity(); }},
        {"integer beyond nine digits", [] { PARTAB.GLOINT(5, 1) = 1234567890; }},
        {"KON beyond six digits", [] { PARTAB.LOCPAR.KON(1, 1) = -100000; }},
        {"infinite weight",
         [] { PARTAB.AFRPAR.SCALE(1, 1) = -std::numeric_limits<real>::infinity(); }},
        {"site count above 14", [] { PARTAB.NSUB() = 15; }},
        {"fit-control count above 13", [] { FITCTL(1) = 14; }},
        {"slot count below the site count's slot", [] { PARTAB.GLOINT(1, 1) = 2; }},
    };
    for (const Case& c : cases) {
        // The set is rebuilt for each case, so that just one value is spoiled at a time and a
        // refusal can be put down to it.
        resetPartab();
        resetFitctl();
        buildTestSet();
        c.spoil();
        PWRITE(file("keep.spi"), ierr);
        EXPECT_EQ(ierr, Io::kConvert) << c.what;
        EXPECT_EQ(readFile(file("keep.spi")), old) << c.what;
        // The unit is shared with the reader, so a refused write must not leave it connected.
        EXPECT_FALSE(ioConnected(IOUNIT.IUNIT)) << c.what;
    }
    // Only the named file is left in the directory: no temporary files.
    int n = 0;
    // This count has to come before the write of the 40-character name below, which adds a second
    // file to the directory.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        (void)e;
        ++n;
    }
    EXPECT_EQ(n, 1);

    resetPartab();
    resetFitctl();
    buildTestSet();
    // Over-long, blank and unwritable names.
    const std::string longName(41, 'x');
    PWRITE(longName, ierr);
    EXPECT_EQ(ierr, St::kInvalidArg);
    EXPECT_FALSE(std::filesystem::exists(longName));
    PWRITE("   ", ierr);
    EXPECT_EQ(ierr, Io::kOpenFail);
    // substr(0, 0) yields an empty string, so the name passed is just the absolute path in a
    // directory that is not there.
    PWRITE(file("no/such/dir.spi").substr(0, 0) + "/nonexistent_dir_zorva/x.spi", ierr);
    EXPECT_EQ(ierr, Io::kOpenFail);
    // A 40-character name is fine (relative to the scratch directory).
    const std::string name40 = std::string(36, 'p') + ".spi";
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The three trailing blanks make 43 characters, but they do not count towards the limit of 40
    // and do not become part of the file name.
    PWRITE(name40 + "   ", ierr);
    // The working directory belongs to the whole process, so it is put back right after the write,
    // before anything is checked.
    std::filesystem::current_path(cwd);
    EXPECT_EQ(ierr, Io::kOk);
    EXPECT_EQ(readFile(file(name40)), old);
}

TEST(PartabStart, MarkersAndCounts) {
    resetPartab();
    // These three entries are given nonzero contents first, to show which of them the start
    // contents clear: the local code and the fraction's scale go to 0, the global scale stays.
    PARTAB.GLOPAR.SCALE(3, 1) = 2.0f;
    PARTAB.LOCPAR.KON(5, 2) = 205;
    PARTAB.AFRPAR.SCALE(1, 4) = 3.0f;
    setPartabStartContents();
    const auto& p = PARTAB;
    EXPECT_EQ(p.NGLOB, 0);
    EXPECT_EQ(p.NSUB(), 0);
    EXPECT_EQ(p.GLOINT(1, 1), 2);
    EXPECT_EQ(p.GLOINT(2, 1), 0);
    EXPECT_EQ(p.LOCINT(1, 1), 3);
    EXPECT_EQ(p.BLINT(1, 1), 2);
    EXPECT_EQ(p.GAINT(1, 1), 0);
    EXPECT_EQ(p.LOCPAR.VAL(48, 14), -9718282059776.0f);  // -9.7182818e12 as a 32-bit real
    EXPECT_EQ(p.BASPAR.VAL(1, 6), kParUnset);
    EXPECT_EQ(p.LOCPAR.KON(5, 2), 0);
    EXPECT_EQ(p.AFRPAR.SCALE(1, 4), 0.0f);
    EXPECT_EQ(p.GLOPAR.SCALE(3, 1), 2.0f);  // other scales as they were
    EXPECT_EQ(konRow(1448), 48);
    EXPECT_EQ(konCol(1448), 14);
    // Rows run from 1 to 100, so a code that is a multiple of 100 names row 100, where a plain
    // remainder would give 0.
    EXPECT_EQ(konRow(200), 100);
    EXPECT_EQ(konCode(7, 3), 307);
}
