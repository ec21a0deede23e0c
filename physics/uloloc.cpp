#include "physics/uloloc.h"

#include <cmath>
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
                break;
        }
    }
}
