/*
 * Runs a stack of text windows on a 1-based character grid, with the shared state in gZWin: the
 * entries, the current window, the options and one save buffer. ZWinOptions sets the letters that
 * the next open reads; opening fits a box to the screen, saves the cells under a pop-up, then
 * draws the frame. Text goes into the current window with word wrap, while closing takes off the
 * newest window, so the save buffer is released in reverse order. Over graphics the frames are
 * lines that the cells cannot hold, so they are recorded, and ZWinRedrawOver paints them again
 * together with the windows.
 */
#include "screenlib/text/zwin.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "screenlib/text/zgraphics_seam.h"
#include "screenlib/text/zhost.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/ztextdriver.h"

namespace {

// Only the characters of s are folded to upper case, so up must be given as a capital.
bool hasLetter(std::string_view s, char up) {
    for (char c : s)
        if (std::toupper(static_cast<unsigned char>(c)) == up) return true;
    return false;
}

// Both corners belong to the box: columns 1 to 3 and rows 1 to 2 make 6 cells. The product means
// nothing for an inverted box, so test the corners before using cells().
struct Box {
    int c1, r1, c2, r2;
    int cells() const { return (c2 - c1 + 1) * (r2 - r1 + 1); }
};

// frame_kind is also the number of rows the frame takes above the text, while the sides and the
// bottom take one cell for either kind. Text at columns 10-20, rows 10-15 with kind 3 gives an
// outer box of columns 9-21, rows 7-16.
Box outerBox(const ZWindowEntry& w) {
    const int f = w.frame_kind > 0 ? 1 : 0;
    return {w.left - f, w.top - w.frame_kind, w.right + f, w.bottom + f};
}

// Offset of a text of length len in a field of width wid by the letters.
int justifyOffset(std::string_view letters, int wid, int len) {
    // A text that fills the field has no room to move. L wins when both letters are present, and
    // with neither the text is centred with an odd spare cell on the right: width 10 and length 5
    // give offset 2.
    if (len >= wid) return 0;
    if (hasLetter(letters, 'L')) return 0;
    if (hasLetter(letters, 'R')) return wid - len;
    return (wid - len) / 2;
}

// Positions used here: 1 and 2 are the upper right and upper left corners, 3 and 4 the lower right
// and lower left, 10 the horizontal edge, 11 the vertical one. 5 and 6 stand before and after a
// title, and at the right and left ends of the rule under a title row.
unsigned char fc(int pos) { return gZTx.frame_chars(pos); }

void putCell(int c, int r, unsigned char ch) {
    const char s[1] = {static_cast<char>(ch)};
    ZTextWriteAt(c, r, std::string_view(s, 1));
}

// The right end is set last, so a row of a single cell shows the right character.
void putRow(int c1, int c2, int r, unsigned char left, unsigned char mid, unsigned char right) {
    if (c2 < c1) return;
    std::string s(std::size_t(c2 - c1 + 1), static_cast<char>(mid));
    s.front() = static_cast<char>(left);
    s.back() = static_cast<char>(right);
    ZTextWriteAt(c1, r, s);
}

// Writes a title justified over cells c1..c2 of row r.
void putTitle(int c1, int c2, int r, std::string_view letters, std::string_view title) {
    const int wid = c2 - c1 + 1;
    if (wid <= 0) return;
    const int len = std::min(int(title.size()), wid);
    ZTextWriteAt(c1 + justifyOffset(letters, wid, len), r, title.substr(0, std::size_t(len)));
}

// A negative value means that no colour is set; with both negative the colours in force stay as
// they are.
void applyColours(int fg, int bg) {
    if (fg >= 0 || bg >= 0) ZTextColourSet(fg, bg);
}

// Frames take the colour of the text they belong to, the frame colour when
// one is set, else the current text colour, as the cells show it: over
// graphics a text colour's palette entry may be the graphics background.
std::uint32_t frameRgb() {
    // The low four bits of cur_colour are the foreground, and attribute bit 2 raises it by 8 into
    // the upper half of the palette: colour 7 becomes 15.
    const int fg = gZAttr.frame_fg >= 0
                       ? gZAttr.frame_fg
                       : ((gZScr.cur_colour & 15) | ((gZScr.cur_attr & 2) ? 8 : 0));
    return ZHostTextRgb(fg);
}

// Handles upright and level lines only: when the x values differ, the whole line is drawn at y1.
// Both ends are included and may come in either order.
void defaultLine(int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    Framebuffer& f = hostInstance().framebuffer();
    const int h = f.height;
    // device y grows upward from the bottom row of pixels
    auto plot = [&](int x, int y) {
        // The framebuffer counts rows from the top, so y is turned over: with a height of 480, y =
        // 0 lands in row 479. Points outside the buffer are dropped one by one, which clips the
        // line.
        int fy = h - 1 - y;
        if (f.inside(x, fy)) f.at(x, fy) = rgb;
    };
    if (x1 == x2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) plot(x1, y);
    } else {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) plot(x, y1);
    }
    hostInstance().markDirty();
}

