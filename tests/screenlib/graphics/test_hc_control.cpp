// Hardcopy control: device selection tables, option rules, start and stop
// with the op sequence, file and printer-port names, spooling through a
// configured command with the temporary plot file quoted.
#include <sys/stat.h>

#include <algorithm>

#include "../../plantlink.h"
#include "hcfixture.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"

namespace {

class HcTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGraphics();
        IPRNMODEL = GrPrinterModel{};
        IHCTEXT = GrHardcopyTexts{};
        ZGrHardcopySelect(0, 0, 0);
        ZGrHardcopyTempName();
        ZGrSetHardcopyDispatch(ZGrPostScriptDriver);
        ZGrInit("H");
        ZGrArea(0, 0, 1, 1);
    }
    void TearDown() override {
        ZGrHardcopy("S");
        resetGraphics();
    }
    void recordOnly() {
        ZGrSetHardcopyDispatch(recordHardcopy);
        opLog().clear();
    }
    void makeScript(const fs::path& p, const std::string& body) {
        writeFile(p, "#!/bin/sh\n" + body);
        ::chmod(p.c_str(), 0755);
    }
    TempDirEnv env;
};

}  // namespace

TEST(HcModels, DecodedFieldsOfTheModelTable) {
    struct {
        int n;
        int model, family, resClass, heads, planes, coding, kind, compression, resCount, res1,
            rasterA, rasterB;
    } cases[] = {
        // n  model fam cls heads pl cod kind comp count res1 A  B
        {1, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0, 23, 8},       // "   1MA0 ": no class
        {7, 7, 1, 1, 0, 1, 0, 2, 0, 3, 240, 23, 8},     // "EM 1MA0 "
        {9, 9, 3, 3, 0, 1, 0, 4, 0, 2, 160, 22, 8},     // "SS 1MS0 "
        {11, 11, 5, 7, 2, 1, 0, 2, 0, 4, 300, 23, 1},   // "HLL1MA0 "
        {13, 13, 5, 9, 0, 3, 1, 3, 1, 2, 180, 23, 1},   // "HP 3RI1 "
        {19, 19, 2, 4, 0, 1, 0, 3, 0, 4, 360, 29, 24},  // "IX 1MI0 "
        {17, 17, 1, 5, 0, 1, 0, 3, 0, 4, 360, 24, 24},  // "EQ 1MI0 "
        {36, 36, 1, 6, 0, 1, 0, 3, 1, 3, 720, 23, 1},   // "E2 1MI1 "
        {29, 29, 5, 7, 2, 1, 0, 3, 2, 4, 600, 23, 1},   // "H4L1MI22": class 11 -> 7
        {33, 33, 5, 8, 2, 1, 0, 3, 2, 3, 300, 23, 1},   // "H5L1MI2 ": class 12 -> 8
        {27, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0, 23, 8},      // 27 gives model 1
        {0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0, 23, 8},      {39, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0, 23, 8},
    };
    for (auto& c : cases) {
        IDEVSEL = GrDevices{};
        ZGrHardcopyDevice(c.n);
        const GrPrinterModel& m = IPRNMODEL;
        SCOPED_TRACE(c.n);
        EXPECT_EQ(IDEVSEL.HCMODEL, c.model);
        EXPECT_EQ(IDEVSEL.modelChosen, c.n == c.model);
        EXPECT_EQ(m.family, c.family);
        EXPECT_EQ(m.resClass, c.resClass);
        EXPECT_EQ(m.heads, c.heads);
        EXPECT_EQ(m.planes, c.planes);
        EXPECT_EQ(m.coding, c.coding);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.compression, c.compression);
        EXPECT_EQ(m.resCount, c.resCount);
        EXPECT_EQ(m.res(1), c.res1);
        EXPECT_EQ(m.rasterA, c.rasterA);
        EXPECT_EQ(m.rasterB, c.rasterB);
    }
}

