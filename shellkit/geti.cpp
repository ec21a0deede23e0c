/*
 * Runs the one-line editors on the text screen. GETI, GETR and GETS show the proposed value, feed
 * keys one at a time to a state object from fieldedit, redraw the entry as it changes, and write
 * the final value after RSTCOL; GETL redraws only at the end. GETS also leaves two counts of
 * refused characters for its caller. GETYN asks a question in a window of its own, and CHUSPC
 * offers the SPCLST entries as a menu.
 */
#include "shellkit/geti.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screenlib/text/zkey.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zmenu.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/zwin.h"
#include "shellkit/convrt.h"
#include "shellkit/fieldedit.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "blocks/spclst.h"

namespace {

// A coordinate below 1 stands for the cursor's present column or row. It is resolved once, so that
// all writes of the field use the same place.
void fieldPlace(int& ix, int& iy) {
    if (ix < 1) ix = ZTextCursorQuery(1);
    if (iy < 1) iy = ZTextCursorQuery(2);
}

int readKey() {
    int k = 0;
    ZKeyRead(k);
    return k;
}

// N in an integer field of width W, digits moved to the left.
std::string intText(int n, int w) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*d", w, n);
    std::string s = buf;
    // A number wider than the field shows as asterisks. Otherwise the leading blanks move to the
    // end, so 42 in width 5 becomes "42" and three blanks and still covers the whole field.
    if (static_cast<int>(s.size()) > w) s = std::string(static_cast<std::size_t>(w), '*');
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? s : s.substr(b) + std::string(b, ' ');
}

}  // namespace

void GETI(int IX, int IY, int& N, int& KEY, bool ARROWS) {
    fieldPlace(IX, IY);
    const int w = std::clamp(SWITCH.GETIW, 1, 9);
    SAVCOL();
    INVERT();
    ZTextWriteAt(IX, IY, intText(N, w));
    IntField f;
    f.width = w;
    f.arrows = ARROWS;
    f.value = N;
    // The first key that starts a number replaces the shown one: the field
    // is cleared first, so that nothing of the old number stays behind.
    for (bool started = false; !f.feed(readKey());) {
        // The local started lags one key behind f.started, so this is true once, after the key
        // that began the entry. A first key that ends the field skips the body altogether.
        if (!started && f.started) ZTextFieldClear(IX, IY, w);
        started = f.started;
        ZTextWriteAt(IX, IY, typedDisplay(f.typed, w));
    }
    N = f.value;
    KEY = f.key;
    RSTCOL();
    ZTextWriteIntAt(IX, IY, N, w);
}

void GETR(int IX, int IY, real& X, int& KEY, bool ARROWS) {
    fieldPlace(IX, IY);
    SAVCOL();
    INVERT();
    ZTextWriteAt(IX, IY, convrtText(X, true).view());
    RealField f;
    f.arrows = ARROWS;
    f.value = X;
    for (bool started = false; !f.feed(readKey());) {
        if (!started && f.started) ZTextFieldClear(IX, IY, 8);
        started = f.started;
        ZTextWriteAt(IX, IY, typedDisplay(f.typed, 8));
    }
    X = f.value;
    KEY = f.key;
    RSTCOL();
    PUTR(IX, IY, X);
}

namespace {
// Characters outside ASCII typed into the last GETS field (kept for the
// caller's question after the field ends).
int gGetsDropped = 0;
// Characters typed into it with its text full.
int gGetsCut = 0;
}  // namespace

int getsDroppedChars() { return gGetsDropped; }
int getsCutChars() { return gGetsCut; }

void GETS(int IX, int IY, FTextRef STR, int WIDTH, int& KEY, bool ARROWS) {
    fieldPlace(IX, IY);
    const int width = std::max(WIDTH, 1);
    const int ls = STR.len();
    SAVCOL();
    INVERT();
    ZTextFieldClear(IX, IY, width);
    const int l = STR.lenTrim();
    if (l > 0) {
        // A text longer than the field shows its end: length 25 in width 10 gives from = 16.
        const int from = std::max(1, l - width + 1);
        ZTextWriteAt(IX, IY,
                     STR.view().substr(static_cast<std::size_t>(from - 1),
                                       static_cast<std::size_t>(l - from + 1)));
    }
    TextField f;
    f.begin(STR.view(), ls, width, ARROWS);
    bool ended = false, cleared = f.started;  // an empty proposal leaves nothing to clear
    // Drawing comes before the key is read, so an empty field shows its underscore at once; while
    // a proposal is untouched nothing is redrawn.
    while (!ended) {
        if (f.started) {
            // The first key replaced the proposed text (or took it over for
            // editing): clear what was shown before the new text goes in.
            if (f.scrolled || !cleared) ZTextFieldClear(IX, IY, width);
            cleared = true;
            const int s = f.shownFrom();
            const int n = std::max(0, f.cur - s + 1);
            std::string line = f.text.substr(
                static_cast<std::size_t>(std::min<int>(s - 1, static_cast<int>(f.text.size()))),
                static_cast<std::size_t>(n));
            if (n < width) line += '_';
            if (n < width - 1) line += ' ';
            ZTextWriteAt(IX, IY, line);
        }
        ended = f.feed(readKey());
    }
    STR = f.text;
    KEY = f.key;
    // Set only when the field has ended; they hold until the next GETS ends.
    gGetsDropped = f.foreign;
    gGetsCut = f.beyond;
    RSTCOL();
    // The finished text is shown from its beginning, unlike the editing display, which follows its
    // end.
    ZTextWriteAt(IX, IY, STR.view().substr(0, static_cast<std::size_t>(std::min(ls, width))));
}

