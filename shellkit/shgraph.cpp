#include "shellkit/shgraph.h"

#include <algorithm>

#include "screenlib/graphics/zgrchar.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrhardcopy.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/text/zmouse.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zwin.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"

namespace {
void restoreAxisArea() {
    ZGrArea(PLTLAY.AXAREA(1), PLTLAY.AXAREA(2), PLTLAY.AXAREA(3), PLTLAY.AXAREA(4));
    ZGrUserUnits(PLTLAY.AXUNITS(1), PLTLAY.AXUNITS(2), PLTLAY.AXUNITS(3), PLTLAY.AXUNITS(4));
}
}  // namespace

bool shellGraphicsOpen() {
    SWITCH.GROPEN = true;
    ZGrInit("R", TXTSCR.XPIXELS, TXTSCR.YPIXELS, 256);
    // Expose and resize of the graphics window reach the program as key 259,
    // on which the menus draw the plot and the list again.
    gZIn.event_flags |= 32;
    ZMouseDriverCall(9);
    shellGraphicsClear();
    PLTFNT.FONTS(1) = "simplexr.chr";
    PLTFNT.FONTS(2) = "simplexg.chr";
    PLTFNT.FONTS(3) = "duplexr.chr";
    PLTFNT.FONTS(4) = "complexg.chr";
    PLTFNT.IFONT = 4;
    ZGrCharSet(PLTFNT.FONTS(4).trimmed());
    PLTFNT.CHJUST = "L";
    ZGrCharJustify("L");
    PLTFNT.CHWID = 0.7f;
    PLTFNT.CHHGT = 0.7f;
    ZGrCharSize(0.7f, 0.7f);
    // UNIX mode: raster pages end without a form feed or printer reset.
    if (SWITCH.SYSTEM) ZGrHardcopyOption(19, 2);
    ZGrFillStyle(4, 1, 1);
    ZGrPaletteRgb(0, 191, 191, 191);
    ZGrPaletteRgb(224, 0, 0, 0);
    ZGrPaletteRgb(192, 180, 180, 180);
    ZGrPaletteRgb(31, 255, 0, 0);
    ZGrPaletteRgb(159, 0, 0, 255);
    // The screen is true colour: a changed palette entry does not recolour
    // what is drawn, so the area is cleared again in the new background.
    shellGraphicsClear();
    TXTSCR.XPIXELS = ZScreenQuery(4);
    TXTSCR.YPIXELS = ZScreenQuery(5);
    return true;
}

void shellGraphicsEnd() { ZGrEnd(); }

void shellGraphicsClear() {
    ZGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    ZGrAreaClear();
}

void selectNormalColour() { ZGrColourN(224); }

namespace {
void drawBarLine() {
    const real rows = static_cast<real>(TXTSCR.ROWS);
    ZGrArea(0.0f, (rows - 1.01f) / rows, 1.0f, 1.0f);
    ZGrUserUnits(0.0f, 0.0f, 1.0f, 1.0f);
    selectNormalColour();
    ZGrLineSegment(0.0f, 0.0f, 1.0f, 0.0f);
    restoreAxisArea();
}

void drawDropOutline(int ix, int iy, int maxlen, int n) {
    const real rows = static_cast<real>(TXTSCR.ROWS);
    const real dx = 40.0f / static_cast<real>(std::max(TXTSCR.XPIXELS, 1));
    const real dy = 4.0f / static_cast<real>(std::max(TXTSCR.YPIXELS, 1));
    ZGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    ZGrUserUnits(1.0f, 1.0f, static_cast<real>(TXTSCR.COLUMNS + 1), rows + 1.0f);
    ZGrFillStyle(0, 1, 1);
    selectNormalColour();
    const real x = static_cast<real>(ix), y = static_cast<real>(iy);
    ZGrRectangle(x - dx, rows + 2.0f + 6.0f * dy - y, x + static_cast<real>(maxlen) + dx + 2.0f,
                 rows + 2.0f - dy / 2.0f - y - static_cast<real>(n));
    restoreAxisArea();
}

// The kept lines drawn again after a resize or Alt+R, at the present size
// (the cells of the drop-down's items: IX..IX+MAXLEN+1, IY..IY+N-1).
void barLineAgain(const ZFrameLines&) {
    if (SWITCH.GRAPHICS && SWITCH.GROPEN) drawBarLine();
}
// The bar's line is kept with the screen or with a window under the drop-down.
bool barLineKept() {
    auto in = [](const ZFrameLines* frames, int n) {
        for (int k = 0; k < std::clamp(n, 0, kZWinFrames); ++k)
            if (frames[k].draw == barLineAgain) return true;
        return false;
    };
    if (in(gZScr.frames, gZScr.nframes)) return true;
    for (int j = 1; j < std::min(gZWin.count, kZMaxWindows); ++j)
        if (in(gZWin.w(j).frames, gZWin.w(j).nframes)) return true;
    return false;
}

void dropOutlineAgain(const ZFrameLines& f) {
    if (!(SWITCH.GRAPHICS && SWITCH.GROPEN)) return;
    // A drop-down hangs from the bar: its window's top row of cells, drawn
    // again blank, lay over the bar's line, which showed through it.
    if (f.y1 == 2 && barLineKept()) drawBarLine();
    drawDropOutline(f.x1, f.y1, f.x2 - f.x1 - 1, f.y2 - f.y1 + 1);
}
}  // namespace

void shellBarLine() {
    drawBarLine();
    ZWinKeepLines(ZFrameLines{1, 1, std::max(TXTSCR.COLUMNS, 1), 1, false, barLineAgain});
}

void shellDropOutline(int ix, int iy, int maxlen, int n) {
    drawDropOutline(ix, iy, maxlen, n);
    ZWinKeepLines(ZFrameLines{ix, iy, ix + maxlen + 1, iy + n - 1, false, dropOutlineAgain});
}
