#pragma once
// Menu selection: a vertical scrolling menu in a box on the text screen.
// Keys (configured slots, defaults in brackets): slot 1 (Up) and 2 (Down) /
// 35 (Space) move by one, 5/6 (Page Up/Down) by a page, 15/16 (Home/End) to
// the ends; the list does not wrap.  A typed letter selects the next item
// whose first non-blank character matches and ends the menu as Enter does.
// Keys with an exit class (Enter 21, F1 22, Esc 23, Tab 24, Shift+Tab 25,
// Ctrl+K/C/X/V 71-74, window events 259/260) end the menu; ZLibQuery(55)
// reads the class.
// Mouse (left button), press-and-hold menus (menu mouse mode 2): a press on an
// item line makes it current, moving with the button down makes the item under
// the pointer current, and the release over an item line ends the menu with
// 21 (a release elsewhere keeps the menu).  A press on a scroll mark moves
// one item, then one more every 100 ms while the button stays down on the
// mark (moving off stops it, moving back resumes it; the ends stop it).
// Menu mouse mode 1: a press on an item line selects it and ends with 21; a
// press on a scroll mark moves a page.  Presses outside the box are ignored.
// Reads and writes gZMenu, gZIn, gZFrame and the screen through the text routines.
#include <string_view>

#include "runtime/ftext.h"

// A list of texts of one common length, stored one after another.
class ZTextList {
public:
    ZTextList(const char* base, int len) : base_(base), len_(len) {}
    template <int N>
    ZTextList(const FText<N>* first) : base_(first->data()), len_(N) {  // NOLINT
        static_assert(sizeof(FText<N>) == N);
    }
    std::string_view item(int i) const {
        return std::string_view(base_ + std::size_t(i - 1) * std::size_t(len_), std::size_t(len_));
    }
    int len() const { return len_; }

private:
    const char* base_;
    int len_;
};

// Returns the item current when the menu ends; 0 (drawing nothing) when
// nitems < 1.  ix, iy: column and row of the first item line (0 centres);
// iframe 0 no frame, 1 frame with the title in its top edge, 2+ title row;
// icurrent < 0: the menu is on the screen already (nothing drawn first).
int ZMenuSelect(const ZTextList& items, int nitems, int ix, int iy, std::string_view title,
                int nshow, int iframe, int icurrent);
// The menu that waits in ZMenuSelect draws its box again (frame, the items
// shown, the current one highlighted, the scroll marks): the key readers call
// it after the program's redraw at a resize or Alt+R.  Nothing when no menu waits.
void ZMenuDrawAgain();
// How menus keep the screen under them: "ON" cells saved and restored,
// "LI" each menu a pop-up window kept until the next call, else nothing saved.
void ZWinMode(std::string_view code);
