/*
 * Turns host mouse and key events into the locator results, pointer limits and event masks that
 * the text library works with. Callers pass an operation number to ZMouseDriver, directly or
 * through the two call wrappers, and settings and results travel through the shared gZIn and
 * gZDevSel blocks. ZMouseSelectDevice settles the device and the starting event flags; operation 9
 * then builds the host mask from those flags. Operation 5 blocks until an event ends the wait,
 * leaving its outcome in gZIn.wait_result.
 */
#include "screenlib/text/zmouse.h"

#include "screenlib/text/zhost.h"
#include "screenlib/text/zkeytrans.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztextdriver.h"

namespace {

// ZHostMouseOp can answer through its last argument, as operation 11 shows, so the mask goes in as
// a local variable.
void setHostMask(int mask) {
    int v = mask;
    ZHostMouseOp(1, 0, 0, v);
}

void pointerShape(int shape) {
    int v = shape;
    ZHostMouseOp(10, 0, 0, v);
}

// Flag bits 4 and 8 both ask for pointer moves, and screen kind 1 gets expose events whatever the
// flags say.
int computeMask() {
    int m = 0;
    if (gZIn.event_flags & 1) m |= kMaskPress;
    if (gZIn.event_flags & 2) m |= kMaskRelease;
    if (gZIn.event_flags & (4 | 8)) m |= kMaskMove;
    if ((gZIn.event_flags & 32) || gZGeo.kind == 1) m |= kMaskExpose;
    if (gZIn.event_flags & 64) m |= kMaskClose;
    return m;
}

// The pointer limits as client pixels (y down): the locator's pixel
// rectangle, or its cells.
void confineToLimits() {
    if (gZIn.locator_kind == 2 && gZGeo.kind != 1) {
        // Locator y counts upwards and client y downwards, so the upper limit becomes the top
        // edge: with px_h 480, limits 100 to 300 become client rows 180 to 380.
        ZHostConfinePointer(gZIn.lim_x1, gZGeo.px_h - gZIn.lim_y2, gZIn.lim_x2,
                            gZGeo.px_h - gZIn.lim_y1);
    } else {
        const int cw = gHostHandles.cell_w > 0 ? gHostHandles.cell_w : 1;
        const int ch = gHostHandles.cell_h > 0 ? gHostHandles.cell_h : 1;
        // Both end cells are included: with 8-pixel cells, columns 3 to 5 give x 16 to 39.
        ZHostConfinePointer((gZIn.lim_c1 - 1) * cw, (gZIn.lim_r1 - 1) * ch, gZIn.lim_c2 * cw - 1,
                            gZIn.lim_r2 * ch - 1);
    }
}

void locatorWait() {
    const bool pixel = gZIn.locator_kind == 2;
    // Keys act only inside the limits: while they hold, the pointer is
    // there, wherever the mouse was left; one brought in is put at the
    // locator's position, which its move then keeps.
    {
        const int cw = gHostHandles.cell_w > 0 ? gHostHandles.cell_w : 1;
        const int ch = gHostHandles.cell_h > 0 ? gHostHandles.cell_h : 1;
        if (pixel && gZGeo.kind != 1)
            ZHostConfinePull(int(gZIn.pos_x), gZGeo.px_h - int(gZIn.pos_y));
        else
            ZHostConfinePull((gZIn.pos_col - 1) * cw + cw / 2, (gZIn.pos_row - 1) * ch + ch / 2);
    }
    for (;;) {
        int code = 0, x = 0, y = 0;
        std::uint32_t t = 0;
        ZHostEventWait(code, x, y, t);
        // The fallback of 1 keeps the divisions below valid while no cell size is set. With
        // 8-pixel cells, x 17 falls in column 3.
        const int cw = gHostHandles.cell_w > 0 ? gHostHandles.cell_w : 1;
        const int ch = gHostHandles.cell_h > 0 ? gHostHandles.cell_h : 1;
        const int col = x / cw + 1, row = y / ch + 1;
        // Close and expose events end the wait with their own code and leave the stored position
        // as it was.
        if (code == kEvClose || code == kEvExposeText || code == kEvExposeGraphics) {
            gZIn.wait_result = code;
            if (code == kEvExposeGraphics) ZScreenSizeUpdate();
            return;
        }
        int fy = y;
        bool outside;
        if (pixel) {
            fy = gZGeo.px_h - y;
            outside = x < gZIn.loc_x1 || x > gZIn.loc_x2 || fy < gZIn.loc_y1 || fy > gZIn.loc_y2;
        } else {
            outside =
                col < gZIn.loc_c1 || col > gZIn.loc_c2 || row < gZIn.loc_r1 || row > gZIn.loc_r2;
        }
        int result = 0;
        if (code < 0) {
            gZIn.event_time = t;
            if (code == kEvMove) {
                if (outside) continue;
                result = 0;
            } else {
                // Button events become small positive results: code -251 gives 1 and code -254
                // gives 4.
                result = -code - 250;
            }
        } else {
            // A key pressed inside the limits is returned negated, which keeps it apart from the
            // button results. Outside them, just the keys of slots 22 and 23 (for a pixel locator
            // also 32 and 33) count, standing in for results 2 and 3; other keys are dropped and
            // the wait goes on.
            const int key = ZMouseKeyCode(code);
            if (!outside) {
                result = -key;
            } else if (key == gZKeyTab.code(22) || (pixel && key == gZKeyTab.code(32))) {
                result = 2;
            } else if (key == gZKeyTab.code(23) || (pixel && key == gZKeyTab.code(33))) {
                result = 3;
            } else {
                continue;
            }
        }
        gZIn.wait_result = result;
        // Results 1 and 4 to 6 from outside the limits end the wait as 0 with the old position
        // kept, while 2 and 3 go on to store the outside position.
        if (outside && (result == 1 || (result >= 4 && result <= 6))) {
            gZIn.wait_result = 0;
            return;
        }
        gZIn.pos_col = col;
        gZIn.pos_row = row;
        if (gZGeo.kind != 1) {
            gZIn.pos_x = float(x);
            gZIn.pos_y = float(pixel ? fy : y);
        }
        return;
    }
}

}  // namespace

