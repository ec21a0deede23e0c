/*
 * Compares notices by content, not address; once 16 are remembered, further new texts show on
 * every call.
 */
#include "fitting/fitmsg.h"

#include "fitting/fiteng.h"
#include "shellkit/message.h"

void fitNoticeOnce(std::string_view text) {
    FitengBlock& e = FITENG;
    for (int i = 0; i < e.NSHOWN; ++i)
        if (e.SHOWN[std::size_t(i)] == text) return;
    if (e.NSHOWN < int(e.SHOWN.size())) e.SHOWN[std::size_t(e.NSHOWN++)] = text;
    ERRMSG(text);
}

void fitRearmNotices() { FITENG.NSHOWN = 0; }
