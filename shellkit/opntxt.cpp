#include "shellkit/opntxt.h"

#include <unistd.h>

#include <cctype>
#include <system_error>

#include "runtime/livefiles.h"
#include "runtime/ownfile.h"
#include "runtime/recio.h"
#include "runtime/workfile.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zosdirlist.h"
#include "shellkit/message.h"
#include "shellkit/plotmsg.h"
#include "blocks/shellblk.h"

TxtrepBlock TXTREP;

void resetTxtrep() {
    // A page for the printer still open is this run's own, never printed: it goes.
    if (TXTREP.TARGET.printer && !TXTREP.TARGET.file.empty()) {
        ::unlink(TXTREP.TARGET.file.c_str());
        liveFileRemove(TXTREP.TARGET.file);
    }
    TXTREP = TxtrepBlock{};
}

namespace {

// The page for the printer: a new file zorva_report_<pid>_<n>.txt in the
// temporary directory, made with O_EXCL (FileStatus::kNew), so that it is
// never opened through a link or over a file that was there; a name that is
// taken (a page kept from another run, anything another user put there) is
// passed over for the next number.  The status of the last open tried.
int openPrinterPage(int u, std::string& name) {
    int st = Io::kOpenFail;
    for (int tries = 0; tries < 100; ++tries) {
        ++TXTREP.SERIAL;
        name = tempDirectory() + "zorva_report_" + std::to_string(::getpid()) + "_" +
               std::to_string(TXTREP.SERIAL) + ".txt";
        st = ioOpen(u, name, FileStatus::kNew);
        if (st == Io::kOk || !ownFileTaken(name)) break;  // made, or nothing can be made there
    }
    return st;
}

}  // namespace

bool isPrinterPort(std::string_view name) {
    std::string s(trimRight(name));
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s == "lpt1" || s == "lpt2" || s == "lpt3" || s == "prn";
}

std::string printCommand(std::string_view templ, std::string_view file) {
    std::string_view t = trimRight(templ);
    const std::size_t p = t.find('%');
    if (p == std::string_view::npos) return std::string(t);
    return std::string(t.substr(0, p)) + std::string(file) + std::string(t.substr(p + 1));
}

void OPNTXT(bool& OPENED, int& IERR) {
    const int u = IOUNIT.ITXT;
    OPENED = ioConnected(u);
    if (OPENED) {
        IERR = writeList(u, "\f");
        return;
    }
    const std::string_view dev = trimRight(CFGPTH.TEXT.view());
    if (isPrinterPort(dev)) {
        std::string page;
        IERR = openPrinterPage(u, page);
        TXTREP.TARGET = {IERR == Io::kOk ? page : std::string(), true};
        if (IERR == Io::kOk) liveFileAdd(page);  // deleted by a signal that ends the program
    } else {
        TXTREP.TARGET = {std::string(dev), false};
        IERR = ioOpen(u, dev, FileStatus::kReplace);
    }
}

void reportNotWritten() {
    const std::string_view dev = trimRight(CFGPTH.TEXT.view());
    ERRMSG("Error: report ~NOT~ written to " +
           (isPrinterPort(dev) ? "the printer: no new file could be made in " + tempDirectory()
                               : std::string(dev)));
}

void CLSTXT(bool KEEP) {
    if (KEEP) return;
    const int u = IOUNIT.ITXT;
    if (!ioConnected(u)) return;
    const int st = ioClose(u);
    const ReportTarget t = TXTREP.TARGET;
    TXTREP.TARGET = {};
    if (st != Io::kOk) {
        plotErrmsg("Error: report ~NOT~ written to " +
                   (t.printer ? std::string("the printer") : t.file));
        if (t.printer) {
            ::unlink(t.file.c_str());
            liveFileRemove(t.file);
        }
        return;
    }
    bool failed = false;
    (void)ZLibErrorQuery(1);  // a stale error is not this command's
    if (SWITCH.SYSTEM) {
        // The configured print command, through the shell, the file quoted
        // (and read as a name even when it begins with "-").
        const std::string cmd = printCommand(CFGPTH.UNIXTEXTCMD.view(),
                                             ZOsShellQuote(t.file.rfind('-', 0) == 0 ? "./" + t.file : t.file));
        ZOsShellCommand(cmd);
        failed = ZLibErrorQuery(1) == 13;
    } else if (t.printer) {
        ZOsRunArgs({"lp", "--", t.file});
        failed = ZLibErrorQuery(1) == 13;
    }
    if (failed && t.printer) {
        // The page stays where the user can print it again.
        plotErrmsg("Error printing text! The report is kept in " + t.file);
        liveFileRemove(t.file);  // the user's now: a signal leaves it
        return;
    }
    if (t.printer) {
        ::unlink(t.file.c_str());
        liveFileRemove(t.file);
    }
    if (failed) plotErrmsg("Error printing text!");
}
