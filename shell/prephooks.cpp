/*
 * Connects the spectrum preparation code to the shell by filling the function table PREPHOOK.
 * Input, plotting, printing, list and cursor requests made through the table arrive at the shell
 * and screen routines named here. installPrepHooks must run before an entry is called. The plot
 * and print entries share gLastPlot, which lets a plot be repeated on paper.
 */
#include "shell/prephooks.h"

#include "screenlib/graphics/zgrlocate.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/zwin.h"
#include "shell/commands.h"
#include "shellkit/intprn.h"
#include "shellkit/convrt.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "shellkit/zoom.h"
#include "shell/zorva4.h"
#include "spectra/edtcal.h"
#include "spectra/maktab.h"
#include "spectra/prephook.h"
#include "blocks/spclst.h"

namespace {

PlotCall gLastPlot;  // the last curve drawn for a preparation question

// Used for screen and printer alike, so both show the same data; the views take their lengths from
// c.n, with 10 header values and 6 comment lines.
void drawPlot(const PlotCall& c, bool hardcopy) {
    SHODAT(c.newFrame, c.n, FView1<const real>(c.x, c.n), FView1<const real>(c.y, c.n),
           FView1<const real>(c.sig, c.n), FView1<const int4>(c.ihdr, 10),
           FView1<const real>(c.rhdr, 10), FView1<const bool>(c.mask, c.n), c.yfactor, c.flag != 0,
           c.kind, c.name, FView1<const FText<72>>(c.comments, 6), hardcopy);
}

}  // namespace

void installPrepHooks() {
    auto& h = PREPHOOK;
    h.geti = [](int4 c, int4 r, int4& v, int4& k, bool a) { GETI(c, r, v, k, a); };
    h.getr = [](int4 c, int4 r, real& v, int4& k, bool a) { GETR(c, r, v, k, a); };
    h.gets = [](int4 c, int4 r, FTextRef t, int4 w, int4& k, bool a) { GETS(c, r, t, w, k, a); };
    h.bell = [](std::string_view s) { ZTextBell(s); };
    h.delay = [](int4 n) { ZOsDelay(n); };
    h.shodat = [](const PlotCall& c) {
        // Only a call that starts a new frame is remembered; curves added to a frame are drawn but
        // are not repeated by printPlot.
        if (c.newFrame) gLastPlot = c;
        drawPlot(c, c.hardcopy);
    };
    h.printPlot = [] {
        // Until a first frame has been drawn there is nothing to print, and the printer is not
        // opened.
        if (gLastPlot.n < 1) return;
        INTPRN();
        drawPlot(gLastPlot, true);
        CLSPRN();
        CLRALL();
    };
    h.edtcal = [](int4& k, bool paging) { EDTCAL(k, paging); };
    h.maktab = [](int4 n) { MAKTAB(n); };
    h.sholst = [] { SHOLST(); };
    h.shoact = [] { SHOACT(false); };
    h.endgr = [] { ENDGR(); };
    h.intgra = [] { INTGRA(); };
    h.screenClear = [] { ZScreenClear(); };
    h.winClose = [] { ZWinClose(1); };
    h.chuspc = [](std::string_view t) { return int4(CHUSPC(t)); };
    h.textAt = [](int4 c, int4 r, std::string_view t) { ZTextWriteAt(c, r, t); };
    h.textReal = [](real v, std::string_view f) { ZTextWriteReal(v, f); };
    h.arrow = [](real x, real y, real d) { ARROW(x, y, d); };
    h.mrkkey = [](real x, real y, real d) { return int4(MRKKEY(x, y, d)); };
    h.locate = [](real& x, real& y) {
        ZGrLocate(x, y);
        // Returns false when the library's query 55 gives 23 after the call; it is asked at once,
        // before another library call can come between.
        return ZLibQuery(55) != 23;
    };
    h.pickAt = [](real x, real y, bool first) {
        // The first point saves the cursor position and later ones return to it, so each new
        // coordinate pair overwrites the one before. A call with first set must therefore come
        // first.
        if (first)
            ZTextCursorSave();
        else
            ZTextCursorRestore();
        NORMAL();
        ZTextWrite("(");
        EMPHSZ();
        ZTextWrite(convrtText(x, true).view());
        NORMAL();
        ZTextWrite(", ");
        EMPHSZ();
        ZTextWrite(convrtText(y, true).view());
        NORMAL();
        ZTextWrite(")");
    };
    // Shows ADD/CLEAR in the top row with the active word inverted and the first letter of the
    // other emphasised. The cursor is saved and restored around it.
    h.markMode = [](bool clear) {
        ZTextCursorSave();
        // The empty text just places the cursor; on 80 columns the nine characters then fill
        // columns 70 to 78.
        ZTextWriteAt(TXTSCR.COLUMNS - 10, 1, "");
        if (clear) {
            EMPHSZ();
            ZTextWrite("A");
            NORMAL();
            ZTextWrite("DD/");
            INVERT();
            ZTextWrite("CLEAR");
        } else {
            INVERT();
            ZTextWrite("ADD");
            NORMAL();
            ZTextWrite("/");
            EMPHSZ();
            ZTextWrite("C");
            NORMAL();
            ZTextWrite("LEAR");
        }
        NORMAL();
        ZTextCursorRestore();
    };
}
