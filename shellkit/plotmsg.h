#pragma once
// The message row as the plot routines use it: the shell's MESSAGE and
// ERRMSG, or a test hook that collects the texts instead.
#include <string_view>

// An error message (ERRMSG: bell, shown 1.5 s, then cleared).
void plotErrmsg(std::string_view text);
// A message on the message row (MESSAGE).
void plotMessage(std::string_view text);

// Test hook: every message goes to HOOK instead of the row when set.
void plotSetMessageHook(void (*hook)(std::string_view text, bool error));
