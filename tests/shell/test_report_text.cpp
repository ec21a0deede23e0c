// Text reports: nested reports share the output with form feeds, separate
// reports replace the file, a failed write keeps the old file and says so,
// printer ports go to `lp`, the UNIX-mode print command; the parameter
// report of the fitting code joins an open report.
#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "blocks/partab.h"
#include "fitting/prtpar.h"
#include "runtime/livefiles.h"
#include "runtime/recio.h"
#include "shellkit/opntxt.h"
#include "shell/getcfg.h"
#include "shellkit/plotmsg.h"
#include "shell_fixture.h"
#include "../linkcase.h"
#include "../plantlink.h"
#include "shellkit/message.h"
#include "tests/shellquote.h"

namespace {
std::vector<std::string> gMsgs;
void collect(std::string_view t, bool error) {
    if (error) gMsgs.emplace_back(t);
}
std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
// TEMP points at D while it lives.
struct TempAt {
    std::string saved;
    bool had;
    explicit TempAt(const std::filesystem::path& d) {
        const char* old = std::getenv("TEMP");
        had = old != nullptr;
        saved = old ? old : "";
        ::setenv("TEMP", d.c_str(), 1);
    }
    ~TempAt() { had ? ::setenv("TEMP", saved.c_str(), 1) : ::unsetenv("TEMP"); }
};
int fileCount(const std::filesystem::path& d) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(d)) n += e.is_regular_file() ? 1 : 0;
    return n;
}
}  // namespace

class ReportTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gMsgs.clear();
        plotSetMessageHook(collect);
        IOUNIT.ITXT = 12;
        CFGPTH.TEXT = "report.txt";
        CFGPTH.UNIXTEXTCMD = "LPR";
    }
    void TearDown() override {
        ioCloseAll();
        plotSetMessageHook(nullptr);
        ShellTest::TearDown();
    }
    static void report(const std::string& text) {
        bool opened = true;
        int ierr = -1;
        OPNTXT(opened, ierr);
        EXPECT_FALSE(opened);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(writeFmt(12, "(A)", text), 0);
        CLSTXT(opened);
    }
};

TEST_F(ReportTest, NestedReportsShareTheOutputWithFormFeeds) {
    bool outer = true, inner = false, third = false;
    int ierr = -1;
    OPNTXT(outer, ierr);
    EXPECT_FALSE(outer);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(writeFmt(12, "(A)", "fit log"), 0);
    OPNTXT(inner, ierr);
    EXPECT_TRUE(inner);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(writeFmt(12, "(A)", "parameters"), 0);
    CLSTXT(inner);
    EXPECT_TRUE(ioConnected(12));  // the inner report leaves it open
    OPNTXT(third, ierr);
    EXPECT_TRUE(third);
    EXPECT_EQ(writeFmt(12, "(A)", "more"), 0);
    CLSTXT(third);
    EXPECT_EQ(writeFmt(12, "(A)", "end of log"), 0);
    CLSTXT(outer);
    EXPECT_FALSE(ioConnected(12));
    EXPECT_EQ(slurp(dir / "report.txt"), "fit log\n \f\nparameters\n \f\nmore\nend of log\n");
    EXPECT_TRUE(gMsgs.empty());
}

TEST_F(ReportTest, SeparateReportsReplaceTheFile) {
    std::ofstream(dir / "report.txt") << "an old report that is longer than the new one\n";
    report("first");
    EXPECT_EQ(slurp(dir / "report.txt"), "first\n");
    report("second");
    EXPECT_EQ(slurp(dir / "report.txt"), "second\n");
    EXPECT_EQ(fileCount(dir), 2);  // the report and the layout file of the fixture
}

// A report saved to a link replaces the file the link names.
TEST_F(ReportTest, AReportThroughALinkReplacesTheFileItNames) {
    const std::filesystem::path sub = dir / "links";
    for (const linkcase::Case& c : linkcase::cases()) {
        const linkcase::Setup s = linkcase::prepare(sub, c, ".txt");
        CFGPTH.TEXT = s.link.string();
        report("the new report");
        EXPECT_EQ(linkcase::check(s, c.what), "the new report\n");
        linkcase::clear(sub, ".txt");
    }
    EXPECT_TRUE(gMsgs.empty());
}

