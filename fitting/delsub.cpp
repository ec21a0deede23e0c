/*
 * Edits the site list of PARTAB in place and then rewrites the constraint codes, so that a tie
 * follows its site to the new position. Delete and insert shift whole sites with CPYLOC, set NSUB,
 * and only then call recode, which takes its range from NSUB. The exchange swaps field by field
 * and recodes fractions and nonlinear parameters separately.
 */
#include "fitting/delsub.h"

#include <algorithm>
#include <utility>

#include "fitting/edtloc.h"
#include "blocks/partab.h"
#include "runtime/status.h"
#include "screenlib/text/zstr.h"
#include "shellkit/message.h"

namespace {

int siteCount() { return std::clamp(static_cast<int>(PARTAB.NSUB()), 0, kMaxSites); }

// Applies F(code) -> new code to the codes of the nonlinear parameters
// (NONLIN) and / or the area fractions (FRAC) of every site.
template <class F>
void recode(F f, bool nonlin = true, bool frac = true) {
    auto& p = PARTAB;
    for (int s = 1; s <= siteCount(); ++s) {
        if (nonlin) {
            const int n = std::clamp(static_cast<int>(p.LOCINT(kLiNLoc, s)), 0, kMaxLocPar);
            for (int k = 1; k <= n; ++k) {
                // Code 0 never reaches f, so the callers' mappings need no case for fixed entries.
                if (p.LOCPAR.KON(k, s) != 0) p.LOCPAR.KON(k, s) = f(p.LOCPAR.KON(k, s));
            }
        }
        if (frac && p.LOCINT(kLiNFrac, s) >= 1 && p.AFRPAR.KON(1, s) != 0) {
            p.AFRPAR.KON(1, s) = f(p.AFRPAR.KON(1, s));
        }
    }
}

}  // namespace

void DELSUB(int I, int& IERR) {
    auto& p = PARTAB;
    const int n = siteCount();
    if (n < 2 || I < 1 || I > n) {
        IERR = kSitesTooFew;
        ERRMSG("~Error~:  Too few subsites to do delete!");
        return;
    }
    // Ascending order: each site is read before the next copy overwrites it.
    for (int j = I + 1; j <= n; ++j) CPYLOC(j, j - 1, false);
    p.NSUB() = n - 1;
    // With I = 2, code 203 becomes 0, 305 becomes 205 and 104 stays.
    recode([I](int c) {
        const int s = konCol(c);
        if (s == I) return 0;
        return s > I ? konCode(konRow(c), s - 1) : c;
    });
    IERR = 0;
}

void INSSUB(int I, int M, int& IERR) {
    auto& p = PARTAB;
    const int n = siteCount();
    if (n >= kMaxSites) {
        IERR = kSitesFull;
        return;
    }
    if ((M != 1 && M != 2) || I < 1 || I > n) {
        IERR = St::kInvalidArg;
        return;
    }
    IERR = 0;
    // Descending order, so site j + 1 has already been moved up when it is overwritten.
    for (int j = n; j >= I; --j) CPYLOC(j, j + 1, false);
    p.NSUB() = n + 1;
    const int nw = I + M - 1;  // both I and I + 1 now hold the old site I
    const int nnl = std::clamp(static_cast<int>(p.LOCINT(kLiNLoc, nw)), 0, kMaxLocPar);
    // Cleared before recode, which would otherwise treat the copied codes as ties of the new site.
    for (int k = 1; k <= nnl; ++k) p.LOCPAR.KON(k, nw) = 0;
    p.AFRPAR.KON(1, nw) = 0;
    // With I = 2, code 203 becomes 303 for M = 1, since the old site moved up, but stays 203 for M
    // = 2.
    recode([nw](int c) {
        const int s = konCol(c);
        return s >= nw ? konCode(konRow(c), s + 1) : c;
    });
}

void SWPLOC(int I, int J) {
    auto& p = PARTAB;
    const int n = siteCount();
    if (I < 1 || I > n || J < 1 || J > n) return;
    for (int s = 1; s <= kMaxLocInt; ++s) {
        std::swap(p.LOCINT(s, I), p.LOCINT(s, J));
        std::swap(p.LOCINM(s, I), p.LOCINM(s, J));
    }
    auto& a = p.AFRPAR;
    std::swap(a.VAL(1, I), a.VAL(1, J));
    std::swap(a.LOW(1, I), a.LOW(1, J));
    std::swap(a.UPP(1, I), a.UPP(1, J));
    std::swap(a.SCALE(1, I), a.SCALE(1, J));
    std::swap(a.KON(1, I), a.KON(1, J));
    for (int site : {I, J}) {
        FText<2> num;
        ZStrFromInt(site, num, "(I2)");
        a.NAME(1, site) = "Arfrac " + num.str() + " ";
    }
    // A code must pass through this once only; a second pass would undo the exchange.
    auto flip = [I, J](int c) {
        const int s = konCol(c);
        if (s == I) return konCode(konRow(c), J);
        if (s == J) return konCode(konRow(c), I);
        return c;
    };
    recode(flip, false, true);
    auto& l = p.LOCPAR;
    for (int k = 1; k <= kMaxLocPar; ++k) {
        std::swap(l.NAME(k, I), l.NAME(k, J));
        std::swap(l.VAL(k, I), l.VAL(k, J));
        std::swap(l.KON(k, I), l.KON(k, J));
        std::swap(l.SCALE(k, I), l.SCALE(k, J));
        std::swap(l.LOW(k, I), l.LOW(k, J));
        std::swap(l.UPP(k, I), l.UPP(k, J));
    }
    // Runs after the KON swap because recode's row limits come from LOCINT, already exchanged
    // above.
    recode(flip, true, false);
}
