#pragma once
// The key rules of the menu bar and the drop-down menus, apart from the
// screen: which item a key highlights or chooses.
#include <string_view>
#include <vector>

// Result of a menu key that does not end the menu.
inline constexpr int kMenuGoOn = -1000000;

// The hot characters of a menu, one per item (0 = none).
struct HotLetters {
    std::vector<char> hot;
    // The first item whose hot character matches KEY in either letter case, 0 when none.
    int find(int key) const;
};

// Bar items: the hot character is the first character.
HotLetters barHotLetters(const std::vector<std::string_view>& items);
// Drop-down items: the character after "~", else the first one; a blank has none.
HotLetters dropHotLetters(const std::vector<std::string_view>& items);

// CUR below 1 becomes N, above N becomes 1.
int wrapItem(int cur, int n);

// One key on the bar: the chosen item, 0 for Esc, minus the code of a key
// that ends the bar, or kMenuGoOn (CUR may have moved).
int barKey(const HotLetters& hot, int n, int& cur, int key);

// One key in a drop-down: the same results.
int dropKey(const HotLetters& hot, int n, int& cur, int key);

// The drop-down the left or right arrow moves to from drop-down B (1..4):
// the neighbour's number, or 0 for the bar loop with BARCUR set to the item
// to highlight there (Files left of Files, Options right of Plot2File).
int neighbourDrop(int b, int key, int& barCur);

// Width of a drop-down item without trailing blanks, less one for a "~".
int shownWidth(std::string_view item);
// The item text without its "~".
std::string shownText(std::string_view item);
