// Signal dispositions that a test relies on, set for the test's span and put
// back when it ends.  A test program may start with signals ignored (a
// background job of a script ignores SIGINT, nohup ignores SIGHUP); a child
// forked by the test inherits that, and a handler that keeps an ignored
// signal ignored would then never end the child.
#pragma once

#include <signal.h>

#include <initializer_list>
#include <vector>

class SignalDispositions {
public:
    explicit SignalDispositions(std::initializer_list<int> signals, void (*handler)(int) = SIG_DFL) {
        for (int sig : signals) {
            struct sigaction act {};
            struct sigaction old {};
            act.sa_handler = handler;
            sigemptyset(&act.sa_mask);
            if (::sigaction(sig, &act, &old) == 0) saved_.push_back({sig, old});
        }
    }
    ~SignalDispositions() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) ::sigaction(it->sig, &it->old, nullptr);
    }
    SignalDispositions(const SignalDispositions&) = delete;
    SignalDispositions& operator=(const SignalDispositions&) = delete;

private:
    struct Saved {
        int sig;
        struct sigaction old;
    };
    std::vector<Saved> saved_;
};
