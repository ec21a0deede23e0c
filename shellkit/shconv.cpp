#include "shellkit/shconv.h"

#include <cmath>

#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zstr.h"

namespace {
// The first word holds a digit before any exponent letter (a lone sign or
// point is no number).
bool hasMantissaDigit(std::string_view s) {
    for (char c : s) {
        if (c >= '0' && c <= '9') return true;
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D') return false;
    }
    return false;
}
}  // namespace

bool shellToReal(std::string_view s, real& x) {
    if (!hasMantissaDigit(s)) return false;
    ZLibErrorQuery(1);
    real v = 0.0f;
    ZStrToReal(s, v);
    if (ZLibErrorQuery(1) != 0 || !std::isfinite(v)) return false;
    x = v;
    return true;
}

bool shellToInt(std::string_view s, int& n) {
    if (!hasMantissaDigit(s)) return false;
    ZLibErrorQuery(1);
    int v = 0;
    ZStrToInt(s, v);
    if (ZLibErrorQuery(1) != 0) return false;
    n = v;
    return true;
}
