#include "screenlib/graphics/zgrjoin.h"

#include <algorithm>

#include "screenlib/graphics/zgraphics.h"
#include "screenlib/text/zgraphics_seam.h"
#include "screenlib/text/zhost.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zmouse.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextdriver.h"

namespace {

// Sends one op to the screen driver whatever the screen switch says (the
// text side switches the display itself).
void toScreen(int op) {
    const int keep = IDEVSEL.ISCRON;
    IDEVSEL.ISCRON = 1;
    ZGrScreenDriverCall(op);
    IDEVSEL.ISCRON = keep;
}

// ---- graphics side -> text side

void error(int n) { ZLibErrorReport(n); }
int errorMode(int mode) {
    const int prev = gZError.mode;
    gZError.mode = mode;
    return prev;
}
int errorLast() { return gZError.last; }
void errorSetLast(int n) { gZError.last = n; }

void displaySync() {
    ZGrDisplay& d = zgrDisplay;
    d.kind = gZGeo.kind == 1 ? 1 : 3;
    d.columns = gZGeo.cols;
    d.rows = gZGeo.rows;
    d.pixelW = gZGeo.px_w;
    d.pixelH = gZGeo.px_h;
    d.cellW = gHostHandles.cell_w;
    d.cellH = gHostHandles.cell_h;
    ZGrLibConfig& c = zgrConfig;
    c.reverse = gZConfig.reverse != 0;
    c.charset = gZConfig.charset.trimmed();
    c.chardir = gZConfig.chardir.trimmed();
    c.graphicsTitle = gZConfig.title_graphics.trimmed();
    c.gfxColumns = gZGeo.mode(2, 2);
    c.gfxRows = gZGeo.mode(3, 2);
    c.pixelW = gZGeo.mode(4, 2) > 0 ? gZGeo.mode(4, 2) : c.defaultW;
    c.pixelH = gZGeo.mode(5, 2) > 0 ? gZGeo.mode(5, 2) : c.defaultH;
    c.pixelSizeSwitch = 1;
    c.positionGiven = gHostRequest.first_graphics != 0 && gHostRequest.winpos_x != -1;
    c.posX = gHostRequest.winpos_x;
    c.posY = gHostRequest.winpos_y;
    c.requestColours = 256;
}

void screenModeSet(const char* letters, int ncols, int nrows, int ncolours) {
    ZScreenModeSet(letters, ncols, nrows, ncolours);
    IDEVSEL.ISCRON = gZGeo.screen_device;
    displaySync();
}
void screenModeKeep() { IGRKEPT.savedMode = gZGeo.kind == 1 ? gZGeo.cur_mode : 0; }
void screenModeBack() {
    ZScreenModeN(IGRKEPT.savedMode);
    displaySync();
}
void screenDevice(int on) { gZGeo.screen_device = on; }

void hostOpenWindow(int& w, int& h, int cw, int ch, int cols, int rows, int x, int y, int colours) {
    if (gHostRequest.font_w > 0 && gHostRequest.font_h > 0) {
        cw = gHostRequest.font_w;
        ch = gHostRequest.font_h;
    }
    ZHostOpenWindow(1, w, h, cw, ch, cols, rows, x, y, colours, gHostRequest.sysmenu,
                    gZConfig.reverse, 0);
    gZGeo.mode(4, 2) = gZGeo.mode(7, 2) = w;
    gZGeo.mode(5, 2) = gZGeo.mode(8, 2) = h;
    gHostRequest.first_graphics = 0;
}

void textBufferBlank(int cols, int rows) { ZTextBufferBlank(1, 1, cols, rows); }
void textFrameChars() { ZTextDriverCall(19); }
void screenSizeUpdate() {
    ZScreenSizeUpdate();
    for (int k = 0; k <= 2; ++k) ZScreenModeSize(k);
    displaySync();
}

int keyRead() {
    int k = 0;
    ZKeyRead(k);
    return k;
}
int keyPoll() {
    int k = 0;
    ZKeyPoll(k);
    return k;
}
int keySlot(int n) { return (n >= 1 && n <= kZKeySlots) ? gZKeyTab.code(n) : 0; }

int mouseDevice() { return gZDevSel.mouse_device; }

// The locator rectangle of the mouse driver is the graphics locator's.
void locatorLimits() {
    const GrLocator& l = IGRLOC;
    gZIn.locator_kind = 2;
    gZIn.loc_x1 = l.ilx1;
    gZIn.loc_y1 = l.ily1;
    gZIn.loc_x2 = l.ilx2;
    gZIn.loc_y2 = l.ily2;
}

void mouseOp(int op) {
    if (op == 2) {
        IGRKEPT.keptFlags = gZIn.event_flags;
        IGRKEPT.keptTracking = gZIn.move_tracking;
        gZIn.event_flags &= ~15;
        // A rubber box follows the pointer: the host reports moves while it runs.
        if (IGRLOC.boxMode != 0) gZIn.move_tracking = 1;
        locatorLimits();
    }
    if (op == 7) locatorLimits();
    ZMouseDriverCallChecked(op);
    if (op == 1) {
        gZIn.event_flags = IGRKEPT.keptFlags;
        gZIn.move_tracking = IGRKEPT.keptTracking;
    }
}

int mouseWait(real& x, real& y) {
    locatorLimits();
    gZIn.pos_x = x;
    gZIn.pos_y = y;
    ZMouseDriverCallChecked(5);
    x = gZIn.pos_x;
    y = gZIn.pos_y;
    return gZIn.wait_result;
}

void mousePointerTo(real x, real y) {
    gZIn.locator_kind = 2;
    gZIn.pos_x = x;
    gZIn.pos_y = y;
    ZMouseDriverCallChecked(6);
}

// ---- text side -> graphics side

void openWindow() { toScreen(GrOpBegin); }
void endGraphics() { toScreen(GrOpEnd); }
void clearScreen() { toScreen(GrOpClear); }
void setTitle() {
    displaySync();
    toScreen(GrOpTitle);
}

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
    displaySync();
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
    ZGrTextSide& t = zgrTextSide;
    t.error = error;
    t.errorMode = errorMode;
    t.errorLast = errorLast;
    t.errorSetLast = errorSetLast;
    t.screenModeSet = screenModeSet;
    t.screenModeKeep = screenModeKeep;
    t.screenModeBack = screenModeBack;
    t.screenDevice = screenDevice;
    t.displaySync = displaySync;
    t.hostOpenWindow = hostOpenWindow;
    t.textBufferBlank = textBufferBlank;
    t.textFrameChars = textFrameChars;
    t.screenSizeUpdate = screenSizeUpdate;
    t.keyRead = keyRead;
    t.keyPoll = keyPoll;
    t.keySlot = keySlot;
    t.mouseDevice = mouseDevice;
    t.mouseOp = mouseOp;
    t.mouseWait = mouseWait;
    t.mousePointerTo = mousePointerTo;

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
    displaySync();
}

void ZGrLeaveTextSide() {
    gZGraphicsSeam = ZGraphicsSeam{};
    IGRKEPT.joined = false;
}
