// Graphics hard copy from the shell: the INTPRN ... CLSPRN bracket by the
// configured kind, the dispatch by driver number, spooling device names and
// the UNIX-mode print command.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "screenlib/graphics/hcfixture.h"
#include "screenlib/text/zstate.h"
#include "shell/getcfg.h"
#include "shellkit/intprn.h"
#include "blocks/shellblk.h"
#include "shell/zorva4.h"
#include "../linkcase.h"
#include "../shellquote.h"

namespace {

std::vector<std::string> g_messages;
void keepMessage(std::string_view t) { g_messages.emplace_back(t); }

class HcShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGraphics();
        resetSwitch();
        resetCfgpth();
        resetPltfnt();
        IPRNMODEL = GrPrinterModel{};
        IHCTEXT = GrHardcopyTexts{};
        installHardcopyDispatch();
        gHardcopyMessage = keepMessage;
        g_messages.clear();
        ZGrHardcopySelect(0, 0, 0);
        ZGrHardcopyTempName();
        GHCSEL(1, 1);
        ZGrInit("H");
        ZGrArea(0, 0, 1, 1);
        // The fonts from a directory of the test's own: the checkout may lie
        // at a path longer than the names' fields.
        const char* fonts[4] = {"simplexr.chr", "simplexg.chr", "duplexr.chr", "complexg.chr"};
        for (int i = 1; i <= 4; ++i) {
            fs::copy_file(fs::path(sourceDir()) / "data" / fonts[i - 1], env.dir() / fonts[i - 1]);
            PLTFNT.FONTS(i) = (env.dir() / fonts[i - 1]).string();
        }
        PLTFNT.IFONT = 4;
        ZGrCharSet(PLTFNT.FONTS(4).trimmed());
        SWITCH.ROTATEHPGL = true;
        CFGPTH.UNIXGRAPHCMD = "LPR";
    }
    void TearDown() override {
        ZGrHardcopy("S");
        gHardcopyMessage = nullptr;
        resetGraphics();
    }
    void plotSomething() {
        ZGrUserUnits(0, 0, 1, 1);
        ZGrLineSegment(0.1f, 0.1f, 0.9f, 0.8f);
        ZGrCharOut(0.2f, 0.5f, "Velocity");
    }
    void makeScript(const fs::path& p, const std::string& body) {
        writeFile(p, "#!/bin/sh\n" + body);
        ::chmod(p.c_str(), 0755);
    }
    // UNIX mode, PostScript: the header HEAD in the data directory "d", the
    // print command "lpr %" a script that copies the plot to the returned
    // file.
    fs::path unixPrinting(const std::string& head) {
        const fs::path bin = env.dir() / "bin";
        const fs::path data = env.dir() / "d";
        fs::create_directories(bin);
        fs::create_directories(data);
        writeFile(data / "pshead", head);
        makeScript(bin / "lpr", "cp \"$1\" \"$ZORVA_LPR_OUT\"\n");
        const fs::path printed = env.dir() / "printed";
        ::setenv("ZORVA_LPR_OUT", printed.c_str(), 1);
        ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
        SWITCH.SYSTEM = true;
        SWITCH.SCDUMP = 3;
        CFGPTH.DATADIR = data.string() + "/";
        CFGPTH.LDATA = int(data.string().size()) + 1;
        CFGPTH.UNIXGRAPHCMD = "lpr %";
        return printed;
    }
    TempDirEnv env;
};

std::string fontName(int i) { return fs::path(PLTFNT.FONTS(i).trimmed()).filename().string(); }

}  // namespace

