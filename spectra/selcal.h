#pragma once
// The calibration log: "cal.log" (named calibrations that can be applied to
// later raw spectra: a header record and two line records each) and
// "cal.hst" (the header record of every calibration), both text files of the
// data directory CFGPTH.DATADIR, opened on IOUNIT.IUNIT for one call.
#include <string>
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"
#include "runtime/real.h"

inline constexpr int kCalMax = 999;    // calibrations SELCAL offers (the newest)
inline constexpr int kCalLines = 12;   // line positions of a calibration
inline constexpr int kCalHdrLen = 44;  // characters of a header record

// One calibration as the log holds it.
struct CalRecord {
    int4 year = 0, month = 0, day = 0;  // date; the log keeps year mod 100
    FText<12> name;                     // spectrum name without directory
    FText<2> scale;                     // scale name, upper case
    real zero = 0.0f;                   // V=0 channel
    real step = 0.0f;                   // mm/s per channel
    real fp = 0.0f;                     // folding point, 0 for one ramp
    Arr1<real, kCalLines> lines;        // line positions 1..6, 7..12
};

// The three records of a calibration: the 44-character header (date YYMMDD,
// name, scale, zero F6.2, step F7.5, folding point F6.2, blanks between) and
// the two line records (5 blanks, six F8.3 each followed by a blank).  A
// value too wide for its field gives asterisks, as the layout says.
std::string calHeaderRecord(const CalRecord& c);
std::string calLineRecord(const CalRecord& c, int4 half);  // half 1: lines 1-6, 2: 7-12
// True when every number of c fits its field (so the log reads back).
bool calFits(const CalRecord& c);

// Reads the calibrations of the log open on unit into cal(1..count), the
// newest min(kCalMax, cal.size()) of them in the file's order (a longer log
// is read to its end, its oldest calibrations left out).  A damaged record (a header or line record that does not read as
// its layout, is cut short, or is missing) is skipped and counted in
// *skipped (when given); the calibrations before and after it are read, the
// next header being looked for from the damaged record on.  Status 0 at the
// end of the file; otherwise the status of a record that could not be read
// at all (count the complete calibrations before it).
int4 readCalLog(int4 unit, FView1<CalRecord> cal, int4& count, int4* skipped = nullptr);

// WRTCAL: appends the calibration to the log and the history after a
// successful calibration.  name: the spectrum's file name (its directory is
// left out); fp, zero, step and the 12 line positions.  Asks "Scale to save
// as? " on the message row (two characters, upper-cased); a blank answer or
// Esc writes nothing to "cal.log" ("Nothing written to file..." for two
// seconds).  A calibration whose numbers do not fit the log's fields is not
// written to "cal.log" (it could not be read back), with a message.  The
// history record is appended in every case.  When a file's last line has no
// newline (a record cut short, a file edited elsewhere) the append starts on
// a new line, so the new records stay whole.  Records are formatted first and
// appended whole; when a write or the close fails (a full disk) the file is
// cut back to its old length and a message says so.  status: the open
// status of "cal.hst" (0 when opened).
void WRTCAL(std::string_view name, real fp, real zero, real step, FView1<const real> lines,
            int4& status);

// SELCAL: a menu of the calibrations of "cal.log", opened on the newest.
// status 0: the chosen calibration's fp, zero, step and lines(1..12) set;
// -999: left without a choice (also for a log without a complete
// calibration); otherwise the status of a failed open or read (no menu,
// outputs untouched).  Damaged records are skipped with a message; the
// other calibrations are offered.
void SELCAL(real& fp, real& zero, real& step, FView1<real> lines, int4& status);

// Name of a file of the data directory (directory text and name joined).
std::string dataFile(std::string_view file);
