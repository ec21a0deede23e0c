#pragma once
// Plot-file output: the byte streams the hardcopy drivers write, on units 1
// and 2 (the PostScript and HP-GL drivers use unit 2).  No buffering and no
// formatting: line ends are part of what the drivers pass.
//
// The name of the file to open is the work buffer IPATHBF.buf, filled by the
// hardcopy start.  A printer port name ("lpt1", "lpt2", "lpt3" or "prn", any
// case) means the default printer: the plot is written to a temporary file
// of this run (zorvaplotXXXXXX in the temporary directory, made new with
// O_EXCL) and handed to `lp -o raw` when the unit is closed; it is
// deleted once printed, and kept (its name in the failure text) when `lp` is
// missing or fails.  Every other name is a file: the plot is written to a
// temporary file beside it and renamed over it when the unit is closed
// after every write succeeded; a failed write or rename deletes the
// temporary file and leaves the old file as it was.  An existing character
// device (a printer) is written directly; a FIFO, a socket or another kind is
// refused ("not a regular file"), never waited on or written.
//
// Status: gZPlotIo.status 0 after a good open, -1 after a failed open,
// write, rename or print (library errors 1 "Error opening file or device",
// 2 "Error reading/writing file or device" and 13 for the printer; the
// system error code is kept for ZLibErrorQuery(3)).  A failed write does not
// stop later writes.  Whatever the library's error reporting, the failure
// is also described in gZPlotIo.failure for the program to show.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "runtime/farray.h"
#include "runtime/workfile.h"

inline constexpr int kPlotUnits = 2;
inline constexpr int kPlotLineBytes = 32760;

struct PlotFileState {
    std::array<int, kPlotUnits> handle{{-1, -1}};   // host file handle per unit, -1 none
    int status = 0;                                 // 0 good, -1 failed open or write
    std::string spoolFile[kPlotUnits];              // temporary file of a printer port, per unit
    WorkFile work[kPlotUnits];  // per unit: the file replaced when it closes and the work file
    bool writeFailed[kPlotUnits] = {false, false};  // a write on the unit failed since its open
    std::string failure;  // text of the last failed open, write, rename or print; blank: none
    std::string madeName;  // a file made new by ZPlotFileMakeTemp, not yet opened (blank: none)
    int madeFd = -1;       // and its descriptor
};
extern PlotFileState gZPlotIo;

// Line buffer of the raster output (ZPlotFileWriteBytes writes from it).
struct PlotLineBuffer {
    FArray<unsigned char, Ext<1, kPlotLineBytes>> bytes;
};
extern PlotLineBuffer IPLTLINE;

// Directory for temporary plot files: the program's temporary directory
// (runtime/workfile.h tempDirectory: TEMP, TMP, TMPDIR, "/tmp"); ends in "/".
std::string ZPlotTempDirectory();

// Makes NAME new for a file of this run (the hard copy's spool file): with
// O_EXCL and mode 0600, never through a link or over anything that has the
// name.  The next open of NAME writes that very file directly, not through a
// work file.  False when it cannot be made: the failure text names the file,
// library error 1, and nothing is changed.
bool ZPlotFileMakeTemp(const std::string& name);
// Deletes the file ZPlotFileMakeTemp made when no open took it (nothing
// otherwise).
void ZPlotFileDropTemp();

// True for the printer port names (trailing blanks ignored, any case).
bool ZPlotFileIsPrinterPort(std::string_view name);

void ZPlotFileOpen(int unit);
// Writes every character of TEXT, trailing blanks included.
void ZPlotFileWrite(int unit, std::string_view text);
// Writes N bytes of IPLTLINE and then, when NEWLINE, carriage return and line feed.
void ZPlotFileWriteBytes(int unit, int n, bool newline);
// The same from any byte buffer.
void ZPlotFileWriteBytes(int unit, std::span<const unsigned char> bytes, bool newline);
// Closes UNIT: a file's temporary file is renamed over the file (unless a
// write failed); a printer port's temporary file goes to `lp -o raw` (unless
// a write failed: an incomplete plot is not printed) and is deleted once
// printed.
void ZPlotFileClose(int unit);
// The failure text since the last call (blank: none), and forgets it.
std::string ZPlotFileFailure();
