/*
 * Turns one number into fixed-width text and runs a small format language that places that text in
 * a caller's record. The entry points at the end load the value into an FmtRun, and runFormat
 * normalises the format, blanks the record and starts group(). That method walks the items,
 * calling itself for nested parentheses, and passes value descriptors to data(), which calls the
 * field functions and stores their text through put(). All steps share the read index, the write
 * position and the ok, stop and done flags. The field functions hold no state, and nearly all
 * their results pass through fitField for justification or asterisks.
 */
#include "screenlib/text/zfmtwrite.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A width of 0 has no field to fill, so overflow there shows as a single asterisk.
std::string stars(int w) { return std::string(std::size_t(w > 0 ? w : 1), '*'); }

// Right-justifies s in w characters; asterisks when it does not fit.  When
// the text does not fit and optional_zero is the index of a droppable
// leading "0", that zero is dropped first.
std::string fitField(std::string s, int w, int optional_zero) {
    // Width 0 asks for the narrowest text, so the droppable zero goes at once: 0.5 with two
    // decimals gives ".50".
    if (w == 0) {
        if (optional_zero >= 0) s.erase(std::size_t(optional_zero), 1);
        return s;
    }
    // The index points into the signed text, so "-0.50" with index 1 becomes "-.50" in width 4,
    // while width 3 still overflows to "***".
    if (int(s.size()) > w && optional_zero >= 0) s.erase(std::size_t(optional_zero), 1);
    if (int(s.size()) > w) return stars(w);
    return std::string(std::size_t(w) - s.size(), ' ') + s;
}

// NaN carries no sign even when plus is set. Infinity is spelled out if it fits, so width 8 gives
// "Infinity" but "-Infinity" needs 9 and falls back to "-Inf".
std::string nonFinite(double v, int w, bool plus) {
    std::string s;
    if (std::isnan(v)) {
        s = "NaN";
    } else {
        std::string sign = std::signbit(v) ? "-" : (plus ? "+" : "");
        s = sign + "Infinity";
        if (w == 0 || int(s.size()) > w) s = sign + "Inf";
    }
    if (w != 0 && int(s.size()) > w) return stars(w);
    return fitField(s, w, -1);
}

// The first snprintf call measures and the second writes. The size passed is one larger than the
// text because the terminator lands on the string's own closing null. The format must take an int
// precision and then a double.
std::string printfDouble(const char* fmt, int prec, double x) {
    int n = std::snprintf(nullptr, 0, fmt, prec, x);
    std::string s(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0) std::snprintf(s.data(), s.size() + 1, fmt, prec, x);
    return s;
}

}  // namespace

std::string fmtFieldI(std::int64_t v, int w, int m, bool plus) {
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest 64-bit
    // integer, whose negation does not fit the signed type.
    std::uint64_t mag = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    std::string digits = std::to_string(mag);
    // A minimum of 0 digits makes the value zero print no digits, leaving a blank field when w is
    // positive. A larger minimum pads with zeros, so 7 with m = 3 becomes "007".
    if (m == 0 && mag == 0) digits.clear();
    if (m > 0 && int(digits.size()) < m) digits.insert(0, std::size_t(m) - digits.size(), '0');
    std::string s = (v < 0 ? "-" : (plus ? "+" : "")) + digits;
    if (w == 0 && s.empty()) s = "0";
    return fitField(s, w, -1);
}

std::string fmtFieldF(double v, int w, int d, int k, bool plus) {
    if (!std::isfinite(v)) return nonFinite(v, w, plus);
    if (d < 0) return stars(w);
    double x = std::fabs(v);
    // Scaling comes before rounding, so the d decimals are those of the scaled value: 0.1234 with
    // k = 2 and d = 1 gives "12.3".
    if (k != 0) x *= std::pow(10.0, double(k));
    std::string body = printfDouble("%.*f", d, x);
    // printf leaves out the point at precision 0, but the field must show it: 3 becomes "3.".
    if (d == 0) body += '.';
    std::string sign = std::signbit(v) ? "-" : (plus ? "+" : "");
    // With d = 0 the zero must stay, since dropping it from "0." would leave no digit at all.
    int optional_zero =
        (d > 0 && body.size() >= 2 && body[0] == '0' && body[1] == '.') ? int(sign.size()) : -1;
    return fitField(sign + body, w, optional_zero);
}

