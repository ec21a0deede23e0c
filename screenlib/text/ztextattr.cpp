/*
 * Turns colour names, colour numbers and attribute letters into the current attribute and colour
 * bytes of gZScr and sends them to the driver. Changes are sent through ZTextAttributeApply, which
 * then records in gZAttr what the driver was last given. Reverse and the menu highlight replace
 * the current bytes for a time, so the former ones are kept in gZAttr and brought back when they
 * end.
 */
#include "screenlib/text/ztextattr.h"

#include <cctype>
#include <string>

#include "screenlib/text/zstate.h"
#include "screenlib/text/ztextdriver.h"

namespace {

// Indexed by the low three bits of a library colour number, giving the text colour. It must hold
// each of 0 to 7 once, since ZTextColour16 also searches it backwards.
constexpr int kOrder[8] = {0, 4, 6, 2, 3, 1, 5, 7};
constexpr int kPalette[16] = {0,   175, 111, 143, 47, 207, 79, 239,
                              240, 159, 95,  127, 31, 191, 63, 223};
constexpr int kPaletteReverse[16] = {223, 175, 111, 143, 47, 207, 79, 240,
                                     239, 159, 95,  127, 31, 191, 63, 0};

// A NUL ends a word just as a blank does; a text of blanks and NULs gives an empty string.
std::string firstWord(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\0')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\0') ++j;
    return std::string(s.substr(i, j - i));
}

// The letter to look for must be a capital, because the text's characters are raised before
// comparing.
bool hasLetter(std::string_view s, char up) {
    for (char c : s)
        if (std::toupper(static_cast<unsigned char>(c)) == up) return true;
    return false;
}

}  // namespace

int ZTextColourNumber(std::string_view name) {
    std::string w = firstWord(name);
    if (w.empty()) return -1;
    // Padded to four so that the second letter and the three-letter part exist even for a
    // one-letter word.
    w.resize(4, ' ');
    for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
    int base = 0;
    std::size_t at = 0;
    // A leading B means bright unless an L follows, which keeps BLACK and BLUE apart: "BLUE" gives
    // 1, while "BBLUE" skips its first letter and gives 8 + 1 = 9.
    if (w[0] == 'B' && w[1] != 'L') {
        base = 8;
        at = 1;
    }
    std::string three = w.substr(at, 3);
    if (three == "BLA") return base + 0;
    if (three == "BLU") return base + 1;
    static const char* const letters = "GCRMYW";
    // For the other colours one letter decides: "BRED" tests its R, found at k = 2, and gives 8 +
    // 2 + 2 = 12.
    for (int k = 0; k < 6; ++k)
        if (w[at] == letters[k]) return base + 2 + k;
    return -1;
}

int ZTextColour16(int n, int order) {
    if (n < 0 || n > 15) return -1;
    // The bright bit passes through and the low bits are translated. With order 0, 9 splits into 8
    // and 1 and gives 8 + 4 = 12; with order 1, 12 finds 4 at k = 1 and gives 9 again.
    int hi = n & 8, lo = n & 7;
    if (order == 0) return hi + kOrder[lo];
    for (int k = 0; k < 8; ++k)
        if (kOrder[k] == lo) return hi + k;
    return -1;
}

void ZTextAttributeApply() {
    // For this display kind nothing is sent, and the driver's record below keeps its old values.
    if (gZGeo.kind == 2) return;
    gZTx.a(1) = gZScr.cur_colour >> 4;
    gZTx.a(2) = gZScr.cur_colour & 15;
    gZTx.a(4) = gZScr.cur_attr;
    ZTextDriverCall(8);
    // Must follow the call: operation 8 compares its operands with these fields and does nothing
    // when they agree, so setting them first would lose the change.
    gZAttr.drv_attr = gZScr.cur_attr;
    gZAttr.drv_fg = gZScr.cur_colour & 15;
    gZAttr.drv_bg = gZScr.cur_colour >> 4;
}

void ZTextColourSet(int fg, int bg) {
    // A value outside 0 to 15 keeps that half of the current byte. Foreground 14 on background 1
    // makes 14 + 16 * 1 = 30, and 30 splits back into the same pair.
    int f = fg >= 0 && fg <= 15 ? fg : (gZScr.cur_colour & 15);
    int b = bg >= 0 && bg <= 15 ? bg : (gZScr.cur_colour >> 4);
    int c = f + 16 * b;
    gZAttr.colour_word = c;
    if (c != gZScr.cur_colour) {
        gZScr.cur_colour = c;
        ZTextAttributeApply();
    }
}

