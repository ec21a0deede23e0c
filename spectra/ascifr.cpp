#include "spectra/ascifr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/recio.h"
#include "runtime/status.h"
#include "shellkit/geti.h"
#include "shellkit/fipath.h"
#include "shellkit/message.h"
#include "shellkit/screens.h"
#include "blocks/shellblk.h"
#include "spectra/falt.h"
#include "spectra/freescan.h"
#include "screenlib/text/ztext.h"
#include "spectra/plotcall.h"

namespace {

constexpr int kLineLen = 256;

// What a reader builds before it hands it over.
struct ReadWork {
    Arr1<real, kMaxRaw> raw;
    Arr1<int4, 12> cnt;
    Arr1<real, kMaxChan> y;
    Arr1<real, kMaxChan> vel;
    Arr1<FText<kCommLen>, kCommLines> comm;
    Arr1<int4, kHdrLen> ihdr;
    Arr1<real, kHdrLen> rhdr;
    FText<kLineLen> line;
    // Display header of the raw plots.
    Arr1<real, kMaxRaw> px, psig;
    Arr1<bool, kMaxRaw> puse;
    Arr1<real, kHdrLen> prh;
    Arr1<int4, kHdrLen> pih;
    Arr1<FText<kCommLen>, kCommLines> pcomm;
};
// scratch of one dialogue (static for its size; the last plot frame points
// into it until the dialogue ends)
ReadWork R;

// The caller's arrays, checked once.
struct Entry {
    FView1<real> y;
    CommView comm;
    FView1<int4> ihdr;
    FView1<real> rhdr;
    FView1<real> vel;
};

bool entryOk(const Entry& e) {
    return e.y.size() >= kMaxChan && e.comm.size() >= kCommLines && e.ihdr.size() >= kHdrLen &&
           e.rhdr.size() >= kHdrLen;
}

// Scratch starts from the caller's headers, blank comments and zero values;
// status 0, or false with St::kInvalidArg when the caller's arrays are short.
bool begin(const Entry& e, int4& status) {
    status = 0;
    if (!entryOk(e)) {
        status = St::kInvalidArg;
        return false;
    }
    for (int j = 1; j <= kHdrLen; ++j) {
        R.ihdr(j) = e.ihdr(j);
        R.rhdr(j) = e.rhdr(j);
    }
    for (int l = 1; l <= kCommLines; ++l) R.comm(l) = "";
    for (int i = 1; i <= kMaxChan; ++i) R.y(i) = 0.0f;
    for (int i = 1; i <= kMaxRaw; ++i) R.raw(i) = 0.0f;
    return true;
}

void zeroHeaders() {
    for (int j = 1; j <= kHdrLen; ++j) {
        R.ihdr(j) = 0;
        R.rhdr(j) = 0.0f;
    }
}

// The header of a prepared instrument spectrum: record 1, integer slots
// 3..10 and real slots 1..4 and 8..10 zero (5..7 from the preparation).
void instrumentHeader(int4 nout) {
    R.ihdr(1) = nout;
    R.ihdr(2) = 1;
    for (int j = 3; j <= 10; ++j) R.ihdr(j) = 0;
    for (int j : {1, 2, 3, 4, 8, 9, 10}) R.rhdr(j) = 0.0f;
}

void commit(const Entry& e, bool withVel = false) {
    const int4 n = R.ihdr(1);
    for (int l = 1; l <= kCommLines; ++l) e.comm(l) = R.comm(l);
    for (int j = 1; j <= kHdrLen; ++j) {
        e.ihdr(j) = R.ihdr(j);
        e.rhdr(j) = R.rhdr(j);
    }
    for (int i = 1; i <= n && i <= kMaxChan; ++i) e.y(i) = R.y(i);
    if (withVel)
        for (int i = 1; i <= n && i <= kMaxChan && i <= e.vel.size(); ++i) e.vel(i) = R.vel(i);
}

int unit() { return IOUNIT.IUNIT; }

// Opens the data file; false with status set when it cannot be opened.
bool openFile(std::string_view name, int4& status) {
    status = ioOpen(unit(), name, FileStatus::kOld);
    return status == 0;
}

// Closes the data unit; the close status when nothing failed before.
void closeFile(int4& status) {
    const int st = ioClose(unit());
    if (status == 0) status = st;
}

int readLine() { return readFmt(unit(), "(A)", R.line); }

// Reads count lines into comment lines first..first+count-1 (72 characters).
int readComments(int first, int count) {
    for (int l = first; l < first + count; ++l) {
        if (int st = readFmt(unit(), "(A72)", R.comm(l))) return st;
    }
    return Io::kOk;
}

int skipLines(int count) {
    for (int l = 1; l <= count; ++l)
        if (int st = readLine()) return st;
    return Io::kOk;
}

// The last record of a fixed layout, read into R.line: its fields of WIDTH
// columns end at FIRST, FIRST + WIDTH, ... (COUNT of them, right-aligned).
// A file that ends inside it (its text stops before the last field's end
// column) held only the fields whose end it reaches: the file's name and
// its channels (HELD before the record plus those fields) of TOTAL are said,
// and the read ends with Io::kEof (the missing counts are not 0).
bool lastRecordCut = false;  // the last check found a cut record
int checkLastRecord(std::string_view name, int first, int width, int count, int held,
                    int total) {
    const int len = lenTrim(R.line.view());
    lastRecordCut = len < first + (count - 1) * width;
    if (!lastRecordCut) return Io::kOk;
    const int fields = len < first ? 0 : (len - first) / width + 1;
    ERRMSG("~Error~:  " + std::string(fileNamePart(name)) +
           " ends inside its last record: it holds " + std::to_string(held + fields) + " of the " +
           std::to_string(total) + " channels.");
    return Io::kEof;
}

// Draws the raw counts against x (channel numbers when x is null) with the
// display header; type 60 for velocity data.
void showRaw(std::string_view name, int4 n, const real* x, int4 type, int4 version = 0) {
    const real rh[kHdrLen] = {0, 0, 100, 1, 0, 0, 1, 0, 0, 0};
    for (int j = 1; j <= kHdrLen; ++j) {
        R.prh(j) = rh[j - 1];
        R.pih(j) = 0;
    }
    R.pih(1) = n;
    R.pih(5) = version;
    R.pih(10) = type;
    for (int i = 1; i <= kMaxRaw; ++i) {
        R.px(i) = real(i);
        R.psig(i) = 0.0f;
        R.puse(i) = true;
    }
    for (int l = 1; l <= kCommLines; ++l) R.pcomm(l) = "";
    PlotCall c;
    c.n = n;
    c.x = x ? x : R.px.data();
    c.y = R.raw.data();
    c.sig = R.psig.data();
    c.ihdr = R.pih.data();
    c.rhdr = R.prh.data();
    c.mask = R.puse.data();
    c.name = name;
    c.comments = R.pcomm.data();
    c.channels = x == nullptr;
    showPlot(c);
}

enum class Prep { kAsk, kFold, kSawtooth };

// Hands raw(1..nraw) to the preparation; on success R.ihdr(1) := the
// prepared count and R.y holds the values.
int prepare(std::string_view name, int4 nraw, Prep how) {
    bool fold = how == Prep::kFold;
    if (how == Prep::kAsk) {
        // The question waits over the raw counts' plot.
        const ScreenPicture picture(redrawLastPlot);
        MESSAGE(" ");
        fold = GETYN("Fold data ?");
    }
    int4 st = 0;
    FView1<real> raw(R.raw.data(), nraw);
    FView1<real> y(R.y);
    if (fold) {
        int4 nout = 0;
        FALT(name, nraw, raw, nout, y, R.rhdr(5), R.rhdr(6), R.rhdr(7), st);
        if (st == 0) R.ihdr(1) = nout;
    } else {
        int4 n = nraw;
        FIXSAWTH(name, raw, y, n, R.rhdr(5), R.rhdr(6), R.rhdr(7), st);
        if (st == 0) R.ihdr(1) = n;
    }
    return st;
}

// What a free-format read of count values (per to a channel) failed on:
// the file, the line and what was expected there, or where the file ended.
void explainFreeFailure(int kind, std::string_view name, int4 n, int per) {
    const std::string file(fileNamePart(name));
    const long want = long(n) * per;
    long item = 0;
    int lastLine = 0;
    std::string msg;
    FreeText text(name);
    walkFreeList(text, [&](int line, std::string_view tok, long reps) {
        lastLine = line;
        const long take = std::min(reps, want - item);
        // A repeated value is looked at in each place it fills (two kinds at most).
        for (long r = 1; r <= std::min(take, 2L) && !tok.empty(); ++r) {
            const long at = item + r;
            const bool label = kind == 5 && at % 2 == 1;
            int4 iv = 0;
            real rv = 0.0f;
            const int st = label ? readList(tok, iv) : readList(tok, rv);
            if (st != Io::kOk) {
                const char* what = label                       ? "an integer channel label"
                                   : kind == 6 && at % 2 == 1 ? "a velocity"
                                   : kind == 6                ? "an absorption"
                                                              : "a count";
                msg = "~Error~:  " + file + ", line " + std::to_string(line) + ": " + what +
                      " expected, found \"" + shownToken(tok) + "\".";
                return false;
            }
        }
        item += take;
        return item < want;
    });
    if (msg.empty() && item < want) {
        msg = "~Error~:  " + file + " ends at line " + std::to_string(lastLine) + " after " +
              std::to_string(item) + " of the " + std::to_string(want) + " values asked for.";
    }
    if (!msg.empty()) ERRMSG(msg);
}

// A free-format file holding more values than the count read: how many more.
void tellUnreadValues(std::string_view name, int4 n, int per) {
    const long read = long(n) * per;
    long item = 0;
    FreeText text(name);
    walkFreeList(text, [&](int, std::string_view, long reps) {
        item = reps > LONG_MAX - item ? LONG_MAX : item + reps;
        return true;
    });
    if (item <= read) return;
    std::string msg = "~Warning~:  " + std::string(fileNamePart(name)) + " holds " +
                      std::to_string(item - read) + " more values than the " +
                      std::to_string(read) + " read";
    msg += per == 2 ? " (" + std::to_string(n) + " pairs)." : ".";
    ERRMSG(msg);
}

// Shared body of formats 4, 5 and 6: n values (pairs) in free format.
void freeFormat(int kind, std::string_view name, int4 n, FView1<real> vel, const Entry& e, int4 nih,
                int4 nrh, int4& status) {
    status = 0;
    const int4 limit = kind == 6 ? kMaxChan : kMaxRaw;
    if (!entryOk(e) || nih < kHdrLen || nrh < kHdrLen || (kind == 6 && vel.size() < kMaxChan)) {
        status = St::kInvalidArg;
        return;
    }
    if (n < 1 || n > limit) {
        ERRMSG(kind == 6 ? "Number of points must lie within 1..1024."
                         : "Number of points must lie within 1..2048.");
        status = St::kCancelled;
        return;
    }
    begin(e, status);  // the entry was checked above
    zeroHeaders();
    if (!openFile(name, status)) return;
    if (kind == 4) {
        status = readList(unit(), FView1<real>(R.raw.data(), n));
    } else {
        IoList list;
        int4 chan = 0;
        for (int i = 1; i <= n; ++i) {
            if (kind == 5)
                list.in(chan).in(R.raw(i));
            else
                list.in(R.vel(i)).in(R.raw(i));
        }
        status = readList(unit(), list);
    }
    closeFile(status);
    const int per = kind == 4 ? 1 : 2;
    if (status != 0) {
        explainFreeFailure(kind, name, n, per);
        return;
    }
    tellUnreadValues(name, n, per);
    if (kind == 6) {
        showRaw(name, n, R.vel.data(), 60);
    } else {
        showRaw(name, n, nullptr, 0);
    }
    status = prepare(name, n, Prep::kAsk);
    if (status != 0) return;
    if (kind == 6) R.ihdr(10) = 60;
    commit(e, kind == 6);
}

}  // namespace