// The value is first reduced to rounded digits and a power X, then the point is placed by k. For
// 1234 with d = 3, k = 0 keeps "123" with X = 4 and gives "0.123E+04", while k = 1 keeps "1234"
// and gives "1.234E+03".
std::string fmtFieldE(double v, int w, int d, int e, int k, bool plus, char letter,
                      bool scientific) {
    if (!std::isfinite(v)) return nonFinite(v, w, plus);
    // Without scientific form k must lie from -d+1 to d+1. This keeps nsig at 1 or more and keeps
    // the split at k inside the digit string.
    if (d < 0 || (!scientific && (k <= -d || k >= d + 2)) || (scientific && d < 0)) return stars(w);
    int nsig = scientific ? d + 1 : (k <= 0 ? d + k : d + 1);
    double x = std::fabs(v);
    std::string digits;
    int X = 0;  // value = 0.digits * 10^X
    if (x == 0.0) {
        digits.assign(std::size_t(nsig), '0');
    } else {
        // printf does the rounding and any carry, so 9.996 to three digits arrives as "1.00e+01"
        // with its exponent already raised.
        std::string t = printfDouble("%.*e", nsig - 1, x);
        std::size_t epos = t.find('e');
        for (std::size_t i = 0; i < epos; ++i)
            if (t[i] != '.') digits += t[i];
        // printf puts one digit before the point, whereas X counts from a point before all digits,
        // hence the added 1.
        X = std::atoi(t.c_str() + epos + 1) + 1;
    }
    std::string mant;
    int exp10 = 0;
    int optional_zero = -1;
    std::string sign = std::signbit(v) ? "-" : (plus ? "+" : "");
    if (scientific) {
        mant = digits.substr(0, 1) + "." + digits.substr(1);
        exp10 = x == 0.0 ? 0 : X - 1;
    } else if (k <= 0) {
        // A negative k puts zeros after the point and raises the exponent to match: 1234 with d =
        // 3 and k = -1 gives "0.012E+05".
        mant = "0." + std::string(std::size_t(-k), '0') + digits;
        exp10 = x == 0.0 ? 0 : X - k;
        optional_zero = int(sign.size());
    } else {
        mant = digits.substr(0, std::size_t(k)) + "." + digits.substr(std::size_t(k));
        exp10 = x == 0.0 ? 0 : X - k;
    }
    int mag = std::abs(exp10);
    char esign = exp10 < 0 ? '-' : '+';
    std::string ex;
    // An explicit exponent width is exact: with e = 3 an exponent of 4 becomes "+004", and one of
    // 1000 or more gives asterisks. The loop's cap keeps lim from overflowing for a large e.
    if (e > 0) {
        long lim = 1;
        for (int i = 0; i < e && lim < 1000000000L; ++i) lim *= 10;
        if (mag >= lim) return stars(w);
        std::string dig = std::to_string(mag);
        ex = std::string(1, letter) + esign + std::string(std::size_t(e) - dig.size(), '0') + dig;
    } else if (mag <= 99) {
        ex = std::string(1, letter) + esign + (mag < 10 ? "0" : "") + std::to_string(mag);
    } else if (mag <= 999) {
        // Three exponent digits take the place of the letter, so the field keeps its length:
        // "E+99" is followed by "+100".
        ex = std::string(1, esign) + std::to_string(mag);
    } else {
        return stars(w);
    }
    return fitField(sign + mant + ex, w, optional_zero);
}

