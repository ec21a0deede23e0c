/*
 * Moves spectra between column arrays and a file of fixed-length direct-access records, plain or
 * packed. BINIO and BINIOP both enter binAny, which checks and bundles the arguments and runs
 * readFile or writeFile with a flag for the kind of data record. Both count records in r, one step
 * per header or data record, so the place of an entry depends on the channel counts of all entries
 * before it. NREAD rises only when an entry is complete; while reading, it also decides whether a
 * fault is the normal end, a warning or an error. The list functions at the end offer columns of
 * the shared SPCLST as arguments.
 */
#include "spectra/binio.h"

#include <cmath>
#include <string>

#include "runtime/recio.h"
#include "runtime/status.h"
#include "shellkit/message.h"

namespace {

constexpr std::string_view kBadArgMsg = "~Internal Error~:  Bad argument to BINIO!";
constexpr std::string_view kTooLongMsg =
    "~WARNING~:  Disk file too long;  please fix by SAVING BACK TO DISK!";
constexpr std::string_view kListPrefix = "listname = ";

// A record wholly or partly past the end of the file: the file has ended.
bool pastEnd(int st) { return st == Io::kEof || st == Io::kShortRecord; }

bool finite(real x) { return std::isfinite(x); }

// Holds views, not data: a const Args still lets the functions below write into the caller's
// arrays.
struct Args {
    FView1<FText<kSpNameLen>> names;
    int4 unit;
    FView2<FText<kCommLen>> comm;
    FView2<int4> ihdr;
    FView2<real> rhdr;
    FView2<real> values;
};

// A column is contiguous, so a view from its first element covers all its lines or slots. roomFor
// guarantees that the columns are long enough.
FView1<FText<kCommLen>> commOf(const Args& a, int k) { return {&a.comm(1, k), kCommLines}; }
FView1<int4> ihdrOf(const Args& a, int k) { return {&a.ihdr(1, k), kHdrLen}; }
FView1<real> rhdrOf(const Args& a, int k) { return {&a.rhdr(1, k), kHdrLen}; }

void clearHeader(const Args& a, int k) {
    for (int j = 1; j <= kCommLines; ++j) a.comm(j, k) = "";
    for (int j = 1; j <= kHdrLen; ++j) {
        a.ihdr(j, k) = 0;
        a.rhdr(j, k) = 0.0f;
    }
}

// Every array argument has room for n entries of full shape.
bool roomFor(const Args& a, int n, int names) {
    // The names are counted apart because a read may name every entry, while a write needs only
    // the file name in names(1).
    return a.names.size() >= names && a.comm.ld() >= kCommLines && a.comm.cols() >= n &&
           a.ihdr.ld() >= kHdrLen && a.ihdr.cols() >= n && a.rhdr.ld() >= kHdrLen &&
           a.rhdr.cols() >= n && a.values.ld() >= kMaxChan && a.values.cols() >= n;
}

void tooLongWarning(const FText<kSpNameLen>& fname, std::string_view save) {
    ERRMSG(kTooLongMsg);
    ERRMSG("~WARNING~:  " + std::string(save) + " " + fname.trimmed());
}

// Value of a packed code.
real unpack(int2 p, real mn, real range) {
    // Codes -16000, 0 and 16000 give the minimum, the middle and the maximum. With minimum 2 and
    // range 4, code 8000 gives (0.5 + 1) * 4 / 2 + 2 = 5.
    return (static_cast<real>(p) / static_cast<real>(kBinCodeScale) + 1.0f) * range / 2.0f + mn;
}

// Code of a value, truncated toward zero; 0 for an empty range.
int2 pack(real y, real mn, real range) {
    // Avoids a division by zero. Any code would do here, since unpack multiplies by the range and
    // returns the minimum.
    if (range == 0.0f) return 0;
    const real scale = static_cast<real>(kBinCodeScale);
    // Inverse of unpack: value 5 with minimum 2 and range 4 gives 2 * 3 / 4 * 16000 - 16000 =
    // 8000.
    real q = 2.0f * (y - mn) / range * scale - scale;
    // The negated test catches NaN as well, which becomes code 0. With the upper limit below, it
    // holds q within what int2 can store before the cast, even when rounding goes slightly past an
    // end.
    if (!(q >= -scale)) q = std::isnan(q) ? 0.0f : -scale;
    if (q > scale) q = scale;
    return static_cast<int2>(q);
}

void readFile(bool packed, const Args& a, int4 NMAX, int4& NREAD, int4& status) {
    for (int k = 1; k <= NMAX; ++k) clearHeader(a, k);
    // A copy, because binEntryNames later overwrites names(1), from which the other names would
    // otherwise be built.
    const FText<kSpNameLen> fname = a.names(1);
    int st = ioOpen(a.unit, fname.view(), FileStatus::kOld, FileAccess::kDirect, kBinRecLen);
    if (st != Io::kOk) {
        status = st;
        return;
    }
    int r = 0;
    bool warned = false;
    while (NREAD < NMAX) {
        const int k = NREAD + 1;
        ++r;
        st = readRec(a.unit, r, commOf(a, k), ihdrOf(a, k), rhdrOf(a, k));
        // Running out of records at a header is the normal end once an entry was read. With none
        // read the status stands, so an empty file is an error. The header is cleared because a
        // short record may have filled part of it.
        if (pastEnd(st) && NREAD > 0) {
            st = Io::kOk;
            clearHeader(a, k);
            break;
        }
        if (st == Io::kOk) {
            const int4 n = a.ihdr(1, k);
            if (n < 0 || n > kMaxChan) {
                // NREAD is still 1 while the second entry is being read. A bad count there keeps
                // the first entry and only warns; in any other entry it is an error, though
                // entries already complete stay counted.
                if (NREAD == 1) {
                    tooLongWarning(fname, "SAVE");
                    warned = true;
                    st = Io::kOk;
                } else {
                    st = St::kTooLong;
                }
            } else {
                for (int j = 1; j <= kHdrLen; ++j)
                    if (!finite(a.rhdr(j, k))) st = Io::kConvert;
            }
        }
        if (st != Io::kOk || warned) {
            clearHeader(a, k);
            break;
        }
        const int n = a.ihdr(1, k);
        // A count of 300 takes (299 / 256) + 1 = 2 packed or (299 / 128) + 1 = 3 plain records.
        // For 0 the division truncates -1 / 256 to 0, which still gives one record.
        const int m = packed ? binPackRecords(n) : binPlainRecords(n);
        const int per = packed ? kBinPackPerRec : kBinPlainPerRec;
        // Whole records are stored, so the column receives the padding after channel n too. This
        // stays in bounds because 1024 channels fill 4 packed or 8 plain records exactly and
        // roomFor demands columns of that length.
        for (int j = 0; j < m && st == Io::kOk; ++j) {
            ++r;
            Arr1<int2, kBinPackPerRec> codes;
            if (packed)
                st = readRec(a.unit, r, codes);
            else
                st = readRec(a.unit, r, FView1<real>(&a.values(per * j + 1, k), per));
            // Only the second entry may lack data records with a mere warning; for other entries
            // the status stands and ends the read as an error.
            if (pastEnd(st) && NREAD == 1) {
                tooLongWarning(fname, "save");
                warned = true;
                st = Io::kOk;
                break;
            }
            if (st == Io::kOk && packed) {
                const real mn = a.rhdr(9, k);
                const real range = a.rhdr(10, k);
                for (int i = 1; i <= per; ++i)
                    a.values(per * j + i, k) = unpack(codes(i), mn, range);
            }
        }
        // Checked after unpacking, since a finite minimum and range can still overflow in the
        // arithmetic. The padding beyond n is not examined.
        if (st == Io::kOk && !warned)
            for (int i = 1; i <= n; ++i)
                if (!finite(a.values(i, k))) st = Io::kConvert;
        // The rejected entry loses its header and is not counted, but values already read remain
        // in its column.
        if (st != Io::kOk || warned) {
            clearHeader(a, k);
            break;
        }
        if (packed) a.comm(6, k) = "";
        NREAD += 1;
    }
    // A single entry keeps the name the caller gave in names(1).
    if (st == Io::kOk && !warned && NREAD > 1)
        binEntryNames(packed, fname, NREAD,
                      FView2<const FText<kCommLen>>(a.comm.data(), a.comm.ld(), a.comm.cols()),
                      a.names);
    const int cst = ioClose(a.unit);
    status = st != Io::kOk ? st : cst;
}

void writeFile(bool packed, const Args& a, int4 NMAX, int4& NREAD, int4& status) {
    int st =
        ioOpen(a.unit, a.names(1).view(), FileStatus::kReplace, FileAccess::kDirect, kBinRecLen);
    if (st != Io::kOk) {
        status = st;
        return;
    }
    int r = 0;
    for (int k = 1; k <= NMAX && st == Io::kOk; ++k) {
        const int4 n = a.ihdr(1, k);
        if (n < 0 || n > kMaxChan) {
            st = St::kInvalidArg;
            break;
        }
        if (packed) {
            real mn = 0.0f, mx = 0.0f;
            // The extremes must be known before the header record goes out, since it precedes the
            // data and carries them. Without channels both stay 0, which makes the range 0.
            if (n > 0) mn = mx = a.values(1, k);
            for (int i = 2; i <= n; ++i) {
                mn = std::min(mn, a.values(i, k));
                mx = std::max(mx, a.values(i, k));
            }
            a.rhdr(9, k) = mn;
            a.rhdr(10, k) = mx - mn;
        }
        ++r;
        st = writeRec(a.unit, r, commOf(a, k), ihdrOf(a, k), rhdrOf(a, k));
        const int m = packed ? binPackRecords(n) : binPlainRecords(n);
        for (int j = 0; j < m && st == Io::kOk; ++j) {
            ++r;
            if (packed) {
                Arr1<int2, kBinPackPerRec> codes;
                const real mn = a.rhdr(9, k);
                const real range = a.rhdr(10, k);
                for (int i = 1; i <= kBinPackPerRec; ++i) {
                    const int ch = kBinPackPerRec * j + i;
                    // Padding restarts in each record: with 300 channels the second record holds
                    // channels 257 to 300 in positions 1 to 44, then the numbers 45 to 256.
                    codes(i) = ch <= n ? pack(a.values(ch, k), mn, range) : static_cast<int2>(i);
                }
                st = writeRec(a.unit, r, codes);
            } else {
                Arr1<real, kBinPlainPerRec> buf;
                for (int i = 1; i <= kBinPlainPerRec; ++i) {
                    const int ch = kBinPlainPerRec * j + i;
                    buf(i) = ch <= n ? a.values(ch, k) : static_cast<real>(i);
                }
                st = writeRec(a.unit, r, buf);
            }
        }
        // After a failure NREAD still tells how many entries were written before it, although the
        // file itself is discarded.
        if (st == Io::kOk) NREAD += 1;
    }
    if (st != Io::kOk) {
        ioClose(a.unit, CloseMode::kDelete);
        status = st;
        return;
    }
    status = ioClose(a.unit, CloseMode::kKeep);
}

void binAny(bool packed, FView1<FText<kSpNameLen>> names, int4 unit, int4 mode, int4 NMAX,
            FView2<FText<kCommLen>> comm, FView2<int4> ihdr, FView2<real> rhdr, FView2<real> values,
            int4& NREAD, int4& status) {
    status = St::kOk;
    // Set before the argument check, so a refused call reports no entries; readFile and writeFile
    // count up from this 0.
    NREAD = 0;
    const Args a{names, unit, comm, ihdr, rhdr, values};
    if ((mode != 0 && mode != 1) || NMAX < 1 || !roomFor(a, NMAX, mode == 0 ? NMAX : 1)) {
        ERRMSG(kBadArgMsg);
        status = St::kInvalidArg;
        return;
    }
    if (mode == 0)
        readFile(packed, a, NMAX, NREAD, status);
    else
        writeFile(packed, a, NMAX, NREAD, status);
}

}  // namespace

