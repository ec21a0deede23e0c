/*
 * Lets the user adjust a line by hand over the current spectrum and store the difference as a new
 * entry. LSUB asks for starting values, then a key loop changes the numbers in LsubState, and
 * LNORM and drawLine bring the curve up to date once the keys pause. On Esc storeDialog hands the
 * line to lsubStore, which copies the source entry before it asks appendSlot for a place.
 */
#include "spectra/lsub.h"

#include <cmath>
#include <string>

#include "physics/shape.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/zwin.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "shellkit/zoom.h"
#include "blocks/ad2lst.h"
#include "shellkit/intprn.h"
#include "shellkit/screens.h"
#include "blocks/spclst.h"

// Codes that count as no key pressed; in LSUB they drive the delayed redraw instead of changing
// the line.
bool idleCode(int key) { return key <= 0 || (key >= 251 && key <= 260); }

// Raises NSPEC itself when there is room. Entry 128 may still hold the caller's source when the
// list is full, so the source must be read before this call.
int4 appendSlot() {
    if (SPCLST.NSPEC < kMaxSpec) return ++SPCLST.NSPEC;
    ERRMSG("~Warning~:  The list is full; entry 128 was replaced.");
    return kMaxSpec;
}

// L must cover the channel count of entry k. The header and noise are taken over from the source,
// but not its comments or mask: comm becomes the first comment line, the others are blank, and the
// channels up to the count are marked as used. The new entry becomes current.
int4 lsubStore(int4 k, FView1<const real> L, std::string_view name, std::string_view comm) {
    static Arr1<real, kMaxChan> y;  // scratch of one call (static for its size)
    static Arr1<bool, kMaxChan> use;  // scratch of one call (static for its size)
    static Arr1<FText<kCommLen>, kCommLines> cm;  // scratch of one call (static for its size)
    const int n = std::clamp(SPCLST.IHDR(1, k), 0, kMaxChan);
    for (int i = 1; i <= n; ++i) {
        y(i) = SPCLST.Y(i, k) - L(i);
        use(i) = true;
    }
    cm(1) = comm;
    for (int l = 2; l <= kCommLines; ++l) cm(l) = "";
    // The source is read whole before the slot is chosen: slot 128 may be k.
    static Arr1<real, kMaxChan> sig, vel;  // scratch of one call (static for its size)
    static Arr1<real, kHdrLen> rh;  // scratch of one call (static for its size)
    static Arr1<int4, kHdrLen> ih;  // scratch of one call (static for its size)
    for (int i = 1; i <= n; ++i) {
        sig(i) = SPCLST.SIG(i, k);
        vel(i) = SPCLST.VEL(i, k);
    }
    for (int s = 1; s <= kHdrLen; ++s) {
        rh(s) = SPCLST.RHDR(s, k);
        ih(s) = SPCLST.IHDR(s, k);
    }
    const int4 slot = appendSlot();
    AD2LST(slot, name, FView1<const FText<kCommLen>>(cm.data(), kCommLines),
           FView1<const real>(y.data(), kMaxChan), FView1<const real>(sig.data(), kMaxChan),
           FView1<const real>(vel.data(), kMaxChan), FView1<const bool>(use.data(), kMaxChan),
           FView1<const real>(rh.data(), kHdrLen), FView1<const int4>(ih.data(), kHdrLen));
    SPCLST.ICUR = slot;
    return slot;
}