void ASCIFR(std::string_view name, int4 n, FView1<real> y, int4 /*ncomm*/, CommView comm, int4 nih,
            FView1<int4> ihdr, int4 nrh, FView1<real> rhdr, int4& status) {
    freeFormat(4, name, n, {}, Entry{y, comm, ihdr, rhdr, {}}, nih, nrh, status);
}

void ASCICC(std::string_view name, int4 n, FView1<real> y, int4 /*ncomm*/, CommView comm, int4 nih,
            FView1<int4> ihdr, int4 nrh, FView1<real> rhdr, int4& status) {
    freeFormat(5, name, n, {}, Entry{y, comm, ihdr, rhdr, {}}, nih, nrh, status);
}

void ASCIVP(std::string_view name, int4 n, FView1<real> vel, FView1<real> y, int4 /*ncomm*/,
            CommView comm, int4 nih, FView1<int4> ihdr, int4 nrh, FView1<real> rhdr, int4& status) {
    freeFormat(6, name, n, vel, Entry{y, comm, ihdr, rhdr, vel}, nih, nrh, status);
}

namespace {

// Formats 8 and 9: nrec data records of 5 counts (lines without ":" in
// column 6 are passed over), then ntail tail records of 2 counts; a file
// that ends inside the last of them says so.
int readCanberra(std::string_view name, int nrec, int ntail) {
    int k = 0;
    int got = 0;
    while (got < nrec) {
        if (int st = readLine()) return st;
        if (R.line(6) != ':') continue;
        if (int st = readFmt(R.line.view(), "(6X,I11,4(2X,I11))", FView1<int4>(R.cnt.data(), 5)))
            return st;
        for (int j = 1; j <= 5; ++j) R.raw(++k) = real(R.cnt(j));
        ++got;
    }
    for (int t = 1; t <= ntail; ++t) {
        if (int st = readLine()) return st;
        if (t == ntail)
            if (int st = checkLastRecord(name, 17, 15, 2, k, k + 2)) return st;
        if (int st = readFmt(R.line.view(), "(6X,I11,2X,I13)", FView1<int4>(R.cnt.data(), 2)))
            return st;
        R.raw(++k) = real(R.cnt(1));
        R.raw(++k) = real(R.cnt(2));
    }
    return Io::kOk;
}

}  // namespace