TEST_F(ReportTest, FailedWriteKeepsTheOldFileAndSaysSo) {
    std::ofstream(dir / "report.txt") << "kept\n";
    const std::string big(3000, 'x');
    auto old = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lim = saved;
    lim.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    bool opened = true;
    int ierr = -1;
    OPNTXT(opened, ierr);
    for (int k = 0; k < 4; ++k) (void)writeFmt(12, "(A)", big);
    CLSTXT(opened);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);
    EXPECT_EQ(ierr, 0);
    EXPECT_FALSE(ioConnected(12));
    EXPECT_EQ(slurp(dir / "report.txt"), "kept\n");
    EXPECT_EQ(fileCount(dir), 2);  // no temporary file left behind
    EXPECT_EQ(gMsgs, std::vector<std::string>{"Error: report ~NOT~ written to report.txt"});
}

TEST_F(ReportTest, OpenFailureIsReturned) {
    CFGPTH.TEXT = "no/such/dir/report.txt";
    bool opened = true;
    int ierr = 0;
    OPNTXT(opened, ierr);
    EXPECT_FALSE(opened);
    EXPECT_NE(ierr, 0);
    EXPECT_FALSE(ioConnected(12));
    EXPECT_NE(writeFmt(12, "(A)", "lost"), 0);
    CLSTXT(opened);
    EXPECT_TRUE(gMsgs.empty());
}

// A fake `lp` first in PATH copies what it is given.
class PrinterReportTest : public ReportTest {
protected:
    std::string oldPath;
    void SetUp() override {
        ReportTest::SetUp();
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        std::filesystem::create_directories(dir / "bin");
        {
            std::ofstream f(dir / "bin" / "lp");
            f << "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\n"
              << "cat \"$last\" >> " << shq((dir / "printed.txt").string()) << "\n"
              << "echo \"$@\" >> " << shq((dir / "lpargs.txt").string()) << "\n";
        }
        std::filesystem::permissions(dir / "bin" / "lp", std::filesystem::perms::owner_all);
        ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        ReportTest::TearDown();
    }
};

TEST_F(PrinterReportTest, PrinterPortsGoToLpAndLeaveNoTemporaryFile) {
    const auto tmp = std::filesystem::temp_directory_path();
    auto ours = [&] {
        int n = 0;
        const std::string pre = "zorva_report_" + std::to_string(::getpid()) + "_";
        for (auto& e : std::filesystem::directory_iterator(tmp))
            n += e.path().filename().string().rfind(pre, 0) == 0 ? 1 : 0;
        return n;
    };
    for (const char* dev : {"lpt1", "LPT2", "prn", "Lpt3"}) {
        std::filesystem::remove(dir / "printed.txt");
        CFGPTH.TEXT = dev;
        report(std::string("to ") + dev);
        EXPECT_EQ(slurp(dir / "printed.txt"), std::string("to ") + dev + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / dev));  // not a file of that name
        EXPECT_EQ(ours(), 0);
    }
    EXPECT_TRUE(gMsgs.empty());
}

// The page for the printer lies in the temporary directory; a directory name
// with blanks and double quotes reaches lp as one argument.
TEST_F(PrinterReportTest, TheTemporaryPageReachesLpWhole) {
    const std::filesystem::path spool = dir / "spool \"a\" b";
    std::filesystem::create_directories(spool);
    const char* old = std::getenv("TEMP");
    const std::string saved = old ? old : "";
    ::setenv("TEMP", spool.c_str(), 1);
    CFGPTH.TEXT = "lpt1";
    report("quoted");
    old ? ::setenv("TEMP", saved.c_str(), 1) : ::unsetenv("TEMP");
    EXPECT_EQ(slurp(dir / "printed.txt"), "quoted\n");
    const std::string args = slurp(dir / "lpargs.txt");
    EXPECT_EQ(args.rfind("-- " + spool.string() + "/zorva_report_", 0), 0u) << args;
    EXPECT_TRUE(std::filesystem::is_empty(spool));
    EXPECT_TRUE(gMsgs.empty());
}

