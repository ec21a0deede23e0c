#pragma once
// Record files: every file the program reads or writes goes through here.
//
// Units.  An integer unit number (0..kIoMaxUnit) is connected to a file by
// ioOpen and released by ioClose.  Unit 0 is the console: it is always
// connected, reads lines from the standard input and writes to the standard
// output.  Text files are read with LF or CRLF line ends (a last line without
// a line end is a record too) and written with LF.
//
// Calls.  Every call returns a status of runtime/recio_status.h: Io::kOk,
// Io::kEof when a read runs past the last record, a positive code for each
// failure.  A failed read leaves the items not yet reached unchanged.
//
// Formatted records follow a field description written as in the layouts of
// the program's files, e.g. "(2X,21(A10,3X))", "(1X,20(E12.5,1X))",
// "(A15,4I5)", "(F10.4)", "(1PE12.5)":
//   Aw  Iw[.m]  Fw.d  Ew.d[Ee]  Dw.d  Gw.d[Ee]  nX  Tn  TLn  TRn  'text' "text"
//   nHtext  /  :  kP  S SP SS  BN BZ  r(...) repeated groups, r before a field.
// When the items outlast the description, a new record starts and the
// description resumes at the last top-level group (or at its start).
// Output: numbers right-justified; a value that does not fit its field gives
// asterisks; a non-finite real gives "Infinity", "Inf" or "NaN" right-justified
// (asterisks when even those do not fit); blanks produced by a skip after the
// last character of a record are not written.
// Records: a text record longer than 1 MiB (2^20 characters) is not read:
// Io::kRecordOverflow, whatever the unit (no read grows without end).
// Input: a field is read by its width; a record shorter than the fields is
// read as if padded with blanks; blanks inside a numeric field are ignored and
// a blank field is zero; a real field takes an exponent with E, D or a bare
// sign, and a field without a point has d implied decimals.  A field that is
// not a number (including a lone sign or point), NaN, Infinity and a value
// beyond the real range give Io::kConvert.
//
// List-directed (free-format) records: readList takes numbers and texts
// separated by blanks, commas and line ends, across records, starting on a new
// record; r*value repeats, r* and an empty value between commas leave the item
// unchanged, a slash ends the list leaving the rest unchanged; texts stand
// between apostrophes or quotation marks (doubled inside), or bare when they
// hold no blank, comma or slash.  What follows the last value on its record is
// skipped.  writeList writes one record beginning with a blank: integers in 12
// columns, reals in the general form G15.7, texts unchanged; a new record
// (again with a leading blank) starts before an item that would pass column 80.
//
// Direct-access files hold fixed-length binary records numbered from 1:
// 4-byte reals, 4- and 2-byte integers, little-endian, texts as their bytes.
// Reading a record wholly past the end of the file gives Io::kEof, one that
// the file ends inside of gives Io::kShortRecord; items longer than the
// record give Io::kRecordOverflow.  A record written with fewer bytes than its
// length is filled with zero bytes.
//
// Internal records: readFmt/readList on a std::string_view read numbers from
// text; writeFmt into an FTextRef (blank-padded, Io::kRecordOverflow when the
// record is too short) or a std::string formats numbers into text.
//
// Items: int4, int2, real, real8, FText<N>, FTextRef, text values (output), and
// arrays of them as FView1, FArray with one dimension or std::span, taken
// element by element in order; an IoList when a loop assembles the items.
//
// Replacing a file safely: FileStatus::kReplace writes to a work file beside
// the file the name leads to (runtime/workfile.h: links followed, permissions
// kept), which ioClose puts in place only when every write succeeded and the
// caller keeps it; otherwise the old file stays as it was.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "runtime/recio_status.h"

inline constexpr int kIoMaxUnit = 999;
inline constexpr int kIoConsole = 0;

