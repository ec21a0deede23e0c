#pragma once
// The message row and number texts as the plot routines use them.  The plot
// routines reach the shell's message row and number formatting only through
// these three, so that they can be tested on their own.
#include <string>
#include <string_view>

#include "runtime/real.h"

// An error message (bell, shown 1.5 s, then cleared).
void plotErrmsg(std::string_view text);
// A message on the message row.
void plotMessage(std::string_view text);
// X as the shortest fixed-point text (no blanks), as the tick labels show it.
std::string plotNumber(real X);
// X as the 8-character panel text, left-justified.
std::string plotPanelNumber(real X);

// Text styles of the information panel: labels emphasised, values normal.
void plotLabelStyle();
void plotNormalStyle();

// Test hook: every message goes to HOOK instead of the row when set.
void plotSetMessageHook(void (*hook)(std::string_view text, bool error));
