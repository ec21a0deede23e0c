#include "spectra/ascifr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/boundedfile.h"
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

long long dataFileBound(int fmt) {
    // What each format holds, as records of a fixed layout (room for twice
    // as many, of up to 1 KB each) or values in free format (up to 256 bytes
    // each, blanks and line ends included); header lines as records.
    struct Holds {
        int records, values;
    };
    static constexpr Holds kHolds[] = {
        {6, 1044},  // 3: 6 comment lines, 10 + 10 header values, 1024 values
        {0, 2048},  // 4: 2048 counts
        {0, 4096},  // 5: 2048 channel and count pairs
        {0, 2048},  // 6: 1024 velocity and absorption pairs
        {0, 0},     // 7: binary (records read by number)
        {512, 0},   // 8: 206 records and header lines (any number)
        {512, 0},   // 9: 103 records and header lines
        {69, 0},    // 10: 5 lines, 64 records
        {269, 0},   // 11: 12 lines, 2048 counts in 256 records, one more to tell
        {80, 0},    // 12: 16 lines, 64 records
        {69, 0},    // 13: 4 lines and 64 records (raw), fewer folded
        {3, 256},   // 14: 3 lines, 256 values
        {36, 0},    // 15: 3 lines, a header line, 32 records
        {7, 1024},  // 16: 7 lines, 1024 counts
        {175, 0},   // 17: 4 lines, 171 records
    };
    if (fmt < 3 || fmt > 17) return 0;
    const Holds h = kHolds[fmt - 3];
    return (2LL * h.records + h.values / 4) * 1024;
}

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

std::string fileOf(std::string_view name) { return std::string(fileNamePart(name)); }

// One try of a layout of format 13: its messages are held (the chain shows
// the one of the layout it settles on), with where the read failed.
struct Attempt {
    int4 status = 0;
    long records = 0;       // records read when it failed
    bool firstData = false;  // failed on its first data record
    bool atBoundary = false;  // the file ended between two data records
    bool more = false;        // records followed the layout's last
    bool inData = false;      // it reached its data records
    std::string message;
};
Attempt* gAttempt = nullptr;  // the try under way, or null: messages shown
bool said = false;            // the read under way showed why it failed
long long gBound = 0;         // the bound of the file open

void say(const std::string& msg) {
    said = true;
    if (!gAttempt) {
        ERRMSG(msg);
    } else if (gAttempt->message.empty()) {
        gAttempt->message = msg;
    }
}

// Opens the data file of format FMT within the format's bound; false with
// status set (and the reason said) when it cannot be opened.
bool openFile(std::string_view name, int fmt, int4& status) {
    said = false;
    gBound = dataFileBound(fmt);
    status = ioOpenBounded(unit(), name, gBound);
    if (status == Io::kTooLarge)
        say("~Error~:  Data file not read (" + sizeBoundText(dataFileBound(fmt)) +
            ", more than a format " + std::to_string(fmt) + " file holds): " + fileOf(name));
    else if (status != 0) {
        std::string why = regularFileProblem(std::string(trimRight(name)), gBound);
        if (why.empty()) why = "it cannot be opened";
        say("~Error~:  Data file not read (" + why + "): " + fileOf(name));
    }
    return status == 0;
}

// Why a read failed, when the reader did not say: the file, the line and the
// kind of failure (before the unit is closed).
void explainFailure(std::string_view name, int4 status) {
    if (status == 0 || said || status == St::kEscCancelled) return;
    const long line = ioRecordsRead(unit());
    const std::string file = fileOf(name);
    switch (status) {
        case Io::kEof:
            say(line == 0 ? "~Error~:  " + file + " is empty."
                          : "~Error~:  " + file + " ends at line " + std::to_string(line) +
                                ", before its layout is complete.");
            break;
        case Io::kConvert:
            say("~Error~:  " + file + ", line " + std::to_string(line) +
                ": a value is not a number or out of range.");
            break;
        case Io::kRecordOverflow:
            say("~Error~:  " + file + ", line " + std::to_string(line + 1) +
                ": a line longer than 1 MB.");
            break;
        case Io::kTooLarge:
            say("~Error~:  " + file + " grew while it was read: not read (" +
                sizeBoundText(gBound) + ").");
            break;
        default:
            say("~Error~:  " + file + ", line " + std::to_string(line) + ": " +
                statusMessage(status) + ".");
            break;
    }
}

