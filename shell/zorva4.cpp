/*
 * Starts the program, runs the menu loop and closes the screen again. ZORVA4 fixes the order:
 * signals and hooks, default values, configuration, text screen, graphics, then parameter tables
 * and the loop. The steps communicate through global blocks such as CFGPTH, SPCLST and PARTAB, so
 * each relies on those before it. Problems met before the screen exists are queued as notices and
 * shown after the banner.
 */
#include "shell/zorva4.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Lib1Dir/ranmar.h"
#include "Lib1Dir/stopx.h"
#include "fitting/calopt.h"
#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physics/fftwrk.h"
#include "physics/physmsg.h"
#include "runtime/fftpack.h"
#include "runtime/livefiles.h"
#include "runtime/nowaitopen.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zmenu.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/zstate.h"
#include "shell/getcfg.h"
#include "shellkit/geti.h"
#include "shellkit/intprn.h"
#include "shell/getscr.h"
#include "shellkit/message.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "shellkit/shgraph.h"
#include "shellkit/sholst.h"
#include "shell/startnote.h"
#include "shell/topmnu.h"
#include "spectra/edtcal.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"

namespace {
// The two markers differ, so an unread parameter can be told from an unset working value.
constexpr real kUnsetValue = -9.718282e12f;  // parameter not yet read from a file
constexpr real kUnsetWork = -2.7182818e12f;  // working value not yet set
}  // namespace

// Trailing slashes are dropped before the fixed part is added: "/home/u/" gives "/home/u/TAV/",
// "/" gives "/TAV/", and an unset or empty HOME gives "./TAV/". The result ends in '/', so names
// can be appended directly.
std::string homeDirectory() {
    const char* h = std::getenv("HOME");
    std::string home = (h && *h) ? h : ".";
    while (!home.empty() && home.back() == '/') home.pop_back();
    return home + "/TAV/";
}

void setStartValues() {
    // The angle of the negative x axis is pi, to the full precision of real.
    PHYCON.PI = std::atan2(0.0f, -1.0f);
    PHYCON.BOHRM = 0.0466872f;
    PHYCON.BOLTZ = 0.695028f;
    PHYCON.WIDDEF = 0.19f;
    PHYCON.DEGRAD = PHYCON.PI / 180.0f;
    PHYCON.FESEP16 = 10.66f;
    PHYCON.FESEP25 = 6.17f;
    PHYCON.FESEP34 = 1.68f;

    CFGPTH.PATHSEP = "/";
    PROGID.PROGID = "ZORVA";
    PROGID.DEMOPATH = "";

    static const char* const rlab[10] = {"Field [kG]",
                                         "Temperature [K]",
                                         "Baseline",
                                         "Area",
                                         "Folding Point",
                                         "V=0 Channel",
                                         "Step [mm/s/chan]",
                                         "Noise [norm.]",
                                         "Aquisition Time [s]",
                                         ""};
    static const char* const ilab[10] = {"Channels",
                                         "Record",
                                         "Pol.(0=Par,-1=Trans)",
                                         "Relax.(0=F,1=S, 2=M)",
                                         "File Version (1)",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "Data type"};
    // A label's position is the index of its header value. The scale conversions, for example,
    // read RHDR(6) and RHDR(7) as the V=0 channel and the step, so reordering the labels would
    // misname values.
    for (int i = 1; i <= 10; ++i) {
        HDRLAB.RLABEL(i) = rlab[i - 1];
        HDRLAB.ILABEL(i) = ilab[i - 1];
    }

    CFGPTH.TEMP0 = 10.0f;
    const std::string home = homeDirectory();
    const std::string data = home + "QOR/";
    const char* h = std::getenv("HOME");
    if (!h || !*h) startupNotice("HOME is not set: the home directory is " + home);
    // The longest name built from the data directory must fit the fields.
    if (static_cast<int>(data.size() + std::string_view("PSINIT.QOR").size()) > kSysPathLen)
        startupNotice("Home directory name too long: " + home.substr(0, 40) + "...");
    CFGPTH.HOMEDIR = home;
    // The lengths leave out trailing blanks. Later code cuts the names out with sub(1, LHOME) or
    // sub(1, LDATA), so a change of either directory must renew its length.
    CFGPTH.LHOME = CFGPTH.HOMEDIR.lenTrim();
    CFGPTH.DATADIR = data;
    CFGPTH.LDATA = CFGPTH.DATADIR.lenTrim();
    // These are defaults: ZORVA4 calls GETCFG after this routine, so the configuration is read on
    // top of them.
    CFGPTH.POSTSCRIPT = "lpt1";
    CFGPTH.LASERJET = "lpt1";
    CFGPTH.PSINIT = data + "PSINIT.QOR";
    CFGPTH.PSOUT = data + "PSOUT.PS";
    CFGPTH.MONTE = "monte.out";
    CFGPTH.HPGL = "lpt1";
    CFGPTH.PARMASK = "*.pi";
    CFGPTH.SPECMASK = "*.b";
    CFGPTH.SHELL = "cmd.exe";
    CFGPTH.SCREENFILE = "svga.scr";
    CFGPTH.TEXT = "lpt1";
    CFGPTH.EPSON = "lpt1";
    CFGPTH.UNIXGRAPHCMD = "LPR";
    CFGPTH.UNIXTEXTCMD = "LPR";

    IOUNIT.IOUT = 0;
    IOUNIT.IIN = 0;
    IOUNIT.IUNIT = 3;
    IOUNIT.ITXT = 12;
}

