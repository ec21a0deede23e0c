/*
 * Supplies default routines for the table zgrTextSide, through which the graphics side reaches
 * errors, display modes, keys and the mouse. Display changes go through screen driver ops, while
 * input comes from the host's event queue and is turned into key codes or locator results. The key
 * readers and the locator wait share that queue and a one-event slot, so a mouse event met by the
 * key poll is still there for the next reader. ZGrTextSideDefaults fills the table and clears the
 * error and event state, and a static object calls it at start-up.
 */
#include "screenlib/graphics/zgrtextside.h"

#include "platform/host.h"
#include "screenlib/graphics/zgrchannel.h"
#include "screenlib/graphics/zgrinit.h"
#include "screenlib/graphics/zgrjoin.h"
#include "screenlib/graphics/zgrstate.h"

ZGrTextSide zgrTextSide;
ZGrLibConfig zgrConfig;
ZGrDisplay zgrDisplay;

namespace {

int g_last_error = 0;
int g_error_count = 0;
int g_error_mode = 1;

// The number is recorded in every error mode; mode 0 only stops the counting.
void standInError(int n) {
    g_last_error = n;
    if (g_error_mode != 0) ++g_error_count;
}
int standInErrorMode(int mode) {
    int prev = g_error_mode;
    g_error_mode = mode;
    return prev;
}
int standInErrorLast() { return g_last_error; }
void standInErrorSetLast(int n) { g_last_error = n; }

// Display modes: the graphics display opens the host window through the
// screen driver's op 18; the text display is only recorded.
void standInModeSet(const char* letters, int, int, int) {
    // A null or empty string leaves both flags false and so selects the text display.
    bool graphics = false, hard_only = false;
    for (const char* p = letters; p && *p; ++p) {
        if (*p == 'G' || *p == 'g') graphics = true;
        if (*p == 'H' || *p == 'h') graphics = hard_only = true;
    }
    if (!graphics) {
        // Called through the table, so a replaced entry is honoured here too.
        zgrTextSide.screenModeBack();
        return;
    }
    zgrDisplay.kind = 3;
    // The screen is on while the window is opened and cleared; with H it is switched off again
    // afterwards, so the display stays open but ISCRON reads 0.
    IDEVSEL.ISCRON = 1;
    ZGrScreenDriverCall(GrOpBegin);
    ZGrDisplaySetup(true);
    ZGrScreenDriverCall(GrOpClear);
    if (hard_only) IDEVSEL.ISCRON = 0;
}
void standInModeKeep() { zgrDisplay.savedMode = zgrDisplay.kind == 1 ? 0 : 2; }
void standInModeBack() {
    if (zgrDisplay.kind != 1) {
        // ISCRON is forced on just for the closing op and then restored, so the caller's on/off
        // choice survives the return to text.
        int keep = IDEVSEL.ISCRON;
        IDEVSEL.ISCRON = 1;
        ZGrScreenDriverCall(GrOpEnd);
        IDEVSEL.ISCRON = keep;
    }
    zgrDisplay.kind = 1;
    zgrDisplay.columns = 80;
    zgrDisplay.rows = 25;
    ZGrDisplaySetup(true);
}
void standInScreenDevice(int) {}
void standInDisplaySync() {}
// w and h carry the requested size in and the framebuffer's real size out; without a host they
// stay as passed.
void standInOpenWindow(int& w, int& h, int, int, int, int, int x, int y, int) {
    if (!haveHost()) return;
    Host& host = hostInstance();
    host.openWindow(w, h, x, y);
    w = host.framebuffer().width;
    h = host.framebuffer().height;
}
void standInBlank(int, int) {}
void standInFrameChars() {}
void standInSizeUpdate() {
    if (!haveHost()) return;
    Framebuffer& fb = hostInstance().framebuffer();
    zgrDisplay.pixelW = fb.width;
    zgrDisplay.pixelH = fb.height;
}

// Keys as the text side will deliver them (the codes of the key table),
// for the keys the graphics side uses.
int translate(const HostEvent& ev) {
    switch (ev.kind) {
        case HostEvent::KeyDown: {
            const bool shift = ev.mods & kModShift, ctrl = ev.mods & kModCtrl;
            int arrow = -1;
            switch (ev.vk) {
                case VK::Up:
                    arrow = 0;
                    break;
                case VK::Down:
                    arrow = 1;
                    break;
                case VK::Right:
                    arrow = 2;
                    break;
                case VK::Left:
                    arrow = 3;
                    break;
                default:
                    break;
            }
            if (arrow >= 0) {
                // Shift with Up or Down gives 132 or 133, the same codes as Prior and Next,
                // whether or not Ctrl is held.
                if (shift && arrow <= 1) return 132 + arrow;
                // Ctrl+Right gives 128 + 2 + 8 = 138, Shift+Left 128 + 3 + 4 = 135.
                return 128 + arrow + (shift ? 4 : 0) + (ctrl ? 8 : 0);
            }
            if (ev.vk == VK::Prior) return 132;
            if (ev.vk == VK::Next) return 133;
            if (ev.vk == VK::Home) return 140;
            if (ev.vk == VK::End) return 141;
            if (ev.vk == VK::Return) return 13;
            if (ev.vk == VK::Escape) return 27;
            if (ev.vk == VK::Back) return 8;
            if (ev.vk == VK::Tab) return shift ? 144 : 9;
            // Twenty function keys in blocks of 20: F3 is 173, Shift+F3 193, Ctrl+F3 213, both
            // together 233.
            if (ev.vk >= VK::F1 && ev.vk < VK::F1 + 20)
                return 171 + (ev.vk - VK::F1) + (shift ? 20 : 0) + (ctrl ? 40 : 0);
            return 0;
        }
        case HostEvent::Char:
            // Codes below 32 are dropped, so Return or Tab, already reported by KeyDown, cannot be
            // delivered a second time.
            return ev.ch >= 32 ? ev.ch : 0;
        case HostEvent::MouseDown:
            // Button 1 gives 251 when pressed and 254 when released.
            return 250 + ev.button;
        case HostEvent::MouseUp:
            return 253 + ev.button;
        case HostEvent::MouseMove:
            return 257;
        case HostEvent::Expose:
        case HostEvent::Resize:
            return 0;  // exposes are not asked for over graphics: the host shows its framebuffer
                       // again
        case HostEvent::CloseRequest:
            return 260;
        default:
            return 0;
    }
}

// One event looked at by the key poll and left for the next reader.
HostEvent g_pending;
bool g_have_pending = false;

// The kept event goes out before anything newer, which preserves the order of input. With wait set
// the result is always true; otherwise false means that nothing was queued.
bool nextEvent(HostEvent& ev, bool wait) {
    if (g_have_pending) {
        ev = g_pending;
        g_have_pending = false;
        return true;
    }
    Host& h = hostInstance();
    if (wait) {
        // Repeats until an event has really been stored, since callers that wait do not test the
        // result.
        while (!h.waitEvent(ev, -1)) {
        }
        return true;
    }
    return h.pollEvent(ev);
}

bool mouseEvent(const HostEvent& ev) {
    return ev.kind == HostEvent::MouseMove || ev.kind == HostEvent::MouseDown ||
           ev.kind == HostEvent::MouseUp;
}

int standInKeyRead() {
    HostEvent ev;
    for (;;) {
        nextEvent(ev, true);
        int k = translate(ev);
        if (k == 254 || k == 255 || k == 256 || k == 257) continue;  // no mouse events asked for
        if (k != 0) return k;
    }
}

// Keys and window events; a waiting mouse event stays for the locator wait.
int standInKeyPoll() {
    HostEvent ev;
    while (nextEvent(ev, false)) {
        if (mouseEvent(ev)) {
            g_pending = ev;
            g_have_pending = true;
            return -999;
        }
        int k = translate(ev);
        if (k != 0) return k;
    }
    return -999;
}

int standInKeySlot(int n) {
    // Entry 0 is a filler so that n indexes directly: slot 5 is 132, slot 21 is 13. Numbers
    // outside 1..25, 34 and 35 give 0.
    static const int slots[] = {0,   128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139,
                                173, 174, 140, 141, 142, 8,   127, 143, 13,  171, 27,  9,   144};
    if (n >= 1 && n <= 25) return slots[n];
    if (n == 34) return 172;
    if (n == 35) return 32;
    return 0;
}

int standInMouseDevice() { return haveHost() && hostInstance().mousePresent() ? 3 : 1; }
void standInMouseOp(int op) {
    if (!haveHost()) return;
    if (op == 2) hostInstance().setPointerShape(1);
    if (op == 1) hostInstance().setPointerShape(0);
}

// The locator wait: a press inside the locator limits, a move inside them,
// a key or a window event.
int standInMouseWait(real& x, real& y) {
    Host& h = hostInstance();
    HostEvent ev;
    const GrLocator& l = IGRLOC;
    for (;;) {
        nextEvent(ev, true);
        if (ev.kind == HostEvent::CloseRequest) return -260;
        if (ev.kind == HostEvent::MouseMove || ev.kind == HostEvent::MouseDown ||
            ev.kind == HostEvent::MouseUp) {
            const real px = real(ev.x);
            // Host rows count downwards from the top, device units upwards from the bottom: with a
            // height of 540, row 0 becomes 539.
            const real py = real(h.framebuffer().height - 1 - ev.y);
            const bool inside = px >= l.lx1 && px <= l.lx2 && py >= l.ly1 && py <= l.ly2;
            if (ev.kind == HostEvent::MouseMove) {
                if (!inside) continue;
                x = px;
                y = py;
                return 0;
            }
            int r = ev.kind == HostEvent::MouseDown ? ev.button : ev.button + 3;
            // Outside the limits, button 1 or any release returns 0 with x and y untouched;
            // presses of the other buttons go on and report their position.
            if (!inside) {
                if (r == 1 || r >= 4) return 0;
            }
            x = px;
            y = py;
            return r;
        }
        // Negated to keep keys apart from buttons: Escape comes back as -27. Events without a code
        // keep the wait going.
        int k = translate(ev);
        if (k > 0) return -k;
    }
}

void standInPointerTo(real x, real y) {
    if (!haveHost()) return;
    Host& h = hostInstance();
    // Cut to whole pixels and flipped back to host rows, the reverse of the conversion in the
    // locator wait.
    h.warpMouse(ZGrTrunc(x), h.framebuffer().height - 1 - ZGrTrunc(y));
}

}  // namespace

