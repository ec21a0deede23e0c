/*
 * Chooses, opens and measures the display modes kept in the table gZGeo.mode(field, mode).
 * ZLibTerminalSetup fills the table and the defaults, then enters mode 0, so it has to run before
 * the rest. ZScreenModeSet picks the row nearest to a request and passes it to ZScreenModeN, which
 * opens the window, derives the sizes in use through ZScreenModeSetup and ZScreenModeSize, and
 * resets colours, cursor and mouse. After a window change ZScreenSizeUpdate writes the new size
 * into the current row and derives the sizes again.
 */
#include "screenlib/text/zscreenmode.h"

#include <algorithm>

#include "screenlib/text/zgraphics_seam.h"
#include "screenlib/text/zhost.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zliberrorreport.h"
#include "screenlib/text/zmouse.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/ztextdriver.h"

// Hooks through which the graphics side takes part. Each is tested before its call, so the text
// side also works with none installed.
ZGraphicsSeam gZGraphicsSeam;

namespace {

bool hasLetter(std::string_view s, char up) {
    // up must be a capital, since the letters are raised to upper case before the comparison.
    for (char c : s)
        if (std::toupper(static_cast<unsigned char>(c)) == up) return true;
    return false;
}

int modeKind(int m) {
    // Kinds from 2 up count as one graphics kind, so the 5 of mode 2 becomes 2. An unused row
    // keeps 0 and matches neither search in ZScreenModeSet.
    int k = gZGeo.mode(1, m);
    return k >= 2 ? 2 : k;
}

// Opens the host window in graphics mode for display mode 2 (used until the
// graphics side installs its own opening).
void openGraphicsDefault() {
    int w = gZGeo.mode(4, 2), h = gZGeo.mode(5, 2);
    int cols = gZGeo.mode(2, 2), rows = gZGeo.mode(3, 2);
    int cw = 0, ch = 0;
    int x = -1, y = -1;
    // The requested position serves the first graphics window only; later openings pass -1 for
    // both coordinates. A winpos_x of -1 also discards the requested y.
    if (gHostRequest.first_graphics) {
        x = gHostRequest.winpos_x;
        y = gHostRequest.winpos_x == -1 ? -1 : gHostRequest.winpos_y;
        gHostRequest.first_graphics = 0;
    }
    ZHostOpenWindow(1, w, h, cw, ch, cols, rows, x, y, 256, gHostRequest.sysmenu, gZConfig.reverse,
                    0);
    // Fields 7 and 8 must be filled as well, because ZScreenModeSize takes the pixel size in use
    // from them.
    gZGeo.mode(4, 2) = gZGeo.mode(7, 2) = w;
    gZGeo.mode(5, 2) = gZGeo.mode(8, 2) = h;
    ZHostSetTitle(gZConfig.title_graphics.view());
}

void clearGraphicsDefault() {
    Framebuffer& f = hostInstance().framebuffer();
    // The background sits above the low four bits of the colour word: 23 is foreground 7 on
    // background 1.
    std::fill(f.px.begin(), f.px.end(), ZHostTextRgb(gZScr.cur_colour >> 4));
    hostInstance().markDirty();
}

}  // namespace

int ZScreenModeField(int k, int n) {
    if (n < 0 || n >= kZModes || k < 1 || k > 8) return 0;
    return gZGeo.mode(k, n);
}

// Derives one group of values for the current mode: 0 cells, 1 pixels, 2 graphics extents, 3 the
// graphics area. Group 2 reads the pixel size left by group 1, so after a change of size they must
// run in that order.
void ZScreenModeSize(int k) {
    const int m = gZGeo.cur_mode;
    switch (k) {
        case 0:
            gZGeo.cols = std::clamp(gZGeo.mode(2, m), 1, kZMaxCols);
            gZGeo.rows = std::clamp(gZGeo.mode(3, m), 1, kZMaxRows);
            break;
        case 1:
            gZGeo.px_w = gZGeo.mode(7, m);
            gZGeo.px_h = gZGeo.mode(8, m);
            // The highest coordinate, not the size: a width of 800 gives 799.
            gZGeo.max_x = gZGeo.px_w - 1;
            gZGeo.max_y = gZGeo.px_h - 1;
            break;
        case 2:
            // Text mode has fixed extents whatever the window measures; the other kinds follow the
            // pixel size, so 800 gives 799.99.
            if (gZGeo.kind == 1) {
                gZGeo.gr_ext_w = 756.0f - 0.01f;
                gZGeo.gr_ext_h = 540.0f - 0.01f;
            } else {
                gZGeo.gr_ext_w = float(gZGeo.px_w) - 0.01f;
                gZGeo.gr_ext_h = float(gZGeo.px_h) - 0.01f;
            }
            break;
        case 3:
            if (gZGraphicsSeam.area_again) gZGraphicsSeam.area_again();
            break;
        default:
            break;
    }
}