TEST_F(HcShellTest, PostScriptBracketWritesTheConfiguredFileWithPaperFonts) {
    const fs::path out = env.dir() / "plot.ps";
    SWITCH.SCDUMP = 3;
    CFGPTH.POSTSCRIPT = out.string();
    INTPRN();
    EXPECT_TRUE(SWITCH.HCOPYON);
    EXPECT_EQ(GHCDriverNumber(), 2);
    EXPECT_EQ(CFGPTH.PLTFILE.trimmed(), out.string());
    // The heavier Roman set under number 1; the Greek set (2) and the
    // lettering font (4) keep their numbers, so paper is lettered in Roman.
    EXPECT_EQ(fontName(1), "duplexr.chr");
    EXPECT_EQ(fontName(2), "simplexg.chr");
    EXPECT_EQ(fontName(3), "simplexr.chr");
    EXPECT_EQ(fontName(4), "complexg.chr");
    EXPECT_EQ(IGRTEXT.name.trimmed(), PLTFNT.FONTS(4).trimmed());
    EXPECT_EQ(IDEVSEL.IHCON, 1);
    plotSomething();
    CLSPRN();
    EXPECT_FALSE(SWITCH.HCOPYON);
    EXPECT_EQ(IDEVSEL.IHCON, 0);
    EXPECT_EQ(fontName(1), "simplexr.chr");
    EXPECT_EQ(fontName(4), "complexg.chr");
    const std::string ps = readFile(out);
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
    EXPECT_NE(ps.find("gsave showpage grestore"), std::string::npos);
    std::string log;
    EXPECT_EQ(runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r50 -sOutputFile=" +
                             shq((env.dir() / "p.png").string()) + " " + shq(out.string()),
                         &log),
              0);
    EXPECT_EQ(log, "");
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(HcShellTest, HpglRotationFollowsTheSwitch) {
    for (bool rotate : {false, true}) {
        const fs::path out = env.dir() / (rotate ? "r.plt" : "n.plt");
        SWITCH.SCDUMP = 1;
        SWITCH.ROTATEHPGL = rotate;
        CFGPTH.HPGL = out.string();
        INTPRN();
        EXPECT_EQ(GHCDriverNumber(), 1);
        EXPECT_EQ(IDEVSEL.HCDRIVER, 1);
        EXPECT_EQ(IDEVSEL.HCFORMAT, 1);
        EXPECT_EQ(ZGrHcOpt(14), 1);
        plotSomething();
        CLSPRN();
        const std::string plt = readFile(out);
        EXPECT_NE(plt.find(rotate ? "\r\nRO90; IP" : "\r\nRO0; IP"), std::string::npos) << plt;
        // Hardware font requested: the text goes out as a label.
        EXPECT_NE(plt.find("LBVelocity\x04"), std::string::npos);
    }
}

TEST_F(HcShellTest, RasterKindsSelectTheirPrinterModels) {
    SWITCH.SCDUMP = 2;
    SWITCH.LJCOMPRESS = true;
    CFGPTH.LASERJET = (env.dir() / "lj.prn").string();
    INTPRN();
    EXPECT_EQ(GHCDriverNumber(), 4);
    EXPECT_EQ(IDEVSEL.HCMODEL, 11);
    EXPECT_EQ(ZGrHcOpt(13), 1);
    // Model 11's code allows no compression: the request is ignored.
    EXPECT_EQ(ZGrHcOpt(24), 0);
    CLSPRN();
    SWITCH.SCDUMP = 4;
    CFGPTH.EPSON = (env.dir() / "ep.prn").string();  // not a file of the current directory
    INTPRN();
    EXPECT_EQ(IDEVSEL.HCMODEL, 7);
    CLSPRN();
}

TEST_F(HcShellTest, DispatchByDriverNumber) {
    struct {
        int driver, answer;
    } cases[] = {{1, 1}, {2, 2}, {3, -999}, {5, -999}, {6, -999}, {9, 1}};
    for (auto& c : cases) {
        GHCSEL(1, c.driver);
        IGROPND.I2 = -999;
        GHCDRV(GrOpInit);
        EXPECT_EQ(IGROPND.I2, c.answer) << c.driver;
    }
    GHCSEL(2, 2);  // only ISEL 1 selects
    EXPECT_EQ(GHCDriverNumber(), 9);
}