// Leaves the text side first, while the table still holds its old entries, then empties the table
// so that nothing from an earlier set remains. The error state and the kept event are cleared as
// well, so repeated calls start alike.
void ZGrTextSideDefaults() {
    ZGrLeaveTextSide();
    zgrTextSide = ZGrTextSide{};
    ZGrTextSide& t = zgrTextSide;
    t.error = standInError;
    t.errorMode = standInErrorMode;
    t.errorLast = standInErrorLast;
    t.errorSetLast = standInErrorSetLast;
    t.screenModeSet = standInModeSet;
    t.screenModeKeep = standInModeKeep;
    t.screenModeBack = standInModeBack;
    t.screenDevice = standInScreenDevice;
    t.displaySync = standInDisplaySync;
    t.hostOpenWindow = standInOpenWindow;
    t.textBufferBlank = standInBlank;
    t.textFrameChars = standInFrameChars;
    t.screenSizeUpdate = standInSizeUpdate;
    t.keyRead = standInKeyRead;
    t.keyPoll = standInKeyPoll;
    t.keySlot = standInKeySlot;
    t.mouseDevice = standInMouseDevice;
    t.mouseOp = standInMouseOp;
    t.mouseWait = standInMouseWait;
    t.mousePointerTo = standInPointerTo;
    g_last_error = 0;
    g_error_count = 0;
    g_error_mode = 1;
    g_have_pending = false;
}

int ZGrStandInErrorCount() { return g_error_count; }

namespace {
// The stand-ins are in place from the start of the process.
struct Install {
    // Defined last because objects in one source file are constructed in order: the table and the
    // variables above are ready before this runs.
    Install() { ZGrTextSideDefaults(); }
} g_install;
}  // namespace
