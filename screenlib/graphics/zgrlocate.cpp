#include "screenlib/graphics/zgrlocate.h"

#include <algorithm>
#include <cstring>

#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrclip.h"
#include "screenlib/graphics/zgrcolour.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrshape.h"
#include "screenlib/graphics/zgrstate.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zmouse.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"

namespace {

// ---- the text side's key readers and mouse driver

int keyRead() {
    int k = 0;
    ZKeyRead(k);
    return k;
}

// The next key, or -999 when nothing waits.
int keyPoll() {
    int k = 0;
    ZKeyPoll(k);
    return k;
}

// The code of key slot n of the key table (0 outside the table).
int keySlot(int n) { return (n >= 1 && n <= kZKeySlots) ? gZKeyTab.code(n) : 0; }

// The mouse driver's locator rectangle is the graphics locator's.
void locatorLimits() {
    const GrLocator& l = IGRLOC;
    gZIn.locator_kind = 2;
    gZIn.loc_x1 = l.ilx1;
    gZIn.loc_y1 = l.ily1;
    gZIn.loc_x2 = l.ilx2;
    gZIn.loc_y2 = l.ily2;
}

// Mouse ops: 1 reset (the event flags and move tracking of before op 2 come
// back), 2 locator on, 3/4 pointer shown/hidden, 7 the locator limits.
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

// The locator wait of the mouse driver: 1-3 a press, 4-6 a release, 0 a move
// inside the limits, -code a key, -258..-260 window events; x, y the pixel
// position with y upwards.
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

// ---- the locator

bool keyboardLocator() { return IDEVSEL.ILOCDV == 1; }

// The rubber band and the keyboard cross-hair are drawn in exclusive-or, on
// the screen only.  Their colour is the background (palette entry 0)
// exclusive-or its contrast, black on a light background and white on a dark
// one: over the background they show in that contrast whatever colour the
// caller left current, and drawing them a second time restores every pixel.
void bandColour() {
    int r, g, b;
    ZGrPaletteRgbGet(0, r, g, b);
    const int contrast = 299 * r + 587 * g + 114 * b >= 128 * 1000 ? 0 : 255;
    r ^= contrast;
    g ^= contrast;
    b ^= contrast;
    GrState& s = IGRSTAT;
    const int index = ZGrColourNearest(r, g, b);
    int devcol = ZGrColourDeviceMap(index);
    if (devcol == 0) devcol = ZGrColourDeviceMap(255);
    // Packed colour mode for this one change, so that the screen takes the
    // exact value and not the palette entry nearest to it.
    const int4 keptMode = s.ICOLMD;
    s.ICOLMD = 2;
    ZGrColourNDevices(index, r + 256 * g + 65536 * b, devcol, 1);
    s.ICOLMD = keptMode;
}

void clampPosition() {
    GrLocator& l = IGRLOC;
    l.x = std::clamp(l.x, l.lx1, std::max(l.lx1, l.lx2));
    l.y = std::clamp(l.y, l.ly1, std::max(l.ly1, l.ly2));
}

// Keyboard cross-hair: follows the position, drawn in exclusive-or mode.
void crossHairRule(int code) {
    GrLocator& l = IGRLOC;
    if (!keyboardLocator()) return;
    const int px = ZGrTrunc(l.x), py = ZGrTrunc(l.y);
    if (code == 3 || code == 4) {
        if (l.shown != code) {
            l.shown = code;
            if (code == 3) {
                ZGrLocCrossHair(real(px), real(py));
                l.drawnX = px;
                l.drawnY = py;
            } else {
                ZGrLocCrossHair(real(l.drawnX), real(l.drawnY));
            }
        }
        return;
    }
    if (l.shown == 3 && (px != l.drawnX || py != l.drawnY)) {
        ZGrLocCrossHair(real(l.drawnX), real(l.drawnY));
        ZGrLocCrossHair(real(px), real(py));
        l.drawnX = px;
        l.drawnY = py;
    }
}

// The program's redraw (resize of the window, Alt+R) while an input runs:
// the picture is drawn in the normal mode with the program's own state; then
// the input's drawing state comes back, its position, limits and (in the
// rubber band) anchor follow the new size, and what it draws (cross-hair,
// band) is drawn afresh.  The input goes on.
void (*gOuterRedraw)(int) = nullptr;
bool gRedrawn = false;
real gScaleX = 1, gScaleY = 1;
real gInputW = 0, gInputH = 0;  // the device size the input's positions are in

void redrawDuringInput(int key) {
    GrLocator& l = IGRLOC;
    const GrState before = IGRSTAT;  // the input's area and units
    // The text side may have set the graphics device to the new size
    // already: the positions are in the size the input last saw.
    const real oldW = gInputW > 0 ? gInputW : IGRSTAT.DEVW;
    const real oldH = gInputH > 0 ? gInputH : IGRSTAT.DEVH;
    if (key == 259) {
        ZScreenSizeUpdate();
        ZGrDisplaySetup(false);
    }
    const GrState keep = IGRSTAT;
    IGRSTAT.IDRMOD = l.keptMode;
    ZGrScreenDriverCall(GrOpDrawMode);
    if (gOuterRedraw) gOuterRedraw(key);
    IGRSTAT = keep;
    ZGrArea(before.AREAX1, before.AREAY1, before.AREAX2, before.AREAY2);
    ZGrUserUnits(before.UXMIN, before.UYMIN, before.UXMAX, before.UYMAX);
    IGRSTAT.IDRMOD = 3;
    ZGrScreenDriverCall(GrOpDrawMode);
    bandColour();
    const real sx = oldW > 0 ? IGRSTAT.DEVW / oldW : 1, sy = oldH > 0 ? IGRSTAT.DEVH / oldH : 1;
    gInputW = IGRSTAT.DEVW;
    gInputH = IGRSTAT.DEVH;
    l.x *= sx;
    l.y *= sy;
    clampPosition();
    gScaleX *= sx;
    gScaleY *= sy;
    gRedrawn = true;
    if (keyboardLocator() && l.shown == 3) {
        l.shown = 0;
        crossHairRule(3);
    } else if (!keyboardLocator()) {
        mouseOp(7);
        mousePointerTo(l.x, l.y);
    }
}

void locatorStep() {
    GrLocator& l = IGRLOC;
    if (keyboardLocator()) {
        ZGrLocKey(keyRead());
        return;
    }
    for (;;) {
        real mx = l.x, my = l.y;
        int r = mouseWait(mx, my);
        if (r >= 1 && r <= 3) {
            l.x = mx;
            l.y = my;
            l.exitClass = 20 + r;
            return;
        }
        if (r == 0) {
            l.x = mx;
            l.y = my;
            int key = keyPoll();
            if (key != -999) ZGrLocKey(key);
            return;
        }
        if (r == -258) continue;
        if (r == -259 && gZIn.redraw == redrawDuringInput) {
            redrawDuringInput(259);
            return;
        }
        if (r == -259) {
            const GrState& s = IGRSTAT;
            real fx = l.x / s.DEVW, fy = l.y / s.DEVH;
            ZScreenSizeUpdate();
            ZGrDisplaySetup(false);
            l.x = fx * IGRSTAT.DEVW;
            l.y = fy * IGRSTAT.DEVH;
            ZGrLocKey(259);
            return;
        }
        if (r < 0) {
            ZGrLocKey(-r);
            return;
        }
        // releases: keep waiting
    }
}

}  // namespace

