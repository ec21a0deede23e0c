/*
 * Sends each service call to the routine installed in gShell or, where its pointer is null, to a
 * default. Installing merges: a null member leaves an earlier routine in place, and only
 * fitResetShell brings the default back.
 */
#include "fitting/fitshell.h"

#include <cmath>
#include <cstdio>

#include "runtime/recio.h"
#include "blocks/shellblk.h"

namespace {

FitShell gShell;

void defaultErrmsg(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

void defaultOpntxt(bool& opened, int& ierr) {
    opened = ioConnected(IOUNIT.ITXT);
    if (opened) {
        ierr = writeFmt(IOUNIT.ITXT, "(A)", "\f");
        return;
    }
    ierr = ioOpen(IOUNIT.ITXT, CFGPTH.TEXT.view(), FileStatus::kUnknown);
}

void defaultClstxt(bool keep) {
    if (!keep) ioClose(IOUNIT.ITXT);
}

void defaultConvrt(real x, FTextRef str, bool /*fixed*/) {
    std::string s;
    const real a = std::fabs(x);
    int st = Io::kOk;
    // F8.3 has eight characters, enough for 1234.567 but not for 10000.000. Large values, nonzero
    // ones of 0.1 or less and non-finite ones take the exponent form.
    if (std::isfinite(x) && (x == 0.0f || (a > 0.1f && a < 9999.9995f)))
        st = writeFmt(s, "(F8.3)", x);
    else
        st = writeFmt(s, "(1PE8.1)", x);
    if (st != Io::kOk) s = "********";
    str = s;
}

}  // namespace

void fitSetShell(const FitShell& s) {
    if (s.errmsg) gShell.errmsg = s.errmsg;
    if (s.opntxt) gShell.opntxt = s.opntxt;
    if (s.clstxt) gShell.clstxt = s.clstxt;
    if (s.chkprn) gShell.chkprn = s.chkprn;
    if (s.convrt) gShell.convrt = s.convrt;
}

void fitResetShell() { gShell = FitShell{}; }

void fitErrmsg(std::string_view text) { (gShell.errmsg ? gShell.errmsg : defaultErrmsg)(text); }

void fitOpntxt(bool& opened, int& ierr) {
    (gShell.opntxt ? gShell.opntxt : defaultOpntxt)(opened, ierr);
}

void fitClstxt(bool keep) { (gShell.clstxt ? gShell.clstxt : defaultClstxt)(keep); }

bool fitChkprn(FTextRef device) {
    // Without an installed check the device counts as usable.
    bool ok = true;
    if (gShell.chkprn) gShell.chkprn(device, ok);
    return ok;
}

void fitConvrt(real x, FTextRef str, bool fixed) {
    (gShell.convrt ? gShell.convrt : defaultConvrt)(x, str, fixed);
}
