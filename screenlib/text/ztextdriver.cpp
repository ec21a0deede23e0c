/*
 * Carries out the numbered text operations on the host window. ZTextDriverCall picks the routine
 * by operation number; operands come from gZTx.a, and operations that yield a value put it back
 * into operand 5. Drawing text or filling cells here does not touch the buffer gZScr, which
 * callers update themselves. Area save and restore is the exception and moves the buffer cells
 * together with the screen pixels.
 */
#include "screenlib/text/ztextdriver.h"

#include <algorithm>
#include <vector>

#include "screenlib/text/zgraphics_seam.h"
#include "screenlib/text/zhost.h"
#include "screenlib/text/zkeytrans.h"
#include "screenlib/text/zscreenmode.h"
#include "screenlib/text/zstate.h"

namespace {

// The three tables share one order of entries, since frameChars copies whichever it picks by
// position. A change of order in one must be made in the others.
constexpr unsigned char kFrameSingle[24] = {191, 218, 217, 192, 180, 195, 194, 193,
                                            197, 196, 179, 241, 243, 242, 216, 227,
                                            248, 177, 24,  25,  26,  27,  249, 254};
constexpr unsigned char kFrameDouble[24] = {187, 201, 188, 200, 185, 204, 203, 202,
                                            206, 205, 186, 241, 243, 242, 216, 227,
                                            248, 177, 24,  25,  26,  27,  249, 254};
constexpr unsigned char kFrameGraphics[24] = {'+', '+', '+', '+', '+', '+', '+', '+',
                                              '+', '-', '|', 177, 32,  32,  32,  32,
                                              176, 32,  '^', 'v', '>', '<', 183, 215};

// Three bytes per cell, row by row. The caller clips the rectangle and provides the room;
// restoreCells reads the same layout and changes the buffer alone, not the display.
void saveCells(unsigned char* dst, int c1, int r1, int c2, int r2) {
    std::size_t k = 0;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            dst[k++] = gZScr.ch(c, r);
            dst[k++] = gZScr.attr(c, r);
            dst[k++] = gZScr.colour(c, r);
        }
}

void restoreCells(const unsigned char* src, int c1, int r1, int c2, int r2) {
    std::size_t k = 0;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            gZScr.ch(c, r) = src[k++];
            gZScr.attr(c, r) = src[k++];
            gZScr.colour(c, r) = src[k++];
        }
}

// Rectangle of operands 1-4 clipped to the screen buffer; false when empty.
bool operandRect(int& c1, int& r1, int& c2, int& r2) {
    c1 = std::max(gZTx.a(1), 1);
    r1 = std::max(gZTx.a(2), 1);
    // Limited by both screen and buffer, since the result is used to index the buffer as well as
    // for host calls.
    c2 = std::min(gZTx.a(3), std::min(gZGeo.cols, kZMaxCols));
    r2 = std::min(gZTx.a(4), std::min(gZGeo.rows, kZMaxRows));
    return c1 <= c2 && r1 <= r2;
}

void screenSetup() {
    int sw = 0, sh = 0, colours = 0;
    ZHostScreenMetrics(sw, sh, colours);
    gZGeo.screen_w = sw;
    gZGeo.screen_h = sh;
    gZGeo.screen_colours = colours;
    gHostHandles.colour_count = 256;
    // A negative request is a size in pixels, any other value means eight tenths of the screen: on
    // a width of 1920, -640 gives 640 and 0 gives 1536. Neither may exceed the screen.
    int w = gHostRequest.pixelh < 0 ? -gHostRequest.pixelh : sw * 8 / 10;
    int h = gHostRequest.pixelv < 0 ? -gHostRequest.pixelv : sh * 8 / 10;
    w = std::min(w, sw);
    h = std::min(h, sh);
    gZGeo.mode(4, 2) = gZGeo.mode(7, 2) = w;
    gZGeo.mode(5, 2) = gZGeo.mode(8, 2) = h;
    int c10 = gZOptTab.cur(10), c11 = gZOptTab.cur(11);
    // Columns and rows from the options are taken together or not at all: if either is outside the
    // buffer's size, both mode entries stay as they were.
    if (c10 >= 1 && c10 <= kZMaxCols && c11 >= 1 && c11 <= kZMaxRows) {
        gZGeo.mode(2, 1) = c10;
        gZGeo.mode(3, 1) = c11;
    }
    gZTx.cursor_shapes = {5, 5};
}

