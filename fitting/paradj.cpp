#include "fitting/paradj.h"

#include <algorithm>

namespace {

// Room of the numbering of old local codes (every local parameter of every site).
constexpr int kOldLocNumbers = 692;
static_assert(kOldLocNumbers >= kMaxSites * kMaxLocPar);

// The sites the upgrade touches: NSUB as step 1 leaves it (a file of version
// 0 or above carries the count in fit control 3), at most 14.
int sitesTouched(const PartabBlock& p, const FitctlBlock& f) {
    return std::clamp(f(kFcVersion) >= 0 ? f(kFcLog) : p.NSUB(), 0, kMaxSites);
}
int rowsInUse(int n, int cap) { return std::clamp(n, 0, cap); }

// Numbering table of step 2.3: site and row of each old running number.
struct OldLocal {
    int site;
    int row;
};
OldLocal gOldLoc[kOldLocNumbers];  // scratch of one call (static for its size)

}  // namespace

bool paradjFits(const PartabBlock& p, const FitctlBlock& f) {
    const int4 v = f(kFcVersion);
    if (v >= 0 && p.GLOINT(kGiCount, 1) >= kMaxGloInt) return false;
    if (v >= -4)
        for (int s = 1; s <= sitesTouched(p, f); ++s)
            if (p.LOCINT(kLiCount, s) >= kMaxLocInt) return false;
    return true;
}

void paradjBlocks(PartabBlock& p, FitctlBlock& f) {
    if (!paradjFits(p, f)) return;
    const int4 v = f(kFcVersion);

    // 1. The site count moves from the fit controls into the global integers.
    if (v >= 0) {
        const int m = std::max(p.GLOINT(kGiCount, 1), 0);
        for (int k = m; k >= kGiNSub; --k) {
            p.GLOINT(k + 1, 1) = p.GLOINT(k, 1);
            p.GLOINM(k + 1, 1) = p.GLOINM(k, 1);
        }
        p.GLOINT(kGiCount, 1) = std::max(m + 1, kGiNSub);
        p.NSUB() = f(kFcLog);
        p.GLOINM(kGiNSub, 1) = f.FITCTN(kFcLog);
        f(kFcLog) = f(kFcVersion);
        f.FITCTN(kFcLog) = f.FITCTN(kFcVersion);
        f.FITCTN(kFcVersion) = "Version # ";
    }

    const int nsub = std::clamp(p.NSUB(), 0, kMaxSites);

    // 2. Area-fraction count and the new constraint numbering.
    if (v >= -4) {
        for (int s = 1; s <= nsub; ++s) {
            const int m = std::max(p.LOCINT(kLiCount, s), 0);
            for (int k = m; k >= kLiNFrac; --k) {
                p.LOCINT(k + 1, s) = p.LOCINT(k, s);
                p.LOCINM(k + 1, s) = p.LOCINM(k, s);
            }
            p.LOCINT(kLiCount, s) = std::max(m + 1, kLiNFrac);
            p.LOCINT(kLiNFrac, s) = 1;
            p.LOCINM(kLiNFrac, s) = "Nlnpar    ";
        }

        // Global codes: the row of the referenced parameter.  A code that
        // names no parameter of the set becomes fixed.
        const int nglo = rowsInUse(p.GLOINT(kGiNGlo, 1), kMaxGloPar);
        for (int i = 1; i <= nglo; ++i) {
            int4& k = p.GLOPAR.KON(i, 1);
            if (k == 0) continue;
            k = (k >= 1 && k <= nglo) ? konCode(k, 1) : 0;
        }

        // Local codes: the running number over all sites.
        int count = 0;
        for (int s = 1; s <= nsub; ++s)
            for (int i = 1; i <= rowsInUse(p.LOCINT(kLiNLoc, s), kMaxLocPar); ++i)
                gOldLoc[count++] = {s, i};
        for (int s = 1; s <= nsub; ++s)
            for (int i = 1; i <= rowsInUse(p.LOCINT(kLiNLoc, s), kMaxLocPar); ++i) {
                int4& k = p.LOCPAR.KON(i, s);
                if (k == 0) continue;
                k = (k >= 1 && k <= count) ? konCode(gOldLoc[k - 1].row, gOldLoc[k - 1].site) : 0;
            }

        // Area-fraction codes: the referenced site.
        for (int s = 1; s <= nsub; ++s) {
            int4& k = p.AFRPAR.KON(1, s);
            k = (k < 1 || k > nsub) ? 0 : konCode(1, k);
        }
    }

    // 3. The old one-spin site model's 10 local parameters become 13: the
    //    hyperfine tensor gets Euler angles of its own, starting equal to
    //    those of the field gradient and fixed.
    if (v >= 0 && p.LOCINT(kLiNLoc, 1) == 10 && (f.MODEL() == 1 || f.MODEL() == 11)) {
        auto& t = p.LOCPAR;
        for (int s = 1; s <= nsub; ++s) {
            p.LOCINT(kLiNLoc, s) = 13;
            for (int i = 12; i <= 13; ++i) {
                t.VAL(i, s) = t.VAL(i - 3, s);
                t.LOW(i, s) = t.LOW(i - 3, s);
                t.UPP(i, s) = t.UPP(i - 3, s);
                t.SCALE(i, s) = t.SCALE(i - 3, s);
                t.NAME(i, s) = t.NAME(i - 3, s);
                t.KON(i, s) = t.KON(i - 3, s);
            }
            for (int i = 9; i <= 11; ++i) {
                t.VAL(i, s) = t.VAL(i - 6, s);
                t.LOW(i, s) = t.LOW(i - 6, s);
                t.UPP(i, s) = t.UPP(i - 6, s);
                t.SCALE(i, s) = 1.0f;
                t.KON(i, s) = 0;
            }
            for (int i = 1; i <= 13; ++i) {
                int4& k = t.KON(i, s);
                if (k != 0 && konRow(k) >= 9) k += 3;
            }
            t.NAME(3, s) = "AL efg    ";
            t.NAME(4, s) = "BE efg    ";
            t.NAME(5, s) = "GA efg    ";
            t.NAME(9, s) = "AL A      ";
            t.NAME(10, s) = "BE A      ";
            t.NAME(11, s) = "GA A      ";
        }
    }

    // 4. Fit control 10's name.
    if (v >= -5) f.FITCTN(kFcMonte) = "Perturb   ";

    // 5. Current version.
    f(kFcVersion) = kParVersion;
}

void PARADJ() { paradjBlocks(PARTAB, FITCTL); }