// Closes the data unit, saying first why the read failed; the close status
// when nothing failed before.
void closeFile(std::string_view name, int4& status) {
    explainFailure(name, status);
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

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Columns of LINE up to its last character that is not a blank, a tab or a
// carriage return (tabs and a carriage return after the last field end a
// record as blanks do).
int textLength(std::string_view line) {
    std::size_t n = line.size();
    while (n > 0 && isSpace(line[n - 1])) --n;
    return int(n);
}

// Reads on to the end of the file when every record left is blank (blank
// lines after the last record end a file of records); false, with the
// records read, when one is not.
bool onlyBlankRecordsLeft() {
    for (;;) {
        const int st = readLine();
        if (st == Io::kEof) return true;
        if (st != 0 || textLength(R.line.view()) > 0) return false;
    }
}

// A blank record read (into R.line, with its line end: blanks the file ends
// in are a record cut short) where a data record of a fixed layout belongs:
// Io::kEof when only blank records follow to the file's end, else
// Io::kConvert with the blank line named.
int blankRecord(std::string_view name) {
    const long line = ioRecordsRead(unit());
    if (onlyBlankRecordsLeft()) return Io::kEof;
    say("~Error~:  " + fileOf(name) + ", line " + std::to_string(line) +
        ": a blank line where the layout has a record (a record lost).");
    return Io::kConvert;
}

// A data record of a fixed layout, read into R.line: its channel fields end
// at the columns ENDS (the last one the layout's width; right-aligned fields
// reach it).  A record of another length is refused, since a field read by
// its columns would take a shifted or cut number for a whole one: a record
// the file ends inside (no line end) says how many channels the file held
// (HELD before it, of TOTAL; TOTAL 0 when the layout does not fix it) and
// gives Io::kEof; any other (a value lost, cut short or too long) names the
// line and gives Io::kConvert.
int checkRecord(std::string_view name, std::initializer_list<int> ends, int held, int total) {
    const std::string_view line = R.line.view();
    const int len = textLength(line);
    const int width = *(ends.end() - 1);
    if (len == width) return Io::kOk;
    // Text after the last field, set off by a blank column and holding no
    // digit, is not read (fields shifted by a value that grew would carry
    // the last field's digits past the layout's width).
    if (len > width && isSpace(line[std::size_t(width)]) && !isSpace(line[std::size_t(width - 1)]) &&
        line.substr(std::size_t(width), std::size_t(len - width)).find_first_of("0123456789") ==
            std::string_view::npos)
        return Io::kOk;
    const std::string file = fileOf(name);
    if (len < width && ioRecordUnended(unit())) {
        int fields = 0;
        for (int e : ends) fields += e <= len ? 1 : 0;
        say("~Error~:  " + file + " ends inside its last record: it holds " +
            std::to_string(held + fields) +
            (total > 0 ? " of the " + std::to_string(total) : std::string()) + " channels.");
        return Io::kEof;
    }
    say("~Error~:  " + file + ", line " + std::to_string(ioRecordsRead(unit())) + ": " +
        std::to_string(len) + " columns where the layout has " + std::to_string(width) +
        " (a value lost, cut short or too long).");
    return Io::kConvert;
}

// The same for COUNT fields of WIDTH columns, the first ending at FIRST.
int checkEven(std::string_view name, int first, int width, int count, int held, int total) {
    switch (count) {
        case 2:
            return checkRecord(name, {first, first + width}, held, total);
        case 8:
            return checkRecord(name,
                               {first, first + width, first + 2 * width, first + 3 * width,
                                first + 4 * width, first + 5 * width, first + 6 * width,
                                first + 7 * width},
                               held, total);
        case 5:
            return checkRecord(name,
                               {first, first + width, first + 2 * width, first + 3 * width,
                                first + 4 * width},
                               held, total);
        default:  // 12
            return checkRecord(name,
                               {first, first + width, first + 2 * width, first + 3 * width,
                                first + 4 * width, first + 5 * width, first + 6 * width,
                                first + 7 * width, first + 8 * width, first + 9 * width,
                                first + 10 * width, first + 11 * width},
                               held, total);
    }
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
    FreeText text(name, dataFileBound(kind));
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
    if (!msg.empty()) say(msg);
}

// A free-format file holding more values than the count read: how many more.
void tellUnreadValues(std::string_view name, int4 n, int per) {
    const long read = long(n) * per;
    long item = 0;
    FreeText text(name, dataFileBound(per == 1 ? 4 : 5));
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

// What a free-format read of WANT values (N channels) left unsaid: values
// left empty or after a "/" (they load as 0), a last value the file ends in.
void tellListNote(std::string_view name, const ListReadNote& note, long want, int4 n) {
    const std::string file = fileOf(name);
    if (note.unset > 0)
        ERRMSG("~Warning~:  " + file + ": " + std::to_string(note.unset) + " of the " +
               std::to_string(want) + " values " +
               (note.slash ? "were empty or after \"/\"" : "were empty") + "; they load as 0.");
    if (note.endCut)
        ERRMSG("~Warning~:  " + file + " ends inside its last value (no line end after it): " +
               "it may be cut; " + std::to_string(n) + " channels loaded.");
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
    if (!openFile(name, kind, status)) return;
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
    const ListReadNote note = ioLastListRead();
    const int per = kind == 4 ? 1 : 2;
    if (status != 0 && status != Io::kTooLarge && status != Io::kRecordOverflow)
        explainFreeFailure(kind, name, n, per);
    closeFile(name, status);
    if (status != 0) return;
    tellUnreadValues(name, n, per);
    tellListNote(name, note, long(n) * per, n);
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
        if (int st = checkEven(name, 17, 13, 5, k, nrec * 5 + ntail * 2)) return st;
        if (int st = readFmt(R.line.view(), "(6X,I11,4(2X,I11))", FView1<int4>(R.cnt.data(), 5)))
            return st;
        for (int j = 1; j <= 5; ++j) R.raw(++k) = real(R.cnt(j));
        ++got;
    }
    for (int t = 1; t <= ntail; ++t) {
        if (int st = readLine()) return st;
        if (int st = checkRecord(name, {17, 32}, k, nrec * 5 + ntail * 2)) return st;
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
    if (!openFile(name, 8, status)) return;
    status = readCanberra(name, 204, 2);
    closeFile(name, status);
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
    if (!openFile(name, 9, status)) return;
    status = readCanberra(name, 102, 1);
    closeFile(name, status);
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
    if (!openFile(name, 10, status)) return;
    status = skipLines(5);
    FText<5> label;
    for (int r = 1; r <= 64 && status == 0; ++r) {
        const int st = readLine();
        if (st == Io::kEof) break;  // an early end leaves zeros
        if (st != 0) {
            status = st;
            break;
        }
        status = checkRecord(name, {17, 25, 34, 42, 51, 59, 68, 76}, (r - 1) * 8, 512);
        if (status == 0)
            status = readFmt(R.line.view(), "(1X,A5,I11,I8,I9,I8,I9,I8,I9,I8)", label,
                             FView1<int4>(R.cnt.data(), 8));
        if (status != 0) break;
        if (r == 1 && label != "    0") {
            status = St::kNoChannelLabel;
            break;
        }
        for (int j = 1; j <= 8; ++j) R.raw((r - 1) * 8 + j) = real(R.cnt(j));
    }
    closeFile(name, status);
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
    if (!openFile(name, 11, status)) return;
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
        if (r > 1 && textLength(R.line.view()) == 0 && !ioRecordUnended(unit())) {
            if (const int bst = blankRecord(name); bst != Io::kEof) status = bst;
            break;
        }
        status = checkEven(name, 12, 8, 8, int(std::min<std::int64_t>(nraw, kMaxRaw)), 0);
        if (status == 0)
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
    closeFile(name, status);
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
    if (!openFile(name, 12, status)) return;
    status = skipLines(16);
    zeroHeaders();
    R.ihdr(1) = 512;
    for (int r = 1; r <= 64 && status == 0; ++r) {
        status = readLine();
        if (status == 0) status = checkEven(name, 16, 9, 8, 8 * (r - 1), 512);
        if (status == 0) status = readFmt(R.line.view(), "(7X,8I9)", FView1<int4>(R.cnt.data(), 8));
        if (status == 0)
            for (int j = 1; j <= 8; ++j) R.raw((r - 1) * 8 + j) = real(R.cnt(j));
    }
    closeFile(name, status);
    if (status != 0) return;
    R.raw(1) = R.raw(2);
    status = prepare(name, R.ihdr(1), Prep::kSawtooth);
    if (status != 0) return;
    commit(e);
}

namespace {

// Format 13: nrec records of 8 reals of 9 columns into dst.  Where a failure
// falls is noted in the layout's try (when the chain tries layouts).
int readCmu(std::string_view name, int nrec, real* dst) {
    if (gAttempt) gAttempt->inData = true;
    for (int r = 0; r < nrec; ++r) {
        int st = readLine();
        // Blank lines after a record, to the end of the file: the file
        // ended there.
        if (st == 0 && r > 0 && textLength(R.line.view()) == 0 && !ioRecordUnended(unit())) {
            st = blankRecord(name);
            if (st != Io::kEof) {
                if (gAttempt) gAttempt->firstData = false;
                return st;
            }
        }
        if (st == Io::kEof && gAttempt) gAttempt->atBoundary = true;
        if (st == 0) st = checkEven(name, 9, 9, 8, 8 * r, 8 * nrec);
        if (st == 0) st = readFmt(R.line.view(), "(8F9.0)", FView1<real>(dst + 8 * r, 8));
        if (st != 0) {
            if (gAttempt) gAttempt->firstData = r == 0;
            return st;
        }
    }
    return Io::kOk;
}

// A folded layout ends the file: a record that is not blank after its last
// one (a raw file's further records) refuses the layout.
int checkFileEnd(std::string_view name) {
    for (;;) {
        const int st = readLine();
        if (st == Io::kEof) return Io::kOk;
        if (st != 0) return st;
        if (lenTrim(R.line.view()) > 0) break;
    }
    if (gAttempt) gAttempt->more = true;
    say("~Error~:  " + fileOf(name) + ", line " + std::to_string(ioRecordsRead(unit())) +
        ": records follow the last of the folded layout.");
    return Io::kConvert;
}

bool beginCmu(const Entry& e, std::string_view name, int4& status) {
    if (!begin(e, status)) return false;
    zeroHeaders();
    return openFile(name, 13, status);
}

// The unit is closed and where the read stopped noted in the try.
void closeCmu(std::string_view name, int4& status) {
    if (gAttempt) gAttempt->records = ioRecordsRead(unit());
    closeFile(name, status);
}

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
    if (gAttempt) gAttempt->records = ioRecordsRead(unit());
    explainFailure(name, status);
    closeFile(name, cst);
    if (status != 0) return;
    read = true;
    status = prepare(name, 512, Prep::kFold);
    if (cst != 0) status = cst;
    if (status != 0) return;
    commit(e);
}

// Runs one layout of the chain as a try: its messages held in A.
template <class Read>
void tryLayout(Attempt& a, Read read) {
    gAttempt = &a;
    read();
    gAttempt = nullptr;
}

// How far a failed try got, for the message the chain shows: one that
// failed on a value or a record beyond its first (2) before one the file
// ended between records (1) before one that failed before its data (0);
// then the one that read more records.
long tryRank(const Attempt& a) {
    const int kind = !a.inData || a.firstData ? 0 : a.atBoundary ? 1 : 2;
    return long(kind) * 1000000L + a.records;
}

}  // namespace

void ASCCMR(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status) {
    bool read = false;
    asccmrRead(name, y, comm, ihdr, rhdr, status, read);
}

void readCmuLayouts(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
                    FView1<real> rhdr, int4& status) {
    // The raw layout first.  A folded file fails it on its first data record
    // (the folded layout's fifth comment line), or, with the calibrated
    // layout, by ending between two records; only then is another layout
    // tried.  A raw file damaged or cut anywhere else is refused as raw.
    Attempt raw, fold, cal;
    bool read = false;
    tryLayout(raw, [&] { asccmrRead(name, y, comm, ihdr, rhdr, raw.status, read); });
    status = raw.status;
    if (raw.status == 0 || read || (!raw.firstData && !raw.atBoundary)) {
        if (!raw.message.empty()) ERRMSG(raw.message);
        return;
    }
    const Attempt* tried[3] = {&raw, nullptr, nullptr};
    if (raw.firstData) {
        tryLayout(fold, [&] { ASCCMP(name, y, comm, ihdr, rhdr, fold.status); });
        tried[1] = &fold;
        if (fold.status == 0) {
            status = 0;
            return;
        }
        if (!fold.firstData && !fold.atBoundary) {
            // More records than the folded layout holds: a raw file
            // damaged in its first data record, refused as raw.
            const Attempt& why = fold.more ? raw : fold;
            if (!why.message.empty()) ERRMSG(why.message);
            status = why.status;
            return;
        }
    }
    tryLayout(cal, [&] { ASCCMF(name, y, comm, ihdr, rhdr, cal.status); });
    tried[2] = &cal;
    if (cal.status == 0) {
        status = 0;
        return;
    }
    const Attempt* best = &raw;
    for (const Attempt* a : tried)
        if (a && !a->more && tryRank(*a) > tryRank(*best)) best = a;
    if (!best->message.empty()) ERRMSG(best->message);
    status = best->status;
}

void ASCCMP(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!beginCmu(e, name, status)) return;
    status = readComments(1, 5);
    if (status == 0) status = readCmu(name, 32, R.y.data());
    if (status == 0) status = checkFileEnd(name);
    closeCmu(name, status);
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
    if (status == 0) status = checkFileEnd(name);
    closeCmu(name, status);
    if (status != 0) return;
    R.ihdr(1) = 256;
    commit(e);
}

