#include "screenlib/graphics/zgrhardcopy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "runtime/ownfile.h"
#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zplotfile.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstate.h"

GrPrinterModel IPRNMODEL;
GrHardcopyTexts IHCTEXT;

namespace {

// Printer and plotter models by number.
constexpr const char* kModels[38] = {
    "   1MA0 ", "IM 1MI0 ", "IF 1MI0 ", "IF 1MI0 ", "EF 1MA0 ", "EF11MA0 ", "EM 1MA0 ", "EM11MA0 ",
    "SS 1MS0 ", "HL 1MA0 ", "HLL1MA0 ", "IM11MI0 ", "HP 3RI1 ", "HD 1MI2 ", "IM 1MI0 ", "IM11MI0 ",
    "EQ 1MI0 ", "EQ11MI0 ", "IX 1MI0 ", "IX11MI0 ", "HDL3RI2 ", "HDL1MI2 ", "EF 3CI0 ", "EF13CI0 ",
    "EQ 3CI0 ", "EQ13CI0 ", "D  1MD0 ", "HLL1MI22", "H4L1MI22", "H3 3RI1 ", "HDL3CI2 ", "HDL3CI22",
    "H5L1MI2 ", "H5L3CI2 ", "HLL3CI22", "E2 1MI1 ", "E2 3CI1 ", "H4L3CI22"};

// Resolution classes 1..12: resolutions (best first) and their count.
struct ResClass {
    int res[4];
    int count;
};
constexpr ResClass kResClasses[12] = {
    {{240, 120, 60, 0}, 3},   {{240, 120, 90, 80}, 4},   {{160, 80, 0, 0}, 2},
    {{360, 180, 120, 60}, 4}, {{360, 180, 120, 90}, 4},  {{720, 360, 180, 0}, 3},
    {{300, 150, 100, 75}, 4}, {{300, 150, 100, 75}, 4},  {{180, 90, 0, 0}, 2},
    {{300, 150, 100, 75}, 4}, {{600, 300, 200, 150}, 4}, {{300, 150, 75, 0}, 3}};

int position(const char* set, char c) {
    if (c == ' ') return 0;
    for (int i = 0; set[i]; ++i)
        if (set[i] == c) return i + 1;
    return 0;
}

int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

int4 g_scratch = 0;  // scratch of one call: the slot a dummy option refers to

bool isStop(std::string_view action) {
    return action.size() == 1 && (action[0] == 'S' || action[0] == 's');
}

// Runs the pending spool command on the temporary plot file, then deletes
// that file when this run made it.  A command that fails keeps the file and
// says where it is (error 13 as well, from the command runner).
void spool() {
    std::string cmd(IHCTEXT.spool.view());
    IHCTEXT.spool = "";
    std::string temp = IHCTEXT.tempName.trimmed();
    // The file name goes where " @ " asked for spooling, not at an "@"
    // that is part of a queue or host name.
    std::size_t at = cmd.find(" @ ");
    if (at != std::string::npos) {
        ++at;
        std::string line = cmd.substr(0, at) + ZOsShellQuote(temp) + cmd.substr(at + 1);
        const int last = gZError.last;
        gZError.last = 0;
        ZOsShellCommand(line);
        if (gZError.last == 13) {
            const int code = gZError.system;
            std::string name = cmd.substr(0, at - 1);
            const std::size_t b = name.find_first_not_of(' ');
            name = b == std::string::npos ? std::string() : name.substr(b);
            if (const std::size_t e = name.find(' '); e != std::string::npos) name.resize(e);
            gZPlotIo.status = -1;
            if (gZPlotIo.failure.empty())
                gZPlotIo.failure = "Printing failed (" + name + ": exit status " +
                                   std::to_string(code) + "); the page is kept in " + temp;
            // Kept for the user: never deleted, and the next spooled page
            // gets a name of its own.
            ZGrHardcopyTempName();
            return;
        }
        gZError.last = last;
    }
    if (IHCTEXT.tempMade) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        IHCTEXT.tempMade = false;
    }
}

