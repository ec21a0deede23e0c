// The table of live work files and the handler that deletes them when a
// signal ends the program.  The handler only reads the fixed table and calls
// unlink, signal and raise, all async-signal-safe.
#include "runtime/livefiles.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

constexpr int kSlots = 64;
constexpr int kPathMax = PATH_MAX;

struct Slot {
    volatile sig_atomic_t used = 0;
    char path[kPathMax] = {};
};
// The table of live files (state kept from one call to the next, listed in
// the map; emptied by liveFilesDelete, and entry by entry by liveFileRemove).
Slot gSlots[kSlots];

}  // namespace

std::string liveFileName(std::string_view name) {
    if (!name.empty() && name.front() == '/') return std::string(name);
    char cwd[kPathMax];
    if (!::getcwd(cwd, sizeof cwd)) return std::string();
    std::string p = cwd;
    if (p.back() != '/') p += '/';
    return p + std::string(name);
}

namespace {

void onEndSignal(int sig) {
    liveFilesDelete();
    // SA_RESETHAND put the default action back: the signal raised again
    // ends the program once this handler returns.
    ::raise(sig);
}

}  // namespace

bool liveFileAdd(std::string_view name) {
    const std::string p = liveFileName(name);
    if (p.empty() || p.size() >= std::size_t(kPathMax)) return false;
    for (Slot& s : gSlots) {
        if (s.used) continue;
        std::memcpy(s.path, p.c_str(), p.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        s.used = 1;
        return true;
    }
    return false;
}

void liveFileRemove(std::string_view name) {
    const std::string p = liveFileName(name);
    for (Slot& s : gSlots) {
        if (s.used && p == s.path) {
            s.used = 0;
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
    }
}

int liveFileCount() {
    int n = 0;
    for (const Slot& s : gSlots) n += s.used ? 1 : 0;
    return n;
}

void liveFilesDelete() {
    for (Slot& s : gSlots) {
        if (!s.used) continue;
        ::unlink(s.path);
        s.used = 0;
    }
}

void liveFilesOnEndSignals() {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = onEndSignal;
        sigemptyset(&sa.sa_mask);
        // The other ending signals wait while the table is cleared.
        sigaddset(&sa.sa_mask, SIGTERM);
        sigaddset(&sa.sa_mask, SIGHUP);
        sigaddset(&sa.sa_mask, SIGINT);
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
    }
}