TEST_F(HcShellTest, SpoolingDeviceNameRunsItsCommandOnTheTemporaryFile) {
    const fs::path dir = env.dir() / "a \"b\" c's";
    fs::create_directory(dir);
    ::setenv("TEMP", dir.c_str(), 1);
    ZGrHardcopyTempName();
    const fs::path out = env.dir() / "spooled.ps";
    SWITCH.SCDUMP = 3;
    CFGPTH.POSTSCRIPT = "cp @ " + out.string();
    INTPRN();
    plotSomething();
    CLSPRN();
    EXPECT_EQ(readFile(out).rfind("%!PS-Adobe-3.0", 0), 0u);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(HcShellTest, UnixModeJoinsTheHeaderAndPrintsWithTheQuotedName) {
    const fs::path data = env.dir() / "d";
    const fs::path printed = unixPrinting("%!PS-Adobe-3.0\n%% prolog of the site\n");
    const fs::path out = env.dir() / "my plot's $x.ps";
    CFGPTH.POSTSCRIPT = out.string();
    INTPRN();
    plotSomething();
    CLSPRN();
    EXPECT_TRUE(g_messages.empty()) << g_messages.front();
    const std::string joined = readFile(printed);
    EXPECT_EQ(joined.rfind("%!PS-Adobe-3.0\n%% prolog of the site\n%!PS-Adobe-3.0\r\n", 0), 0u);
    // The plot behind the header is whole.
    EXPECT_NE(joined.find("%%EOF\r\ninitgraphics"), std::string::npos);
    EXPECT_EQ(readFile(out), joined);

    // Without the header file nothing is printed and the plot stays as written.
    fs::remove(data / "pshead");
    fs::remove(printed);
    CFGPTH.POSTSCRIPT = out.string();
    INTPRN();
    plotSomething();
    CLSPRN();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Nothing printed: the PostScript prolog " + (data / "pshead").string() +
                                 " is not found.");
    EXPECT_FALSE(fs::exists(printed));
    EXPECT_EQ(readFile(out).rfind("%!PS-Adobe-3.0\r\n", 0), 0u);

    // A print command that fails is reported.
    g_messages.clear();
    SWITCH.SCDUMP = 1;
    CFGPTH.HPGL = (env.dir() / "x.plt").string();
    CFGPTH.UNIXGRAPHCMD = "false %";
    INTPRN();
    CLSPRN();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Error printing!");
    ::unsetenv("ZORVA_LPR_OUT");
}

TEST_F(HcShellTest, ShippedConfigurationHandsThePlotToItsPrintCommand) {
    // The supplied configuration, switched to the UNIX mode: its graphics
    // print command must be given the plot file, whatever its name.
    const fs::path bin = env.dir() / "bin";
    fs::create_directories(bin);
    for (const char* cmd : {"lp", "lpr"})
        makeScript(bin / cmd, "for a in \"$@\"; do last=\"$a\"; done\ncp \"$last\" \"$ZORVA_LPR_OUT\"\n");
    const fs::path printed = env.dir() / "printed";
    ::setenv("ZORVA_LPR_OUT", printed.c_str(), 1);
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    PROGID.PROGID = "ZORVA";
    IOUNIT.IUNIT = 13;
    ::setenv("ZORVACFG", (fs::path(sourceDir()) / "data" / "zorva.cfg").c_str(), 1);
    GETCFG();
    ::unsetenv("ZORVACFG");
    SWITCH.SYSTEM = true;
    SWITCH.SCDUMP = 1;
    CFGPTH.HPGL = (env.dir() / "shipped plot.plt").string();
    INTPRN();
    plotSomething();
    CLSPRN();
    EXPECT_TRUE(g_messages.empty()) << g_messages.front();
    ASSERT_TRUE(fs::exists(printed)) << CFGPTH.UNIXGRAPHCMD.trimmed();
    EXPECT_GT(fs::file_size(printed), 20u);
    EXPECT_NE(readFile(printed).find("IN;"), std::string::npos);
    ::unsetenv("ZORVA_LPR_OUT");
}

namespace {
// Every entry of DIR but the test's own helpers: a temporary file left
// beside a plot would show here.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n != "bin" && n.find(".chr") == std::string::npos) v.push_back(n);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// A file-size limit for the test process while it lives (writes past it fail
// with EFBIG, the signal ignored as the program's start-up does).
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        ignoreFileSizeSignal();
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old); }
};
}  // namespace

// A plot file written to a link replaces the file the link names.
TEST_F(HcShellTest, APlotFileThroughALinkReplacesTheFileItNames) {
    const fs::path sub = env.dir() / "links";
    for (const linkcase::Case& c : linkcase::cases()) {
        const linkcase::Setup s = linkcase::prepare(sub, c, ".ps");
        SWITCH.SCDUMP = 3;
        CFGPTH.POSTSCRIPT = s.link.string();
        g_messages.clear();
        INTPRN();
        plotSomething();
        CLSPRN();
        EXPECT_TRUE(g_messages.empty()) << c.what;
        EXPECT_EQ(linkcase::check(s, c.what).rfind("%!PS-Adobe-3.0", 0), 0u) << c.what;
        linkcase::clear(sub, ".ps");
    }
}

