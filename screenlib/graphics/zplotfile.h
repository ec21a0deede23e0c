#pragma once
// Plot-file output: the byte streams the hardcopy drivers write, on units 1
// and 2 (the PostScript and HP-GL drivers use unit 2).  No buffering and no
// formatting: line ends are part of what the drivers pass.
//
// The name of the file to open is the work buffer IPATHBF.buf, filled by the
// hardcopy start.  A printer port name ("lpt1", "lpt2", "lpt3" or "prn", any
// case) means the default printer: the plot is written to a temporary file
// of this run, handed to `lp -o raw` when the unit is closed, and deleted.
// Every other name is a file, created or emptied.
//
// Status: gZPlotIo.status 0 after a good open, -1 after a failed open or
// write (library errors 1 "Error opening file or device" and 2 "Error
// reading/writing file or device"; the system error code is kept for
// ZLibErrorQuery(3)).  A failed write does not stop later writes.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "runtime/farray.h"

inline constexpr int kPlotUnits = 2;
inline constexpr int kPlotLineBytes = 32760;

struct PlotFileState {
    std::array<int, kPlotUnits> handle{{-1, -1}};   // host file handle per unit, -1 none
    int status = 0;                                 // 0 good, -1 failed open or write
    std::string spoolFile[kPlotUnits];              // temporary file of a printer port, per unit
    bool writeFailed[kPlotUnits] = {false, false};  // a write on the unit failed since its open
};
extern PlotFileState gZPlotIo;

// Line buffer of the raster output (ZPlotFileWriteBytes writes from it).
struct PlotLineBuffer {
    FArray<unsigned char, Ext<1, kPlotLineBytes>> bytes;
};
extern PlotLineBuffer IPLTLINE;

// Directory for temporary plot files: TEMP, else TMP, else "/tmp"; ends in "/".
std::string ZPlotTempDirectory();

// True for the printer port names (trailing blanks ignored, any case).
bool ZPlotFileIsPrinterPort(std::string_view name);

void ZPlotFileOpen(int unit);
// Writes every character of TEXT, trailing blanks included.
void ZPlotFileWrite(int unit, std::string_view text);
// Writes N bytes of IPLTLINE and then, when NEWLINE, carriage return and line feed.
void ZPlotFileWriteBytes(int unit, int n, bool newline);
// The same from any byte buffer.
void ZPlotFileWriteBytes(int unit, std::span<const unsigned char> bytes, bool newline);
// Closes UNIT; a printer port's temporary file goes to `lp -o raw` (unless a
// write failed: an incomplete plot is not printed) and is deleted.
void ZPlotFileClose(int unit);