namespace {

// The count runs across all nested groups, so multiplied repeats such as "(1000(1000(X)))" are cut
// off too.
constexpr long kMaxSteps = 100000;

// Executes a format for one value.
struct FmtRun {
    FmtRun(char* r, int n, bool integer) : rec(r), reclen(n), is_int(integer) {}
    std::string f;  // the format without blanks outside literals
    std::size_t i = 0;
    char* rec;
    int reclen;
    // Zero-based offset of the next character. X and T may move it past the record's end, which
    // put() rejects when something is written there.
    int pos = 0;
    // The sign mode and the scale factor k stay in force for later items until another S or P item
    // changes them.
    bool plus = false;
    int k = 0;
    bool is_int;
    std::int64_t iv = 0;
    double rv = 0.0;
    bool done = false;  // the value has been written
    bool stop = false;  // output ended normally
    long steps = 0;     // items run; a format that loops without output fails
    bool ok = true;

    bool put(const std::string& s) {
        // The whole text is checked before copying, so an item that does not fit writes nothing.
        if (pos < 0 || pos + int(s.size()) > reclen) return ok = false;
        std::memcpy(rec + pos, s.data(), s.size());
        pos += int(s.size());
        return true;
    }
    bool peekDigit() const { return i < f.size() && f[i] >= '0' && f[i] <= '9'; }
    // Unsigned number; -1 when there is none; fails on absurd sizes.
    int number() {
        if (!peekDigit()) return -1;
        long n = 0;
        while (peekDigit()) {
            n = n * 10 + (f[i++] - '0');
            // Testing after each digit keeps n from overflowing. Callers check ok to tell this -1
            // from a missing number.
            if (n > 100000) {
                ok = false;
                return -1;
            }
        }
        return int(n);
    }
    // A null outside a literal reliably means the end, because runFormat drops null characters
    // there.
    char next() { return i < f.size() ? f[i++] : '\0'; }
    char peek() const { return i < f.size() ? f[i] : '\0'; }

    void data(char c) {
        // A second descriptor finds no value left, which ends output normally: "(I4,' x',I4)"
        // writes one field and the literal.
        if (done) {
            stop = true;
            return;
        }
        char letter = c;
        bool scientific = false;
        // ES is accepted and EN is refused; the second letter must be consumed before the width is
        // read.
        if (c == 'E' && (peek() == 'S' || peek() == 'N')) {
            if (next() == 'N') {
                ok = false;
                return;
            }
            scientific = true;
        }
        int w = number();
        if (w < 0 || !ok) {
            ok = false;
            return;
        }
        int d = -1, e = -1;
        if (peek() == '.') {
            ++i;
            d = number();
            if (d < 0) {
                ok = false;
                return;
            }
        }
        if (letter == 'E' && peek() == 'E') {
            ++i;
            e = number();
            if (e <= 0) {
                ok = false;
                return;
            }
        }
        // For an integer, d holds the minimum digit count, or -1 when there was no point. The real
        // descriptors require the point and its digits.
        if (letter == 'I') {
            if (!is_int) {
                ok = false;
                return;
            }
            put(fmtFieldI(iv, w, d, plus));
        } else {
            if (is_int || d < 0) {
                ok = false;
                return;
            }
            if (letter == 'F')
                put(fmtFieldF(rv, w, d, k, plus));
            else
                put(fmtFieldE(rv, w, d, e, k, plus, letter, scientific));
        }
        done = true;
    }

