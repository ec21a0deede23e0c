/*
 * Turns raw platform events into a ring of queued keys and event codes, and draws text cells,
 * fills and the cursor straight into the host's framebuffer. The poll, wait and timer calls fetch
 * raw events and pass them to ZHostDispatch, which queues the results through ZHostQueue. Window
 * geometry is shared through gHostHandles: opening the window fills it, a resize updates it, and
 * the cell primitives do nothing useful until it holds a cell size. Drawing only marks the
 * framebuffer dirty; the two waiting calls present it before they block.
 */
#include "screenlib/text/zhost.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/cellfont.h"
#include "screenlib/text/zgraphics_seam.h"
#include "screenlib/text/zkeytrans.h"
#include "screenlib/text/zstate.h"

namespace {

// Smallest client area of a graphics window in pixels. A text window gets its opening size as both
// minimum and maximum instead.
constexpr int kMinClientW = 72, kMinClientH = 90;
// Smallest cell the library draws: a configured window so small that a cell
// would be narrower or lower than this gets this cell and a client area that
// holds the whole text grid.
constexpr int kMinCellW = 4, kMinCellH = 6;

struct CellSize {
    int w, h;
};
// Cells a text window takes as asked, compared on width and height together: 8 by 12 is accepted,
// 8 by 16 is replaced by a size picked from the screen width.
constexpr CellSize kAcceptedCells[] = {{4, 6},  {5, 12},  {6, 8},  {7, 12},
                                       {8, 12}, {10, 18}, {12, 16}};

// Colours used while no graphics palette supplies them. Adding 8 to an index in 1..7 raises its
// lit channels from BF to FF, so 4 is 0xBF0000 and 12 is 0xFF0000.
constexpr std::uint32_t kTextRgb[16] = {0x000000, 0x0000BF, 0x00BF00, 0x00BFBF, 0xBF0000, 0xBF00BF,
                                        0xBFBF00, 0xBFBFBF, 0x404040, 0x0000FF, 0x00FF00, 0x00FFFF,
                                        0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The event that key translation read ahead goes out first, which keeps events in their order of
// arrival.
bool nextHostEvent(HostEvent& ev, int timeout_ms) {
    if (gHostQueue.have_ahead) {
        ev = gHostQueue.ahead;
        gHostQueue.have_ahead = 0;
        return true;
    }
    Host& h = hostInstance();
    if (timeout_ms == 0) return h.pollEvent(ev);
    return h.waitEvent(ev, timeout_ms);
}

// Event class of a raw event code: 0 press, 1 release, 2 move, 3 expose, 4 close.
int eventClass(int code) {
    if (code <= -251 && code >= -253) return 0;
    if (code <= -254 && code >= -256) return 1;
    if (code == kEvMove) return 2;
    if (code == kEvExposeText || code == kEvExposeGraphics) return 3;
    if (code == kEvClose) return 4;
    return -1;
}

// The class number doubles as the bit position in event_mask, so a move (class 2) needs the bit of
// value 4. A code without a class counts as enabled here, whereas ZHostQueue refuses a negative
// one.
bool enabled(int code) {
    int k = eventClass(code);
    return k < 0 || (gHostWin.event_mask & (1 << k)) != 0;
}

// Equal indices mean an empty ring, so one slot stays unused and at most kZEventRing - 1 entries
// wait. Once write has wrapped, the difference is negative: in a ring of 8 with read at 6 and
// write at 1, -5 + 8 gives 3.
int slotCount() {
    int n = gHostQueue.write - gHostQueue.read;
    return n < 0 ? n + kZEventRing : n;
}

// Repaint requests that follow each other directly collapse into one. Only the newest entry is
// compared, so an expose is queued again after a key or another event has come in.
void queueExpose() {
    int code = gHostDefaults.text_window ? kEvExposeText : kEvExposeGraphics;
    if (slotCount() > 0) {
        int newest = gHostQueue.write == 0 ? kZEventRing - 1 : gHostQueue.write - 1;
        if (gHostQueue.slot(newest).code == code) return;
    }
    ZHostQueue(code, 0, 0, 0);
}

// With the close bit set in the mask the program receives an event and decides for itself; without
// it the process ends here with code 0.
void closeRequested() {
    gHostWin.closing = 1;
    if (gHostWin.event_mask & kMaskClose) {
        ZHostQueue(kEvClose, 0, 0, 0);
        return;
    }
    // The window is destroyed and the process ends at once.
    hostInstance().exitProcess(0);
}

// Sets the client size; the picture shown is kept, scaled to the new size,
// so that the window never shows black until whoever waits draws it again.
void keepPictureResized(int w, int hgt) {
    Host& h = hostInstance();
    // A copy, not a reference, because the old picture is still read after setClientSize has
    // changed the host's own buffer.
    const Framebuffer before = h.framebuffer();
    h.setClientSize(w, hgt);
    Framebuffer& f = h.framebuffer();
    if (before.width <= 0 || before.height <= 0 || f.width <= 0 || f.height <= 0) return;
    if (before.width == f.width && before.height == f.height) {
        f.px = before.px;
        return;
    }
    for (int y = 0; y < f.height; ++y) {
        // Takes the old row at the same proportion, rounded down: shrinking from 400 to 300 rows,
        // new row 150 shows old row 200. The 64-bit product cannot overflow as an int product
        // might.
        const int sy = int(std::int64_t(y) * before.height / f.height);
        for (int x = 0; x < f.width; ++x)
            f.at(x, y) = before.at(int(std::int64_t(x) * before.width / f.width), sy);
    }
    h.markDirty();
}

// The event carries the new client size in x and y, and button 1 means minimised. An ordinary
// resize is cut to whole cells first and held to the limits afterwards, so the limits have the
// last word.
void resized(const HostEvent& ev) {
    HostHandles& hh = gHostHandles;
    if (gHostWin.minimised) {
        if (ev.button != 1) {
            gHostWin.minimised = 0;
            if (!gHostDefaults.text_window && hh.host_cols > 0 && hh.host_rows > 0) {
                // The grid stays and the cell absorbs the change: 800 pixels over 80 columns make
                // a cell 10 wide. The client size is then rebuilt from the cell, so it may differ
                // from the size reported.
                hh.cell_w = std::max(kMinCellW, ev.x / hh.host_cols);
                hh.cell_h = std::max(kMinCellH, ev.y / hh.host_rows);
                hh.client_w = hh.cell_w * hh.host_cols;
                hh.client_h = hh.cell_h * hh.host_rows;
            }
            keepPictureResized(hh.client_w, hh.client_h);
            queueExpose();
        }
        return;
    }
    // Until graphics_ready is set, which ZHostOpenWindow does near its end, a resize of a graphics
    // window changes nothing, not even the minimised flag.
    if (!gHostDefaults.text_window && !gHostWin.graphics_ready) return;
    if (ev.button == 1) {
        gHostWin.minimised = 1;
        return;
    }
    int w = ev.x, hgt = ev.y;
    int old_w = hh.client_w, old_h = hh.client_h;
    if (!gHostDefaults.text_window && hh.host_cols > 0 && hh.host_rows > 0) {
        hh.cell_w = std::max(kMinCellW, w / hh.host_cols);
        hh.cell_h = std::max(kMinCellH, hgt / hh.host_rows);
    }
    if (hh.cell_w > 0 && hh.cell_h > 0) {
        // Rounds down to whole cells: 805 pixels with a cell 10 wide become 800.
        w = w / hh.cell_w * hh.cell_w;
        hgt = hgt / hh.cell_h * hh.cell_h;
    }
    if (w < hh.min_w || hgt < hh.min_h) {
        // The resize queues a repaint of its own below, so ZHostDispatch drops the next raw expose
        // of a graphics window.
        if (!gHostDefaults.text_window && (hgt < hh.min_h || (w < hh.min_w && hgt <= old_h)))
            gHostWin.skip_next_paint = 1;
        w = std::max(w, hh.min_w);
        hgt = std::max(hgt, hh.min_h);
    }
    // A maximum of 0 or less means no upper limit.
    if (hh.max_w > 0) w = std::min(w, hh.max_w);
    if (hh.max_h > 0) hgt = std::min(hgt, hh.max_h);
    hh.client_w = w;
    hh.client_h = hgt;
    keepPictureResized(w, hgt);
    // A graphics window is repainted after each resize that gets here. A text window is repainted
    // only when one side shrank and the other did not grow, or when it ended lower than its
    // minimum height.
    if (!gHostDefaults.text_window) {
        queueExpose();
    } else if ((w < old_w && hgt <= old_h) || (hgt < old_h && w <= old_w) || hgt < hh.min_h) {
        queueExpose();
    }
}

Framebuffer& fb() { return hostInstance().framebuffer(); }

// Only the low four bits count, so 16 becomes 0. When a palette is in use the text colours follow
// directly after the graphics colours: with 240 of those, text colour 7 is palette entry 247.
std::uint32_t textRgb(int c) {
    c &= 15;
    if (gHostHandles.graphics_colours > 0 && gZGraphicsSeam.palette_rgb)
        return gZGraphicsSeam.palette_rgb(gHostHandles.graphics_colours + c);
    return kTextRgb[c];
}

// Both corners belong to the rectangle, hence the + 1 for the end pointer of std::fill.
// Coordinates are clipped first, so callers may pass cells that reach over the edge; marking the
// picture dirty is left to them.
void fillPixels(int x0, int y0, int x1, int y1, std::uint32_t rgb) {
    Framebuffer& f = fb();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, f.width - 1);
    y1 = std::min(y1, f.height - 1);
    for (int y = y0; y <= y1; ++y) std::fill(f.row(y) + x0, f.row(y) + x1 + 1, rgb);
}

}  // namespace

