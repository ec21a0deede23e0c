#pragma once
// The shell services that the parameter-file and report routines of the
// fitting code use: the error notice of the message row, the report device
// and the 8-character number text.  The shell installs its routines at
// start-up with fitSetShell; until then (and in tests) defaults stand in:
// messages go to stderr, the report unit IOUNIT.ITXT is opened on the file
// named by CFGPTH.TEXT, numbers take a plain fixed or exponent form.
#include <string_view>

#include "runtime/ftext.h"
#include "runtime/real.h"

struct FitShell {
    // ERRMSG: shows TEXT on the message row with the bell and a pause.
    void (*errmsg)(std::string_view text) = nullptr;
    // OPNTXT: opens the report unit ITXT; OPENED tells whether it was open
    // already (then a page separator is written instead).  IERR: status.
    void (*opntxt)(bool& opened, int& ierr) = nullptr;
    // CLSTXT: finishes a report; closes ITXT unless KEEP.
    void (*clstxt)(bool keep) = nullptr;
    // CHKPRN: whether the report device may be used.
    void (*chkprn)(FTextRef device, bool& ok) = nullptr;
    // CONVRT: X as 8 characters into STR (FIXED false: the general form).
    void (*convrt)(real x, FTextRef str, bool fixed) = nullptr;
};

// Installs the shell's routines; a null member keeps that service's default.
void fitSetShell(const FitShell& s);
// Back to the defaults (tests).
void fitResetShell();

// The services, through the installed routines or the defaults.
void fitErrmsg(std::string_view text);
void fitOpntxt(bool& opened, int& ierr);
void fitClstxt(bool keep);
bool fitChkprn(FTextRef device);
void fitConvrt(real x, FTextRef str, bool fixed);
