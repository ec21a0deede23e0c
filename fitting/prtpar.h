#pragma once
// The parameter report: a printable page of the parameter set on the report
// device (the shell's report unit IOUNIT.ITXT): file names, titles, the time
// of printing, the real parameters in a left column and the fit controls and
// integer parameters in a right column.
#include <string>

#include "runtime/farray.h"
#include "runtime/real.h"

// LSTPAR: the menu command.  Without a loaded parameter set (SWITCH.HAVEPAR)
// shows "No parameters have been entered yet!" and does nothing else;
// otherwise, when the printer check allows it, PRTPAR with KEEP true unless
// SWITCH.SYSTEM (the UNIX mode).
void LSTPAR();

// PRTPAR: writes one report.  The report unit is opened with OPNTXT (when it
// is open already, a fit log runs: a page separator is written and the unit
// stays open); an open failure writes nothing and shows "Error: report ~NOT~
// written to <name>" ("the printer" for a printer port).  Nine header lines,
// then the two columns side by side, each record five blanks, the left
// column line (49 characters), five blanks, the right column line (20); KEEP
// adds a record of a blank and a form feed.  A write error skips the rest.
// The unit is closed afterwards unless it was open before.  Each column holds
// up to kPrtColLines lines; further lines are left out.  Reads PARTAB, FITCTL.
void PRTPAR(bool KEEP);

inline constexpr int kPrtColLines = 811;

// Line 8 of the header: "Printed at HH:MM:SS on MM/DD/YY".
std::string prtparTimeLine(int hour, int minute, int second, int year, int month, int day);

// SNDEF: SIG(i) = sqrt(VAR(i)), i = 1..N; when some VAR(i) is 0 or below,
// every SIG(1..N) is 1.0.
void SNDEF(int N, FView1<const real> VAR, FView1<real> SIG);

// VRANGE: of its seven arguments only the third to sixth are used: copies N
// values of X into Y and sets NOUT = N.
void VRANGE(int4 UNUSED1, int4 UNUSED2, FView1<const real8> X, FView1<real8> Y, int4 N, int4& NOUT,
            int4 UNUSED7);