std::uint32_t ZHostTextRgb(int colour) { return textRgb(colour); }

// ---------------------------------------------------------------- window

void ZHostOpenWindow(int mode, int& width, int& height, int& cell_w, int& cell_h, int cols,
                     int rows, int x, int y, int colours, int sysmenu, int reverse,
                     int fixed_font) {
    (void)sysmenu;
    Host& h = hostInstance();
    HostHandles& hh = gHostHandles;
    // This flag later selects the expose code, the resize rules and the code page of drawn text.
    gHostDefaults.text_window = mode == 0 ? 1 : 0;
    // With x at -1 the stored position stays, and y is ignored as well.
    if (x != -1) {
        hh.win_x = x;
        hh.win_y = y;
    }
    int sw = 0, sh = 0;
    h.screenSize(sw, sh);

    if (mode == 0) {
        bool accepted = false;
        for (const CellSize& c : kAcceptedCells)
            if (c.w == cell_w && c.h == cell_h) accepted = true;
        if (!accepted) {
            // On a screen 1024 wide the cell becomes 12 by 16, so 80 columns by 25 rows ask for
            // 960 by 400 pixels.
            if (sw == 640) {
                cell_w = 6;
                cell_h = 8;
            } else if (sw == 800) {
                cell_w = 8;
                cell_h = 12;
            } else {
                cell_w = 12;
                cell_h = 16;
            }
        }
        hh.host_cols = std::max(1, width);
        hh.host_rows = std::max(1, height);
        hh.cell_w = cell_w;
        hh.cell_h = cell_h;
        // Capped at the screen while host_cols keeps the full count: 100 columns of 12 pixels want
        // 1200 and get 1024 on a screen of that width.
        hh.client_w = std::min(hh.host_cols * cell_w, sw);
        hh.client_h = std::min(hh.host_rows * cell_h, sh);
        // Equal limits pin the window: resized brings each other size back to this one.
        hh.min_w = hh.max_w = hh.client_w;
        hh.min_h = hh.max_h = hh.client_h;
    } else {
        // Both are divisors below, so neither may be 0.
        cols = std::max(1, cols);
        rows = std::max(1, rows);
        // A fixed font sets the cell and lets the grid follow, so 640 by 480 holds 80 by 30.
        // Otherwise the cell follows from the wanted grid: 800 by 480 for 80 by 25 gives 10 by 19.
        if (fixed_font) {
            cell_w = 8;
            cell_h = 16;
        } else {
            cell_w = width / cols;
            cell_h = height / rows;
        }
        // Raising the cell also widens the window so that the columns still fit: 200 pixels for 80
        // columns give a cell of 2, raised to 4, and the width becomes 320.
        if (cell_w < kMinCellW) {
            cell_w = kMinCellW;
            width = std::max(width, cols * cell_w);
        }
        if (cell_h < kMinCellH) {
            cell_h = kMinCellH;
            height = std::max(height, rows * cell_h);
        }
        hh.cell_w = cell_w;
        hh.cell_h = cell_h;
        // Counted again from the final cell, so the grid can exceed the one asked for: 719 pixels
        // for 80 columns give a cell of 8, 89 columns and a client width of 712.
        hh.host_cols = width / cell_w;
        hh.host_rows = height / cell_h;
        hh.client_w = hh.host_cols * cell_w;
        hh.client_h = hh.host_rows * cell_h;
        hh.min_w = kMinClientW;
        hh.min_h = kMinClientH;
        // A client area larger than the screen raises the maximum too; otherwise the next resize
        // would cut off part of the grid.
        hh.max_w = std::max(sw, hh.client_w);
        hh.max_h = std::max(sh, hh.client_h);
        width = hh.client_w;
        height = hh.client_h;
    }

    // A configured position keeps the whole window on the screen (the frame
    // may still hang over the right and bottom edges); 0 and -1 keep their
    // meanings (centred, the system's choice).
    auto onScreen = [](int pos, int size, int screen) {
        if (pos == 0 || pos == -1 || screen <= 0) return pos;
        // A window 800 wide on a screen of 1024 may start at 1..224, so 500 becomes 224. The lower
        // bound of 1 keeps results away from the special values 0 and -1, and the inner max keeps
        // the bounds in order when the window is larger than the screen.
        return std::clamp(pos, 1, std::max(1, screen - size));
    };
    hh.win_x = onScreen(hh.win_x, hh.client_w, sw);
    hh.win_y = onScreen(hh.win_y, hh.client_h, sh);
    // Hands the corrected position to the moveWindow call below, which is skipped when x is -1.
    if (x != -1) {
        x = hh.win_x;
        y = hh.win_y;
    }

    // State 0 is a first opening, 1 a window hidden by ZHostHideWindow, 2 one already shown. The
    // first opening also resets the text styles; in state 2 neither branch runs, and the existing
    // window is just resized, moved and shown.
    if (gHostWin.window_state == 0) {
        if (!h.openWindow(hh.client_w, hh.client_h, hh.win_x, hh.win_y)) {
            h.messageBox("ZSCREEN Window", "Failed to create window - aborting.");
            h.exitProcess(1);
        }
        h.setTitle("ZSCREEN Window");
        gHostText.underline = 0;
        gHostText.emphasis = 0;
        hh.reverse = reverse;
    } else if (gHostWin.window_state == 1) {
        if (!h.openWindow(hh.client_w, hh.client_h, hh.win_x, hh.win_y)) {
            h.messageBox("ZSCREEN Window", "Failed to create window - aborting.");
            h.exitProcess(1);
        }
        gHostDefaults.raster_op = 13;
    }
    h.setClientSize(hh.client_w, hh.client_h);
    if (x != -1) h.moveWindow(x, y);
    h.showWindow();
    gHostWin.window_state = 2;
    gHostText.cursor_visible = 0;

    // True-colour displays report more than 256 colours: the count asked for
    // is kept for 256, anything else becomes 256.
    hh.colour_count = colours == 256 || colours == 2 ? colours : 256;
    if (mode == 1) gHostWin.graphics_ready = 1;
    h.markDirty();
}

