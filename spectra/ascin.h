#pragma once
// The program's own text spectrum files: one list entry with its six comment
// lines and its integer and real headers, in four layouts.
//   lines 1-6   comment lines, 72 characters each
//   lines 7-8   integer header 1..10: (1X,6I12), or (5I14) in output format 3
//   lines 9-10  real header 1..10: (1X,5G15.7), or (5E14.6) in output format 3
//   then one line per channel 1..N (N = integer header slot 1):
//     output format 2 (read back as input format 3): the value, (E15.6)
//     output format 3: the counts, (I10)
//     output format 4: channel and counts, (I5,I10)
//     output format 5: velocity in mm/s and absorption in percent, (2F10.3)
// counts = area * value + baseline (header slots 4 and 3) in single precision,
// truncated toward zero; a count beyond the integer range is written as
// asterisks.  absorption = area * value * 100 / baseline; for velocity data
// (data type 60, baseline 0) the stored value, which is the absorption.
#include <string>
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/spclst.h"

// ASCIN: reads input format 3 from the file `name` on the data unit.
//   nmax    channel limit (1024; no more than the length of y).
//   y       values 1..N, taken as normalised values.
//   ncomm   comment lines to fill (6), comm the lines.
//   nih, ihdr; nrh, rhdr   header lengths (10) and headers.
//   status  0; 99 a channel count outside 0..nmax (before any value is read);
//           707 header lengths or nmax outside the arrays; otherwise the
//           record-file status of the open, a read or the close (a short file,
//           a number that does not convert, NaN or Inf).
// Headers are zeroed, comments blanked and values 1..N zeroed first (an
// empty value reads as 0); what was read before a failure stays.
void ASCIN(std::string_view name, int4 nmax, FView1<real> y, int4 ncomm,
           FView1<FText<kCommLen>> comm, int4 nih, FView1<int4> ihdr, int4 nrh, FView1<real> rhdr,
           int4& status);

// Writers of output formats 2 (ASCOW), 3 (ASCOC), 4 (ASCOCC) and 5 (ASCOVP).
// N is the caller's channel count; the lines written are the channels
// 1..ihdr(1).  vel is read by ASCOVP only.  The file is replaced only when
// every line was written.  status 0, 707 for a channel count outside
// 0..1024 or beyond the arrays (nothing written), or the record-file status.
void ASCOW(std::string_view name, int4 N, FView1<const real> vel, FView1<const real> y, int4 ncomm,
           FView1<const FText<kCommLen>> comm, int4 nih, FView1<const int4> ihdr, int4 nrh,
           FView1<const real> rhdr, int4& status);
void ASCOC(std::string_view name, int4 N, FView1<const real> vel, FView1<const real> y, int4 ncomm,
           FView1<const FText<kCommLen>> comm, int4 nih, FView1<const int4> ihdr, int4 nrh,
           FView1<const real> rhdr, int4& status);
void ASCOCC(std::string_view name, int4 N, FView1<const real> vel, FView1<const real> y, int4 ncomm,
            FView1<const FText<kCommLen>> comm, int4 nih, FView1<const int4> ihdr, int4 nrh,
            FView1<const real> rhdr, int4& status);
void ASCOVP(std::string_view name, int4 N, FView1<const real> vel, FView1<const real> y, int4 ncomm,
            FView1<const FText<kCommLen>> comm, int4 nih, FView1<const int4> ihdr, int4 nrh,
            FView1<const real> rhdr, int4& status);

// Why ASCIN refused the file `name` with STATUS, for READSP's message:
// "~Error~:  Text file not read (<why>): <file name>", the reason naming
// the line and what stood there, or where the file ended.
std::string textFileRefusal(std::string_view name, int4 status);
