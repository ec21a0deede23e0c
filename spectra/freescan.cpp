#include "spectra/freescan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

FreeText::FreeText(std::string_view name) {
    std::string n(name);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    // Non-blocking: a FIFO is never waited on (and not read).
    const int fd = ::open(n.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    f_ = ::fdopen(fd, "r");
    if (!f_) {
        ::close(fd);
        return;
    }
    left_ = st.st_size;
}

FreeText::~FreeText() {
    if (f_) std::fclose(f_);
    std::free(buf_);
}

bool FreeText::next() {
    line_ = {};
    if (!f_ || left_ <= 0) return false;
    const ssize_t n = ::getline(&buf_, &cap_, f_);
    if (n < 0) return false;
    left_ -= n;
    std::size_t len = std::size_t(n);
    if (len > 0 && buf_[len - 1] == '\n') --len;
    if (len > 0 && buf_[len - 1] == '\r') --len;
    line_ = std::string_view(buf_, len);
    ++number_;
    return true;
}

std::string shownToken(std::string_view tok) {
    std::string s;
    for (std::size_t i = 0; i < tok.size() && i < 16; ++i) {
        const unsigned char c = static_cast<unsigned char>(tok[i]);
        s += c >= 32 && c < 127 ? char(c) : '?';
    }
    return s;
}