TEST(HcModels, FormatFromTheModelUnlessChosen) {
    struct {
        int model, format;
    } derived[] = {{32, 2}, {35, 2}, {29, 3}, {38, 5}, {28, 1}};
    for (auto& c : derived) {
        IDEVSEL = GrDevices{};
        ZGrHardcopyDevice(c.model);
        EXPECT_EQ(IDEVSEL.HCFORMAT, c.format) << c.model;
    }
    IDEVSEL = GrDevices{};
    ZGrHardcopyFormat(4);
    ZGrHardcopyDevice(32);
    EXPECT_EQ(IDEVSEL.HCFORMAT, 4);
    // Driver numbers: 11..15 choose driver 1 and the format.
    struct {
        int n, driver, format;
        bool driverChosen, formatChosen;
    } drivers[] = {{3, 3, 0, true, false},
                   {13, 1, 3, false, true},
                   {0, 1, 0, false, false},
                   {16, 1, 0, false, false}};
    for (auto& c : drivers) {
        IDEVSEL = GrDevices{};
        ZGrHardcopyDriver(c.n);
        EXPECT_EQ(IDEVSEL.HCDRIVER, c.driver) << c.n;
        EXPECT_EQ(IDEVSEL.HCFORMAT, c.format) << c.n;
        EXPECT_EQ(IDEVSEL.driverChosen, c.driverChosen) << c.n;
        EXPECT_EQ(IDEVSEL.formatChosen, c.formatChosen) << c.n;
    }
    // Library start-up with no configuration: model 1, driver 1, format 1.
    IDEVSEL = GrDevices{};
    ASSERT_NE(gZLibGraphicsHooks.hardcopy_select, nullptr);
    ZGrHardcopySelect(0, 0, 0);
    EXPECT_EQ(IDEVSEL.HCMODEL, 1);
    EXPECT_EQ(IDEVSEL.HCDRIVER, 1);
    EXPECT_EQ(IDEVSEL.HCFORMAT, 1);
}

TEST_F(HcTest, OptionValueRules) {
    struct {
        int n, before, value, after;
    } cases[] =
        {
            {16, 255, 5, 255}, {16, 255, 10, 10}, {16, 255, 256, 255}, {8, 1, 0, 1},
            {8, 1, 7, 7},      {9, 5, -3, 1},     {12, 0, 50, 100},    {6, 2, 3, 2},
            {6, 2, 1, 1},      {10, 0, 2, 2},     {10, 0, -1, 0},      {14, 0, 9, 0},
            {14, 0, 8, 8},     {21, 4, 0, 4},     {21, 4, 127, 127},   {105, 1, 5, 1},
            {105, 1, 4, 4},    {26, 0, -77, -77}, {24, 0, 1, 0},  // model 1 compresses nothing
        };
    for (auto& c : cases) {
        ZGrHcOpt(c.n) = c.before;
        ZGrHardcopyOption(c.n, c.value);
        EXPECT_EQ(ZGrHcOpt(c.n), c.after) << "option " << c.n << " value " << c.value;
    }
    // Orientation 3 orders width and height for landscape, 2 for portrait.
    ZGrHcOpt(1) = 540;
    ZGrHcOpt(2) = 756;
    ZGrHardcopyOption(5, 3);
    EXPECT_EQ(ZGrHcOpt(1), 756);
    EXPECT_EQ(ZGrHcOpt(2), 540);
    EXPECT_EQ(ZGrHcOpt(5), 1);
    ZGrHardcopyOption(5, 2);
    EXPECT_EQ(ZGrHcOpt(1), 540);
    EXPECT_EQ(ZGrHcOpt(5), 0);
    EXPECT_FLOAT_EQ(IDEVSEL.hcPaperAspect, 540.0f / 756.0f);
    // Raster compression up to the model's limit; resolution up to its count.
    ZGrHardcopyDevice(11);
    ZGrHardcopyOption(13, 4);
    EXPECT_EQ(IRASTER.resNumber, 4);
    ZGrHardcopyOption(13, 5);
    EXPECT_EQ(ZGrHcOpt(13), 4);
    ZGrHardcopyDevice(29);
    ZGrHardcopyOption(24, 2);
    EXPECT_EQ(ZGrHcOpt(24), 2);
}

