/*
 * Turns key codes into edited values without touching the screen. In the number and text editors a
 * first key either starts an entry or can end the field with the old value; later keys extend or
 * shorten the entry until an ending key arrives. The number editors accept that key only when the
 * converter takes the text, so a failed conversion leaves value alone and editing goes on. The
 * caller sets the start value and options first, through begin for text, and reads the result once
 * feed returns true.
 */
#include "shellkit/fieldedit.h"

#include <algorithm>

#include "shellkit/shconv.h"

using namespace fkey;

namespace {
bool isDigit(int k) { return k >= '0' && k <= '9'; }
bool isArrowEnd(int k) { return k >= kUp && k <= kPgDn; }
bool endsField(int k, bool arrows) {
    return k == kTab || k == kEnter || k == kEsc || (arrows && isArrowEnd(k));
}
}  // namespace

std::string typedDisplay(const std::string& typed, int width) {
    std::string s = typed;
    // The underscore marks where the next character goes, and the blank wipes the underscore that
    // a deletion leaves one place further right: with width 5, "123_ " is overwritten by "12_ ".
    const int p = static_cast<int>(typed.size());
    if (p < width) s += '_';
    if (p < width - 1) s += ' ';
    return s;
}

bool IntField::feed(int k) {
    // At most nine characters, so the largest entry, 999999999, fits a 32-bit integer.
    const int w = std::clamp(width, 1, 9);
    if (!started) {
        if (isDigit(k) || k == '-') {
            started = true;
            typed.assign(1, static_cast<char>(k));
            return false;
        }
        key = k;
        return true;
    }
    const int p = static_cast<int>(typed.size());
    if (isDigit(k)) {
        if (p < w) typed += static_cast<char>(k);
    } else if (k == '-') {
        if (p == 0) typed = "-";
    } else if (k == kBackspace || k == kDelete) {
        if (p > 0) typed.pop_back();
    } else if (endsField(k, arrows)) {
        // An entry deleted down to nothing ends the field with the old value; started stays true,
        // so a new entry can also be typed.
        if (p == 0) {
            key = k;
            return true;
        }
        int v = 0;
        if (shellToInt(typed, v)) {
            value = v;
            key = k;
            return true;
        }
    }
    return false;
}

std::string RealField::completed(const std::string& t) {
    if (!t.empty() && (t[0] == 'E' || t[0] == 'e')) return "1" + t;
    if (t.size() >= 2 && t[0] == '-' && (t[1] == 'E' || t[1] == 'e')) return "-1" + t.substr(1);
    return t;
}

bool RealField::feed(int k) {
    constexpr int kWidth = 8;
    const int p = static_cast<int>(typed.size());
    if (!started) {
        if (isDigit(k) || k == '-' || k == '.' || k == 'E' || k == 'e') {
            started = true;
            typed.assign(1, static_cast<char>(k));
            point = k == '.';
            mark = (k == 'E' || k == 'e') ? 1 : 0;
            return false;
        }
        key = k;
        return true;
    }
    if (isDigit(k)) {
        // p - mark counts the characters after the mark: in "1E-12" mark is 2 and p is 5, so the
        // difference is 3 and another digit is refused.
        if (p < kWidth && (mark == 0 || p - mark <= 2)) typed += static_cast<char>(k);
    } else if (k == '-') {
        if (p == 0) {
            typed = "-";
        } else if (mark > 0 && p == mark && p < kWidth) {
            typed += '-';
        }
    } else if (k == 'E' || k == 'e') {
        if (p < kWidth && mark == 0) {
            typed += static_cast<char>(k);
            mark = p + 1;
        }
    } else if (k == '.') {
        if (p < kWidth && !point && mark == 0) {
            typed += '.';
            point = true;
        }
    } else if (k == kBackspace || k == kDel127) {
        if (p > 0) {
            const char c = typed.back();
            typed.pop_back();
            if (c == '.') point = false;
            // p is the length before the deletion, so mark == p means the mark itself was removed
            // and another may be typed.
            if (mark == p) mark = 0;
        }
    } else if (endsField(k, arrows)) {
        if (p == 0) {
            key = k;
            return true;
        }
        real x = 0.0f;
        if (shellToReal(completed(typed), x)) {
            value = x;
            key = k;
            return true;
        }
    }
    return false;
}

void TextField::begin(std::string_view initial, int capacity, int fieldWidth, bool withArrows) {
    ls = std::max(capacity, 0);
    width = std::max(fieldWidth, 1);
    arrows = withArrows;
    std::string_view t =
        initial.substr(0, std::min<std::size_t>(initial.size(), static_cast<std::size_t>(ls)));
    std::size_t e = t.find_last_not_of(' ');
    text = e == std::string_view::npos ? std::string() : std::string(t.substr(0, e + 1));
    cur = 0;
    key = 0;
    scrolled = false;
    foreign = 0;
    beyond = 0;
    started = text.empty();
}

int TextField::shownFrom() const {
    // For width 10 and capacity 20, ten kept characters show from 2, leaving the tenth place for
    // the underscore. At 20 characters nothing more can be added, so the full width shows 11 to
    // 20.
    int s = std::max(1, cur - width + 1);
    if (cur < ls && cur >= width) s += 1;
    return s;
}

std::string TextField::result() const { return text.substr(0, static_cast<std::size_t>(cur)); }

bool TextField::feed(int k) {
    // Left and Right do not end this field even with arrows, because as a first key they take over
    // the proposed text for editing.
    const bool endKey = k == kEnter || k == kEsc ||
                        (arrows && (k == kUp || k == kDown || k == kPgUp || k == kPgDn));
    scrolled = false;
    if (k >= 384 && k <= 511) ++foreign;  // a character 128-255: the field takes ASCII only
    if (!started) {
        if (endKey) {
            key = k;
            cur = static_cast<int>(text.size());
            return true;
        }
        if (k == kRight || k == kLeft) {
            started = true;
            cur = static_cast<int>(text.size());
        } else if (k >= 33 && k <= 126) {
            started = true;
            if (ls > 0) {
                text.assign(1, static_cast<char>(k));
                cur = 1;
            } else {
                text.clear();
                cur = 0;
                ++beyond;
            }
        } else if (k == ' ') {
            started = true;
            text.clear();
            cur = 0;
        }
        return false;
    }
    if (k >= 32 && k <= 126) {
        if (cur < ls) {
            // A deletion only lowers cur and leaves text as it was, so the cut at cur drops the
            // deleted characters before the new one is added.
            text = text.substr(0, static_cast<std::size_t>(cur)) + static_cast<char>(k);
            ++cur;
            scrolled = cur >= width - 1;
        } else {
            ++beyond;
        }
    } else if (k == kBackspace || k == kDelete) {
        if (cur > 0) {
            --cur;
            // Going from capacity 20 down to 19 with width 10, the display starts at 11 both
            // times, so no clearing is asked for there.
            scrolled = shownFrom() > 1 && cur < ls - 1;
        }
    } else if (endKey) {
        key = k;
        text = result();
        return true;
    }
    return false;
}

bool ChoiceField::feed(int k) {
    if (k == 'y' || k == 'Y') {
        value = true;
    } else if (k == 'n' || k == 'N') {
        value = false;
    } else if (!(k == kEnter || k == kEsc || arrows)) {
        return false;
    }
    key = k;
    return true;
}

int yesNoAnswer(int key) {
    if (key == 'y' || key == 'Y') return 1;
    if (key == 'n' || key == 'N') return 0;
    return -1;
}
