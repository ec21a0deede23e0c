#include "spectra/selcal.h"

#include <cmath>

#include "runtime/recio.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zmenu.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztext.h"
#include "shell/geti.h"
#include "shell/message.h"
#include "shell/shellblk.h"
#include "spectra/fipath.h"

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

int4 readCalLog(int4 unit, FView1<CalRecord> cal, int4& count) {
    count = 0;
    const int cap = std::min(kCalMax, cal.size());
    while (count < cap) {
        CalRecord c;
        int4 yy = 0;
        int st =
            readFmt(unit, headerFmt(), yy, c.month, c.day, c.name, c.scale, c.zero, c.step, c.fp);
        if (st == Io::kEof) return 0;
        if (st != Io::kOk) return st;
        c.year = yy;
        for (int half = 0; half < 2; ++half) {
            st = readFmt(unit, linesFmt(), FView1<real>(&c.lines(6 * half + 1), 6));
            if (st != Io::kOk) return st;
        }
        cal(++count) = c;
    }
    return 0;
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
    int st = ioOpen(unit, log, FileStatus::kUnknown, FileAccess::kAppend);
    if (st != Io::kOk) {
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
                // The three records are complete before the first is written.
                const std::string r1 = calHeaderRecord(c), r2 = calLineRecord(c, 1),
                                  r3 = calLineRecord(c, 2);
                int w = writeFmt(unit, "(A)", r1);
                if (w == Io::kOk) w = writeFmt(unit, "(A)", r2);
                if (w == Io::kOk) w = writeFmt(unit, "(A)", r3);
                if (w != Io::kOk) ERRMSG("ERROR:  Cannot write calibration file ~CAL.LOG~!");
            } else {
                ERRMSG("ERROR:  Calibration does not fit the fields of ~CAL.LOG~; not logged!");
            }
        } else {
            MESSAGE("Nothing written to file...");
            ZOsDelay(200);
        }
        (void)ioClose(unit);
    }

    const std::string hst = dataFile("cal.hst");
    status = ioOpen(unit, hst, FileStatus::kUnknown, FileAccess::kAppend);
    if (status != Io::kOk) {
        ERRMSG("ERROR:  Cannot open calibration file ~CAL.HST~!");
        return;
    }
    const std::string r = calHeaderRecord(c);
    if (writeFmt(unit, "(A)", r) != Io::kOk)
        ERRMSG("ERROR:  Cannot write calibration file ~CAL.HST~!");
    (void)ioClose(unit);
    MESSAGE(" ");
}

void SELCAL(real& fp, real& zero, real& step, FView1<real> lines, int4& status) {
    static Arr1<CalRecord, kCalMax> cal;
    static Arr1<FText<kCalHdrLen>, kCalMax> rows;
    const int4 unit = IOUNIT.IUNIT;
    status = ioOpen(unit, dataFile("cal.log"), FileStatus::kOld);
    if (status != Io::kOk) return;
    int4 count = 0;
    status = readCalLog(unit, FView1<CalRecord>(cal.data(), kCalMax), count);
    (void)ioClose(unit);
    if (status != 0) return;
    if (count < 1) {
        status = -999;
        return;
    }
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
