/*
 * Creates files under names nothing else holds, checks that a name still leads to an open
 * descriptor, and writes or copies data whole. System calls interrupted by a signal are repeated
 * in the create, read and write loops.
 */
#include "runtime/ownfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int ownFileCreate(std::string_view name, int& err, mode_t mode) {
    err = 0;
    const std::string n(name);
    for (;;) {
        const int fd = ::open(n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        err = errno;
        return -1;
    }
}

int ownFileCreateUnique(std::string_view dir, std::string_view prefix, std::string_view suffix,
                        std::string& path, int& err) {
    err = 0;
    path = std::string(dir) + std::string(prefix) + "XXXXXX" + std::string(suffix);
    // The X's are replaced inside PATH itself; the suffix length tells the library where they end.
    const int fd = ::mkostemps(path.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0) err = errno;
    return fd;
}

bool ownFileSame(std::string_view name, int fd) {
    struct stat a{}, b{};
    if (::lstat(std::string(name).c_str(), &a) != 0 || ::fstat(fd, &b) != 0) return false;
    // An inode number is unique only within its device, so both must match.
    return !S_ISLNK(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool ownFileTaken(std::string_view name) {
    struct stat st{};
    // Only ENOENT counts as free: a name that cannot be looked up, say for lack of permission, is
    // reported as taken.
    return ::lstat(std::string(name).c_str(), &st) == 0 || errno != ENOENT;
}

bool ownFileWriteAll(int fd, std::string_view data, int& err) {
    err = 0;
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        // A write may take only part: of 10 bytes with 4 written, the next round offers the
        // remaining 6.
        p += w;
        left -= std::size_t(w);
    }
    return true;
}

bool ownFileCopyInto(std::string_view from, int fd, int& err) {
    err = 0;
    const int in = ::open(std::string(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        err = errno;
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ok = false;
            break;
        }
        if (r == 0) break;
        // ERR was already set by ownFileWriteAll; the break still reaches the close below.
        if (!ownFileWriteAll(fd, std::string_view(buf, std::size_t(r)), err)) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}