void hookTempName() { ZGrHardcopyTempName(); }
void hookSelect() { ZGrHardcopySelect(gZConfig.printer, gZConfig.plotter, gZConfig.hpgl2); }
void hookStop() { ZGrHardcopy("S"); }

// The hooks are in place whenever this file is part of the program.
[[maybe_unused]] const bool g_hooks_installed = (ZGrHardcopyHooksInstall(), true);

}  // namespace

int4& ZGrHcOpt(int n) {
    if (n >= 1 && n <= 27) return IGRSTAT.HCOPT(n);
    if (n >= 101 && n <= 107) return IGRSTAT.HCOPTX(n);
    g_scratch = 0;
    return g_scratch;
}

void ZGrHardcopySync() {
    const int4 w = IGRSTAT.HCOPT(1), h = IGRSTAT.HCOPT(2);
    IDEVSEL.hcPaperAspect = (w > 0 && h > 0) ? real(w) / real(h) : 1.0f;
    IDEVSEL.hcFontOption = IGRSTAT.HCOPT(14);
}

void ZGrHardcopyDefaults() {
    ZGrHcOpt(6) = gZConfig.reverse != 0 ? 0 : 2;
    ZGrHcOpt(7) = 1;
    ZGrHcOpt(8) = 1;
    ZGrHcOpt(9) = 5;
    for (int n : {10, 11, 14, 17, 25}) ZGrHcOpt(n) = 0;
    ZGrHcOpt(101) = 80;
    ZGrHcOpt(102) = 60;
    ZGrHcOpt(103) = 1;
    ZGrHcOpt(104) = 999999;
    ZGrHcOpt(105) = 1;
    ZGrHcOpt(106) = 0;
    ZGrHcOpt(107) = 0;
    ZGrHardcopySync();
}

void ZGrHardcopyOption(int n, int v) {
    GrState& s = IGRSTAT;
    switch (n) {
        case 5:
            if (v < 0 || v > 3) return;
            s.HCOPT(5) = v & 1;
            if (v >= 2) {
                const bool swap = v == 2 ? s.HCOPT(1) > s.HCOPT(2) : s.HCOPT(1) < s.HCOPT(2);
                if (swap) std::swap(s.HCOPT(1), s.HCOPT(2));
            }
            break;
        case 6:
        case 10:
        case 11:
            if (v < 0 || v > 2) return;
            s.HCOPT(n) = v;
            break;
        case 8:
            s.HCOPT(8) = std::max(v, 1);
            break;
        case 9:
            s.HCOPT(9) = std::max(v, 1);
            ZGrHardcopyDriverCall(GrOpLineWidth);
            break;
        case 12:
            s.HCOPT(12) = std::max(v, 100);
            break;
        case 13:
            if (v < 1 || v > IPRNMODEL.resCount) return;
            s.HCOPT(13) = v;
            IRASTER.resNumber = v;
            break;
        case 14:
            if (v < 0 || v > 8) return;
            s.HCOPT(14) = v;
            ZGrHardcopySync();
            ZGrHardcopyDriverCall(GrOpFont);
            break;
        case 16:
            if (v < 10 || v > 255) return;
            s.HCOPT(16) = v;
            break;
        case 21:
            if (v < 1 || v > 127) return;
            s.HCOPT(21) = v;
            break;
        case 23: {
            bool ok = false;
            if (s.HCKIND == 6) ok = v == 1 || v == 4 || v == 8 || v == 24;
            if (s.HCKIND == 8) ok = v == 3 || v == 4 || v == 8;
            if (!ok) return;
            s.HCOPT(23) = v;
            break;
        }
        case 24:
            if (v < 0 || v > IPRNMODEL.compression) return;
            s.HCOPT(24) = v;
            break;
        case 105:
            if (v < 1 || v > 4) return;
            s.HCOPTX(105) = v;
            break;
        default:
            if (n >= 1 && n <= 27)
                s.HCOPT(n) = v;
            else if (n >= 101 && n <= 107)
                s.HCOPTX(n) = v;
            break;
    }
    ZGrHardcopySync();
}

