/*
 * The file is opened without blocking, its kind is judged on the descriptor, and only then is
 * O_NONBLOCK cleared, so the caller gets an ordinary blocking descriptor.
 */
#include "runtime/nowaitopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

int openNoWait(const std::string& name, int flags, bool devices, int& err) {
    err = 0;
    const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        err = errno;
        // A FIFO without a reader: ENXIO, but what is refused is its kind.
        struct stat at {};
        if (err == ENXIO && ::stat(name.c_str(), &at) == 0 && !S_ISREG(at.st_mode) &&
            !(devices && S_ISCHR(at.st_mode)))
            err = 0;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        ::close(fd);
        return -1;
    }
    // Judged on the open descriptor, not the name, so the answer holds for the file actually
    // opened. ERR is still 0 here, which marks a refused kind.
    if (!(S_ISREG(st.st_mode) || (devices && S_ISCHR(st.st_mode)))) {
        ::close(fd);
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl == -1 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) {
        err = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

void ignoreBrokenPipes() {
    struct sigaction sa {};
    // Only the default action is replaced; a handler already installed stays.
    if (::sigaction(SIGPIPE, nullptr, &sa) == 0 && sa.sa_handler == SIG_DFL) {
        sa.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &sa, nullptr);
    }
}