void CAN1024(std::string_view name, int4 /*nmax*/, FView1<real> y, int4 /*ncomm*/, CommView comm,
             FView1<int4> ihdr, FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    if (!openFile(name, status)) return;
    status = readCanberra(name, 204, 2);
    closeFile(status);
    if (status != 0) return;
    R.raw(1) = R.raw(2);
    status = prepare(name, 1024, Prep::kAsk);
    if (status != 0) return;
    instrumentHeader(R.ihdr(1));
    commit(e);
}

void CAN512(std::string_view name, int4 /*nmax*/, FView1<real> y, int4 /*ncomm*/, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    for (int j = 1; j <= kHdrLen; ++j) R.ihdr(j) = 0;
    R.ihdr(2) = 1;
    if (!openFile(name, status)) return;
    status = readCanberra(name, 102, 1);
    closeFile(status);
    if (status != 0) return;
    R.raw(1) = R.raw(2);
    showRaw(name, 512, nullptr, 0);
    status = prepare(name, 512, Prep::kAsk);
    if (status != 0) return;
    commit(e);
}

void ASC35P(std::string_view name, int4 /*nmax*/, FView1<real> y, int4 /*ncomm*/, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    R.comm(1) = "Canberra 35P ASCII file";
    if (!openFile(name, status)) return;
    status = skipLines(5);
    FText<5> label;
    for (int r = 1; r <= 64 && status == 0; ++r) {
        const int st = readLine();
        if (st == Io::kEof) break;  // an early end leaves zeros
        if (st != 0) {
            status = st;
            break;
        }
        status = readFmt(R.line.view(), "(1X,A5,I11,I8,I9,I8,I9,I8,I9,I8)", label,
                         FView1<int4>(R.cnt.data(), 8));
        if (status != 0) break;
        if (r == 1 && label != "    0") {
            status = St::kNoChannelLabel;
            break;
        }
        for (int j = 1; j <= 8; ++j) R.raw((r - 1) * 8 + j) = real(R.cnt(j));
    }
    closeFile(status);
    if (status != 0) return;
    R.raw(1) = R.raw(3);
    R.raw(2) = R.raw(3);
    ZTextBell("ON");
    ZTextBell(" ");
    int4 over = 0;
    int4 key = 0;
    MESSAGE("How many overflows? ");
    GETI(0, 0, over, key, false);
    if (key == 27) {
        status = St::kEscCancelled;
        return;
    }
    std::int64_t offset = 0;
    if (over > 0) {
        for (;;) {
            int4 series = 30;
            MESSAGE("Is your MCA a Series ~30~ or ~35~?");
            GETI(0, 0, series, key, false);
            if (key == 27) {
                status = St::kEscCancelled;
                return;
            }
            ZTextBell(" ");
            if (series == 30) {
                offset = std::int64_t(1000000) * over;
                break;
            }
            if (series == 35) {
                offset = std::int64_t(1048576) * over;
                break;
            }
        }
    }
    for (int i = 1; i <= 512; ++i) R.raw(i) = real(std::int64_t(R.raw(i)) + offset);
    status = prepare(name, 512, Prep::kFold);
    if (status != 0) return;
    instrumentHeader(R.ihdr(1));
    commit(e);
}