TEST_F(HcTest, TemporaryNameTakesTheFirstFreeNumber) {
    const std::string dir = env.dir().string() + "/";
    EXPECT_EQ(IHCTEXT.tempName.trimmed(), dir + "qvx$$00.plt");
    writeFile(dir + "qvx$$00.plt", "someone else's");
    ZGrHardcopyTempName();
    EXPECT_EQ(IHCTEXT.tempName.trimmed(), dir + "qvx$$01.plt");
    ::unsetenv("TEMP");
    ::unsetenv("TMP");
    ZGrHardcopyTempName();
    EXPECT_EQ(IHCTEXT.tempName.trimmed().rfind("/tmp/qvx$$", 0), 0u);
    // A directory too long for the name's 160 characters is not cut.
    ::setenv("TEMP", ("/" + std::string(170, 'd')).c_str(), 1);
    ZGrHardcopyTempName();
    EXPECT_EQ(IHCTEXT.tempName.trimmed().rfind("/tmp/qvx$$", 0), 0u);
}

TEST_F(HcTest, StartSendsTheCurrentAttributesAndStopFinishesThePage) {
    recordOnly();
    ZGrHardcopy(std::string_view("S "));  // two characters: a file named "S"
    EXPECT_EQ(IPATHBF.buf.trimmed(), "S");
    std::vector<int> ops;
    for (auto& e : opLog()) ops.push_back(e.op);
    EXPECT_EQ(ops, (std::vector<int>{GrOpInit, GrOpBegin, GrOpLineWidth, GrOpLineStyle, GrOpClip,
                                     GrOpCharSize, GrOpFont, GrOpColour}));
    EXPECT_EQ(opLog()[0].I2, 2);  // the probe's answer
    EXPECT_EQ(IDEVSEL.IHCON, 1);
    opLog().clear();
    IGRSTAT.HCPAGE = true;
    ZGrHardcopy("s");
    ASSERT_EQ(opLog().size(), 2u);
    EXPECT_EQ(opLog()[0].op, GrOpPage);
    EXPECT_EQ(opLog()[0].I1, 32);
    EXPECT_EQ(opLog()[0].I2, 1);
    EXPECT_EQ(opLog()[1].op, GrOpEnd);
    EXPECT_EQ(IDEVSEL.IHCON, 0);
    // An at sign without blanks round it is part of a file name.
    ZGrHardcopy("plot@home");
    EXPECT_EQ(IPATHBF.buf.trimmed(), "plot@home");
    EXPECT_TRUE(IHCTEXT.spool.isBlank());
}

TEST_F(HcTest, NoDriverSelectedStartsNothing) {
    ZGrSetHardcopyDispatch(nullptr);
    ZGrHardcopy((env.dir() / "none.ps").string());
    EXPECT_EQ(IDEVSEL.IHCON, 0);
    EXPECT_FALSE(fs::exists(env.dir() / "none.ps"));
}

TEST_F(HcTest, BlankNameWritesThePlotNameOfTheConfiguration) {
    const fs::path cwd = fs::current_path();
    fs::current_path(env.dir());
    ZGrHardcopy("   ");
    ZGrHardcopy("S");
    fs::current_path(cwd);
    EXPECT_EQ(readFile(env.dir() / "zscreen.plt").rfind("%!PS-Adobe-3.0", 0), 0u);
}

TEST_F(HcTest, SpoolCommandGetsTheTemporaryFileQuotedAndItIsDeletedAfter) {
    // A temporary directory whose name holds blanks and quotes.
    const fs::path odd = env.dir() / "it's a \"dir\" $HOME";
    fs::create_directory(odd);
    ::setenv("TEMP", odd.c_str(), 1);
    ZGrHardcopyTempName();
    const std::string temp = IHCTEXT.tempName.trimmed();
    ASSERT_EQ(temp, odd.string() + "/qvx$$00.plt");
    const fs::path out = env.dir() / "printed.ps";
    ZGrHardcopy("cp @ " + out.string());
    EXPECT_EQ(IPATHBF.buf.trimmed(), temp);
    EXPECT_FALSE(IHCTEXT.spool.isBlank());
    ZGrLineSegment(0.1f, 0.1f, 0.5f, 0.5f);
    ZGrHardcopy("S");
    EXPECT_TRUE(IHCTEXT.spool.isBlank());
    EXPECT_EQ(readFile(out).rfind("%!PS-Adobe-3.0", 0), 0u);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(fs::exists(odd));
}