namespace {

// In the key loop p, w and g are in channels and b is in normalised units, whatever the axis
// shows. Only during the opening questions may p and w hold velocities.
struct LsubState {
    int4 k = 0, n = 0;
    real c0 = 0, d = 0, g = 0;
    real p = 0, w = 0, f = 0, b = 0;
    Arr1<real, kMaxChan> L, D;
};

void drawLine(LsubState& s, bool hardcopy) {
    const int k = s.k;
    SHODAT(false, s.n, cview(spVEL(k)), FView1<const real>(s.L.data(), s.n), cview(spSIG(k)),
           cview(spIHDR(k)), cview(spRHDR(k)), cview(spMASK(k)), 1.0f, false, 1,
           SPCLST.SPNAME(k).view(), cview(spCOMM(k)), hardcopy);
    if (SWITCH.DIFFSPEC) {
        for (int i = 1; i <= s.n; ++i) s.D(i) = SPCLST.Y(i, k) - s.L(i);
        SHODAT(false, s.n, cview(spVEL(k)), FView1<const real>(s.D.data(), s.n), cview(spSIG(k)),
               cview(spIHDR(k)), cview(spRHDR(k)), cview(spMASK(k)), 1.0f, false, 2,
               SPCLST.SPNAME(k).view(), cview(spCOMM(k)), hardcopy);
    }
}

// Converts for display only; the state stays in channels. With c0 = 128 and d = 0.05, position 140
// shows as 0.600.
void writeBox(const LsubState& s) {
    const bool vel = SWITCH.XSCALE == 2;
    const int k = s.k;
    ZWinWriteAt(1, 1, "  Position: ");
    if (vel)
        ZWinWriteReal((s.p - s.c0) * s.d, "(F7.3)");
    else
        ZWinWriteReal(s.p, "(F6.2)");
    ZWinWriteAt(1, 2, "  Width   : ");
    if (vel)
        ZWinWriteReal(s.d * s.w, "(F7.3)");
    else
        ZWinWriteReal(s.w, "(F6.2)");
    ZWinWriteAt(1, 3, "  Area    : ");
    ZWinWriteReal(s.f, "(F7.3)");
    ZWinWriteAt(1, 4, "  Baseline: ");
    // Shows the baseline as a percentage of the spectrum's own: header values of 10000 and 500
    // give 20 normalised units, so b = 0.2 shows as 1.000.
    ZWinWriteReal(std::fabs(SPCLST.RHDR(4, k) / SPCLST.RHDR(3, k)) * s.b * 100.0f, "(F7.3)");
}

// A real typed on the message row behind the prompt; false on Esc.
bool askReal(real& v, int colShift = 0) {
    int key = 0;
    // The field starts where the cursor stands, so the prompt must be written directly before the
    // call. colShift adds a column after a prompt that has no trailing blank.
    GETR(ZTextCursorQuery(1) + colShift, ZTextCursorQuery(2), v, key, false);
    MESSAGE(" ");
    return key != 27;
}

void storeDialog(LsubState& s) {
    MESSAGE(" ");
    if (!GETYN("Store Difference? ")) {
        MESSAGE(" ");
        return;
    }
    FText<kSpNameLen> name;
    FText<kCommLen> comm;
    int key = 0;
    MESSAGE("Name: ");
    GETS(7, 1, name, kSpNameLen, key, false);
    MESSAGE(" ");
    // Esc or a blank name stores nothing. At the comment below only Esc cancels, and an empty
    // comment is accepted.
    if (key == 27 || lenTrim(name.view()) == 0) return;
    MESSAGE("Comment: ");
    GETS(10, 1, comm, kCommLen, key, false);
    MESSAGE(" ");
    if (key == 27) return;
    lsubStore(s.k, FView1<const real>(s.L.data(), s.n), name.view(), comm.view());
    SHOLST();
}

}  // namespace

