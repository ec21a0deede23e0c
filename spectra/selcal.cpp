#include "spectra/selcal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "runtime/boundedfile.h"
#include "runtime/recio.h"
#include "runtime/status.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zmenu.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztext.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/fipath.h"

namespace {
const Fmt& headerFmt() {
    static const Fmt f("(3I2.2,1X,A12,1X,A2,1X,F6.2,1X,F7.5,1X,F6.2)");
    return f;
}
const Fmt& linesFmt() {
    static const Fmt f("(5X,6(F8.3,1X))");
    return f;
}
// A value fits an F field of width w with d decimals when its rounded text
// needs no more than w characters (a finite value only).
bool fitsF(real v, int w, int d) {
    if (!std::isfinite(v)) return false;
    std::string s;
    const std::string fmt = "(F" + std::to_string(w) + "." + std::to_string(d) + ")";
    if (writeFmt(s, fmt, v) != Io::kOk) return false;
    return s.find('*') == std::string::npos;
}

// Size of a file, 0 for one that does not exist; exists tells which.
std::uintmax_t fileSize(const std::string& path, bool& exists) {
    std::error_code ec;
    exists = std::filesystem::exists(path, ec);
    const std::uintmax_t n = exists ? std::filesystem::file_size(path, ec) : 0;
    return ec ? 0 : n;
}

// The calibration files are read or appended only when they are regular
// files (a FIFO would stop the program on its open, a link to a device be
// read without end), and the log only up to this size (some 90000
// calibrations).
constexpr long long kCalLogMaxBytes = 16LL << 20;

// Why the calibration file PATH cannot be used ("not found" when MUSTEXIST,
// "not a regular file", "larger than 16 MB" when read); empty when it can.
// Never opens PATH.
std::string calFileProblem(const std::string& path, bool mustExist, bool read) {
    std::string why = regularFileProblem(path, read ? kCalLogMaxBytes : LLONG_MAX);
    if (why == "not found" && !mustExist) why.clear();
    return why;
}

// True when the file's last line has no newline (a record cut short on a
// full disk, a file edited or copied from elsewhere): an append must then
// start on a line of its own, or its first record would be glued onto it.
bool endsMidLine(const std::string& path, std::uintmax_t size) {
    if (size == 0) return false;
    std::ifstream f(path, std::ios::binary);
    if (!f.seekg(std::streamoff(size - 1))) return false;
    char c = '\n';
    return f.get(c) && c != '\n';
}

// Writes the records on the unit open for appending to path and closes it;
// on any failed write or close the file is cut back to its old length (or
// removed when the append created it).  True when everything was written.
bool appendRecords(int4 unit, const std::string& path, std::uintmax_t oldSize, bool existed,
                   std::initializer_list<const std::string*> records) {
    int w = Io::kOk;
    if (existed && endsMidLine(path, oldSize)) w = writeFmt(unit, "(A)", std::string());
    for (const std::string* r : records)
        if (w == Io::kOk) w = writeFmt(unit, "(A)", *r);
    const int c = ioClose(unit);
    if (w == Io::kOk && c == Io::kOk) return true;
    std::error_code ec;
    if (existed)
        std::filesystem::resize_file(path, oldSize, ec);
    else
        std::filesystem::remove(path, ec);
    return false;
}

// A header record: a date in its first columns (a line record begins with
// five blanks), the layout's fields readable, and long enough to hold the
// last one (a record cut short would read its missing fields as zeros).
bool readHeader(std::string_view rec, CalRecord& c) {
    if (lenTrim(rec) < kCalHdrLen || lenTrim(rec.substr(0, 5)) == 0) return false;
    int4 yy = 0;
    if (readFmt(rec, headerFmt(), yy, c.month, c.day, c.name, c.scale, c.zero, c.step, c.fp) !=
        Io::kOk)
        return false;
    c.year = yy;
    return true;
}

// A line record: six readable positions, the last one complete.
constexpr int kCalLineLen = 58;  // columns up to the end of the sixth position
bool readLines(std::string_view rec, CalRecord& c, int half) {
    if (lenTrim(rec) < kCalLineLen) return false;
    return readFmt(rec, linesFmt(), FView1<real>(&c.lines(6 * half + 1), 6)) == Io::kOk;
}

}  // namespace

std::string dataFile(std::string_view file) {
    std::string s(trimRight(CFGPTH.DATADIR.view()));
    s += file;
    return s;
}

