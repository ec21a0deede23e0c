#include "screenlib/text/zmenu.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <string>

#include "screenlib/text/zhost.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zmouse.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/ztextdriver.h"
#include "screenlib/text/zwin.h"

namespace {

struct Menu {
    const ZTextList* items;
    int n;       // items
    int L;       // item length
    int V;       // visible lines
    int ix, iy;  // first item line
    int top;     // first item shown
    int framed;
    int mark_up = -1, mark_down = -1;  // marks shown (-1 unknown)
};

int bottomOf(const Menu& m) { return m.top + m.V - 1; }

// A held press on a scroll mark moves one more item after each interval.
constexpr std::uint32_t kRepeatMs = 100;

// Press-and-hold menus also need the release and the moves of the pointer.
void holdEvents() {
    const int mode = gZGeo.cur_mode;
    if (mode < 0 || mode >= kZModes || gZDevSel.mode_mouse[std::size_t(mode)] <= 1) return;
    int mask = gHostWin.event_mask | kMaskRelease | kMaskMove;
    ZHostMouseOp(1, 0, 0, mask);
}

void drawLine(const Menu& m, int item, bool current) {
    const int row = m.iy + item - m.top;
    if (current) ZTextHighlightOn();
    char marker = ' ';
    if (current && gZAttr.hl_kind == 2) marker = static_cast<char>(gZGeo.kind == 1 ? 16 : 183);
    std::string line(1, marker);
    line.append(m.items->item(item).substr(0, std::size_t(m.L)));
    line.push_back(' ');
    ZTextWriteAt(m.ix, row, line);
    if (current) ZTextHighlightOff();
}

// Over the graphics display a mark is a triangle in its cell with three
// sides of the cell's box (the open side faces the items).
void drawMarkLines(int col, int row, bool up, bool mark) {
    ZTextFill(col, row, col, row);
    const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
    const int H = gZGeo.px_h > 0 ? gZGeo.px_h : gHostHandles.client_h;
    const int left = (col - 1) * cw, right = col * cw - 1;
    const int top = H - (row - 1) * ch - 1, bottom = H - row * ch;
    // The cell's two side lines belong to the frame (its right edge and the
    // line beside the items): drawn again whether a mark shows or not.
    ZTextFrameLine(left, top, left, bottom);
    ZTextFrameLine(right, top, right, bottom);
    if (!mark) return;
    ZTextFrameLine(left, up ? top : bottom, right, up ? top : bottom);
    const int mid = (left + right) / 2, inset = std::max(1, ch / 4);
    const int tip = up ? top - inset : bottom + inset, base = up ? bottom + inset : top - inset;
    const int half = std::max(1, (right - left) / 2 - 1);
    ZTextFrameLine(mid - half, base, mid + half, base);
    ZTextFrameLine(mid - half, base, mid, tip);
    ZTextFrameLine(mid + half, base, mid, tip);
}

void drawMarks(Menu& m) {
    if (!gZFrame.scroll_marks) return;
    const int col = m.ix + m.L + 2;
    if (gZGeo.frame_chars == 0) {
        const int up = m.top > 1 ? 1 : 0, down = bottomOf(m) < m.n ? 1 : 0;
        if (up != m.mark_up) drawMarkLines(col, m.iy, true, up != 0);
        if (down != m.mark_down) drawMarkLines(col, m.iy + m.V - 1, false, down != 0);
        m.mark_up = up;
        m.mark_down = down;
        return;
    }
    const int up = m.top > 1 ? gZTx.frame_chars(19) : gZTx.frame_chars(11);
    const int down = bottomOf(m) < m.n ? gZTx.frame_chars(20) : gZTx.frame_chars(11);
    if (up != m.mark_up) {
        const char s[1] = {static_cast<char>(up)};
        ZTextWriteAt(col, m.iy, std::string_view(s, 1));
        m.mark_up = up;
    }
    if (down != m.mark_down) {
        const char s[1] = {static_cast<char>(down)};
        ZTextWriteAt(col, m.iy + m.V - 1, std::string_view(s, 1));
        m.mark_down = down;
    }
}

// Brings item c into view, scrolling as little as needed.
void showItem(Menu& m, int c) {
    if (c >= m.top && c <= bottomOf(m)) return;
    const int x1 = m.ix, x2 = m.ix + m.L + 1, y1 = m.iy, y2 = m.iy + m.V - 1;
    const bool down = c > bottomOf(m);
    const int d = down ? c - bottomOf(m) : m.top - c;
    if (d < m.V) {
        ZTextScroll(x1, y1, x2, y2, d, down ? 1 : 2);
        m.top += down ? d : -d;
        if (down)
            for (int i = bottomOf(m) - d + 1; i <= bottomOf(m); ++i) drawLine(m, i, false);
        else
            for (int i = m.top; i < m.top + d; ++i) drawLine(m, i, false);
    } else {
        ZTextFill(x1, y1, x2, y2);
        m.top = down ? c - m.V + 1 : c;
        for (int i = m.top; i <= bottomOf(m); ++i) drawLine(m, i, false);
    }
}

// The box of the menu that waits, drawn again after the program's redraw
// (a resize, Alt+R): the innermost waiting menu's routine, while it waits.
const std::function<void()>* gShownMenu = nullptr;

class MenuWaits {
public:
    explicit MenuWaits(const std::function<void()>& draw) : outer_(gShownMenu) { gShownMenu = &draw; }
    ~MenuWaits() { gShownMenu = outer_; }
    // The menu is closing: a redraw from now on draws the menu around it
    // (if any), not this one.
    void closing() { gShownMenu = outer_; }
    MenuWaits(const MenuWaits&) = delete;
    MenuWaits& operator=(const MenuWaits&) = delete;

private:
    const std::function<void()>* outer_;
};

int firstChar(std::string_view s) {
    for (char ch : s)
        if (ch != ' ' && ch != '\0') return std::toupper(static_cast<unsigned char>(ch));
    return -1;
}

}  // namespace

