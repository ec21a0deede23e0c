#include "shellkit/intprn.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "runtime/boundedfile.h"
#include "runtime/workfile.h"
#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrchar.h"
#include "screenlib/graphics/zgrhardcopy.h"
#include "screenlib/graphics/zgrhpgl.h"
#include "screenlib/graphics/zgrpostscript.h"
#include "screenlib/graphics/zgrraster.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zplotfile.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstate.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"

// Installed by tests, like the function tables of the map.
void (*gHardcopyMessage)(std::string_view text) = nullptr;

HcdrvBlock HCDRV;

void resetHcdrv() { HCDRV = HcdrvBlock{}; }

namespace {

void message(std::string_view text) {
    if (gHardcopyMessage)
        gHardcopyMessage(text);
    else
        ERRMSG(text);
}

// Paper takes the heavier Roman set under number 1 and the light one under 3.
// Numbers 2 (the Greek set) and 4 (the heavy Roman lettering font) stay: they
// are different alphabets here, and exchanging them would letter the paper in
// Greek.
void swapFonts() {
    PltfntBlock& p = PLTFNT;
    std::swap(p.FONTS(1), p.FONTS(3));
    if (p.IFONT >= 1 && p.IFONT <= kMaxFonts) ZGrCharSet(p.FONTS(p.IFONT).trimmed());
}

std::string_view deviceOfKind(int kind) {
    const CfgpthBlock& c = CFGPTH;
    switch (kind) {
        case 1:
            return c.HPGL.view();
        case 2:
            return c.LASERJET.view();
        case 3:
            return c.POSTSCRIPT.view();
        case 4:
            return c.EPSON.view();
        default:
            return {};
    }
}

// PostScript in UNIX mode: the prolog "pshead" of the data directory put in
// front of the plot file.  The joined file is built in a work file and
// replaces the file the plot's name leads to only when complete.  The prolog
// is read only when it is a regular file within kPrologMaxBytes (a FIFO or a
// device there is never waited for or copied without end).
enum class Join { kOk, kProlog, kWrite };

std::string prologName() {
    const CfgpthBlock& c = CFGPTH;
    return std::string(c.DATADIR.view().substr(0, std::size_t(std::clamp(int(c.LDATA), 0, kSysPathLen)))) +
           "pshead";
}

Join joinHeader(const std::string& plot, std::string& prologProblem) {
    std::string head;
    prologProblem = readRegularFile(prologName(), kPrologMaxBytes, head);
    if (!prologProblem.empty()) return Join::kProlog;
    std::ifstream body(plot, std::ios::binary);
    if (!body) return Join::kWrite;
    WorkFile w;
    int err = 0;
    const int fd = workFileCreate(plot, w, err);
    if (fd < 0) return Join::kWrite;
    ::close(fd);
    bool ok;
    {
        std::ofstream out(w.path, std::ios::binary | std::ios::trunc);
        out << head;
        out << body.rdbuf();
        out.close();
        ok = bool(out);
    }
    if (!ok) {
        workFileDiscard(w);
        return Join::kWrite;
    }
    return workFileCommit(w) == 0 ? Join::kOk : Join::kWrite;
}

// The print command from the template: "%" stands for the plot file
// (quoted; a name beginning with "-" as "./-name", so that the command reads
// it as a file and not as an option); with no "%" the template is run as it
// is.
std::string printCommand(std::string_view templ, const std::string& plot) {
    std::string t(trimRight(templ));
    const std::string q = ZOsShellQuote(!plot.empty() && plot.front() == '-' ? "./" + plot : plot);
    const std::size_t pct = t.find('%');
    if (pct == std::string::npos) return t;
    return t.substr(0, pct) + q + t.substr(pct + 1);
}

}  // namespace

void GHCDRVShell(int OP) {
    switch (HCDRV.DRIVER) {
        case 2:
            ZGrPostScriptDriver(OP);
            break;
        case 4:
            ZGrRasterDriver(OP);
            break;
        case 3:
        case 5:
        case 6:
            break;
        default:
            ZGrHpglDriver(OP);
            break;
    }
}

