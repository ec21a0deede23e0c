#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Lib1Dir/stopx.h"
#include "blocks/fitdata.h"
#include "physics/fftwrk.h"
#include "screenlib/text/zscreenmode.h"
#include "shell_fixture.h"
#include "shellkit/geti.h"
#include "runtime/recio.h"
#include "shellkit/message.h"
#include "shell/startnote.h"
#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrstate.h"
#include "tests/shellquote.h"
#include "tests/signalset.h"

TEST_F(ShellTest, WholeRunThroughBannerAndExit) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    enter();    // banner
    type("f");  // Files
    type("x");  // Exit
    type("y");  // confirmed
    EXPECT_EQ(ZORVA4(), 0);
    EXPECT_LE(host().pending(), 1u);  // at most the last key-up is left
    EXPECT_EQ(FFTWRK.NFFT, 2048);
    EXPECT_EQ(PROGID.PROGID.trimmed(), "ZORVA");
}

TEST_F(ShellTest, BannerWaitsForEnter) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    EXPECT_EQ(trimmed(row(1)), std::string(29, ' ') + "Program ZORVA4 ver.F");
    EXPECT_EQ(trimmed(row(2)), std::string(34, ' ') + "Feb 25, 2013");
    EXPECT_EQ(trimmed(row(25)), "Press ENTER to continue...");
    EXPECT_EQ(ZScreenQuery(2), 80);
    EXPECT_EQ(ZScreenQuery(3), 25);
}

TEST_F(ShellTest, ExitAnsweredNoKeepsRunning) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    enter();
    type("fx");
    key(VK::Return, 13);  // Enter and Esc do not answer the question
    esc();
    type("n");  // no: the Files drop-down opens again
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    EXPECT_EQ(row(2, 10, 25), " Data Load      ");
    EXPECT_EQ(trimmed(row(9, 10, 40)), " Exit");
}

TEST_F(ShellTest, ExitAfterNoThenYes) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    enter();
    type("fx");
    esc();
    type("n");
    type("xY");
    EXPECT_EQ(ZORVA4(), 0);
}

TEST_F(ShellTest, ListGeometryFromTheScreen) {
    startScreens();
    EXPECT_EQ(TXTSCR.ROWS, 25);
    EXPECT_EQ(TXTSCR.COLUMNS, 80);
    EXPECT_EQ(TXTSCR.LSTTOP, 4);
    EXPECT_EQ(TXTSCR.LSTBOT, 24);
    EXPECT_EQ(TXTSCR.LSTPAG, 19);
    EXPECT_EQ(TXTSCR.LSTCOL, 68);
    // No graphics screen yet: text only.
    EXPECT_FALSE(SWITCH.GROPEN);
    EXPECT_EQ(TXTSCR.XPIXELS, 1);
    // ENDGR twice changes nothing when graphics is not open.
    ENDGR();
    ENDGR();
    EXPECT_EQ(ZScreenQuery(3), 25);
}

TEST_F(ShellTest, SpectraRoutinesTalkThroughTheShell) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    EXPECT_TRUE(runDry([] { ZORVA4(); }));  // stops at the banner, hooks installed
    MESSAGE("Data saved to ~disk~.");
    EXPECT_EQ(trimmed(row(1)), "Data saved to disk.");
    host().typeText("y");
    EXPECT_TRUE(GETYN("Replace it?"));
    host().typeText("n");
    EXPECT_FALSE(GETYN("Replace it?"));
    ERRMSG("Error:  Data ~NOT~ saved to disk.");
    EXPECT_EQ(host().bells, 1);
}

// The start-up itself puts the hooks the library routines call up through
// in place: the optimizers' interrupt question answers from the fit's abort
// state, and the hard-copy channel reaches a driver.  Every other test
// installs them through the test start-up, so here they are taken away first.
TEST_F(ShellTest, StartUpInstallsTheLibraryHooks) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    optSetInterruptHook(nullptr);
    ZGrSetHardcopyDispatch(nullptr);
    EXPECT_TRUE(runDry([] { ZORVA4(); }));  // stops at the banner
    int idummy = 0;
    FITSTA.FITSTA = 3;  // a fit aborted from its menu
    EXPECT_TRUE(STOPX(idummy));
    FITSTA.FITSTA = 0;
    EXPECT_FALSE(STOPX(idummy));
    IGROPND.I2 = -999;  // the driver probe: a driver answers with its number
    GHCDRV(GrOpInit);
    EXPECT_NE(IGROPND.I2, -999);
}