void binEntryNames(bool packed, const FText<kSpNameLen>& fname, int4 nread,
                   FView2<const FText<kCommLen>> comm, FView1<FText<kSpNameLen>> names) {
    for (int k = 1; k <= nread; ++k) {
        const FText<kCommLen>& line6 = comm(6, k);
        // The prefix is 11 characters long, so the name is taken from columns 12 to 51 of the
        // line.
        if (!packed && line6.sub(1, int(kListPrefix.size())) == kListPrefix) {
            names(k) = line6.sub(int(kListPrefix.size()) + 1, int(kListPrefix.size()) + kSpNameLen);
        } else {
            std::string name;
            // Two digits built by hand to keep the leading zero: entry 7 begins "07-". The three
            // characters used here are why only kSpNameLen - 3 of the file name follow.
            name += static_cast<char>('0' + k / 10);
            name += static_cast<char>('0' + k % 10);
            name += '-';
            name += fname.sub(1, kSpNameLen - 3);
            names(k) = name;
        }
    }
}

void BINIO(FView1<FText<kSpNameLen>> names, int4 unit, int4 mode, int4 NMAX,
           FView2<FText<kCommLen>> comm, FView2<int4> ihdr, FView2<real> rhdr, FView2<real> values,
           int4& NREAD, int4& status) {
    binAny(false, names, unit, mode, NMAX, comm, ihdr, rhdr, values, NREAD, status);
}

