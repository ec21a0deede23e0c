/*
 * Checks the start-up values and the two readers that change them: cfgLine and GETCFG for the
 * configuration, scrLine and getscrStreams for the screen layout. Both write into global blocks
 * such as SWITCH, CFGPTH, PLTLAY and TXTSCR, so a test first puts the blocks back to their start
 * values and then compares fields after a line or a file was read. The paths in CFGPTH are derived
 * from HOME, which has to be set before freshStart; ZORVACFG is looked up later, when GETCFG runs.
 * Problems are collected in the start-up notices, a list shared by the tests of the process and
 * emptied by hand around the checks. Input that could block or grow without end is read in a
 * forked child under a time and memory limit.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fnmatch.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "shell/getcfg.h"
#include "shell/getscr.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "shell/startnote.h"
#include "shell/zorva4.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"

namespace fs = std::filesystem;

namespace {

// A temporary HOME (and no ZORVACFG) for the duration of a test.
struct TempHome {
    fs::path dir;
    std::string oldHome;
    TempHome() {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the name, which works because they run one after another and each removes
        // the folder at its end.
        dir = fs::temp_directory_path() / ("zh" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Copied into a string at once, because the setenv that follows may invalidate the pointer
        // getenv returned.
        if (const char* h = std::getenv("HOME")) oldHome = h;
        ::setenv("HOME", dir.c_str(), 1);
        ::unsetenv("ZORVACFG");
    }
    ~TempHome() {
        ::setenv("HOME", oldHome.c_str(), 1);
        ::unsetenv("ZORVACFG");
        // A test that made this folder, or one below it, its current directory must have left it
        // before this runs.
        fs::remove_all(dir);
    }
};

// Resets the blocks first and fills in the start values after, so nothing from an earlier test
// shows through. HOME must already point to the test's folder, and callers empty the notice list
// themselves.
void freshStart() {
    resetSwitch();
    resetCfgpth();
    resetProgid();
    resetPltlay();
    resetTxtscr();
    setStartValues();
    INTTOG();
}

}  // namespace

TEST(StartValues, DefaultsWithoutConfigurationFile) {
    TempHome home;
    freshStart();
    // The home folder holds no TAV/QOR yet, so GETCFG finds nothing to read and the checks below
    // see the values freshStart left.
    GETCFG();
    const std::string h = home.dir.string() + "/TAV/";
    EXPECT_EQ(CFGPTH.HOMEDIR.trimmed(), h);
    EXPECT_EQ(CFGPTH.LHOME, int(h.size()));
    EXPECT_EQ(CFGPTH.DATADIR.trimmed(), h + "QOR/");
    // "QOR/" adds four characters: with a home of /tmp/zh12, HOMEDIR is /tmp/zh12/TAV/ with LHOME
    // 14, and LDATA is 18.
    EXPECT_EQ(CFGPTH.LDATA, int(h.size()) + 4);
    EXPECT_EQ(CFGPTH.PSINIT.trimmed(), h + "QOR/PSINIT.QOR");
    EXPECT_EQ(CFGPTH.PSOUT.trimmed(), h + "QOR/PSOUT.PS");
    EXPECT_EQ(CFGPTH.TEXT.trimmed(), "lpt1");
    EXPECT_EQ(CFGPTH.SCREENFILE.trimmed(), "svga.scr");
    EXPECT_EQ(CFGPTH.PATHSEP.trimmed(), "/");
    EXPECT_EQ(PROGID.PROGID.trimmed(), "ZORVA");
    EXPECT_FLOAT_EQ(CFGPTH.TEMP0, 10.0f);
    EXPECT_EQ(HDRLAB.RLABEL(9).trimmed(), "Aquisition Time [s]");
    EXPECT_EQ(HDRLAB.ILABEL(4).trimmed(), "Relax.(0=F,1=S, 2=M)");
    EXPECT_TRUE(HDRLAB.RLABEL(10).isBlank());
    // trimmed() drops the padding while view() shows the whole field: the 19 characters of the
    // label and one blank make 20.
    EXPECT_EQ(HDRLAB.RLABEL(9).view().size(), 20u);
    EXPECT_FLOAT_EQ(PHYCON.PI, 3.14159265f);
    EXPECT_FLOAT_EQ(PHYCON.DEGRAD, 3.14159265f / 180.0f);
    EXPECT_EQ(IOUNIT.IUNIT, 3);
    EXPECT_EQ(IOUNIT.ITXT, 12);
    // Switch defaults.
    EXPECT_TRUE(SWITCH.DIFFSPEC && SWITCH.ERRORBARS && SWITCH.TITLE && SWITCH.AUTOX &&
                SWITCH.AUTOY && SWITCH.DATETIME && SWITCH.NOTZOOMED && SWITCH.GRAPHICS &&
                SWITCH.SHOPAN && SWITCH.SHOWPATHS && SWITCH.ROTATEHPGL && SWITCH.MOUSE);
    EXPECT_FALSE(SWITCH.PLOTSUBS || SWITCH.KEEPSUBS || SWITCH.SYMBOLS || SWITCH.SYSTEM ||
                 SWITCH.HAVEPAR);
    EXPECT_EQ(SWITCH.GETIW, 5);
    EXPECT_EQ(SWITCH.SCDUMP, 1);
    EXPECT_EQ(SWITCH.DIAG, 1);
}

TEST(StartValues, HomeOfAnyLengthIsUsedWholeAndGapsAreNoticed) {
    TempHome home;
    // A home far beyond the 40 characters of a typed directory name.
    const fs::path longHome = home.dir / std::string(120, 'h') / std::string(120, 'o');
    // The data directory is made as well, so that checkStartDirectories has no gap to report
    // further down.
    fs::create_directories(longHome / "TAV" / "QOR");
    ::setenv("HOME", (longHome.string() + "//").c_str(), 1);
    // Emptied before freshStart, not after, so that a notice raised while the start values are set
    // would be seen too.
    clearStartupNotices();
    freshStart();
    // The two slashes appended to HOME must not show up: the expected path has a single slash
    // before TAV.
    const std::string h = longHome.string() + "/TAV/";
    EXPECT_EQ(CFGPTH.HOMEDIR.trimmed(), h);
    EXPECT_EQ(CFGPTH.LHOME, int(h.size()));
    EXPECT_EQ(CFGPTH.DATADIR.trimmed(), h + "QOR/");
    EXPECT_EQ(CFGPTH.LDATA, int(h.size()) + 4);
    EXPECT_EQ(CFGPTH.PSINIT.trimmed(), h + "QOR/PSINIT.QOR");
    EXPECT_EQ(cfgFileName(), h + "QOR/zorva.cfg");
    checkStartDirectories();
    EXPECT_TRUE(startupNotices().empty());
    // The configuration there is read; its absence is said.
    GETCFG();
    // The list was still empty just before GETCFG, so the one notice counted here comes from that
    // call.
    ASSERT_EQ(startupNotices().size(), 1u);
    EXPECT_EQ(startupNotices()[0],
              "Configuration file " + h + "QOR/zorva.cfg not found: built-in settings in use.");
    clearStartupNotices();
    // The unnamed stream closes at the end of the statement, so both lines are on disk before
    // GETCFG opens the file.
    std::ofstream(longHome / "TAV" / "QOR" / "zorva.cfg") << "XSCALE = 2\nTEXT = report.txt\n";
    GETCFG();
    EXPECT_EQ(SWITCH.XSCALE, 2);
    EXPECT_EQ(CFGPTH.TEXT.trimmed(), "report.txt");
    EXPECT_TRUE(startupNotices().empty());

    // A data directory that does not exist, and no HOME at all, are said too.
    struct Case {
        const char* home;  // nullptr: unset
        std::string notice;
    };
    const Case cases[] = {
        {"/nonexistent/zorva-home",
         "Data directory /nonexistent/zorva-home/TAV/QOR/ not found: no configuration, "
         "calibration or prolog files."},
        {nullptr, "HOME is not set: the home directory is ./TAV/"},
        {"", "HOME is not set: the home directory is ./TAV/"},
    };
    // HOME is changed before each freshStart because the directories are worked out there;
    // changing it later would test the paths of the case before.
    for (const Case& c : cases) {
        if (c.home)
            ::setenv("HOME", c.home, 1);
        else
            ::unsetenv("HOME");
        clearStartupNotices();
        freshStart();
        checkStartDirectories();
        // Fatal on an empty list, since the next line reads element 0. Only the first notice is
        // compared; others may follow it.
        ASSERT_FALSE(startupNotices().empty()) << (c.home ? c.home : "(unset)");
        EXPECT_EQ(startupNotices()[0], c.notice);
    }
    clearStartupNotices();
}

TEST(StartValues, ConfiguredNamesTooLongForTheirFieldsAreRefusedAndSaid) {
    // Each value one character past what its field (or a record's 60
    // characters of value) holds is not used; at the limit it is.
    struct Case {
        const char* key;
        // The longest value accepted from a line, the smaller of the field's width and the 60
        // characters of a record's value. PSINIT shows the difference: it takes 60 from a line,
        // yet holds the far longer path derived from HOME in the test above.
        int room;
        std::function<std::string()> field;
    };
    const Case cases[] = {
        {"SCREENFILE", 40, [] { return CFGPTH.SCREENFILE.trimmed(); }},
        {"UNIXGRAPHCMD", 40, [] { return CFGPTH.UNIXGRAPHCMD.trimmed(); }},
        {"PARMASK", 20, [] { return CFGPTH.PARMASK.trimmed(); }},
        {"POSTSCRIPT", 60, [] { return CFGPTH.POSTSCRIPT.trimmed(); }},
        {"PSINIT", 60, [] { return CFGPTH.PSINIT.trimmed(); }},
    };
    for (const Case& c : cases) {
        freshStart();
        clearStartupNotices();
        // Taken after freshStart, so a refused value has to leave the start value untouched; a
        // shortened copy would fail the comparison.
        const std::string before = c.field();
        const std::string tooLong = std::string(std::size_t(c.room), 'a') + "b";
        // With POSTSCRIPT the line has 86 columns: 13 before the value, 61 of value and 12 of
        // comment. The value ends at column 74, within the 80 of a record, so its excess length is
        // still visible to the reader.
        cfgLine(std::string(c.key) + " = " + tooLong + "   ! comment");
        EXPECT_EQ(c.field(), before) << c.key;
        ASSERT_EQ(startupNotices().size(), 1u) << c.key;
        EXPECT_EQ(startupNotices()[0], "Configuration: the value of " + std::string(c.key) +
                                           " is longer than " + std::to_string(c.room) +
                                           " characters and is not used.");
        clearStartupNotices();
        // Made of another letter than the refused value, so a match can only come from this second
        // line.
        const std::string fits(std::size_t(c.room), 'c');
        cfgLine(std::string(c.key) + " = " + fits);
        EXPECT_EQ(c.field(), fits) << c.key;
        EXPECT_TRUE(startupNotices().empty()) << c.key;
    }
    clearStartupNotices();
}

TEST(StartValues, TablesAndMasks) {
    FITTAB.NTAB = 3;
    FITTAB.TSIG(5, 2) = 7.0f;
    FITTAB.TNAME(1) = "x";
    CLRTAB();
    EXPECT_EQ(FITTAB.NTAB, 0);
    EXPECT_FLOAT_EQ(FITTAB.TSIG(5, 2), 1.0f);
    EXPECT_FLOAT_EQ(FITTAB.T5(1024, 6), 1.0f);
    EXPECT_TRUE(FITTAB.TNAME(1).isBlank());
    resetSpclst();
    // The second index of MASK runs from 1 to 128, so 0 and 129 lie just outside at either end.
    // Neither call may switch a mask on.
    CLRMSK(0);
    CLRMSK(129);
    for (int k = 1; k <= kMaxSpec; ++k) EXPECT_FALSE(SPCLST.MASK(1, k));
    INTMSK();
    EXPECT_TRUE(SPCLST.MASK(1, 1) && SPCLST.MASK(1024, 128));
    INTCOM();
    EXPECT_FLOAT_EQ(PARTAB.LOCPAR.VAL(48, 14), -9.718282e12f);
    EXPECT_FLOAT_EQ(PARWRK.PGLO(64, 1), -2.7182818e12f);
    EXPECT_EQ(PARTAB.GLOINT(1, 1), 2);
    EXPECT_EQ(PARTAB.LOCINT(1, 1), 3);
    EXPECT_EQ(PARTAB.BLINT(1, 1), 2);
    EXPECT_FLOAT_EQ(PARWRK.RCHMIN, 1.0e38f);
    EXPECT_FLOAT_EQ(PLTLAY.ZOOMXMAX, 1.0f);
}

TEST(ConfigFile, LinesByKey) {
    struct Case {
        const char* line;
        std::function<bool()> check;
        const char* what;
    };
    // Lines that are to be ignored are checked against the start values. MOUSE starts on, so
    // "MOUSE off" expects true because nothing took effect, while "GRAPHICS = yes" expects false
    // because the value does not begin with ON. Likewise 99999999999 is beyond a 32-bit integer
    // and leaves DIAG at 1, and 1e60 is beyond a float's 3.4e38 and leaves TEMP0 at 10.
    const Case cases[] = {
        {"GRAPHICS = off", [] { return !SWITCH.GRAPHICS; }, "off switches graphics off"},
        {"GRAPHICS=OFF", [] { return !SWITCH.GRAPHICS; }, "OFF"},
        {"GRAPHICS = no", [] { return !SWITCH.GRAPHICS; }, "no"},
        {"GRAPHICS = yes", [] { return !SWITCH.GRAPHICS; }, "yes is off"},
        {"GRAPHICS =", [] { return !SWITCH.GRAPHICS; }, "empty is off"},
        {"GRAPHICS = oN", [] { return SWITCH.GRAPHICS; }, "On in any case"},
        {"graphics = onward", [] { return SWITCH.GRAPHICS; }, "any value beginning ON"},
        {"SCDUMP = postscript", [] { return SWITCH.SCDUMP == 3; }, "postscript gives 3"},
        {"SCDUMP = PS", [] { return SWITCH.SCDUMP == 1; }, "PS changes nothing"},
        {"SCDUMP = Epson LQ", [] { return SWITCH.SCDUMP == 4; }, "Epson"},
        {"SCDUMP = laserjet", [] { return SWITCH.SCDUMP == 2; }, "LaserJet"},
        {"XSCALE = 2.0", [] { return SWITCH.XSCALE == 1; }, "2.0 is no integer"},
        {"XSCALE = 2", [] { return SWITCH.XSCALE == 2; }, "integer"},
        {"DIAG4 = 0", [] { return SWITCH.DIAG4 == 0; }, "DIAG4"},
        {"DIAG = 99999999999", [] { return SWITCH.DIAG == 1; }, "out of the integer range"},
        {"TEMP0 = 4.2", [] { return CFGPTH.TEMP0 == 4.2f; }, "TEMP0"},
        {"TEMP0 = 1e60", [] { return CFGPTH.TEMP0 == 10.0f; }, "not finite as a real"},
        {"TEMP0 = nan", [] { return CFGPTH.TEMP0 == 10.0f; }, "nan refused"},
        {"TEXT = Report.TXT ! the report file",
         [] { return CFGPTH.TEXT.trimmed() == "Report.TXT"; }, "case kept, comment cut"},
        {"! TEXT = other.txt", [] { return CFGPTH.TEXT.trimmed() == "lpt1"; }, "comment line"},
        {"SYSTEM = unix", [] { return SWITCH.SYSTEM && CFGPTH.PATHSEP.trimmed() == "/"; },
         "UNIX mode"},
        {"SYSTEM = dos", [] { return !SWITCH.SYSTEM && CFGPTH.PATHSEP.trimmed() == "/"; },
         "not UNIX"},
        {"   mouse = off", [] { return !SWITCH.MOUSE; }, "leading blanks, small letters"},
        {"MOUSE X = off", [] { return SWITCH.MOUSE; }, "further words before ="},
        {"MOUSE off", [] { return SWITCH.MOUSE; }, "no ="},
        {"MOUSE ! = off", [] { return SWITCH.MOUSE; }, "! before ="},
        {"UNKNOWN = 3", [] { return true; }, "unknown key"},
        {"DEMOPATH = abcdef", [] { return PROGID.DEMOPATH.view() == "abc"; }, "3 characters kept"},
        {"PARMASK = *.PAR", [] { return CFGPTH.PARMASK.trimmed() == "*.PAR"; }, "mask"},
        {"SCREENFILE = /tmp/x.scr", [] { return CFGPTH.SCREENFILE.trimmed() == "/tmp/x.scr"; },
         "screen file"},
        {"LJCOMPRESS = ON", [] { return SWITCH.LJCOMPRESS; }, "LJCOMPRESS"},
    };
    // Every case starts from fresh blocks; otherwise GRAPHICS, switched off by one line, would
    // still be off when a later one is judged.
    for (const auto& c : cases) {
        freshStart();
        cfgLine(c.line);
        EXPECT_TRUE(c.check()) << c.what << ": " << c.line;
    }
}

TEST(ConfigFile, ValueOfSixtyKeptLongerRefusedAndLineAtEighty) {
    freshStart();
    std::string v(60, 'a');
    // A capital in the last place shows both that the 60th character is kept and that its case is
    // not changed.
    v[59] = 'Z';
    cfgLine("TEXT=" + v);
    EXPECT_EQ(CFGPTH.TEXT.trimmed(), v);
    // The field is 80 wide, so behind a value of 60 there must be exactly 20 blanks.
    EXPECT_EQ(CFGPTH.TEXT.view().substr(60), std::string(20, ' '));
    // A longer name is not cut (it would name another file): it is not used.
    clearStartupNotices();
    cfgLine("TEXT=" + v + "0123456789");
    EXPECT_EQ(CFGPTH.TEXT.trimmed(), v);
    EXPECT_EQ(startupNotices().size(), 1u);
    clearStartupNotices();
    // Characters past 80 are not part of the record.
    freshStart();
    // The blanks and X=1 fill 78 columns, so the record ends after the GR of GRAPHICS. What
    // remains is a key X with the value 1GR, and GRAPHICS stays on.
    cfgLine(std::string(75, ' ') + "X=1" + "GRAPHICS=off");
    EXPECT_TRUE(SWITCH.GRAPHICS);
}

TEST(ConfigFile, FoundByEnvironmentOrDataDirectory) {
    TempHome home;
    freshStart();
    fs::create_directories(home.dir / "TAV/QOR");
    std::ofstream(home.dir / "TAV/QOR/zorva.cfg") << "GRAPHICS = off\r\nXSCALE = 2\r\nXSCALE = 1\n";
    GETCFG();
    EXPECT_FALSE(SWITCH.GRAPHICS);
    EXPECT_EQ(SWITCH.XSCALE, 1);  // a later line overrides
    // ZORVACFG names another file: the data-directory file is not read even when that one is
    // missing.
    freshStart();
    ::setenv("ZORVACFG", (home.dir / "missing.cfg").c_str(), 1);
    // The file in the data directory still says GRAPHICS = off, so falling back to it would show
    // in the next check.
    GETCFG();
    EXPECT_TRUE(SWITCH.GRAPHICS);
    std::ofstream(home.dir / "other.cfg") << "SYMBOLS = on\n";
    ::setenv("ZORVACFG", (home.dir / "other.cfg").c_str(), 1);
    // The blocks are not reset in between: a configuration file changes only the keys it names, so
    // SYMBOLS comes on and GRAPHICS keeps its value.
    GETCFG();
    EXPECT_TRUE(SWITCH.SYMBOLS);
    EXPECT_TRUE(SWITCH.GRAPHICS);
}

TEST(LayoutFile, LinesByKey) {
    struct Case {
        const char* line;
        std::function<bool()> check;
        // The exact text the line must write to the stream; empty means that it is taken, or
        // skipped, in silence.
        const char* out;
    };
    // Keys are matched in any case, as ytitle shows, but the value ON is not: "on" gives a margin
    // of 0 where "ON" gives 0.04, unlike the configuration file, where "oN" counts as on. A real
    // number for XPIXELS loses its fraction, 1023.9 giving 1023. A known key with an unusable
    // value gets the same message as an unknown key.
    const Case cases[] = {
        {"XTITLE = on", [] { return PLTLAY.XTMARG == 0.0f; }, ""},
        {"XTITLE = ON", [] { return PLTLAY.XTMARG == 0.04f; }, ""},
        {"ytitle = OFF", [] { return PLTLAY.YTMARG == 0.0f; }, ""},
        {"XPIXELS = 1023.9", [] { return TXTSCR.XPIXELS == 1023; }, ""},
        {"BOX-URX = 0.75", [] { return PLTLAY.BOX_URX == 0.75f; }, ""},
        {"XBORDER = 0.05", [] { return PLTLAY.XBORDER == 0.05f; }, ""},
        {"! just a comment", [] { return true; }, ""},
        {"", [] { return true; }, ""},
        {"   ", [] { return true; }, ""},
        {"   ! XPIXELS = 3", [] { return TXTSCR.XPIXELS == 1200; }, ""},
        {"BOX-LLX = left", [] { return PLTLAY.BOX_LLX == 0.0f; },
         " Unrecognized keyword in SCR file.\n"},
        {"COLOUR = 3", [] { return true; }, " Unrecognized keyword in SCR file.\n"},
        {"= 0.5", [] { return true; }, " Missing keyword in SCR file.\n"},
        {"0.5", [] { return true; }, " Missing keyword in SCR file.\n"},
        // Values that would divide by zero or put the panel off the screen.
        {"XPIXELS = 0", [] { return TXTSCR.XPIXELS == 1200; },
         " Unrecognized keyword in SCR file.\n"},
        {"YPIXELS = -5", [] { return TXTSCR.YPIXELS == 800; },
         " Unrecognized keyword in SCR file.\n"},
        {"YPIXELS = 1e9", [] { return TXTSCR.YPIXELS == 800; },
         " Unrecognized keyword in SCR file.\n"},
        {"BOX-URX = 1.5", [] { return PLTLAY.BOX_URX == 0.83f; },
         " Unrecognized keyword in SCR file.\n"},
        {"BOX-LLY = -0.1", [] { return PLTLAY.BOX_LLY == 0.106f; },
         " Unrecognized keyword in SCR file.\n"},
        {"BOX-URY = nan", [] { return PLTLAY.BOX_URY == 0.96667f; },
         " Unrecognized keyword in SCR file.\n"},
    };
    for (const auto& c : cases) {
        resetPltlay();
        resetTxtscr();
        scrDefaults();
        // A new stream for each case, so that a message from one line cannot be counted for the
        // next.
        std::ostringstream out;
        scrLine(c.line, out);
        EXPECT_TRUE(c.check()) << c.line;
        EXPECT_EQ(out.str(), c.out) << c.line;
    }
}

TEST(LayoutFile, BoxCornersOutOfOrderKeepDefaults) {
    resetPltlay();
    scrDefaults();
    std::ostringstream out;
    // Each value is within range by itself, so scrLine accepts it. The order of the corners can
    // only be judged once all lines are in: after this one the left edge 0.9 lies beyond the
    // default right edge 0.83, until the next line moves that to 0.95.
    scrLine("BOX-LLX = 0.9", out);
    scrLine("BOX-URX = 0.95", out);
    scrLine("BOX-LLY = 0.5", out);
    scrLine("BOX-URY = 0.5", out);
    // Each axis is judged by itself. 0.9 to 0.95 is in order and stays; 0.5 to 0.5 has no height,
    // so both y corners return to their defaults, with one message for the pair.
    scrCheckBox(out);
    EXPECT_FLOAT_EQ(PLTLAY.BOX_LLX, 0.9f);  // a moved but ordered box stays
    EXPECT_FLOAT_EQ(PLTLAY.BOX_URX, 0.95f);
    EXPECT_FLOAT_EQ(PLTLAY.BOX_LLY, 0.106f);  // an empty box does not
    EXPECT_FLOAT_EQ(PLTLAY.BOX_URY, 0.96667f);
    EXPECT_EQ(out.str(), " Unrecognized keyword in SCR file.\n");
}

TEST(LayoutFile, MissingAndEmptyFiles) {
    TempHome home;
    freshStart();
    CFGPTH.SCREENFILE = (home.dir / "none.scr").string();
    std::ostringstream out;
    // Two lines, so that the wait for ENTER can be seen to take the first and leave the second.
    std::istringstream in("typed line\nnext\n");
    getscrStreams(out, in);
    EXPECT_EQ(
        out.str(),
        " Could not open screen file " + (home.dir / "none.scr").string() +
            "\n Check \"screenfile\" entry in configuraton file.\n Press ENTER to continue ...\n");
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "next");  // exactly one line was read
    EXPECT_EQ(TXTSCR.XPIXELS, 1200);

    // Opening and closing the stream is enough to create a file of zero length.
    std::ofstream(home.dir / "empty.scr").close();
    CFGPTH.SCREENFILE = (home.dir / "empty.scr").string();
    std::ostringstream out2;
    // The input is used up by now. An empty file counts as found, so there is no message and no
    // wait for ENTER.
    getscrStreams(out2, in);
    EXPECT_EQ(out2.str(), "");
    EXPECT_FLOAT_EQ(PLTLAY.BOX_URX, 0.83f);

    // Both lines end in carriage return and newline; the numbers must be read in spite of the
    // extra character.
    std::ofstream(home.dir / "a.scr") << "BOX-URX = 0.75\r\nXPIXELS=1024\r\n";
    CFGPTH.SCREENFILE = (home.dir / "a.scr").string();
    getscrStreams(out2, in);
    EXPECT_FLOAT_EQ(PLTLAY.BOX_URX, 0.75f);
    EXPECT_EQ(TXTSCR.XPIXELS, 1024);
    // The list panel follows the box: 80 columns and 0.75 give column 62, the default 0.83
    // gives 68.
    TXTSCR.ROWS = 30;
    TXTSCR.COLUMNS = 80;
    TXTSCR.LSTTOP = 4;
    setListGeometry();
    EXPECT_EQ(TXTSCR.LSTCOL, 62);
    EXPECT_EQ(TXTSCR.LSTBOT, 29);
    // The list runs from row 4 to row 29, which is 26 rows, and a page is two fewer.
    EXPECT_EQ(TXTSCR.LSTPAG, 24);
    PLTLAY.BOX_URX = 0.83f;
    // A changed box reaches LSTCOL only through another call; assigning BOX_URX alone moves
    // nothing.
    setListGeometry();
    EXPECT_EQ(TXTSCR.LSTCOL, 68);
}

TEST(SampleFiles, ReadCleanly) {
    TempHome home;
    freshStart();
    // ZORVA_SOURCE_DIR has to be defined by the build. The files are read from the source tree
    // itself, so editing the samples there can break the values expected below.
    const fs::path src = fs::path(ZORVA_SOURCE_DIR) / "data";
    ::setenv("ZORVACFG", (src / "zorva.cfg").c_str(), 1);
    GETCFG();
    EXPECT_EQ(SWITCH.SCDUMP, 3);
    EXPECT_EQ(CFGPTH.POSTSCRIPT.trimmed(), "psplot.ps");
    EXPECT_EQ(CFGPTH.TEXT.trimmed(), "parout.txt");
    EXPECT_EQ(CFGPTH.HPGL.trimmed(), "hpplot.plt");
    EXPECT_EQ(SWITCH.XSCALE, 2);
    EXPECT_TRUE(SWITCH.GRAPHICS);
    EXPECT_FALSE(SWITCH.SYSTEM);
    // The parameter-file pattern proposes the parameter files that ship beside it.
    int shipped = 0;
    for (const auto& e : fs::directory_iterator(src)) {
        if (e.path().extension() != ".spi") continue;
        ++shipped;
        // fnmatch returns 0 for a match. Only the file name is passed, because the pattern is
        // meant for names without a folder.
        EXPECT_EQ(::fnmatch(CFGPTH.PARMASK.trimmed().c_str(), e.path().filename().c_str(), 0), 0)
            << e.path().filename();
    }
    // Without this the loop would also pass when the folder holds no .spi file at all.
    EXPECT_GT(shipped, 0);
    // The layout file as the configuration names it (relative, 40 characters
    // at most), from a directory of the test's own.
    fs::copy_file(src / "svga.scr", home.dir / "svga.scr");
    const fs::path cwd = fs::current_path();
    // SCREENFILE is the bare name svga.scr, looked up from the current directory, hence the move
    // to the folder with the copy. The check made before moving back is an EXPECT, since a failed
    // ASSERT would leave the test with the directory still changed.
    fs::current_path(home.dir);
    std::ostringstream out;
    std::istringstream in;
    getscrStreams(out, in);
    EXPECT_EQ(out.str(), "");
    fs::current_path(cwd);
    EXPECT_EQ(CFGPTH.SCREENFILE.trimmed(), "svga.scr");
    EXPECT_EQ(TXTSCR.XPIXELS, 1200);
    EXPECT_FLOAT_EQ(PLTLAY.BOX_URY, 0.96667f);
    EXPECT_FLOAT_EQ(PLTLAY.XTMARG, 0.04f);
}

namespace {
// Runs BODY in a child process; true when it ended with status 0 within
// SECONDS (a child that hangs is killed and counts as a failure).
bool inChildWithin(int seconds, const std::function<bool()>& body) {
    // The child works on its own copy of the blocks, the notices and the environment, so nothing
    // the body sets reaches the parent. A failed EXPECT in there would be lost as well, which is
    // why the body reports through its return value. The child leaves by _exit, so it never
    // returns into the test runner.
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // A reader that grows without end is stopped long before the machine is:
        // 512 MB beyond what the process has mapped already (a sanitizer build
        // maps terabytes of shadow at start).
        unsigned long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        // The first number in statm is the mapped size in pages. For 10000 pages of 4096 bytes the
        // limit is 40960000 + 536870912 = 577830912 bytes. If the file cannot be read, pages is 0
        // and the limit is 512 MB in all.
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
        rlimit mem{limit, limit};
        ::setrlimit(RLIMIT_AS, &mem);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    // Twenty rounds of 50 ms make a second, so 10 seconds are 200 polls.
    for (int i = 0; i < seconds * 20; ++i) {
        // With WNOHANG the call returns 0 while the child still runs and its pid once it has
        // ended. A child ended by a signal has not exited normally and counts as a failure.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::usleep(50000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // The blocking waitpid before this collects the killed child, so that no zombie process stays
    // behind.
    return false;
}
}  // namespace

// A configuration or layout name that leads to something other than a small
// regular file (a FIFO nobody writes to, an endless device, a folder, a file
// no real one grows to) is not read: the start-up goes on at once with the
// built-in settings and says so.
TEST(StartFiles, OnlySmallRegularFilesAreRead) {
    TempHome home;
    const fs::path fifo = home.dir / "cfg.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = home.dir / "big.cfg";
    {
        // The inner block closes the stream, so the file has its full size before a child opens
        // it.
        std::ofstream f(big);
        const std::string line = "XSCALE = 2\n";
        // A line has 11 bytes and writing goes on while n is at or below the limit, so the file
        // ends at the first multiple of 11 above kStartFileMaxBytes. Each line is a valid setting,
        // so even a partial read would show as XSCALE 2.
        for (long n = 0; n <= kStartFileMaxBytes; n += long(line.size())) f << line;
    }
    struct Case {
        std::string name, problem;
    };
    const Case cases[] = {{fifo.string(), "not a regular file"},
                          {"/dev/zero", "not a regular file"},
                          {home.dir.string(), "not a regular file"},
                          {big.string(), "larger than 1 MB"}};
    // Each name is tried twice, as configuration and as layout file, each time in a child of its
    // own. Opening a FIFO for reading normally blocks until someone writes, and the 10 seconds
    // turn such a hang into a failed check.
    for (const Case& c : cases) {
        EXPECT_TRUE(inChildWithin(10, [&] {
            freshStart();
            clearStartupNotices();
            ::setenv("ZORVACFG", c.name.c_str(), 1);
            GETCFG();
            const std::vector<std::string> want{"Configuration file " + c.name + " " + c.problem +
                                                ": built-in settings in use."};
            // The whole list is compared, so a second notice fails the case just as a missing one
            // does.
            return startupNotices() == want && SWITCH.XSCALE != 2;
        })) << "configuration " << c.name;
        EXPECT_TRUE(inChildWithin(10, [&] {
            freshStart();
            clearStartupNotices();
            CFGPTH.SCREENFILE = c.name;
            std::ostringstream out;
            // One line is ready, so that a wait for ENTER, as with a missing file, would not run
            // into the end of the input.
            std::istringstream in("\n");
            getscrStreams(out, in);
            const std::vector<std::string> want{"Could not open screen file " + c.name + " (" +
                                                c.problem +
                                                "): the built-in screen layout is in use."};
            return startupNotices() == want && TXTSCR.XPIXELS == 1200;
        })) << "layout " << c.name;
    }
}

// The layout file named bare in the configuration is found in the data
// directory when the program starts elsewhere; one in the current folder
// comes first.
TEST(StartFiles, TheLayoutFileIsFoundInTheDataDirectory) {
    TempHome home;
    freshStart();
    const fs::path data = home.dir / "TAV" / "QOR";
    fs::create_directories(data);
    fs::create_directories(home.dir / "elsewhere");
    std::ofstream(data / "svga.scr") << "XPIXELS = 1024\n";
    const fs::path cwd = fs::current_path();
    fs::current_path(home.dir / "elsewhere");
    clearStartupNotices();
    std::ostringstream out;
    std::istringstream in;
    // The current folder has no svga.scr, so the name must be resolved in the data directory. The
    // values 1024 there, 800 in the later file and 1200 built in tell which source was used.
    getscrStreams(out, in);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(TXTSCR.XPIXELS, 1024);
    EXPECT_TRUE(startupNotices().empty());
    // The relative name puts this file in the folder "elsewhere". The one in the data directory is
    // still there, so the next read has to choose between the two.
    std::ofstream("svga.scr") << "XPIXELS = 800\n";
    getscrStreams(out, in);
    EXPECT_EQ(TXTSCR.XPIXELS, 800);
    // Moved back before home goes out of scope, because its destructor removes the folder the test
    // is standing in.
    fs::current_path(cwd);
}