TEST_F(ShellTest, StartsFromLongHomeAndFolderWithTheInstalledConfiguration) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    // HOME and the current directory under a path of well over 150
    // characters; the supplied files installed there by the install script;
    // the start-up reads the configuration and the screen layout and has
    // nothing to report.
    namespace fs = std::filesystem;
    const fs::path home = dir / std::string(100, 'h') / std::string(60, 'm');
    ASSERT_GT(home.string().size(), 150u);
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    const std::string install =
        "bash " + shq(std::string(ZORVA_SOURCE_DIR) + "/scripts/install-data.sh") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0);
    const fs::path data = home / "TAV" / "QOR";
    ASSERT_TRUE(fs::exists(data / "zorva.cfg"));
    ASSERT_TRUE(fs::exists(home / "TAV" / "zscreen.ini"));
    fs::current_path(data);
    // The built-in defaults differ from the shipped settings checked here.
    enter();  // banner
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    EXPECT_EQ(CFGPTH.DATADIR.trimmed(), (data.string() + "/"));
    EXPECT_EQ(SWITCH.SCDUMP, 3);
    EXPECT_EQ(CFGPTH.POSTSCRIPT.trimmed(), "psplot.ps");
    EXPECT_EQ(CFGPTH.TEXT.trimmed(), "parout.txt");
    EXPECT_EQ(SWITCH.XSCALE, 2);
    EXPECT_FALSE(SWITCH.SHOWPATHS);
    EXPECT_EQ(CFGPTH.PSINIT.trimmed(), (data / "PSINIT.QOR").string());
    EXPECT_TRUE(startupNotices().empty());
    EXPECT_EQ(host().bells, 0);  // no start-up notice was shown
    // The start-up leaves writes past a file-size limit to fail with a status.
    struct sigaction act {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &act), 0);
    EXPECT_EQ(act.sa_handler, SIG_IGN);
    std::signal(SIGXFSZ, SIG_DFL);
    // The same start without the configuration says so on the message row.
    fs::remove(data / "zorva.cfg");
    ZStateReset();
    resetAll();
    static std::vector<std::string> shown;
    shown.clear();
    MSGTAP.errmsg = [](std::string_view t) { shown.emplace_back(t); };
    enter();
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    MSGTAP = MessageTap{};
    EXPECT_EQ(SWITCH.SCDUMP, 1);  // the built-in default
    EXPECT_EQ(shown, std::vector<std::string>{"Configuration file " + (data / "zorva.cfg").string() +
                                              " not found: built-in settings in use."});
}

// A screen settings file ~/TAV/zscreen.ini that no real one grows to (or a
// FIFO there) is not read: the start-up goes on and says which file it left.
TEST_F(ShellTest, AnOverlongScreenSettingsFileIsLeftWithANotice) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    namespace fs = std::filesystem;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    const std::string install =
        "bash " + shq(std::string(ZORVA_SOURCE_DIR) + "/scripts/install-data.sh") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0);
    const fs::path ini = home / "TAV" / "zscreen.ini";
    fs::resize_file(ini, 3u << 20);
    fs::current_path(home / "TAV" / "QOR");
    static std::vector<std::string> shown;
    shown.clear();
    MSGTAP.errmsg = [](std::string_view t) { shown.emplace_back(t); };
    enter();  // banner
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    MSGTAP = MessageTap{};
    EXPECT_EQ(shown, std::vector<std::string>{"Screen settings file " + ini.string() +
                                              " larger than 1 MB: not read."});
    EXPECT_EQ(SWITCH.SCDUMP, 3);  // the rest of the start-up as usual
    std::signal(SIGXFSZ, SIG_DFL);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) std::signal(sig, SIG_DFL);
}

