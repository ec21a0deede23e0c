// The table of live work files and the handler that deletes them when a
// signal ends the program.  The handler only reads the fixed table, lock-free
// atomics and calls unlink, sigaction and raise, all async-signal-safe.
#include "runtime/livefiles.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// Holds of the ending signals in force (EndSignalsHeld), and the signal that
// came during one (0: none).  Lock-free, so the handler may use them.
std::atomic<int> gHolds{0};
std::atomic<int> gHeldSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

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

void onEndSignal(int sig);

void installHandler(int sig) {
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

// Deletes the listed files and ends the program by SIG's default action.
void endBySignal(int sig) {
    liveFilesDelete();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
    ::raise(sig);
}

void onEndSignal(int sig) {
    const int savedErrno = errno;
    // Noted first, the holds read after: either the hold's end sees the
    // signal or this handler sees that no hold is left.
    gHeldSignal.store(sig);
    if (gHolds.load() > 0) {
        installHandler(sig);  // SA_RESETHAND took it away: a second signal waits too
        errno = savedErrno;
        return;
    }
    endBySignal(sig);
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
        installHandler(sig);
    }
}

EndSignalsHeld::EndSignalsHeld() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGHUP);
    sigaddset(&s, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &s, &old_);
    gHolds.fetch_add(1);
}

EndSignalsHeld::~EndSignalsHeld() {
    int sig = 0;
    if (gHolds.fetch_sub(1) == 1) sig = gHeldSignal.exchange(0);
    // A signal waiting in this thread is delivered here: no hold is left,
    // so the handler ends the program.
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    if (sig != 0) endBySignal(sig);  // one that another thread's handler noted
}