std::string calHeaderRecord(const CalRecord& c) {
    std::string r;
    const int4 yy = ((c.year % 100) + 100) % 100;
    (void)writeFmt(r, headerFmt(), yy, c.month, c.day, c.name, c.scale, c.zero, c.step, c.fp);
    return r;
}

std::string calLineRecord(const CalRecord& c, int4 half) {
    std::string r;
    const int off = half == 2 ? 6 : 0;
    (void)writeFmt(r, linesFmt(), FView1<const real>(&c.lines(off + 1), 6));
    return r;
}

bool calFits(const CalRecord& c) {
    if (!fitsF(c.zero, 6, 2) || !fitsF(c.step, 7, 5) || !fitsF(c.fp, 6, 2)) return false;
    for (int i = 1; i <= kCalLines; ++i)
        if (!fitsF(c.lines(i), 8, 3)) return false;
    return true;
}

int4 readCalLog(int4 unit, FView1<CalRecord> cal, int4& count, int4* skipped) {
    count = 0;
    if (skipped) *skipped = 0;
    const int cap = std::min(kCalMax, cal.size());
    if (cap < 1) return 0;
    // The newest cap calibrations are kept: the places are used round, the
    // oldest overwritten, and put in the file's order at the end.
    long total = 0;  // complete calibrations read
    auto finish = [&](int st) {
        count = int4(std::min<long>(total, cap));
        if (total > cap) {
            CalRecord* p = &cal(1);
            std::rotate(p, p + total % cap, p + cap);
        }
        return st;
    };
    FText<256> rec;
    bool pending = false;  // rec holds a record not yet looked at
    auto next = [&]() -> int {
        if (pending) {
            pending = false;
            return Io::kOk;
        }
        return readFmt(unit, "(A)", rec);
    };
    auto skip = [&]() {
        if (skipped) ++*skipped;
    };
    for (;;) {
        int st = next();
        if (st == Io::kEof) return finish(0);
        if (st != Io::kOk) return finish(st);
        CalRecord c;
        if (!readHeader(rec.view(), c)) {
            skip();
            continue;
        }
        bool whole = true;
        for (int half = 0; half < 2 && whole; ++half) {
            st = next();
            if (st == Io::kEof) {
                skip();
                return finish(0);
            }
            if (st != Io::kOk) return finish(st);
            if (!readLines(rec.view(), c, half)) {
                // Damaged or missing: the record may start the next calibration.
                whole = false;
                pending = true;
                skip();
            }
        }
        if (whole) cal(int(total++ % cap) + 1) = c;
    }
}

void WRTCAL(std::string_view name, real fp, real zero, real step, FView1<const real> lines,
            int4& status) {
    const int4 unit = IOUNIT.IUNIT;
    CalRecord c;
    c.zero = zero;
    c.step = step;
    c.fp = fp;
    for (int i = 1; i <= kCalLines; ++i) c.lines(i) = i <= lines.size() ? lines(i) : 0.0f;
    ZOsDate(c.year, c.month, c.day);
    c.name = fileNamePart(name);

    const std::string log = dataFile("cal.log");
    bool logExisted = false;
    const std::uintmax_t logSize = fileSize(log, logExisted);
    const std::string logProblem = calFileProblem(log, false, false);
    int st = logProblem.empty() ? ioOpen(unit, log, FileStatus::kUnknown, FileAccess::kAppend)
                                : Io::kOpenFail;
    if (!logProblem.empty()) {
        ERRMSG("ERROR:  Cannot open calibration file ~CAL.LOG~ (" + logProblem + ")!");
    } else if (st != Io::kOk) {
        ERRMSG("ERROR:  Cannot open calibration file ~CAL.LOG~!");
    } else {
        MESSAGE("Scale to save as? ");
        FText<2> scale;
        int key = 0;
        GETS(ZTextCursorQuery(1), 1, scale, 2, key, false);
        ZStrUpper(scale);
        c.scale = scale.view();
        if (lenTrim(scale.view()) > 0 && key != 27) {
            if (calFits(c)) {
                // The three records are complete before the first is written;
                // a failed write or close leaves the log as it was.
                const std::string r1 = calHeaderRecord(c), r2 = calLineRecord(c, 1),
                                  r3 = calLineRecord(c, 2);
                if (!appendRecords(unit, log, logSize, logExisted, {&r1, &r2, &r3}))
                    ERRMSG(
                        "ERROR:  Cannot write calibration file ~CAL.LOG~! Not logged; the "
                        "log is as it was.");
            } else {
                ERRMSG("ERROR:  Calibration does not fit the fields of ~CAL.LOG~; not logged!");
                (void)ioClose(unit);
            }
        } else {
            MESSAGE("Nothing written to file...");
            ZOsDelay(200);
            (void)ioClose(unit);
        }
    }

    const std::string hst = dataFile("cal.hst");
    bool hstExisted = false;
    const std::uintmax_t hstSize = fileSize(hst, hstExisted);
    const std::string hstProblem = calFileProblem(hst, false, false);
    if (!hstProblem.empty()) {
        ERRMSG("ERROR:  Cannot open calibration file ~CAL.HST~ (" + hstProblem + ")!");
        status = Io::kOpenFail;
        return;
    }
    status = ioOpen(unit, hst, FileStatus::kUnknown, FileAccess::kAppend);
    if (status != Io::kOk) {
        ERRMSG("ERROR:  Cannot open calibration file ~CAL.HST~!");
        return;
    }
    const std::string r = calHeaderRecord(c);
    if (!appendRecords(unit, hst, hstSize, hstExisted, {&r}))
        ERRMSG("ERROR:  Cannot write calibration file ~CAL.HST~! The history is as it was.");
    MESSAGE(" ");
}

