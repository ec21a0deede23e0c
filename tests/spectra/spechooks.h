#pragma once
// Records what the spectrum routines show and answers their questions, in
// place of the shell.
#include <deque>
#include <string>
#include <vector>

#include "shellkit/message.h"
#include "spectra/prephook.h"

namespace spectest {

struct HookLog {
    std::vector<std::string> errmsgs;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::deque<bool> answers;  // yes/no answers in turn; "no" when empty
    std::vector<int> edited;   // entries the header editor was opened on
};

inline HookLog& hookLog() {
    static HookLog log;
    return log;
}

inline void installHooks() {
    hookLog() = HookLog{};
    MSGTAP.errmsg = [](std::string_view t) { hookLog().errmsgs.emplace_back(t); };
    MSGTAP.message = [](std::string_view t) { hookLog().messages.emplace_back(t); };
    MSGTAP.getyn = [](std::string_view q) {
        hookLog().questions.emplace_back(q);
        if (hookLog().answers.empty()) return false;
        bool a = hookLog().answers.front();
        hookLog().answers.pop_front();
        return a;
    };
    PREPHOOK.edtcal = [](int4& k, bool) { hookLog().edited.push_back(k); };
}

inline void removeHooks() {
    PREPHOOK = PrepHooks{};
    MSGTAP = MessageTap{};
}

}  // namespace spectest
