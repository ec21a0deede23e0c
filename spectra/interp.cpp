/*
 * Resamples, condenses, stretches and adds spectra of SPCLST. The two dialogs copy a chosen entry
 * into the static work area A before anything is stored, because with a full list the result goes
 * into slot 128, which may be the source itself. From A the data pass through INTERP or a channel
 * sum into AD2LST, and only then do NSPEC and ICUR move to the slot. CNDNS needs no such copy and
 * rewrites the current entry in place.
 */
#include "spectra/interp.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "shellkit/message.h"
#include "blocks/ad2lst.h"
#include "spectra/edtcal.h"
#include "spectra/mbnorm.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/zwin.h"
#include "shellkit/geti.h"
#include "shellkit/screens.h"
#include "shellkit/shodat.h"
#include "blocks/spclst.h"

namespace {

// A channel count from a header is held to 0..kMaxChan and to the array behind it, so a loop from
// 1 to the result stays inside; a negative count gives 0 and an empty loop. INTERP nests two calls
// to respect two arrays: a count of 1024 with arrays of 512 and 500 gives 500.
int clampChan(int n, int size) {
    if (n < 0) n = 0;
    if (n > kMaxChan) n = kMaxChan;
    if (n > size) n = size;
    return n;
}

// A whole list entry held aside, so that a result can replace its own source.
struct EntryCopy {
    FText<kSpNameLen> name;
    Arr1<FText<kCommLen>, kCommLines> comm;
    Arr1<real, kMaxChan> y, sig, vel;
    Arr1<bool, kMaxChan> mask;
    Arr1<real, kHdrLen> rhdr;
    Arr1<int4, kHdrLen> ihdr;
    // Copies all kMaxChan channels, not just the entry's count, so nothing from an earlier
    // dialogue stays behind. k is not checked here; callers make sure it lies in 1..NSPEC.
    void take(int k) {
        const auto& s = SPCLST;
        name = s.SPNAME(k);
        for (int l = 1; l <= kCommLines; ++l) comm(l) = s.SPCOMM(l, k);
        for (int i = 1; i <= kMaxChan; ++i) {
            y(i) = s.Y(i, k);
            sig(i) = s.SIG(i, k);
            vel(i) = s.VEL(i, k);
            mask(i) = s.MASK(i, k);
        }
        for (int j = 1; j <= kHdrLen; ++j) {
            rhdr(j) = s.RHDR(j, k);
            ihdr(j) = s.IHDR(j, k);
        }
    }
};

// src and src2 stay as read from the list, while the other arrays take the result being built.
// That separation lets STRTCH start each new try from the original data.
struct ArithWork {
    EntryCopy src, src2;
    Arr1<real, kMaxChan> y, sig, vel;
    Arr1<bool, kMaxChan> mask;
    Arr1<real, kHdrLen> rhdr;
    Arr1<int4, kHdrLen> ihdr;
    Arr1<real, kMaxChan> counts;
};
// scratch of one dialogue (static for its size; the last plot frame points
// into it until the dialogue ends)
ArithWork A;

template <class T>
FView1<const T> cv(const FArray<T, Ext<1, kMaxChan>>& a) {
    return FView1<const T>(a.data(), kMaxChan);
}

// full must be worked out before NSPEC changes. With 127 entries the new one brings NSPEC to 128,
// and a test made afterwards would report a replacement that did not happen.
void replacedMessage(int n, bool full) {
    if (full) ERRMSG("~Warning~:  The list is full; entry " + std::to_string(n) + " was replaced.");
}

}  // namespace

