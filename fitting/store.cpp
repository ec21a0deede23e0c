/*
 * Scales site subspectra by area and keeps the best vectors and model spectra per fit level in
 * shared blocks. ULOGAR must run before STORLN sees a new area, because STORLN multiplies the
 * SUBSC it leaves behind. Results move from level 3 to 2 to 1, each STORE copying from the level
 * below, so the deeper level has to be stored first.
 */
#include "fitting/store.h"

#include <algorithm>

#include "blocks/fitdata.h"
#include "blocks/partab.h"
#include "blocks/fittab.h"

int fitTabCount() { return std::clamp(int(FITTAB.NTAB), 0, kMaxTab); }
int fitSiteCount() { return std::clamp(int(PARTAB.NSUB()), 0, kMaxSites); }
int fitChannels(int k) { return std::clamp(int(FITTAB.TIHDR(1, k)), 0, kMaxChan); }

void ULOGAR() {
    const int ntab = fitTabCount(), nsub = fitSiteCount();
    for (int k = 1; k <= ntab; ++k) {
        const real g = PARWRK.PGAREA(1, k);
        const int nch = fitChannels(k);
        for (int s = 1; s <= nsub; ++s)
            for (int ch = 1; ch <= nch; ++ch) FITTAB.SUBSC(ch, k, s) = g * FITTAB.SUBSP(ch, k, s);
    }
}

void STORLN() {
    const int ntab = fitTabCount(), nsub = fitSiteCount();
    for (int k = 1; k <= ntab; ++k) {
        const int nch = fitChannels(k);
        for (int s = 1; s <= nsub; ++s) {
            const real f = PARWRK.PFRAC(1, s);
            for (int ch = 1; ch <= nch; ++ch) MODSPC.THEO(ch, k, s, 3) = FITTAB.SUBSC(ch, k, s) * f;
        }
    }
}

void STORE(int LEVEL, int N, FView1<const real> X) {
    if (LEVEL < 1 || LEVEL > kNumClasses) return;
    const int ntab = fitTabCount(), nsub = fitSiteCount();
    if (LEVEL <= 2) {
        for (int k = 1; k <= ntab; ++k) {
            const int nch = fitChannels(k);
            // Slot 0 is the total spectrum, which level 3 fills from TMODEL, so this copy starts
            // at 0 and not at the first site.
            for (int s = 0; s <= nsub; ++s)
                for (int ch = 1; ch <= nch; ++ch)
                    MODSPC.THEO(ch, k, s, LEVEL) = MODSPC.THEO(ch, k, s, LEVEL + 1);
        }
    } else if (LEVEL == 3) {
        for (int k = 1; k <= ntab; ++k) {
            const int nch = fitChannels(k);
            for (int ch = 1; ch <= nch; ++ch) MODSPC.THEO(ch, k, 0, 3) = FITTAB.TMODEL(ch, k);
        }
        STORLN();
    }
    const int L = LEVEL == 5 ? 4 : LEVEL;
    const int n = std::clamp(N, 0, kMaxFree);
    // The whole column is cleared first, so a shorter vector leaves no tail of a longer one.
    for (int i = 1; i <= kMaxFree; ++i) BSTVEC.PBEST(i, LEVEL, L) = 0.0f;
    for (int i = 1; i <= n; ++i) BSTVEC.PBEST(i, LEVEL, L) = X(i);
    if (LEVEL <= 3) {
        // The second index is the class and the third the level: LEVEL = 2 copies classes 3, 4 and
        // 5 from level 3 into level 2, which keeps a level's vectors together as one set.
        for (int c = LEVEL + 1; c <= kNumClasses; ++c)
            for (int i = 1; i <= kMaxFree; ++i)
                BSTVEC.PBEST(i, c, LEVEL) = BSTVEC.PBEST(i, c, LEVEL + 1);
    }
}
