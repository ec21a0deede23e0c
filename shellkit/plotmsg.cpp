#include "shellkit/plotmsg.h"

#include "shellkit/message.h"

namespace {
// Installed by plotSetMessageHook (tests), like the function tables of the map.
void (*gHook)(std::string_view, bool) = nullptr;
}  // namespace

void plotSetMessageHook(void (*hook)(std::string_view, bool)) { gHook = hook; }

void plotErrmsg(std::string_view text) {
    if (gHook) return gHook(text, true);
    ERRMSG(text);
}

void plotMessage(std::string_view text) {
    if (gHook) return gHook(text, false);
    MESSAGE(text);
}