void INTERP(int4 nr, FView1<const int4> ihs, FView1<const real> rhs, FView1<const real> ys,
            FView1<const real> es, FView1<const int4> iht, FView1<real> rht, FView1<real> yo,
            FView1<real> eo) {
    // Slots up to 10 are read below, so a shorter header ends the call with the outputs untouched.
    if (nr < kHdrLen || ihs.size() < kHdrLen || rhs.size() < kHdrLen || iht.size() < kHdrLen ||
        rht.size() < kHdrLen)
        return;
    const int ns = clampChan(clampChan(ihs(1), ys.size()), es.size());
    const int nt = clampChan(clampChan(iht(1), yo.size()), eo.size());
    const real cs = rhs(6), ds = rhs(7), ct = rht(6), dt = rht(7);
    // The test is exact equality: a step that differs only in its last bit takes the whole way
    // through interpolation and normalisation.
    if (nt == ns && ct == cs && dt == ds) {
        for (int i = 1; i <= ns; ++i) {
            yo(i) = ys(i);
            eo(i) = es(i);
        }
        return;
    }
    // Written as a negated comparison so that a NaN step also lands here. The case ns < 1 has to
    // leave as well, since the interpolation reads ys(1) and ys(ns).
    if (!(ds > 0.0f && std::isfinite(ds)) || ns < 1) {
        const int m = ns < nt ? ns : nt;
        for (int i = 1; i <= m; ++i) {
            yo(i) = ys(i);
            eo(i) = es(i);
        }
        return;
    }
    for (int i = 1; i <= nt; ++i) {
        // Goes through velocity: with both V=0 channels at 128.5, ds = 0.05 and dt = 0.1, target
        // channel 130 lies at v = 0.15 and so at x = 131.5, halfway between source channels 131
        // and 132.
        const real v = (real(i) - ct) * dt;
        const real x = v / ds + cs;
        if (!(x >= 1.0f)) {  // below the first channel, or not a number
            yo(i) = ys(1);
            eo(i) = es(1);
        } else if (x >= real(ns)) {
            yo(i) = ys(ns);
            eo(i) = es(ns);
        } else {
            // Here 1 <= x < ns, so the cast rounds down and channel j + 1 still exists.
            const int j = static_cast<int>(x);
            const real f = x - real(j);
            yo(i) = f * ys(j + 1) + (1.0f - f) * ys(j);
            const real e1 = f * es(j + 1);
            const real e0 = (1.0f - f) * es(j);
            eo(i) = std::sqrt(e1 * e1 + e0 * e0);
        }
    }
    // F comes from the source values, while MBNORM works on yo and leaves its own baseline and
    // area in rht(3) and rht(4). Those two slots must be read as bn and an before they are
    // rewritten below.
    const real F = std::fabs(ADDVEC(ns, ys));
    MBNORM(nt, yo, kHdrLen, iht, rht);
    for (int i = 1; i <= nt; ++i) yo(i) = yo(i) * F;
    const real r = dt / ds;  // source channels per target channel
    const int4 t = iht(10);
    if (t < 1000 && t != 60) {
        // Counts per target channel are r times the source's counts at the
        // same velocity.  The values were normalised a second time (baseline
        // bn and area an, both in the source's normalised units): carry that
        // into the header so that area x value + baseline gives those counts.
        const real bn = rht(3);
        // Example: r = 2, source area 1000 and baseline 5000, bn = 0.1, an = 0.5, F = 4 give slot
        // 4 = 250 and slot 3 = 10200. An interpolated 0.6 is stored as (0.6 - 0.1) / 0.5 * 4 = 4,
        // and 250 * 4 + 10200 = 11200, twice the source's 5600 counts. With F = 0 the division is
        // left out.
        const real an = rht(4) > 0.0f ? rht(4) : 1.0f;
        rht(4) = F > 0.0f ? r * rhs(4) * an / F : r * rhs(4) * an;
        rht(3) = r * (rhs(3) + rhs(4) * bn);
    } else {
        rht(3) = r * rhs(3);
    }
}

void CNDNS() {
    auto& s = SPCLST;
    if (s.NSPEC == 0) {
        ERRMSG("No data loaded.");
        return;
    }
    const int k = s.ICUR;
    if (k < 1 || k > s.NSPEC) return;
    const int n = clampChan(s.IHDR(1, k), kMaxChan);
    // The sums are made in counts, so slots 3 and 4 must still be the old ones here; MBNORM
    // replaces them further down.
    for (int i = 1; i <= n; ++i) A.counts(i) = s.RHDR(4, k) * s.Y(i, k) + s.RHDR(3, k);
    const int m = n / 2;
    for (int i = 1; i <= m; ++i) s.Y(i, k) = A.counts(2 * i - 1) + A.counts(2 * i);
    for (int i = m + 1; i <= kMaxChan; ++i) s.Y(i, k) = 0.0f;
    s.IHDR(1, k) = m;
    s.RHDR(5, k) = 0.0f;
    // New channel i covers old channels 2i - 1 and 2i, centred at 2i - 0.5, hence the extra 0.25.
    // An old V=0 channel of 128.5 becomes 64.5.
    s.RHDR(6, k) = 0.5f * s.RHDR(6, k) + 0.25f;
    s.RHDR(7, k) = 2.0f * s.RHDR(7, k);
    // The new count, V=0 channel and step must be in the header before these two calls, and CALADJ
    // comes second because it reads the header that MBNORM has just updated.
    MBNORM(m, spY(k), kHdrLen, cview(spIHDR(k)), spRHDR(k));
    CALADJ(kHdrLen, cview(spRHDR(k)), cview(spIHDR(k)), m, spVEL(k), cview(spY(k)), spSIG(k));
    SHOACT(false);
}