TEST_F(HcShellTest, AFailedPlotFileLeavesTheOldFileWholeAndSaysSo) {
    // Each kind of hard copy over an older file of the same name, on a "disk"
    // that fills up after 600 bytes: the old file stays byte for byte, no
    // temporary file is left, and the message row says so.
    struct Kind {
        int scdump;
        const char* name;
    };
    const Kind kinds[] = {{1, "plot.plt"}, {2, "plot.pcl"}, {3, "plot.ps"}, {4, "plot.prn"}};
    const std::string older(400, 'o');
    for (const Kind& k : kinds) {
        const fs::path out = env.dir() / k.name;
        writeFile(out, older);
        ::chmod(out.c_str(), 0640);
        SWITCH.SCDUMP = k.scdump;
        CFGPTH.HPGL = CFGPTH.LASERJET = CFGPTH.POSTSCRIPT = CFGPTH.EPSON = out.string();
        g_messages.clear();
        {
            FileSizeLimit limit(600);
            INTPRN();
            for (int i = 0; i < 200; ++i) ZGrLineSegment(0.001f * i, 0.1f, 0.9f, 0.002f * i);
            plotSomething();
            CLSPRN();
        }
        EXPECT_EQ(readFile(out), older) << k.name;
        EXPECT_EQ(entries(env.dir()), std::vector<std::string>{k.name}) << k.name;
        ASSERT_EQ(g_messages.size(), 1u) << k.name;
        EXPECT_EQ(g_messages[0], "Error writing the plot file " + out.string() +
                                     ": File too large; the old file is kept")
            << k.name;

        // Without the limit the new plot replaces it whole, permissions kept.
        g_messages.clear();
        INTPRN();
        for (int i = 0; i < 200; ++i) ZGrLineSegment(0.001f * i, 0.1f, 0.9f, 0.002f * i);
        plotSomething();
        CLSPRN();
        EXPECT_TRUE(g_messages.empty()) << k.name;
        EXPECT_NE(readFile(out), older) << k.name;
        EXPECT_GT(fs::file_size(out), 600u) << k.name;
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << k.name;
        EXPECT_EQ(entries(env.dir()), std::vector<std::string>{k.name}) << k.name;
        fs::remove(out);
    }
    // A plot file that cannot be made at all is said too, and nothing is written.
    g_messages.clear();
    SWITCH.SCDUMP = 3;
    CFGPTH.POSTSCRIPT = (env.dir() / "no such dir" / "p.ps").string();
    INTPRN();
    plotSomething();
    CLSPRN();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].rfind("Could not write the plot file " + CFGPTH.POSTSCRIPT.trimmed() +
                                      ": ",
                                  0),
              0u)
        << g_messages[0];
    EXPECT_TRUE(entries(env.dir()).empty());
}

TEST_F(HcShellTest, AFailingOrMissingPrinterKeepsThePageAndSaysWhere) {
    const fs::path bin = env.dir() / "bin";
    fs::create_directories(bin);
    const fs::path spool = env.dir() / "spool";
    fs::create_directories(spool);
    ::setenv("TEMP", spool.c_str(), 1);
    struct Case {
        const char* lp;  // body of the fake lp; nullptr: none on PATH
        const char* why;
    };
    const Case cases[] = {{"exit 3\n", "exit status 3"}, {nullptr, "not found"}};
    for (const Case& c : cases) {
        fs::remove(bin / "lp");
        if (c.lp) makeScript(bin / "lp", c.lp);
        ::setenv("PATH", bin.c_str(), 1);
        g_messages.clear();
        SWITCH.SCDUMP = 3;
        CFGPTH.POSTSCRIPT = "lpt1";
        INTPRN();
        plotSomething();
        CLSPRN();
        ASSERT_EQ(g_messages.size(), 1u) << c.why;
        const std::string lead = std::string("Printing failed (lp: ") + c.why +
                                 "); the page is kept in ";
        ASSERT_EQ(g_messages[0].rfind(lead, 0), 0u) << g_messages[0];
        const fs::path kept = g_messages[0].substr(lead.size());
        EXPECT_EQ(kept.parent_path(), spool);
        EXPECT_EQ(readFile(kept).rfind("%!PS-Adobe-3.0", 0), 0u) << c.why;
        EXPECT_NE(readFile(kept).find("showpage"), std::string::npos) << c.why;
        fs::remove(kept);
    }
}

