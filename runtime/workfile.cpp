#include "runtime/workfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/livefiles.h"

namespace {

std::string dirOf(const std::string& p) {
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string baseOf(const std::string& p) {
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes all of BUF at OFFSET; the system error or 0.
int writeAll(int fd, const char* buf, std::size_t n, off_t offset) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, buf, n, offset);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        buf += w;
        n -= std::size_t(w);
        offset += w;
    }
    return 0;
}

// The work file's contents written over the target's, the target cut to
// their length.  The room is reserved first, so that a full disk or a size
// limit is met before the target's first byte changes.
int copyInPlace(const WorkFile& w) {
    const int in = ::open(w.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat ws {};
    if (::fstat(in, &ws) != 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    const int out = ::open(w.target.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int err = 0;
    struct stat ts {};
    if (::fstat(out, &ts) != 0) err = errno;
    if (err == 0 && ws.st_size > ts.st_size) {
        // Reserving does not change what the file reads as; a file system
        // that cannot reserve is written as it is.
        const int r = ::posix_fallocate(out, 0, ws.st_size);
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL) err = r;
        if (err != 0) (void)::ftruncate(out, ts.st_size);  // reserving may have grown it
    }
    std::vector<char> buf(1 << 16);
    off_t off = 0;
    while (err == 0) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) break;
        err = writeAll(out, buf.data(), std::size_t(n), off);
        off += n;
    }
    if (err == 0 && ::ftruncate(out, ws.st_size) != 0) err = errno;
    if (err == 0 && ::fsync(out) != 0 && errno != EINVAL) err = errno;
    if (::close(out) != 0 && err == 0) err = errno;
    ::close(in);
    return err;
}

}  // namespace

std::string workFileTarget(std::string_view nameIn) {
    std::string p(nameIn);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::vector<char> buf(std::size_t(st.st_size > 0 ? st.st_size : 255) + 2);
        const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size() - 1);
        if (n <= 0) break;
        const std::string text(buf.data(), std::size_t(n));
        p = text.front() == '/' ? text : dirOf(p) + text;
    }
    return p;
}

int workFileCreate(std::string_view name, WorkFile& w, int& err) {
    w = WorkFile{};
    err = 0;
    w.target = workFileTarget(name);
    struct stat st {};
    if (::stat(w.target.c_str(), &st) == 0) {
        w.exists = true;
        w.regular = S_ISREG(st.st_mode);
        w.mode = st.st_mode & 07777;
        w.inPlace = w.regular && st.st_nlink > 1;
    } else {
        w.mode = newFileMode();
    }
    if (!w.regular) return -1;
    std::string templ = dirOf(w.target) + "." + baseOf(w.target) + ".XXXXXX";
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    w.path = templ;
    w.listed = liveFileName(templ);
    liveFileAdd(w.listed);
    ::fchmod(fd, w.mode);
    if (w.exists) (void)::fchown(fd, st.st_uid, st.st_gid);  // the group, where allowed
    return fd;
}

int workFileCommit(WorkFile& w) {
    if (w.path.empty()) return ENOENT;
    int err = 0;
    // The work file may have been copied over since it was made.
    (void)::chmod(w.path.c_str(), w.mode);
    if (w.inPlace) {
        err = copyInPlace(w);
        ::unlink(w.path.c_str());
    } else {
        // The work file's contents reach the disk before its name replaces
        // the target's: a crash just after a save leaves the old file or
        // the new one, never an empty one.
        if (const int fd = ::open(w.path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
            ::close(fd);
        }
        if (err == 0 && std::rename(w.path.c_str(), w.target.c_str()) != 0) err = errno;
        if (err != 0) ::unlink(w.path.c_str());
    }
    liveFileRemove(w.listed);
    w.path.clear();
    w.listed.clear();
    return err;
}

void workFileDiscard(WorkFile& w) {
    if (w.path.empty()) return;
    ::unlink(w.path.c_str());
    liveFileRemove(w.listed);
    w.path.clear();
    w.listed.clear();
}

std::string tempDirectory() {
    std::string d;
    for (const char* v : {"TEMP", "TMP", "TMPDIR"}) {
        const char* e = std::getenv(v);
        if (!e) continue;
        d = e;
        while (!d.empty() && d.back() == ' ') d.pop_back();
        if (!d.empty()) break;
    }
    if (d.empty()) d = "/tmp";
    if (d.back() != '/') d += '/';
    return d;
}