void ZHostSetTitle(std::string_view text) {
    std::string_view t = trimRight(text);
    // A title with nothing left after trimming is sent as one blank instead of an empty string.
    hostInstance().setTitle(t.empty() ? std::string(1, ' ') : std::string(t));
}

void ZHostHideWindow() {
    // State 1 makes the next ZHostOpenWindow call open the window again; hiding a window that is
    // not shown does nothing.
    if (gHostWin.window_state == 2) {
        hostInstance().hideWindow();
        gHostWin.window_state = 1;
    }
}

// ---------------------------------------------------------------- events

int ZHostQueued() { return slotCount(); }

void ZHostQueue(int code, int x, int y, std::uint32_t time) {
    if (code == 0) return;  // a NUL key is never queued
    // Positive codes are keys and pass without a mask test. A negative code needs a known class
    // whose bit is set, or it disappears here without counting as dropped.
    if (code < 0) {
        int k = eventClass(code);
        if (k < 0 || (gHostWin.event_mask & (1 << k)) == 0) return;
    }
    int next = (gHostQueue.write + 1) % kZEventRing;
    if (next == gHostQueue.read) {  // full: the newest is refused, the waiting ones stay
        ++gHostQueue.dropped;
        return;
    }
    HostEventSlot& s = gHostQueue.slot(gHostQueue.write);
    s.code = code;
    s.x = x;
    s.y = y;
    // Codes outside this range leave the old stamp in the slot; ZHostEventWait uses the same range
    // and hands out no time for them.
    if (code >= -257 && code <= -251) s.time = time;
    gHostQueue.write = next;
}