void colours() {
    const int bg = gZTx.a(1), fg = gZTx.a(2), bits = gZTx.a(4);
    const bool bold = (bits & 2) != 0;
    // A recorded attribute byte of 255 forces the colours to be sent, whatever the bold bit says.
    const bool bold_changed = ((gZAttr.drv_attr ^ bits) & 2) != 0 || gZAttr.drv_attr == 255;
    // Skips the host calls when nothing visible differs from the last values sent. Bits 1 and 4
    // are left out of the comparison, so a change of flash alone does nothing.
    if (bg == gZAttr.drv_bg && fg == gZAttr.drv_fg && ((bits ^ gZAttr.drv_attr) & ~1 & ~4) == 0)
        return;
    if (bold_changed || bg != gZAttr.drv_bg || fg != gZAttr.drv_fg) {
        // Bold is shown as the bright form of the colour: 4 becomes 12, while 9 is bright already
        // and stays. This is why a change of bold also sends the colours.
        int f = bold && fg < 8 ? fg + 8 : fg;
        ZHostSetTextColours(f, bg);
    }
    ZHostSetEmphasis((bits & 8) != 0);
    ZHostSetUnderline((bits & 32) != 0);
}

void writeRun(bool down) {
    int n = std::min(gZTx.a(5), kZWorkText);
    if (n <= 0) return;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(gZTx.work.data());
    if (down) {
        // Downward text goes out one character at a time, each a row lower in the same column.
        for (int k = 0; k < n; ++k) ZHostDrawText(gZTx.cur_col, gZTx.cur_row + k, s + k, 1);
    } else {
        ZHostDrawText(gZTx.cur_col, gZTx.cur_row, s, n);
    }
}

void openTextWindow() {
    int cw = gHostRequest.font_w, ch = gHostRequest.font_h;
    int x = -1, y = -1;
    // Only the first text window is given a position; later ones pass -1 for both coordinates.
    if (gHostRequest.first_text) {
        x = gHostRequest.winpos_x == -1 ? 40 : gHostRequest.winpos_x;
        y = gHostRequest.winpos_x == -1 ? 40 : gHostRequest.winpos_y;
        gHostRequest.first_text = 0;
    }
    int cols = gZTx.a(1), rows = gZTx.a(2);
    ZHostOpenWindow(0, cols, rows, cw, ch, cols, rows, x, y, gHostHandles.colour_count,
                    gHostRequest.sysmenu, gZConfig.reverse, 0);
    ZHostSetTitle(gZConfig.title_text.view());
    // 255 has bit 32 set, so without the first test that value would switch underlining on.
    ZHostSetUnderline((gZAttr.drv_attr != 255) && (gZAttr.drv_attr & 32));
}

void frameChars() {
    const unsigned char* t =
        gZGeo.kind >= 2 ? kFrameGraphics : (gZFrame.style % 2 == 1 ? kFrameSingle : kFrameDouble);
    for (int i = 1; i <= 24; ++i) gZTx.frame_chars(i) = t[i - 1];
}

void readEvent() {
    // Operand 5 is both request and result: 0 polls, anything else waits for an event, and the
    // event code replaces it. It must be set again before each call. A poll leaves the event time
    // and pointer position unchanged.
    if (gZTx.a(5) == 0) {
        int code = 0;
        ZHostEventPoll(code);
        gZTx.a(5) = code;
        return;
    }
    int code = 0, x = 0, y = 0;
    std::uint32_t t = 0;
    ZHostEventWait(code, x, y, t);
    if (code == kEvExposeGraphics) ZScreenSizeUpdate();
    if (code >= -257 && code <= -251) gZIn.event_time = t;
    // The position is frozen while rubber_band is set, and the tests on the cell size prevent a
    // division by zero.
    if (code >= -257 && !gZIn.rubber_band && gHostHandles.cell_w > 0 && gHostHandles.cell_h > 0) {
        // Cells count from 1: with cells 8 pixels wide, x = 17 gives 17 / 8 + 1 = column 3.
        gZIn.pos_col = x / gHostHandles.cell_w + 1;
        gZIn.pos_row = y / gHostHandles.cell_h + 1;
        if (gZGeo.kind != 1) {
            gZIn.pos_x = float(x);
            // Host pixels count from the top and pos_y from the bottom: at a height of 480, y =
            // 100 gives 380.
            gZIn.pos_y = float(gZGeo.px_h - y);
        }
    }
    gZTx.a(5) = code;
}

