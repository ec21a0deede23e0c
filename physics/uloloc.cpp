#include "physics/uloloc.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "physics/physmsg.h"
#include "physics/ulolc1.h"
#include "physics/ulolc2.h"
#include "physics/ulolc5.h"
#include "physics/ulolc6.h"
#include "blocks/fittab.h"

int siteTableCount() {
    const int n = FITTAB.NTAB;
    return n < 0 ? 0 : (n > kMaxTab ? kMaxTab : n);
}

int siteChannels(int k) {
    const int n = FITTAB.TIHDR(1, k);
    return (n >= 1 && n <= kMaxChan) ? n : 0;
}

namespace {
// The message naming local parameter j of site s; the texts live for the run
// (the once-only message list keeps their addresses).
const char* notFiniteText(int j, int s) {
    static std::string texts[kMaxSites][kMaxLocPar];  // cache: made once, never cleared
    std::string& t = texts[s - 1][j - 1];
    if (t.empty())
        t = "~ERROR~: parameter " + std::to_string(j) + " of site " + std::to_string(s) +
            " is not a finite number.";
    return t.c_str();
}

// The message naming a site whose subspectrum is not finite (kept for the run
// like the texts above).
const char* notFiniteSiteText(int model, int s) {
    static std::map<int, std::string> texts;  // cache: made once per model and site, never cleared
    std::string& t = texts[model * (kMaxSites + 1) + s];
    if (t.empty())
        t = "~ERROR~: model " + std::to_string(model) + ", site " + std::to_string(s) +
            ": the subspectrum is not a finite number; evaluation stopped.";
    return t.c_str();
}

// True when every channel of site s's subspectra is finite; otherwise the
// columns are set to zero (no NaN reaches a plot, a fit or a file).
bool siteFinite(int s) {
    // By the bits (exponent all ones: infinite or not a number), a pass over
    // the channels without a branch.
    std::uint32_t bad = 0;
    const int ntab = siteTableCount();
    for (int k = 1; k <= ntab; ++k) {
        const int n = siteChannels(k);
        const real* const col = &FITTAB.SUBSP(1, k, s);
        for (int i = 0; i < n; ++i) {
            std::uint32_t b;
            std::memcpy(&b, col + i, sizeof b);
            bad |= std::uint32_t((b & 0x7f800000u) == 0x7f800000u);
        }
    }
    const bool ok = bad == 0;
    if (!ok)
        for (int k = 1; k <= ntab; ++k) {
            const int n = siteChannels(k);
            for (int i = 1; i <= n; ++i) FITTAB.SUBSP(i, k, s) = 0.0f;
        }
    return ok;
}
}  // namespace

void ULOLOC() {
    int nsub = PARTAB.NSUB();
    if (nsub > kMaxSites) nsub = kMaxSites;
    const int4 model = FITCTL.MODEL();
    for (int4 s = 1; s <= nsub; ++s) {
        int n = PARTAB.LOCINT(kLiNLoc, s);
        if (n < 1) continue;
        if (n > kMaxLocPar) n = kMaxLocPar;
        bool changed = false;
        for (int j = 1; j <= n; ++j)
            if (PARWRK.PLOC(j, s) != FITTAB.PLOCSV(j, s)) {
                changed = true;
                break;
            }
        if (!changed) continue;
        for (int j = 1; j <= n; ++j) FITTAB.PLOCSV(j, s) = PARWRK.PLOC(j, s);
        // A width or an area that is not a number would make the whole
        // subspectrum NaN without a word: name the parameter.
        for (int j = 1; j <= n; ++j)
            if (!std::isfinite(PARWRK.PLOC(j, s))) physMessageOnce(notFiniteText(j, s));
        switch (model) {
            case 1:
                ULOLC1(s);
                break;
            case 2:
                ULOLC2(s);
                break;
            case 3:
                ULOLC3(s);
                break;
            case 4:
                ULOLC4(s);
                break;
            case 5:
                ULOLC5(s);
                break;
            case 6:
                ULOLC6(s);
                break;
            case 7:
                ULOLC7(s);
                break;
            case 8:
                ULOLC8(s);
                break;
            case 11:
                ULOLC11(s);
                break;
            case 41:
                ULOLC41(s);
                break;
            case 51:
                ULOLC51(s);
                break;
            default:
                physMessageOnce("Invalid model specified in ULOLOC.");
                FITSTA.FITSTA = kFsError;
                continue;
        }
        // A subspectrum that is not finite stops the evaluation: the site's
        // columns are zero, the parameters are forgotten (the next
        // evaluation computes the site again) and the fit sees an error.
        if (!siteFinite(s)) {
            physMessageOnce(notFiniteSiteText(model, s));
            for (int j = 1; j <= n; ++j) FITTAB.PLOCSV(j, s) = std::numeric_limits<real>::quiet_NaN();
            FITSTA.FITSTA = kFsError;
            return;
        }
    }
}
