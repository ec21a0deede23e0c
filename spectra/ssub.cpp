/*
 * Lets the user scale one spectrum by keyboard against another and keep the difference as a new
 * list entry. SSUB checks both entries, resamples #2 into an SsubState and polls keys; the drawing
 * helpers read that state together with SPCLST. When the loop ends, finish asks the questions and
 * hands the arrays to ssubStore, which builds the entry. The resampled y2 and e2 stay unscaled
 * throughout: just the ratio a/A changes, so repeated adjustments add no rounding error.
 */
#include "spectra/ssub.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "screenlib/text/zkey.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/ztext.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "shellkit/zoom.h"
#include "blocks/ad2lst.h"
#include "shellkit/intprn.h"
#include "shellkit/screens.h"
#include "spectra/interp.h"
#include "spectra/lsub.h"
#include "blocks/spclst.h"

int4 ssubStore(int4 K1, int4 K2, FView1<const real> y2, FView1<const real> e2, real a, real A,
               std::string_view name, std::string_view comm) {
    static Arr1<real, kMaxChan> y, sig, vel;  // scratch of one call (static for its size)
    static Arr1<bool, kMaxChan> use;  // scratch of one call (static for its size)
    static Arr1<real, kHdrLen> rh;  // scratch of one call (static for its size)
    static Arr1<int4, kHdrLen> ih;  // scratch of one call (static for its size)
    static Arr1<FText<kCommLen>, kCommLines> cm;  // scratch of one call (static for its size)
    // The count of K1 is cut to what the scratch arrays and both views can hold, so the loop stays
    // inside them. A header count of 300 with a y2 of 256 values gives at most 256; a negative
    // count gives 0.
    const int n = std::clamp(SPCLST.IHDR(1, K1), 0, std::min({kMaxChan, y2.size(), e2.size()}));
    // A must not be zero; SSUB ends before it gets here with such an area. With A = 2 and a = 0.5,
    // a quarter of each resampled channel is subtracted.
    const real scale = a / A;
    for (int i = 1; i <= n; ++i) {
        y(i) = SPCLST.Y(i, K1) - scale * y2(i);
        // Independent errors add in quadrature: 3 from K1 and a scaled 4 from #2 give 5, so the
        // noise never drops below that of K1.
        const real s1 = SPCLST.SIG(i, K1), s2 = scale * e2(i);
        sig(i) = std::sqrt(s1 * s1 + s2 * s2);
        vel(i) = SPCLST.VEL(i, K1);
        use(i) = true;
    }
    for (int s = 1; s <= kHdrLen; ++s) {
        rh(s) = SPCLST.RHDR(s, K1);
        ih(s) = SPCLST.IHDR(s, K1);
    }
    // This and rh(8) must follow the copy loop, which would otherwise put the values of K1 back.
    ih(10) = (SPCLST.IHDR(10, K1) == 0 || SPCLST.IHDR(10, K2) == 0) ? 0 : 1;
    rh(8) = n >= 1 ? sig(1) : 0.0f;
    cm(1) = comm;
    for (int l = 2; l <= kCommLines; ++l) cm(l) = "";
    // Everything of K1 and K2 is read: the slot may be one of them.
    const int4 slot = appendSlot();
    AD2LST(slot, name, FView1<const FText<kCommLen>>(cm.data(), kCommLines),
           FView1<const real>(y.data(), kMaxChan), FView1<const real>(sig.data(), kMaxChan),
           FView1<const real>(vel.data(), kMaxChan), FView1<const bool>(use.data(), kMaxChan),
           FView1<const real>(rh.data(), kHdrLen), FView1<const int4>(ih.data(), kHdrLen));
    SPCLST.ICUR = slot;
    return slot;
}