void GETL(int IX, int IY, bool& L, std::string_view YESTXT, std::string_view NOTXT, int& KEY,
          bool ARROWS) {
    fieldPlace(IX, IY);
    auto word = [](std::string_view w, const char* dflt) {
        std::size_t b = w.find_first_not_of(' ');
        std::string s =
            b == std::string_view::npos ? std::string() : std::string(trimRight(w.substr(b)));
        return s.empty() ? std::string(dflt) : s;
    };
    const std::string yes = word(YESTXT, "Yes"), no = word(NOTXT, "No");
    const int w = static_cast<int>(std::max(yes.size(), no.size()));
    // Both forms fill the longer word's width, so the shorter word wipes the longer: with Yes and
    // No, the field shows "No " while asking and " No" as the final value.
    auto padded = [w](const std::string& s, bool right) {
        std::string fill(static_cast<std::size_t>(w) - s.size(), ' ');
        return right ? fill + s : s + fill;
    };
    SAVCOL();
    INVERT();
    ZTextWriteAt(IX, IY, padded(L ? yes : no, false));
    ChoiceField f;
    f.arrows = ARROWS;
    f.value = L;
    while (!f.feed(readKey())) {
    }
    L = f.value;
    KEY = f.key;
    RSTCOL();
    ZTextWriteAt(IX, IY, padded(L ? yes : no, true));
}

void WNSAVE(int IX, int IY, int IW, int IH) {
    ZWinOptions("P");
    ZWinOpen(IX, IY, IW, IH);
}

void WNREST() { ZWinClose(1); }

bool GETYN(std::string_view QUESTION) {
    if (MSGTAP.getyn) return MSGTAP.getyn(QUESTION);
    EMPHSZ();
    const int lq = lenTrim(QUESTION);
    const int w = lq + 4;
    // The frame leaves one blank on each side of the question: 20 characters in 80 columns give w
    // = 24 and x = 28, with the question in columns 30 to 49.
    const int x = std::max(1, (TXTSCR.COLUMNS - w) / 2);
    const int y = std::max(1, TXTSCR.ROWS / 3);
    WNSAVE(x, y, w + 1, 5);
    ZTextFrame(x, y, x + w - 1, y + 4, "Clear");
    ZTextWriteAt(x + 2, y + 1, QUESTION);
    ZTextWriteAt(x + lq / 2, y + 3, "(Y/N)");
    int answer = -1;
    while (answer < 0) answer = yesNoAnswer(readKey());
    WNREST();
    return answer == 1;
}

int CHUSPC(std::string_view TITLE) {
    static Arr1<FText<70>, kMaxSpec> lines;  // scratch of one call (static for its size)
    const int n = std::clamp(SPCLST.NSPEC, 0, kMaxSpec);
    for (int i = 1; i <= n; ++i) {
        lines(i) =
            SPCLST.SPNAME(i) + std::string(":") + std::string(SPCLST.SPCOMM(1, i).sub(1, 29));
    }
    ZTextHighlightColours("WHITE", "RED");
    NORMAL();
    // An empty list returns here, before the address of the first row is taken for the menu.
    if (n == 0) return 0;
    const int shown = std::min(n, 18);
    const int r = ZMenuSelect(ZTextList(&lines(1)), n, 5, 7, TITLE, shown, 1, SPCLST.ICUR);
    if (ZLibQuery(55) == 21) return r;
    // Any other outcome returns the current number with a minus sign, so the caller tells it from
    // a choice by the sign: ICUR 3 gives -3, and abs keeps a negative ICUR negative.
    return -std::abs(SPCLST.ICUR);
}