namespace {
template <int R, int C>
void unsetTable(ParTable<R, C>& t) {
    for (int j = 1; j <= C; ++j) {
        for (int i = 1; i <= R; ++i) {
            t.VAL(i, j) = kUnsetValue;
            t.LOW(i, j) = 0.0f;
            t.UPP(i, j) = 0.0f;
            t.KON(i, j) = 0;
        }
    }
}
template <int R, int C>
void fillWork(Arr2<real, R, C>& a) {
    for (int j = 1; j <= C; ++j) {
        for (int i = 1; i <= R; ++i) a(i, j) = kUnsetWork;
    }
}
}  // namespace

void INTCOM() {
    unsetTable(PARTAB.GLOPAR);
    unsetTable(PARTAB.LOCPAR);
    unsetTable(PARTAB.GARPAR);
    unsetTable(PARTAB.AFRPAR);
    unsetTable(PARTAB.BASPAR);
    // unsetTable does not touch SCALE, so these scales are cleared separately.
    for (int s = 1; s <= kMaxSites; ++s) PARTAB.AFRPAR.SCALE(1, s) = 0.0f;
    fillWork(PARWRK.PGLO);
    fillWork(PARWRK.PLOC);
    fillWork(PARWRK.PFRAC);
    fillWork(PARWRK.PGAREA);
    fillWork(PARWRK.PBASE);
    PARTAB.NGLOB = 0;
    FITTAB.NTAB = 0;
    PARTAB.GLOINT(1, 1) = 2;
    PARTAB.GLOINT(2, 1) = 0;
    PARTAB.GLOINT(3, 1) = 0;
    PARTAB.LOCINT(1, 1) = 3;
    PARTAB.LOCINT(2, 1) = 0;
    PARTAB.LOCINT(3, 1) = 0;
    PARTAB.BLINT(1, 1) = 2;
    PARTAB.BLINT(2, 1) = 0;
    PARTAB.GAINT(1, 1) = 0;
    PARTAB.GAINT(2, 1) = 0;
    // Starts near the top of the float range, so that an ordinary chi-squared value is smaller.
    PARWRK.RCHMIN = 1.0e38f;
    PLTLAY.ZOOMXMIN = 0.0f;
    PLTLAY.ZOOMXMAX = 1.0f;
    PLTLAY.ZOOMYMIN = 0.0f;
    PLTLAY.ZOOMYMAX = 1.0f;
}

void setFontDirectory() {
    // A directory already set by the library's configuration wins. The LDATA test also guarantees
    // that d is not empty when back() is called below.
    if (!gZConfig.chardir.isBlank() || CFGPTH.LDATA <= 0) return;
    std::string d(CFGPTH.DATADIR.sub(1, CFGPTH.LDATA));
    if (d.back() != '/') d += '/';
    if (static_cast<int>(d.size()) > gZConfig.chardir.len()) {
        // Too long for the library's field: the directory is held open
        // and named through the process's descriptor of it.
        // Kept until the font directory changes (the start-up sets it once
        // a run): the descriptor the library's field names and its directory.
        static int fd = -1;
        static std::string held;
        // A descriptor for the same directory is reused; one for another directory is closed
        // first, so at most one stays open here.
        if (fd >= 0 && held != d) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            // O_PATH gives a reference for building names without asking for read permission on
            // the directory, and O_CLOEXEC keeps it out of programs started by exec.
            fd = ::open(d.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            held = fd < 0 ? std::string() : d;
        }
        // On failure the library's field stays blank.
        if (fd < 0) return;
        // Descriptor 5, for example, gives "/proc/self/fd/5/", 16 characters however long the real
        // name is. The name works only while the descriptor is open.
        d = "/proc/self/fd/" + std::to_string(fd) + "/";
    }
    gZConfig.chardir = d;
}

