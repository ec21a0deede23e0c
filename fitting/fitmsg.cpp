#include "fitting/fitmsg.h"

#include <array>

#include "shellkit/message.h"

namespace {
std::array<std::string_view, 16> gShown{};
int gNShown = 0;
}  // namespace

void fitNoticeOnce(std::string_view text) {
    for (int i = 0; i < gNShown; ++i)
        if (gShown[std::size_t(i)] == text) return;
    if (gNShown < int(gShown.size())) gShown[std::size_t(gNShown++)] = text;
    ERRMSG(text);
}

void fitRearmNotices() { gNShown = 0; }