void ZTextAttributeSet(int i, bool on) {
    // A negative i changes the current bytes but leaves the sending to the caller, so that several
    // changes can go out in one call.
    const bool send = i > 0;
    if (i < 0) i = -i;
    if (i < 1 || i > 5) return;
    const int bit = 2 << (i - 1);
    // An attribute the display lacks stays out of cur_attr; the bit for i = 4, for example, is 2
    // << 3 = 16.
    if ((gZGeo.capability & bit) == 0) return;
    const bool was = (gZScr.cur_attr & bit) != 0;
    // Reverse also swaps the colour byte for the reverse pair. This happens on a real change
    // alone: a second "on" would otherwise save the reverse pair over the program's colours.
    if (i == 4 && on != was) {
        if (on) {
            gZAttr.rev_saved_colour = gZScr.cur_colour;
            gZScr.cur_colour = gZAttr.rev_fg + 16 * gZAttr.rev_bg;
        } else {
            gZScr.cur_colour = gZAttr.rev_saved_colour;
        }
    }
    if (on)
        gZScr.cur_attr |= bit;
    else
        gZScr.cur_attr &= ~bit;
    if (on != was && send) ZTextAttributeApply();
}

// Sets all five attributes at once: a letter that is absent turns its attribute off, so an empty
// text clears them. attr_word records the request even where the display cannot show it.
void ZTextAttributes(std::string_view letters) {
    static const char kLetters[] = "BFIRU";
    for (int i = 1; i <= 5; ++i) {
        bool on = hasLetter(letters, kLetters[i - 1]);
        int bit = 2 << (i - 1);
        if (on)
            gZAttr.attr_word |= bit;
        else
            gZAttr.attr_word &= ~bit;
        ZTextAttributeSet(-i, on);
    }
    ZTextAttributeApply();
}

void ZTextColourNames(std::string_view fgname, std::string_view bgname) {
    // A blank or unknown name gives -1, which keeps that colour; with both unknown nothing
    // happens.
    int f = ZTextColourNumber(fgname), b = ZTextColourNumber(bgname);
    if (f < 0 && b < 0) return;
    ZTextColourSet(f, b);
}

void ZTextColours(int ifg, int ibg) {
    int f = ifg == -1 ? -1 : ZTextColour16(ifg, 0);
    int b = ibg == -1 ? -1 : ZTextColour16(ibg, 0);
    if (f < 0 && b < 0) return;
    ZTextColourSet(f, b);
}

// Stores the style for the next ZTextHighlightOn and leaves the screen as it is. A missing or
// unknown colour is stored as -1, which keeps the current one.
void ZTextHighlightColours(std::string_view fgname, std::string_view bgname) {
    std::string fw = firstWord(fgname), bw = firstWord(bgname);
    if (fw.empty() && bw.empty()) {
        gZAttr.hl_kind = 1;
        return;
    }
    std::string f4 = fw.substr(0, 4);
    for (char& c : f4) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (f4 == "BOLD") {
        gZAttr.hl_kind = 2;
        gZAttr.hl_fg = bw.empty() ? -1 : ZTextColourNumber(bw);
        return;
    }
    gZAttr.hl_kind = 3;
    gZAttr.hl_fg = fw.empty() ? -1 : ZTextColourNumber(fw);
    gZAttr.hl_bg = bw.empty() ? -1 : ZTextColourNumber(bw);
}

void ZTextHighlightOn() {
    // Saved on the first call alone. A second call while the highlight is on must not save the
    // highlighted bytes, or switching off would no longer bring back the normal ones.
    if (!gZAttr.hl_active) {
        gZAttr.hl_saved_attr = gZScr.cur_attr;
        gZAttr.hl_saved_colour = gZScr.cur_colour;
        gZAttr.hl_active = 1;
    }
    int kind = gZAttr.hl_kind;
    // Falls back to reverse where the style could not be seen: colours on a display with two or
    // fewer, bold on one without it.
    if ((kind == 3 && gZGeo.colours <= 2) || (kind == 2 && (gZGeo.capability & 2) == 0)) kind = 1;
    switch (kind) {
        case 2:
            if (gZAttr.hl_fg >= 0) ZTextColourSet(gZAttr.hl_fg, -1);
            ZTextAttributeSet(1, true);
            break;
        case 3:
            ZTextColourSet(gZAttr.hl_fg, gZAttr.hl_bg);
            break;
        case 4:
            ZTextAttributeSet(5, true);
            break;
        default:
            ZTextAttributeSet(4, true);
            break;
    }
}

void ZTextHighlightOff() {
    if (!gZAttr.hl_active) return;
    // Writes both bytes back directly, so colour, bold and reverse return together whichever style
    // was used.
    gZScr.cur_attr = gZAttr.hl_saved_attr;
    gZScr.cur_colour = gZAttr.hl_saved_colour;
    gZAttr.colour_word = gZScr.cur_colour;
    gZAttr.hl_active = 0;
    ZTextAttributeApply();
}

int ZTextPaletteEntry(int n) {
    // Only the low four bits count, so 17 reads the same entry as 1.
    n &= 15;
    return gZConfig.reverse ? kPaletteReverse[n] : kPalette[n];
}
