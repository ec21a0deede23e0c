#include "screenlib/graphics/zplotfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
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
    zgrTextSide.error(err);
}

std::string envValue(const char* name) {
    FText<255> v;
    ZOsVariable(name, v);
    return v.trimmed();
}

// Hands a finished printer-port file to the default printer and deletes it.
void spoolToPrinter(const std::string& file) {
    // ZOsRunProgram splits on blanks; a double-quoted word keeps them.  The
    // file was made by mkstemp in a directory free of double quotes.
    ZOsRunProgram("lp -o raw \"" + file + "\"");
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

void failUnit(int unit, int err, int system) {
    gZPlotIo.writeFailed[std::size_t(unit - 1)] = true;
    fail(err, system);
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
    gZPlotIo.writeFailed[idx] = false;
    std::string name(trimRight(buf));
    if (ZPlotFileIsPrinterPort(name)) {
        std::string dir = ZPlotTempDirectory();
        if (dir.find('"') != std::string::npos) dir = "/tmp/";
        std::string templ = dir + "zorvaplotXXXXXX";
        int fd = ::mkstemp(templ.data());
        if (fd < 0) {
            fail(1, errno);
            return;
        }
        ::close(fd);
        gZPlotIo.spoolFile[idx] = templ;
        name = templ;
    }
    int handle = -1, err = 0;
    ZSysFileOpen(name, 1, handle, err);
    if (handle < 0) {
        if (!gZPlotIo.spoolFile[idx].empty()) {
            std::error_code ec;
            std::filesystem::remove(gZPlotIo.spoolFile[idx], ec);
            gZPlotIo.spoolFile[idx].clear();
        }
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
