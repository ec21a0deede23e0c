#include "shellkit/convrt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/recio.h"

namespace {

// X in the fixed-point field "F8.d" of the record-file layer: right-justified,
// rounded to nearest from the exact binary value, the zero before the point
// left out when the field is too narrow for it, asterisks when the number does
// not fit.
std::string fieldF(real x, int d) {
    FText<8> t;
    static const char* const kFmt[8] = {"(F8.0)", "(F8.1)", "(F8.2)", "(F8.3)",
                                        "(F8.4)", "(F8.5)", "(F8.6)", "(F8.7)"};
    if (d < 0 || d > 7 || writeFmt(t, kFmt[d], x) != Io::kOk) return std::string(8, '*');
    return t.str();
}

std::string leftJustify(const std::string& s) {
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return std::string(s.size(), ' ');
    return s.substr(i) + std::string(i, ' ');
}

std::string pad8(std::string s) {
    s.resize(8, ' ');
    return s;
}

// The exponent form.  The mantissa digits and the exponent both come from
// the 7-significant-digit rendering of |X|, so that a value that rounds up to
// the next power of ten keeps a consistent exponent.
std::string exponentForm(real x, real a, bool fixed) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(a));  // d.dddddde±xx
    std::string r = buf;
    std::size_t epos = r.find('e');
    int e = std::atoi(r.c_str() + epos + 1);
    std::string digits = r.substr(0, 1) + r.substr(2, 6);  // 7 significant digits
    std::string etext = std::to_string(e);
    int ne = static_cast<int>(etext.size());
    int m = 6 - ne;
    std::string mant;
    if (x > 0.0f) {
        mant = digits.substr(0, 1) + "." + digits.substr(1, static_cast<std::size_t>(m - 1));
    } else {
        mant = "-" + digits.substr(0, 1) + "." + digits.substr(1, static_cast<std::size_t>(m - 2));
    }
    if (fixed) {
        while (!mant.empty() && mant.back() == '0') mant.pop_back();
        if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    etext.resize(3, ' ');
    return pad8(mant + "e" + etext);
}

std::string convrt8(real x, bool fixed) {
    if (std::isnan(x) || std::isinf(x)) {
        std::string t = std::isnan(x) ? "NaN" : (x > 0.0f ? "+Inf" : "-Inf");
        return fixed ? pad8(t) : std::string(8 - t.size(), ' ') + t;
    }
    if (x == 0.0f) x = 0.0f;  // no negative zero
    const real a = std::fabs(x);
    const int s = x < 0.0f ? 1 : 0;
    int n;
    if (a == 0.0f) {
        n = 0;
    } else if (a < 0.9999995f) {
        n = 1;
    } else {
        n = static_cast<int>(std::log10(a)) + 1;
    }

    if (fixed && s + n < 8) {
        int d = a == 0.0f ? 0 : (a < 0.9999995f ? 7 - s : 7 - s - n);
        std::string t = fieldF(x, d);
        if (t[0] != '*') {
            int k = 8;
            while (k > 0 && (t[static_cast<std::size_t>(k - 1)] == '0' ||
                             t[static_cast<std::size_t>(k - 1)] == ' '))
                --k;
            int d2 = k + d - 8;
            if (d2 < 0) d2 = 0;
            t = leftJustify(fieldF(x, d2));
            std::size_t last = t.find_last_not_of(' ');
            if (last != std::string::npos && t[last] == '.') t[last] = ' ';
            if (a > 0.0f && a < 1.0f) {
                if (t.compare(0, 2, "0.") == 0) {
                    t = t.substr(1) + " ";
                } else if (t.compare(0, 3, "-0.") == 0) {
                    t = "-" + t.substr(2) + " ";
                }
            }
            if (t[0] != '*') return t;
        }
        return exponentForm(x, a, fixed);
    }
    if (!fixed) {
        bool three = (a > 0.1f && s + n <= 4) || a == 0.0f;
        if (!three && a >= 0.001f && a <= 0.1f) {
            real th = 1000.0f * a;
            three = std::fabs(static_cast<real>(std::lround(th)) - th) < 0.001f;
        }
        if (three) {
            std::string t = fieldF(x, 3);
            if (t[0] != '*') return t;
        }
    }
    return exponentForm(x, a, fixed);
}

}  // namespace

FText<8> convrtText(real X, bool FIXED) {
    FText<8> t;
    t = convrt8(X, FIXED);
    return t;
}

void CONVRT(real X, FTextRef STR, bool FIXED) { STR = convrt8(X, FIXED); }
