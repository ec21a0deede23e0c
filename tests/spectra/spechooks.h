#pragma once
// Records what the spectrum routines show and answers their yes/no
// questions, in place of the shell, and reads the data header forms the
// header editor shows on the headless text screen.
#include <deque>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screenlib/text/ztext.h"
#include "shellkit/message.h"

namespace spectest {

// A data header form as the screen showed it when Esc left it.
struct HeaderForm {
    std::string title;              // the entry's name of "DATA HEADER OF <name>"
    std::vector<std::string> rows;  // the text screen's rows 1..30
    // The form's value of integer header slot j (1..10): row j + 5, columns 63..71.
    std::string intSlot(int j) const { return trim(rows[std::size_t(j + 4)].substr(62, 9)); }
    std::string realSlot(int j) const { return trim(rows[std::size_t(j + 4)].substr(30, 8)); }
    static std::string trim(const std::string& s) {
        const auto a = s.find_first_not_of(' ');
        if (a == std::string::npos) return "";
        return s.substr(a, s.find_last_not_of(' ') - a + 1);
    }
};

struct HookLog {
    std::vector<std::string> errmsgs;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::deque<bool> answers;       // yes/no answers in turn; "no" when empty
    std::vector<HeaderForm> forms;  // header forms left with Esc, in turn
    // The entry names of the header forms shown.
    std::vector<std::string> formTitles() const {
        std::vector<std::string> t;
        for (const HeaderForm& f : forms) t.push_back(f.title);
        return t;
    }
};

inline HookLog& hookLog() {
    static HookLog log;
    return log;
}

inline void installHooks() {
    hookLog() = HookLog{};
    MSGTAP = MessageTap{};
    MSGTAP.errmsg = [](std::string_view t) { hookLog().errmsgs.emplace_back(t); };
    MSGTAP.message = [](std::string_view t) { hookLog().messages.emplace_back(t); };
    MSGTAP.getyn = [](std::string_view q) {
        hookLog().questions.emplace_back(q);
        if (hookLog().answers.empty()) return false;
        bool a = hookLog().answers.front();
        hookLog().answers.pop_front();
        return a;
    };
}

inline void removeHooks() { MSGTAP = MessageTap{}; }

// Each Esc the program takes from the host while a data header form is on
// the text screen adds that form, as it stands, to hookLog().forms.
inline void watchHeaderForms(HeadlessHost& host) {
    host.on_take = [](const HostEvent& ev) {
        if (ev.kind != HostEvent::KeyDown || ev.vk != VK::Escape) return;
        static const std::string kTitle = "DATA HEADER OF ";
        HeaderForm f;
        bool found = false;
        for (int r = 1; r <= 30; ++r) {
            std::string t = ZTextRowText(r, 1, 80);
            t.resize(80, ' ');
            const auto at = t.find(kTitle);
            if (!found && at != std::string::npos) {
                found = true;
                std::string rest = t.substr(at + kTitle.size());
                // The title ends at the frame's line that follows it.
                const auto end = rest.find_first_not_of(
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-+~#/ ");
                if (end != std::string::npos) rest.resize(end);
                f.title = HeaderForm::trim(rest);
            }
            f.rows.push_back(t);
        }
        if (found) hookLog().forms.push_back(std::move(f));
    };
}

}  // namespace spectest
