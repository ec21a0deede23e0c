/*
 * Turns a file name into either the file's whole content or a short reason for refusing it; an
 * empty reason means success. A full read tests type and size on the open descriptor, then copies
 * blocks to end of file, counting again as it goes. The check by name alone shares that type and
 * size test, but the file can change before a later open.
 */
#include "runtime/boundedfile.h"

#include "runtime/nowaitopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::string sizeBoundText(long long maxBytes) {
    constexpr long long kMB = 1LL << 20, kKB = 1LL << 10;
    // A unit is used only when it divides the bound exactly, so no message rounds: 3072 gives "3
    // KB", 1536 gives "1536 bytes".
    if (maxBytes >= kMB && maxBytes % kMB == 0) return "larger than " + std::to_string(maxBytes / kMB) + " MB";
    if (maxBytes >= kKB && maxBytes % kKB == 0) return "larger than " + std::to_string(maxBytes / kKB) + " KB";
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

namespace {

// Type comes before size, so a directory is refused as such whatever its st_size; a file of
// exactly maxBytes passes.
std::string statProblem(const struct stat& st, long long maxBytes) {
    if (!S_ISREG(st.st_mode)) return kNotRegularText;
    if (static_cast<long long>(st.st_size) > maxBytes) return sizeBoundText(maxBytes);
    return {};
}

std::string openProblem(int err) {
    return err == ENOENT || err == ENOTDIR ? "not found" : "not readable";
}

}  // namespace

std::string regularFileProblem(const std::string& name, long long maxBytes) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return "not found";
    return statProblem(st, maxBytes);
}

int openRegularFile(const std::string& name, long long maxBytes, std::string& problem) {
    problem.clear();
    if (name.empty()) {
        problem = "not found";
        return -1;
    }
    // Opened without waiting (a FIFO never holds the program up), kept only
    // when a regular file; then the size of the file opened is checked, so
    // the file checked is the file read.
    int err = 0;
    const int fd = openNoWait(name, O_RDONLY, false, err);
    if (fd < 0) {
        // A negative fd with err still 0 is taken as a refusal by file type, not a failed system
        // call.
        problem = err != 0 ? openProblem(err) : kNotRegularText;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = "not readable";
    } else {
        problem = statProblem(st, maxBytes);
    }
    if (!problem.empty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readOpenedFile(int fd, long long maxBytes, std::string& text) {
    text.clear();
    std::string problem;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            problem = "not readable";
            break;
        }
        // Tested before appending, so text never exceeds the bound: with maxBytes 100000, 65536
        // bytes held and 34465 more make 100001, which is refused.
        if (static_cast<long long>(text.size()) + n > maxBytes) {
            problem = sizeBoundText(maxBytes);  // it grew while being read
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    // Drops the blocks already read, so a failure never leaves a partial file in text.
    if (!problem.empty()) text.clear();
    return problem;
}

std::string readRegularFile(const std::string& name, long long maxBytes, std::string& text) {
    text.clear();
    std::string problem;
    const int fd = openRegularFile(name, maxBytes, problem);
    if (fd < 0) return problem;
    problem = readOpenedFile(fd, maxBytes, text);
    ::close(fd);
    return problem;
}
