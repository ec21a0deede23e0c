// The parameter report.
#include <algorithm>
#include <cctype>

#include "fitting/prtpar.h"
#include "parfix.h"

using namespace pf;

namespace {

// Fills the parameter tables with the set that most of the page tests print. Slot 1 of each
// integer block holds the number of slots in use, itself included, and the slots after it say how
// many parameter rows follow. Changing a value here means changing kExpectedColumns and the line
// counts in the tests.
void buildReportSet() {
    auto& p = PARTAB;
    p.PARIN = "mine.spi";
    p.PAROUT = "out.spi";
    p.PARTTL(1) = "Report test";
    const char* cn[] = {"Nctl",   "Version #", "Log",     "MaxGlob", "MaxLoc", "MaxArea", "RepGlob",
                        "RepLoc", "Passes",    "Perturb", "Model",   "Method", "Pass"};
    // The count 13 makes the page list slots 2 to 13: twelve control lines, from Version # to
    // Pass.
    const int4 cv[] = {13, -6, 0, 200, 3000, 50, 5, 100, 2, 0, 3, -2, 0};
    for (int k = 1; k <= 13; ++k) {
        FITCTL.FITCTN(k) = cn[k - 1];
        FITCTL(k) = cv[k - 1];
    }
    p.NGLOB = 1;
    const char* gn[] = {"Nint", "Nglob", "Nsub", "Sym"};
    // Slot 2 announces two GLOPAR rows and slot 3 two sites. Only slots 3 and 4, Nsub and Sym, are
    // printed, below the fit controls after a blank line.
    const int4 gv[] = {4, 2, 2, 3};
    for (int k = 1; k <= 4; ++k) {
        p.GLOINM(k, 1) = gn[k - 1];
        p.GLOINT(k, 1) = gv[k - 1];
    }
    setEntry(p.GLOPAR, 1, 1, "Temp", 4.2f, 0, 1.0f, 300.0f);
    // The last four arguments are value, kon, lower and upper bound. The row number is 100 times
    // the group plus the index, so entry 2 of group 1 prints as 102.
    setEntry(p.GLOPAR, 2, 1, "Field", -0.25f, 102, -5.0f, 50.0f);
    const int4 l1[] = {4, 2, 1, 1};
    const char* ln[] = {"Nint", "Nlpar", "Nlnpar", "Spin"};
    for (int k = 1; k <= 4; ++k) {
        p.LOCINM(k, 1) = ln[k - 1];
        p.LOCINT(k, 1) = l1[k - 1];
    }
    setEntry(p.LOCPAR, 1, 1, "Centre", 0.35f, 101, -2.0f, 2.0f);
    setEntry(p.LOCPAR, 2, 1, "Gamma", 0.0f, 0, 0.15f, 0.5f);
    // The bounds 0 and 1 are set but do not appear on the page: rows from AFRPAR end after the kon
    // column.
    setEntry(p.AFRPAR, 1, 1, "Fraction", 0.6f, 101, 0.0f, 1.0f);
    // Site 2: no integers beyond slot 3, no nonlinear parameter.
    p.LOCINT(1, 2) = 3;
    // Zero here gives site 2 no LOCPAR rows, so its only line is Frac2, numbered 201.
    p.LOCINT(2, 2) = 0;
    p.LOCINT(3, 2) = 1;
    setEntry(p.AFRPAR, 1, 2, "Frac2", 0.4f, 0, 0.0f, 1.0f);
}

// The report below the header, trailing blanks cut.
const char* kExpectedColumns =
    R"(       101 Temp          4.200     0    1.000  300.000     Version #     -6
       102 Field        -0.250   102   -5.000   50.000     Log            0
                                                           MaxGlob      200
       101 Centre        0.350   101   -2.000    2.000     MaxLoc      3000
       102 Gamma         0.000     0    0.150    0.500     MaxArea       50
          Spin           1                                 RepGlob        5
       101 Fraction      0.600   101                       RepLoc       100
                                                           Passes         2
       201 Frac2         0.400     0                       Perturb        0
                                                           Model          3
                                                           Method        -2
                                                           Pass           0

                                                           Nsub           2
                                                           Sym            3
)";

// "     Printed at 09:05:03 on 07/04/26" with any digits.
bool likeTimeLine(const std::string& s) {
    const std::string pat = "     Printed at ##:##:## on ##/##/##";
    // Equal lengths are checked first, so that indexing s by the pattern's positions below stays
    // in range.
    if (s.size() != pat.size()) return false;
    for (std::size_t k = 0; k < s.size(); ++k)
        if (pat[k] == '#' ? !std::isdigit(static_cast<unsigned char>(s[k])) : s[k] != pat[k])
            return false;
    return true;
}