void ZWinMode(std::string_view code) {
    std::string c(code.substr(0, std::min<std::size_t>(2, code.size())));
    for (char& ch : c) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (gZMenu.background == 2 && gZWin.current > gZMenu.depth) {
        const int k = gZWin.current - gZMenu.depth;
        for (int i = 0; i < k; ++i) ZWinClose(1);
    }
    if (c == "LI") {
        gZMenu.background = 2;
        gZMenu.depth = gZWin.current;
    } else if (c == "ON") {
        gZMenu.background = 1;
    } else {
        gZMenu.background = 0;
    }
}

int ZMenuSelect(const ZTextList& items, int nitems, int ix, int iy, std::string_view title,
                int nshow, int iframe, int icurrent) {
    gZIn.exit_class = 0;
    if (nitems < 1) return 0;  // an empty menu draws nothing
    const int keep_hot = gZMenu.hot_letters;
    gZMenu.hot_letters = 0;

    Menu m{};
    m.items = &items;
    m.n = nitems;
    m.framed = iframe >= 1 ? 1 : 0;
    const int f = m.framed;
    const bool title_row = iframe >= 2 && lenTrim(title) > 0;
    const int t2 = title_row ? 2 : 0;
    // The box never exceeds the screen: items longer than its width are cut,
    // and no more lines are shown than fit (so the box and its item column
    // always start on the screen).
    m.L = std::clamp(items.len(), 1, std::max(1, gZGeo.cols - 2 - 2 * f));
    m.V = std::clamp(std::min(nshow, nitems), 1, std::max(1, gZGeo.rows - 2 * f - t2));

    int bx = ix - f, by = iy - f - t2;
    const int bw = m.L + 2 + 2 * f, bh = m.V + 2 * f + t2;
    for (int guard = 0; guard < 4; ++guard) {
        bool moved = ZTextBoxFit(ix, bx, bw, gZGeo.cols);
        moved = ZTextBoxFit(iy, by, bh, gZGeo.rows) || moved;
        if (!moved) break;
        ix = bx + f;
        iy = by + f + t2;
    }
    bx = std::clamp(bx, 1, std::max(1, gZGeo.cols - bw + 1));
    by = std::clamp(by, 1, std::max(1, gZGeo.rows - bh + 1));
    m.ix = bx + f;
    m.iy = by + f + t2;
    const int bc1 = std::max(bx, 1), br1 = std::max(by, 1);
    const int bc2 = std::min(bx + bw - 1, gZGeo.cols), br2 = std::min(by + bh - 1, gZGeo.rows);

    const int keep_state = gZTx.cursor_state;
    const int keep_col = gZTx.cur_col, keep_row = gZTx.cur_row;
    gZTx.cursor_state &= ~1;
    ZTextDriverCall(6);
    const int mode = gZMenu.background;
    if (mode == 1 && bc2 >= bc1 && br2 >= br1) {
        if (gZGeo.kind == 1) {
            gZMenu.save.resize(std::size_t((bc2 - bc1 + 1) * (br2 - br1 + 1) * 3));
            ZTextCellsSave(bc1, br1, bc2, br2, gZMenu.save.data());
        } else {
            gZTx.a(1) = bc1;
            gZTx.a(2) = br1;
            gZTx.a(3) = bc2;
            gZTx.a(4) = br2;
            gZTx.a(5) = 0;
            ZTextDriverCall(15);
        }
    } else if (mode == 2) {
        const int o[5] = {gZWin.opt_frame, gZWin.opt_popup, gZWin.opt_clear, gZWin.opt_wide,
                          gZWin.opt_side};
        ZWinOptions("P");
        ZWinOpen(bc1, br1, bc2 - bc1 + 1, br2 - br1 + 1);
        gZWin.opt_frame = o[0];
        gZWin.opt_popup = o[1];
        gZWin.opt_clear = o[2];
        gZWin.opt_wide = o[3];
        gZWin.opt_side = o[4];
    }

    int c = std::clamp(icurrent < 0 ? -icurrent : icurrent, 1, nitems);
    m.top = std::min(c, nitems - m.V + 1);
    const int keep_marks = gZFrame.scroll_marks;
    if (f && m.V < nitems) gZFrame.scroll_marks = 1;
    auto drawFrame = [&] {
        if (!f) return;
        if (lenTrim(title) == 0) {
            ZTextFrame(bx, by, bx + bw - 1, by + bh - 1, "C");
        } else if (iframe == 1) {
            ZTextFrameTitle(bx, by, bx + bw - 1, by + bh - 1, "C", title);
        } else {
            ZTextFill(bc1, br1, bc2, br2);
            ZTextFrameTitleJustify(bx, by, bx + bw - 1, by + bh - 1, " ", title);
        }
    };
    if (icurrent >= 0) {
        drawFrame();
        for (int i = m.top; i <= bottomOf(m); ++i) drawLine(m, i, false);
    }
    drawMarks(m);

    const bool hold = gZIn.menu_mouse_mode == 2;  // press-and-hold menus
    if (gZIn.menu_mouse_mode > 0) {
        ZMouseDriverCallChecked(2);
        if (hold) holdEvents();
    }
    const int mark_col = m.ix + m.L + 2;
    // Item under the pointer cell (col, row), 0 when it is not on an item line.
    auto itemAt = [&m](int col, int row) {
        if (col < m.ix || col > m.ix + m.L + 1 || row < m.iy || row >= m.iy + m.V) return 0;
        return m.top + row - m.iy;
    };
    // The held button on a scroll mark: the cell pressed and when the next
    // step is due.
    int held_col = 0, held_row = 0, held_mark = 0;
    std::uint32_t next_step = 0;
    auto step = [&](int state) {
        c = state == 1 ? std::max(1, c - 1) : std::min(nitems, c + 1);
        next_step += kRepeatMs;
    };
    gZMenu.mouse_state = 0;
    int shown = -1;
    // After the program's redraw the whole box comes back at once, in the
    // text colours the menu was drawn in, the current item highlighted.
    const int box_attr = gZScr.cur_attr, box_colour = gZScr.cur_colour;
    bool redrawn = false;  // the program drew its screen again while the menu waited
    const std::function<void()> drawAgain = [&] {
        redrawn = true;
        const int keep_attr = gZScr.cur_attr, keep_colour = gZScr.cur_colour;
        gZScr.cur_attr = box_attr;
        gZScr.cur_colour = box_colour;
        ZTextAttributeApply();
        drawFrame();
        for (int i = m.top; i <= bottomOf(m); ++i) drawLine(m, i, i == shown);
        m.mark_up = m.mark_down = -1;
        drawMarks(m);
        gZScr.cur_attr = keep_attr;
        gZScr.cur_colour = keep_colour;
        ZTextAttributeApply();
    };
    MenuWaits waits(drawAgain);
    while (gZIn.exit_class == 0) {
        if (c != shown) {
            if (shown >= m.top && shown <= bottomOf(m)) drawLine(m, shown, false);
            showItem(m, c);
            drawLine(m, c, true);
            drawMarks(m);
            shown = c;
        }
        int key = 0;
        int& state = gZMenu.mouse_state;
        if (state == 1 || state == 2) {
            // Repeating a scroll: what arrived first, then a step when one
            // is due, else a short wait.
            ZKeyPoll(key);
            if (key == kZEventNone) {
                ZMouseDriverCall(12);
                const int at_end = state == 1 ? c == 1 : c == nitems;
                if (!at_end && std::int32_t(gZIn.now_time - next_step) >= 0)
                    step(state);
                else
                    ZOsDelay(1);
                continue;
            }
        } else {
            ZKeyRead(key);
        }
        int letter = -1;
        if (key >= 32 && key <= 126)
            letter = std::toupper(key);
        else if ((key >= 384 && key <= 511) || (key >= 560 && key <= 602))
            letter = key & 0xFF;
        ZKeyExitClass(key);
        const auto& slot = gZKeyTab.code;
        const int col = gZIn.pos_col, row = gZIn.pos_row;
        if (key == 251) {  // left button pressed
            const int item = itemAt(col, row);
            const int mark = !f || col != mark_col ? 0
                             : row == m.iy && m.top > 1 ? 1
                             : row == m.iy + m.V - 1 && bottomOf(m) < nitems ? 2
                                                                             : 0;
            if (item > 0) {
                c = item;
                if (hold)
                    state = -1;
                else
                    gZIn.exit_class = 21;
            } else if (mark > 0 && hold) {
                state = mark;
                held_col = col;
                held_row = row;
                next_step = gZIn.event_time;
                step(mark);
            } else if (mark > 0) {
                c = mark == 1 ? std::max(1, c - m.V) : std::min(nitems, c + m.V);
            }
            continue;
        }
        if (key == 254 && hold) {  // left button released
            if (state == -1 && itemAt(col, row) > 0) {
                c = itemAt(col, row);
                gZIn.exit_class = 21;
            }
            state = 0;
            continue;
        }
        if (key == 257 && hold) {  // pointer moved
            if (state == -1) {
                if (itemAt(col, row) > 0) c = itemAt(col, row);
            } else if (state == 1 || state == 2) {
                if (col != held_col || row != held_row) {
                    held_mark = state;
                    state = 3;
                }
            } else if (state == 3 && col == held_col && row == held_row) {
                // back on the mark with the button still down: repeat again
                state = held_mark;
                next_step = gZIn.event_time + kRepeatMs;
            }
            continue;
        }
        if (key >= 251 && key <= 257) continue;  // other buttons, moves
        if (key == slot(1)) {
            c = std::max(1, c - 1);
        } else if (key == slot(2) || key == slot(35)) {
            c = std::min(nitems, c + 1);
        } else if (key == slot(5)) {
            c = std::max(1, c - m.V);
        } else if (key == slot(6)) {
            c = std::min(nitems, c + m.V);
        } else if (key == slot(15)) {
            c = 1;
        } else if (key == slot(16)) {
            c = nitems;
        } else if (key == slot(34)) {
            // check marks are off in this system: single selection
        } else if (gZIn.exit_class == 0 && letter >= 0) {
            for (int k = 1; k <= nitems; ++k) {
                const int i = (c - 1 + k) % nitems + 1;
                if (firstChar(items.item(i)) == letter) {
                    c = i;
                    gZIn.exit_class = 21;
                    break;
                }
            }
        }
    }
    if (c != shown) {
        if (shown >= m.top && shown <= bottomOf(m)) drawLine(m, shown, false);
        showItem(m, c);
        drawLine(m, c, true);
    }
    const int line_row = m.iy + c - m.top;

    if (gZIn.menu_mouse_mode > 0) ZMouseDriverCallChecked(1);
    gZIn.menu_button = 0;
    gZMenu.mouse_state = 0;
    if (mode == 1 && bc2 >= bc1 && br2 >= br1) {
        if (gZGeo.kind == 1) {
            ZTextCellsRestore(bc1, br1, bc2, br2, gZMenu.save.data());
        } else {
            gZTx.a(1) = bc1;
            gZTx.a(2) = br1;
            gZTx.a(3) = bc2;
            gZTx.a(4) = br2;
            gZTx.a(5) = 1;
            ZTextDriverCall(15);
            // The pixels kept under the box are those of the screen before
            // the redraw (of another size after a resize): with the cells
            // under the box back in place, the program draws its screen
            // again instead.
            if (redrawn) {
                waits.closing();
                ZKeyRedrawTaken(594);
            }
        }
        gZTx.cur_col = keep_col;
        gZTx.cur_row = keep_row;
        ZTextCursorSend();
    }
    if (gZTx.cursor_state != keep_state) {
        gZTx.cursor_state = keep_state;
        ZTextDriverCall(6);
    }
    gZFrame.scroll_marks = keep_marks;
    gZMenu.hot_letters = keep_hot;
    ZTextCursorMove(m.ix, line_row);
    return c;
}

void ZMenuDrawAgain() {
    if (gShownMenu != nullptr && *gShownMenu) (*gShownMenu)();
}