void ASCEMU(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    if (!openFile(name, 14, status)) return;
    status = readComments(3, 1);
    if (status == 0) status = readComments(1, 2);
    if (status == 0) status = readList(unit(), FView1<real>(R.y.data(), 256));
    const bool endCut = status == 0 && ioLastListRead().endCut;
    closeFile(name, status);
    if (status != 0) return;
    if (endCut) tellListNote(name, ListReadNote{0, false, true}, 256, 256);
    R.ihdr(1) = 256;
    commit(e);
}

void VRMASC(std::string_view name, int4 /*nmax*/, FView1<real> y, int4 /*ncomm*/, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status) {
    const Entry e{y, comm, ihdr, rhdr, {}};
    if (!begin(e, status)) return;
    if (!openFile(name, 15, status)) return;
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
        status = readLine();
        if (status == 0) status = checkEven(name, 13, 7, 8, 8 * (r - 1), 256);
        if (status == 0)
            status = readFmt(R.line.view(), "(I6,8I7)", label, FView1<int4>(R.cnt.data(), 8));
        if (status != 0) break;
        if (r == 1 && label != 0) {
            status = St::kSawtoothLabel;
            break;
        }
        for (int j = 1; j <= 8; ++j) cnt((r - 1) * 8 + j) = R.cnt(j);
    }
    closeFile(name, status);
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
    if (!openFile(name, 16, status)) return;
    status = readComments(1, 4);
    int4 nraw = 0;
    if (status == 0) status = readList(unit(), nraw);
    if (status == 0 && (nraw < 1 || nraw > kMaxChan)) {
        say("Impoper value for Nchan in Monash file.");
        status = St::kBadArg1;
    }
    if (status == 0) status = readComments(5, 2);
    for (int l = 0; l < nraw / 8 && status == 0; ++l)
        status = readList(unit(), FView1<real>(R.raw.data() + 8 * l, 8));
    if (status == 0 && nraw % 8 != 0)
        status = readList(unit(), FView1<real>(R.raw.data() + 8 * (nraw / 8), nraw % 8));
    const bool endCut = status == 0 && ioLastListRead().endCut;
    explainFailure(name, status);
    int4 cst = 0;
    closeFile(name, cst);
    if (status != 0) return;
    if (endCut) tellListNote(name, ListReadNote{0, false, true}, nraw, nraw);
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
    if (!openFile(name, 17, status)) return;
    status = skipLines(1);
    if (status == 0) status = readComments(1, 2);
    if (status == 0 && R.comm(1).sub(1, 7) != std::string_view("Maestro")) {
        say("~Error~:  " + fileOf(name) + ", line 2: no \"Maestro\"; not a pulse-height file.");
        status = St::kBadArg1;
    }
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
        status = readLine();
        if (status == 0) status = checkEven(name, 17, 10, m, 12 * r, kMaxRaw);
        if (status == 0) status = readFmt(R.line.view(), "(7X,12I10)", FView1<int4>(R.cnt.data(), m));
        for (int j = 1; j <= m && status == 0; ++j) cnt(12 * r + j) = R.cnt(j);
    }
    closeFile(name, status);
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