// Cuts blanks only. A form feed at the end survives, so a page separator is not mistaken for an
// empty line.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Sends the report to report.txt in the scratch directory and reads it back from there. The base
// set-up runs first, so the path set here is the one in force when a test body starts.
class Report : public ParFile {
protected:
    void SetUp() override {
        ParFile::SetUp();
        CFGPTH.TEXT = file("report.txt");
    }
    std::vector<std::string> report() { return lines(readFile(file("report.txt"))); }
    // The names in the scratch directory: a finished report leaves no
    // temporary file beside it.
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            v.push_back(e.path().filename().string());
        // A directory iterator gives entries in no specified order, so they are sorted before a
        // test compares the list.
        std::sort(v.begin(), v.end());
        return v;
    }
};

}  // namespace

TEST_F(Report, PageMatchesTheExpectedText) {
    buildReportSet();
    PRTPAR(false);
    // Closed, and the temporary file renamed to the report's name.
    EXPECT_FALSE(ioConnected(IOUNIT.ITXT));
    EXPECT_EQ(names(), std::vector<std::string>{"report.txt"});
    EXPECT_TRUE(gMessages.empty());
    const auto l = report();
    // Nine header lines, then fifteen body lines, the length of the longer right column: twelve
    // controls, a blank, Nsub and Sym. This is an ASSERT because the checks below index into l.
    ASSERT_EQ(l.size(), 9u + 15u);
    // Records are padded to a fixed width, 77 characters in the header and 79 in the body. The
    // widths are checked on the raw lines because rtrim hides the padding.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(l[std::size_t(k)].size(), 77u) << k + 1;
    EXPECT_EQ(rtrim(l[0]), "");
    EXPECT_EQ(rtrim(l[1]), "");
    EXPECT_EQ(rtrim(l[2]), "     mine.spi                                 (output to out.spi)");
    EXPECT_EQ(rtrim(l[3]), "     Report test");
    EXPECT_EQ(rtrim(l[4]), "");
    // The time comes from the clock, so only its shape can be compared.
    EXPECT_TRUE(likeTimeLine(rtrim(l[7]))) << l[7];
    EXPECT_EQ(rtrim(l[8]), "        #  name          value   kon    lbnd     ubnd");
    const auto want = lines(kExpectedColumns);
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(rtrim(l[9 + k]), want[k]) << "line " << 10 + k;
        EXPECT_EQ(l[9 + k].size(), 79u) << "line " << 10 + k;
    }
}

TEST_F(Report, HeaderCutsALongOutputName) {
    buildReportSet();
    PARTAB.PAROUT = "abcdefghijklmnopqrst";  // 20 characters: the ")" is lost
    PRTPAR(false);
    // The name starts after 57 characters of the 77-character header line, which leaves room for
    // exactly 20.
    EXPECT_EQ(rtrim(report()[2]),
              "     mine.spi                                 (output to abcdefghijklmnopqrst");
    PARTAB.PAROUT = "abcdefghijklmnopqrstuvwxyz";
    PRTPAR(false);
    // The 26-letter name gives the same line, cut after the "t", and the second call has replaced
    // the first report instead of adding to it.
    EXPECT_EQ(rtrim(report()[2]),
              "     mine.spi                                 (output to abcdefghijklmnopqrst");
}

TEST_F(Report, NothingLoadedGivesHeaderAndFitControlsOnly) {
    // A count of 3 lists slots 2 and 3 only. With no groups or sites the left column is empty, so
    // each control line starts with 59 blanks, and a blank line closes the body.
    FITCTL(1) = 3;
    FITCTL.FITCTN(2) = "Version #";
    FITCTL(2) = -6;
    FITCTL.FITCTN(3) = "Log";
    PRTPAR(false);
    const auto l = report();
    ASSERT_EQ(l.size(), 9u + 3u);
    EXPECT_EQ(rtrim(l[9]), std::string(59, ' ') + "Version #     -6");
    EXPECT_EQ(rtrim(l[10]), std::string(59, ' ') + "Log            0");
    EXPECT_EQ(rtrim(l[11]), "");
}