void RGRASC(std::string_view name, int4 /*nmax*/, FView1<real> y, int4 /*ncomm*/, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    zeroHeaders();
    R.comm(1) = "Ranger ASCII file.";
    if (!openFile(name, status)) return;
    status = skipLines(12);
    std::int64_t nraw = 0;
    FText<4> label;
    for (int r = 1; status == 0; ++r) {
        const int st = readLine();
        if (st == Io::kEof) break;
        if (st != 0) {
            status = st;
            break;
        }
        status = readFmt(R.line.view(), "(A4,8I8)", label, FView1<int4>(R.cnt.data(), 8));
        if (status != 0) break;
        if (r == 1 && R.line.sub(1, 4) != std::string_view("   0")) {
            status = St::kNoChannelLabel;
            break;
        }
        for (int j = 1; j <= 8; ++j) {
            ++nraw;
            if (nraw <= kMaxRaw) R.raw(int(nraw)) = real(R.cnt(j));
        }
    }
    closeFile(status);
    if (status != 0) return;
    if (nraw > kMaxRaw) {
        status = nraw > 2147483647 ? -2147483647 : statusTooManyChannels(int(nraw));
        return;
    }
    const int4 n = int4(nraw);
    if (n < 2) {
        status = Io::kEof;
        return;
    }
    R.raw(1) = R.raw(2);
    R.raw(n) = R.raw(n - 1);
    showRaw(name, n, nullptr, 0);
    status = prepare(name, n, Prep::kAsk);
    if (status != 0) return;
    instrumentHeader(R.ihdr(1));
    commit(e);
}

