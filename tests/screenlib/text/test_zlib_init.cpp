// Library start-up: the zscreen.ini keyword cases, the environment, the
// choice of configuration file, options, the state query and the end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"

namespace fs = std::filesystem;

namespace {

// Cleared before and after each test, so neither the caller's shell nor an earlier test can change
// which file is read or what the defaults are.
const char* const kEnv[] = {"ZSCINIT", "ZSCTERM", "ZSCDEBUG", "ZSCCHDIR", "ZSCFMDIR", "ZSCHEDIR"};

// Gives each test an empty working directory and freshly reset library state. The host member is
// constructed before SetUp and destroyed after TearDown, so both resets run while it exists.
struct ZLibInitTest : ::testing::Test {
    ScopedHeadlessHost hh;
    fs::path dir, old_cwd;
    void SetUp() override {
        ZStateReset();
        for (const char* e : kEnv) unsetenv(e);
        old_cwd = fs::current_path();
        // The process id keeps parallel runs apart and the test name keeps tests of one process
        // apart. The remove_all below clears anything an aborted run left under the same name.
        dir = fs::temp_directory_path() /
              ("zlib_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Relative names such as "zscreen.ini" and "env.ini" now resolve here, which is how the
        // tests decide whether a default file exists.
        fs::current_path(dir);
        setenv("HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        for (const char* e : kEnv) unsetenv(e);
        ZStateReset();
        // Leave the directory before deleting it: the next SetUp asks for the current path, and
        // that call fails when the working directory is gone.
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps the bytes as given.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    // Settings after reading one configuration text onto fresh defaults.
    static void read(const std::string& text) {
        ZStateReset();
        ZLibConfigText(text);
    }
};

}  // namespace

TEST_F(ZLibInitTest, DefaultsWithoutAFile) {
    // No name is given and the directory is empty, so what follows are the built-in values;
    // config_file still holds the default name although no such file exists.
    ZLibInit("");
    EXPECT_EQ(gZConfig.started, 1);
    EXPECT_EQ(gZConfig.prname, "zscreen.dmp");
    EXPECT_EQ(gZConfig.plname, "zscreen.plt");
    EXPECT_EQ(gZConfig.charset, "standard.chr");
    EXPECT_EQ(gZConfig.config_file, "zscreen.ini");
    EXPECT_EQ(gZConfig.lfngen, 40);
    EXPECT_EQ(gZConfig.lfnploto, 41);
    EXPECT_EQ(gZConfig.lfnploti, 42);
    EXPECT_EQ(gZError.mode, 0);
    EXPECT_EQ(gZAttr.default_colour, 15);  // white on black
    EXPECT_EQ(gHostRequest.winpos_x, -1);
    EXPECT_EQ(gHostRequest.sysmenu, 1);
    EXPECT_TRUE(gZConfig.chardir.isBlank());
    EXPECT_TRUE(hh.host.windowShown());
    EXPECT_EQ(ZLibQuery(53), 1);  // keypad mode 0 is stored as 1
    for (int i = 1; i <= 13; ++i) EXPECT_EQ(gZOptTab.cur(i), 0) << i;
}

// Each row is read onto fresh defaults, so a refused value shows up as the default. Some getters
// pack two numbers into one: "TEXTFONT=8 12" gives 8 * 100 + 12 = 812, and with width 100000
// refused only the height 16 is left. REVERSE swaps the colours: 0 + 16 * 15 = 240, and a second
// REVERSE swaps them back to 15 + 16 * 0 = 15. "KEY5=27" gives code 27 and user_set 1, so 271.
TEST_F(ZLibInitTest, KeywordLines) {
    struct Case {
        const char* text;
        // A plain function pointer is enough because the getters capture nothing; they look at the
        // globals only when called, after the row's text has been read.
        int (*get)();
        int want;
    } cases[] = {
        {"DISPLAY=3", [] { return gZConfig.display; }, 3},
        {"PRINTER = 5", [] { return gZConfig.printer; }, 5},
        {"PRINTER=39", [] { return gZConfig.printer; }, 0},  // no such model
        {"printer=7 extra words", [] { return gZConfig.printer; }, 7},
        {"\tPLOTTER\t=\t2", [] { return gZConfig.plotter; }, 2},
        {"MOUSE=1", [] { return gZConfig.mouse; }, 1},
        {"MOUSE=9", [] { return gZConfig.mouse; }, 0},
        {"DIGITISER=4", [] { return gZConfig.digitise; }, 4},  // cut to DIGITISE
        {"PRINTERXX=4", [] { return gZConfig.printer; }, 0},   // cut to PRINTERX: unknown
        {"HPGL2=1", [] { return gZConfig.hpgl2; }, 1},
        {"PRINTER=x5", [] { return gZConfig.printer; }, 0},
        {"PRINTER=", [] { return gZConfig.printer; }, 0},
        {"=PRINTER=5", [] { return gZConfig.printer; }, 0},  // "=" in column 1
        {"PR=5", [] { return gZConfig.printer; }, 0},        // keyword too short
        {"LFNGEN=41", [] { return gZConfig.lfngen; }, 40},   // LFNPLOTO is 41
        {"LFNGEN=50", [] { return gZConfig.lfngen; }, 50},
        {"LFNPLOTI=40", [] { return gZConfig.lfnploti; }, 42},
        {"LFNPLOTI=43", [] { return gZConfig.lfnploti; }, 43},
        {"LFNGEN=5", [] { return gZConfig.lfngen; }, 40},  // a standard unit
        {"LFNGEN=100000", [] { return gZConfig.lfngen; }, 40},
        {"LFNGEN=50\nLFNPLOTO=50", [] { return gZConfig.lfnploto; }, 41},
        {"DEBUG=3", [] { return gZError.mode; }, 3},
        {"DEBUG=7", [] { return gZError.mode; }, 0},
        {"DEBUG=-1", [] { return gZError.mode; }, 0},
        {"TEXTFONT=8 12", [] { return gHostRequest.font_w * 100 + gHostRequest.font_h; }, 812},
        {"TEXTFONT=8 x", [] { return gHostRequest.font_w * 100 + gHostRequest.font_h; }, 800},
        {"TEXTFONT=100000 16", [] { return gHostRequest.font_w * 100 + gHostRequest.font_h; }, 16},
        {"TEXTFONT=-3 -4", [] { return gHostRequest.font_w * 100 + gHostRequest.font_h; }, 0},
        {"PIXELH=640", [] { return gHostRequest.pixelh; }, -640},
        {"PIXELV=480", [] { return gHostRequest.pixelv; }, -480},
        {"PIXELH=0", [] { return gHostRequest.pixelh; }, 0},
        {"PIXELH=-5", [] { return gHostRequest.pixelh; }, 0},
        {"PIXELH=2000000000", [] { return gHostRequest.pixelh; }, 0},
        {"WINPOS=100", [] { return gHostRequest.winpos_x * 1000 + gHostRequest.winpos_y; }, 100000},
        {"WINPOS=100 200", [] { return gHostRequest.winpos_x * 1000 + gHostRequest.winpos_y; },
         100200},
        {"WINPOS=abc 5", [] { return gHostRequest.winpos_x; }, -1},
        {"WINPOS=99999999", [] { return gHostRequest.winpos_x; }, -1},
        {"SYSMENU=no", [] { return gHostRequest.sysmenu; }, 0},
        {"SYSMENU=Yes", [] { return gHostRequest.sysmenu; }, 1},
        {"REVERSE=yes", [] { return gZConfig.default_fg + 16 * gZConfig.default_bg; }, 240},
        {"REVERSE=Y\nREVERSE=yes", [] { return gZConfig.default_fg + 16 * gZConfig.default_bg; },
         15},
        {"REVERSE=no", [] { return gZConfig.default_fg + 16 * gZConfig.default_bg; }, 15},
        {"VER", [] { return gZConfig.show_version; }, 0},
        {"VER=1", [] { return gZConfig.show_version; }, 1},
        {"VERSION=", [] { return gZConfig.show_version; }, 1},
        {"KEY5=27", [] { return gZKeyTab.code(5) * 10 + gZKeyTab.user_set(5); }, 271},
        {"key05=200", [] { return gZKeyTab.code(5) * 10 + gZKeyTab.user_set(5); }, 2001},
        {"KEY74=3", [] { return gZKeyTab.code(74); }, 3},
        {"KEY75=13", [] { return gZKeyTab.user_set(75 - 1) + gZKeyTab.code(0); }, 0},
        {"KEY5=-1", [] { return gZKeyTab.user_set(5); }, 0},
        {"KEY0=13", [] { return gZKeyTab.code(0); }, 0},
        {"KEY=13", [] { return gZKeyTab.user_set(1); }, 0},
        {"KEYX=13", [] { return gZKeyTab.user_set(1); }, 0},
    };
    for (const auto& c : cases) {
        read(c.text);
        EXPECT_EQ(c.get(), c.want) << c.text;
    }
}

TEST_F(ZLibInitTest, TextKeywordsAndLineLimits) {
    // Three line endings in one text: CR LF, LF alone, and none after the last line, which still
    // counts. The blank inside "my plot.dmp" belongs to the value.
    read("PRNAME=  my plot.dmp   \r\nCHARSET=\tsimplexr.chr\nCHARDIR=/usr/share/fonts");
    EXPECT_EQ(gZConfig.prname.trimmed(), "my plot.dmp");
    EXPECT_EQ(gZConfig.charset.trimmed(), "simplexr.chr");
    EXPECT_EQ(gZConfig.chardir.trimmed(), "/usr/share/fonts");
    // Longer than its field: refused, never cut.
    read("PLNAME=" + std::string(161, 'p'));
    // The two lengths fix the limit of this field: 161 characters leave the default in place, 160
    // are stored whole.
    EXPECT_EQ(gZConfig.plname, "zscreen.plt");
    EXPECT_EQ(gZError.last, 65);
    read("PLNAME=" + std::string(160, 'p'));
    EXPECT_EQ(gZConfig.plname.trimmed(), std::string(160, 'p'));
    read("HELPDIR=" + std::string(141, 'h'));
    EXPECT_TRUE(gZConfig.helpdir.isBlank());
    // Only 170 characters of a line are read: an "=" in column 170 ends
    // nothing, and a value is cut at column 170.
    read(std::string(169, ' ') + "=PRINTER=3");
    EXPECT_EQ(gZConfig.printer, 0);
    read("PRINTER=3" + std::string(158, ' ') + "123");  // "12" inside, "3" beyond
    EXPECT_EQ(gZConfig.printer, 3);
    // Binary rubbish changes nothing and stays inside the fields.
    static const char rubbish[] = "\0\0=\0\0\n\xff\xfe=\x01\nKEY\0=\0";
    // The length is passed because the text begins with a zero byte; built from the pointer alone,
    // the string would be empty and the check would prove nothing. The - 1 drops the literal's own
    // terminator.
    read(std::string(rubbish, sizeof rubbish - 1));
    EXPECT_EQ(gZConfig.printer, 0);
}

TEST_F(ZLibInitTest, FileChoiceEnvironmentAndDirectories) {
    // Each file sets a different PRINTER number, so that one value tells which file was read: 4
    // own, 6 default, 8 from the environment.
    std::string own = write("own.ini", "PRINTER=4\nCHARDIR=fonts\nFORMDIR=forms/\n");
    write("zscreen.ini", "PRINTER=6\n");
    write("env.ini", "PRINTER=8\n");
    ZLibInit(own);
    EXPECT_EQ(gZConfig.printer, 4);
    // A directory gets a closing slash if it lacks one: "fonts" becomes "fonts/", while "forms/"
    // gets no second one.
    EXPECT_EQ(gZConfig.chardir.trimmed(), "fonts/");
    EXPECT_EQ(gZConfig.formdir.trimmed(), "forms/");
    ZLibInit(write("other.ini", "PRINTER=9\n"));  // started: nothing happens
    EXPECT_EQ(gZConfig.printer, 4);
    // The library must be ended before another ZLibInit takes effect, hence the ZLibEnd between
    // the steps.
    ZLibEnd("");
    ZLibInit((dir / "missing.ini").string());  // falls back to zscreen.ini
    EXPECT_EQ(gZConfig.printer, 6);
    ZLibEnd("");
    fs::create_directory(dir / "adir.ini");
    ZLibInit((dir / "adir.ini").string());  // a directory does not open as a file
    EXPECT_EQ(gZConfig.printer, 6);
    ZLibEnd("");
    setenv("ZSCINIT", "env.ini", 1);
    setenv("ZSCTERM", "5", 1);
    // Leading digits are enough here: "2xyz" counts as 2, whereas the "abc" given to ZSCTERM
    // further down yields 0.
    setenv("ZSCDEBUG", "2xyz", 1);
    setenv("ZSCCHDIR", "/opt/chr", 1);
    // setenv copies its text, so the temporary string need only last until the call returns.
    setenv("ZSCHEDIR", std::string(141, 'h').c_str(), 1);
    // A name of blanks counts as no name, which lets ZSCINIT choose the file.
    ZLibInit("  ");
    EXPECT_EQ(gZConfig.config_file, "env.ini");
    EXPECT_EQ(gZConfig.printer, 8);
    EXPECT_EQ(gZConfig.display, 5);
    EXPECT_EQ(gZError.mode, 2);
    EXPECT_EQ(gZConfig.chardir.trimmed(), "/opt/chr/");
    EXPECT_TRUE(gZConfig.helpdir.isBlank());  // too long for its field
    ZLibEnd("");
    setenv("ZSCTERM", "abc", 1);
    setenv("ZSCDEBUG", "9", 1);
    ZLibInit("");
    // The previous start left display 5 and mode 2, so the zeros show both that "abc" and "9" are
    // refused and that nothing carries over from the run before.
    EXPECT_EQ(gZConfig.display, 0);
    EXPECT_EQ(gZError.mode, 0);
}

TEST_F(ZLibInitTest, FileErrorsAreRecordedNeverShown) {
    // A DEBUG line early in the file does not make later bad lines open a
    // pop-up or print before the screen exists; it holds afterwards.
    testing::internal::CaptureStdout();
    // The last DEBUG line wins, so mode 3 is left at the end. The 200-character PLNAME is over the
    // field's 160 and leaves the default name.
    ZLibInit(write("d.ini", "DEBUG=1\nPRINTER=x\nDEBUG=4\nLFNGEN=1e3\nPLNAME=" +
                                std::string(200, 'n') + "\nDEBUG=3\n"));
    // Fetching the text also ends the capture, so it has to follow ZLibInit.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gZError.mode, 3);
    EXPECT_EQ(gZConfig.plname, "zscreen.plt");
    EXPECT_EQ(hh.host.bells, 0);
}

TEST_F(ZLibInitTest, MouseOneLeavesNoMouseEvents) {
    ZLibInit(write("m.ini", "MOUSE=1\n"));
    EXPECT_EQ(gHostWin.event_mask, 0);
    EXPECT_EQ(gZDevSel.mouse_device, 1);
}

TEST_F(ZLibInitTest, VersionLineWaitsForAKey) {
    std::string ini = write("v.ini", "VER=1\n");
    // With no key scripted the wait starves, showing the version line.
    EXPECT_THROW(ZLibInit(ini), std::runtime_error);
    EXPECT_EQ(ZTextRowText(1, 1, 19), "5.0f  : Press a key");
    // The exception cut the start short; the reset lets the second ZLibInit begin from defaults
    // again.
    ZStateReset();
    // The key is queued beforehand because ZLibInit waits for it inside the call.
    hh.host.typeText("q");
    ZLibInit(ini);
    // Starts at a value other than -999, so the result below must come from the poll, which
    // reports -999 when no key is waiting.
    int key = 0;
    ZKeyPoll(key);
    EXPECT_EQ(key, -999);                                     // the key was read
    EXPECT_EQ(ZTextRowText(1, 1, 80), std::string(80, ' '));  // and the screen cleared
}

TEST_F(ZLibInitTest, OptionsQueryAndEnd) {
    ZLibInit("");
    ZLibOption(1, -5);
    // Option 1 refuses a negative value and keeps 0; option 3 accepts the same -5.
    EXPECT_EQ(gZOptTab.cur(1), 0);
    ZLibOption(3, -5);
    EXPECT_EQ(gZOptTab.cur(3), -5);
    // Setting an option stores the value twice: cur is the one in force, rem the one remembered
    // for a later reset.
    EXPECT_EQ(gZOptTab.rem(3), -5);
    ZLibOption(14, 1);  // no such option
    ZLibOption(0, 1);
    ZLibOption(-2, 0);
    // Option -2 forgets the remembered values, marked by -999, and leaves those in force alone.
    // The calls with 14 and 0 change nothing here.
    EXPECT_EQ(gZOptTab.rem(3), -999);
    EXPECT_EQ(gZOptTab.cur(3), -5);
    ZLibOption(4, 9);
    ZLibOption(3, 7);
    ZLibOption(-2, 0);
    ZLibOption(4, 2);
    // Written straight into the table, so rem(3) stays -999. Option -1 then goes back to the
    // remembered values: option 3 has none and becomes 0 instead of 11 or the earlier 7, while
    // option 4 returns to the 2 set after -2.
    gZOptTab.cur(3) = 11;
    ZLibOption(-1, 0);
    EXPECT_EQ(gZOptTab.cur(3), 0);  // never set since -2
    EXPECT_EQ(gZOptTab.cur(4), 2);

    EXPECT_EQ(ZLibQuery(21), 13);   // Enter
    EXPECT_EQ(ZLibQuery(23), 27);   // Esc
    EXPECT_EQ(ZLibQuery(1), 128);   // Up
    // From 100 up the query number is 100 plus the key slot, so 174 asks for slot 74, the last
    // one; 175 is out of range and answers 0, as do 0 and -7.
    EXPECT_EQ(ZLibQuery(171), 11);  // slot 71, Ctrl+K
    EXPECT_EQ(ZLibQuery(174), 22);  // slot 74, Ctrl+V
    EXPECT_EQ(ZLibQuery(52), 1);
    EXPECT_EQ(ZLibQuery(65), ' ');
    EXPECT_EQ(ZLibQuery(69), 0);
    EXPECT_EQ(ZLibQuery(101), 0);
    EXPECT_EQ(ZLibQuery(0), 0);
    EXPECT_EQ(ZLibQuery(175), 0);
    EXPECT_EQ(ZLibQuery(-7), 0);
    // Set by hand to show that query 55 reports the current exit class.
    gZIn.exit_class = 23;
    EXPECT_EQ(ZLibQuery(55), 23);

    ZLibEnd("c");
    EXPECT_EQ(gZConfig.started, 0);
    EXPECT_FALSE(hh.host.windowShown());
    // The values after the end differ from those after a start: option 8 is 1 here but 0 after
    // ZLibInit, and the default colour is 7 instead of 15.
    EXPECT_EQ(gZOptTab.cur(8), 1);
    EXPECT_EQ(gZOptTab.rem(8), -999);
    EXPECT_EQ(gZAttr.default_colour, 7);
    ZLibEnd("C");  // not started: nothing
    EXPECT_EQ(gZConfig.started, 0);
}

// A settings file that is no regular file of bounded size (a FIFO with no
// writer, /dev/zero, a 2 MB file) is passed over at once, the default file
// read in its place, and the notice names it.
TEST_F(ZLibInitTest, ASettingsFileThatIsNoRegularFileIsPassedOverByName) {
    // The file to fall back on; its 6 differs from the 4 in huge.ini, so the printer number shows
    // which one was read.
    write("zscreen.ini", "PRINTER=6\n");
    // Opening a FIFO for reading normally blocks until a writer appears, so the type has to be
    // checked without waiting on it.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    // What counts is the target of the link: /dev/zero never reaches an end of file.
    fs::create_symlink("/dev/zero", dir / "zero.ini");
    write("huge.ini", "PRINTER=4\n");
    // Grown to 2 * 1048576 = 2097152 bytes, the added part reading as zeros. The valid first line
    // remains, so reading the file in spite of its size would give printer 4.
    fs::resize_file(dir / "huge.ini", 2u << 20);
    const struct {
        const char* name;
        const char* problem;
    } cases[] = {
        {"fifo.ini", "not a regular file"},
        {"zero.ini", "not a regular file"},
        {"huge.ini", "larger than 1 MB"},
    };
    for (const auto& c : cases) {
        const std::string name = (dir / c.name).string();
        ZLibInit(name);
        EXPECT_EQ(gZConfig.printer, 6) << c.name;
        EXPECT_EQ(ZLibConfigNotice(), "Screen settings file " + name + " " + c.problem + ": not read.");
        // Without this the next case's ZLibInit would find the library started and do nothing.
        ZLibEnd("");
    }
    ZLibInit((dir / "missing.ini").string());  // a missing own file is no matter for a notice
    EXPECT_EQ(gZConfig.printer, 6);
    // Empty again, so the notice about huge.ini from the last case does not outlive its run.
    EXPECT_EQ(ZLibConfigNotice(), "");
    ZLibEnd("");
}
