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

// The contents of the file FROM written over those of the file open as OUT
// (of size OLDSIZE), OUT cut to their length and synced.  The room is
// reserved first, so that a full disk or a size limit is met before OUT's
// first byte changes.  CHANGED tells whether that byte was reached.
int copyOver(const std::string& from, int out, off_t oldSize, bool& changed) {
    changed = false;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat ws {};
    if (::fstat(in, &ws) != 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int err = 0;
    if (ws.st_size > oldSize) {
        // Reserving does not change what the file reads as; a file system
        // that cannot reserve is written as it is.
        const int r = ::posix_fallocate(out, 0, ws.st_size);
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL) err = r;
        if (err != 0) (void)::ftruncate(out, oldSize);  // reserving may have grown it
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
        changed = true;
        err = writeAll(out, buf.data(), std::size_t(n), off);
        off += n;
    }
    if (err == 0) {
        if (::ftruncate(out, ws.st_size) != 0) err = errno;
        else changed = changed || ws.st_size != oldSize;
    }
    if (err == 0 && ::fsync(out) != 0 && errno != EINVAL) err = errno;
    ::close(in);
    return err;
}

// Makes the entries of DIR (a name ending in '/', or empty: ".") lasting.
void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// The target's present contents copied to the kept copy (workFileKeptCopy),
// synced, under that name only when whole.  0 or the system error, nothing
// left behind; EEXIST when a kept copy is there already.
int keepOldContents(const WorkFile& w, const std::string& kept) {
    struct stat ks {};
    if (::lstat(kept.c_str(), &ks) == 0) return EEXIST;
    std::string templ = dirOf(w.target) + "." + baseOf(w.target) + ".XXXXXX";
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    bool ignored = false;
    int err = copyOver(w.target, fd, 0, ignored);  // mode 0600: the owner's alone
    if (::close(fd) != 0 && err == 0) err = errno;
    // A new name, refused when taken: a kept copy is never overwritten.
    if (err == 0 && ::link(templ.c_str(), kept.c_str()) != 0) err = errno;
    ::unlink(templ.c_str());
    if (err == 0) syncDirectory(dirOf(w.target));
    return err;
}

// The finished work file written over the target, which keeps its inode and
// so every name.  The old contents are kept whole beside it until the new
// ones are on the disk, so that even a kill -9 or a power loss in between
// leaves one of them whole; a failure halfway puts the old ones back.
int copyInPlace(const WorkFile& w) {
    const std::string kept = workFileKeptCopy(w.target);
    int err = keepOldContents(w, kept);
    if (err != 0) return err;
    const int out = ::open(w.target.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        err = errno;
        ::unlink(kept.c_str());
        return err;
    }
    struct stat ts {};
    bool changed = false;
    if (::fstat(out, &ts) != 0) err = errno;
    if (err == 0) err = copyOver(w.path, out, ts.st_size, changed);
    if (err != 0 && changed) {
        // Torn: the old contents back from the kept copy.  Should that fail
        // too, the kept copy stays for the user.
        struct stat now {};
        bool again = false;
        if (::fstat(out, &now) != 0 || copyOver(kept, out, now.st_size, again) != 0) {
            ::close(out);
            return err;
        }
    }
    if (::close(out) != 0 && err == 0) err = errno;
    ::unlink(kept.c_str());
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
    // Made and listed with the ending signals waiting: a signal between the
    // two would leave the file behind.
    const EndSignalsHeld held;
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
        // Not cut short by an ending signal: it waits until the copy is done.
        const EndSignalsHeld held;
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

std::string workFileKeptCopy(std::string_view target) {
    const std::string t(target);
    return dirOf(t) + "." + baseOf(t) + ".old";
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