TEST_F(ShellTest, StartedInAnyFolderFindsTheFontsAndLayoutOfTheDataDirectory) {
    const SignalDispositions plain({SIGTERM, SIGHUP, SIGINT, SIGXFSZ});  // set by the start-up
    // The program started in a folder that is not the data directory (under
    // a home longer than the screen library's directory field) letters its
    // plots with the stroke font of the data directory and reads the layout
    // file there; without the fonts the start-up says so.  The start-up
    // also installs the handlers that delete work files at SIGTERM, SIGHUP
    // and SIGINT.
    namespace fs = std::filesystem;
    const fs::path home = dir / std::string(120, 'h') / "home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    const std::string install =
        "bash " + shq(std::string(ZORVA_SOURCE_DIR) + "/scripts/install-data.sh") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0);
    const fs::path data = home / "TAV" / "QOR";
    std::ofstream(data / "svga.scr", std::ios::app) << "BOX-URX = 0.75\n";
    fs::create_directories(dir / "elsewhere");
    fs::current_path(dir / "elsewhere");
    enter();  // banner
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    EXPECT_EQ(IGRTEXT.ICHSET, 1);  // a stroke font, not the screen's characters
    EXPECT_EQ(PLTFNT.FONTS(4).trimmed(), "complexg.chr");
    EXPECT_FLOAT_EQ(PLTLAY.BOX_URX, 0.75f);
    EXPECT_TRUE(startupNotices().empty());
    EXPECT_EQ(host().bells, 0);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction act {};
        ASSERT_EQ(::sigaction(sig, nullptr, &act), 0);
        EXPECT_NE(act.sa_handler, SIG_DFL) << sig;
        std::signal(sig, SIG_DFL);
    }
    std::signal(SIGXFSZ, SIG_DFL);
    // Without the fonts: the start-up says where it looked.
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().extension() == ".chr") fs::remove(e.path());
    ZStateReset();
    resetAll();
    static std::vector<std::string> shown;
    shown.clear();
    MSGTAP.errmsg = [](std::string_view t) { shown.emplace_back(t); };
    enter();
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    MSGTAP = MessageTap{};
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGXFSZ}) std::signal(sig, SIG_DFL);
    EXPECT_EQ(shown, std::vector<std::string>{"Stroke font complexg.chr not found in " +
                                              data.string() +
                                              "/: plots are lettered in the screen's own "
                                              "characters."});
    // Started again from another long home whose data directory has the
    // fonts: the stroke font of that directory, not of the first one.
    fs::remove_all(home);
    const fs::path home2 = dir / std::string(130, 'k') / "home";
    fs::create_directories(home2);
    ::setenv("HOME", home2.c_str(), 1);
    ASSERT_EQ(std::system(install.c_str()), 0);
    ZStateReset();
    resetAll();
    enter();
    EXPECT_TRUE(runDry([] { ZORVA4(); }));
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGXFSZ}) std::signal(sig, SIG_DFL);
    EXPECT_EQ(IGRTEXT.ICHSET, 1);
    EXPECT_TRUE(startupNotices().empty());
}

TEST(FileSizeLimit, AWritePastTheLimitFailsWithAStatusInsteadOfEndingTheProgram) {
    // A child process under a 4 KB file-size limit writes 64 KB: with the
    // signal ignored as the start-up does, the write fails with a status and
    // the process goes on; left at its default, the signal ends the process.
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("zorva_fsize_" + std::to_string(::getpid()) + ".txt");
    for (bool ignored : {true, false}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (ignored)
                ignoreFileSizeSignal();
            else
                std::signal(SIGXFSZ, SIG_DFL);  // as a process starts
            rlimit lim{};
            ::getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &lim);
            int st = ioOpen(20, file.string(), FileStatus::kReplace);
            for (int i = 0; i < 1000 && st == Io::kOk; ++i)
                st = writeFmt(20, "(A)", std::string(64, 'x'));
            const int cl = ioClose(20);
            ::_exit(st != Io::kOk || cl != Io::kOk ? 7 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (ignored) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 7);  // the failure was reported
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        }
        EXPECT_FALSE(fs::exists(file));  // the replaced file was never made
    }
}
