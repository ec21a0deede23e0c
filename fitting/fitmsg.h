#pragma once
// Notices of the fit engine that an evaluation loop would repeat, shown once
// per fit on the shell's message row (ERRMSG: bell and a 1.5 s wait); other
// notices call ERRMSG directly.  fitNoticeOnce remembers the texts shown since the last
// fitRearmNotices, which the fit driver calls when a fit starts.
#include <string_view>

void fitNoticeOnce(std::string_view text);  // text must be a literal (kept by reference)
void fitRearmNotices();
