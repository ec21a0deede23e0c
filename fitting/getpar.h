#pragma once
// The parameter-file reader.
#include <string>

// GETPAR: reads a parameter file (layout in pwrite.h) of the current version
// or of an older one from the connected data unit IOUNIT.IUNIT, from its
// first record on, and upgrades an older set (PARADJ).  Every value is read
// in free format (any notation, texts quoted or bare, a row may run over
// several records; what follows a row's last value on its record is ignored;
// a slash or an empty value keeps the field's previous contents).
//
// The file is read into a scratch copy; PARTAB and FITCTL change only when
// the whole set was read, so a failed read leaves them as they were.  On
// success every field the file holds is replaced, entries beyond the counts
// are named "Error     " with zero value, code, bounds and scale, NGLOB = 1,
// FITCTL(2) = -6.  Never touched: BASPAR, GARPAR, BLINT, GAINT, PARIN, IDX.
//
// IERR: 0 read; negative (Io::kEof) when the file ends early; positive for a
// value that does not convert (Io::kConvert, also NaN and Infinity) or
// another read error; St::kTooLong for a count beyond a table's capacity or
// negative, or an older set with no room for the slot the upgrade inserts;
// St::kInvalidArg for an output name longer than 40 characters (refused,
// never cut).  Every failure
// shows "Error: BAD PARAMETER FILE".  More than 14 sites: the first 14 are
// read, "Warning: Not all subsites could be loaded!", NSUB = 14, IERR 0.
void GETPAR(int& IERR);

// Parameter files are read only when they are regular files of at most this
// many bytes (a set of 14 sites takes some 40 KB): a FIFO, a device or an
// overlong file is refused, never waited for or read without end.
inline constexpr long long kParFileMaxBytes = 1LL << 20;

// Connects UNIT for reading to the parameter file NAME when it is a regular
// file within kParFileMaxBytes: Io::kOk; else Io::kOpenFail and PROBLEM says
// why ("not found", "not a regular file", "larger than 1 MB", "not
// readable").  The file is opened without waiting and checked first; the unit
// is then connected to that same open file, so a FIFO or device put under
// the name meanwhile is not read either.  Shows nothing.
int openParFile(int unit, const std::string& name, std::string& problem);
