/*
 * Sets the shell's text styles and writes messages and numbers on the text screen. The style
 * routines go through style(), which leaves the screen alone when TXTSCR.ISTYLE already holds the
 * wanted number, so MESSAGE can choose a style for each character at little cost. ERRMSG builds on
 * MESSAGE, and hooks set in MSGTAP take the text before anything is drawn.
 */
#include "shellkit/message.h"

#include "runtime/ftext.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "shellkit/convrt.h"
#include "blocks/shellblk.h"

namespace {
struct Style {
    const char* attributes;
    const char* fg;
    const char* bg;
};
// The index is the style number stored in TXTSCR.ISTYLE.
constexpr Style kStyles[6] = {
    {" ", "BLACK", "W"},    {" ", "R", "W"},    {" ", "WHITE", "CYAN"},
    {"U", "BLUE", "WHITE"}, {"B", "BLUE", "W"}, {" ", "RED", "CYAN"},
};

void style(int n) {
    if (TXTSCR.ISTYLE == n) return;
    ZTextAttributes(kStyles[n].attributes);
    ZTextColourNames(kStyles[n].fg, kStyles[n].bg);
    TXTSCR.ISTYLE = n;
}
}  // namespace

void NORMAL() { style(0); }
void EMPHSZ() { style(1); }
void INVERT() { style(2); }
void EMPHS2() { style(3); }
void BRIGHT() { style(4); }
void INEMPH() { style(5); }

void SAVCOL() { TXTSCR.ISAVST = TXTSCR.ISTYLE; }

void RSTCOL() {
    const int s = TXTSCR.ISAVST;
    // The saved number can be -1, which SUBMNU stores after underlining, and must not index
    // kStyles.
    if (s >= 0 && s <= 5) {
        style(s);
    } else {
        NORMAL();
    }
}

MessageTap MSGTAP;

void MESSAGE(std::string_view TEXT) {
    if (MSGTAP.message) {
        MSGTAP.message(TEXT);
        return;
    }
    NORMAL();
    ZTextLineClear(1);
    bool marked = false;
    for (char c : TEXT) {
        if (c == '~') {
            marked = !marked;
            continue;
        }
        if (marked) {
            EMPHSZ();
        } else {
            BRIGHT();
        }
        ZTextWrite(std::string_view(&c, 1));
    }
    NORMAL();
}

void ERRMSG(std::string_view TEXT) {
    if (MSGTAP.errmsg) {
        MSGTAP.errmsg(TEXT);
        return;
    }
    // With only the message hook set, that hook receives the text and then the blank that clears
    // the row.
    MESSAGE(TEXT);
    ZTextBell(" ");
    ZOsDelay(150);
    MESSAGE(" ");
}

void PUTR(int IX, int IY, real X) { ZTextWriteAt(IX, IY, convrtText(X, false).view()); }

void PUTRS(int IX, int IY, real X) {
    FText<8> t = convrtText(X, true);
    ZStrJustify(t, "L");
    ZTextWriteAt(IX, IY, t.view());
}
