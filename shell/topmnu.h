#pragma once
// The main loop: the menu bar on row 1, its drop-down menus and the commands
// they run.
#include <string_view>
#include <vector>

#include "shellkit/menubar.h"

// TOPMNU: runs the bar and the drop-downs until Files/Exit is confirmed.
void TOPMNU();

// The graphics hard copy of the current entry (Plot2File item 1, Ctrl+P).
void hardCopyCurrent();

// The menu tables.
const std::vector<std::string_view>& barItems();
const std::vector<std::string_view>& dropItems(int b);  // b = 1..4
int dropColumn(int b);
