/*
 * Decides what a key does in a bar or drop-down menu without touching the screen. barHotLetters or
 * dropHotLetters first turn the item texts into one hot character per item; barKey and dropKey
 * then test a key against these before their arrow, Enter and Esc rules. The results share one
 * int: positive for an item, 0 for Esc, negative for another key, with kMenuGoOn far below the key
 * codes.
 */
#include "shellkit/menukeys.h"

#include <cctype>
#include <string>

#include "runtime/ftext.h"

namespace {
bool isLetter(int k) { return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z'); }
int lowerOf(int k) { return (k >= 'A' && k <= 'Z') ? k + 32 : k; }
}  // namespace

int HotLetters::find(int key) const {
    if (key <= 0 || key > 255) return 0;
    for (std::size_t i = 0; i < hot.size(); ++i) {
        // The cast keeps characters above 127 positive, so they can equal key codes of 128-255.
        if (hot[i] != 0 && lowerOf(static_cast<unsigned char>(hot[i])) == lowerOf(key))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

HotLetters barHotLetters(const std::vector<std::string_view>& items) {
    HotLetters h;
    for (auto it : items) h.hot.push_back(it.empty() ? ' ' : it[0]);
    return h;
}

HotLetters dropHotLetters(const std::vector<std::string_view>& items) {
    HotLetters h;
    for (auto it : items) {
        std::size_t t = it.find('~');
        char c = ' ';
        if (t != std::string_view::npos) {
            if (t + 1 < it.size()) c = it[t + 1];
        } else if (!it.empty()) {
            c = it[0];
        }
        // A blank becomes 0, which find skips, so the space key picks no drop-down item.
        h.hot.push_back(c == ' ' ? 0 : c);
    }
    return h;
}

int wrapItem(int cur, int n) {
    if (cur < 1) return n;
    if (cur > n) return 1;
    return cur;
}

int barKey(const HotLetters& hot, int n, int& cur, int key) {
    if (int item = hot.find(key); item > 0) return item;
    if (key == 130 || key == ' ') {
        cur = wrapItem(cur + 1, n);
        return kMenuGoOn;
    }
    if (key == 131) {
        cur = wrapItem(cur - 1, n);
        return kMenuGoOn;
    }
    if (key == 13 || key == 129) return cur;
    if (isLetter(key)) return kMenuGoOn;
    if (key == 27) return 0;
    return -key;
}

int dropKey(const HotLetters& hot, int n, int& cur, int key) {
    if (int item = hot.find(key); item > 0) return item;
    if (key == 129) {
        cur = wrapItem(cur + 1, n);
        return kMenuGoOn;
    }
    if (key == 128) {
        cur = wrapItem(cur - 1, n);
        return kMenuGoOn;
    }
    if (key == 27) return 0;
    if (key == 13) return cur;
    if (isLetter(key)) return kMenuGoOn;
    return -key;
}

// barCur is written only when the result is 0; a key other than 130 counts as a step left.
int neighbourDrop(int b, int key, int& barCur) {
    if (key == 130) {
        if (b < 4) return b + 1;
        barCur = 5;
        return 0;
    }
    if (b > 1) return b - 1;
    barCur = 1;
    return 0;
}

// Agrees with the length of shownText only for an item with at most one "~" and no trailing
// blanks: "E~xit" gives 5 - 1 = 4.
int shownWidth(std::string_view item) {
    int w = lenTrim(item);
    if (item.find('~') != std::string_view::npos) --w;
    return w;
}

std::string shownText(std::string_view item) {
    std::string s;
    for (char c : item) {
        if (c != '~') s += c;
    }
    return s;
}