void ASCELS(std::string_view name, int4 /*nmax*/, FView1<real> y, int4 /*ncomm*/, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    R.comm(2) = "Varadell, SUNY , Elscint format";
    if (!openFile(name, status)) return;
    status = skipLines(16);
    zeroHeaders();
    R.ihdr(1) = 512;
    for (int r = 1; r <= 64 && status == 0; ++r) {
        status = readLine();
        if (status == 0 && r == 64) status = checkLastRecord(name, 16, 9, 8, 8 * 63, 512);
        if (status == 0) status = readFmt(R.line.view(), "(7X,8I9)", FView1<int4>(R.cnt.data(), 8));
        if (status == 0)
            for (int j = 1; j <= 8; ++j) R.raw((r - 1) * 8 + j) = real(R.cnt(j));
    }
    closeFile(status);
    if (status != 0) return;
    R.raw(1) = R.raw(2);
    status = prepare(name, R.ihdr(1), Prep::kSawtooth);
    if (status != 0) return;
    commit(e);
}

namespace {

// Format 13: nrec records of 8 reals of 9 columns into dst; a file that
// ends inside the last of them says so.
int readCmu(std::string_view name, int nrec, real* dst) {
    lastRecordCut = false;
    for (int r = 0; r < nrec; ++r) {
        if (int st = readLine()) return st;
        if (r == nrec - 1)
            if (int st = checkLastRecord(name, 9, 9, 8, 8 * r, 8 * nrec)) return st;
        if (int st = readFmt(R.line.view(), "(8F9.0)", FView1<real>(dst + 8 * r, 8))) return st;
    }
    return Io::kOk;
}

bool beginCmu(const Entry& e, std::string_view name, int4& status) {
    if (!begin(e, status)) return false;
    zeroHeaders();
    return openFile(name, status);
}

}  // namespace

