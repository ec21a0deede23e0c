#pragma once
// The main loop: the menu bar on row 1, its drop-down menus and the commands
// they run.
#include <string_view>
#include <vector>

// TOPMNU: runs the bar and the drop-downs until Files/Exit is confirmed.
void TOPMNU();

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

// The graphics hard copy of the current entry (Plot2File item 1, Ctrl+P).
void hardCopyCurrent();

// The menu tables.
const std::vector<std::string_view>& barItems();
const std::vector<std::string_view>& dropItems(int b);  // b = 1..4
int dropColumn(int b);
