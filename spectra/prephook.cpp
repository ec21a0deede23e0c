/*
 * Routes the questions, drawing and calculations of spectrum preparation through one table of
 * replaceable hooks, PREPHOOK. A hook that is set takes the whole call. Without one, the number
 * and text questions answer with Esc, key reading and the main calculations go to the real
 * routines, and the display calls do nothing. Callers can therefore run the same sequence with a
 * screen, without one, or with scripted answers.
 */
#include "spectra/prephook.h"

#include <cstdio>
#include <string>

#include "screenlib/text/zkey.h"
#include "shellkit/message.h"
#include "spectra/falt.h"
#include "blocks/fittab.h"
#include "spectra/fixbl.h"
#include "spectra/fixspc.h"
#include "spectra/nlapp.h"
#include "spectra/selcal.h"

PrepHooks PREPHOOK;

// The fallback key 27 is Esc, so an unanswered question reads as cancelled and value keeps what
// the caller put in it.
void prGeti(int4 col, int4 row, int4& value, int4& key, bool arrows) {
    if (PREPHOOK.geti)
        PREPHOOK.geti(col, row, value, key, arrows);
    else
        key = 27;
}
void prGetr(int4 col, int4 row, real& value, int4& key, bool arrows) {
    if (PREPHOOK.getr)
        PREPHOOK.getr(col, row, value, key, arrows);
    else
        key = 27;
}
void prGets(int4 col, int4 row, FTextRef text, int4 width, int4& key, bool arrows) {
    if (PREPHOOK.gets)
        PREPHOOK.gets(col, row, text, width, key, arrows);
    else
        key = 27;
}
int4 prKeyRead() {
    int key = 27;
    if (PREPHOOK.keyRead) {
        // Preset to Esc, which is what the caller gets if the hook stores no key.
        int4 k = 27;
        PREPHOOK.keyRead(k);
        return k;
    }
    ZKeyRead(key);
    return key;
}
// Without its own hook this reads through prKeyRead, so a keyRead hook supplies the answers. Keys
// other than Y and N, Esc among them, are passed over, and echo is used by the keyYesNo hook
// alone.
bool prKeyYesNo(int4 echo) {
    if (PREPHOOK.keyYesNo) return PREPHOOK.keyYesNo(echo);
    for (;;) {
        const int4 k = prKeyRead();
        if (k == 'Y' || k == 'y') return true;
        if (k == 'N' || k == 'n') return false;
    }
}
void prBell(std::string_view sw) {
    if (PREPHOOK.bell) PREPHOOK.bell(sw);
}
void prDelay(int4 hundredths) {
    if (PREPHOOK.delay) PREPHOOK.delay(hundredths);
}
void prShodat(const PlotCall& call) {
    if (PREPHOOK.shodat) PREPHOOK.shodat(call);
}
void prPrintPlot() {
    if (PREPHOOK.printPlot) PREPHOOK.printPlot();
}
int4 prFoldop() {
    if (PREPHOOK.foldop) return PREPHOOK.foldop();
    // Stays 0 if FOLDOP stores no choice.
    int4 choice = 0;
    FOLDOP(choice);
    return choice;
}
void prSelcal(real& fp, real& zero, real& step, FView1<real> pos, int4& status) {
    if (PREPHOOK.selcal)
        PREPHOOK.selcal(fp, zero, step, pos, status);
    else
        SELCAL(fp, zero, step, pos, status);
}
void prFixspc(std::string_view name, int4 parts, int4 n, FView1<real> raw, real& fp, real& zero,
              real& step, int4& status) {
    // The hook is not given the entry name; only FIXSPC receives it.
    if (PREPHOOK.fixspc)
        PREPHOOK.fixspc(parts, n, raw, fp, zero, step, status);
    else
        FIXSPC(name, parts, n, raw, fp, zero, step, status);
}
void prNlapp(int4 parts, int4 n, FView1<real> raw, int4 nlines, FView1<const real> pos, real& fp,
             real& zero, real& step) {
    if (PREPHOOK.nlapp)
        PREPHOOK.nlapp(parts, n, raw, nlines, pos, fp, zero, step);
    else
        NLAPP(parts, n, raw, nlines, pos, fp, zero, step, false);
}
void prMark(FView1<real> y, FView1<real> sig, FView1<real> x, FView1<real> rhdr, FView1<int4> ihdr,
            FView1<bool> mask, std::string_view name, std::string_view comment) {
    if (PREPHOOK.mark)
        PREPHOOK.mark(y, sig, x, rhdr, ihdr, mask, name, comment);
    else
        MARK(y, sig, x, rhdr, ihdr, mask, name, comment);
}
// With no hook k is unchanged, so the caller goes on with the entry it had.
void prEdtcal(int4& k, bool paging) {
    if (PREPHOOK.edtcal) PREPHOOK.edtcal(k, paging);
}
void prMaktab(int4 n) {
    if (PREPHOOK.maktab) PREPHOOK.maktab(n);
}
void prSholst() {
    if (PREPHOOK.sholst) PREPHOOK.sholst();
}
void prShoact() {
    if (PREPHOOK.shoact) PREPHOOK.shoact();
}
void prEndgr() {
    if (PREPHOOK.endgr) PREPHOOK.endgr();
}
void prIntgra() {
    if (PREPHOOK.intgra) PREPHOOK.intgra();
}
void prScreenClear() {
    if (PREPHOOK.screenClear) PREPHOOK.screenClear();
}
void prWinClose() {
    if (PREPHOOK.winClose) PREPHOOK.winClose();
}
int4 prChuspc(std::string_view title) {
    // Without a hook the answer is the current entry number negated: ICUR = 4 gives -4.
    return PREPHOOK.chuspc ? PREPHOOK.chuspc(title) : -SPCLST.ICUR;
}
void prTextAt(int4 col, int4 row, std::string_view text) {
    if (PREPHOOK.textAt) PREPHOOK.textAt(col, row, text);
}
void prTextReal(real value, std::string_view format) {
    if (PREPHOOK.textReal) PREPHOOK.textReal(value, format);
}
void prArrow(real x, real y, real d) {
    if (PREPHOOK.arrow) PREPHOOK.arrow(x, y, d);
}
// Falls back to prKeyRead rather than directly to the keyboard, so a keyRead hook also serves
// marking; the arrow coordinates are then unused.
int4 prMrkkey(real x, real y, real d) {
    return PREPHOOK.mrkkey ? PREPHOOK.mrkkey(x, y, d) : prKeyRead();
}
// False means no position was obtained, and without a hook x and y are left as they were.
bool prLocate(real& x, real& y) { return PREPHOOK.locate ? PREPHOOK.locate(x, y) : false; }
void prPickAt(real x, real y, bool first) {
    if (PREPHOOK.pickAt) PREPHOOK.pickAt(x, y, first);
}
void prMarkMode(bool clear) {
    if (PREPHOOK.markMode) PREPHOOK.markMode(clear);
}
