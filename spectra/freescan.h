#pragma once
// A text file walked value by value as the free-format (list) reading of the
// record layer takes it, for the messages of the text readers: where a read
// failed and what stood there, or how many values a file holds.  Lines are
// read whole, whatever their length (a line holds at most what the file
// held when it was opened; one line at a time is kept).
#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class FreeText {
public:
    // Opens NAME as runtime/boundedfile.h opens a file (without waiting, a
    // regular file of at most MAXBYTES bytes): a name that is not one, is
    // larger or cannot be opened gives a text without lines (readable()
    // false); no more than MAXBYTES bytes are read of a file that grows.
    FreeText(std::string_view name, long long maxBytes);
    ~FreeText();
    FreeText(const FreeText&) = delete;
    FreeText& operator=(const FreeText&) = delete;
    bool readable() const { return f_ != nullptr; }
    // The next line (its line end and a CR before it dropped); false at the end.
    bool next();
    std::string_view line() const { return line_; }
    int number() const { return number_; }  // of the current line, from 1

private:
    std::FILE* f_ = nullptr;
    char* buf_ = nullptr;
    std::size_t cap_ = 0;
    std::string_view line_;
    int number_ = 0;
    long long left_ = 0;  // bytes of the file not yet read
};

// A token shown in a message: at most 16 characters, those that cannot be
// shown as '?'.
std::string shownToken(std::string_view tok);

// One free-format list from the next line of T on: visit(line, token, reps)
// is called for each value in turn with its repeat count (r*value: r, any
// number of digits, at most LONG_MAX; r* and an empty value between commas:
// an empty token; a repeat count of 0 comes as the whole token, once) until
// it returns false (the list is complete: true).  A slash ends the list
// (true); the end of the text before gives false.
template <class Visit>
bool walkFreeList(FreeText& t, Visit visit) {
    bool afterValue = false;  // a value since the last comma
    while (t.next()) {
        const std::string_view s = t.line();
        std::size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == ',') {
                if (!afterValue && !visit(t.number(), std::string_view(), 1L)) return true;
                afterValue = false;
                ++i;
            } else if (c == '/') {
                return true;
            } else {
                std::size_t j = i;
                while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r' &&
                       s[j] != ',' && s[j] != '/')
                    ++j;
                std::string_view tok = s.substr(i, j - i);
                long reps = 1;
                const std::size_t star = tok.find('*');
                if (star != std::string_view::npos && star > 0 &&
                    tok.substr(0, star).find_first_not_of("0123456789") == std::string_view::npos) {
                    long r = 0;
                    for (std::size_t d = 0; d < star; ++d)
                        r = r > (LONG_MAX - 9) / 10 ? LONG_MAX : r * 10 + (tok[d] - '0');
                    if (r > 0) {
                        reps = r;
                        tok = tok.substr(star + 1);
                    }
                }
                afterValue = true;
                i = j;
                if (!visit(t.number(), tok, reps)) return true;
            }
        }
    }
    return false;
}
