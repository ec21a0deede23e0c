#pragma once
// The binary file of a multichannel-scaler card (input format 7, *.mcs): a
// 256-byte header and 4-byte little-endian counts.
//   offset 10  2-byte channel count N (0..2048)
//   offset 20  8 characters, second part of comment line 2
//   offset 28  8 characters, first part of comment line 2
//   offset 128 1-byte length L of the description at offset 129 (63 chars)
//   offset 248 8-character tag "0923-000" or "MCSp-001"
//   offset 256 + 4(k-1)  count of channel k
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"
#include "blocks/spclst.h"

// BIOEGG: reads the file `name` on unit iunit (mode 0 only) into one entry's
// comment lines (6), headers (10 + 10) and values y (1024).  Channel 1 :=
// channel 2; the raw counts are drawn and "Fold data ?" chooses FALT or
// FIXSAWTH (spectra/falt.h).  After FALT: ihdr(1) the prepared count,
// ihdr(2) = 1, comment line 1 the description (L characters, L held within
// 0..63), comment line 2 the two 8-character parts; after FIXSAWTH only
// ihdr(1), the comments blank.  Every other header slot 0 (rhdr 5..7 from
// the preparation).  The caller's arrays are written only on success.
//   nread   out: 1 on success, else 0.
//   status  0; -2 room below 1 ("In routine BIOEGG: inout .lt. 1", nothing
//           opened); the open status; the header read status ("Error reading
//           header in routine BIOEGG."); 706 N outside 0..2048 or an unknown
//           tag (with their messages); the read status when the file holds
//           fewer than N counts; the preparation's status (after FALT with
//           "BIOEGG: FALT: error!"); 707 a mode other than 0 or arrays too
//           short; the close status.
void BIOEGG(std::string_view name, int4 iunit, int4 mode, int4 room, FView1<FText<kCommLen>> comm,
            FView1<int4> ihdr, FView1<real> rhdr, FView1<real> y, int4& nread, int4& status);