    // Runs items up to the closing parenthesis of the current group.
    void group() {
        while (ok && !stop) {
            if (++steps > kMaxSteps) {
                ok = false;
                return;
            }
            char c = peek();
            if (c == '\0') {
                ok = false;
                return;
            }
            if (c == ')') {
                ++i;
                return;
            }
            if (c == ',') {
                ++i;
                continue;
            }
            if (c == '\'' || c == '"') {
                ++i;
                std::string lit;
                for (;;) {
                    if (i >= f.size()) {
                        ok = false;
                        return;
                    }
                    char q = f[i++];
                    if (q == c) {
                        // A doubled quote stands for one quote character, so 'it''s' yields it's.
                        if (peek() == c) {
                            lit += c;
                            ++i;
                            continue;
                        }
                        break;
                    }
                    lit += q;
                }
                put(lit);
                continue;
            }
            bool neg = false;
            if (c == '-' || c == '+') {
                neg = c == '-';
                ++i;
            }
            // The number read ahead of the letter is a repeat count, a distance or a scale factor,
            // depending on the letter.
            int n = number();
            if (!ok) return;
            if ((c == '-' || c == '+') && n < 0) {
                ok = false;
                return;
            }
            char d = next();
            if (d >= 'a' && d <= 'z') d = char(d - 'a' + 'A');
            switch (d) {
                case 'P':
                    if (n < 0) {
                        ok = false;
                        return;
                    }
                    k = neg ? -n : n;
                    break;
                case 'X':
                    // Skipped columns need no writing because the record was blanked beforehand.
                    pos += n < 0 ? 1 : n;
                    break;
                case '(': {
                    int reps = n < 0 ? 1 : n;
                    std::size_t body = i;
                    for (int r = 0; r < reps && ok && !stop; ++r) {
                        // Each repeat rescans the group's text from its start; group() leaves the
                        // index just past the closing parenthesis.
                        i = body;
                        group();
                    }
                    if (stop) return;
                    break;
                }
                case 'I':
                case 'F':
                case 'E':
                case 'D': {
                    int reps = n < 0 ? 1 : n;
                    if (reps == 0) {
                        ok = false;
                        return;
                    }
                    data(d);
                    // One value can satisfy one repeat, so "(3I4)" writes a single field and then
                    // stops, ignoring anything after it.
                    if (reps > 1 && ok && done) stop = true;
                    break;
                }
                case 'S': {
                    char s2 = peek();
                    if (s2 == 'P') {
                        ++i;
                        plus = true;
                    } else {
                        if (s2 == 'S') ++i;
                        plus = false;
                    }
                    break;
                }
                case 'B':
                    if (peek() == 'N' || peek() == 'Z')
                        ++i;
                    else
                        ok = false;
                    break;
                case 'T': {
                    char t2 = peek();
                    if (t2 == 'L' || t2 == 'R') ++i;
                    int m = number();
                    if (m < 0 || (t2 != 'L' && t2 != 'R' && m < 1)) {
                        ok = false;
                        return;
                    }
                    // T counts columns from 1, so T5 sets offset 4. TL stops at the first column,
                    // and later text may overwrite what is already there.
                    if (t2 == 'L')
                        pos = pos - m < 0 ? 0 : pos - m;
                    else if (t2 == 'R')
                        pos += m;
                    else
                        pos = m - 1;
                    break;
                }
                case ':':
                    // A colon ends output once the value is written, so "(I4,:,' mm')" leaves off
                    // the suffix.
                    if (done) stop = true;
                    break;
                default:  // A, L, G, H, '/', and anything else
                    ok = false;
                    return;
            }
        }
    }
};

bool runFormat(std::string_view format, FmtRun& r) {
    // Blanks are not significant outside quoted literals.
    char quote = 0;
    // A doubled quote closes and at once reopens the literal here, so blanks and letter case
    // inside it survive.
    for (char c : format) {
        if (quote) {
            r.f += c;
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            r.f += c;
        } else if (c != ' ' && c != '\0' && c != '\t') {
            r.f += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
    }
    // Blanking precedes the syntax checks, so a rejected format still clears the record; a failure
    // later on can leave partial text in it.
    std::memset(r.rec, ' ', std::size_t(r.reclen > 0 ? r.reclen : 0));
    if (r.f.empty() || r.f[0] != '(') return false;
    r.i = 1;
    r.group();
    if (!r.ok) return false;
    // A normal stop can leave the index in mid-format, so the check for leftover text applies just
    // to a full run.
    if (!r.stop && r.i != r.f.size()) return false;  // text after the closing parenthesis
    return r.done;
}

}  // namespace

bool fmtWriteInt(std::string_view format, std::int32_t value, char* rec, int reclen) {
    FmtRun r(rec, reclen, true);
    r.iv = value;
    return runFormat(format, r);
}

bool fmtWriteReal(std::string_view format, float value, char* rec, int reclen) {
    FmtRun r(rec, reclen, false);
    // Widening is exact, so extra decimals show the float's stored value: 0.1f by "(F12.10)" gives
    // "0.1000000015".
    r.rv = double(value);
    return runFormat(format, r);
}