namespace {
// A position held inside the confinement rectangle (when confined); true
// when it had to be moved.
bool confine(int& x, int& y) {
    const HostWindowState& w = gHostWin;
    if (!w.confined) return false;
    const int cx = std::clamp(x, w.conf_x1, w.conf_x2), cy = std::clamp(y, w.conf_y1, w.conf_y2);
    const bool moved = cx != x || cy != y;
    x = cx;
    y = cy;
    return moved;
}
}  // namespace

void ZHostConfinePointer(int x1, int y1, int x2, int y2) {
    HostWindowState& w = gHostWin;
    const Framebuffer& fb = hostInstance().framebuffer();
    const int mx = std::max(fb.width - 1, 0), my = std::max(fb.height - 1, 0);
    // The corners may come in either order and are cut to the present client area: 700 and 100 in
    // a buffer 640 wide become 100..639. The clamp in confine requires the low limit not to exceed
    // the high one.
    w.conf_x1 = std::clamp(std::min(x1, x2), 0, mx);
    w.conf_x2 = std::clamp(std::max(x1, x2), 0, mx);
    w.conf_y1 = std::clamp(std::min(y1, y2), 0, my);
    w.conf_y2 = std::clamp(std::max(y1, y2), 0, my);
    w.confined = 1;
}