namespace {

// Working state of one SSUB call. A is the fixed reference area of the resampled #2, a the area in
// use, c the scaled curve and d the difference. c is valid just for the a it was computed with, so
// a change of a needs curveC before the next drawCurves or print.
struct SsubState {
    int4 K1 = 0, K2 = 0, n = 0;
    real A = 0, a = 0;
    Arr1<real, kMaxChan> y2, e2, c, d;
    Arr1<real, kHdrLen> rh1;  // copy of spectrum #1's real header for INTERP
};

// At the start a equals A, so c is y2 itself; halving a halves every channel of c.
void curveC(SsubState& s) {
    for (int i = 1; i <= s.n; ++i) s.c(i) = s.a * s.y2(i) / s.A;
}

// Goes before drawCurves, whose curves are laid over this picture.
void drawData(const SsubState& s, bool hardcopy) {
    const int k = s.K1;
    SHODAT(true, s.n, cview(spVEL(k)), cview(spY(k)), cview(spSIG(k)), cview(spIHDR(k)),
           cview(spRHDR(k)), cview(spMASK(k)), 1.0f, false, 0, SPCLST.SPNAME(k).view(),
           cview(spCOMM(k)), hardcopy);
}

void drawCurves(SsubState& s, bool hardcopy) {
    const int k = s.K1;
    SHODAT(false, s.n, cview(spVEL(k)), FView1<const real>(s.c.data(), s.n),
           FView1<const real>(s.e2.data(), s.n), cview(spIHDR(k)), cview(spRHDR(k)),
           cview(spMASK(k)), 1.0f, false, 1, SPCLST.SPNAME(k).view(), cview(spCOMM(k)), hardcopy);
    if (SWITCH.DIFFSPEC) {
        // The difference is taken from c at each drawing, so it follows the scale without being
        // kept up to date elsewhere.
        for (int i = 1; i <= s.n; ++i) s.d(i) = SPCLST.Y(i, k) - s.c(i);
        SHODAT(false, s.n, cview(spVEL(k)), FView1<const real>(s.d.data(), s.n),
               FView1<const real>(s.e2.data(), s.n), cview(spIHDR(k)), cview(spRHDR(k)),
               cview(spMASK(k)), 1.0f, false, 2, SPCLST.SPNAME(k).view(), cview(spCOMM(k)),
               hardcopy);
    }
}

void title(const SsubState& s) {
    FText<kSpNameLen> nm = SPCLST.SPNAME(s.K2).view();
    MESSAGE("Subtracting " + std::string(nm.view()) + " with area ");
    // The cursor is saved right behind "with area "; the key loop restores it on each pass, so
    // area and step overwrite the same columns.
    ZTextCursorSave();
    ZTextWriteReal(s.a, "(F7.4)");
}

void finish(SsubState& s) {
    MESSAGE(" ");
    if (!GETYN("Store Difference?")) {
        MESSAGE(" ");
        SPCLST.ICUR = s.K1;
        SHOACT(false);
        return;
    }
    FText<kSpNameLen> name;
    FText<kCommLen> comm;
    int key = 0;
    MESSAGE("Name: ");
    GETS(7, 1, name, kSpNameLen, key, false);
    MESSAGE(" ");
    // Esc or a blank name ends without storing. The comment below may be blank; there just Esc
    // cancels.
    if (key == 27 || lenTrim(name.view()) == 0) return SHOACT(false);
    MESSAGE("Comment: ");
    GETS(10, 1, comm, kCommLen, key, false);
    MESSAGE(" ");
    if (key == 27) return SHOACT(false);
    // The area handed over is s.a, the one the curves were drawn with. The key loop ends with no
    // change pending, so it agrees with the area on display.
    ssubStore(s.K1, s.K2, FView1<const real>(s.y2.data(), s.n),
              FView1<const real>(s.e2.data(), s.n), s.a, s.A, name.view(), comm.view());
    SHOLST();
    SHOACT(false);
}

}  // namespace