int GHCDriverNumber() { return HCDRV.DRIVER; }

void installHardcopyDispatch() { ZGrSetHardcopyDispatch(GHCDRVShell); }

void GHCSEL(int ISEL, int IDRIVER) {
    if (ISEL != 1) return;
    HCDRV.DRIVER = IDRIVER;
    IGROPND.I2 = 0;  // initialise, not the driver probe
    GHCDRVShell(ISEL);
}

void TMPFIL(std::string_view NAME, FTextRef OUT, int& IERR) {
    OUT = NAME;
    IERR = 0;
}

void DELFIL(std::string_view /*NAME*/, int& IERR) { IERR = 0; }

void CHKPRN(std::string_view /*NAME*/, bool& OK) { OK = true; }

void INTPRN() {
    SwitchBlock& sw = SWITCH;
    CfgpthBlock& c = CFGPTH;
    swapFonts();
    sw.HCOPYON = true;
    int ierr = 0;
    TMPFIL(deviceOfKind(sw.SCDUMP), c.PLTFILE, ierr);
    if (ierr != 0) {
        message("Could not open temporary file for printing!");
        return;
    }
    switch (sw.SCDUMP) {
        case 1:
            ZGrHardcopyDriver(11);
            GHCSEL(1, 1);
            ZGrHardcopyOption(5, sw.ROTATEHPGL ? 1 : 0);
            ZGrHardcopyOption(14, 1);
            break;
        case 2:
            ZGrHardcopyDevice(11);
            GHCSEL(1, 4);
            ZGrHardcopyOption(5, 1);
            ZGrHardcopyOption(13, 1);
            ZGrHardcopyOption(14, 0);
            ZGrHardcopyOption(24, sw.LJCOMPRESS ? 2 : 0);
            break;
        case 3:
            GHCSEL(1, 2);
            ZGrHardcopyOption(5, 1);
            ZGrHardcopyOption(14, 0);
            break;
        case 4:
            ZGrHardcopyDevice(7);
            GHCSEL(1, 4);
            ZGrHardcopyOption(5, 1);
            ZGrHardcopyOption(13, 1);
            ZGrHardcopyOption(14, 0);
            break;
        default:
            break;
    }
    // Starting the raster driver sets its page-end option afresh: in UNIX
    // mode the page ends without a form feed or printer reset, as the
    // graphics start-up asked.
    if (sw.SYSTEM && (sw.SCDUMP == 2 || sw.SCDUMP == 4)) ZGrHardcopyOption(19, 2);
    ZGrHardcopy(c.PLTFILE.view());
    const std::string failed = ZPlotFileFailure();
    if (!failed.empty()) message(failed);
}

void CLSPRN() {
    SwitchBlock& sw = SWITCH;
    CfgpthBlock& c = CFGPTH;
    swapFonts();
    ZGrHardcopy("S");
    sw.HCOPYON = false;
    const std::string failed = ZPlotFileFailure();
    if (!failed.empty()) {
        message(failed);
        return;  // an incomplete plot is not printed
    }
    if (!sw.SYSTEM) return;
    const std::string plot = c.PLTFILE.trimmed();
    if (sw.SCDUMP == 3) {
        FText<kDevLen> second;
        int ierr = 0;
        TMPFIL(c.PLTFILE.view(), second, ierr);
        std::string problem;
        const Join j = ierr != 0 ? Join::kWrite : joinHeader(plot, problem);
        if (j == Join::kProlog) {
            message("Nothing printed: the PostScript prolog " + prologName() + " is " + problem + ".");
            return;
        }
        if (j != Join::kOk) {
            message("Could not open temp. file for printing!");
            return;
        }
        int derr = 0;
        DELFIL(plot, derr);
        c.PLTFILE = second.view();
    }
    gZError.last = 0;
    ZOsShellCommand(printCommand(c.UNIXGRAPHCMD.view(), c.PLTFILE.trimmed()));
    int derr = 0;
    DELFIL(c.PLTFILE.view(), derr);
    if (ZLibErrorQuery(1) == 13) {
        ZLibErrorQuery(3);
        message("Error printing!");
    }
}
