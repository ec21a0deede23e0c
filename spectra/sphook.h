#pragma once
// The shell services the spectrum file routines call: the message row, the
// error message, the yes/no pop-up and the data header editor.  The shell
// installs its routines here at start-up; until then (and in tests that do
// not install their own) the fallbacks below stand in: messages go to the
// standard error stream, every yes/no question is answered "no" (nothing is
// changed), the header editor leaves the entry as it is, and the plot and
// fit-table refreshes do nothing.
#include <string_view>

#include "runtime/real.h"

struct SpectraHooks {
    // MESSAGE: shows the text on the message row ("~" pairs mark highlights).
    void (*message)(std::string_view text) = nullptr;
    // ERRMSG: message row, bell, 1.5 s wait, row cleared.
    void (*errmsg)(std::string_view text) = nullptr;
    // GETYN: framed yes/no pop-up; true for yes.
    bool (*getyn)(std::string_view question) = nullptr;
    // EDTCAL: the header editor on entry k; with paging k may change.
    void (*edtcal)(int4& k, bool paging) = nullptr;
    // SHOACT: the plot of the current entry drawn anew.
    void (*shoact)() = nullptr;
    // MAKTAB: the fit table rebuilt (n as MAKTAB takes it).
    void (*maktab)(int4 n) = nullptr;
};

extern SpectraHooks SPHOOK;

// Calls through SPHOOK, or the fallback when a hook is not installed.
void spMessage(std::string_view text);
void spErrmsg(std::string_view text);
bool spGetyn(std::string_view question);
void spEdtcal(int4& k, bool paging);
void spShoact();
void spMaktab(int4 n);