// A spool command that fails keeps the page and says where it is; the next
// spooled page gets another name, so the kept one is never written over.
TEST_F(HcTest, FailingSpoolCommandKeepsThePageAndSaysWhere) {
    const fs::path bin = env.dir() / "bin";
    fs::create_directory(bin);
    makeScript(bin / "refuse", "exit 3\n");
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    struct Case {
        std::string command, name, status;
    };
    const Case cases[] = {
        {"false @ x", "false", "exit status 1"},
        {"  refuse -P queue @ ", "refuse", "exit status 3"},
        {"zorva-no-such-spooler @ x", "zorva-no-such-spooler", "exit status 127"},
    };
    std::vector<std::string> kept;
    for (const Case& c : cases) {
        const std::string temp = IHCTEXT.tempName.trimmed();
        ZPlotFileFailure();
        gZError.last = 0;
        ZGrHardcopy(c.command);
        ASSERT_EQ(IDEVSEL.IHCON, 1) << c.command;
        ZGrLineSegment(0.1f, 0.1f, 0.5f, 0.5f);
        ZGrHardcopy("S");
        EXPECT_EQ(gZError.last, 13) << c.command;
        ASSERT_TRUE(fs::exists(temp)) << c.command;
        EXPECT_EQ(readFile(temp).rfind("%!PS-Adobe-3.0", 0), 0u) << c.command;
        EXPECT_EQ(ZPlotFileFailure(), "Printing failed (" + c.name + ": " + c.status +
                                          "); the page is kept in " + temp)
            << c.command;
        EXPECT_NE(IHCTEXT.tempName.trimmed(), temp) << c.command;
        kept.push_back(temp);
    }
    // every kept page is still there, whole
    for (const std::string& k : kept) EXPECT_NE(readFile(k).find("%%EOF"), std::string::npos) << k;
    // a spool command that works still prints and deletes its page
    const std::string temp = IHCTEXT.tempName.trimmed();
    ZGrHardcopy("cp @ " + (env.dir() / "out.ps").string());
    ZGrLineSegment(0.1f, 0.1f, 0.5f, 0.5f);
    ZGrHardcopy("S");
    EXPECT_TRUE(ZPlotFileFailure().empty());
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(fs::exists(env.dir() / "out.ps"));
}

TEST_F(HcTest, TemporaryFileOfAnotherRunIsNeverDeleted) {
    // The file appeared after start-up chose the name, and the plot could
    // not be written to it: nothing of this run is there to delete.
    const std::string temp = IHCTEXT.tempName.trimmed();
    fs::create_directory(temp);  // opening it for writing fails
    ZGrHardcopy("cp @ x");
    EXPECT_EQ(IDEVSEL.IHCON, 0);
    ZGrHardcopy("S");
    EXPECT_TRUE(fs::exists(temp));
    fs::remove(temp);
}

TEST_F(HcTest, PrinterPortGoesToTheDefaultPrinterRaw) {
    const fs::path bin = env.dir() / "bin";
    fs::create_directory(bin);
    makeScript(bin / "lp",
               "echo \"$@\" > \"$ZORVA_LP_LOG/args\"\n"
               "for f; do :; done\n"
               "cp \"$f\" \"$ZORVA_LP_LOG/printed\"\n");
    ::setenv("ZORVA_LP_LOG", env.dir().c_str(), 1);
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    for (const char* port : {"LPT1", "prn"}) {
        fs::remove(env.dir() / "printed");
        ZGrHardcopy(port);
        ZGrLineSegment(0.1f, 0.1f, 0.5f, 0.5f);
        ZGrHardcopy("S");
        EXPECT_FALSE(fs::exists(env.dir() / port)) << port;
        EXPECT_EQ(readFile(env.dir() / "printed").rfind("%!PS-Adobe-3.0", 0), 0u) << port;
        const std::string args = readFile(env.dir() / "args");
        EXPECT_EQ(args.rfind("-o raw ", 0), 0u) << args;
        // The spooled copy of this run is gone.
        const std::string spooled = args.substr(7, args.size() - 8);
        EXPECT_FALSE(fs::exists(spooled)) << spooled;
    }
    ::unsetenv("ZORVA_LP_LOG");
    // Other names are files.
    ZGrHardcopy((env.dir() / "lpt4").string());
    ZGrHardcopy("S");
    EXPECT_TRUE(fs::exists(env.dir() / "lpt4"));
}