void areaSave(bool window) {
    int c1, r1, c2, r2;
    bool ok = operandRect(c1, r1, c2, r2);
    // Operand 5 chooses the direction: 0 saves, anything else restores.
    bool restore = gZTx.a(5) != 0;
    if (!window) {
        if (!ok) return;
        if (!restore) {
            // There is one such area, so a new save replaces the last. The bytes carry no record
            // of their shape; a restore must name the same rectangle.
            gZWin.area_save.resize(std::size_t((c2 - c1 + 1) * (r2 - r1 + 1) * 3));
            saveCells(gZWin.area_save.data(), c1, r1, c2, r2);
            ZHostSavePixels(0, c1, r1, c2, r2, false);
        } else {
            // If the last save was smaller than this rectangle, the buffer is left alone rather
            // than read past the end of the saved bytes.
            if (gZWin.area_save.size() >= std::size_t((c2 - c1 + 1) * (r2 - r1 + 1) * 3))
                restoreCells(gZWin.area_save.data(), c1, r1, c2, r2);
            ZHostSavePixels(0, c1, r1, c2, r2, true);
        }
        return;
    }
    const int n = gZWin.count;
    if (n < 1 || n > kZMaxWindows || !ok) return;
    const int start = gZWin.w(n).save_start;
    const int cells = (c2 - c1 + 1) * (r2 - r1 + 1);
    // save_start counts from 1 and a cell takes 3 units: 10 x 5 cells from start 1 need 0 + 150
    // units. When they do not fit, the cells are skipped but the pixels are still handled.
    const bool fits = start >= 1 && start - 1 + 3 * cells <= kZWinSaveUnits;
    if (!restore) {
        if (fits) saveCells(&gZWin.save(start), c1, r1, c2, r2);
        // Operand 1 is tested as given, before clipping: 0 saves the cells without the pixels, and
        // on a restore it does nothing at all.
        if (gZTx.a(1) != 0) ZHostSavePixels(n, c1, r1, c2, r2, false);
    } else if (gZTx.a(1) != 0) {
        if (fits) restoreCells(&gZWin.save(start), c1, r1, c2, r2);
        ZHostSavePixels(n, c1, r1, c2, r2, true);
    }
}

}  // namespace

int ZTextDriverCall(int op) {
    switch (op) {
        case 2:
            ZHostHideWindow();
            break;
        // These operations are accepted and do nothing; ZTextCursorSend, for one, uses operation
        // 3.
        case 3:
        case 6:
        case 7:
        case 10:
        case 11:
        case 14:
        case 20:
            break;
        case 4:
            ZHostFillCells(1, 1, gZGeo.cols, gZGeo.rows, true);
            break;
        case 5:
            ZHostFillCells(1, gZTx.a(2), gZGeo.cols, gZTx.a(2), true);
            break;
        case 8:
            colours();
            break;
        case 9:
            // Operand 5 holds the key on entry and its translation on return.
            gZTx.a(5) = ZTextTranslateKey(gZTx.a(5), gZIn.keypad_mode);
            break;
        // Both scroll operations make the same host call; operand 6 carries the direction.
        case 12:
        case 24:
            ZHostScrollCells(gZTx.a(1), gZTx.a(2), gZTx.a(3), gZTx.a(4), gZTx.a(5), gZTx.a(6));
            break;
        case 13:
            ZHostFillCells(gZTx.a(1), gZTx.a(2), gZTx.a(3), gZTx.a(4), false);
            break;
        case 15:
        case 25:
            areaSave(false);
            break;
        case 16:
            openTextWindow();
            break;
        case 17:
            writeRun(true);
            break;
        case 18:
            writeRun(false);
            break;
        case 19:
            frameChars();
            break;
        case 21:
            ZHostBeep();
            break;
        case 22: {
            int c = gZTx.cur_col, r = gZTx.cur_row;
            // The background comes from the buffer cell under the cursor, or is 0 when the cursor
            // is outside the buffer. Masking cursor_which with 1 keeps the index within the two
            // shapes.
            int bg = (c >= 1 && c <= kZMaxCols && r >= 1 && r <= kZMaxRows)
                         ? gZScr.colour(c, r) >> 4
                         : 0;
            ZHostDrawCursor(c, r, gZTx.cursor_shapes[std::size_t(gZTx.cursor_which & 1)], bg);
            break;
        }
        case 23:
            readEvent();
            break;
        case 26:
            areaSave(true);
            break;
        case 27:
            ZHostSetTitle(gZConfig.title_text.view());
            break;
        // Any number not listed above runs the screen setup, so a new operation needs its own
        // case.
        default:
            screenSetup();
            break;
    }
    return 0;
}