TEST_F(PrinterReportTest, FailingPrinterIsReported) {
    std::ofstream(dir / "bin" / "lp") << "#!/bin/sh\nexit 3\n";
    CFGPTH.TEXT = "lpt1";
    report("x");
    // The page is kept, and the message says where.
    ASSERT_EQ(gMsgs.size(), 1u);
    const std::string lead = "Error printing text! The report is kept in ";
    ASSERT_EQ(gMsgs[0].rfind(lead, 0), 0u) << gMsgs[0];
    const std::string kept = gMsgs[0].substr(lead.size());
    EXPECT_EQ(slurp(kept), "x\n");
    std::filesystem::remove(kept);
    // lp missing altogether: the same.
    std::filesystem::remove(dir / "bin" / "lp");
    ::setenv("PATH", (dir / "bin").c_str(), 1);
    gMsgs.clear();
    report("y");
    ASSERT_EQ(gMsgs.size(), 1u);
    ASSERT_EQ(gMsgs[0].rfind(lead, 0), 0u) << gMsgs[0];
    EXPECT_EQ(slurp(gMsgs[0].substr(lead.size())), "y\n");
    std::filesystem::remove(gMsgs[0].substr(lead.size()));
}

TEST_F(PrinterReportTest, UnixModeRunsThePrintCommand) {
    SWITCH.SYSTEM = true;
    CFGPTH.TEXT = "my report's.txt";
    CFGPTH.UNIXTEXTCMD = "cp % copy.txt";
    report("unix");
    EXPECT_EQ(slurp(dir / "copy.txt"), "unix\n");
    EXPECT_EQ(slurp(dir / "my report's.txt"), "unix\n");  // the report itself stays
    // No "%": the template alone; a failing command is reported.
    CFGPTH.UNIXTEXTCMD = "false";
    report("again");
    EXPECT_EQ(gMsgs, std::vector<std::string>{"Error printing text!"});
    // Outside the UNIX mode nothing is run after a file report.
    SWITCH.SYSTEM = false;
    gMsgs.clear();
    report("plain");
    EXPECT_TRUE(gMsgs.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "lpargs.txt"));
}

TEST_F(PrinterReportTest, ShippedConfigurationHandsTheReportToItsPrintCommand) {
    // The supplied configuration, switched to the UNIX mode: its text print
    // command must be given the report (a command without "%" runs alone).
    std::filesystem::copy_file(dir / "bin" / "lp", dir / "bin" / "lpr");
    PROGID.PROGID = "ZORVA";
    IOUNIT.IUNIT = 13;
    ::setenv("ZORVACFG", (std::filesystem::path(ZORVA_SOURCE_DIR) / "data" / "zorva.cfg").c_str(), 1);
    GETCFG();
    ::unsetenv("ZORVACFG");
    ASSERT_NE(CFGPTH.UNIXTEXTCMD.trimmed(), "");
    SWITCH.SYSTEM = true;
    CFGPTH.TEXT = "shipped report.txt";
    report("shipped");
    EXPECT_TRUE(gMsgs.empty()) << gMsgs.front();
    EXPECT_EQ(slurp(dir / "printed.txt"), "shipped\n") << CFGPTH.UNIXTEXTCMD.trimmed();
}

// A report whose name begins with "-" reaches the print command as a file
// name, not as an option.
TEST_F(PrinterReportTest, AReportNamedLikeAnOptionIsPrintedAsAFile) {
    SWITCH.SYSTEM = true;
    CFGPTH.UNIXTEXTCMD = "lp %";
    CFGPTH.TEXT = "-rf.out";
    report("dashed");
    EXPECT_TRUE(gMsgs.empty()) << gMsgs.front();
    EXPECT_EQ(slurp(dir / "lpargs.txt"), "./-rf.out\n");
    EXPECT_EQ(slurp(dir / "printed.txt"), "dashed\n");
}

TEST(ReportCommand, PrintCommandTemplates) {
    EXPECT_EQ(printCommand("LPR", "f.txt"), "LPR");
    EXPECT_EQ(printCommand("%lpr", "f.txt"), "f.txtlpr");
    EXPECT_EQ(printCommand("lpr -P x %   ", "f.txt"), "lpr -P x f.txt");
    EXPECT_EQ(printCommand("a % b", "f.txt"), "a f.txt b");
    EXPECT_TRUE(isPrinterPort(" LPT1  "));
    EXPECT_FALSE(isPrinterPort("lpt4"));
    EXPECT_FALSE(isPrinterPort("lpt1.txt"));
}

