#include "shellkit/screens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/zwin.h"
#include "shellkit/message.h"
#include "shellkit/shgraph.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"

namespace {
std::vector<std::function<void()>>& pictures() {
    static std::vector<std::function<void()>> v;
    return v;
}
bool gMainPicture = false;
}  // namespace

ScreenPicture::ScreenPicture(std::function<void()> draw) { pictures().push_back(std::move(draw)); }
ScreenPicture::~ScreenPicture() {
    if (!pictures().empty()) pictures().pop_back();
}

void mainPictureShown(bool shown) { gMainPicture = shown; }

void redrawWhereWaiting(int) {
    const auto shown = std::make_unique<ZScreenBuf>(gZScr);
    ZScreenBuf& was = *shown;
    // A waiter may hold an exclusive-or drawing mode (a marker it erases
    // after the key): the picture is drawn in the normal mode.
    static const char* const kModes[] = {"N", "O", "A", "E"};
    const bool graphics = SWITCH.GRAPHICS && SWITCH.GROPEN;
    const int mode = graphics ? std::clamp(int(IGRSTAT.IDRMOD), 0, 3) : 0;
    if (mode != 0) ZGrDrawMode("N");
    const int rows = TXTSCR.ROWS, columns = TXTSCR.COLUMNS;
    // The screens are drawn in the normal colours whatever the waiter holds
    // (a question's emphasis): a screen cleared in other colours differs
    // from the text shown in every blank cell, which would all come back
    // over the picture.  The key reader gives the waiter its colours back.
    const int style = TXTSCR.ISTYLE;
    NORMAL();
    recountScreen();
    bool kept = false;
    if (!pictures().empty()) {
        const std::function<void()> draw = pictures().back();
        if (draw) {
            CLRALL();
            draw();
        } else {
            kept = true;
        }
    } else if (gMainPicture) {
        CLRALL();
        SHOACT(false);
        SHOLST();
    } else {
        kept = true;
    }
    // Cells beyond the grid that was shown (a grid grown by the resize)
    // showed nothing: they keep what the redraw put there.
    for (int r = 1; r <= std::min(TXTSCR.ROWS, kZMaxRows); ++r)
        for (int c = 1; c <= std::min(TXTSCR.COLUMNS, kZMaxCols); ++c) {
            if (r <= rows && c <= columns) continue;
            was.ch(c, r) = gZScr.ch(c, r);
            was.attr(c, r) = gZScr.attr(c, r);
            was.colour(c, r) = gZScr.colour(c, r);
        }
    ZWinRedrawOver(*shown, kept                                                     ? kZPictureKept
                           : rows == TXTSCR.ROWS && columns == TXTSCR.COLUMNS ? kZPictureSameGrid
                                                                              : kZPictureNewGrid);
    if (mode != 0) ZGrDrawMode(kModes[mode]);
    TXTSCR.ISTYLE = style;
}

void setListGeometry() {
    TXTSCR.LSTBOT = TXTSCR.ROWS - 1;
    TXTSCR.LSTPAG = TXTSCR.LSTBOT - TXTSCR.LSTTOP - 1;
    TXTSCR.LSTCOL =
        static_cast<int4>(std::lround(static_cast<real>(TXTSCR.COLUMNS) * PLTLAY.BOX_URX)) + 2;
}

void recountScreen() {
    ZScreenSizeUpdate();
    if (SWITCH.GRAPHICS && SWITCH.GROPEN) {
        ZGrDisplaySetup(false);
        TXTSCR.XPIXELS = ZScreenQuery(4);
        TXTSCR.YPIXELS = ZScreenQuery(5);
    }
    TXTSCR.ROWS = ZScreenQuery(3);
    TXTSCR.COLUMNS = ZScreenQuery(2);
    setListGeometry();
}

void redrawMainScreen() {
    recountScreen();
    CLRALL();
    SHOACT(false);
    SHOLST();
}

void CLRALL() {
    gMainPicture = false;
    if (SWITCH.GRAPHICS && SWITCH.GROPEN) shellGraphicsClear();
    ZScreenClear();
}

void INTGRA() {
    ZLibOption(6, 0);
    ZLibOption(12, 0);
    ZLibOption(2, 40);
    ZLibOption(1, 101);
    ZScreenTitle("T", "ZORVA4");
    ZScreenTitle("G", "ZORVA4");
    if (!(SWITCH.GRAPHICS && shellGraphicsOpen())) {
        SWITCH.GROPEN = false;
        TXTSCR.XPIXELS = 1;
        TXTSCR.YPIXELS = 1;
    }
    for (int i = 1; i <= 4; ++i) {
        const real v = i <= 2 ? 0.0f : 1.0f;
        PLTLAY.AXUNITS(i) = v;
        PLTLAY.AXAREA(i) = v;
    }
    TXTSCR.ROWS = ZScreenQuery(3);
    TXTSCR.COLUMNS = ZScreenQuery(2);
    setListGeometry();
    SHOLST();
    SHOACT(false);
    gZIn.redraw = redrawWhereWaiting;
}

void ENDGR() {
    if (!SWITCH.GROPEN) return;
    gMainPicture = false;
    shellGraphicsEnd();
    ZScreenModeSet("TR", 80, 25, 16);
    ZScreenClear();
    SWITCH.GROPEN = false;
}