void ZHostConfineOff() { gHostWin.confined = 0; }

void ZHostConfinePull(int x, int y) {
    if (!gHostWin.confined) return;
    Host& h = hostInstance();
    int px = 0, py = 0;
    h.mousePosition(px, py);
    // Here confine serves as a test on the present position: a pointer inside both the limits and
    // the window stays where it is. The second call holds the target inside the limits.
    if (!confine(px, py) && h.pointerInWindow()) return;
    confine(x, y);
    h.warpMouse(x, y);
}

void ZHostDispatch(const HostEvent& ev) {
    switch (ev.kind) {
        case HostEvent::CloseRequest:
            closeRequested();
            break;
        case HostEvent::Expose:
            // Nothing is painted while minimised; resized queues a repaint when the window comes
            // back.
            if (gHostWin.minimised) break;
            if (!gHostWin.skip_next_paint || gHostDefaults.text_window)
                queueExpose();
            else
                gHostWin.skip_next_paint = 0;
            break;
        case HostEvent::Resize:
            resized(ev);
            break;
        case HostEvent::KeyDown:
        case HostEvent::Char: {
            HostEvent next;
            bool have_next = false;
            if (ev.kind == HostEvent::KeyDown) {
                // Translating a key press may depend on the event behind it, so one event is read
                // ahead unless one is already held. It is dropped only if the translation used it
                // up; otherwise nextHostEvent delivers it next.
                if (!gHostQueue.have_ahead)
                    gHostQueue.have_ahead = hostInstance().pollEvent(gHostQueue.ahead) ? 1 : 0;
                if (gHostQueue.have_ahead) {
                    next = gHostQueue.ahead;
                    have_next = true;
                }
            }
            bool took_next = false;
            int alt_close = 0;
            int x = 0, y = 0;
            // Key entries are queued with the current pointer position, held inside the limits,
            // and with time 0.
            hostInstance().mousePosition(x, y);
            confine(x, y);
            int codes[2] = {0, 0};
            int n = ZHostTranslateKey(ev, have_next ? &next : nullptr, took_next, codes, alt_close);
            if (took_next) gHostQueue.have_ahead = 0;
            for (int i = 0; i < n; ++i) ZHostQueue(codes[i], x, y, 0);
            // Comes after the queueing, so that codes from the same key stand in the ring before
            // the close event.
            if (alt_close) closeRequested();
            break;
        }
        case HostEvent::MouseMove: {
            int x = ev.x, y = ev.y;
            // A move out of the limits is held at their edge, and the
            // pointer put back there.
            if (confine(x, y)) hostInstance().warpMouse(x, y);
            ZHostQueue(kEvMove, x, y, ev.time_ms);
            break;
        }
        case HostEvent::MouseDown:
        case HostEvent::MouseUp: {
            int x = ev.x, y = ev.y;
            confine(x, y);
            // Codes count downwards by button: presses of 1..3 give -251..-253 and releases
            // -254..-256, so letting go of button 2 queues -255. Other buttons are ignored.
            const int base = ev.kind == HostEvent::MouseDown ? -250 : -253;
            if (ev.button >= 1 && ev.button <= 3) ZHostQueue(base - ev.button, x, y, ev.time_ms);
            break;
        }
        default:
            break;
    }
}