void ZGrHardcopyDriver(int n) {
    GrDevices& d = IDEVSEL;
    if (n >= 1 && n <= 10) {
        d.HCDRIVER = n;
        d.driverChosen = true;
    } else if (n >= 11 && n <= 15) {
        d.HCDRIVER = 1;
        d.formatChosen = true;
        d.HCFORMAT = n - 10;
    } else {
        d.HCDRIVER = 1;
    }
}

void ZGrHardcopyFormat(int n) {
    GrDevices& d = IDEVSEL;
    if (n >= 1 && n <= 5) {
        d.HCFORMAT = n;
        d.formatChosen = true;
        return;
    }
    switch (d.HCMODEL) {
        case 32:
        case 35:
            d.HCFORMAT = 2;
            break;
        case 29:
            d.HCFORMAT = 3;
            break;
        case 38:
            d.HCFORMAT = 5;
            break;
        default:
            d.HCFORMAT = 1;
            break;
    }
}

void ZGrHardcopyDevice(int n) {
    GrDevices& d = IDEVSEL;
    if (n < 1 || n > 38 || n == 27) {
        d.HCMODEL = 1;
    } else {
        d.HCMODEL = n;
        d.modelChosen = true;
    }
    const char* code = kModels[d.HCMODEL - 1];
    GrPrinterModel& m = IPRNMODEL;
    m.family = position("EISDH", code[0]);
    m.resClass = position("MFSXQ2LDP345", code[1]);
    m.heads = position("1L", code[2]);
    m.planes = digit(code[3]);
    m.coding = position("RC", code[4]);
    m.kind = position("AISD", code[5]) + 1;
    m.compression = digit(code[6]);
    m.compressionSetting = std::min(m.compression, 2);
    if (code[7] == '2' && !d.formatChosen) ZGrHardcopyFormat(0);
    // Resolutions by class.
    m.resCount = 4;
    m.rasterA = 23;
    m.rasterB = m.resClass <= 5 ? 8 : 1;
    for (int i = 1; i <= 4; ++i) m.res(i) = 0;
    if (m.resClass >= 1 && m.resClass <= 12) {
        const ResClass& c = kResClasses[m.resClass - 1];
        for (int i = 1; i <= 4; ++i) m.res(i) = c.res[i - 1];
        m.resCount = c.count;
        switch (m.resClass) {
            case 3:
                m.rasterA = 22;
                break;
            case 4:
                m.rasterA = 29;
                m.rasterB = 24;
                break;
            case 5:
                m.rasterA = 24;
                m.rasterB = 24;
                break;
            case 11:
                m.resClass = 7;
                break;
            case 12:
                m.resClass = 8;
                break;
            default:
                break;
        }
    } else {
        m.resCount = 0;
    }
    m.rasterC = gZConfig.reverse != 0 ? 0 : 2;
    m.rasterD = gZConfig.reverse != 0 ? 1 : 3;
    m.rasterE = 3;
    m.rasterF = 0;
    m.rasterG = 0;
    m.flag = 1;
}

void ZGrHardcopySelect(int printer, int plotter, int hpgl2) {
    IDEVSEL.HCFORMAT = 0;
    ZGrHardcopyDevice(printer);
    ZGrHardcopyDriver(plotter);
    if (hpgl2 != 0 || IDEVSEL.HCFORMAT == 0) ZGrHardcopyFormat(hpgl2);
}

