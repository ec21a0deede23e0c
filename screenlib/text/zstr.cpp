/*
 * Converts between fixed-length text and numbers, and offers the small text helpers this needs:
 * trimmed length, word bounds, case change and justification. Positions are 1-based, with 0
 * meaning nothing found. Number readers take the first blank-delimited word, check it fully before
 * converting, and leave zero in the result when they report an error. Number writers format into a
 * work record and copy its start to the caller's text. A scan for the smallest and largest array
 * element completes the set.
 */
#include "screenlib/text/zstr.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "screenlib/text/zfmtwrite.h"
#include "screenlib/text/zstate.h"

namespace {

bool blankOrNul(char c) { return c == ' ' || c == '\0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first word of s (positions from ZStrWordBounds), empty when none.
std::string_view firstWord(std::string_view s) {
    int f = 0, l = 0;
    ZStrWordBounds(s, f, l);
    // No word was found, so the 1-based start is 0 and must not reach the subtraction below.
    if (f == 0) return {};
    return s.substr(std::size_t(f - 1), std::size_t(l - f + 1));
}

constexpr int kRecLen = 110;   // work record of the number writers
constexpr int kCopyMax = 100;  // characters taken from it at most

void fromRecord(bool ok, const char* rec, FTextRef string, std::string_view format) {
    std::string_view r(rec, kRecLen);
    // A star in the record counts as a failed conversion, unless the format holds a star itself
    // and may have put it there as literal text.
    if (ok && r.find('*') != std::string_view::npos && format.find('*') == std::string_view::npos)
        ok = false;
    if (!ok) {
        string = "**********";
        ZLibErrorReport(18);
        return;
    }
    // Copies no more than the target holds, and never beyond the first 100 of the 110 record
    // characters.
    int n = string.len() < kCopyMax ? string.len() : kCopyMax;
    string = r.substr(0, std::size_t(n));
}

}  // namespace

// Trailing blanks and NULs are not counted, so the result is also the position of the last
// significant character, or 0 for blank text.
int ZStrLength(std::string_view string) {
    int n = int(string.size());
    while (n > 0 && blankOrNul(string[std::size_t(n - 1)])) --n;
    return n;
}

int ZStrFirstNonBlank(std::string_view string) {
    for (std::size_t i = 0; i < string.size(); ++i)
        if (!blankOrNul(string[i])) return int(i) + 1;
    return 0;
}

// Only a blank ends a word here; a NUL counts as part of it, unlike in ZStrLength.
void ZStrWordBounds(std::string_view string, int& ifirst, int& ilast) {
    ifirst = 0;
    ilast = 0;
    std::size_t n = string.size();
    std::size_t i = 0;
    while (i < n && string[i] == ' ') ++i;
    if (i == n) return;
    ifirst = int(i) + 1;
    std::size_t j = string.find(' ', i);
    // The 0-based index of the blank equals the 1-based position of the character before it: " ab
    // cd" gives 2 and 3.
    ilast = j == std::string_view::npos ? int(n) : int(j);
}

void ZStrUpper(FTextRef string) {
    char* p = string.data();
    for (int i = 0; i < string.len(); ++i)
        if (p[i] >= 'a' && p[i] <= 'z') p[i] = char(p[i] - 'a' + 'A');
}

void ZStrLower(FTextRef string) {
    char* p = string.data();
    for (int i = 0; i < string.len(); ++i)
        if (p[i] >= 'A' && p[i] <= 'Z') p[i] = char(p[i] - 'A' + 'a');
}

// An upper-case letter matches either case in the options, but a lower-case one matches only lower
// case.
bool ZStrOptionLetter(std::string_view options, char letter) {
    char lower = (letter >= 'A' && letter <= 'Z') ? char(letter - 'A' + 'a') : letter;
    return options.find(letter) != std::string_view::npos ||
           options.find(lower) != std::string_view::npos;
}

// L is tried before R, and anything else centres. The text keeps its length and its inner blanks;
// only the outer blanks change sides.
void ZStrJustify(FTextRef string, std::string_view how) {
    int L = string.len();
    int n = ZStrLength(string.view());
    if (n == 0) return;
    int f = ZStrFirstNonBlank(string.view());
    int w = n - f + 1;
    if (w == L) return;
    int dest;
    if (ZStrOptionLetter(how, 'L')) {
        if (f == 1) return;
        dest = 1;
    } else if (ZStrOptionLetter(how, 'R')) {
        if (n == L) return;
        dest = L - w + 1;
    } else {
        // An odd spare blank goes to the right: 5 characters in 10 give 5 / 2 + 1 = 3, so two
        // blanks lead and three follow.
        dest = (L - w) / 2 + 1;
    }
    if (dest == f) return;
    char* p = string.data();
    // Character by character, each source blanked before its destination is
    // written, in the direction that survives the overlap.
    if (dest < f) {
        for (int k = 0; k < w; ++k) {
            char c = p[f - 1 + k];
            p[f - 1 + k] = ' ';
            p[dest - 1 + k] = c;
        }
    } else {
        for (int k = w - 1; k >= 0; --k) {
            char c = p[f - 1 + k];
            p[f - 1 + k] = ' ';
            p[dest - 1 + k] = c;
        }
    }
}

// Reads the first word only, so "12 abc" gives 12. Reports error 10 for blank text, 12 for a
// character that is not a digit and 4 for a value out of range.
void ZStrToInt(std::string_view string, int& ivalue) {
    ivalue = 0;
    std::string_view w = firstWord(string);
    if (w.empty()) {
        ZLibErrorReport(10);
        return;
    }
    bool neg = false;
    if (w[0] == '-' || w[0] == '+') {
        neg = w[0] == '-';
        w.remove_prefix(1);
    }
    for (char c : w) {
        if (!isDigit(c)) {
            ZLibErrorReport(12);
            return;
        }
    }
    // Ten digits starting with 3 or more already exceed 2147483647. Leading zeros count towards
    // the ten, so a longer word is refused whatever its value.
    if (w.size() > 10 || (w.size() == 10 && w[0] >= '3')) {
        ZLibErrorReport(4);
        return;
    }
    long long sum = 0;
    for (char c : w) sum = sum * 10 + (c - '0');
    // The limit applies before the sign, so -2147483648 is refused as well.
    if (sum > 2147483647LL) {
        ZLibErrorReport(4);
        return;
    }
    ivalue = int(neg ? -sum : sum);
}

void ZStrToReal(std::string_view string, real& value) {
    value = 0.0f;
    std::string_view w = firstWord(string);
    if (w.empty()) {
        ZLibErrorReport(10);
        return;
    }
    // Where the exponent starts: the first E, e, D or d (in that order of
    // trial), else a sign fourth from the end that is not the first character.
    std::size_t mark = std::string_view::npos;
    bool letter = false;
    for (char c : {'E', 'e', 'D', 'd'}) {
        mark = w.find(c);
        if (mark != std::string_view::npos) {
            letter = true;
            break;
        }
    }
    // Accepts an exponent without a letter if it has a sign and three digits: "1.5+003" splits
    // into "1.5" and "+003". Five characters at least keep a leading sign from being taken for it.
    if (!letter && w.size() >= 5) {
        std::size_t p = w.size() - 4;
        if (w[p] == '+' || w[p] == '-') mark = p;
    }
    std::string_view mant = mark == std::string_view::npos ? w : w.substr(0, mark);
    std::string_view expo;
    if (mark != std::string_view::npos) expo = w.substr(letter ? mark + 1 : mark);

    auto checkPart = [](std::string_view part, bool is_exponent, int& err) {
        std::size_t i = 0;
        if (!part.empty() && (part[0] == '+' || part[0] == '-')) i = 1;
        int points = 0;
        for (; i < part.size(); ++i) {
            char c = part[i];
            if (isDigit(c)) continue;
            if (c == '.') {
                if (is_exponent) {
                    err = 12;
                    return;
                }
                // Scanning goes on after a second point, so a bad character later still turns
                // error 11 into 12.
                if (++points > 1 && err == 0) err = 11;
                continue;
            }
            err = 12;
            return;
        }
    };
    int err = 0;
    checkPart(mant, false, err);
    if (err == 0) checkPart(expo, true, err);
    if (err != 0) {
        ZLibErrorReport(err);
        return;
    }
    // Mantissa digits: sign, digits before the point, digits after it.
    bool neg = !mant.empty() && mant[0] == '-';
    if (!mant.empty() && (mant[0] == '+' || mant[0] == '-')) mant.remove_prefix(1);
    std::size_t point = mant.find('.');
    std::string_view ipart = mant.substr(0, point);
    std::string_view fpart =
        point == std::string_view::npos ? std::string_view() : mant.substr(point + 1);
    // The largest real has 39 digits before the point. Leading zeros count here too.
    if (ipart.size() > 39) {
        ZLibErrorReport(4);
        return;
    }
    // Position of the leading non-zero digit as a power of ten.
    int lead = 0;
    bool nonzero = false;
    for (std::size_t i = 0; i < ipart.size() && !nonzero; ++i)
        if (ipart[i] != '0') {
            nonzero = true;
            // "250" gives 2 here; with no such digit before the point, "0.004" gives -3 in the
            // loop below.
            lead = int(ipart.size() - i) - 1;
        }
    for (std::size_t i = 0; i < fpart.size() && !nonzero; ++i)
        if (fpart[i] != '0') {
            nonzero = true;
            lead = -int(i) - 1;
        }
    if (!nonzero) return;  // zero mantissa: 0 whatever the exponent
    // Exponent value, saturated far beyond any representable power.
    long exponent = 0;
    {
        bool eneg = !expo.empty() && expo[0] == '-';
        std::size_t i = (!expo.empty() && (expo[0] == '+' || expo[0] == '-')) ? 1 : 0;
        for (; i < expo.size(); ++i) {
            exponent = exponent * 10 + (expo[i] - '0');
            // Capping at each step keeps the sum from overflowing, however many digits the
            // exponent has.
            if (exponent > 100000) exponent = 100000;
        }
        if (eneg) exponent = -exponent;
    }
    // Refuses 10 to the 39th and above before converting: "250E37" gives 37 + 2 = 39. Values
    // between the largest real and that power pass here and are caught after strtod.
    if (exponent + lead > 38) {
        ZLibErrorReport(4);
        return;
    }
    std::string text(ipart);
    // Rebuilds the number in one form for strtod, so ".5" becomes "0.5e0" and a D exponent is
    // written with e.
    if (text.empty()) text.push_back('0');
    text += '.';
    text += fpart;
    text += 'e';
    text += std::to_string(exponent);
    double v = std::strtod(text.c_str(), nullptr);
    if (v > double(std::numeric_limits<real>::max())) {
        ZLibErrorReport(4);
        return;
    }
    value = real(neg ? -v : v);
}

void ZStrFromInt(int ivalue, FTextRef string, std::string_view format) {
    char rec[kRecLen];
    bool ok = fmtWriteInt(format, ivalue, rec, kRecLen);
    fromRecord(ok, rec, string, format);
}

void ZStrFromReal(real value, FTextRef string, std::string_view format) {
    char rec[kRecLen];
    bool ok = fmtWriteReal(format, value, rec, kRecLen);
    fromRecord(ok, rec, string, format);
}

// An empty array gives 0 for both results. Otherwise n is cut to the array's size, and an n below
// 1 still yields the first element.
void ZNumRange(FView1<const real> array, int n, real& amin, real& amax) {
    if (array.size() < 1) {
        amin = amax = 0.0f;
        return;
    }
    amin = amax = array(1);
    int m = n < array.size() ? n : array.size();
    for (int i = 2; i <= m; ++i) {
        real v = array(i);
        if (v < amin) amin = v;
        if (v > amax) amax = v;
    }
}

// Runs the full range scan and drops the minimum, so the same rules for an empty array and for n
// apply.
real ZNumMax(FView1<const real> array, int n) {
    real lo, hi;
    ZNumRange(array, n, lo, hi);
    return hi;
}

real ZNumMin(FView1<const real> array, int n) {
    real lo, hi;
    ZNumRange(array, n, lo, hi);
    return lo;
}

void ZLibNoOp(std::string_view) {}
