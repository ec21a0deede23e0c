#pragma once
// Start-up and end of the screen library, its option table and state query,
// and the reader of the library configuration file "zscreen.ini" with the
// environment variables ZSCINIT, ZSCTERM, ZSCDEBUG, ZSCCHDIR, ZSCFMDIR and
// ZSCHEDIR.
//
// Blocks written: gZConfig (ICONFIG), gHostRequest (TEXTFONT, PIXELH/PIXELV
// negated, WINPOS, SYSMENU), gZOptTab, gZKeyTab (through ZLibKeySet),
// gZDevSel (digitiser, locator input), gZError.mode; read by ZLibQuery:
// gZKeyTab, gZIn, gZTx, gZMenu.
//
// Every value of the file or the environment is checked where it enters:
// a number outside its range leaves the setting as it was (see the keyword
// table in zlibinit.cpp), a text longer than its field is refused (error 65),
// never cut.
#include <string>
#include <string_view>

// Starts the library once per run: defaults, environment, configuration
// file (CONFIGFILE when not blank and readable, else ZSCINIT or
// "zscreen.ini"), the display set-up, and the text screen.  A configuration
// file is read only when it is a regular file of at most kZLibConfigMaxBytes
// (a real one is a few kilobytes); a name that leads to a FIFO, a device, a
// directory or a larger file is passed over, and ZLibConfigNotice says so.
void ZLibInit(std::string_view configfile);
inline constexpr long long kZLibConfigMaxBytes = 1LL << 20;
// "Screen settings file NAME not a regular file: not read." (or "larger than
// 1 MB", "not readable") for the first name the last ZLibInit passed over;
// empty when none.
const std::string& ZLibConfigNotice();
// Ends library use; "C" among LETTERS (either case) clears the screen.
void ZLibEnd(std::string_view letters);
void ZLibTerminate();
// N 1..13: option N := VALUE, current and remembered (N 1 and 2: negative
// stored as 0); N -1: every option never set becomes 0; N -2: all remembered
// values forgotten (-999).  Any other N does nothing.
void ZLibOption(int n, int value);
// An integer of the library state: 1..50 key slots, 51 function keys, 52 1,
// 53 keypad mode, 54 cursor shape in use, 55 exit class of the last input,
// 56 keyboard kind / 16, 57-61, 64, 67, 68 input and menu values, 62/63
// locator cell, 65 check-mark code, 66 input event flags, 69 0, 70 time of the
// last mouse event, 101..106 menu values, 151..174 key slots 51..74; else 0.
int ZLibQuery(int index);

// The configuration reader, one line at a time (at most 170 characters are
// read of a line) or a whole text of lines (LF or CRLF).  ZLibInit uses them;
// they only change settings.
void ZLibConfigLine(std::string_view line);
void ZLibConfigText(std::string_view text);

// Where start-up and end call the graphics side's hard copy (installed by
// the graphics side; nothing is done while a hook is empty):
//   temp_name        make the temporary plot file name (start-up step 4)
//   hardcopy_select  choose device, driver and HP-GL/2 format from PRINTER,
//                    PLOTTER and HPGL2 (start-up step 12)
//   hardcopy_stop    finish a hard copy in progress (library end)
struct ZLibGraphicsHooks {
    void (*temp_name)() = nullptr;
    void (*hardcopy_select)() = nullptr;
    void (*hardcopy_stop)() = nullptr;
};
extern ZLibGraphicsHooks gZLibGraphicsHooks;