TEST_F(HcTest, InitWithPKeepsTheOptionsOnceAHardcopyStarted) {
    ZGrHardcopy((env.dir() / "a.ps").string());
    ZGrHardcopyOption(16, 100);
    ZGrHardcopyOption(22, 1);
    ZGrHardcopy("S");
    ZGrInit("HP");
    EXPECT_EQ(ZGrHcOpt(16), 100);
    EXPECT_EQ(ZGrHcOpt(22), 1);
    ZGrInit("H");
    EXPECT_EQ(ZGrHcOpt(16), 255);
    EXPECT_EQ(ZGrHcOpt(22), 0);
}

TEST_F(HcTest, PlotFileNamesAsTheHostSeesThem) {
    // A blank name: error 1 and no file.
    ZLibErrorQuery(1);
    IPATHBF.buf = "";
    ZPlotFileOpen(2);
    EXPECT_EQ(ZLibErrorQuery(1), 1);
    EXPECT_EQ(gZPlotIo.status, -1);
    // Trailing blanks are not part of the name; an existing file is emptied;
    // an empty text writes nothing.
    const fs::path f = env.dir() / "name.plt";
    writeFile(f, "old contents that must go");
    IPATHBF.buf = f.string() + "   ";
    ZPlotFileOpen(2);
    EXPECT_EQ(gZPlotIo.status, 0);
    ZPlotFileWrite(2, "");
    ZPlotFileWrite(2, "ab  ");
    IPLTLINE.bytes(1) = 7;
    IPLTLINE.bytes(2) = 0;
    ZPlotFileWriteBytes(2, 2, true);
    ZPlotFileClose(2);
    EXPECT_EQ(readFile(f), std::string("ab  \x07\x00\r\n", 8));
    // A close that fails (here: the descriptor gone behind the library's
    // back) is a failed write: error 2, the old file kept, and said.
    IPATHBF.buf = f.string();
    ZPlotFileOpen(2);
    ASSERT_EQ(gZPlotIo.status, 0);
    ZPlotFileWrite(2, "new plot");
    ZLibErrorQuery(1);
    ::close(gZPlotIo.handle[1]);  // nothing opens a file before the close below
    ZPlotFileClose(2);
    EXPECT_EQ(ZLibErrorQuery(1), 2);
    EXPECT_EQ(gZPlotIo.status, -1);
    EXPECT_EQ(readFile(f), std::string("ab  \x07\x00\r\n", 8));
    EXPECT_NE(gZPlotIo.failure.find("the old file is kept"), std::string::npos) << gZPlotIo.failure;
}

// The library started for real: its configuration chooses model, driver and
// format; a hard copy drawn with the screen on; the library end finishes it.
TEST(HcLibrary, StartUpChoosesTheDevicesAndTheEndFinishesTheHardcopy) {
    TempDirEnv env;
    for (const char* e : {"ZSCINIT", "ZSCTERM", "ZSCDEBUG", "ZSCCHDIR", "ZSCFMDIR", "ZSCHEDIR"})
        ::unsetenv(e);
    const fs::path cwd = fs::current_path();
    HeadlessHost host;
    setHost(&host);
    resetGraphics();
    // The library started again, in a directory with a configuration file.
    fs::current_path(env.dir());
    writeFile(env.dir() / "zscreen.ini", "PRINTER=32\nPLOTTER=7\n");
    ZStateReset();
    ZLibInit("");
    EXPECT_EQ(IDEVSEL.HCMODEL, 32);
    EXPECT_EQ(IDEVSEL.HCFORMAT, 2);
    EXPECT_EQ(IDEVSEL.HCDRIVER, 7);
    EXPECT_EQ(IHCTEXT.tempName.trimmed(), env.dir().string() + "/qvx$$00.plt");

    ZGrSetHardcopyDispatch(ZGrPostScriptDriver);
    ZGrInit("G");
    ZGrHardcopy((env.dir() / "both.ps").string());
    EXPECT_EQ(IDEVSEL.ISCRON, 1);
    ZGrUserUnits(0, 0, 1, 1);
    ZGrLineSegment(0.1f, 0.1f, 0.9f, 0.9f);
    ZLibEnd("");
    const std::string ps = readFile(env.dir() / "both.ps");
    EXPECT_NE(ps.find(" l\r\n"), std::string::npos);
    EXPECT_NE(ps.find("%%EOF\r\n"), std::string::npos);
    EXPECT_EQ(IDEVSEL.IHCON, 0);

    resetGraphics();
    ZStateReset();
    setHost(nullptr);
    fs::current_path(cwd);
}