void ZGrLocatorDevice(const char* letters) {
    bool keys = letters && (std::strchr(letters, 'K') || std::strchr(letters, 'k'));
    IDEVSEL.ILOCDV = (keys || gZDevSel.mouse_device == 1) ? 1 : 2;
}

void ZGrLocCrossHair(real x, real y) {
    const GrLocator& l = IGRLOC;
    const real ix = real(ZGrTrunc(x)), iy = real(ZGrTrunc(y));
    ZGrLineDevice(ix - real(l.sx), iy, ix + real(l.sx), iy);
    ZGrLineDevice(ix, iy - l.sy, ix, iy + l.sy);
}

void ZGrLocatorOp(int code) {
    GrLocator& l = IGRLOC;
    GrState& s = IGRSTAT;
    switch (code) {
        case 2: {
            l.exitClass = 0;
            l.keptHc = IDEVSEL.IHCON;
            IDEVSEL.IHCON = 0;
            const int w = s.IDEVW, h = s.IDEVH;
            l.sx = w / 25;
            l.sy = real(h / 25) * 1.25f;
            l.stepX(1) = 1;
            l.stepX(2) = w / 30;
            l.stepX(3) = w;
            l.stepY(1) = 1;
            l.stepY(2) = h / 25;
            l.stepY(3) = h;
            if (!keyboardLocator()) {
                mouseOp(2);
                mouseOp(7);
            }
            ZGrStateSave(0);
            l.keptMode = s.IDRMOD;
            s.IDRMOD = 3;
            ZGrScreenDriverCall(GrOpDrawMode);
            bandColour();
            l.shown = 0;
            gInputW = s.DEVW;
            gInputH = s.DEVH;
            if (gZIn.redraw != nullptr && gZIn.redraw != redrawDuringInput) {
                gOuterRedraw = gZIn.redraw;
                gZIn.redraw = redrawDuringInput;
            }
            return;
        }
        case 6:
            clampPosition();
            break;
        case 3:
        case 4:
            if (!keyboardLocator()) {
                mouseOp(code);
                l.shown = 0;
                return;
            }
            break;
        case 5:
            locatorStep();
            break;
        default:
            if (gZIn.redraw == redrawDuringInput) gZIn.redraw = gOuterRedraw;
            s.IDRMOD = l.keptMode;
            ZGrScreenDriverCall(GrOpDrawMode);
            ZGrStateSave(1);
            l.shown = -1;
            if (!keyboardLocator()) mouseOp(1);
            IDEVSEL.IHCON = l.keptHc;
            return;
    }
    crossHairRule(code);
}

