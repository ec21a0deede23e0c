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
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/graphics/zgrtextside.h"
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
    zgrTextSide.error(err);
}

// Records the failure text for the program (the first one of a plot).
void describe(const std::string& text) {
    if (gZPlotIo.failure.empty()) gZPlotIo.failure = text;
}

std::string systemText(int system) { return system > 0 ? std::strerror(system) : "failed"; }

// The environment's value, whole (no field to cut it).
std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(trimRight(v)) : std::string();
}

// Hands a finished printer-port file to the default printer; deletes it
// once printed, keeps it when the printer command is missing or fails.
void spoolToPrinter(const std::string& file) {
    // ZOsRunProgram splits on blanks; a double-quoted word keeps them.  The
    // file was made by mkstemp in a directory free of double quotes.
    const int last = gZError.last;
    gZError.last = 0;
    ZOsRunProgram("lp -o raw \"" + file + "\"");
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

void failUnit(int unit, int err, int system) {
    const std::size_t idx = std::size_t(unit - 1);
    if (!gZPlotIo.writeFailed[idx]) {
        const std::string& name =
            gZPlotIo.target[idx].empty() ? gZPlotIo.spoolFile[idx] : gZPlotIo.target[idx];
        describe("Error writing the plot file " + name + ": " + systemText(system) +
                 (gZPlotIo.target[idx].empty() ? std::string() : "; the old file is kept"));
    }
    gZPlotIo.writeFailed[idx] = true;
    fail(err, system);
}

// A temporary file beside NAME with the permissions NAME has (or would get);
// empty when none can be made (ERR holds the system error).
std::string makeWorkFile(const std::string& name, int& err) {
    const std::size_t slash = name.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string templ = dir + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) {
        err = errno;
        return {};
    }
    struct stat st {};
    mode_t mode;
    if (::stat(name.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    return templ;
}

}  // namespace

std::string ZPlotTempDirectory() {
    std::string d = envValue("TEMP");
    if (d.empty()) d = envValue("TMP");
    if (d.empty()) d = "/tmp";
    if (d.back() != '/') d += '/';
    return d;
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
    gZPlotIo.target[idx].clear();
    gZPlotIo.work[idx].clear();
    gZPlotIo.writeFailed[idx] = false;
    gZPlotIo.failure.clear();
    std::string name(trimRight(buf));
    if (ZPlotFileIsPrinterPort(name)) {
        std::string dir = ZPlotTempDirectory();
        if (dir.find('"') != std::string::npos) dir = "/tmp/";
        std::string templ = dir + "zorvaplotXXXXXX";
        int fd = ::mkstemp(templ.data());
        if (fd < 0) {
            describe("Could not make a temporary file in " + dir + ": " + systemText(errno));
            fail(1, errno);
            return;
        }
        ::close(fd);
        gZPlotIo.spoolFile[idx] = templ;
        name = templ;
    } else {
        // A file is replaced only when the new plot is complete.  A device
        // (an existing name that is not a regular file) is written directly.
        std::error_code ec;
        std::filesystem::path target(name);
        if (std::filesystem::is_symlink(target, ec)) target = std::filesystem::canonical(target, ec);
        if (ec) target = name;
        const auto type = std::filesystem::status(target, ec).type();
        if (type == std::filesystem::file_type::not_found ||
            type == std::filesystem::file_type::regular) {
            int err = 0;
            const std::string work = makeWorkFile(target.string(), err);
            if (work.empty()) {
                describe("Could not write the plot file " + name + ": " + systemText(err));
                gZPlotIo.handle[idx] = -1;
                fail(1, err);
                return;
            }
            gZPlotIo.target[idx] = target.string();
            gZPlotIo.work[idx] = work;
            name = work;
        }
    }
    int handle = -1, err = 0;
    ZSysFileOpen(name, 1, handle, err);
    if (handle < 0) {
        std::error_code ec;
        if (!gZPlotIo.spoolFile[idx].empty()) std::filesystem::remove(gZPlotIo.spoolFile[idx], ec);
        if (!gZPlotIo.work[idx].empty()) std::filesystem::remove(gZPlotIo.work[idx], ec);
        describe("Could not write the plot file " + std::string(trimRight(buf)) + ": " +
                 systemText(err));
        gZPlotIo.spoolFile[idx].clear();
        gZPlotIo.target[idx].clear();
        gZPlotIo.work[idx].clear();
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
    if (gZPlotIo.handle[idx] >= 0) ZSysFileClose(gZPlotIo.handle[idx]);
    gZPlotIo.handle[idx] = -1;
    if (!gZPlotIo.work[idx].empty()) {
        const std::string work = gZPlotIo.work[idx], target = gZPlotIo.target[idx];
        gZPlotIo.work[idx].clear();
        gZPlotIo.target[idx].clear();
        std::error_code ec;
        if (gZPlotIo.writeFailed[idx]) {
            std::filesystem::remove(work, ec);
        } else {
            std::filesystem::rename(work, target, ec);
            if (ec) {
                std::error_code ec2;
                std::filesystem::remove(work, ec2);
                describe("Could not replace the plot file " + target + ": " + ec.message() +
                         "; the old file is kept");
                fail(2, ec.value());
            }
        }
    }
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
