#include "screenlib/graphics/zgrjoin.h"

#include <algorithm>

#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zgraphics_seam.h"
#include "screenlib/text/zstate.h"

namespace {

// Sends one op to the screen driver whatever the screen switch says (the
// text side switches the display itself).
void toScreen(int op) {
    const int keep = IDEVSEL.ISCRON;
    IDEVSEL.ISCRON = 1;
    ZGrScreenDriverCall(op);
    IDEVSEL.ISCRON = keep;
}

void openWindow() { toScreen(GrOpBegin); }
void endGraphics() { toScreen(GrOpEnd); }
void clearScreen() { toScreen(GrOpClear); }
void setTitle() { toScreen(GrOpTitle); }

// Frame lines over graphics: colour, copy mode, solid line and the whole
// screen for the duration; the drawing state put back after.
void saveState() {
    const int keep_hc = IDEVSEL.IHCON;
    IDEVSEL.IHCON = 0;
    ZGrStateSave(0);
    ZGrStateSave(4);
    IDEVSEL.IHCON = keep_hc;
    IGRKEPT.frameMode = IGRSTAT.IDRMOD;
    if (IGRKEPT.frameMode != 0) {
        IGRSTAT.IDRMOD = 0;
        toScreen(GrOpDrawMode);
    }
}
void frameLine(int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    GrState& s = IGRSTAT;
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    const int packed = r + 256 * g + 65536 * b;
    if (s.ICOLMD != 2 || s.IGRCOL(2, 2) != packed) {
        // The exact colour, sent in packed-colour mode; the state saved
        // before the frame puts the caller's colour back.
        for (int k = 0; k <= 2; ++k) s.IGRCOL(1, k) = s.IGRCOL(2, k);
        const int index = ZGrColourNearest(r, g, b);
        s.IGRCOL(2, 1) = index;
        s.IGRCOL(2, 0) = ZGrColourDeviceMap(index);
        s.IGRCOL(2, 2) = packed;
        const int4 keptMode = s.ICOLMD;
        s.ICOLMD = 2;
        toScreen(GrOpColour);
        s.ICOLMD = keptMode;
    }
    if (s.ILTYPE != 0) {
        s.ILTYPE = 0;
        toScreen(GrOpLineStyle);
    }
    IGROPND.IX(1) = x1;
    IGROPND.IY(1) = y1;
    IGROPND.IX(2) = x2;
    IGROPND.IY(2) = y2;
    IGROPND.I1 = 1;
    toScreen(GrOpLine);
}
void restoreState() {
    const int keep_hc = IDEVSEL.IHCON;
    IDEVSEL.IHCON = 0;
    ZGrStateSave(3);
    ZGrStateSave(1);
    // The line type may have been changed for the frame without the state knowing.
    toScreen(GrOpLineStyle);
    IDEVSEL.IHCON = keep_hc;
    if (IGRKEPT.frameMode != 0) {
        IGRSTAT.IDRMOD = IGRKEPT.frameMode;
        toScreen(GrOpDrawMode);
    }
}

std::uint32_t paletteRgb(int entry) {
    entry = std::clamp(entry, 0, 255);
    return (std::uint32_t(IPALETTE.red(entry)) << 16) |
           (std::uint32_t(IPALETTE.green(entry)) << 8) | std::uint32_t(IPALETTE.blue(entry));
}

void modeDefaults() {
    IPALETTE.colours = gZGeo.colours;
    ZGrPaletteDefaults();
}

void areaAgain() {
    if (!IGRSTAT.initialised) return;
    IGROPND.I1 = -1;
    ZGrHardcopyDriverCall(GrOpBegin);
    ZGrDisplaySetup(false);
}

}  // namespace

bool ZGrJoined() { return IGRKEPT.joined; }

void ZGrJoinTextSide() {
    ZGraphicsSeam& g = gZGraphicsSeam;
    g.open_window = openWindow;
    g.end_graphics = endGraphics;
    g.clear_screen = clearScreen;
    g.set_title = setTitle;
    g.save_state = saveState;
    g.line = frameLine;
    g.restore_state = restoreState;
    g.palette_rgb = paletteRgb;
    g.mode_defaults = modeDefaults;
    g.area_again = areaAgain;
    g.graphics_initialised = 1;
    IGRKEPT.joined = true;
}

void ZGrLeaveTextSide() {
    gZGraphicsSeam = ZGraphicsSeam{};
    IGRKEPT.joined = false;
}