void LSUB() {
    static LsubState s;  // scratch of one call (static for its size)
    // The state is static, so it is reset to keep the last call's line out of this one.
    s = LsubState{};
    s.k = SPCLST.ICUR;
    if (s.k < 1 || s.k > SPCLST.NSPEC) return;
    const int k = s.k;
    s.n = SPCLST.IHDR(1, k);
    s.c0 = SPCLST.RHDR(6, k);
    s.d = SPCLST.RHDR(7, k);
    // This check comes before n is used as the length of the views on L and D, which hold kMaxChan
    // channels.
    if (s.n < 1 || s.n > kMaxChan) {
        ERRMSG("~ERROR~: the channel count of this spectrum is out of range.");
        return;
    }
    if (s.d == 0.0f || !std::isfinite(s.d) || !std::isfinite(s.c0)) {
        ERRMSG("~ERROR~: velocity step is zero or undefined in the header");
        return;
    }
    const bool vel = SWITCH.XSCALE == 2;
    const real widdef = PHYCON.WIDDEF > 0.0f ? PHYCON.WIDDEF : 0.19f;
    s.g = widdef / s.d;
    // The spectrum's baseline in normalised units; 0 when the header has no
    // usable area (the baseline questions then change nothing).
    real blNorm = std::fabs(SPCLST.RHDR(3, k) / SPCLST.RHDR(4, k));
    if (!std::isfinite(blNorm)) blNorm = 0.0f;
    // One key press moves the displayed baseline by 0.01 percent.
    const real bstep = blNorm * 0.0001f;
    s.b = 0.0f;
    s.w = 1.0f;
    s.p = vel ? 0.0f : real(s.n / 2);
    const char* unit = vel ? " [mm/s] ? " : " [chan] ? ";

    MESSAGE("Initial Position ");
    ZTextWrite(unit);
    if (!askReal(s.p)) return SHOACT(false);
    // The typed velocity becomes a channel before CALWA, which takes the position in channels: 0.6
    // at d = 0.05 and c0 = 128 gives 140. The width goes to mm/s just for its question and is
    // turned back after the baseline question.
    if (vel) s.p = s.p / s.d + s.c0;
    real area = 0.0f;
    CALWA(s.p, s.n, cview(spY(k)), s.g, s.w, area);
    if (vel) s.w = s.d * s.w;
    MESSAGE("Initial Width ");
    ZTextWrite(unit);
    if (!askReal(s.w)) return SHOACT(false);
    MESSAGE("Initial Baseline [pct] ? ");
    if (!askReal(s.b)) return SHOACT(false);
    s.b = blNorm * s.b * 0.01f;
    if (vel) s.w = s.w / s.d;

    FView1<real> L(s.L.data(), s.n);
    LNORM(s.n, L, s.p, s.w, s.g, s.b, 1.0f);
    // Data over the unit-area line at the nearest channel; no data there
    // (a position outside the spectrum) or no line gives 0.
    const long j = std::isfinite(s.p) ? std::lround(s.p) : 0;
    s.f = 0.0f;
    if (j >= 1 && j <= s.n && s.L(int(j)) != 0.0f) {
        // Rounds the proposal to four decimals: data 0.1 over a line of 0.3 gives 0.3333.
        const real ratio = SPCLST.Y(int(j), k) * 10000.0f / s.L(int(j));
        if (std::isfinite(ratio)) s.f = real(std::lround(ratio)) / 10000.0f;
    }
    MESSAGE("Initial Area Fraction?");
    if (!askReal(s.f, 1)) return SHOACT(false);
    // Scales the unit-area line about its baseline instead of calling LNORM again: 0.5 over a
    // baseline of 0.2 with f = 2 becomes 0.8.
    for (int i = 1; i <= s.n; ++i) s.L(i) = (s.L(i) - s.b) * s.f + s.b;

    bool boxOpen = false;
    // A resize or Alt+R while the line is adjusted draws the spectrum, the
    // list and the line as it is again.
    const ScreenPicture picture([] {
        SHOACT(false);
        SHOLST();
        drawLine(s, false);
    });
    for (;;) {
        // (re)start: help text, curves, box
        MESSAGE(
            "~Lft~/~Rt~=Position, ~Ctrl~-~Lft~/~Rt~=Width, ~Up~/~Dn~=Area, "
            "~Ctrl~-~Up~/~Dn~=Baseline, ~ESC~=Exit.");
        drawLine(s, false);
        ZWinOptions("C");
        BRIGHT();
        ZWinOpen(9, 20, 20, 4);
        boxOpen = true;
        bool pending = false;
        int counter = 1;
        int action = 0;  // 1 store, 2 restart after hard copy, 3 restart after zoom
        while (action == 0) {
            writeBox(s);
            int key = 0;
            ZKeyPoll(key);
            if (idleCode(key)) {
                ++counter;
                // The counter starts at 1 and returns to 1 with each adjusting key, so the curve
                // is recalculated after 15 idle polls in a row. Until then only the numbers in the
                // box follow the keys, which keeps a held key quick.
                if (counter % 16 == 0) {
                    if (pending) {
                        LNORM(s.n, L, s.p, s.w, s.g, s.b, s.f);
                        drawLine(s, false);
                        pending = false;
                    }
                    counter = 1;
                }
                ZOsDelay(1);
                continue;
            }
            switch (key) {
                case 130:
                    s.p += 0.1f;
                    // The position wraps round the spectrum: with 256 channels, 256.05 becomes
                    // 0.05, and going left 0.95 becomes 256.95.
                    if (s.p > real(s.n)) s.p -= real(s.n);
                    break;
                case 131:
                    s.p -= 0.1f;
                    if (s.p < 1.0f) s.p += real(s.n);
                    break;
                case 138:
                    s.w += 0.1f;
                    break;
                case 139:
                    s.w -= 0.1f;
                    break;
                case 128:
                    s.f += 0.005f;
                    break;
                case 129:
                    s.f -= 0.005f;
                    break;
                case 136:
                    s.b += bstep;
                    break;
                case 137:
                    s.b -= bstep;
                    break;
                case 27:
                    action = 1;
                    // Goes back to the while test, which ends the loop because action is set, and
                    // skips the lines that mark the line as changed.
                    continue;
                case 16:
                    action = 2;
                    continue;
                case 178:
                    action = 3;
                    continue;
                default:
                    continue;
            }
            pending = true;
            counter = 1;
        }
        // Leaves with the box still open, so it stays on screen during the store questions and is
        // closed after them.
        if (action == 1) break;
        ZWinClose(1);
        boxOpen = false;
        if (action == 2) {
            hardCopyOf([&] {
                ZScreenClear();
                SHOACT(true);
                drawLine(s, true);
            });
            CLRALL();
            SHOACT(false);
        } else {
            if (SWITCH.NOTZOOMED)
                ZOOM();
            else
                SWITCH.NOTZOOMED = true;
            SHOACT(false);
        }
    }
    storeDialog(s);
    if (boxOpen) ZWinClose(1);
    SHOACT(false);
}
