#pragma once
// Operating-system services of the screen library on POSIX: directories and
// listings, date and time, environment, delays, running programs, deleting by
// wildcard, byte-stream files.  Each routine turns a failure into library
// error 13 (40 for a listing larger than its array, 65 for a variable larger
// than its text) and keeps the system error code (errno, or the exit status of
// a program) in gZError.system for ZLibErrorQuery(3); none stops the program.
//
// Wildcard patterns use "*" and "?" and match file names without regard to
// letter case; "*.*" means every name.  The path separator is "/".
//
// Blocks: gZOs (listing filter, platform class, command line), gZError.
#include <string>
#include <vector>
#include <string_view>

#include "runtime/farray.h"
#include "runtime/ftext.h"

// An array of fixed-length texts of one common length (NAMES of a listing).
struct ZTextArray {
    char* base = nullptr;
    int elem_len = 0;  // characters of each element
    int size = 0;      // elements the array holds
    template <int N, int M>
    ZTextArray(FText<N> (&a)[M]) : base(a[0].data()), elem_len(N), size(M) {}  // NOLINT
    template <int N, int M>
    ZTextArray(Arr1<FText<N>, M>& a) : base(a(1).data()), elem_len(N), size(M) {}  // NOLINT
    ZTextArray(char* b, int len, int n) : base(b), elem_len(len), size(n) {}
    FTextRef operator()(int i) const {
        return FTextRef(base + std::size_t(i - 1) * std::size_t(elem_len), elem_len);
    }
};

// Makes DIR (trimmed, at most 255 characters) the current directory.
void ZOsDirChange(std::string_view dir);
// DIR := the current directory, blank-padded; blank and error 13 when it
// does not fit.
void ZOsDirCurrent(FTextRef dir);
// What listings return: files when KINDS holds "F", directories when it
// holds "D" (either case).  At start: files only.
void ZOsDirFilter(std::string_view kinds);
// Lists the names in DIR (blank: the current directory) matching PATTERN
// (blank: all; it may carry a directory part) into NAMES(1..COUNT), sorted
// without regard to case.  COUNT in: the room in NAMES (never more than the
// array holds); out: the names stored.  More matches than room: the first
// names in sorted order are stored and error 40 is reported.  A name longer
// than an element of NAMES is left out (error 13), never cut.  A directory
// that cannot be read: COUNT 0 and error 13.
void ZOsDirList(std::string_view dir, std::string_view pattern, ZTextArray names, int& count);
// Today's local date and time of day.
void ZOsDate(int& iyear, int& imonth, int& iday);
void ZOsTime(int& ihour, int& iminute, int& isecond);
// VALUE := the environment variable named by the first word of NAME; blank
// when unset; blank and error 65 when the value is longer than VALUE.
void ZOsVariable(std::string_view name, FTextRef value);
// Waits n hundredths of a second (n <= 0: returns at once) on the host's
// clock; keys typed meanwhile are queued.
void ZOsDelay(int n);
// Runs COMMAND as a program, without a shell, and waits for it.  Words are
// separated by blanks; a word beginning with a double quote runs to the next
// double quote.  Standard input is empty.  A program that cannot be started,
// or that ends with a non-zero status or by a signal, is reported as error 13
// with the system code errno, the exit status, or 128 + the signal number.
void ZOsRunProgram(std::string_view command);
// Runs the program ARGS[0] with the arguments ARGS[1..], each passed as it
// is (a blank or a quote in a file name stays in that name), and waits for
// it; failures as above.
void ZOsRunArgs(const std::vector<std::string>& args);
// Runs COMMAND through "/bin/sh -c" and waits for it; failures as above.
// Only commands from the configuration come here; every file name put into
// such a command must be quoted with ZOsShellQuote.
void ZOsShellCommand(std::string_view command);
// A file name quoted for /bin/sh: 'name' with every ' written as '\''.
std::string ZOsShellQuote(std::string_view name);
// Deletes every file (not directory) matching the wildcard PATH; a PATH
// without "*" or "?" deletes exactly that file.  Each failed deletion is
// error 13 and the next goes on; no match at all is error 13 with code 2.
void ZOsDeleteFiles(std::string_view path);
// Platform class: 4 (the full 32-bit platform), asked once and kept.
int ZSysPlatform();
// 3: kernel version as major * 100 + minor; 6: the path separator's
// character code ('/'); anything else 0.
int ZOsSystemValue(int k);
// The process command line, read once into 1024 characters.  K = -1 returns
// the number of arguments after the program; K = 0 sets TEXT to the
// program's file name; K > 0 to argument K (blank when there is none).
int ZOsCommandArgs(int k, FTextRef text);

// Byte-stream files.  MODE 0 read, 1 create (an existing file is emptied)
// and write, 2 read and write, 3 write an existing regular file or character
// device as it is, never waiting (runtime/nowaitopen.h: a FIFO, a socket or
// another kind is refused with ERROR 0).  HANDLE -1 and ERROR = errno on
// failure.
// Only handles opened here are accepted; any other gives EBADF.  COUNT is
// limited to the buffer's size; a failed read or write gives DONE = 0.
void ZSysFileOpen(std::string_view name, int mode, int& handle, int& error);
void ZSysFileRead(int handle, FView1<unsigned char> buffer, int count, int& done, int& error);
void ZSysFileReadChars(int handle, FTextRef buffer, int count, int& done, int& error);
void ZSysFileWriteChars(int handle, std::string_view buffer, int count, int& done, int& error);
// ZSysFileClose returns 0 or the system error of the close (a file system
// may report a failed write only there; EBADF for a handle not open here).
int ZSysFileClose(int handle);
// Closes every handle still open: the start of the byte-stream files.
void ZSysFileCloseAll();

// Wildcard match of a file name ("*", "?"), without regard to ASCII case.
bool ZOsWildMatch(std::string_view pattern, std::string_view name);
