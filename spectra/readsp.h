#pragma once
// Reading a spectrum file into the spectrum list and writing one entry, in the
// format chosen by the Data Load and Data Save Format windows.
#include <string_view>

#include "runtime/real.h"

// Input formats and what is known of each (one table for the reader).
inline constexpr int kInFormats = 17;
inline constexpr int kOutFormats = 5;

// READSP: reads the file `fname` (at most 40 characters) in input format
// SWITCH.INFTYP into SPCLST from slot ISTART (1..128) on.
//   Formats 1 and 2 (binary list file, plain or packed) fill as many slots as
//   the file holds entries, up to slot 128; format 3 (the program's text
//   format) fills one.  Formats 4..17 (instrument and laboratory files,
//   spectra/ascifr.h, spectra/bioegg.h) fill one: formats 4..6 first ask
//   "How many points in spectrum?" (GETI, 256 proposed;
//   Esc: status 99, nothing read); format 13 tries its three layouts in turn
//   (spectra/ascifr.h readCmuLayouts: a raw file whose preparation is
//   cancelled or fails is not tried as the others) and exchanges comment
//   lines 1 and 2 of the one that reads; a failure
//   shows the format's message after the reader's own.  Formats 4..16 are
//   normalised (MBNORM) before the header editor; format 6 keeps the file's
//   velocities until CALADJ recomputes them.
//   ILAST   out: the last slot filled (ISTART when nothing was filled).
//   status  out: 0; 1 INFTYP outside 1..17; 707 a name longer than 40
//           characters or ISTART outside 1..128; 99 Esc at the channel-count
//           question; -999 Esc during the preparation of a raw spectrum;
//           otherwise the reader's status (99, 706, 707 or a record-file
//           status).
// The file is read into scratch storage first: a read that fails leaves the
// list as it was.  A list file that fails after at least one entry keeps the
// entries read, with the warning "~Warning~:  Error detected in
// multi-spectrum file!", and status 0; the entries it keeps are named as a
// whole read names them (binEntryNames, spectra/binio.h).  On success the filled slots get the
// file's names, comments, headers and values (their masks stay), integer
// header slot 5 of ISTART := INFTYP, and each filled slot in turn: the header
// editor (EDTCAL) when its slot 5 is above 3, the warning "Warning: Area is
// zero. Scaled noise set to zero." for a zero area, and CALADJ for its
// velocities and noise.  A slot that held an entry (ISTART <= NSPEC, slot
// 128 of a full list) is replaced and the message row says so.
// A list file whose first entry carries file version 0 offers to exchange
// comment lines 1 and 2 (GETYN question); on yes the file is written
// back with every entry read (replacing it whole, or not at all: "Error: Disk
// file not changed").  The question is not asked when the read was partial
// or when the file holds more entries than the list had room for.
// NSPEC and ICUR are the caller's.
void READSP(std::string_view fname, int4 ISTART, int4& ILAST, int4& status);

// WRITSP: writes entry K (1..128) of SPCLST to the file `fname` (at most 40
// characters) in output format SWITCH.OUTTYP: 1 binary list file (plain),
// 2 the program's text format, 3 counts, 4 channel and counts, 5 velocity
// and absorption.  status 0; 1 with "Bad value for Data Save Format switch."
// for an OUTTYP outside 1..5; 707 a bad name or K; or the writer's status.
void WRITSP(std::string_view fname, int4 K, int4& status);