// UNIX mode on a disk that fills up while the header is put in front of the
// plot, with the joined file still in the stream's buffer: the failure is
// seen when the buffer is flushed, the plot stays as written (no shortened
// file renamed over it), nothing is printed and the message row says so.
TEST_F(HcShellTest, UnixModeJoinThatFailsInItsLastBufferKeepsThePlot) {
    const fs::path data = env.dir() / "d";
    const fs::path printed = unixPrinting("%!PS-Adobe-3.0\n" + std::string(1000, '%') + "\n");
    const fs::path out = env.dir() / "plot.ps";
    CFGPTH.POSTSCRIPT = out.string();
    // A whole run gives the sizes of the header and the plot.
    INTPRN();
    plotSomething();
    CLSPRN();
    ASSERT_TRUE(g_messages.empty()) << g_messages.front();
    const std::uintmax_t head = fs::file_size(data / "pshead");
    const std::uintmax_t joined = fs::file_size(out);
    ASSERT_GT(joined, head);
    ASSERT_LT(joined, 8000u) << "the joined file must fit the stream's buffer";
    const std::uintmax_t plot = joined - head;
    fs::remove(printed);

    CFGPTH.POSTSCRIPT = out.string();
    {
        FileSizeLimit limit(rlim_t(plot + head / 2));  // room for the plot, not for the join
        INTPRN();
        plotSomething();
        CLSPRN();
    }
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Could not open temp. file for printing!");
    EXPECT_FALSE(fs::exists(printed));
    EXPECT_EQ(fs::file_size(out), plot);
    EXPECT_EQ(readFile(out).rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
    for (const std::string& e : entries(env.dir()))
        EXPECT_EQ(e.find(".join"), std::string::npos) << e;
    ::unsetenv("ZORVA_LPR_OUT");
}

// Every prolog that cannot be read as a regular file of bounded size is
// refused at once with its name: a FIFO with no writer and /dev/zero are not
// waited for or copied without end, nothing is printed and the plot stays as
// it was written.
TEST_F(HcShellTest, UnixModeRefusesAPrologThatIsNoRegularFileAndNamesIt) {
    const fs::path data = env.dir() / "d";
    const fs::path printed = unixPrinting("%!\n");
    const fs::path head = data / "pshead";
    const fs::path out = env.dir() / "plot.ps";
    struct Case {
        const char* what;
        void (*make)(const fs::path& head);
        const char* problem;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "not found"},
        {"fifo", [](const fs::path& h) { ASSERT_EQ(::mkfifo(h.c_str(), 0600), 0); }, "not a regular file"},
        {"/dev/zero", [](const fs::path& h) { fs::create_symlink("/dev/zero", h); }, "not a regular file"},
        {"directory", [](const fs::path& h) { fs::create_directory(h); }, "not a regular file"},
        {"5 MB",
         [](const fs::path& h) {
             writeFile(h, "%!\n");
             fs::resize_file(h, 5u << 20);
         },
         "larger than 4 MB"},
    };
    for (const Case& c : cases) {
        fs::remove_all(head);
        c.make(head);
        g_messages.clear();
        CFGPTH.POSTSCRIPT = out.string();
        INTPRN();
        plotSomething();
        CLSPRN();
        ASSERT_EQ(g_messages.size(), 1u) << c.what;
        EXPECT_EQ(g_messages[0], "Nothing printed: the PostScript prolog " + head.string() + " is " +
                                     c.problem + ".")
            << c.what;
        EXPECT_FALSE(fs::exists(printed)) << c.what;
        const std::string plot = readFile(out);
        EXPECT_EQ(plot.rfind("%!PS-Adobe-3.0\r\n", 0), 0u) << c.what;
        EXPECT_LT(plot.size(), 100000u) << c.what;
        for (const std::string& e : entries(env.dir())) EXPECT_EQ(e.find(".join"), std::string::npos) << e;
    }
    ::unsetenv("ZORVA_LPR_OUT");
}