// Bit 1 asks for the full setup after a mode change; without it only the extents and the graphics
// area are derived again, from sizes already in place.
void ZScreenModeSetup(int flags) {
    if (flags & 1) {
        ZScreenModeSize(0);
        gZGeo.colours = gZGeo.mode(6, gZGeo.cur_mode);
        ZScreenModeSize(1);
        if (gZGraphicsSeam.mode_defaults) gZGraphicsSeam.mode_defaults();
    }
    ZScreenModeSize(2);
    // In a full setup the area is left alone while the pixel width is still 0.
    if (gZGraphicsSeam.graphics_initialised && (!(flags & 1) || gZGeo.px_w > 0)) ZScreenModeSize(3);
    // The driver call comes last, when the new sizes are in place.
    if (flags & 1) ZTextDriverCall(6);
}

void ZScreenModeN(int n) {
    // A number outside the table or an unused row raises error 41, and the current mode is then
    // opened again in its place.
    if (n < 0 || n >= kZModes || gZGeo.mode(1, n) == 0) {
        ZLibErrorReport(41);
        n = gZGeo.cur_mode;
    }
    gZGeo.cur_mode = n;
    // The device is 1 only while the window is being opened; the caller's choice returns before
    // the setup below.
    const int keep_device = gZGeo.screen_device;
    gZGeo.screen_device = 1;
    const int kind = gZGeo.mode(1, n);
    gZGeo.kind = std::min(kind, 3);
    gZGeo.mouse_coords = kind == 1 ? 0 : 1;
    gZGeo.frame_chars = kind == 1 ? 1 : 0;
    if (kind == 1) {
        if (gZGraphicsSeam.end_graphics) gZGraphicsSeam.end_graphics();
        // Driver op 16 finds the wanted columns and rows in these two slots, so they must be
        // filled before the call.
        gZTx.a(1) = gZGeo.mode(2, n);
        gZTx.a(2) = gZGeo.mode(3, n);
        ZTextDriverCall(16);
    } else if (gZGraphicsSeam.open_window) {
        gZGraphicsSeam.open_window();
    } else {
        openGraphicsDefault();
    }
    gZGeo.screen_device = keep_device;
    ZScreenModeSetup(1);

    gZAttr.drv_attr = 255;
    gZAttr.drv_fg = 255;
    // Attributes the display lacks are masked out of the current value only; attr_word keeps them.
    gZScr.cur_attr = gZAttr.attr_word & gZGeo.capability;
    gZScr.cur_colour = gZAttr.colour_word;
    ZTextAttributeApply();

    if (gZGeo.kind == 1) {
        const int keep = gZScr.cur_colour;
        const int rev_bg = gZConfig.reverse ? 15 : 0;
        // The screen is cleared on the plain background, 15 in reverse and 0 otherwise, and only
        // then are the real colours set. With the colour word 23 that is foreground 7 on
        // background 1.
        ZHostSetTextColours(keep & 15, rev_bg);
        ZTextDriverCall(4);
        ZHostSetTextColours(keep & 15, keep >> 4);
    } else if (gZGraphicsSeam.clear_screen) {
        gZGraphicsSeam.clear_screen();
    } else {
        clearGraphicsDefault();
    }
    // The stored text has to match the window that was just cleared.
    ZTextBufferBlank(1, 1, gZGeo.cols, gZGeo.rows);
    gZTx.cur_col = 1;
    gZTx.cur_row = 1;
    ZTextCursorSend();
    // Locator limits from the previous mode could lie outside the new screen, so they are opened
    // to the whole of it before the mouse calls.
    gZIn.lim_c1 = 1;
    gZIn.lim_r1 = 1;
    gZIn.lim_c2 = gZGeo.cols;
    gZIn.lim_r2 = gZGeo.rows;
    ZMouseDriverCallChecked(8);
    ZMouseDriverCallChecked(9);
    gZGeo.req_colours = 256;
    // Errors raised before there was a window are shown now.
    ZLibErrorShowPending();
}