void frameLine(int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    if (gZGraphicsSeam.line)
        gZGraphicsSeam.line(x1, y1, x2, y2, rgb);
    else
        defaultLine(x1, y1, x2, y2, rgb);
}

// The lines of frame F over the graphics display, on the cell grid in force.
void drawFrameLines(const ZFrameLines& f) {
    // The drawing state is bracketed by save and restore, and both ways out of this function must
    // restore it. A frame with its own draw routine leaves early and does not use the cell
    // arithmetic below.
    if (gZGraphicsSeam.save_state) gZGraphicsSeam.save_state();
    if (f.draw != nullptr) {
        f.draw(f);
        if (gZGraphicsSeam.restore_state) gZGraphicsSeam.restore_state();
        return;
    }
    const std::uint32_t rgb = frameRgb();
    const float cw = float(gHostHandles.cell_w), ch = float(gHostHandles.cell_h);
    const int H = gZGeo.px_h > 0 ? gZGeo.px_h : hostInstance().framebuffer().height;
    auto rnd = [](float v) { return int(v + 0.5f); };
    // The lines run along the outer pixels of the box. With cells 8 wide, columns 3 to 5 give left
    // 16 and right 39; with cells 16 high and H = 400, rows 1 to 2 give top 399 and bottom 368,
    // since y grows upward.
    const int left = rnd(float(f.x1 - 1) * cw), right = rnd(float(f.x2) * cw - 1.0f);
    const int top = rnd(float(H) - float(f.y1 - 1) * ch - 1.0f),
              bottom = rnd(float(H) - float(f.y2) * ch);
    frameLine(left, top, right, top, rgb);
    frameLine(right, top, right, bottom, rgb);
    frameLine(right, bottom, left, bottom, rgb);
    frameLine(left, bottom, left, top, rgb);
    if (f.marks) {
        // The extra line stands at the left edge of the last column and so parts that column off:
        // x2 = 5 with cells 8 wide gives 32.
        const int xm = rnd(float(f.x2 - 1) * cw);
        frameLine(xm, top, xm, bottom, rgb);
    }
    if (gZGraphicsSeam.restore_state) gZGraphicsSeam.restore_state();
}

