#pragma once
// Error reporting of the screen library.  A library routine that meets a bad
// argument or a failed operation calls ZLibErrorReport(n) and carries on; the
// caller reads the number back with ZLibErrorQuery(1).  The reporting mode
// (gZError.mode, 0..4) decides whether the error is also shown:
//   0 silently, 1 a line on standard output, 2 a line in the debug log,
//   3 bell and a centred line on the last screen row, 4 a pop-up window that
//   the user acknowledges (Esc closes it as well).  An error of mode 3 or 4
//   raised before the window exists is kept and shown when the first display
//   mode has been set up (ZLibErrorShowPending): nothing waits for a key on a
//   screen that is not there.
// Report line: "Error=" + number in 4 columns + ":" + message, trimmed.
//
// Blocks: gZError (last, second, system, mode); gZScr, gZGeo, gZIn and the
// window routines for modes 3 and 4.
#include <string>
#include <string_view>

#include "runtime/ftext.h"

inline constexpr int kZErrCount = 66;  // library error numbers 1..66

// ZLibErrorReport(int) is declared in screenlib/text/zstate.h.
// Shows the errors kept because no window existed when they were raised (the
// display-mode switch calls it once the screen is set up).
void ZLibErrorShowPending();
// Sets the reporting mode; values outside 0..4 are ignored.
void ZLibErrorMode(int mode);
// 1: last library error number, 2: second status, any other index: last
// operating-system error code.  The value returned is cleared.
int ZLibErrorQuery(int index);
// TEXT := message n, blank when n is outside 1..66.
void ZLibErrorText(FTextRef text, int n);
// The 73-character report line of error n ("Error=  13:Operating ..."),
// trimmed of trailing blanks.
std::string ZLibErrorLine(int n);
// Ends the process with exit code `code`.  A non-blank TEXT is first shown in
// a message box "Abnormal exit (code N) : TEXT", captioned with the title of
// the current display's window.  Open files are not closed.
[[noreturn]] void ZLibAbnormalExit(std::string_view text, int code);
// Appends one line (at most 511 characters of TEXT, trailing blanks dropped)
// to the debug log "debug" in the current directory, or "debug.txt", or
// "debug.dat" when the first cannot be created or is not a regular file of
// one name that the user owns (a symbolic link at the name is never
// followed; another user's file is left as it is).  The log is
// created (emptied) at the first line and stays open; when none can be
// created lines are lost.
void ZLibDebugLogWrite(std::string_view text);
// Closes the debug log so that the next line creates it again, also after
// none could be created: the start values of the log's state (tests).
void ZLibDebugLogClose();
