#pragma once
// Readers of the text files of multichannel analysers and other laboratories
// (input formats 4, 5, 6 and 8 to 17).  Each reads one file named `name`
// (trailing blanks ignored) on the data unit IOUNIT.IUNIT into one list
// entry given as its arrays: y (1024 values), comm (6 lines), ihdr and rhdr
// (10 slots each), and for format 6 vel (1024 velocities).
//
// Every reader reads into storage of its own and hands the raw counts to the
// preparation (FALT or FIXSAWTH, spectra/falt.h) where its format says so;
// the caller's arrays are written only when the whole read succeeded, so a
// failed read leaves them as they were.  On success: the six comment lines
// (blank unless the format fills them), the header slots the format sets
// (slots it does not name keep the caller's values), and the prepared values
// y(1..ihdr(1)).
//
// status (last argument): 0 success; a record-file status (Io::kEof = -1
// when the file ends before the data are complete, Io::kConvert for a number
// that does not convert or does not fit, NaN and Inf included); -889 /
// -882 the first data record lacks the channel label 0; -999 Esc at a
// question or during the preparation; -NRAW more than 2048 counts (format
// 11); 1 a channel count outside 1..1024 (format 16) or not a pulse-height
// file (format 17); 99 a number of points outside 1..2048 (1..1024 for
// format 6); 706 more prepared channels than an entry holds; 707 arrays
// shorter than the layout; or the status of the preparation.
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/spclst.h"

using CommView = FView1<FText<kCommLen>>;

// The most bytes a data file of input format FMT (3..17; 0 for others) may
// hold: twice the records of its layout at 1 KB each, and 256 bytes for each
// value a free-format list holds.  A larger file is refused unread, with the
// bound and the file's name, and no read takes more of a file that grows.
long long dataFileBound(int fmt);

// Format 4: n counts in free format; shown, "Fold data ?".  ihdr/rhdr zeroed.
void ASCIFR(std::string_view name, int4 n, FView1<real> y, int4 ncomm, CommView comm, int4 nih,
            FView1<int4> ihdr, int4 nrh, FView1<real> rhdr, int4& status);
// Format 5: n pairs (channel, count); the channel is read and not used.
void ASCICC(std::string_view name, int4 n, FView1<real> y, int4 ncomm, CommView comm, int4 nih,
            FView1<int4> ihdr, int4 nrh, FView1<real> rhdr, int4& status);
// Format 6: n pairs (velocity in mm/s into vel, absorption in %); data type 60.
void ASCIVP(std::string_view name, int4 n, FView1<real> vel, FView1<real> y, int4 ncomm,
            CommView comm, int4 nih, FView1<int4> ihdr, int4 nrh, FView1<real> rhdr, int4& status);
// Format 8: FMS card, 1024 channels: records "label:" + 5 counts (I11 with
// 2 columns between), lines without ":" in column 6 skipped, then two tail
// records of 2 counts.  Channel 1 := channel 2; "Fold data ?" without a plot.
void CAN1024(std::string_view name, int4 nmax, FView1<real> y, int4 ncomm, CommView comm,
             FView1<int4> ihdr, FView1<real> rhdr, int4& status);
// Format 9: the same with 512 counts (102 records and one tail record); shown.
void CAN512(std::string_view name, int4 nmax, FView1<real> y, int4 ncomm, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status);
// Format 10: Series 30/35 MCA: 5 lines skipped, up to 64 records of 8
// counts (an early end gives zeros), the overflow questions, always folded.
void ASC35P(std::string_view name, int4 nmax, FView1<real> y, int4 ncomm, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status);
// Format 11: 12 lines skipped, records of 8 counts to the end of the file.
void RGRASC(std::string_view name, int4 nmax, FView1<real> y, int4 ncomm, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status);
// Format 12: 16 lines, 64 records of 8 counts; always the single-ramp path.
void ASCELS(std::string_view name, int4 nmax, FView1<real> y, int4 ncomm, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status);
// Format 13, raw: 4 comment lines, 64 records of 8 reals (F9), always folded.
void ASCCMR(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status);
// Format 13, folded: 5 comment lines, 32 records of 8 reals into y (256).
void ASCCMP(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status);
// Format 13, folded with calibration: 2 comment lines, the file's channel
// count and folding point, V=0 channel and step (rhdr 5..7) in free format,
// then 32 records of 8 reals into y (256).
void ASCCMF(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status);
// Format 13 as a whole: the raw layout first; only a file that cannot be
// read as that layout is tried as the folded one, then as the folded one
// with calibration (the status of the last layout tried).  Raw counts whose
// preparation is cancelled (-999) or fails end there with that status: the
// raw file is not read again as a folded spectrum.
void readCmuLayouts(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
                    FView1<real> rhdr, int4& status);
// Format 14: 3 header lines (into comment lines 3, 1, 2), 256 values.
void ASCEMU(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status);
// Format 15: single-ramp file with V=0 channel, step in um/s and overflow
// count; counts of a counter that wraps at one million are unwrapped.
void VRMASC(std::string_view name, int4 nmax, FView1<real> y, int4 ncomm, CommView comm,
            FView1<int4> ihdr, FView1<real> rhdr, int4& status);
// Format 16: 4 comment lines, the channel count (1..1024), 2 comment lines,
// the counts 8 a line; always folded.
void MONASI(std::string_view name, FView1<real> y, CommView comm, FView1<int4> ihdr,
            FView1<real> rhdr, int4& status);
// Format 17: pulse-height spectrum of 2048 channels summed in pairs to 1024
// and divided by the acquisition time (a missing or non-positive time is 1).
void ASCMAA(std::string_view name, int4 unused1, int4 nmax, int4 unused2, FView1<real> y,
            int4 ncomm, CommView comm, int4 nih, FView1<int4> ihdr, int4 nrh, FView1<real> rhdr,
            int4& status);