// A plot file whose name begins with "-" reaches the print command as a file
// name, not as an option.
TEST_F(HcShellTest, UnixModePrintsAPlotNamedLikeAnOptionAsAFile) {
    const fs::path bin = env.dir() / "bin";
    fs::create_directories(bin);
    // The command records its arguments one a line.
    makeScript(bin / "lpr", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ZORVA_LPR_OUT\"\n");
    const fs::path args = env.dir() / "args";
    ::setenv("ZORVA_LPR_OUT", args.c_str(), 1);
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    const std::string cwd = fs::current_path().string();
    fs::current_path(env.dir());
    SWITCH.SYSTEM = true;
    SWITCH.SCDUMP = 1;
    CFGPTH.UNIXGRAPHCMD = "lpr %";
    CFGPTH.HPGL = "-rf.plt";
    INTPRN();
    plotSomething();
    CLSPRN();
    fs::current_path(cwd);
    EXPECT_TRUE(g_messages.empty()) << g_messages.front();
    EXPECT_EQ(readFile(args), "./-rf.plt\n");
    EXPECT_TRUE(fs::exists(env.dir() / "-rf.plt"));
    ::unsetenv("ZORVA_LPR_OUT");
}

// The configuration as shipped, installed as the run script installs it, in
// UNIX mode: Ctrl+P's PostScript hard copy is printed with the shipped
// prolog in front, and Ghostscript draws the printed file.
TEST_F(HcShellTest, ShippedConfigurationPrintsPostScriptWithTheShippedProlog) {
    ::setenv("HOME", env.dir().c_str(), 1);  // put back by the fixture
    ASSERT_EQ(std::system(("bash " + shq((fs::path(sourceDir()) / "scripts" / "install-data.sh").string()) +
                           " > " + shq((env.dir() / "install.log").string()) + " 2>&1")
                              .c_str()),
              0);
    const fs::path data = env.dir() / "TAV" / "QOR";
    ASSERT_TRUE(fs::exists(data / "pshead")) << readFile(env.dir() / "install.log");
    resetCfgpth();
    setStartValues();
    GETCFG();
    ASSERT_EQ(SWITCH.SCDUMP, 3);  // POSTSCRIPT as shipped
    ASSERT_EQ(CFGPTH.UNIXGRAPHCMD.trimmed(), "lp %");
    SWITCH.SYSTEM = true;  // SYSTEM = UNIX
    const fs::path bin = env.dir() / "bin";
    fs::create_directories(bin);
    makeScript(bin / "lp", "cp \"$1\" \"$ZORVA_LPR_OUT\"\n");
    const fs::path printed = env.dir() / "printed.ps";
    ::setenv("ZORVA_LPR_OUT", printed.c_str(), 1);
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    const std::string cwd = fs::current_path().string();
    fs::current_path(data);  // where the run script starts the program
    INTPRN();
    plotSomething();
    CLSPRN();
    fs::current_path(cwd);
    ::unsetenv("ZORVA_LPR_OUT");
    EXPECT_TRUE(g_messages.empty()) << g_messages.front();
    const std::string job = readFile(printed);
    const std::string prolog = readFile(fs::path(sourceDir()) / "data" / "pshead");
    ASSERT_EQ(job.rfind(prolog, 0), 0u);
    EXPECT_EQ(job.rfind("%!", 0), 0u);  // the spooler takes it for PostScript
    EXPECT_NE(job.find("%%EOF\r\ninitgraphics"), std::string::npos);
    const char* b = std::getenv("ZORVA_BINARY_DIR");
    const fs::path art = fs::path(b ? b : ".") / "artefacts";
    fs::create_directories(art);
    const fs::path png = art / "shipped_pshead_print.png";
    const fs::path log = env.dir() / "gs.log";
    const std::string cmd = "gs -dSAFER -dBATCH -dNOPAUSE -r40 -sDEVICE=png16m -sOutputFile=" +
                            shq(png.string()) + " " + shq(printed.string()) + " > " + shq(log.string()) +
                            " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << readFile(log);
    EXPECT_EQ(readFile(log).find("Error"), std::string::npos) << readFile(log);
    EXPECT_GT(fs::file_size(png), 1000u);
}
