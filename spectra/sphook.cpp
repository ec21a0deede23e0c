/*
 * Passes each request of the spectrum routines to the function installed in SPHOOK and checks the
 * pointer at every call, so callers need no check and a hook may be installed at any time.
 */
#include "spectra/sphook.h"

#include <cstdio>
#include <string>

SpectraHooks SPHOOK;

namespace {
// Message text without the highlight marks, for the standard error stream.
void toStderr(std::string_view text) {
    std::string s;
    // Every "~" is dropped: "~ERROR~: x" prints as "ERROR: x".
    for (char c : text)
        if (c != '~') s += c;
    std::fprintf(stderr, "%s\n", s.c_str());
}
}  // namespace

void spMessage(std::string_view text) {
    if (SPHOOK.message) SPHOOK.message(text);
}

void spErrmsg(std::string_view text) {
    if (SPHOOK.errmsg)
        SPHOOK.errmsg(text);
    else
        toStderr(text);
}

bool spGetyn(std::string_view question) { return SPHOOK.getyn ? SPHOOK.getyn(question) : false; }

void spEdtcal(int4& k, bool paging) {
    if (SPHOOK.edtcal) SPHOOK.edtcal(k, paging);
}

void spShoact() {
    if (SPHOOK.shoact) SPHOOK.shoact();
}

void spMaktab(int4 n) {
    if (SPHOOK.maktab) SPHOOK.maktab(n);
}