// The spool file is made new in the shared temporary directory: a name that
// anything has, a dangling link included, is never chosen; a name taken
// after it was chosen is left alone, the failure names it and the next
// hard copy gets another name.  Nothing is ever written through what was
// left there.
TEST_F(HcTest, SpoolFileIsNeverWrittenThroughWhatOthersLeft) {
    const fs::path victims = env.dir() / "victims";
    const std::string dir = env.dir().string() + "/";
    for (const plant::Case& c : plant::cases()) {
        // Left before the name is chosen, at the first two names.
        const plant::Planted p0 = plant::plantAt(dir + "qvx$$00.plt", victims, c);
        const plant::Planted p1 = plant::plantAt(dir + "qvx$$01.plt", victims, c);
        ZGrHardcopyTempName();
        EXPECT_EQ(IHCTEXT.tempName.trimmed(), dir + "qvx$$02.plt") << c.what;
        const fs::path out = env.dir() / "out.ps";
        ZGrHardcopy("cp @ " + out.string());
        ASSERT_EQ(IDEVSEL.IHCON, 1) << c.what;
        ZGrLineSegment(0.1f, 0.1f, 0.5f, 0.5f);
        ZGrHardcopy("S");
        EXPECT_EQ(readFile(out).rfind("%!PS-Adobe-3.0", 0), 0u) << c.what;
        EXPECT_FALSE(fs::exists(dir + "qvx$$02.plt")) << c.what;
        plant::expectUntouched(p0, c.what);
        plant::expectUntouched(p1, c.what);
        fs::remove(out);

        // Left after the name was chosen: nothing is written, and the
        // failure says which file is in the way.
        const std::string chosen = IHCTEXT.tempName.trimmed();
        const plant::Planted late = plant::plantAt(chosen, victims, c);
        ZPlotFileFailure();
        gZError.last = 0;
        ZGrHardcopy("cp @ " + out.string());
        EXPECT_EQ(IDEVSEL.IHCON, 0) << c.what;
        EXPECT_EQ(gZError.last, 1) << c.what;
        const std::string why = ZPlotFileFailure();
        EXPECT_EQ(why.rfind("Could not make the temporary plot file " + chosen + ": ", 0), 0u)
            << c.what << ": " << why;
        ZGrHardcopy("S");
        EXPECT_FALSE(fs::exists(out)) << c.what;
        plant::expectUntouched(late, c.what);
        EXPECT_NE(IHCTEXT.tempName.trimmed(), chosen) << c.what;
        for (const plant::Planted* p : {&p0, &p1, &late}) plant::remove(*p);
    }
}

// Every page a failed spool keeps has a name of its own, also once the
// hundred numbered names are all taken: no kept page is written over.
TEST_F(HcTest, KeptPagesPastTheHundredNamesEachKeepTheirOwnName) {
    const std::string dir = env.dir().string() + "/";
    for (int nn = 0; nn <= 99; ++nn) {
        char two[3] = {char('0' + nn / 10), char('0' + nn % 10), 0};
        writeFile(dir + "qvx$$" + two + ".plt", "kept from before\n");
    }
    ZGrHardcopyTempName();
    std::vector<std::string> kept;
    for (int k = 0; k < 3; ++k) {
        const std::string temp = IHCTEXT.tempName.trimmed();
        ZPlotFileFailure();
        ZGrHardcopy("false @ x");
        ASSERT_EQ(IDEVSEL.IHCON, 1);
        ZGrLineSegment(0.1f, 0.1f, 0.2f + 0.1f * float(k), 0.5f);
        ZGrHardcopy("S");
        EXPECT_EQ(ZPlotFileFailure(),
                  "Printing failed (false: exit status 1); the page is kept in " + temp);
        kept.push_back(temp);
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(std::unique(kept.begin(), kept.end()), kept.end()) << kept.front();
    for (const std::string& k : kept) EXPECT_NE(readFile(k).find("%%EOF"), std::string::npos) << k;
    for (int nn = 0; nn <= 99; ++nn) {
        char two[3] = {char('0' + nn / 10), char('0' + nn % 10), 0};
        EXPECT_EQ(readFile(dir + "qvx$$" + two + ".plt"), "kept from before\n");
    }
}
