#include "screenlib/graphics/zplotfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "runtime/ftext.h"
#include "runtime/nowaitopen.h"
#include "runtime/ownfile.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zstr.h"

PlotFileState gZPlotIo;
PlotLineBuffer IPLTLINE;

namespace {

bool unitOk(int unit) { return unit >= 1 && unit <= kPlotUnits; }

void fail(int err, int system) {
    gZPlotIo.status = -1;
    gZError.system = system;
    gZError.detail = gZPlotIo.failure;  // names the file in the library's report
    ZLibErrorReport(err);
}

// Records the failure text for the program (the first one of a plot).
void describe(const std::string& text) {
    if (gZPlotIo.failure.empty()) gZPlotIo.failure = text;
}

std::string systemText(int system) { return system > 0 ? std::strerror(system) : "failed"; }

// Hands a finished printer-port file to the default printer; deletes it
// once printed, keeps it when the printer command is missing or fails.
void spoolToPrinter(const std::string& file) {
    const int last = gZError.last;
    gZError.last = 0;
    ZOsRunArgs({"lp", "-o", "raw", "--", file});
    if (gZError.last == 13) {
        const int code = gZError.system;
        gZPlotIo.status = -1;
        describe("Printing failed (lp: " +
                 std::string(code == ENOENT ? "not found" : "exit status " + std::to_string(code)) +
                 "); the page is kept in " + file);
        return;
    }
    gZError.last = last;
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// Opens NAME, a file this run has just made new and holds open as MADE, for
// writing: opened again by name without creating or emptying anything, and
// kept only when it is that very file (had anything replaced the name, with
// a link or otherwise, nothing of it is changed).  The handle, or -1 with the
// system error in ERR.
int openMade(const std::string& name, int made, int& err) {
    int handle = -1;
    ZSysFileOpen(name, 2, handle, err);
    struct stat a{}, b{};
    if (handle >= 0 &&
        (::fstat(handle, &a) != 0 || ::fstat(made, &b) != 0 || a.st_dev != b.st_dev ||
         a.st_ino != b.st_ino)) {
        ZSysFileClose(handle);
        handle = -1;
        err = EEXIST;
    }
    return handle;
}

void failUnit(int unit, int err, int system) {
    const std::size_t idx = std::size_t(unit - 1);
    if (!gZPlotIo.writeFailed[idx]) {
        const bool replacing = !gZPlotIo.work[idx].path.empty();
        const std::string& name =
            replacing ? gZPlotIo.work[idx].target : gZPlotIo.spoolFile[idx];
        describe("Error writing the plot file " + name + ": " + systemText(system) +
                 (replacing ? "; the old file is kept" : ""));
    }
    gZPlotIo.writeFailed[idx] = true;
    fail(err, system);
}

}  // namespace

std::string ZPlotTempDirectory() { return tempDirectory(); }

bool ZPlotFileMakeTemp(const std::string& name) {
    ZPlotFileDropTemp();
    int err = 0;
    const int fd = ownFileCreate(name, err, 0600);
    if (fd < 0) {
        gZPlotIo.failure.clear();
        describe("Could not make the temporary plot file " + name + ": " + systemText(err) +
                 (err == EEXIST ? " (not made by this run: left alone)" : ""));
        fail(1, err);
        return false;
    }
    gZPlotIo.madeName = name;
    gZPlotIo.madeFd = fd;
    return true;
}

void ZPlotFileDropTemp() {
    if (gZPlotIo.madeFd < 0) return;
    // Deleted only while the name still leads to the file made.
    if (ownFileSame(gZPlotIo.madeName, gZPlotIo.madeFd)) ::unlink(gZPlotIo.madeName.c_str());
    ::close(gZPlotIo.madeFd);
    gZPlotIo.madeFd = -1;
    gZPlotIo.madeName.clear();
}

bool ZPlotFileIsPrinterPort(std::string_view name) {
    std::string_view n = trimRight(name);
    std::string low;
    for (char c : n) low += char(std::tolower(static_cast<unsigned char>(c)));
    return low == "lpt1" || low == "lpt2" || low == "lpt3" || low == "prn";
}

void ZPlotFileOpen(int unit) {
    if (!unitOk(unit)) return;
    std::string_view buf = IPATHBF.buf.view();
    int first = 0, last = 0;
    ZStrWordBounds(buf, first, last);
    if (first <= 0 || last < first) {
        fail(1, ENOENT);
        return;
    }
    const std::size_t idx = std::size_t(unit - 1);
    gZPlotIo.spoolFile[idx].clear();
    gZPlotIo.work[idx] = WorkFile{};
    gZPlotIo.writeFailed[idx] = false;
    gZPlotIo.failure.clear();
    std::string name(trimRight(buf));
    int made = -1;  // a file of this run, made new: written as it is
    bool device = false;  // an existing name that is not a regular file
    if (!gZPlotIo.madeName.empty() && name == gZPlotIo.madeName) {
        made = gZPlotIo.madeFd;
        gZPlotIo.madeName.clear();
        gZPlotIo.madeFd = -1;
    } else if (ZPlotFileIsPrinterPort(name)) {
        const std::string dir = ZPlotTempDirectory();
        std::string templ;
        int err = 0;
        made = ownFileCreateUnique(dir, "zorvaplot", "", templ, err);
        if (made < 0) {
            describe("Could not make the temporary file " + templ + ": " + systemText(err));
            fail(1, err);
            return;
        }
        gZPlotIo.spoolFile[idx] = templ;
        name = templ;
    } else {
        // A file is replaced only when the new plot is complete.  A device
        // (an existing name that is not a regular file) is written directly.
        int err = 0;
        const int fd = workFileCreate(name, gZPlotIo.work[idx], err);
        if (fd >= 0) {
            ::close(fd);
            name = gZPlotIo.work[idx].path;
        } else if (gZPlotIo.work[idx].regular) {
            describe("Could not write the plot file " + name + ": " + systemText(err));
            gZPlotIo.handle[idx] = -1;
            fail(1, err);
            return;
        } else {
            device = true;
        }
    }
    int handle = -1, err = 0;
    if (made >= 0) {
        handle = openMade(name, made, err);
    } else if (device) {
        // Only a character device (a printer): a FIFO or a socket would hold
        // the program until another program reads it, and end it should that
        // program stop reading.
        ZSysFileOpen(name, 3, handle, err);
        if (handle < 0 && err == 0) {
            describe("Could not write the plot file " + name + ": " +
                     std::string(kNotRegularText) + " (a pipe or socket is not written)");
            gZPlotIo.handle[idx] = -1;
            fail(1, EINVAL);
            return;
        }
    } else {
        ZSysFileOpen(name, 1, handle, err);
    }
    if (made >= 0) {
        // A file of this run that could not be opened is deleted, while the
        // name still leads to it.
        if (handle < 0 && ownFileSame(name, made)) ::unlink(name.c_str());
        ::close(made);
    }
    if (handle < 0) {
        workFileDiscard(gZPlotIo.work[idx]);
        describe("Could not write the plot file " + std::string(trimRight(buf)) + ": " +
                 systemText(err));
        gZPlotIo.spoolFile[idx].clear();
        gZPlotIo.work[idx] = WorkFile{};
        gZPlotIo.handle[idx] = -1;
        fail(1, err);
        return;
    }
    gZPlotIo.handle[idx] = handle;
    gZPlotIo.status = 0;
}

void ZPlotFileWrite(int unit, std::string_view text) {
    if (!unitOk(unit) || text.empty()) return;
    int done = 0, err = 0;
    ZSysFileWriteChars(gZPlotIo.handle[std::size_t(unit - 1)], text, int(text.size()), done, err);
    if (done < int(text.size())) failUnit(unit, 2, err != 0 ? err : EIO);
}

void ZPlotFileWriteBytes(int unit, std::span<const unsigned char> bytes, bool newline) {
    if (!unitOk(unit)) return;
    std::string_view chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int done = 0, err = 0;
    const int handle = gZPlotIo.handle[std::size_t(unit - 1)];
    if (!chars.empty()) {
        ZSysFileWriteChars(handle, chars, int(chars.size()), done, err);
        if (done < int(chars.size())) {
            failUnit(unit, 2, err != 0 ? err : EIO);
            return;
        }
    }
    if (newline) {
        ZSysFileWriteChars(handle, "\r\n", 2, done, err);
        if (done < 2) failUnit(unit, 2, err != 0 ? err : EIO);
    }
}

void ZPlotFileWriteBytes(int unit, int n, bool newline) {
    if (n < 0) n = 0;
    if (n > kPlotLineBytes) n = kPlotLineBytes;
    ZPlotFileWriteBytes(unit, std::span<const unsigned char>(IPLTLINE.bytes.data(), std::size_t(n)),
                        newline);
}

void ZPlotFileClose(int unit) {
    if (!unitOk(unit)) return;
    const std::size_t idx = std::size_t(unit - 1);
    if (gZPlotIo.handle[idx] >= 0) {
        // A write the file system refuses only at the close counts as failed.
        if (const int err = ZSysFileClose(gZPlotIo.handle[idx]); err != 0) failUnit(unit, 2, err);
    }
    gZPlotIo.handle[idx] = -1;
    WorkFile& w = gZPlotIo.work[idx];
    if (!w.path.empty()) {
        if (gZPlotIo.writeFailed[idx]) {
            workFileDiscard(w);
        } else if (const int err = workFileCommit(w); err != 0) {
            describe("Could not replace the plot file " + w.target + ": " + systemText(err) +
                     "; the old file is kept");
            fail(2, err);
        }
    }
    w = WorkFile{};
    if (!gZPlotIo.spoolFile[idx].empty()) {
        std::string file = gZPlotIo.spoolFile[idx];
        gZPlotIo.spoolFile[idx].clear();
        if (gZPlotIo.writeFailed[idx]) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
        } else {
            spoolToPrinter(file);
        }
    }
}

std::string ZPlotFileFailure() {
    std::string f = std::move(gZPlotIo.failure);
    gZPlotIo.failure.clear();
    return f;
}