TEST_F(ReportTest, ParameterReportJoinsAnOpenReport) {
    // The parameter report of the fitting code writes through OPNTXT and
    // CLSTXT: inside an open report it follows the separator record and
    // leaves the output open; its numbers are the CONVRT texts.
    resetFitctl();
    FITCTL(1) = 2;
    FITCTL.FITCTN(2) = "Version #";
    FITCTL(2) = -6;
    PARTAB.NGLOB = 1;
    PARTAB.GLOINT(1, 1) = 3;
    PARTAB.GLOINT(2, 1) = 1;
    PARTAB.NSUB() = 0;
    PARTAB.GLOPAR.NAME(1, 1) = "Temp";
    PARTAB.GLOPAR.VAL(1, 1) = 4.2f;
    PARTAB.GLOPAR.LOW(1, 1) = 1.0f;
    PARTAB.GLOPAR.UPP(1, 1) = 300.0f;
    SWITCH.HAVEPAR = true;
    bool opened = true;
    int ierr = -1;
    OPNTXT(opened, ierr);
    ASSERT_FALSE(opened);
    EXPECT_EQ(writeFmt(12, "(A)", "a"), 0);
    LSTPAR();
    EXPECT_TRUE(ioConnected(12));
    CLSTXT(opened);
    EXPECT_FALSE(ioConnected(12));
    const std::string text = slurp(dir / "report.txt");
    EXPECT_EQ(text.rfind("a\n \f\n", 0), 0u) << text;
    EXPECT_NE(text.find("Temp          4.200     0    1.000  300.000"), std::string::npos) << text;
    EXPECT_NE(text.find("Version #     -6"), std::string::npos) << text;
    EXPECT_TRUE(gMsgs.empty());
    EXPECT_TRUE(messages().empty());
}

// The page for the printer is a file the program makes for itself in the
// shared temporary directory: whatever another user left at the names it
// would take (links of every kind, a file) is left alone and nothing is
// written through it; the page still reaches lp.
TEST_F(PrinterReportTest, PrinterPagesAreNeverWrittenThroughWhatOthersLeft) {
    namespace fs = std::filesystem;
    const fs::path shared = dir / "shared", victims = dir / "victims";
    fs::create_directories(shared);
    TempAt temp(shared);
    CFGPTH.TEXT = "lpt1";
    for (const plant::Case& c : plant::cases()) {
        fs::remove(dir / "printed.txt");
        // The next two names the program would take.
        std::vector<plant::Planted> planted;
        for (int k = 1; k <= 2; ++k)
            planted.push_back(plant::plantAt(
                shared / ("zorva_report_" + std::to_string(::getpid()) + "_" +
                          std::to_string(TXTREP.SERIAL + k) + ".txt"),
                victims, c));
        report(std::string("page past ") + c.what);
        EXPECT_EQ(slurp(dir / "printed.txt"), std::string("page past ") + c.what + "\n");
        for (const plant::Planted& p : planted) plant::expectUntouched(p, c.what);
        for (const plant::Planted& p : planted) plant::remove(p);
        EXPECT_TRUE(fs::is_empty(shared)) << c.what << ": the page was left behind";
        EXPECT_EQ(liveFileCount(), 0) << c.what;  // nothing left for a signal to delete
    }
    EXPECT_TRUE(gMsgs.empty()) << gMsgs.front();
}

// No page can be made: the report is not begun, nothing is made, and the
// message names where the page could not be made.
TEST_F(PrinterReportTest, APageThatCannotBeMadeIsNamed) {
    namespace fs = std::filesystem;
    MSGTAP.errmsg = [](std::string_view t) { gMsgs.emplace_back(t); };
    const fs::path missing = dir / "no such folder";
    TempAt temp(missing);
    CFGPTH.TEXT = "prn";
    bool opened = true;
    int ierr = 0;
    OPNTXT(opened, ierr);
    EXPECT_NE(ierr, 0);
    EXPECT_FALSE(ioConnected(12));
    reportNotWritten();
    MSGTAP.errmsg = nullptr;
    EXPECT_EQ(gMsgs, std::vector<std::string>{
                         "Error: report ~NOT~ written to the printer: no new file could be made in " +
                         missing.string() + "/"});
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(dir / "printed.txt"));
}