namespace {

// The raw layout of format 13; read false when the file could not be read
// as that layout (then another layout may be tried), true once the counts
// were read, whatever the preparation did with them.
void asccmrRead(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
                FView1<real> rhdr, int4& status, bool& read) {
    read = false;
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!beginCmu(e, name, status)) return;
    status = readComments(1, 4);
    if (status == 0) status = readCmu(name, 64, R.raw.data());
    int4 cst = 0;
    closeFile(cst);
    if (status != 0) return;
    read = true;
    status = prepare(name, 512, Prep::kFold);
    if (cst != 0) status = cst;
    if (status != 0) return;
    commit(e);
}

}  // namespace

void ASCCMR(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status) {
    bool read = false;
    asccmrRead(name, y, comm, ihdr, rhdr, status, read);
}

void readCmuLayouts(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
                    FView1<real> rhdr, int4& status) {
    bool read = false;
    lastRecordCut = false;
    asccmrRead(name, y, comm, ihdr, rhdr, status, read);
    // A file that ends inside the last record of a layout is that layout's.
    if (status == 0 || read || lastRecordCut) return;
    ASCCMP(name, y, comm, ihdr, rhdr, status);
    if (status != 0 && !lastRecordCut) ASCCMF(name, y, comm, ihdr, rhdr, status);
}

void ASCCMP(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!beginCmu(e, name, status)) return;
    status = readComments(1, 5);
    if (status == 0) status = readCmu(name, 32, R.y.data());
    closeFile(status);
    if (status != 0) return;
    R.ihdr(1) = 256;
    commit(e);
}

void ASCCMF(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!beginCmu(e, name, status)) return;
    status = readComments(1, 2);
    int4 nfile = 0;
    if (status == 0) status = readList(unit(), nfile, R.rhdr(5), R.rhdr(6), R.rhdr(7));
    if (status == 0) status = readCmu(name, 32, R.y.data());
    closeFile(status);
    if (status != 0) return;
    R.ihdr(1) = 256;
    commit(e);
}

void ASCEMU(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    if (!openFile(name, status)) return;
    status = readComments(3, 1);
    if (status == 0) status = readComments(1, 2);
    if (status == 0) status = readList(unit(), FView1<real>(R.y.data(), 256));
    closeFile(status);
    if (status != 0) return;
    R.ihdr(1) = 256;
    commit(e);
}