void ZGrHardcopyTempName() {
    std::string dir = ZPlotTempDirectory();
    // Room for the longest name the text holds; a longer directory is not cut.
    if (int(dir.size()) + 28 > IHCTEXT.tempName.len()) dir = "/tmp/";
    // A name is free when nothing has it: a link counts, dangling or not.
    // The file itself is made new (O_EXCL) when a hard copy is spooled.
    std::string name;
    bool found = false;
    for (int nn = 0; nn <= 99 && !found; ++nn) {
        char two[3] = {char('0' + nn / 10), char('0' + nn % 10), 0};
        name = dir + "qvx$$" + two + ".plt";
        found = !ownFileTaken(name);
    }
    // All hundred names taken (pages kept from failed spools, files of
    // others): names of this process, numbered on, each used once.
    const std::string own = dir + "qvx$$" + std::to_string(long(::getpid()));
    for (int k = 0; k <= 9999 && !found; ++k) {
        name = own + (k == 0 ? std::string() : "_" + std::to_string(k)) + ".plt";
        found = !ownFileTaken(name);
    }
    IHCTEXT.tempName = name;
    IHCTEXT.tempMade = false;
}

void ZGrHardcopyHooksInstall() {
    gZLibGraphicsHooks.temp_name = hookTempName;
    gZLibGraphicsHooks.hardcopy_select = hookSelect;
    gZLibGraphicsHooks.hardcopy_stop = hookStop;
    ZGrSetHardcopyStop(hookStop);
}

void ZGrHardcopy(std::string_view action) { ZGrHardcopyCore(action); }

void ZGrHardcopyCore(std::string_view action) {
    GrDevices& d = IDEVSEL;
    GrOperands& o = IGROPND;
    // Finish the plot in progress.
    if (IGRSTAT.HCPAGE) {
        o.I1 = 32;
        o.I2 = 1;
        ZGrHardcopyDriverCall(GrOpPage);
    }
    ZGrHardcopyDriverCall(GrOpEnd);
    d.IHCON = 0;
    if (isStop(action)) {
        if (!IHCTEXT.spool.isBlank()) spool();
        return;
    }
    // Start: is a driver selected?
    o.I2 = -999;
    GHCDRV(GrOpInit);
    if (o.I2 == -999) return;
    d.IHCDRV = o.I2;
    // The output name; a name too long for the work buffer is refused, never cut.
    std::string_view name = action;
    if (lenTrim(name) == 0) name = gZConfig.plname.view();
    if (lenTrim(name) > IPATHBF.buf.len()) {
        gZError.system = ENAMETOOLONG;
        ZLibErrorReport(1);
        return;
    }
    IPATHBF.buf = trimRight(name);
    bool to_temp = false;
    if (IGRSTAT.HCSPOOL && IPATHBF.buf.view().find(" @ ") != std::string_view::npos) {
        // The spool file is made new here (never through a link, never over
        // anything that has the name); a name taken since it was chosen is
        // left alone, the failure names it, and the next spool gets another.
        if (!ZPlotFileMakeTemp(IHCTEXT.tempName.trimmed())) {
            ZGrHardcopyTempName();
            return;
        }
        IHCTEXT.spool = IPATHBF.buf.view();
        IPATHBF.buf = IHCTEXT.tempName.view();
        to_temp = true;
    }
    d.IHCON = 1;
    o.I1 = 1;
    ZGrHardcopyDriverCall(GrOpBegin);
    if (to_temp) {
        if (d.IHCON > 0) {
            IHCTEXT.tempMade = true;
        } else {
            IHCTEXT.spool = "";  // nothing was written: nothing to print
            ZPlotFileDropTemp();
        }
    }
    if (d.ISCRON == 0 && d.IHCON > 0) {
        if (d.hcColours > 0) IPALETTE.colours = d.hcColours;
        const int4 w = IGRSTAT.HCOPT(1), h = IGRSTAT.HCOPT(2);
        if (w > 0 && h > 0) IGRSTAT.ASPECT = real(w) / real(h);
    }
    for (int op : {GrOpLineWidth, GrOpLineStyle, GrOpClip, GrOpCharSize, GrOpFont, GrOpColour})
        ZGrHardcopyDriverCall(op);
}