void ZHostEventPoll(int& code) {
    for (;;) {
        // Host events are fetched only while the ring is empty, one at a time, until one leaves an
        // entry or the host has no more.
        if (slotCount() == 0) {
            HostEvent ev;
            if (nextHostEvent(ev, 0)) {
                ZHostDispatch(ev);
                continue;
            }
            code = kZEventNone;
            return;
        }
        const HostEventSlot& s = gHostQueue.slot(gHostQueue.read);
        if (s.code > 0) {
            code = 0;
            return;
        }
        // The mask may have changed since the entry was queued, so a disabled event at the head is
        // removed and the next one examined.
        if (!enabled(s.code)) {
            gHostQueue.read = (gHostQueue.read + 1) % kZEventRing;
            continue;
        }
        code = s.code;
        // Left in the ring, the request would be reported again to a caller that redraws and then
        // polls once more.
        if (code == kEvExposeText) gHostQueue.read = (gHostQueue.read + 1) % kZEventRing;
        return;
    }
}

void ZHostEventWait(int& code, int& x, int& y, std::uint32_t& time) {
    for (;;) {
        while (slotCount() == 0) {
            HostEvent ev;
            // Shows finished drawing before the wait. With an event held ahead no wait follows, so
            // presenting can be put off.
            if (!gHostQueue.have_ahead) hostInstance().presentNow();
            if (nextHostEvent(ev, -1))
                ZHostDispatch(ev);
            else
                hostInstance().sleepMs(10);  // a host that cannot wait (no window): never spin
        }
        const HostEventSlot s = gHostQueue.slot(gHostQueue.read);
        gHostQueue.read = (gHostQueue.read + 1) % kZEventRing;
        // Tests the mask as it is now, not as it was at queueing time; a text expose passes
        // regardless.
        if (s.code < 0 && s.code != kEvExposeText && !enabled(s.code)) continue;
        code = s.code;
        // For codes of -258 and below the caller's x and y stay untouched.
        if (code > -258) {
            x = s.x;
            y = s.y;
        }
        if (code >= -257 && code <= -251) time = s.time;
        return;
    }
}

void ZHostTimerWait(int n) {
    if (n <= 0) return;
    Host& h = hostInstance();
    gHostHandles.timer_running = 1;
    std::uint32_t start = h.ticks();
    // Hundredths become the milliseconds that ticks counts: 25 gives 250. The unsigned difference
    // below stays right when the counter wraps: from 0xFFFFFFF6 to 0x0000000A is 20.
    std::uint32_t span = std::uint32_t(n) * 10u;
    h.presentNow();
    for (;;) {
        std::uint32_t used = h.ticks() - start;
        if (used >= span) break;
        HostEvent ev;
        // Waits for the rest of the span only, so arriving events do not prolong the delay.
        if (nextHostEvent(ev, int(span - used))) ZHostDispatch(ev);
    }
    gHostHandles.timer_running = 0;
}

void ZHostMouseOp(int op, int x, int y, int& value) {
    Host& h = hostInstance();
    switch (op) {
        case 1:
            gHostWin.event_mask = value;
            break;
        case 6:
            h.warpMouse(x, y);
            break;
        case 10:
            // The wish is recorded even when out of range, but the host is called only for a shape
            // in 0..7 that differs from the one set.
            gHostWin.pointer_wanted = value;
            if (value >= 0 && value <= 7 && value != gHostWin.pointer_set) {
                h.setPointerShape(value);
                gHostWin.pointer_set = value;
            }
            break;
        case 11:
            value = h.mousePresent() ? 1 : 0;
            break;
        default:
            break;
    }
}

void ZHostScreenMetrics(int& width, int& height, int& colours) {
    hostInstance().screenSize(width, height);
    colours = 1 << 24;
}

