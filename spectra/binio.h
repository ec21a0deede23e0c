#pragma once
// The binary list file: one spectrum or a whole list in 512-byte records.
// Each entry is a header record (six 72-character comment lines, ten 4-byte
// integers, ten 4-byte reals, little-endian) followed by its data records:
// plain files hold 128 4-byte reals per record, packed files 256 2-byte codes
// p scaled into the entry's range, value = (p/16000 + 1) * RANGE/2 + MIN, with
// MIN and RANGE in real header slots 9 and 10.  Positions past the channel
// count N in the last data record hold their position number; N = 0 still
// has one data record.
#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/spclst.h"

inline constexpr int kBinRecLen = 512;       // bytes per record
inline constexpr int kBinPlainPerRec = 128;  // 4-byte reals per data record
inline constexpr int kBinPackPerRec = 256;   // 2-byte codes per data record
inline constexpr int kBinCodeScale = 16000;  // code of the range's ends, +-

// Data records of an entry of N channels (N in 0..1024).
inline int binPlainRecords(int n) { return (n - 1) / kBinPlainPerRec + 1; }
inline int binPackRecords(int n) { return (n - 1) / kBinPackPerRec + 1; }

// BINIO (plain) and BINIOP (packed) read or write a binary list file on the
// data unit `unit`; entry k of the file is column k of the array arguments.
//   names   40-character texts, one per entry; names(1) is the file name.
//           Reading a file of more than one entry names the entries: from
//           comment line 6 when it begins "listname = " (plain files), else
//           "kk-" and the first 37 characters of the file name.
//   mode    0 read, 1 write.
//   NMAX    read: the most entries to read; write: the entries to write; at
//           least 1 and no more than the columns of every array argument.
//   comm    six comment lines per entry; ihdr, rhdr ten header slots per
//           entry (ihdr(1) the channel count N); values 1024 channels per entry.
//   NREAD   out: entries read or written.
//   status  out: 0; a record-file status; 706 a channel count outside
//           0..1024 in a header record other than the second; 707 a mode
//           other than 0 or 1 or an NMAX outside the arrays (with the message
//           "~Internal Error~:  Bad argument to BINIO!"), or a channel count
//           outside 0..1024 in an entry to write; Io::kConvert a header real
//           or a value that is not a finite number.
// Reading clears the headers and comments of entries 1..NMAX first.  It ends
// normally at the end of the file (a record wholly or partly past the end)
// once an entry was read; a bad second header record or a missing data record
// of the second entry ends with one entry, the "~WARNING~" messages and
// status 0.  BINIOP blanks comment line 6 of every entry it reads.
// Writing replaces the file only when every record was written (a temporary
// file renamed over it); BINIOP stores each entry's MIN and RANGE into its
// real header slots 9 and 10 before writing it.
void BINIO(FView1<FText<kSpNameLen>> names, int4 unit, int4 mode, int4 NMAX,
           FView2<FText<kCommLen>> comm, FView2<int4> ihdr, FView2<real> rhdr, FView2<real> values,
           int4& NREAD, int4& status);
void BINIOP(FView1<FText<kSpNameLen>> names, int4 unit, int4 mode, int4 NMAX,
            FView2<FText<kCommLen>> comm, FView2<int4> ihdr, FView2<real> rhdr, FView2<real> values,
            int4& NREAD, int4& status);

// The names a read of nread (more than one) entries gives them: names(k)
// from comment line 6 of entry k when it begins "listname = " (plain files
// only), else "kk-" and the first 37 characters of fname.
void binEntryNames(bool packed, const FText<kSpNameLen>& fname, int4 nread,
                   FView2<const FText<kCommLen>> comm, FView1<FText<kSpNameLen>> names);

// Column views of SPCLST from slot k on (k in 1..128), as BINIO takes them.
FView1<FText<kSpNameLen>> listNames(int4 k);
FView2<FText<kCommLen>> listComm(int4 k);
FView2<int4> listIhdr(int4 k);
FView2<real> listRhdr(int4 k);
FView2<real> listValues(int4 k);