enum class FileStatus {
    kOld,      // must exist; sequential: read; direct: read and write
    kNew,      // must not exist; created
    kUnknown,  // created when missing; sequential: the first write ends the file there
    kReplace,  // written to a temporary file, renamed over the old one by ioClose
    kScratch,  // a nameless temporary file, read and write, deleted on close
};
enum class FileAccess {
    kSequential,  // formatted records
    kAppend,      // formatted records added after the existing ones
    kDirect,      // fixed-length binary records (recl bytes)
};
enum class CloseMode { kKeep, kDelete };

// Connects unit to the file name (trailing blanks ignored).  recl: bytes per
// record, direct access only (1..65536).  Status: Io::kOk, kBadUnit (unit
// outside 0..kIoMaxUnit, unit 0, or a unit already connected), kOpenFail
// (also for a FIFO or a socket, and for a device unless only appended to:
// the open never waits and no read is without end).
[[nodiscard]] int ioOpen(int unit, std::string_view name, FileStatus status,
                         FileAccess access = FileAccess::kSequential, int recl = 0);
// Disconnects unit.  kKeep keeps the file (kReplace: renames the temporary
// file over the named one); kDelete removes it (kReplace: drops the temporary
// file, the old file stays).  Status: kOk, kNotConnected, kCloseFail, or
// kWriteFail when a write on a kReplace unit had failed (the old file stays).
int ioClose(int unit, CloseMode mode = CloseMode::kKeep);
// Connects unit to NAME for reading text records when NAME is a regular file
// of at most MAXBYTES bytes (opened without waiting, then checked: the file
// checked is the file read).  Reads never take more than MAXBYTES bytes: a
// file that grows past the bound while it is read fails the read that would
// pass it.  Status: Io::kOk, kBadUnit, kOpenFail (missing, not a regular
// file, not readable), kTooLarge (larger than MAXBYTES).
[[nodiscard]] int ioOpenBounded(int unit, std::string_view name, long long maxBytes);
// Records read on a text unit since it was opened or rewound.
long ioRecordsRead(int unit);
// The record last read on a text unit ended the file without a line end (a
// file cut there ends so; so does a file written without a last line end).
bool ioRecordUnended(int unit);
// What the last list-directed read (readList) did with its items: how many
// it left unchanged (null values, and the items after a slash), whether a
// slash ended it, and whether the last value it took ran into the end of a
// file without a line end (a value that may be cut).
struct ListReadNote {
    long unset = 0;
    bool slash = false;
    bool endCut = false;
};
ListReadNote ioLastListRead();
// Closes every connected unit, keeping the files.
void ioCloseAll();
// Gives the unit table its start: every unit released without writing
// anything more (a file being replaced keeps its old contents; its work file
// goes), the console unit as at start-up.
void resetRecunits();
bool ioConnected(int unit);
bool ioExists(std::string_view name);
// Sequential unit back to its first record (pending output written first).
int ioRewind(int unit);

// ---------------------------------------------------------------------------
// Items and field descriptions (details behind the templates below).

struct IoItem {
    enum Kind : std::uint8_t { kInt4, kInt2, kReal4, kReal8, kText };
    Kind kind;
    int count;  // elements
    int len;    // characters of one text element
    void* p;
};

// A field description parsed once.  Constructing one from a text of the same
// content again costs a parse; the string overloads keep a cache.
class Fmt;
class FmtArg {
public:
    FmtArg(const Fmt& f) : f_(&f) {}                              // NOLINT: implicit on purpose
    FmtArg(std::string_view text);                                // NOLINT
    FmtArg(const char* text) : FmtArg(std::string_view(text)) {}  // NOLINT
    FmtArg(const std::string& text) : FmtArg(std::string_view(text)) {}  // NOLINT
    template <int N>
    FmtArg(const FText<N>& t) : FmtArg(t.view()) {}  // NOLINT
    FmtArg(const FTextRef& t) : FmtArg(t.view()) {}  // NOLINT
    const Fmt& fmt() const { return *f_; }

private:
    const Fmt* f_;
};
// Empties the cache of parsed descriptions (it never changes a result; for
// tests that want a fresh start).  A FmtArg made before must not be used after.
void fmtCacheClear();