void ZHostClientCells(int& columns, int& rows, int& width, int& height) {
    const HostHandles& hh = gHostHandles;
    width = hh.client_w;
    height = hh.client_h;
    // A cell size of 0 yields a count of 0 instead of a division by zero.
    columns = hh.cell_w > 0 ? width / hh.cell_w : 0;
    rows = hh.cell_h > 0 ? height / hh.cell_h : 0;
}

void ZHostKeyboardType(int& kind, int& function_keys) {
    kind = 16;  // an enhanced keyboard
    function_keys = 12;
}

// ---------------------------------------------------------------- cells

void ZHostSetTextColours(int fg, int bg) {
    gHostText.fg = fg & 15;
    gHostText.bg = bg & 15;
}

void ZHostSetUnderline(bool on) {
    // The value is the distance of the line from the lower end of the cell, not its thickness: 1
    // is the last pixel row, 2 the one above it.
    gHostText.underline = on ? (gHostHandles.cell_h < 12 ? 1 : 2) : 0;
}

void ZHostSetEmphasis(bool on) { gHostText.emphasis = on ? 1 : 0; }

void ZHostDrawText(int col, int row, const unsigned char* s, int n) {
    if (n <= 0 || gHostHandles.cell_w <= 0) return;
    const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
    Framebuffer& f = fb();
    // Cells count from 1 and pixels from 0: column 3 with cells 8 wide starts at pixel 16.
    int x = (col - 1) * cw, y = (row - 1) * ch;
    std::uint32_t fg = textRgb(gHostText.fg);
    drawCells(f, x, y, cw, ch, s, n, fg, textRgb(gHostText.bg),
              gHostDefaults.text_window ? CodePage::CP437 : CodePage::CP1252, 0);
    if (gHostText.underline > 0) {
        int uy = y + ch - gHostText.underline;
        if (uy >= 0 && uy < f.height)
            for (int xx = std::max(x, 0); xx < std::min(x + n * cw, f.width); ++xx)
                f.at(xx, uy) = fg;
    }
    hostInstance().markDirty();
}

void ZHostFillCells(int c1, int r1, int c2, int r2, bool to_edges) {
    const HostHandles& hh = gHostHandles;
    if (hh.cell_w <= 0) return;
    int x0 = (c1 - 1) * hh.cell_w, y0 = (r1 - 1) * hh.cell_h;
    // The last pixel inside the rectangle: columns 2..3 with cells 8 wide cover pixels 8..23.
    int x1 = c2 * hh.cell_w - 1, y1 = r2 * hh.cell_h - 1;
    if (to_edges) {
        // The framebuffer may extend past the last whole cell, and this strip would otherwise keep
        // its old pixels.
        if (c2 >= hh.host_cols) x1 = fb().width - 1;
        if (r2 >= hh.host_rows) y1 = fb().height - 1;
    }
    fillPixels(x0, y0, x1, y1, textRgb(gHostText.bg));
    hostInstance().markDirty();
}

void ZHostScrollCells(int c1, int r1, int c2, int r2, int n, int dir) {
    const HostHandles& hh = gHostHandles;
    if (hh.cell_w <= 0 || n <= 0) return;
    Framebuffer& f = fb();
    const int cw = hh.cell_w, ch = hh.cell_h;
    int x0 = std::max((c1 - 1) * cw, 0), x1 = std::min(c2 * cw - 1, f.width - 1);
    int y0 = std::max((r1 - 1) * ch, 0), y1 = std::min(r2 * ch - 1, f.height - 1);
    if (x1 < x0 || y1 < y0) return;
    if (dir == 1 || dir == 2) {
        int d = n * ch;
        if (dir == 1) {
            // Runs from the top so that each source row is read before it is overwritten. With
            // cells 16 high and n at 2, row y receives row y + 32.
            for (int y = y0; y + d <= y1; ++y)
                std::memmove(f.row(y) + x0, f.row(y + d) + x0, std::size_t(x1 - x0 + 1) * 4);
            // When the distance reaches the height of the rectangle no row is copied, and the
            // bound at y0 makes the fill cover all of it.
            fillPixels(x0, std::max(y0, y1 - d + 1), x1, y1, textRgb(gHostText.bg));
        } else {
            // Moving down needs the opposite order, from the bottom up, or the first rows would be
            // repeated over the rest.
            for (int y = y1; y - d >= y0; --y)
                std::memmove(f.row(y) + x0, f.row(y - d) + x0, std::size_t(x1 - x0 + 1) * 4);
            fillPixels(x0, y0, x1, std::min(y1, y0 + d - 1), textRgb(gHostText.bg));
        }
    } else {
        int d = n * cw;
        for (int y = y0; y <= y1; ++y) {
            std::uint32_t* r = f.row(y);
            // A shift at least as wide as the rectangle leaves nothing to move, and the byte count
            // would no longer be positive. Source and target overlap within the row, hence
            // memmove.
            if (d <= x1 - x0) {
                if (dir == 3)
                    std::memmove(r + x0, r + x0 + d, std::size_t(x1 - x0 + 1 - d) * 4);
                else
                    std::memmove(r + x0 + d, r + x0, std::size_t(x1 - x0 + 1 - d) * 4);
            }
        }
        if (dir == 3)
            fillPixels(std::max(x0, x1 - d + 1), y0, x1, y1, textRgb(gHostText.bg));
        else
            fillPixels(x0, y0, std::min(x1, x0 + d - 1), y1, textRgb(gHostText.bg));
    }
    hostInstance().markDirty();
}