void ZGrLocKey(int code) {
    GrLocator& l = IGRLOC;
    for (int slot = 1; slot <= 12; ++slot) {
        if (code != keySlot(slot)) continue;
        const int d = (slot - 1) % 4, k = (slot - 1) / 4 + 1;
        switch (d) {
            case 0:
                l.y += real(l.stepY(k));
                break;
            case 1:
                l.y -= real(l.stepY(k));
                break;
            case 2:
                l.x += real(l.stepX(k));
                break;
            default:
                l.x -= real(l.stepX(k));
                break;
        }
        clampPosition();
        if (!keyboardLocator()) mousePointerTo(l.x, l.y);
        return;
    }
    for (int i = 0; i <= 2; ++i) {
        if (code == 251 + i || code == keySlot(21 + i) || code == keySlot(31 + i)) {
            l.exitClass = 21 + i;
            return;
        }
    }
    if (code == 259 || code == 260) {
        l.exitClass = code;
        return;
    }
    // Other keys are ignored: the library leaves the "other keys end the
    // input" flag off for the locator.
}

void ZGrLocate(real& x, real& y) {
    GrLocator& l = IGRLOC;
    ZGrUnitsToDevice(x, y, l.x, l.y);
    ZGrLocatorOp(2);
    ZGrLocatorOp(6);
    ZGrLocatorOp(3);
    while (l.exitClass == 0) ZGrLocatorOp(5);
    ZGrLocatorOp(4);
    ZGrLocatorOp(1);
    ZGrDeviceToUnits(l.x, l.y, x, y);
}

void ZGrRubberBand(real& x, real& y, real& width, real& height, int istyle) {
    GrLocator& l = IGRLOC;
    if (istyle == 3) {
        ZGrLocate(x, y);
        if (l.exitClass != 21) return;
    }
    real ax, ay;
    ZGrUnitsToDevice(x, y, ax, ay);
    ZGrUnitsToDevice(x + width, y + height, l.x, l.y);
    real dx = l.x - ax, dy = l.y - ay;
    l.boxMode = istyle == 2 ? 1 : 4;
    ZGrLocatorOp(2);
    ZGrLocatorOp(6);
    auto box = [&](real bx, real by, real px, real py) {
        if (!keyboardLocator()) mouseOp(4);
        ZGrRectBorder(real(ZGrTrunc(bx)), real(ZGrTrunc(by)), real(ZGrTrunc(px)),
                      real(ZGrTrunc(py)));
        if (!keyboardLocator()) mouseOp(3);
    };
    for (;;) {
        if (istyle == 2) {
            ax = l.x - dx;
            ay = l.y - dy;
        }
        const real bx = ax, by = ay, px = l.x, py = l.y;
        box(bx, by, px, py);
        int ox = ZGrTrunc(l.x), oy = ZGrTrunc(l.y);
        gRedrawn = false;
        gScaleX = gScaleY = 1;
        while (l.exitClass == 0 && !gRedrawn && ZGrTrunc(l.x) == ox && ZGrTrunc(l.y) == oy)
            ZGrLocatorOp(5);
        if (gRedrawn) {  // the picture was drawn again without the band: no erasing
            ax *= gScaleX;
            ay *= gScaleY;
            dx *= gScaleX;
            dy *= gScaleY;
            gRedrawn = false;
            if (l.exitClass != 0) break;
            continue;
        }
        box(bx, by, px, py);
        if (l.exitClass != 0) break;
    }
    ZGrLocatorOp(1);
    l.boxMode = 0;
    const GrState& s = IGRSTAT;
    if (istyle != 2) {
        width = (l.x - ax) / s.UXSCAL;
        height = (l.y - ay) / s.UYSCAL;
    }
    if (istyle != 1) ZGrDeviceToUnits(ax, ay, x, y);
}