void SELCAL(real& fp, real& zero, real& step, FView1<real> lines, int4& status) {
    static Arr1<CalRecord, kCalMax> cal;  // scratch of one call (static for its size)
    static Arr1<FText<kCalHdrLen>, kCalMax> rows;  // scratch of one call (static for its size)
    const int4 unit = IOUNIT.IUNIT;
    const std::string log = dataFile("cal.log");
    // What is wrong with the log is said, with its name.
    auto refuse = [&](const std::string& why) {
        ERRMSG("~Error~:  Calibration log not read (" + why + "): " + log);
    };
    if (const std::string why = calFileProblem(log, true, true); !why.empty()) {
        refuse(why);
        status = Io::kOpenFail;
        return;
    }
    // Opened as checked: a log that grows past the bound while it is read
    // fails the read.
    status = ioOpenBounded(unit, log, kCalLogMaxBytes);
    if (status != Io::kOk) {
        refuse(status == Io::kTooLarge ? sizeBoundText(kCalLogMaxBytes) : "it cannot be opened");
        return;
    }
    int4 count = 0, skipped = 0;
    status = readCalLog(unit, FView1<CalRecord>(cal.data(), kCalMax), count, &skipped);
    (void)ioClose(unit);
    if (status != 0) {
        refuse(status == Io::kTooLarge ? sizeBoundText(kCalLogMaxBytes) : statusMessage(status));
        return;
    }
    if (count < 1) {
        refuse("it holds no complete calibration" +
               (skipped > 0 ? "; " + std::to_string(skipped) + " damaged record(s)"
                            : std::string()));
        status = -999;
        return;
    }
    if (skipped > 0)
        ERRMSG("~Warning~:  " + std::to_string(skipped) +
               " damaged record(s) of ~CAL.LOG~ skipped; the other calibrations are offered.");
    for (int i = 1; i <= count; ++i) {
        const CalRecord& c = cal(i);
        FText<6> z, fpt;
        FText<7> s;
        ZStrFromReal(c.zero, z, "(F6.2)");
        ZStrFromReal(c.step, s, "(F7.5)");
        ZStrFromReal(c.fp, fpt, "(F6.2)");
        std::string date;
        (void)writeFmt(date, "(3I2.2)", c.year, c.month, c.day);
        std::string row = date + " " + std::string(c.scale.view()) + " " +
                          std::string(c.name.view()) + " " + std::string(z.view()) + " " +
                          std::string(s.view()) + " " + std::string(fpt.view());
        rows(i) = row;
    }
    const int pick =
        ZMenuSelect(ZTextList(&rows(1)), count, 0, 0, " ", std::min(count, 16), 1, count);
    if (ZLibQuery(55) != 21 || pick < 1 || pick > count) {
        status = -999;
        return;
    }
    const CalRecord& c = cal(pick);
    fp = c.fp;
    zero = c.zero;
    step = c.step;
    for (int i = 1; i <= kCalLines && i <= lines.size(); ++i) lines(i) = c.lines(i);
    status = 0;
}