void ZHostSavePixels(int slot, int c1, int r1, int c2, int r2, bool restore) {
    if (slot < 0 || slot > 20) return;
    HostPixelSave& s = gHostText.saves[std::size_t(slot)];
    Framebuffer& f = fb();
    const HostHandles& hh = gHostHandles;
    if (!restore) {
        s.x = std::max((c1 - 1) * hh.cell_w, 0);
        s.y = std::max((r1 - 1) * hh.cell_h, 0);
        int x1 = std::min(c2 * hh.cell_w, f.width), y1 = std::min(r2 * hh.cell_h, f.height);
        // Clipping can leave no pixels at all; the size is then 0 instead of negative.
        s.w = std::max(0, x1 - s.x);
        s.h = std::max(0, y1 - s.y);
        s.client_w = hh.client_w;
        s.client_h = hh.client_h;
        s.px.resize(std::size_t(s.w) * std::size_t(s.h));
        for (int y = 0; y < s.h; ++y)
            std::memcpy(s.px.data() + std::size_t(y) * std::size_t(s.w), f.row(s.y + y) + s.x,
                        std::size_t(s.w) * 4);
        s.used = 1;
        return;
    }
    if (!s.used) return;
    if (s.client_w == hh.client_w && s.client_h == hh.client_h && s.x + s.w <= f.width &&
        s.y + s.h <= f.height) {
        for (int y = 0; y < s.h; ++y)
            std::memcpy(f.row(s.y + y) + s.x, s.px.data() + std::size_t(y) * std::size_t(s.w),
                        std::size_t(s.w) * 4);
        hostInstance().markDirty();
    }
    // A save serves one restore: the slot is emptied even when the client size differed and
    // nothing was copied.
    s.used = 0;
    s.px.clear();
}

void ZHostDrawCursor(int col, int row, int shape, int cell_bg) {
    (void)cell_bg;
    const HostHandles& hh = gHostHandles;
    if (hh.cell_w <= 0) return;
    Framebuffer& f = fb();
    int x0 = (col - 1) * hh.cell_w, y0 = (row - 1) * hh.cell_h;
    int x1 = x0 + hh.cell_w - 1, y1 = y0 + hh.cell_h - 1;
    // Shape 1 is the three lowest pixel rows, 3 the whole cell without its top row, and others a
    // bar two pixels wide that leaves out the top and bottom rows.
    if (shape == 1) {
        y0 = y1 - 2;
    } else if (shape == 3) {
        y0 += 1;
    } else {
        x1 = x0 + 1;
        y0 += 1;
        y1 -= 1;
    }
    // XOR inverts the colours, so the same call at the same place and shape brings the old pixels
    // back, provided nothing was drawn there in between.
    for (int y = std::max(y0, 0); y <= std::min(y1, f.height - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, f.width - 1); ++x) f.at(x, y) ^= 0xFFFFFFu;
    // Flips with each draw, and so tells whether the cursor is on the screen; shape and cell are
    // kept because removal needs the same values.
    gHostText.cursor_visible ^= 1;
    gHostText.cursor_shape_drawn = shape;
    gHostText.cursor_col = col;
    gHostText.cursor_row = row;
    hostInstance().markDirty();
}

void ZHostBeep() { hostInstance().beep(); }
