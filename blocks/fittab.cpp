/*
 * Builds the fit table FITTAB from the spectra of SPCLST flagged in INTAB, and the baseline basis
 * BLNBAS beside it. fillFitTable clears the table, copies the flagged entries into consecutive
 * slots, and then has MSKAPP pack the noise of the used channels into PACKSG. MSKAPP reads the
 * number of slots from FITTAB itself, so NTAB must be set before it is called.
 */
#include "blocks/fittab.h"

#include <algorithm>

#include "blocks/shellblk.h"
#include <type_traits>

#include "runtime/block.h"

constinit FittabBlock FITTAB;
constinit BlnbasBlock BLNBAS;

// The shapes the models, the packing and the baseline basis rely on: a slot
// is one column of 1024 channels, 6 slots (6144 packed points), site j's
// subspectrum of slot k one column of (channel, slot, site), 14 sites of 48
// local parameters; column k of the basis read as a 1024 x 6 channel array.
static_assert(std::is_same_v<decltype(FittabBlock::TDATA), Arr2<real, 1024, 6>>);
// 6144 is 6 slots of 1024 channels, so packing fits even when every channel is used.
static_assert(std::is_same_v<decltype(FittabBlock::PACKSG), Arr1<real, 6144>>);
static_assert(std::is_same_v<decltype(FittabBlock::SUBSP), Arr3<real, 1024, 6, 14>>);
static_assert(std::is_same_v<decltype(FittabBlock::SUBSC), Arr3<real, 1024, 6, 14>>);
static_assert(std::is_same_v<decltype(FittabBlock::PLOCSV), Arr2<real, 48, 14>>);
static_assert(std::is_same_v<decltype(FittabBlock::TRHDR), Arr2<real, 10, 6>>);
static_assert(std::is_same_v<decltype(FittabBlock::TCOMM), Arr2<FText<72>, 6, 6>>);
static_assert(std::is_same_v<decltype(FittabBlock::TNAME), Arr1<FText<40>, 6>>);
static_assert(std::is_same_v<decltype(BlnbasBlock::BAS), Arr2<real, 6144, 6>>);

void resetFittab() { resetBlock(FITTAB); }
void resetBlnbas() { resetBlock(BLNBAS); }

// TIHDR, TVEL and TMASK keep their old contents; NTAB = 0 marks all slots as unused.
void CLRTAB() {
    FITTAB.NTAB = 0;
    FITTAB.NPTS = 0;
    for (int s = 1; s <= kMaxTab; ++s) {
        FITTAB.TNAME(s) = "";
        for (int l = 1; l <= kCommLines; ++l) FITTAB.TCOMM(l, s) = "";
        for (int j = 1; j <= kHdrLen; ++j) FITTAB.TRHDR(j, s) = 0.0f;
        for (int c = 1; c <= kMaxChan; ++c) {
            FITTAB.TDATA(c, s) = 0.0f;
            FITTAB.TMODEL(c, s) = 0.0f;
            FITTAB.TMEAS(c, s) = 0.0f;
            FITTAB.TSIG(c, s) = 1.0f;
            FITTAB.T5(c, s) = 1.0f;
        }
    }
}

void fillFitTable() {
    auto& s = SPCLST;
    auto& t = FITTAB;
    CLRTAB();
    for (int i = 1; i <= s.NSPEC && i <= kMaxSpec; ++i) {
        if (!s.INTAB(i)) continue;
        // Entries are taken in list order, so a seventh flagged one is left out.
        if (t.NTAB == kMaxTab) break;
        const int k = ++t.NTAB;
        // Only the copy count is limited to 0..1024; TIHDR(1, k) receives the header value as it
        // stands, and MSKAPP limits it again.
        int n = s.IHDR(1, i);
        if (n < 0) n = 0;
        if (n > kMaxChan) n = kMaxChan;
        t.TNAME(k) = s.SPNAME(i);
        for (int l = 1; l <= kCommLines; ++l) t.TCOMM(l, k) = s.SPCOMM(l, i);
        for (int j = 1; j <= kHdrLen; ++j) {
            t.TRHDR(j, k) = s.RHDR(j, i);
            t.TIHDR(j, k) = s.IHDR(j, i);
        }
        for (int c = 1; c <= n; ++c) {
            t.TDATA(c, k) = s.Y(c, i);
            t.TMEAS(c, k) = s.Y(c, i);
            t.TSIG(c, k) = s.SIG(c, i);
            t.TVEL(c, k) = s.VEL(c, i);
            t.TMASK(c, k) = s.MASK(c, i);
            if (s.MASK(c, i)) ++t.NPTS;
        }
    }
    MAKBAS();
    SWITCH.HAVETAB = t.NTAB > 0;
    Arr1<int4, kMaxTab> nch;
    for (int k = 1; k <= t.NTAB; ++k) nch(k) = t.TIHDR(1, k);
    // NPTS is passed as M, so MSKAPP sets it to 0 and counts the used channels anew while it
    // packs.
    MSKAPP(nch, FView2<const real>(t.TSIG.data(), kMaxChan, kMaxTab),
           FView2<const bool>(t.TMASK.data(), kMaxChan, kMaxTab), t.PACKSG, t.NPTS);
}

// Appends the used channels of each slot to DST without gaps and returns their number in M. Values
// 5, 6, 7 with flags true, false, true give 5, 7 and M = 2; the next slot goes on at position 3.
void MSKAPP(FView1<const int4> NCH, FView2<const real> SRC, FView2<const bool> MASK,
            FView1<real> DST, int4& M) {
    M = 0;
    const int ntab = FITTAB.NTAB < NCH.size() ? FITTAB.NTAB : NCH.size();
    for (int k = 1; k <= ntab && k <= SRC.cols() && k <= MASK.cols(); ++k) {
        int n = NCH(k);
        if (n < 0) n = 0;
        if (n > SRC.ld()) n = SRC.ld();
        if (n > MASK.ld()) n = MASK.ld();
        if (n < 1) continue;
        // Plain pointers over the column: the used channels in their order,
        // up to the room DST has.
        const real* const src = &SRC(1, k);
        const bool* const mask = &MASK(1, k);
        real* const dst = DST.data();
        const int room = DST.size();
        int m = M;
        // Every channel used and room for them all: the column as it is.
        if (room - m >= n) {
            bool all = true;
            for (int i = 0; i < n; ++i) all &= mask[i];
            if (all) {
                std::copy_n(src, n, dst + m);
                M = m + n;
                continue;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (!mask[i]) continue;
            // Tested only when a used channel needs a place, so unused channels after a full DST
            // do no harm. M then equals the size of DST.
            if (m == room) {
                M = m;
                return;
            }
            dst[m++] = src[i];
        }
        M = m;
    }
}

// Column k is 1 on the rows of slot k and 0 elsewhere: slot 2 has rows 1025..2048. Rows count
// every channel, used or not, so they are not positions in the packed vector.
void MAKBAS() {
    auto& b = BLNBAS.BAS;
    for (int k = 1; k <= kMaxTab; ++k) {
        for (int r = 1; r <= kMaxPts; ++r) b(r, k) = 0.0f;
        for (int i = 1; i <= kMaxChan; ++i) b(kMaxChan * (k - 1) + i, k) = 1.0f;
    }
}