void VRMASC(std::string_view name, int4 /*nmax*/, FView1<real> y, int4 /*ncomm*/, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    if (!openFile(name, status)) return;
    status = readComments(1, 2);
    real a = 0.0f, b = 0.0f, c = 0.0f;
    if (status == 0) status = readList(unit(), a, b, c);
    // The overflow count must be a whole number of the integer range.
    if (status == 0 && !(c > -2147483648.0f && c < 2147483648.0f)) status = Io::kConvert;
    std::int64_t k = 0;
    if (status == 0) {
        R.rhdr(6) = a;
        R.rhdr(7) = b / 1000.0f;
        R.rhdr(1) = 0.0f;
        R.rhdr(2) = 0.0f;
        k = static_cast<std::int64_t>(c);
        R.ihdr(1) = 256;
    }
    Arr1<std::int64_t, 256> cnt;
    for (int r = 1; r <= 32 && status == 0; ++r) {
        int4 label = 0;
        status = readFmt(unit(), "(I6,8I7)", label, FView1<int4>(R.cnt.data(), 8));
        if (status != 0) break;
        if (r == 1 && label != 0) {
            status = St::kSawtoothLabel;
            break;
        }
        for (int j = 1; j <= 8; ++j) cnt((r - 1) * 8 + j) = R.cnt(j);
    }
    closeFile(status);
    if (status != 0) return;
    cnt(1) = cnt(2);
    cnt(256) = cnt(255);
    for (int i = 1; i <= 256; ++i) cnt(i) += 1000000 * k;
    for (int i = 3; i <= 256; ++i) {
        if (cnt(i) - cnt(i - 1) > 500000) cnt(i) -= 1000000;
        if (cnt(i - 1) - cnt(i) > 500000) cnt(i) += 1000000;
    }
    for (int i = 1; i <= 256; ++i) R.raw(i) = real(cnt(i));
    status = prepare(name, R.ihdr(1), Prep::kSawtooth);
    if (status != 0) return;
    commit(e);
}

void MONASI(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    if (!openFile(name, status)) return;
    status = readComments(1, 4);
    int4 nraw = 0;
    if (status == 0) status = readList(unit(), nraw);
    if (status == 0 && (nraw < 1 || nraw > kMaxChan)) {
        ERRMSG("Impoper value for Nchan in Monash file.");
        status = St::kBadArg1;
    }
    if (status == 0) status = readComments(5, 2);
    for (int l = 0; l < nraw / 8 && status == 0; ++l)
        status = readList(unit(), FView1<real>(R.raw.data() + 8 * l, 8));
    if (status == 0 && nraw % 8 != 0)
        status = readList(unit(), FView1<real>(R.raw.data() + 8 * (nraw / 8), nraw % 8));
    int4 cst = 0;
    closeFile(cst);
    if (status != 0) return;
    status = prepare(name, nraw, Prep::kFold);
    if (cst != 0) status = cst;
    if (status != 0) return;
    commit(e);
}

void ASCMAA(std::string_view name, int4 /*unused1*/, int4 /*nmax*/, int4 /*unused2*/,
            FView1<real> y, int4 /*ncomm*/, CommView comm, int4 /*nih*/, FView1<int4> ihdr,
            int4 /*nrh*/, FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    zeroHeaders();
    if (!openFile(name, status)) return;
    status = skipLines(1);
    if (status == 0) status = readComments(1, 2);
    if (status == 0 && R.comm(1).sub(1, 7) != std::string_view("Maestro")) status = St::kBadArg1;
    int4 taq = 0;
    if (status == 0) {
        const int st = readList(unit(), taq);
        if (st == Io::kEof) {
            status = st;
        } else if (st != 0 || taq <= 0) {
            ERRMSG("No aquisition time information. Set Taq = 1");
            taq = 1;
        }
    }
    Arr1<std::int64_t, kMaxRaw> cnt;
    for (int r = 0; r < 171 && status == 0; ++r) {
        const int m = r < 170 ? 12 : 8;
        status = readFmt(unit(), "(7X,12I10)", FView1<int4>(R.cnt.data(), m));
        for (int j = 1; j <= m && status == 0; ++j) cnt(12 * r + j) = R.cnt(j);
    }
    closeFile(status);
    if (status != 0) return;
    for (int i = 1; i <= kMaxChan; ++i) R.y(i) = real(cnt(2 * i - 1) + cnt(2 * i)) / real(taq);
    R.ihdr(1) = 1024;
    R.ihdr(10) = 4000;
    R.rhdr(3) = 0.0f;
    R.rhdr(4) = 1.0f;
    R.rhdr(6) = 0.0f;
    R.rhdr(7) = 1.0f;
    R.rhdr(9) = real(taq);
    commit(e);
}
