#pragma once
// The parameter-file writer.  A parameter file (".spi") is a text file of
// records: a banner, the output name, four titles, the fit controls, the
// output name again, the global integer and nonlinear tables, then per site
// its integer, area-fraction and nonlinear tables.  The reader (getpar.h)
// takes every value in free format; the field widths here bind the writer.
//
// Row layouts (number = 100 * column + row; for fit controls the slot):
//   integer row  (1X,I4," '",A10,"' ",I9)
//   real row     (1X,I4," '",A10,"' ",G13.7,1X,I6,1X,G13.7,1X,G13.7)
//                value, KON, lower and upper bound
//   linear row   (1X,I4," '",A10,"' ",G13.7,1X,I6,1X,G13.7)
//                value, KON and scale ("wt") of an area fraction
// An apostrophe in a name or in the output name is written doubled (the
// field is one character wider), so that the reader takes the whole text
// back; titles are written as they are and come back cut at an apostrophe.
#include <string_view>

// PWRITE: writes PARTAB and FITCTL to FILE (trailing blanks ignored) on the
// data unit IOUNIT.IUNIT.  The file is written to a temporary file beside it
// and renamed over FILE only when every record was written, so a failed write
// leaves an existing FILE as it was.  IERR: 0 the whole file was written;
// St::kInvalidArg (707) when FILE is longer than a parameter-file name (40
// characters); Io::kOpenFail when FILE is blank or cannot be created; otherwise the status of the first
// record that failed (Io::kConvert for a value the reader could not read
// back: a non-finite real or an integer too wide for its field) or of the
// close.  Reads PARTAB, FITCTL, PROGID; connects and releases IOUNIT.IUNIT.
void PWRITE(std::string_view FILE, int& IERR);

// SHOPAR: writes the records to the already connected data unit IOUNIT.IUNIT,
// in order.  IERR: 0, or the status of the first record that failed; the
// writing ends there.  Reads PARTAB, FITCTL, PROGID.
void SHOPAR(int& IERR);

// The contact address of the banner (13 characters).
inline constexpr const char* kParContact = "zorva-support";
