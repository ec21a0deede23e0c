/*
 * Reads a number from the first blank-delimited word of a text; anything after that word is
 * ignored. Both conversions filter the characters first, then let the C library parse and insist
 * that it consumed the whole word. The output argument is written only on success.
 */
#include "shell/shconv.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {
std::string firstWord(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find(' ', b);
    return std::string(s.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}
// Keeps out forms that strtof would accept by itself, such as "inf", "nan" and "0x10".
bool plainNumberChars(const std::string& w, bool real_ok) {
    for (char c : w) {
        bool ok = (c >= '0' && c <= '9') || c == '+' || c == '-';
        if (real_ok) ok = ok || c == '.' || c == 'e' || c == 'E' || c == 'd' || c == 'D';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

bool shellToReal(std::string_view s, real& x) {
    std::string w = firstWord(s);
    if (w.empty() || !plainNumberChars(w, true)) return false;
    for (char& c : w) {
        // strtof knows no D exponent: "1.5D3" becomes "1.5e3" and gives 1500.
        if (c == 'd' || c == 'D') c = 'e';
    }
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(w.c_str(), &end);
    if (end != w.c_str() + w.size() || errno == ERANGE || !std::isfinite(v)) return false;
    x = v;
    return true;
}

bool shellToInt(std::string_view s, int& n) {
    std::string w = firstWord(s);
    if (w.empty() || !plainNumberChars(w, false)) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    // Where long has 64 bits, 3000000000 parses without ERANGE, so the int range needs its own
    // test.
    if (end != w.c_str() + w.size() || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L) return false;
    n = static_cast<int>(v);
    return true;
}