void ZScreenModeSet(std::string_view letters, int ncols, int nrows, int ncolours) {
    // G or H asks for graphics, anything else for text. T only changes the defaults for omitted
    // values, and C makes the colour count the first criterion.
    const int k = (hasLetter(letters, 'G') || hasLetter(letters, 'H')) ? 2 : 1;
    const bool tdef = hasLetter(letters, 'T');
    const bool cfirst = hasLetter(letters, 'C');
    if (ncols == kZOmitted) ncols = tdef ? 80 : 800;
    if (nrows == kZOmitted) nrows = tdef ? 25 : 600;
    if (ncolours == kZOmitted) ncolours = tdef ? 16 : 256;

    struct Keys {
        int p, s, t;
    };
    // Text modes are compared in character cells, graphics modes in pixels. The colour count is
    // the second key unless C puts it first.
    auto keysOf = [&](int m) {
        int cw = k == 1 ? gZGeo.mode(2, m) : gZGeo.mode(4, m);
        int rh = k == 1 ? gZGeo.mode(3, m) : gZGeo.mode(5, m);
        int co = gZGeo.mode(6, m);
        return cfirst ? Keys{co, cw, rh} : Keys{cw, co, rh};
    };
    const Keys target = cfirst ? Keys{ncolours, ncols, nrows} : Keys{ncols, ncolours, nrows};

    int best = -1;
    for (int m = 0; m < kZModes; ++m) {
        if (modeKind(m) != k) continue;
        if (best < 0) {
            best = m;
            continue;
        }
        Keys b = keysOf(best), x = keysOf(m);
        bool take = false;
        // A row that meets the first key exactly is not given up for one that differs in it.
        if (b.p == target.p && x.p != target.p) {
            take = false;
        } else if (b.p != x.p && !(b.p >= target.p && x.p >= target.p)) {
            // If at least one of the two falls short of the request, the larger wins. For 100
            // columns, 80 is too few and 132 takes over. The second and third keys follow the same
            // rule.
            take = x.p >= b.p;
        } else if (b.s != x.s && !(b.s >= target.s && x.s >= target.s)) {
            take = x.s >= b.s;
        } else if (b.t != x.t && !(b.t >= target.t && x.t >= target.t)) {
            take = x.t >= b.t;
        } else if (x.p < b.p) {
            // No key decided by falling short, so the smaller row is preferred: for 60 columns, 80
            // is kept and 132 is passed over.
            take = true;
        } else if (x.p == b.p && x.s <= b.s) {
            take = x.t < b.t || x.s < b.s;
        }
        if (take) best = m;
    }
    if (k == 2) gZGeo.screen_device = 1;
    gZGeo.req_cols = ncols;
    gZGeo.req_rows = nrows;
    gZGeo.req_colours = ncolours;
    // With no row of the wanted kind, the current mode is opened again.
    ZScreenModeN(best >= 0 ? best : gZGeo.cur_mode);
    // Text and H end on device 0, while plain graphics stays on device 1. The kind is read after
    // the switch, so it is that of the mode really entered.
    if (gZGeo.kind == 1) {
        gZGeo.screen_device = 0;
        ZScreenModeSetup(0);
    } else if (hasLetter(letters, 'H')) {
        gZGeo.screen_device = 0;
    }
}

int ZScreenQuery(int index) {
    switch (index) {
        case 1:
            return gZGeo.cur_mode;
        case 2:
            return gZGeo.cols;
        case 3:
            return gZGeo.rows;
        case 4:
            return gZGeo.px_w;
        case 5:
            return gZGeo.px_h;
        case 6:
            return kZModes - 1;
        case 7:
            return gZGeo.screen_w;
        case 8:
            return gZGeo.screen_h;
        case 9:
            return gZGeo.screen_colours;
        default:
            // These numbers belong to the graphics side; without its hook they give 0 like other
            // unknown numbers.
            if (index >= 101 && index <= 124 && gZGraphicsSeam.query)
                return gZGraphicsSeam.query(index);
            return 0;
    }
}

void ZScreenTitle(std::string_view which, std::string_view title) {
    // Titles are cut to 60 bytes.
    std::string_view t = title.substr(0, std::min<std::size_t>(60, title.size()));
    if (hasLetter(which, 'G')) {
        gZConfig.title_graphics = t;
        // The title is stored in any case but sent to the window only when one of this kind is
        // showing; otherwise it waits for a later opening.
        if (gZGeo.kind != 1 && gHostWin.window_state == 2) {
            if (gZGraphicsSeam.set_title)
                gZGraphicsSeam.set_title();
            else
                ZHostSetTitle(gZConfig.title_graphics.view());
        }
    } else {
        gZConfig.title_text = t;
        if (gZGeo.kind == 1 && gHostWin.window_state == 2) ZTextDriverCall(27);
    }
}

