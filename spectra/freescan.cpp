/*
 * Reads a file line by line into one reused buffer, within a byte budget fixed at opening, and
 * shortens tokens for display; the view from line() holds only until the following next().
 */
#include "spectra/freescan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

#include "runtime/boundedfile.h"

FreeText::FreeText(std::string_view name, long long maxBytes) {
    std::string n(name);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    std::string problem;
    const int fd = openRegularFile(n, maxBytes, problem);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    // On success the stream owns fd, so only the failure path closes it here.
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
    // One line, never past the bytes the file held when it was opened (a
    // file that grows is not read on).
    std::size_t len = 0;
    // Tells an empty line, which returns true with an empty view, from the end of the text.
    bool any = false;
    while (left_ > 0) {
        const int c = getc_unlocked(f_);
        if (c == EOF) break;
        --left_;
        any = true;
        if (c == '\n') break;
        if (len + 1 > cap_) {
            const std::size_t cap = cap_ < 256 ? 256 : 2 * cap_;
            // The old block stays in buf_ if this fails, so the destructor still frees it.
            char* b = static_cast<char*>(std::realloc(buf_, cap));
            if (!b) return false;
            buf_ = b;
            cap_ = cap;
        }
        buf_[len++] = char(c);
    }
    if (!any) return false;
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