void INTTXT() {
    // Must precede setFontDirectory, which looks at whether the library's configuration has filled
    // chardir.
    ZLibInit(std::string(CFGPTH.HOMEDIR.sub(1, CFGPTH.LHOME)) + "zscreen.ini");
    if (!ZLibConfigNotice().empty()) startupNotice(ZLibConfigNotice());
    setFontDirectory();
    ZWinMode("On");
    ZTextHighlightColours("White", "Cyan");
    ZScreenTextMode(2);
    ZTextAttributes(" ");
    ZScreenModeSet("T", 80, 30, 16);
    for (int i = 1; i <= kMaxSpec; ++i) {
        SPCLST.PICK(i) = false;
        SPCLST.INTAB(i) = false;
    }
    // The size is asked from the library after the mode is set, not assumed to be the requested 80
    // by 30. The list geometry is set once these fields are filled.
    TXTSCR.ROWS = ZScreenQuery(3);
    TXTSCR.COLUMNS = ZScreenQuery(2);
    TXTSCR.LSTTOP = 4;
    setListGeometry();
    TXTSCR.ISTYLE = -1;
    TXTSCR.ISAVST = -1;
}

void BANNER() {
    ENDGR();
    ZScreenClear();
    NORMAL();
    ZTextWriteAt(30, 1, "Program ZORVA4 ver.F");
    ZTextWriteAt(35, 2, "Feb 25, 2013 ");
    FText<80> prompt = "Press ENTER to continue...";
    int key = 0;
    // Serves only as a wait: the text and the key it returns are not used.
    GETS(1, 25, prompt, 80, key, false);
}

void ENDTXT() { ZLibEnd("C"); }

void installLibraryHooks() {
    optSetInterruptHook(fitInterruptRequested);
    installHardcopyDispatch();
}

void installShellHooks() {
    physSetMessageHandler([](const char* text) { ERRMSG(text); });
    installLibraryHooks();
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int ZORVA4() {
    ignoreFileSizeSignal();
    ignoreBrokenPipes();
    liveFilesOnEndSignals();
    installShellHooks();
    // Must come before setStartValues, which can already add notices about HOME; clearing later
    // would lose them.
    clearStartupNotices();
    setStartValues();
    INTTOG();
    checkStartDirectories();
    GETCFG();
    CLRTAB();
    // Prepares the FFT work array for length 2048, and NFFT records that length. The two must
    // change together, and WSAVE must hold at least 2 * 2048 + 15 = 4111 values.
    RFFTI(2048, FFTWRK.WSAVE.data());
    FFTWRK.NFFT = 2048;
    GETSCR();
    SPCLST.NSPEC = 0;
    // With no current entry, runItem refuses the Utilities items that need one.
    SPCLST.ICUR = 0;
    INTMSK();
    INTTXT();
    INTGRA();
    BANNER();
    // BANNER begins with ENDGR, so graphics are set up a second time before the font test below
    // reads ICHSET.
    INTGRA();
    if (IGRTEXT.ICHSET == 0 && !PLTFNT.FONTS(4).isBlank())
        startupNotice("Stroke font " + PLTFNT.FONTS(4).trimmed() + " not found in " +
                      std::string(CFGPTH.DATADIR.sub(1, CFGPTH.LDATA)) +
                      ": plots are lettered in the screen's own characters.");
    showStartupNotices();
    // Seeds the RANMAR generator, which must happen before its first number is drawn.
    RMARIN();
    // The tables get their unset markers before the menu can start a command that uses them.
    INTCOM();
    // Returns only after Exit is confirmed; graphics are then ended before the screen library.
    TOPMNU();
    ENDGR();
    ENDTXT();
    return 0;
}