struct FmtOp;
class Fmt {
public:
    explicit Fmt(std::string_view text);
    ~Fmt();
    Fmt(const Fmt&) = delete;
    Fmt& operator=(const Fmt&) = delete;
    bool ok() const { return ok_; }

    // Internal representation (used by the engine).
    const FmtOp* ops() const { return ops_; }
    int size() const { return n_; }
    int revert() const { return revert_; }
    bool hasData() const { return hasData_; }
    const char* lits() const { return lits_.data(); }

private:
    FmtOp* ops_ = nullptr;
    int n_ = 0;
    int revert_ = 0;
    bool hasData_ = false;
    bool ok_ = false;
    std::string lits_;
};

namespace recio_detail {
// A read item passed as a temporary must be a view (FTextRef, FView1, span),
// never a number or text object that would be lost after the call.
template <class T>
inline constexpr bool kIsView = false;
template <>
inline constexpr bool kIsView<FTextRef> = true;
template <class T>
inline constexpr bool kIsView<FView1<T>> = true;
template <class T, std::size_t E>
inline constexpr bool kIsView<std::span<T, E>> = true;
template <class... A>
inline constexpr bool kReadable = ((std::is_lvalue_reference_v<A> ||
                                    kIsView<std::remove_cvref_t<A>>)&&...);

template <class T>
inline constexpr bool kIsFText = false;
template <int N>
inline constexpr bool kIsFText<FText<N>> = true;

template <class T>
IoItem arrayItem(T* p, int n) {
    using U = std::remove_const_t<T>;
    void* q = const_cast<U*>(p);
    if constexpr (std::is_same_v<U, int4>)
        return {IoItem::kInt4, n, 0, q};
    else if constexpr (std::is_same_v<U, int2>)
        return {IoItem::kInt2, n, 0, q};
    else if constexpr (std::is_same_v<U, float>)
        return {IoItem::kReal4, n, 0, q};
    else if constexpr (std::is_same_v<U, double>)
        return {IoItem::kReal8, n, 0, q};
    else if constexpr (kIsFText<U>) {
        static_assert(sizeof(U) == std::size_t(U::length), "FText must be its characters only");
        return {IoItem::kText, n, U::length, q};
    } else {
        static_assert(sizeof(U) == 0, "record items: int4, int2, real, real8 or FText");
        return {};
    }
}

// Output items (values and constant references).
inline IoItem outItem(const int4& v) { return arrayItem(&v, 1); }
inline IoItem outItem(const int2& v) { return arrayItem(&v, 1); }
inline IoItem outItem(const float& v) { return arrayItem(&v, 1); }
inline IoItem outItem(const double& v) { return arrayItem(&v, 1); }
inline IoItem outItem(std::string_view s) {
    return {IoItem::kText, 1, int(s.size()), const_cast<char*>(s.data())};
}
inline IoItem outItem(const char* s) { return outItem(std::string_view(s)); }
inline IoItem outItem(const std::string& s) { return outItem(std::string_view(s)); }
template <int N>
IoItem outItem(const FText<N>& t) {
    return outItem(t.view());
}
inline IoItem outItem(const FTextRef& t) { return outItem(t.view()); }
template <class T>
IoItem outItem(const FView1<T>& v) {
    return arrayItem(v.data(), v.size());
}
template <class T, class E>
IoItem outItem(const FArray<T, E>& a) {
    return arrayItem(a.data(), int(E::n));
}
template <class T, std::size_t E>
IoItem outItem(const std::span<T, E>& s) {
    return arrayItem(s.data(), int(s.size()));
}
IoItem outItem(bool) = delete;
IoItem outItem(char) = delete;

// Input items (modifiable objects).
inline IoItem inItem(int4& v) { return arrayItem(&v, 1); }
inline IoItem inItem(int2& v) { return arrayItem(&v, 1); }
inline IoItem inItem(float& v) { return arrayItem(&v, 1); }
inline IoItem inItem(double& v) { return arrayItem(&v, 1); }
template <int N>
IoItem inItem(FText<N>& t) {
    return {IoItem::kText, 1, N, t.data()};
}
inline IoItem inItem(const FTextRef& t) { return {IoItem::kText, 1, t.len(), t.data()}; }
template <class T>
IoItem inItem(const FView1<T>& v) {
    static_assert(!std::is_const_v<T>, "cannot read into a constant view");
    return arrayItem(v.data(), v.size());
}
template <class T, class E>
IoItem inItem(FArray<T, E>& a) {
    return arrayItem(a.data(), int(E::n));
}
template <class T, std::size_t E>
IoItem inItem(const std::span<T, E>& s) {
    static_assert(!std::is_const_v<T>, "cannot read into a constant span");
    return arrayItem(s.data(), int(s.size()));
}
}  // namespace recio_detail