void SSUB(int4 K1, int4 K2) {
    static SsubState s;  // scratch of one call (static for its size)
    s = SsubState{};
    if (K1 < 1 || K1 > SPCLST.NSPEC || K2 < 1 || K2 > SPCLST.NSPEC) return;
    s.K1 = K1;
    s.K2 = K2;
    s.n = SPCLST.IHDR(1, K1);
    // The count is the loop limit for arrays of kMaxChan channels, so it is checked before
    // anything is computed or drawn.
    if (s.n < 1 || s.n > kMaxChan) {
        ERRMSG("~ERROR~: the channel count of this spectrum is out of range.");
        return;
    }
    // INTERP takes this header through a writable view, so it gets a copy and the list entry of
    // spectrum #1 stays out of its reach.
    for (int j = 1; j <= kHdrLen; ++j) s.rh1(j) = SPCLST.RHDR(j, K1);
    INTERP(kHdrLen, cview(spIHDR(K2)), cview(spRHDR(K2)), cview(spY(K2)), cview(spSIG(K2)),
           cview(spIHDR(K1)), FView1<real>(s.rh1.data(), kHdrLen),
           FView1<real>(s.y2.data(), kMaxChan), FView1<real>(s.e2.data(), kMaxChan));
    s.A = std::fabs(ADDVEC(s.n, FView1<const real>(s.y2.data(), s.n)));
    // Written as !(A > 0) so that a NaN area is caught too; the second test catches infinity. Both
    // would spoil the division by A in curveC.
    if (!(s.A > 0.0f) || !std::isfinite(s.A)) {
        ERRMSG("Spectrum #2 has zero area.  Exit SSub.");
        return;
    }
    s.a = s.A;
    // p and st count hundredths of the area. With A = 1.25, p starts at 125; Up makes it 126,
    // shown as 1.26, and Ctrl+Up from the start makes it 135.
    real p = 100.0f * s.A, st = 1.0f;
    // True while p has moved on but s.a and the curves have not. Finishing and printing wait until
    // it is false.
    bool pending = false;
    int counter = 0;
    bool restart = true;
    bool full = true;
    // A resize or Alt+R draws the data and the curves shown over them again.
    const ScreenPicture picture([&] {
        drawData(s, false);
        drawCurves(s, false);
    });
    for (;;) {
        if (restart) {
            title(s);
            curveC(s);
            restart = false;
            full = true;
        }
        if (full) {
            drawData(s, false);
            drawCurves(s, false);
            full = false;
        }
        ZTextCursorRestore();
        ZTextWriteReal(p / 100.0f, "(F7.4)");
        ZTextWriteReal(st / 100.0f, "(F7.4)");
        int key = 0;
        ZKeyPoll(key);
        if (idleCode(key)) {
            ++counter;
            // Curves are recomputed after 85 idle polls since the last change, so a burst of arrow
            // keys costs one redraw instead of one per key.
            if (counter >= 85) {
                counter = 0;
                if (pending) {
                    s.a = p / 100.0f;
                    pending = false;
                    curveC(s);
                    drawCurves(s, false);
                }
            }
            ZOsDelay(1);
            continue;
        }
        bool change = true;
        switch (key) {
            case 128:
                p += st;
                break;
            case 129:
                p -= st;
                break;
            case 136:
                p += 10.0f * st;
                break;
            case 137:
                p -= 10.0f * st;
                break;
            case 130:
                st *= 2.0f;
                break;
            case 131:
                st *= 0.5f;
                break;
            case 140:
                p = 100.0f * s.A;
                st = 1.0f;
                break;
            default:
                change = false;
        }
        // The idle count starts again with each change, which puts the redraw off while keys keep
        // coming.
        if (change) {
            pending = true;
            counter = 0;
            continue;
        }
        // Enter or Esc with a change pending is ignored; it has to be pressed again once the
        // curves have caught up.
        if ((key == 13 || key == 27) && !pending) break;
        if (key == 16 && !pending) {
            ZScreenClear();
            hardCopyOf([&] {
                drawData(s, true);
                drawCurves(s, true);
            });
            CLRALL();
            drawData(s, false);
            // restart rather than full: the title must be written again and the cursor position
            // saved anew, besides the redraw.
            restart = true;
            continue;
        }
        if (key == 594) {
            CLRALL();
            drawData(s, false);
            continue;
        }
        if (key == 178) {
            // F8 works as a toggle: it zooms from the full view and otherwise returns to it.
            // Either way the axes change, so data and curves are both redrawn.
            if (SWITCH.NOTZOOMED)
                ZOOM();
            else
                SWITCH.NOTZOOMED = true;
            full = true;
        }
    }
    finish(s);
}