// The slot n is fixed before the loop, so each new try writes the same slot again. INTERP reads
// from A.src and writes to A.y and A.sig, and the typed step, zero and name stay as the proposals
// of the next round.
void STRTCH() {
    auto& s = SPCLST;
    ZWinClose(1);
    ENDGR();
    ZScreenClear();
    const bool full = s.NSPEC >= kMaxSpec;
    const int n = full ? kMaxSpec : s.NSPEC + 1;
    const int4 k = CHUSPC("Choose");
    if (k <= 0 || k > s.NSPEC) {
        INTGRA();
        SHOACT(false);
        return;
    }
    A.src.take(k);
    for (int j = 1; j <= kHdrLen; ++j) {
        A.rhdr(j) = A.src.rhdr(j);
        A.ihdr(j) = A.src.ihdr(j);
    }
    // The new slot's own channel flags (a replaced entry 128 keeps its own).
    for (int i = 1; i <= kMaxChan; ++i) A.mask(i) = s.MASK(i, n);
    ZScreenClear();
    const real d = A.src.rhdr(7), c = A.src.rhdr(6);
    real step = d, zero = c;
    FText<kSpNameLen> name = A.src.name;
    for (;;) {
        ZTextWriteAt(1, 2, "Old step [mm/s/ch] = ");
        ZTextWriteReal(d, "(f6.4)");
        ZTextWriteAt(1, 4, "Old V=0 channel = ");
        ZTextWriteReal(c, "(f6.2)");
        ZTextWriteAt(1, 6, " New step [mm/s/ch] ?");
        int4 key = 0;
        GETR(23, 6, step, key, false);
        // Esc with a positive step in the field does not leave; the dialogue goes on to the V=0
        // question.
        if (key == 27 && !(step > 0.0f)) {
            INTGRA();
            SHOACT(false);
            return;
        }
        ZTextWriteAt(1, 8, " New V=0 Channel [ch] ?");
        GETR(25, 8, zero, key, false);
        A.rhdr(7) = step;
        A.rhdr(6) = zero;
        INTERP(kHdrLen, FView1<const int4>(A.src.ihdr.data(), kHdrLen),
               FView1<const real>(A.src.rhdr.data(), kHdrLen), cv(A.src.y), cv(A.src.sig),
               FView1<const int4>(A.ihdr.data(), kHdrLen), FView1<real>(A.rhdr.data(), kHdrLen),
               FView1<real>(A.y), FView1<real>(A.sig));
        ZTextWriteAt(1, 12, " Original spectrum name is " + std::string(A.src.name.view()));
        ZTextWriteAt(1, 14, " New spectrum name ?");
        GETS(22, 14, name, kSpNameLen, key, false);
        // The velocities handed over are still those of the source scale; CALADJ below receives
        // the slot's velocity and noise arrays to fill for the new one.
        AD2LST(n, name.view(), FView1<const FText<kCommLen>>(A.src.comm.data(), kCommLines),
               cv(A.y), cv(A.sig), cv(A.src.vel), cv(A.mask),
               FView1<const real>(A.rhdr.data(), kHdrLen),
               FView1<const int4>(A.src.ihdr.data(), kHdrLen));
        // The noise of the stretched counts (as the header editor gives it):
        // interpolated noise is off by the ratio of the steps.
        CALADJ(kHdrLen, cview(spRHDR(n)), cview(spIHDR(n)), s.IHDR(1, n), spVEL(n), cview(spY(n)),
               spSIG(n));
        s.NSPEC = n;
        bool bad = false;
        int col = 0, row = 0;
        CHKCAL(n, bad, col, row);
        if (!bad) break;
        ZScreenClear();
        ERRMSG("Invalid calibration information! Try again.");
    }
    replacedMessage(n, full);
    s.ICUR = s.NSPEC;
    ZTextWriteAt(1, 16, "Comments may be edited in [ Files, Edit Cal ]");
    ZTextWriteAt(1, 18, "Press a key to continue ...");
    ZKeyRead();
    INTGRA();
    SHOACT(false);
}