void ZScreenSizeUpdate() {
    int cols = 0, rows = 0, w = 0, h = 0;
    ZHostClientCells(cols, rows, w, h);
    const int m = gZGeo.cur_mode;
    // Besides bounding the cells, this keeps cols and rows at 1 or more, so the cell sizes below
    // never divide by zero.
    cols = std::clamp(cols, 1, kZMaxCols);
    rows = std::clamp(rows, 1, kZMaxRows);
    gZGeo.mode(4, m) = gZGeo.mode(7, m) = w;
    gZGeo.mode(5, m) = gZGeo.mode(8, m) = h;
    gZGeo.mode(2, m) = cols;
    gZGeo.mode(3, m) = rows;
    gZGeo.ratio = h > 0 ? float(w) / float(h) : 0.0f;
    // Text outside the new size is blanked, so what a smaller window cut off does not come back
    // when it grows. At 100 columns, everything from column 101 on is cleared.
    if (cols < kZMaxCols) ZTextBufferBlank(cols + 1, 1, kZMaxCols, kZMaxRows);
    if (rows < kZMaxRows) ZTextBufferBlank(1, rows + 1, kZMaxCols, kZMaxRows);
    if (gZGeo.kind != 1) {
        gZGeo.cell_wf = float(w) / float(cols);
        gZGeo.cell_hf = float(h) / float(rows);
        gZGeo.half_cell = std::min(gZGeo.cell_wf, gZGeo.cell_hf) / 2.0f;
    }
    // The mode's rows, columns and pixels in use follow at once, whichever
    // reader took the event.
    for (int k = 0; k <= 2; ++k) ZScreenModeSize(k);
}

void ZLibTerminalSetup(int display) {
    (void)display;  // the one display of this system: the host window
    gZDevSel.terminal_type = 454;
    // Each group of three is one field, with a value for modes 0, 1 and 2: text of 80 by 25 and
    // 132 by 25, then graphics of 80 by 30 cells. kZModes must not exceed these three columns.
    const int table[8][3] = {{1, 1, 5}, {80, 132, 80}, {25, 25, 30}, {0, 0, 0},
                             {0, 0, 0}, {16, 16, 256}, {0, 0, 0},    {0, 0, 0}};
    // The pixel fields 4, 5, 7 and 8 are skipped and keep what they hold; their zeros in the table
    // are never copied.
    for (int f = 1; f <= 8; ++f)
        for (int m = 0; m < kZModes; ++m)
            if (f != 4 && f != 5 && f != 7 && f != 8) gZGeo.mode(f, m) = table[f - 1][m];
    gZGeo.capability = 242;
    gZGeo.aspect = 1.32f;

    int kind = 0, fkeys = 12;
    ZHostKeyboardType(kind, fkeys);
    gZKeyTab.code(0) = kind;
    gZKeyTab.function_keys = fkeys;
    ZLibKeyDefault();

    gZAttr.drv_attr = 255;
    gZAttr.drv_fg = -1;
    gZAttr.drv_bg = -1;
    // Foreground in the low four bits, background above them, as ZScreenModeN takes them apart
    // again.
    gZAttr.default_colour = gZConfig.default_fg + 16 * gZConfig.default_bg;
    gZAttr.colour_word = gZAttr.default_colour;
    gZAttr.rev_fg = gZConfig.reverse ? 15 : 0;
    gZAttr.rev_bg = gZConfig.reverse ? 0 : 15;
    gZScr.cur_colour = gZAttr.colour_word;
    gZDevSel.mode_mouse_cap = {2, 2, 2};

    ZMouseSelectDevice(gZConfig.mouse);

    gZConfig.title_text = "ZSCREEN Text window";
    gZConfig.title_graphics = "ZSCREEN Graphics window";
    // Marks the next opening of each kind as the first.
    gHostRequest.first_text = 1;
    gHostRequest.first_graphics = 1;

    ZTextDriverCall(1);
    // The mode table, capability mask, colours and mouse choice must be in place by now, because
    // entering the mode reads them.
    ZScreenModeN(0);
    gZConfig.graphics_colours = gZGeo.mode(6, 2);
    ZTextDriverCall(19);
}