// An item list built at run time, for lists that a loop assembles, such as
// values that alternate between arrays (velocity and count of each channel):
//   IoList l;  for (...) l.in(vel(i)).in(raw(i));  st = readList(unit, l);
// out() takes variables and text literals only (the list keeps references).
class IoList {
public:
    template <class T>
    IoList& in(T&& x) {
        static_assert(recio_detail::kReadable<T>, "read items must be variables or views");
        v_.push_back(recio_detail::inItem(x));
        return *this;
    }
    template <class T>
    IoList& out(const T& x) {
        v_.push_back(recio_detail::outItem(x));
        return *this;
    }
    template <class T>
    IoList& out(const T&& x) = delete;  // a temporary would be gone before the transfer
    void clear() { v_.clear(); }
    const IoItem* data() const { return v_.data(); }
    int size() const { return int(v_.size()); }

private:
    std::vector<IoItem> v_;
};

namespace recio_detail {
template <class... A>
inline constexpr bool kNoList = (!std::is_same_v<std::remove_cvref_t<A>, IoList> && ...);
}

// Item-list forms behind the templates.
int readFmtItems(int unit, const Fmt& f, const IoItem* items, int n);
int writeFmtItems(int unit, const Fmt& f, const IoItem* items, int n);
int readFmtTextItems(std::string_view record, const Fmt& f, const IoItem* items, int n);
int writeFmtTextItems(char* record, int len, const Fmt& f, const IoItem* items, int n);
int writeFmtStringItems(std::string& record, const Fmt& f, const IoItem* items, int n);
int readListItems(int unit, const IoItem* items, int n);
int readListTextItems(std::string_view text, const IoItem* items, int n);
int writeListItems(int unit, const IoItem* items, int n);
int writeListStringItems(std::string& record, const IoItem* items, int n);
int readRecItems(int unit, int rec, const IoItem* items, int n);
int writeRecItems(int unit, int rec, const IoItem* items, int n);

// ---------------------------------------------------------------------------
// Formatted records.

