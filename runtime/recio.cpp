// Units and files of the record layer: opening, closing, record transfer for
// text and direct-access files, and the internal records.
#include "runtime/recio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/boundedfile.h"
#include "runtime/nowaitopen.h"
#include "runtime/recio_impl.h"
#include "runtime/workfile.h"

using namespace recio_detail;

namespace {

// A Unit owns fp and line as raw resources and has no destructor, so code that overwrites an entry
// must close the stream and free the buffer first. The console has no stream here: its fp stays
// null and the source and sink use stdin and stdout.
struct Unit {
    bool open = false;
    bool console = false;
    bool canRead = false;
    bool canWrite = false;
    bool lastWrite = false;  // last transfer was a write (stdio needs a seek to switch)
    // Stays set until the unit is closed or opened again. One failed write is enough to keep
    // closeUnit from putting a kReplace work file in place.
    bool writeFailed = false;
    FileStatus status = FileStatus::kOld;
    FileAccess access = FileAccess::kSequential;
    int recl = 0;
    std::FILE* fp = nullptr;
    std::string name;      // the file as named
    WorkFile work;         // kReplace: the work file written
    char* line = nullptr;  // the record last read (line[0, len)), a buffer of cap bytes
    std::size_t cap = 0, len = 0;
    long long bound = -1;  // bytes a read may take since the open or rewind (-1: no bound)
    long long taken = 0;   // bytes read since the open or rewind
    long records = 0;      // records read since the open or rewind
    bool unended = false;  // the record last read ended the file without a line end
    std::string out;    // record being built
    std::string bytes;  // direct-access record buffer
};

// RECUNITS: the unit table, kept from one call to the next (which file
// each unit is connected to, its buffers); resetRecunits gives the start.
struct RecunitsBlock {
    // The unit number is the index, hence the extra entry: numbers 0 to 999 need 1000 units.
    Unit U[kIoMaxUnit + 1];
};
RecunitsBlock RECUNITS;

std::string trimName(std::string_view name) { return std::string(trimRight(name)); }

// Follows links, as stat does. A name that cannot be examined, such as a missing file, counts as
// no directory, and the open that follows decides.
bool isDir(const std::string& n) {
    struct stat st {};
    return ::stat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gate for the calls that work on a connected unit: it checks the range, then the connection, and
// returns null with the reason in status. The pointer leads into the table itself, so changes made
// through it last.
Unit* unitFor(int unit, int& status) {
    if (unit < 0 || unit > kIoMaxUnit) {
        status = Io::kBadUnit;
        return nullptr;
    }
    Unit& u = RECUNITS.U[unit];
    // The console connects itself on first use, and again after resetRecunits has cleared the
    // table. No ioOpen is needed for it, and ioOpen refuses unit 0.
    if (unit == kIoConsole && !u.open) {
        u.open = u.console = u.canRead = u.canWrite = true;
    }
    if (!u.open) {
        status = Io::kNotConnected;
        return nullptr;
    }
    status = Io::kOk;
    return &u;
}

// Between reading and writing stdio needs a seek.  A sequential file ends
// with the record written: the first write after opening, reading or
// rewinding cuts the file at the present position.
int switchTo(Unit& u, bool write) {
    // The console leaves here at once because its fp is null, so it is never sought or cut. For
    // files lastWrite is false after opening and rewinding, which makes the first write count as a
    // switch.
    if (!u.fp || u.lastWrite == write) return Io::kOk;
    // A seek by zero keeps the logical position but makes stdio write out pending output or drop
    // what it read ahead, as the C standard requires between the two directions.
    std::fseek(u.fp, 0, SEEK_CUR);
    u.lastWrite = write;
    // Append and direct files must keep what follows the position, so only sequential ones are
    // cut. With three 10-byte lines of which one has been read, the next write cuts the file to 10
    // bytes and the new record becomes the second.
    if (write && u.access == FileAccess::kSequential &&
        ::ftruncate(::fileno(u.fp), ::ftello(u.fp)) != 0) {
        u.writeFailed = true;
        return Io::kWriteFail;
    }
    return Io::kOk;
}

// The next record of U into u.line[0, u.len) (its line end and a CR before
// it dropped), taking at most the unit's bound and kMaxRecord characters: a
// longer record is not read on (Io::kRecordOverflow), nor is a file past its
// bound (Io::kTooLarge).
int readRecord(Unit& u, std::FILE* fp) {
    // Bytes still allowed for this unit. An unbounded unit gets the largest long long, so the
    // tests below need no separate case.
    const long long room = u.bound >= 0 ? u.bound - u.taken : LLONG_MAX;
    // Characters this record may take before it is too long (its line end
    // not counted) and bytes before the bound.
    const std::size_t most = std::size_t(kMaxRecord);
    std::size_t n = 0;
    long long got = 0;
    int c = EOF;
    for (;;) {
        // The unlocked form saves a lock per character, so a stream must not be read by two
        // threads at once.
        c = getc_unlocked(fp);
        if (c == EOF || c == '\n') break;
        // The end of file and the line end are tested first, so a file of exactly bound bytes
        // still reads to its end, and a record of exactly kMaxRecord characters passes. Only one
        // more character fails. The bound wins when both limits are met.
        if (got >= room || n >= most) {
            // Given up: what was taken counts against the bound all the same.
            u.taken += got;
            return got >= room ? Io::kTooLarge : Io::kRecordOverflow;
        }
        ++got;
        if (n == u.cap) {
            // Doubling keeps the number of reallocations small: 256, 512, 1024 and so on. The
            // buffer stays with the unit, so later records of similar length allocate nothing.
            const std::size_t cap = u.cap < 256 ? 256 : 2 * u.cap;
            char* p = static_cast<char*>(std::realloc(u.line, cap));
            // When realloc fails the old buffer is still valid and still held by u.line, so
            // closing the unit frees it.
            if (!p) return Io::kReadFail;
            u.line = p;
            u.cap = cap;
        }
        u.line[n++] = char(c);
    }
    if (c == '\n') {
        // The line end is a byte of the file too and counts against the bound, though not against
        // the record length.
        if (got >= room) {
            u.taken += got;
            return Io::kTooLarge;
        }
        ++got;
    } else {
        // getc returns EOF for an error as well, and only ferror tells them apart. Clearing the
        // flag lets a later read try again; the characters gathered so far are not delivered.
        if (std::ferror(fp)) {
            std::clearerr(fp);
            return Io::kReadFail;
        }
        // No byte before the end means there is no further record. An empty line differs, since
        // its line end made got 1, and it is delivered as a record of length 0.
        if (got == 0) return Io::kEof;
    }
    u.taken += got;
    u.unended = c != '\n';
    ++u.records;
    // The CR has already been counted in taken: "AB\r\n" adds 4 bytes to taken but gives a record
    // of length 2.
    if (n > 0 && u.line[n - 1] == '\r') --n;
    u.len = n;
    return Io::kOk;
}

// Hands the records of a unit to the format and list readers. It holds no position of its own, so
// one can be made for each call while the unit carries the state.
class UnitSource : public RecSource {
public:
    explicit UnitSource(Unit& u) : u_(u) {}
    int next(std::string_view& rec) override {
        std::FILE* fp = u_.console ? stdin : u_.fp;
        // The status can be ignored: switching to reading has no failing path, as only the cut
        // made before a write can fail.
        switchTo(u_, false);
        if (int st = readRecord(u_, fp)) return st;
        // The view points into the unit's buffer and holds only until the next record is read,
        // which overwrites the buffer or may move it.
        rec = std::string_view(u_.line, u_.len);
        return Io::kOk;
    }
    bool unended() const override { return u_.unended; }

private:
    Unit& u_;
};

// Takes finished records from the format and list writers and adds the line end. A failure is also
// noted in the unit, because closeUnit needs it later to decide about the work file.
class UnitSink : public RecSink {
public:
    explicit UnitSink(Unit& u) : u_(u) {}
    int put(std::string_view rec) override {
        std::FILE* fp = u_.console ? stdout : u_.fp;
        if (int st = switchTo(u_, true)) return st;
        if (std::fwrite(rec.data(), 1, rec.size(), fp) != rec.size() ||
            std::fputc('\n', fp) == EOF) {
            u_.writeFailed = true;
            return Io::kWriteFail;
        }
        // Console records are flushed one by one so that they show at once, even when standard
        // output is buffered.
        if (u_.console) std::fflush(fp);
        return Io::kOk;
    }

private:
    Unit& u_;
};

// Internal records: one text, lines separated by '\n' (a '\r' before it is dropped).
class TextSource : public RecSource {
public:
    TextSource(std::string_view t, bool multi) : t_(t), multi_(multi) {}
    int next(std::string_view& rec) override {
        if (done_) return Io::kEof;
        std::size_t e = multi_ ? t_.find('\n') : std::string_view::npos;
        if (e == std::string_view::npos) {
            rec = t_;
            done_ = true;
        } else {
            rec = t_.substr(0, e);
            t_.remove_prefix(e + 1);
            // A final line end closes the last record and does not start an empty one: "1 2\n3\n"
            // gives "1 2" and "3", then Io::kEof.
            if (multi_ && t_.empty()) done_ = true;
        }
        if (multi_ && !rec.empty() && rec.back() == '\r') rec.remove_suffix(1);
        return Io::kOk;
    }

private:
    std::string_view t_;
    bool multi_;
    bool done_ = false;
};

// Room for a single record of n characters. A second record fails like one that is too long, and a
// record that does not fit leaves the target unchanged.
class FixedSink : public RecSink {
public:
    FixedSink(char* p, int n) : p_(p), n_(n) {}
    int put(std::string_view rec) override {
        if (used_) return Io::kRecordOverflow;
        used_ = true;
        if (int(rec.size()) > n_) return Io::kRecordOverflow;
        textAssign(p_, n_, rec);
        return Io::kOk;
    }

private:
    char* p_;
    int n_;
    bool used_ = false;
};

class StringSink : public RecSink {
public:
    explicit StringSink(std::string& s) : s_(s) {}
    int put(std::string_view rec) override {
        // The separator goes before each record but the first, so the text has no trailing '\n'.
        if (!first_) s_.push_back('\n');
        first_ = false;
        s_.append(rec);
        return Io::kOk;
    }

private:
    std::string& s_;
    bool first_ = true;
};

// Shared by every internal write, which keeps its capacity between calls. Two such writes must
// therefore not run at the same time.
std::string gScratchBuf;  // scratch of one call: record buffer of internal writes

// Little-endian byte order of direct-access records.
void putLE(char* p, std::uint32_t v, int n) {
    // Shifting the value gives the same bytes on any machine: 0x01020304 with n = 4 is stored as
    // 04 03 02 01. n may be at most 4, the width of v.
    for (int i = 0; i < n; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
std::uint32_t getLE(const char* p, int n) {
    std::uint32_t v = 0;
    // The step through unsigned char matters where char is signed: byte 0xFF would otherwise widen
    // to 0xFFFFFFFF and spoil the higher bytes.
    for (int i = 0; i < n; ++i) v |= std::uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}
int itemBytes(const IoItem& it) {
    switch (it.kind) {
        case IoItem::kInt4:
        case IoItem::kReal4:
            return 4;
        case IoItem::kInt2:
            return 2;
        case IoItem::kReal8:
            return 8;
        case IoItem::kText:
            return it.len;
    }
    return 0;
}
// Bytes the items take in a direct-access record. The record calls compare this with recl before
// moving anything, and that check is what keeps their copy loops inside the buffer.
long recordBytes(const IoItem* items, int n) {
    long total = 0;
    for (int i = 0; i < n; ++i) total += long(itemBytes(items[i])) * items[i].count;
    return total;
}

// Releases the stream and buffers whatever the outcome, so the unit is free again even when a
// failure is returned. The first failure met decides the status.
int closeUnit(Unit& u, CloseMode mode) {
    int st = Io::kOk;
    if (u.fp) {
        // The stream is closed before the work file is put in place, because fclose writes the
        // last buffered output and may be the first to report a full disk.
        if (std::fclose(u.fp) != 0) st = Io::kCloseFail;
        u.fp = nullptr;
    }
    if (u.status == FileStatus::kReplace) {
        // Three conditions must hold before the old file is replaced: the caller keeps the result,
        // the close succeeded and no write failed. Otherwise the work file is only discarded.
        if (mode == CloseMode::kKeep && st == Io::kOk && !u.writeFailed) {
            if (workFileCommit(u.work) != 0) st = Io::kCloseFail;
        } else if (u.writeFailed && st == Io::kOk && mode == CloseMode::kKeep) {
            st = Io::kWriteFail;
        }
        workFileDiscard(u.work);  // nothing left behind once put in place
    } else if (mode == CloseMode::kDelete && u.status != FileStatus::kScratch) {
        // Scratch units are left out because ioOpen stores whatever name it was given, and that
        // name may belong to an unrelated file. The temporary file itself goes when its stream is
        // closed.
        if (std::remove(u.name.c_str()) != 0 && st == Io::kOk) st = Io::kCloseFail;
    }
    std::free(u.line);
    u.line = nullptr;
    u.cap = u.len = 0;
    u.bound = -1;
    u.taken = u.records = 0;
    u.unended = false;
    u.open = u.canRead = u.canWrite = u.writeFailed = u.lastWrite = false;
    u.name.clear();
    return st;
}

// The work file of a replaced file, open for writing.
std::FILE* openWork(const std::string& name, WorkFile& w) {
    int err = 0;
    const int fd = workFileCreate(name, w, err);
    if (fd < 0) return nullptr;
    // fdopen never truncates, whatever the mode says. The "+" allows records to be read back after
    // a rewind.
    std::FILE* fp = ::fdopen(fd, "w+b");
    if (!fp) {
        ::close(fd);
        // Without a stream the unit will not be connected and closeUnit will not run for it, so
        // the work file has to be dropped here.
        workFileDiscard(w);
    }
    return fp;
}

// Opens NAME (FLAGS as for open(2)) as a stream of MODE without ever
// waiting: a FIFO or a socket is refused (opening or reading one waits for
// another program), and so is a device unless the stream only appends (the
// contents of a device such as /dev/zero have no end).  Null, with nothing
// changed, when refused or when the open fails.
std::FILE* openNoWait(const std::string& name, int flags, const char* mode) {
    // True for O_WRONLY | O_APPEND, with or without O_CREAT, and false for O_RDWR, which could
    // also read.
    const bool appendsOnly = (flags & O_ACCMODE) == O_WRONLY && (flags & O_APPEND) != 0;
    int err = 0;
    // The leading :: is needed: the plain name would find this three-argument function and hide
    // the one from nowaitopen.h.
    const int fd = ::openNoWait(name, flags, appendsOnly, err);
    if (fd < 0) return nullptr;
    std::FILE* fp = ::fdopen(fd, mode);
    if (!fp) ::close(fd);
    return fp;
}

}  // namespace

int ioOpen(int unit, std::string_view nameIn, FileStatus status, FileAccess access, int recl) {
    if (unit <= kIoConsole || unit > kIoMaxUnit) return Io::kBadUnit;
    Unit& u = RECUNITS.U[unit];
    // A unit still in use is closed first, keeping its file. This happens before the other
    // arguments are checked, so a failed open leaves the unit unconnected rather than on its
    // former file.
    if (u.open) closeUnit(u, CloseMode::kKeep);
    bool direct = access == FileAccess::kDirect;
    if (direct && (recl < 1 || recl > 65536)) return Io::kOpenFail;
    std::string name = trimName(nameIn);
    if (status != FileStatus::kScratch && (name.empty() || isDir(name))) return Io::kOpenFail;
    std::FILE* fp = nullptr;
    bool canRead = true, canWrite = true;
    bool exists = status != FileStatus::kScratch && ::access(name.c_str(), F_OK) == 0;
    switch (status) {
        case FileStatus::kOld:
            if (!exists) return Io::kOpenFail;
            if (direct) {
                fp = openNoWait(name, O_RDWR, "r+b");
                if (!fp) {
                    // A file that may not be written is still opened for reading; canWrite then
                    // makes writeRecItems answer Io::kBadAccess.
                    fp = openNoWait(name, O_RDONLY, "rb");
                    canWrite = false;
                }
            } else if (access == FileAccess::kAppend) {
                fp = openNoWait(name, O_WRONLY | O_APPEND, "ab");
                canRead = false;
            } else {
                fp = openNoWait(name, O_RDONLY, "rb");
                canWrite = false;
            }
            break;
        case FileStatus::kNew: {
            // O_EXCL makes the system itself refuse an existing name, so a file created by another
            // program just before this call is not overwritten.
            fp = openNoWait(name, O_RDWR | O_CREAT | O_EXCL, "w+b");
            if (!fp) return Io::kOpenFail;
            break;
        }
        case FileStatus::kUnknown:
            if (access == FileAccess::kAppend) {
                fp = openNoWait(name, O_WRONLY | O_APPEND | O_CREAT, "ab");
                canRead = false;
            } else if (exists) {
                // Kept until the first write (sequential: cut there).
                fp = openNoWait(name, O_RDWR, "r+b");
            } else {
                fp = openNoWait(name, O_RDWR | O_CREAT | O_TRUNC, "w+b");
            }
            break;
        case FileStatus::kReplace:
            if (access == FileAccess::kAppend) return Io::kOpenFail;
            fp = openWork(name, u.work);
            break;
        case FileStatus::kScratch:
            // The stream can be both written and read, and the system removes the file when it is
            // closed.
            fp = std::tmpfile();
            break;
    }
    if (!fp) {
        u.work = WorkFile{};
        return Io::kOpenFail;
    }
    // The unit changes to connected only here, once a stream exists, so the failure returns above
    // never leave one half open.
    u.open = true;
    u.console = false;
    u.canRead = canRead;
    u.canWrite = canWrite;
    u.lastWrite = false;
    u.writeFailed = false;
    u.status = status;
    u.access = access;
    u.recl = direct ? recl : 0;
    u.fp = fp;
    u.name = name;
    u.bound = -1;
    u.taken = u.records = 0;
    u.unended = false;
    return Io::kOk;
}

int ioOpenBounded(int unit, std::string_view nameIn, long long maxBytes) {
    if (unit <= kIoConsole || unit > kIoMaxUnit) return Io::kBadUnit;
    Unit& u = RECUNITS.U[unit];
    if (u.open) closeUnit(u, CloseMode::kKeep);
    const std::string name = trimName(nameIn);
    std::string problem;
    const int fd = openRegularFile(name, maxBytes, problem);
    // rfind with position 0 tests for a prefix. The message of openRegularFile must keep beginning
    // with "larger" for Io::kTooLarge to be told from the other failures.
    if (fd < 0) return problem.rfind("larger", 0) == 0 ? Io::kTooLarge : Io::kOpenFail;
    std::FILE* fp = ::fdopen(fd, "rb");
    if (!fp) {
        ::close(fd);
        return Io::kOpenFail;
    }
    // The buffer must be freed before the whole entry is overwritten, or its pointer would be
    // lost. The fresh Unit also leaves canWrite false, so writes are refused.
    std::free(u.line);
    u = Unit{};
    u.open = true;
    u.canRead = true;
    u.status = FileStatus::kOld;
    u.access = FileAccess::kSequential;
    u.fp = fp;
    u.name = name;
    u.bound = maxBytes;
    return Io::kOk;
}

long ioRecordsRead(int unit) {
    int st;
    const Unit* u = unitFor(unit, st);
    return u ? u->records : 0;
}

bool ioRecordUnended(int unit) {
    int st;
    const Unit* u = unitFor(unit, st);
    return u && u->unended;
}

int ioClose(int unit, CloseMode mode) {
    int st;
    Unit* u = unitFor(unit, st);
    if (!u) return st;
    // The console cannot be disconnected; closing it succeeds and changes nothing.
    if (u->console) return Io::kOk;
    return closeUnit(*u, mode);
}

void resetRecunits() {
    for (Unit& u : RECUNITS.U) {
        if (u.fp) std::fclose(u.fp);
        // The status stays kReplace after closeUnit, so open is what tells whether a work file is
        // still pending. It is discarded, never put in place.
        if (u.open && u.status == FileStatus::kReplace) workFileDiscard(u.work);
        std::free(u.line);
        u = Unit{};
    }
}

void ioCloseAll() {
    // Starts at 1 because unit 0 has no stream of its own.
    for (int i = 1; i <= kIoMaxUnit; ++i)
        if (RECUNITS.U[i].open) closeUnit(RECUNITS.U[i], CloseMode::kKeep);
}

// True for unit 0 in every case, as unitFor connects the console while looking it up.
bool ioConnected(int unit) {
    int st;
    return unitFor(unit, st) != nullptr;
}

bool ioExists(std::string_view name) {
    std::string n = trimName(name);
    return !n.empty() && ::access(n.c_str(), F_OK) == 0;
}

int ioRewind(int unit) {
    int st;
    Unit* u = unitFor(unit, st);
    if (!u) return st;
    if (u->console || u->access == FileAccess::kDirect) return Io::kBadAccess;
    // Output still buffered may fail to be written here; the failure is remembered so that a
    // kReplace unit keeps its old file.
    if (std::fflush(u->fp) != 0) u->writeFailed = true;
    std::rewind(u->fp);
    // Makes the next write count as a switch again, so on a sequential file it cuts everything and
    // starts the file anew.
    u->lastWrite = false;
    // The byte bound starts afresh with the rewind, so a bounded file can be read in full a second
    // time.
    u->taken = u->records = 0;
    u->unended = false;
    return Io::kOk;
}

// ---------------------------------------------------------------------------

int readFmtItems(int unit, const Fmt& f, const IoItem* items, int n) {
    int st;
    Unit* u = unitFor(unit, st);
    if (!u) return st;
    if (!u->canRead || u->access == FileAccess::kDirect) return Io::kBadAccess;
    UnitSource src(*u);
    return fmtRead(src, f, items, n);
}

int writeFmtItems(int unit, const Fmt& f, const IoItem* items, int n) {
    int st;
    Unit* u = unitFor(unit, st);
    if (!u) return st;
    if (!u->canWrite || u->access == FileAccess::kDirect) return Io::kBadAccess;
    UnitSink sink(*u);
    // The record is built in the unit's own buffer, which keeps its capacity from one write to the
    // next.
    return fmtWrite(sink, u->out, f, items, n);
}

int readFmtTextItems(std::string_view record, const Fmt& f, const IoItem* items, int n) {
    TextSource src(record, false);
    return fmtRead(src, f, items, n);
}

int writeFmtTextItems(char* record, int len, const Fmt& f, const IoItem* items, int n) {
    FixedSink sink(record, len);
    return fmtWrite(sink, gScratchBuf, f, items, n);
}

int writeFmtStringItems(std::string& record, const Fmt& f, const IoItem* items, int n) {
    // The items are formatted after this, so none of them may be a view of record itself.
    record.clear();
    StringSink sink(record);
    return fmtWrite(sink, gScratchBuf, f, items, n);
}

int readListItems(int unit, const IoItem* items, int n) {
    int st;
    Unit* u = unitFor(unit, st);
    if (!u) return st;
    if (!u->canRead || u->access == FileAccess::kDirect) return Io::kBadAccess;
    UnitSource src(*u);
    return listRead(src, items, n);
}

int readListTextItems(std::string_view text, const IoItem* items, int n) {
    // Here line ends separate records, since a list may run on over several lines;
    // readFmtTextItems takes its text as one record.
    TextSource src(text, true);
    return listRead(src, items, n);
}

int writeListItems(int unit, const IoItem* items, int n) {
    int st;
    Unit* u = unitFor(unit, st);
    if (!u) return st;
    if (!u->canWrite || u->access == FileAccess::kDirect) return Io::kBadAccess;
    UnitSink sink(*u);
    return listWrite(sink, u->out, items, n);
}

int writeListStringItems(std::string& record, const IoItem* items, int n) {
    record.clear();
    StringSink sink(record);
    return listWrite(sink, gScratchBuf, items, n);
}

int readRecItems(int unit, int rec, const IoItem* items, int n) {
    int st;
    Unit* u = unitFor(unit, st);
    if (!u) return st;
    if (u->access != FileAccess::kDirect || !u->canRead) return Io::kBadAccess;
    if (rec < 1) return Io::kBadRecord;
    // Checked before the file is touched. Items shorter than the record are allowed, and the rest
    // of its bytes are ignored.
    if (recordBytes(items, n) > u->recl) return Io::kRecordOverflow;
    u->bytes.resize(std::size_t(u->recl));
    switchTo(*u, false);
    // Records count from 1: record 3 of length 100 starts at byte 200. The cast comes before the
    // product so that it is computed in off_t and not in int.
    if (::fseeko(u->fp, off_t(rec - 1) * u->recl, SEEK_SET) != 0) return Io::kReadFail;
    std::size_t got = std::fread(u->bytes.data(), 1, std::size_t(u->recl), u->fp);
    // With records of 100 bytes in a 250-byte file, record 3 gets 50 bytes and gives
    // Io::kShortRecord, while record 4 gets none and gives Io::kEof. The items stay unchanged in
    // both cases.
    if (got < std::size_t(u->recl)) {
        // The error flag has to be saved before clearerr wipes it together with the end-of-file
        // flag.
        bool err = std::ferror(u->fp);
        std::clearerr(u->fp);
        if (err) return Io::kReadFail;
        return got == 0 ? Io::kEof : Io::kShortRecord;
    }
    const char* p = u->bytes.data();
    for (int i = 0; i < n; ++i) {
        const IoItem& it = items[i];
        for (int k = 0; k < it.count; ++k) {
            switch (it.kind) {
                case IoItem::kInt4:
                    static_cast<int4*>(it.p)[k] = int4(getLE(p, 4));
                    p += 4;
                    break;
                case IoItem::kInt2:
                    static_cast<int2*>(it.p)[k] = int2(getLE(p, 2));
                    p += 2;
                    break;
                case IoItem::kReal4: {
                    std::uint32_t b = getLE(p, 4);
                    // Copying the bits keeps the value exactly, NaN included, and avoids reading
                    // an integer through a float pointer.
                    std::memcpy(static_cast<float*>(it.p) + k, &b, 4);
                    p += 4;
                    break;
                }
                case IoItem::kReal8: {
                    // The low word comes first: 1.0 is 0x3FF0000000000000, so its first four bytes
                    // are zero and the next four hold 0x3FF00000.
                    std::uint64_t b = getLE(p, 4) | (std::uint64_t(getLE(p + 4, 4)) << 32);
                    std::memcpy(static_cast<double*>(it.p) + k, &b, 8);
                    p += 8;
                    break;
                }
                case IoItem::kText:
                    std::memcpy(static_cast<char*>(it.p) + std::size_t(k) * std::size_t(it.len), p,
                                std::size_t(it.len));
                    p += it.len;
                    break;
            }
        }
    }
    return Io::kOk;
}

int writeRecItems(int unit, int rec, const IoItem* items, int n) {
    int st;
    Unit* u = unitFor(unit, st);
    if (!u) return st;
    if (u->access != FileAccess::kDirect || !u->canWrite) return Io::kBadAccess;
    if (rec < 1) return Io::kBadRecord;
    if (recordBytes(items, n) > u->recl) return Io::kRecordOverflow;
    // Filling with zeros first clears the previous record from the buffer and pads a record whose
    // items are shorter than recl.
    u->bytes.assign(std::size_t(u->recl), '\0');
    char* p = u->bytes.data();
    for (int i = 0; i < n; ++i) {
        const IoItem& it = items[i];
        for (int k = 0; k < it.count; ++k) {
            switch (it.kind) {
                case IoItem::kInt4:
                    putLE(p, std::uint32_t(static_cast<const int4*>(it.p)[k]), 4);
                    p += 4;
                    break;
                case IoItem::kInt2:
                    // Passing through 16 unsigned bits keeps the two's complement form: -2 becomes
                    // 0xFFFE and is stored as FE FF.
                    putLE(p, std::uint32_t(std::uint16_t(static_cast<const int2*>(it.p)[k])), 2);
                    p += 2;
                    break;
                case IoItem::kReal4: {
                    std::uint32_t b;
                    std::memcpy(&b, static_cast<const float*>(it.p) + k, 4);
                    putLE(p, b, 4);
                    p += 4;
                    break;
                }
                case IoItem::kReal8: {
                    std::uint64_t b;
                    std::memcpy(&b, static_cast<const double*>(it.p) + k, 8);
                    putLE(p, std::uint32_t(b), 4);
                    putLE(p + 4, std::uint32_t(b >> 32), 4);
                    p += 8;
                    break;
                }
                case IoItem::kText:
                    std::memcpy(
                        p, static_cast<const char*>(it.p) + std::size_t(k) * std::size_t(it.len),
                        std::size_t(it.len));
                    p += it.len;
                    break;
            }
        }
    }
    // The record is complete before the file is touched. On a direct unit the switch does not cut
    // the file, so the records behind this one survive.
    if (int st2 = switchTo(*u, true)) return st2;
    // The full recl bytes are written each time, which keeps later records at their places.
    // Writing record 5 of length 100 to an empty file leaves bytes 0 to 399 reading as zeros.
    if (::fseeko(u->fp, off_t(rec - 1) * u->recl, SEEK_SET) != 0 ||
        std::fwrite(u->bytes.data(), 1, std::size_t(u->recl), u->fp) != std::size_t(u->recl)) {
        u->writeFailed = true;
        return Io::kWriteFail;
    }
    return Io::kOk;
}