int ZMouseKeyCode(int raw) {
    if (raw >= 32 && raw <= 127) return raw;
    int t = ZTextTranslateKey(raw, gZIn.keypad_mode);
    if (t != raw) return t;
    // Codes the translation leaves alone move up by 256, so a raw 251 becomes 507 and stays clear
    // of the 251 to 257 that menus treat as mouse events.
    return raw >= 128 && raw <= 346 ? raw + 256 : raw;
}

void ZMouseLimitsSet(int xlimits, int ylimits, int which) {
    (void)xlimits;
    (void)ylimits;
    if (which == 0) {
        ZHostConfineOff();
        gZIn.lim_c1 = 1;
        gZIn.lim_r1 = 1;
        gZIn.lim_c2 = gZGeo.cols;
        gZIn.lim_r2 = gZGeo.rows;
        if (gZGeo.kind != 1) {
            gZIn.lim_x1 = 0;
            gZIn.lim_y1 = 0;
            gZIn.lim_x2 = gZGeo.px_w;
            gZIn.lim_y2 = gZGeo.px_h;
        }
    } else {
        // The active limits are a copy of the locator rectangle, so a later change to that
        // rectangle confines the pointer only after another call.
        gZIn.lim_c1 = gZIn.loc_c1;
        gZIn.lim_r1 = gZIn.loc_r1;
        gZIn.lim_c2 = gZIn.loc_c2;
        gZIn.lim_r2 = gZIn.loc_r2;
        if (gZGeo.kind != 1) {
            gZIn.lim_x1 = gZIn.loc_x1;
            gZIn.lim_y1 = gZIn.loc_y1;
            gZIn.lim_x2 = gZIn.loc_x2;
            gZIn.lim_y2 = gZIn.loc_y2;
        }
        confineToLimits();
    }
}