// Reads the next record(s) of unit by the field description.
template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int readFmt(int unit, FmtArg f, A&&... a) {
    static_assert(recio_detail::kReadable<A...>, "read items must be variables or views");
    const IoItem items[] = {recio_detail::inItem(a)..., IoItem{}};
    return readFmtItems(unit, f.fmt(), items, int(sizeof...(A)));
}
// Writes record(s) to unit by the field description.
template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int writeFmt(int unit, FmtArg f, const A&... a) {
    const IoItem items[] = {recio_detail::outItem(a)..., IoItem{}};
    return writeFmtItems(unit, f.fmt(), items, int(sizeof...(A)));
}
// Reads from one text record (a '/' or a second record gives Io::kEof).
template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int readFmt(std::string_view record, FmtArg f, A&&... a) {
    static_assert(recio_detail::kReadable<A...>, "read items must be variables or views");
    const IoItem items[] = {recio_detail::inItem(a)..., IoItem{}};
    return readFmtTextItems(record, f.fmt(), items, int(sizeof...(A)));
}
// Formats into one text record, blank-padded to its length.
template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int writeFmt(FTextRef record, FmtArg f, const A&... a) {
    const IoItem items[] = {recio_detail::outItem(a)..., IoItem{}};
    return writeFmtTextItems(record.data(), record.len(), f.fmt(), items, int(sizeof...(A)));
}
template <int N, class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int writeFmt(FText<N>& record, FmtArg f, const A&... a) {
    return writeFmt(FTextRef(record), f, a...);
}
// Formats into a string (records after the first follow a '\n').
template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int writeFmt(std::string& record, FmtArg f, const A&... a) {
    const IoItem items[] = {recio_detail::outItem(a)..., IoItem{}};
    return writeFmtStringItems(record, f.fmt(), items, int(sizeof...(A)));
}

// ---------------------------------------------------------------------------
// List-directed (free-format) records.

template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int readList(int unit, A&&... a) {
    static_assert(recio_detail::kReadable<A...>, "read items must be variables or views");
    const IoItem items[] = {recio_detail::inItem(a)..., IoItem{}};
    return readListItems(unit, items, int(sizeof...(A)));
}
// Reads from text; line ends inside it separate records.
template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int readList(std::string_view text, A&&... a) {
    static_assert(recio_detail::kReadable<A...>, "read items must be variables or views");
    const IoItem items[] = {recio_detail::inItem(a)..., IoItem{}};
    return readListTextItems(text, items, int(sizeof...(A)));
}
template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int writeList(int unit, const A&... a) {
    const IoItem items[] = {recio_detail::outItem(a)..., IoItem{}};
    return writeListItems(unit, items, int(sizeof...(A)));
}
template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int writeList(std::string& record, const A&... a) {
    const IoItem items[] = {recio_detail::outItem(a)..., IoItem{}};
    return writeListStringItems(record, items, int(sizeof...(A)));
}

// ---------------------------------------------------------------------------
// Direct-access binary records (rec counts from 1).

template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int readRec(int unit, int rec, A&&... a) {
    static_assert(recio_detail::kReadable<A...>, "read items must be variables or views");
    const IoItem items[] = {recio_detail::inItem(a)..., IoItem{}};
    return readRecItems(unit, rec, items, int(sizeof...(A)));
}
template <class... A>
requires recio_detail::kNoList<A...>
[[nodiscard]] int writeRec(int unit, int rec, const A&... a) {
    const IoItem items[] = {recio_detail::outItem(a)..., IoItem{}};
    return writeRecItems(unit, rec, items, int(sizeof...(A)));
}

// The same with a run-time item list.
inline int readFmt(int unit, FmtArg f, const IoList& l) {
    return readFmtItems(unit, f.fmt(), l.data(), l.size());
}
inline int writeFmt(int unit, FmtArg f, const IoList& l) {
    return writeFmtItems(unit, f.fmt(), l.data(), l.size());
}
inline int readFmt(std::string_view record, FmtArg f, const IoList& l) {
    return readFmtTextItems(record, f.fmt(), l.data(), l.size());
}
inline int writeFmt(std::string& record, FmtArg f, const IoList& l) {
    return writeFmtStringItems(record, f.fmt(), l.data(), l.size());
}
inline int readList(int unit, const IoList& l) { return readListItems(unit, l.data(), l.size()); }
inline int readList(std::string_view text, const IoList& l) {
    return readListTextItems(text, l.data(), l.size());
}
inline int writeList(int unit, const IoList& l) { return writeListItems(unit, l.data(), l.size()); }
inline int readRec(int unit, int rec, const IoList& l) {
    return readRecItems(unit, rec, l.data(), l.size());
}
inline int writeRec(int unit, int rec, const IoList& l) {
    return writeRecItems(unit, rec, l.data(), l.size());
}