// Channels are added by number without resampling, and the sum takes header, comments and
// velocities from the first spectrum. The second gives only its counts and its length, so both
// should be on the same velocity scale.
void ADDEXP() {
    auto& s = SPCLST;
    ZWinClose(1);
    ENDGR();
    ZScreenClear();
    const bool full = s.NSPEC >= kMaxSpec;
    const int n = full ? kMaxSpec : s.NSPEC + 1;
    auto done = [] {
        INTGRA();
        SHOACT(false);
    };
    const int4 k1 = CHUSPC("Choose First Spectrum");
    if (k1 <= 0 || k1 > s.NSPEC) return done();
    if (s.IHDR(10, k1) != 0) {
        ERRMSG("ADDEXP currently only for Mossbauer data.");
        return done();
    }
    A.src.take(k1);
    const int m = clampChan(A.src.ihdr(1), kMaxChan);
    const real b1 = A.src.rhdr(3), a1 = A.src.rhdr(4);
    for (int j = 1; j <= kHdrLen; ++j) A.rhdr(j) = A.src.rhdr(j);
    const int4 k2 = CHUSPC("Choose Second Spectrum");
    if (k2 <= 0 || k2 > s.NSPEC) return done();
    if (s.IHDR(10, k2) != 0) {
        ERRMSG("ADDEXP currently only for Mossbauer data.");
        return done();
    }
    A.src2.take(k2);
    const real b2 = A.src2.rhdr(3), a2 = A.src2.rhdr(4);
    if (A.src2.ihdr(1) != m) ERRMSG("WARNING: The two spectra are of different lengths!");
    // Only the channels both spectra have are added; the sum is that long.
    const int m2 = std::min(m, clampChan(A.src2.ihdr(1), kMaxChan));
    for (int j = 1; j <= kHdrLen; ++j) A.ihdr(j) = A.src.ihdr(j);
    A.ihdr(1) = m2;
    // Each spectrum is turned back into counts with its own area and baseline before adding, as
    // normalised values of different spectra have no common scale.
    for (int i = 1; i <= m2; ++i) A.y(i) = a1 * A.src.y(i) + b1 + a2 * A.src2.y(i) + b2;
    for (int i = m2 + 1; i <= kMaxChan; ++i) A.y(i) = 0.0f;
    MBNORM(m2, FView1<real>(A.y), kHdrLen, FView1<const int4>(A.ihdr.data(), kHdrLen),
           FView1<real>(A.rhdr.data(), kHdrLen));
    // A zero area or a negative baseline has no noise to give.
    const real base = A.rhdr(3) > 0.0f ? A.rhdr(3) : 0.0f;
    // Counting noise of a baseline channel in normalised units: a baseline of 10000 and an area of
    // 500 give 100 / 500 = 0.2.
    const real noise = A.rhdr(4) != 0.0f ? std::sqrt(base) / A.rhdr(4) : 0.0f;
    for (int i = 1; i <= kMaxChan; ++i) A.sig(i) = noise;
    ZTextWriteAt(1, 12, "Spectrum #1 is named " + std::string(A.src.name.view()));
    ZTextWriteAt(1, 14, "Spectrum #2 is named " + std::string(A.src2.name.view()));
    ZTextWriteAt(1, 16, "Name of sum ?");
    FText<kSpNameLen> name;
    int4 key = 0;
    GETS(15, 16, name, kSpNameLen, key, false);
    AD2LST(n, name.view(), FView1<const FText<kCommLen>>(A.src.comm.data(), kCommLines), cv(A.y),
           cv(A.sig), cv(A.src.vel), cv(A.src.mask), FView1<const real>(A.rhdr.data(), kHdrLen),
           FView1<const int4>(A.ihdr.data(), kHdrLen));
    // AD2LST was given the first spectrum's mask, so the flags are reset only after the entry is
    // stored.
    CLRMSK(n);
    s.NSPEC = n;
    s.ICUR = n;
    replacedMessage(n, full);
    ZTextWriteAt(1, 16, "Comments may be changed in [Files | Edit Data Header]");
    ZTextWriteAt(1, 18, "Press any key to continue ...");
    ZKeyRead();
    done();
}