// The same lines: a frame by its box; the program's own lines by their
// routine and first cell (a rule drawn again at another width is the same).
bool sameLines(const ZFrameLines& a, const ZFrameLines& b) {
    if (a.draw != b.draw) return false;
    if (a.draw != nullptr) return a.x1 == b.x1 && a.y1 == b.y1;
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Adds F to the N kept frames (an equal one is replaced).
void keepIn(ZFrameLines* frames, int& n, const ZFrameLines& f) {
    // n is the caller's own count, so the clamp also corrects it there before it is used as an
    // index. Once kZWinFrames frames are kept, a further different one is not recorded.
    n = std::clamp(n, 0, kZWinFrames);
    for (int k = 0; k < n; ++k) {
        if (sameLines(frames[k], f)) {
            frames[k] = f;
            return;
        }
    }
    if (n < kZWinFrames) frames[n++] = f;
}

// Keeps frame F with the topmost window whose box holds it (the frame goes
// when the window closes); a frame outside every window is kept with the
// screen when OUTSIDE (until its cells are blanked), else not kept.
void keepFrameLines(const ZFrameLines& f, bool outside = false) {
    // The search runs from the newest window down, and the frame must lie wholly inside the outer
    // box. A window that it only overlaps is passed over in favour of one further down.
    for (int j = std::min(gZWin.count, kZMaxWindows); j >= 1; --j) {
        ZWindowEntry& e = gZWin.w(j);
        const Box b = outerBox(e);
        if (f.x1 < b.c1 || f.x2 > b.c2 || f.y1 < b.r1 || f.y2 > b.r2) continue;
        keepIn(e.frames, e.nframes, f);
        return;
    }
    if (outside) keepIn(gZScr.frames, gZScr.nframes, f);
}

// title_mode 0 none, 1 in the top edge, 2 in a row under it.
void drawFrame(int x1, int y1, int x2, int y2, std::string_view options, std::string_view title,
               int title_mode) {
    // The upper left corner stops one cell short of the last column and row, which leaves a cell
    // for the opposite edge.
    x1 = std::clamp(x1, 1, std::max(1, gZGeo.cols - 1));
    y1 = std::clamp(y1, 1, std::max(1, gZGeo.rows - 1));
    x2 = std::clamp(x2, 1, gZGeo.cols);
    y2 = std::clamp(y2, 1, gZGeo.rows);
    gZFrame.title_mode = title_mode;
    // In mode 2 the options carry only the justification letters, so a C among them must not clear
    // the box; openWindow does its own fill before it asks for this mode.
    const bool clear = title_mode == 2 ? false : hasLetter(options, 'C');
    // The colour is packed with the foreground in the low four bits and the background above them,
    // which is why it is put back with & 15 and >> 4: 31 splits into foreground 15 and background
    // 1.
    const int keep_col = gZScr.cur_colour;

    if (gZGeo.frame_chars) {
        // The fill covers the border cells too, so it has to come before the edges are written.
        if (clear) ZTextFill(x1, y1, x2, y2);
        applyColours(gZAttr.frame_fg, gZAttr.frame_bg);
        putRow(x1, x2, y1, fc(2), fc(10), fc(1));
        if (title_mode == 1 && !hasLetter(options, 'W')) {
            // Two corners and the two characters beside the title take four cells of the width.
            // For columns 1 to 20 that leaves 16; a centred title of 6 gets offset 5, starts in
            // column 8 and has its side characters in columns 7 and 14.
            const int free = x2 - x1 - 3;
            const int tw = std::max(0, std::min(free, int(title.size())));
            if (tw > 0) {
                int off = hasLetter(options, 'L')   ? 0
                          : hasLetter(options, 'R') ? free - tw
                                                    : (free - tw) / 2;
                const int start = x1 + 2 + off;
                putCell(start - 1, y1, fc(5));
                putCell(start + tw, y1, fc(6));
                // The text colour comes back first, so a title without colours of its own shows in
                // the text colour and not in the frame colour just set.
                if (gZScr.cur_colour != keep_col) ZTextColourSet(keep_col & 15, keep_col >> 4);
                applyColours(gZAttr.title_fg, gZAttr.title_bg);
                ZTextWriteAt(start, y1, title.substr(0, std::size_t(tw)));
                applyColours(gZAttr.frame_fg, gZAttr.frame_bg);
            }
        }
        for (int r = y1 + 1; r <= y2 - 1; ++r) {
            putCell(x1, r, fc(11));
            putCell(x2, r, fc(11));
        }
        // A box one row high has just its top edge; writing the lower edge as well would replace
        // it.
        if (y2 > y1) putRow(x1, x2, y2, fc(4), fc(10), fc(3));
        // The wide title has the whole edge between the corners as its field and no side
        // characters. It is written over the finished top edge, so it must follow putRow.
        if (title_mode == 1 && hasLetter(options, 'W')) {
            applyColours(gZAttr.title_fg, gZAttr.title_bg);
            putTitle(x1 + 1, x2 - 1, y1, options, title);
        } else if (title_mode == 2) {
            applyColours(gZAttr.title_fg, gZAttr.title_bg);
            // The row is filled over its full inner width first, as the title may be shorter than
            // the field. The rule below it, at y1 + 2, is the third of the rows that frame_kind 3
            // counts above the text.
            ZTextFill(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
            putTitle(x1 + 1, x2 - 1, y1 + 1, options, title);
            applyColours(gZAttr.frame_fg, gZAttr.frame_bg);
            if (y1 + 2 <= y2) putRow(x1, x2, y1 + 2, fc(6), fc(10), fc(5));
        }
        if (gZScr.cur_colour != keep_col) ZTextColourSet(keep_col & 15, keep_col >> 4);
        return;
    }

    // Over the graphics display: the title in cells, the frame as lines.
    if (clear) ZTextFill(x1, y1, x2, y2);
    // The title stands in the same cells as on a text screen, inside the
    // frame's side columns, so that text written into the box later by
    // column lines up with it.
    if (title_mode != 0) {
        applyColours(gZAttr.title_fg, gZAttr.title_bg);
        if (title_mode == 1 && !hasLetter(options, 'W')) {
            const int free = x2 - x1 - 3;
            const int tw = std::max(0, std::min(free, int(title.size())));
            if (tw > 0) {
                const int off = hasLetter(options, 'L')   ? 0
                                : hasLetter(options, 'R') ? free - tw
                                                          : (free - tw) / 2;
                ZTextWriteAt(x1 + 2 + off, y1, title.substr(0, std::size_t(tw)));
            }
        } else {
            putTitle(x1 + 1, x2 - 1, title_mode == 1 ? y1 : y1 + 1, options, title);
        }
        if (gZScr.cur_colour != keep_col) ZTextColourSet(keep_col & 15, keep_col >> 4);
    }
    // Once drawn, the frame is recorded with the window that holds it, so that ZWinRedrawOver can
    // draw it again. A frame outside every window is not recorded on this path.
    const ZFrameLines f{x1, y1, x2, y2, gZFrame.scroll_marks != 0};
    drawFrameLines(f);
    keepFrameLines(f);
}

// The entry is read without a check, so callers must first make sure that a window is current.
void windowCursorToText() {
    ZTextCursorMove(gZWin.w(gZWin.current).cur_col, gZWin.w(gZWin.current).cur_row);
}

// ix and iy name the first text cell, not the frame corner, and 0 asks for centring on that axis.
// The checks for size, window count and save space all come before gZWin is changed, so a refused
// open leaves the stack as it was.
void openWindow(int ix, int iy, int iwidth, int iheight, std::string_view title, bool titled) {
    const int k = gZWin.opt_frame;
    const int f = k > 0 ? 1 : 0;
    // The frame must fit on the screen with the text. On 80 by 25 cells a window of kind 3 has at
    // most 78 columns and 21 rows of text.
    const int w = std::min(iwidth, gZGeo.cols - 2 * f);
    const int h = std::min(iheight, gZGeo.rows - k - f);
    int bx = ix - f, by = iy - k;
    const int bw = w + 2 * f, bh = h + k + f;
    for (int guard = 0; guard < 4; ++guard) {
        bool moved = ZTextBoxFit(ix, bx, bw, gZGeo.cols);
        // The call stands to the left of || so that the row is fitted even when the column has
        // already moved.
        moved = ZTextBoxFit(iy, by, bh, gZGeo.rows) || moved;
        if (!moved) break;
        ix = bx + f;  // a centred request now has its position
        iy = by + k;
    }
    Box box{bx, by, bx + bw - 1, by + bh - 1};
    if (w < 1 || h < 1 || box.c2 < box.c1 || box.r2 < box.r1) {
        ZLibErrorReport(9);
        return;
    }
    box.c1 = std::max(box.c1, 1);
    box.r1 = std::max(box.r1, 1);
    box.c2 = std::min(box.c2, gZGeo.cols);
    box.r2 = std::min(box.r2, gZGeo.rows);
    if (gZWin.count >= kZMaxWindows) {
        ZLibErrorReport(7);
        return;
    }
    int save_start = 0;
    if (gZWin.opt_popup) {
        // Three units hold one cell: character, attribute and colour. A box of 20 by 10 takes 600
        // units. save_start counts from 1, which leaves 0 free to mean that nothing was saved.
        const int units = 3 * box.cells();
        if (gZWin.units_used + units > kZWinSaveUnits) {
            ZLibErrorReport(8);
            return;
        }
        save_start = gZWin.units_used + 1;
        gZWin.units_used += units;
    }
    // The count goes up before the entry is made current, because ZWinMakeCurrent treats a number
    // above the count as no window. Driver op 26 also works for the top window and needs the new
    // count.
    const int n = ++gZWin.count;
    ZWindowEntry& e = gZWin.w(n);
    e.left = box.c1 + f;
    e.top = box.r1 + k;
    e.right = box.c2 - f;
    e.bottom = box.r2 - f;
    e.frame_kind = k;
    e.save_start = save_start;
    e.style = gZFrame.style;
    // The slot may have served an earlier window, whose frames must not be drawn with this one.
    e.nframes = 0;
    e.cur_col = e.left;
    e.cur_row = e.top;
    ZWinMakeCurrent(n);
    // The save has to precede all drawing of the window, or closing it would bring back its own
    // frame. A5 = 0 tells the driver to save; ZWinClose passes 1 to restore.
    if (save_start > 0) {
        if (gZGeo.kind == 1) {
            ZTextCellsSave(box.c1, box.r1, box.c2, box.r2, &gZWin.save(save_start));
        } else {
            gZTx.a(1) = box.c1;
            gZTx.a(2) = box.r1;
            gZTx.a(3) = box.c2;
            gZTx.a(4) = box.r2;
            gZTx.a(5) = 0;
            ZTextDriverCall(26);
        }
    }
    if (k > 0) {
        const char* c = gZWin.opt_clear ? "C" : " ";
        if (titled && k == 1) {
            std::string opts = c;
            opts += gZWin.opt_side == 1 ? "L" : gZWin.opt_side == 3 ? "R" : " ";
            if (gZWin.opt_wide) opts += "W";
            ZTextFrameTitle(box.c1, box.r1, box.c2, box.r2, opts, title);
        } else if (titled && k == 3) {
            // The title call below cannot clear the box, as it takes only side letters, so the
            // fill is done here.
            if (gZWin.opt_clear) ZTextFill(box.c1, box.r1, box.c2, box.r2);
            const char* side = gZWin.opt_side == 1 ? "L" : gZWin.opt_side == 3 ? "R" : " ";
            ZTextFrameTitleJustify(box.c1, box.r1, box.c2, box.r2, side, title);
        } else {
            ZTextFrame(box.c1, box.r1, box.c2, box.r2, c);
        }
        ZWinCursorHome();
    } else if (gZWin.opt_clear) {
        ZWinClear();
    }
}

}  // namespace

// Takes only lines that have their own draw routine; plain boxes are recorded by drawFrame. Lines
// outside every window are kept with the screen in gZScr.
void ZWinKeepLines(const ZFrameLines& f) {
    if (f.draw != nullptr) keepFrameLines(f, true);
}

void ZTextFrameLine(int x1, int y1, int x2, int y2) {
    if (gZGraphicsSeam.save_state) gZGraphicsSeam.save_state();
    frameLine(x1, y1, x2, y2, frameRgb());
    if (gZGraphicsSeam.restore_state) gZGraphicsSeam.restore_state();
}

int ZStrShownLength(std::string_view text) { return int(text.size()); }

// Returns true when it changed first. A request of 0 centres: size 20 on 80 columns starts at 31.
// Otherwise a box over an edge is pushed back by the overhang, so a start of 70 becomes 61. A box
// too large for the screen stays put, and openWindow clips it afterwards.
bool ZTextBoxFit(int requested, int& first, int size, int screen) {
    if (requested == 0) {
        int want = (screen - size) / 2 + 1;
        if (want != first) {
            first = want;
            return true;
        }
        return false;
    }
    int last = first + size - 1;
    if (first < 1) {
        int shift = 1 - first;
        if (last + shift <= screen) {
            first += shift;
            return true;
        }
    } else if (last > screen) {
        int shift = last - screen;
        if (first - shift >= 1) {
            first -= shift;
            return true;
        }
    }
    return false;
}

// All options are set afresh on each call, so a letter left out switches its option off. F wins
// over B, and L over R; without a side letter the title is centred (2).
void ZWinOptions(std::string_view letters) {
    gZWin.opt_frame = hasLetter(letters, 'F') ? 1 : hasLetter(letters, 'B') ? 3 : 0;
    gZWin.opt_popup = hasLetter(letters, 'P') ? 1 : 0;
    gZWin.opt_clear = hasLetter(letters, 'C') ? 1 : 0;
    gZWin.opt_wide = hasLetter(letters, 'W') ? 1 : 0;
    gZWin.opt_side = hasLetter(letters, 'L') ? 1 : hasLetter(letters, 'R') ? 3 : 2;
}

void ZWinOpen(int ix, int iy, int iwidth, int iheight) {
    openWindow(ix, iy, iwidth, iheight, {}, false);
}

void ZWinOpenTitled(int ix, int iy, int iwidth, int iheight, std::string_view title) {
    openWindow(ix, iy, iwidth, iheight, title, true);
}

// The size and frame flag kept here serve ZWinQuery and ZWinLineCentred without a look at the
// entry. They become zero when n names no open window, as when ZWinClose passes 0 after the last
// one.
void ZWinMakeCurrent(int n) {
    gZWin.current = n;
    if (n < 1 || n > gZWin.count) {
        gZWin.cur_w = gZWin.cur_h = gZWin.cur_framed = 0;
        return;
    }
    const ZWindowEntry& e = gZWin.w(n);
    gZWin.cur_w = e.right - e.left + 1;
    gZWin.cur_h = e.bottom - e.top + 1;
    gZWin.cur_framed = e.frame_kind > 0 ? 1 : 0;
}

// Closes the newest window even when an older one is current. With irestore = 0 the cells stay on
// the screen, but the entry and its save space are released all the same.
void ZWinClose(int irestore) {
    if (gZWin.count < 1) return;
    const int n = gZWin.count;
    const ZWindowEntry e = gZWin.w(n);
    const Box box = [&] {
        Box b = outerBox(e);
        b.c1 = std::max(b.c1, 1);
        b.r1 = std::max(b.r1, 1);
        b.c2 = std::min(b.c2, gZGeo.cols);
        b.r2 = std::min(b.r2, gZGeo.rows);
        return b;
    }();
    if (e.save_start == 0) {
        if (irestore != 0) ZTextAreaClear(box.c1, box.r1, box.c2, box.r2);
    } else {
        // Save blocks are stacked in the order of opening, so the unit before this block is the
        // last one still in use. This holds only because windows close from the top.
        gZWin.units_used = e.save_start - 1;
        if (irestore != 0) {
            if (gZGeo.kind == 1) {
                ZTextCellsRestore(box.c1, box.r1, box.c2, box.r2, &gZWin.save(e.save_start));
            } else {
                gZTx.a(1) = box.c1;
                gZTx.a(2) = box.r1;
                gZTx.a(3) = box.c2;
                gZTx.a(4) = box.r2;
                gZTx.a(5) = 1;
                ZTextDriverCall(26);
            }
        }
    }
    // The count drops only now, since driver op 26 above works for the top window. A lower window
    // that was current stays current; otherwise the new top takes over.
    gZWin.count = n - 1;
    ZWinMakeCurrent(std::min(gZWin.current, gZWin.count));
}

void ZWinSelect(int iwin) {
    if (iwin >= 1 && iwin <= gZWin.count) ZWinMakeCurrent(iwin);
}

// Only the text area is filled, so the window's own frame, which lies outside it, passes the test
// below and stays recorded.
void ZWinClear() {
    if (gZWin.current < 1) return;
    ZWindowEntry& e = gZWin.w(gZWin.current);
    ZTextFill(e.left, e.top, e.right, e.bottom);
    // Frames inside the cleared cells are gone with them.
    int kept = 0;
    for (int k = 0; k < std::min(e.nframes, kZWinFrames); ++k) {
        const ZFrameLines& f = e.frames[k];
        if (f.x1 >= e.left && f.x2 <= e.right && f.y1 >= e.top && f.y2 <= e.bottom) continue;
        e.frames[kept++] = f;
    }
    e.nframes = kept;
    e.cur_col = e.left;
    e.cur_row = e.top;
    windowCursorToText();
}

// Writes from cell (ix, iy) of the current window, counted from 1, and breaks at blanks. In a
// width of 10, "hello brave world" becomes three rows: "hello" breaks at its blank because "brave"
// would end one cell too far, and "brave" and "world" follow.
void ZWinTextOut(int ix, int iy, std::string_view string) {
    if (gZWin.current < 1) return;
    ZWindowEntry& e = gZWin.w(gZWin.current);
    int c = e.left + ix - 1, r = e.top + iy - 1;
    if (c > e.right) {
        c = e.right;
        r += 1;
    }
    c = std::max(c, e.left);
    r = std::clamp(r, e.top, e.bottom);
    const int width = e.right - e.left + 1;
    const int n = int(string.size());
    int p = 0;
    for (;;) {
        const int a = e.right - c + 1;
        // Blanks are skipped only after a break, so those that open the string are written as
        // given.
        if (p > 0)
            while (p < n && string[std::size_t(p)] == ' ') ++p;
        if (n - p <= a) {
            ZTextWriteAt(c, r, string.substr(std::size_t(p)));
            // The cursor may end one cell past the right edge when the text fills the row;
            // ZWinWrite then goes on in the next row.
            e.cur_col = c + (n - p);
            e.cur_row = r;
            return;
        }
        int piece = 0;
        // Looks backwards for the last usable blank. The range reaches one cell past the row, so a
        // word that exactly fills it still counts as fitting, and it stops at p + 2 so that a
        // piece has at least one character.
        for (int q = std::min(p + a + 1, n); q >= p + 2; --q)  // 1-based positions p+2 .. p+a+1
            if (string[std::size_t(q - 1)] == ' ') {
                piece = q - 1 - p;
                break;
            }
        // A word without a blank is cut only when it has a whole row to itself. In a partly used
        // row piece stays 0, nothing is written, and the word is tried again from the left edge of
        // the next row.
        if (piece == 0 && a == width) piece = a;
        if (piece > 0) {
            ZTextWriteAt(c, r, string.substr(std::size_t(p), std::size_t(piece)));
            p += piece;
            e.cur_col = c + piece;
            e.cur_row = r;
        }
        c = e.left;
        ++r;
        // Text that does not fit above the bottom edge is dropped, with no scrolling; the cursor
        // stays after the last piece written.
        if (r > e.bottom) return;
    }
}

void ZWinWriteAt(int ix, int iy, std::string_view string) { ZWinTextOut(ix, iy, string); }

// Goes on at the window's cursor, turning its screen position into window cells counted from 1.
// The entry's cursor is used, not the screen's, so writing to another window in between does no
// harm.
void ZWinWrite(std::string_view string) {
    if (gZWin.current < 1) return;
    const ZWindowEntry& e = gZWin.w(gZWin.current);
    int c = e.cur_col, r = e.cur_row;
    if (c > e.right) {
        c = e.left;
        ++r;
    }
    ZWinTextOut(c - e.left + 1, r - e.top + 1, string);
}

namespace {
// The length is taken before justifying, and the text is shifted only within those n characters,
// so leading blanks from the format still count in the width. An n of 0 makes the callers write
// nothing.
void realText(float value, std::string_view format, FText<200>& work, int& n) {
    ZStrFromReal(value, work, format);
    n = work.lenTrim();
    const char how[2] = {gZScr.num_justify, '\0'};
    if (n > 0) ZStrJustify(FTextRef(work.data(), n), how);
}
}  // namespace

void ZWinWriteReal(float value, std::string_view format) {
    FText<200> work;
    int n = 0;
    realText(value, format, work, n);
    if (n > 0) ZWinWrite(work.sub(1, n));
}

void ZWinWriteRealAt(int ix, int iy, float value, std::string_view format) {
    FText<200> work;
    int n = 0;
    realText(value, format, work, n);
    if (n > 0) ZWinWriteAt(ix, iy, work.sub(1, n));
}

// Counts below 1 are taken as 1, and the cursor stops in the bottom row instead of scrolling: from
// row 5 with bottom 7, a feed of 4 ends in row 7.
void ZWinLineFeed(int n) {
    if (gZWin.current < 1) return;
    if (n < 1) n = 1;
    ZWindowEntry& e = gZWin.w(gZWin.current);
    e.cur_col = e.left;
    e.cur_row = std::min(e.cur_row + n, e.bottom);
    windowCursorToText();
}

void ZWinCursorHome() {
    if (gZWin.current < 1) return;
    ZWindowEntry& e = gZWin.w(gZWin.current);
    e.cur_col = e.left;
    e.cur_row = e.top;
    windowCursorToText();
}

// Codes 4 and 5 answer in screen cells, while 9 and 10 give the cursor in window cells counted
// from 1. Codes that need a window return 0 when none is current, except 3, which then reports the
// whole save buffer.
int ZWinQuery(int index) {
    const bool cur = gZWin.current >= 1 && gZWin.current <= gZWin.count;
    const ZWindowEntry* e = cur ? &gZWin.w(gZWin.current) : nullptr;
    switch (index) {
        case 1:
            return gZWin.current;
        case 2:
            return kZMaxWindows - gZWin.count;
        case 3: {
            if (!cur) return kZWinSaveUnits / 3;
            // The newest pop-up's block is the last in the buffer, so the free space begins right
            // behind it. A block from unit 1 with 200 cells ends at 600, which leaves
            // (kZWinSaveUnits - 600) / 3 cells.
            for (int n = gZWin.count; n >= 1; --n) {
                const ZWindowEntry& w = gZWin.w(n);
                if (w.save_start == 0) continue;
                const int f = w.frame_kind > 0 ? 1 : 0;
                const int cells =
                    (w.right - w.left + 1 + 2 * f) * (w.bottom - w.top + 1 + f + w.frame_kind);
                return (kZWinSaveUnits + 1 - (w.save_start + 3 * cells)) / 3;
            }
            return kZWinSaveUnits / 3;
        }
        case 4:
            return e ? e->left : 0;
        case 5:
            return e ? e->top : 0;
        case 6:
            return e ? gZWin.cur_w : 0;
        case 7:
            return e ? gZWin.cur_h : 0;
        case 8:
            return gZWin.count;
        case 9:
            return e ? e->cur_col - e->left + 1 : 0;
        case 10:
            return e ? e->cur_row - e->top + 1 : 0;
        case 11:
            return gZWin.opt_frame;
        case 12:
            return gZWin.opt_popup;
        case 13:
            return gZWin.opt_clear;
        case 14:
            return gZWin.opt_side;
        case 15:
            return 0;
        case 16:
            return 32;
        case 17:
            return gZWin.opt_wide;
        case 18:
            return 1;
        default:
            return 0;
    }
}

// A text of 5 in a width of 20 starts in column 8. One that is too long is cut to the width and
// still written, with error 15 reported; a row outside the window writes nothing.
void ZWinLineCentred(int row, std::string_view text) {
    if (gZWin.current < 1) return;
    if (row < 1 || row > gZWin.cur_h) return;
    const int len = ZStrShownLength(text);
    if (len > gZWin.cur_w) {
        ZWinTextOut(1, row, text.substr(0, std::size_t(gZWin.cur_w)));
        ZLibErrorReport(15);
        return;
    }
    ZWinTextOut((gZWin.cur_w - len) / 2 + 1, row, text);
}

void ZTextFrame(int x1, int y1, int x2, int y2, std::string_view options) {
    drawFrame(x1, y1, x2, y2, options, {}, 0);
}

void ZTextFrameTitle(int x1, int y1, int x2, int y2, std::string_view options,
                     std::string_view title) {
    drawFrame(x1, y1, x2, y2, options, title, 1);
}

void ZTextFrameTitleJustify(int x1, int y1, int x2, int y2, std::string_view justify,
                            std::string_view title) {
    drawFrame(x1, y1, x2, y2, justify, title, 2);
}

namespace {

// Unlike the clipping in ZWinClose, this also holds the box to kZMaxCols and kZMaxRows, because
// its cells are used to index ZScreenBuf.
Box clippedOuter(const ZWindowEntry& e) {
    Box b = outerBox(e);
    b.c1 = std::max(b.c1, 1);
    b.r1 = std::max(b.r1, 1);
    b.c2 = std::min(b.c2, std::min(gZGeo.cols, kZMaxCols));
    b.r2 = std::min(b.r2, std::min(gZGeo.rows, kZMaxRows));
    return b;
}

void copyCell(ZScreenBuf& to, const ZScreenBuf& from, int c, int r) {
    to.ch(c, r) = from.ch(c, r);
    to.attr(c, r) = from.attr(c, r);
    to.colour(c, r) = from.colour(c, r);
}

bool sameCell(const ZScreenBuf& a, const ZScreenBuf& b, int c, int r) {
    return a.ch(c, r) == b.ch(c, r) && a.attr(c, r) == b.attr(c, r) &&
           a.colour(c, r) == b.colour(c, r);
}

}  // namespace

// Puts the text and windows of shown back after the picture beneath them was drawn. It first works
// out the screen as it looked at each depth of the stack, then writes the lowest level into gZScr
// and repaints the windows from the bottom up.
void ZWinRedrawOver(const ZScreenBuf& shown, int picture) {
    const int n = std::clamp(gZWin.count, 0, kZMaxWindows);
    const int cols = std::min(gZGeo.cols, kZMaxCols), rows = std::min(gZGeo.rows, kZMaxRows);
    // seen[j]: the text with windows 1..j open (seen[n] is what was shown);
    // a pop-up's saved cells are what lies under it.
    std::vector<ZScreenBuf> seen(std::size_t(n) + 1);
    seen[std::size_t(n)] = shown;
    for (int j = n; j >= 1; --j) {
        ZScreenBuf& below = seen[std::size_t(j - 1)];
        // Each level starts as a copy of the one above. A window that is no pop-up has nothing
        // saved, so its cells simply stay part of the lower level.
        below = seen[std::size_t(j)];
        const ZWindowEntry& e = gZWin.w(j);
        if (e.save_start < 1) continue;
        const Box b = clippedOuter(e);
        std::size_t k = std::size_t(e.save_start);
        // A block that would run past the save buffer is not read; the level then stays equal to
        // the one above it.
        if (b.c2 < b.c1 || b.r2 < b.r1 ||
            k - 1 + std::size_t(3 * b.cells()) > std::size_t(kZWinSaveUnits))
            continue;
        for (int r = b.r1; r <= b.r2; ++r)
            for (int c = b.c1; c <= b.c2; ++c) {
                // The order of character, attribute and colour, row by row, must match the layout
                // in which the cells were saved.
                below.ch(c, r) = gZWin.save(int(k++));
                below.attr(c, r) = gZWin.save(int(k++));
                below.colour(c, r) = gZWin.save(int(k++));
            }
    }
    const ZScreenBuf& base = seen[0];
    for (int r = 1; r <= rows; ++r) {
        int c = 1;
        while (c <= cols) {
            auto wanted = [&](int cc) {
                if (picture == kZPictureKept) return base.ch(cc, r) != ' ';
                // On a new grid the picture's redraw wrote its own text where
                // the new size puts it: only the top row (menu bar, prompt)
                // comes back.
                if (picture == kZPictureNewGrid && r != 1) return false;
                return !sameCell(base, gZScr, cc, r);
            };
            if (!wanted(c)) {
                ++c;
                continue;
            }
            // Neighbouring wanted cells are gathered into one run, so the display is called once
            // per run. Each cell is compared with gZScr before it is copied, so the copying does
            // not disturb the test.
            const int first = c;
            while (c <= cols && wanted(c)) copyCell(gZScr, base, c++, r);
            ZTextRedisplayArea(first, r, c - 1, r);
        }
    }
    // The program's own lines outside the windows (the menu bar's rule): on
    // a new grid, as the text, only those of the top row.
    for (int k = 0; k < std::clamp(shown.nframes, 0, kZWinFrames); ++k) {
        ZFrameLines f = shown.frames[k];
        if (picture == kZPictureNewGrid && f.y2 != 1) continue;
        // A line wider than the new grid is cut at its last column, and one that starts beyond it
        // is left out.
        f.x2 = std::min(f.x2, cols);
        if (f.x2 < f.x1) continue;
        keepIn(gZScr.frames, gZScr.nframes, f);
        if (!gZGeo.frame_chars) drawFrameLines(f);
    }
    for (int j = 1; j <= n; ++j) {
        const ZWindowEntry& e = gZWin.w(j);
        const Box b = clippedOuter(e);
        if (b.c2 < b.c1 || b.r2 < b.r1) continue;
        // With a new picture, the cells saved at opening no longer match what lies beneath. They
        // are taken again here, before the window is painted, so that ZWinClose later restores the
        // new background.
        if (picture != kZPictureKept && e.save_start >= 1 &&
            std::size_t(e.save_start) - 1 + std::size_t(3 * b.cells()) <=
                std::size_t(kZWinSaveUnits)) {
            ZTextCellsSave(b.c1, b.r1, b.c2, b.r2, &gZWin.save(e.save_start));
            if (gZGeo.kind != 1) ZHostSavePixels(j, b.c1, b.r1, b.c2, b.r2, false);
        }
        // Level j shows window j uncovered, so parts hidden by later windows are written as well.
        // The next pop-up needs them when it saves the cells under itself.
        for (int r = b.r1; r <= b.r2; ++r)
            for (int c = b.c1; c <= b.c2; ++c) copyCell(gZScr, seen[std::size_t(j)], c, r);
        ZTextRedisplayArea(b.c1, b.r1, b.c2, b.r2);
        // Over graphics the cells hold no frame, so the recorded lines are drawn after the cells,
        // which would otherwise cover them.
        if (!gZGeo.frame_chars)
            for (int k = 0; k < std::min(e.nframes, kZWinFrames); ++k) drawFrameLines(e.frames[k]);
    }
}