void BINIOP(FView1<FText<kSpNameLen>> names, int4 unit, int4 mode, int4 NMAX,
            FView2<FText<kCommLen>> comm, FView2<int4> ihdr, FView2<real> rhdr, FView2<real> values,
            int4& NREAD, int4& status) {
    binAny(true, names, unit, mode, NMAX, comm, ihdr, rhdr, values, NREAD, status);
}

// The extent shrinks as k grows: from slot 3 of 128 there are 126 entries left. roomFor then
// refuses an NMAX that would run past the end of the list.
FView1<FText<kSpNameLen>> listNames(int4 k) { return {&SPCLST.SPNAME(k), kMaxSpec + 1 - k}; }
FView2<FText<kCommLen>> listComm(int4 k) {
    return {SPCLST.SPCOMM.col(k), kCommLines, kMaxSpec + 1 - k};
}
FView2<int4> listIhdr(int4 k) { return {SPCLST.IHDR.col(k), kHdrLen, kMaxSpec + 1 - k}; }
FView2<real> listRhdr(int4 k) { return {SPCLST.RHDR.col(k), kHdrLen, kMaxSpec + 1 - k}; }
FView2<real> listValues(int4 k) { return {SPCLST.Y.col(k), kMaxChan, kMaxSpec + 1 - k}; }