TEST_F(Report, ContinuesAnOpenLogAfterAPageSeparator) {
    buildReportSet();
    ASSERT_EQ(ioOpen(IOUNIT.ITXT, file("report.txt"), FileStatus::kUnknown), 0);
    ASSERT_EQ(writeFmt(IOUNIT.ITXT, "(A)", "fit log"), 0);
    PRTPAR(false);
    // The log's unit stays open for the log that opened it.
    EXPECT_TRUE(ioConnected(IOUNIT.ITXT));
    // The unit was left open, so the test closes it before reading the file back.
    ioClose(IOUNIT.ITXT);
    const auto l = report();
    // The two extra records are the log's own line and the page separator.
    ASSERT_EQ(l.size(), 2u + 9u + 15u);
    EXPECT_EQ(l[0], "fit log");
    EXPECT_EQ(l[1], " \f");  // the separator record: a blank and a form feed
}

TEST_F(Report, MenuCommand) {
    buildReportSet();
    // The tables are filled, yet HAVEPAR is still unset. The command goes by that flag, not by the
    // contents of the tables.
    LSTPAR();
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0], "No parameters have been entered yet!");
    EXPECT_FALSE(std::filesystem::exists(file("report.txt")));

    // Loaded: a form feed ends the report, except in the UNIX mode.
    SWITCH.HAVEPAR = true;
    LSTPAR();
    auto l = report();
    ASSERT_EQ(l.size(), 9u + 15u + 1u);
    EXPECT_EQ(l.back(), " \f");
    // The UNIX mode hands the finished report to the print command.
    SWITCH.SYSTEM = true;
    // The "%" is replaced by the report's path, so cp leaves a copy that must equal the report
    // byte for byte.
    CFGPTH.UNIXTEXTCMD = "cp % " + file("printed.txt");
    LSTPAR();
    l = report();
    EXPECT_EQ(l.size(), 9u + 15u);
    EXPECT_EQ(readFile(file("printed.txt")), readFile(file("report.txt")));
}

TEST_F(Report, OpenFailureWritesNothing) {
    buildReportSet();
    // A report file in a directory that does not exist cannot be opened.
    CFGPTH.TEXT = file("missing/report.txt");
    PRTPAR(true);
    EXPECT_FALSE(ioConnected(IOUNIT.ITXT));
    // The scratch directory must stay empty too, which shows that no temporary file was left
    // there.
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(std::filesystem::exists(file("missing/report.txt")));
    // and says so
    EXPECT_EQ(gMessages, std::vector<std::string>{"Error: report ~NOT~ written to " +
                                                  file("missing/report.txt")});
}

TEST_F(Report, ColumnsStopAtTheirCapacity) {
    auto& p = PARTAB;
    FITCTL(1) = 1;
    p.NGLOB = 1;
    p.GLOINT(1, 1) = 3;
    p.NSUB() = 14;
    // Fourteen sites with 48 + 1 parameters each ask for 14 * 49 = 686 rows before any integers
    // are listed. The body must end at exactly kPrtColLines lines.
    for (int s = 1; s <= 14; ++s) {
        p.LOCINT(1, s) = 32;
        p.LOCINT(2, s) = 48;
        p.LOCINT(3, s) = 1;
    }
    PRTPAR(false);
    const auto l = report();
    EXPECT_EQ(l.size(), 9u + std::size_t(kPrtColLines));
}

TEST(ReportTime, TwoDigitFields) {
    EXPECT_EQ(prtparTimeLine(9, 5, 3, 2026, 7, 4), "Printed at 09:05:03 on 07/04/26");
    // The date is month/day/year with the year taken modulo 100, so 2000 prints as "00".
    EXPECT_EQ(prtparTimeLine(23, 59, 0, 2000, 12, 31), "Printed at 23:59:00 on 12/31/00");
}

TEST(ReportHelpers, SndefAndVrange) {
    Arr1<real, 4> var, sig;
    var(1) = 4.0f;
    var(2) = 2.25f;
    var(3) = 9.0f;
    var(4) = 1.0f;
    // With all variances positive each sigma is the square root, as 2.25 gives 1.5. These roots
    // are exact, so plain equality is enough.
    SNDEF(4, var, sig);
    EXPECT_EQ(sig(1), 2.0f);
    EXPECT_EQ(sig(2), 1.5f);
    EXPECT_EQ(sig(3), 3.0f);
    // A single zero variance switches the whole set to unit sigmas, including those that had valid
    // roots.
    var(3) = 0.0f;
    SNDEF(4, var, sig);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(sig(i), 1.0f);
    Arr1<real8, 3> x, y;
    x(1) = 1.0;
    x(2) = 2.0;
    x(3) = 3.0;
    int4 n = 0;
    // Only the first two of the three points are taken over, so n becomes 2 and y(3) stays 0.
    VRANGE(0, 0, x, y, 2, n, 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(y(2), 2.0);
    EXPECT_EQ(y(3), 0.0);
}