void ZMouseDriver(int op) {
    switch (op) {
        case 2: {
            // This temporary mask is not stored in driver_mask, which lets the default branch
            // bring back the one operation 9 last computed.
            int m = kMaskPress;
            if (gZIn.event_flags & 64) m |= kMaskClose;
            if ((gZIn.event_flags & 32) || gZGeo.kind == 1) m |= kMaskExpose;
            if (gZIn.move_tracking) m |= kMaskMove;
            setHostMask(m);
            if (!gZIn.leave_shape) pointerShape(1);
            break;
        }
        case 3:
        case 4:
            gZIn.locator_mode = op;
            break;
        case 5:
            locatorWait();
            break;
        case 6: {
            int v = 0;
            if (gZIn.locator_kind == 2) {
                ZHostMouseOp(6, int(gZIn.pos_x), gZGeo.px_h - int(gZIn.pos_y), v);
            } else {
                const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
                ZHostMouseOp(6, (gZIn.pos_col - 1) * cw + cw / 2, (gZIn.pos_row - 1) * ch + ch / 2,
                             v);
            }
            break;
        }
        case 7:
            ZMouseLimitsSet(0, 0, 1);
            break;
        case 8:
            ZMouseLimitsSet(0, 0, 0);
            break;
        case 9:
            gZIn.driver_mask = computeMask();
            setHostMask(gZIn.driver_mask);
            break;
        case 10:
            pointerShape(gZIn.pointer_shape);
            break;
        case 11: {
            int present = 0;
            ZHostMouseOp(11, 0, 0, present);
            if (!present)
                gZDevSel.mouse_device = 1;
            else if (gZDevSel.mouse_device != 2 && gZDevSel.mouse_device != 3)
                gZDevSel.mouse_device = 3;
            break;
        }
        case 12:
            // ZMenuSelect refreshes the clock this way before testing whether its next scroll step
            // is due.
            gZIn.now_time = hostInstance().ticks();
            break;
        default:
            // Menus reach this branch with operation 1 when they close: it restores the mask and
            // pointer shape and lifts the pointer limits.
            setHostMask(gZIn.driver_mask);
            if (!gZIn.leave_shape && gZIn.pointer_shape != 1) pointerShape(gZIn.pointer_shape);
            ZMouseLimitsSet(0, 0, 0);
            break;
    }
}

void ZMouseDriverCall(int op) { ZMouseDriver(op); }

void ZMouseDriverCallChecked(int op) {
    const int m = gZGeo.cur_mode;
    // A mode entry of 1 means no mouse, so the call does nothing there; the range test comes first
    // because cur_mode is used as an index.
    if (m >= 0 && m < kZModes && gZDevSel.mode_mouse[std::size_t(m)] > 1) ZMouseDriver(op);
}

void ZMouseSelectDevice(int device) {
    gZDevSel.mouse_device = device;
    if (device != 1) {
        gZIn.locator_kind = 0;
        ZMouseDriver(11);
        if (gZDevSel.mouse_device < 1 || gZDevSel.mouse_device > 3) gZDevSel.mouse_device = 1;
    }
    // Each mode gets the lower of device and cap: device 3 with cap 2 gives 2, and device 1 holds
    // every mode to at most 1, which turns the checked calls off.
    for (int m = 0; m < kZModes; ++m)
        gZDevSel.mode_mouse[std::size_t(m)] =
            std::min(gZDevSel.mouse_device, gZDevSel.mode_mouse_cap[std::size_t(m)]);
    gZIn.menu_mouse_mode = gZDevSel.mode_mouse_cap[0] < 2 ? 0 : 2;
    // Clears the press, release and both move bits but keeps expose and close. The host sees the
    // change once operation 9 runs.
    gZIn.event_flags &= ~15;
    if (gZDevSel.mouse_device != 1) gZIn.event_flags |= 1;
    gZIn.locator_mode = 4;
}
