/*
 * Routes plot messages to a hook or to row 1 of the text screen, and turns numbers into short
 * texts. The hook, when set, takes over completely and nothing is written to the row.
 */
#include "shell/plotmsg.h"

#include <cmath>
#include <cstdio>

#include "runtime/ftext.h"
#include "screenlib/text/zscreen.h"

namespace {
void (*gHook)(std::string_view, bool) = nullptr;

void toRow(std::string_view text) {
    ZTextLineClear(1);
    ZTextWriteAt(1, 1, text);
}

// Shortest fixed-point form within 8 places: no trailing zeros, no point
// when whole, no zero before the point.
std::string fixedText(real x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
    char buf[64];
    std::string best;
    for (int d = 0; d <= 7; ++d) {
        std::snprintf(buf, sizeof buf, "%.*f", d, double(x));
        std::string s = buf;
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
        if (s == "-0") s = "0";
        if (s.rfind("0.", 0) == 0) s.erase(0, 1);
        if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
        // Further decimals would only make the text longer, so the last one that fitted is kept.
        if (s.size() > 8) break;
        best = s;
        // Stops at the first text close enough to x: 0.25 fails with 0 and 1 decimals, passes with
        // 2 and gives ".25".
        if (std::fabs(std::strtod(buf, nullptr) - double(x)) <= 5e-7 * std::fabs(double(x))) break;
    }
    // Falls back to an exponent when nothing fitted or a non-zero number shrank to "0": 1e9 gives
    // "1.0e+09", 1e-9 gives "1.0e-09".
    if (best.empty() || (best == "0" && x != 0.0f)) {
        std::snprintf(buf, sizeof buf, "%.1e", double(x));
        best = buf;
    }
    return best;
}

}  // namespace

void plotSetMessageHook(void (*hook)(std::string_view, bool)) { gHook = hook; }

void plotErrmsg(std::string_view text) {
    if (gHook) return gHook(text, true);
    toRow(text);
}

void plotMessage(std::string_view text) {
    if (gHook) return gHook(text, false);
    toRow(text);
}

std::string plotNumber(real X) { return fixedText(X); }

std::string plotPanelNumber(real X) {
    const FText<8> t(fixedText(X));
    return t.str();
}

void plotLabelStyle() { ZTextAttributes("B"); }
void plotNormalStyle() { ZTextAttributes(""); }
