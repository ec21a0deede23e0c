#pragma once
// The bar menu on row 1 and the drop-down menu: drawing and the keys (the
// key rules are in shellkit/menukeys.h).  The main menu bar (shell/topmnu.h),
// the in-fit and post-fit bars and the other menus of the commands use them.
#include <string_view>
#include <vector>

// MENU: a bar on row 1: the first 8 characters of TITLE, then the N items
// (9 characters each, 11 columns apart from column 10) with CUR highlighted.
// With SHOW it only draws.  Otherwise the chosen item, 0 for Esc, or minus
// the code of another key that ends it (letters that are no hot letter are
// ignored).
int MENU(std::string_view TITLE, const std::vector<std::string_view>& ITEMS, int N, int CUR,
         bool SHOW);

// SUBMNU: a drop-down whose first item is at column IX, row IY, over a saved
// screen area; "~" marks the hot letter.  The chosen item, 0 for Esc, or
// minus the code of another key that ends it.  TITLE is not shown.
int SUBMNU(int IX, int IY, const std::vector<std::string_view>& ITEMS, int N, int CUR,
           std::string_view TITLE);

// The key reader of the menus: a key left waiting (menuKeyLeave) first, else ZKeyRead.
int menuKeyRead();
// Leaves KEY for the next menuKeyRead (HOTKEY's list stepping ends at a key
// of another kind, which the menus then take).
void menuKeyLeave(int key);

// MENUKEY: the key left for the menus between calls (-999: none);
// resetMenukey gives the start value.
struct MenukeyBlock {
    int WAITING = -999;
};
extern MenukeyBlock MENUKEY;
void resetMenukey();
