#pragma once
// Notices of the fit engine on the shell's message row (ERRMSG: bell and a
// 1.5 s wait).  A notice that an evaluation loop would repeat is shown once
// per fit: fitNoticeOnce remembers the texts shown since the last
// fitRearmNotices, which the fit driver calls when a fit starts.
#include <string_view>

void fitNotice(std::string_view text);
void fitNoticeOnce(std::string_view text);  // text must be a literal (kept by reference)
void fitRearmNotices();
