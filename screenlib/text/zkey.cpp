/*
 * Reads keys through the text driver, handles redraw requests on the way and returns translated
 * key codes. ZKeyPeek and ZKeyNext exchange raw codes with the driver in the shared gZTx block;
 * ZKeyRead and ZKeyPoll add translation and the redraw callback. A table of key slots, set by the
 * program or filled with defaults, lets ZKeyExitClass turn a key code into a class.
 */
#include "screenlib/text/zkey.h"

#include "screenlib/text/zmenu.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/ztextdriver.h"

namespace {

struct SlotDefault {
    int slot, code;
};
// Default codes of the configured key slots (others are 0).
constexpr SlotDefault kKeyDefaults[] = {
    {1, 128},  {2, 129},  {3, 130},  {4, 131},  {5, 132},  {6, 133},  {7, 134},  {8, 135},
    {9, 136},  {10, 137}, {11, 138}, {12, 139}, {13, 173}, {14, 174}, {15, 140}, {16, 141},
    {17, 142}, {18, 8},   {19, 127}, {20, 143}, {21, 13},  {22, 171}, {23, 27},  {24, 9},
    {25, 144}, {34, 172}, {35, 32},  {71, 11},  {72, 3},   {73, 24},  {74, 22},
};

}  // namespace

void ZLibKeySet(int slot, int code) {
    // Code 0 is accepted: it leaves the slot without a key and, being marked as set, keeps the
    // default out.
    if (slot < 1 || slot > kZKeySlots || code < 0) return;
    gZKeyTab.code(slot) = code;
    gZKeyTab.user_set(slot) = 1;
}

// Slots set through ZLibKeySet keep their codes. The others are cleared first, so that slots
// without a default end at 0.
void ZLibKeyDefault() {
    for (int s = 1; s <= kZKeySlots; ++s)
        if (!gZKeyTab.user_set(s)) gZKeyTab.code(s) = 0;
    for (const SlotDefault& d : kKeyDefaults)
        if (!gZKeyTab.user_set(d.slot)) gZKeyTab.code(d.slot) = d.code;
}

void ZScreenTextMode(int n) {
    gZIn.keypad_mode = n >= 1 && n <= 3 ? n : 1;
    ZTextDriverCall(10);
}

void ZKeyPeek(int& code) {
    for (;;) {
        // The same cell carries the request in and the code out: 0 here looks, 1 in ZKeyNext
        // takes.
        gZTx.a(5) = 0;
        ZTextDriverCall(23);
        code = gZTx.a(5);
        if (code != kEvExposeText) return;
        if (gZGeo.kind == 1) ZTextRedisplay();
    }
}

void ZKeyNext(int& code) {
    for (;;) {
        gZTx.a(5) = 1;
        ZTextDriverCall(23);
        code = gZTx.a(5);
        if (code == kEvExposeText) {
            if (gZGeo.kind == 1) ZTextRedisplay();
            continue;
        }
        // Unlike the text redraw, which is used up above, this event still goes to the caller once
        // the four calls are done.
        if (code == kEvExposeGraphics)
            for (int k = 0; k <= 3; ++k) ZScreenModeSize(k);
        return;
    }
}

// Return and 32..127 stay as they are, and 128..255 skip the driver and gain 256, so 200 becomes
// 456. Other codes go to the driver first; one that it leaves unchanged gains 256 up to 346, so
// 300 becomes 556.
int ZKeyTranslate(int k) {
    if (k == 13 || (k >= 32 && k <= 127)) return k;
    if (k < 128 || k > 255) {
        gZTx.a(5) = k;
        ZTextDriverCall(9);
        if (gZTx.a(5) != k) return gZTx.a(5);
    }
    return k >= 128 && k <= 346 ? k + 256 : k;
}

// True means the key was used up by the redraw callback, and the readers then go on to the next
// key.
bool ZKeyRedrawTaken(int key) {
    if (key != 259 && key != 594) return false;
    if (gZIn.redraw == nullptr) return false;
    // What the waiting reader writes next goes where, and looks as, it
    // would have without the redraw: the cursor and the text colours.
    const int col = gZTx.cur_col, row = gZTx.cur_row;
    const int attr = gZScr.cur_attr, colour = gZScr.cur_colour, word = gZAttr.colour_word;
    gZIn.redraw(key);
    ZMenuDrawAgain();  // a library menu that waits is drawn over what the redraw drew
    gZScr.cur_attr = attr;
    gZScr.cur_colour = colour;
    gZAttr.colour_word = word;
    ZTextAttributeApply();
    ZTextCursorMove(col, row);
    return true;
}

void ZKeyRead(int& key) {
    for (;;) {
        int k = 0;
        ZKeyNext(k);
        key = ZKeyTranslate(k);
        if (!ZKeyRedrawTaken(key)) return;
    }
}

void ZKeyRead() {
    int k = 0;
    ZKeyRead(k);
}

void ZKeyPoll(int& key) {
    for (;;) {
        int c = 0;
        // Looks first, because ZKeyNext asks to take a key and is called only when something
        // waits.
        ZKeyPeek(c);
        if (c == kZEventNone) {
            key = kZEventNone;
            return;
        }
        ZKeyNext(c);
        key = ZKeyTranslate(c);
        if (!ZKeyRedrawTaken(key)) return;
    }
}

void ZKeyPoll() {
    int k = 0;
    ZKeyPoll(k);
}

void ZKeyFlush() {
    for (;;) {
        int c = 0;
        ZKeyPeek(c);
        // Close and graphics redraw events end the flush before they are taken.
        if (c == kEvClose || c == kZEventNone || c == kEvExposeGraphics) return;
        ZKeyNext(c);
    }
}

bool ZKeyYesNo(int iecho) {
    for (;;) {
        int k = 0;
        ZKeyRead(k);
        bool yes = k == 'Y' || k == 'y';
        bool no = k == 'N' || k == 'n';
        // Other keys are passed over without an echo until one of the four letters comes.
        if (!yes && !no) continue;
        if (iecho == 1) ZTextWrite(yes ? "Y" : "N");
        if (iecho == 2) ZTextWrite(yes ? "Yes" : "No");
        return yes;
    }
}

void ZKeyExitClass(int code) {
    // The lowest matching slot wins, with 31..35 left out: under the defaults code 27 gives class
    // 23. Without a match 259 and 260 become their own class, and other codes leave exit_class as
    // it was.
    for (int s = 21; s <= kZKeySlots; ++s) {
        if (s >= 31 && s <= 35) continue;
        if (gZKeyTab.code(s) == code && code != 0) {
            gZIn.exit_class = s;
            gZIn.menu_button = 0;
            return;
        }
    }
    if (code == 259 || code == 260) gZIn.exit_class = code;
}

