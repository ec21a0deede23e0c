/*
 * Draws the bar menu and the drop-down menus on the text screen and runs the loops that turn keys
 * into a chosen item. Both loops draw with the current highlight, take a key from menuKeyRead and
 * hand it to barKey or dropKey, which either move the highlight or give the result that ends the
 * menu. The items are drawn again only after the highlight has moved. MENUKEY holds one key
 * between calls, so a key that another routine has read but not used reaches the next menu first.
 */
#include "shellkit/menubar.h"

#include <algorithm>
#include <string>

#include "blocks/shellblk.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "shellkit/geti.h"
#include "shellkit/menukeys.h"
#include "shellkit/message.h"
#include "shellkit/shgraph.h"

MenukeyBlock MENUKEY;

void resetMenukey() { MENUKEY = MenukeyBlock{}; }

namespace {
// Must equal the start value of MenukeyBlock::WAITING; otherwise the first menuKeyRead would hand
// out that start value as a key.
constexpr int kNoKey = -999;

bool graphicsDecor() { return SWITCH.GRAPHICS && SWITCH.GROPEN && !SWITCH.SYSTEM; }
}  // namespace

int MENU(std::string_view TITLE, const std::vector<std::string_view>& ITEMS, int N, int CUR,
         bool SHOW) {
    // ITEMS must hold at least one entry, since clamp needs an upper bound of 1 or more.
    N = std::clamp(N, 1, static_cast<int>(ITEMS.size()));
    const HotLetters hot = barHotLetters(ITEMS);
    int cur = wrapItem(CUR, N);
    for (;;) {
        BRIGHT();
        std::string title(TITLE.substr(0, std::min<std::size_t>(TITLE.size(), 8)));
        title.resize(8, ' ');
        ZTextWriteAt(1, 1, title + " ");
        NORMAL();
        for (int i = 1; i <= N; ++i) {
            std::string item(ITEMS[static_cast<std::size_t>(i - 1)]);
            item.resize(9, ' ');
            if (i == cur) {
                INVERT();
                ZTextWrite(" " + item + " ");
            } else {
                NORMAL();
                ZTextWrite(" ");
                EMPHSZ();
                ZTextWrite(item.substr(0, 1));
                NORMAL();
                ZTextWrite(item.substr(1) + " ");
            }
        }
        NORMAL();
        if (graphicsDecor()) shellBarLine();
        if (SHOW) return cur;
        int r = kMenuGoOn;
        while (r == kMenuGoOn) {
            const int before = cur;
            r = barKey(hot, N, cur, menuKeyRead());
            if (r == kMenuGoOn && cur != before) break;  // redraw with the new highlight
        }
        if (r != kMenuGoOn) return r;
    }
}

int SUBMNU(int IX, int IY, const std::vector<std::string_view>& ITEMS, int N, int CUR,
           std::string_view) {
    N = std::clamp(N, 1, static_cast<int>(ITEMS.size()));
    int maxlen = 0;
    for (int i = 0; i < N; ++i)
        maxlen = std::max(maxlen, shownWidth(ITEMS[static_cast<std::size_t>(i)]));
    const HotLetters hot = dropHotLetters(ITEMS);
    // Each row is the text with a blank on either side, and the window adds one column or row all
    // round: for maxlen 10 and 4 items at IX 20 the rows fill columns 20-31, and the saved area is
    // columns 19-32 and 6 rows high.
    WNSAVE(IX - 1, IY - 1, maxlen + 4, N + 2);
    if (graphicsDecor()) shellDropOutline(IX, IY, maxlen, N);
    int cur = wrapItem(CUR, N);
    int r = kMenuGoOn;
    while (r == kMenuGoOn) {
        for (int i = 1; i <= N; ++i) {
            const std::string_view raw = ITEMS[static_cast<std::size_t>(i - 1)];
            std::string text = shownText(raw);
            text.resize(static_cast<std::size_t>(maxlen), ' ');
            const int row = IY + i - 1;
            if (i == cur) {
                INVERT();
                ZTextWriteAt(IX, row, " " + text + " ");
                continue;
            }
            // Position of the hot character in the shown text (0-based), -1 when none.
            int h = -1;
            if (hot.hot[static_cast<std::size_t>(i - 1)] != 0) {
                const std::size_t t = raw.find('~');
                // Dropping the "~" moves the hot character to the place the "~" had: in "E~xit"
                // the index is 1, the "x" of "Exit".
                h = t == std::string_view::npos ? 0 : static_cast<int>(t);
            }
            NORMAL();
            ZTextWriteAt(IX, row, " ");
            if (h < 0) {
                ZTextWrite(text + " ");
                continue;
            }
            ZTextWrite(text.substr(0, static_cast<std::size_t>(h)));
            EMPHSZ();
            ZTextAttributes("U");
            ZTextWrite(text.substr(static_cast<std::size_t>(h), 1));
            TXTSCR.ISTYLE = -1;  // the underline is outside the style bookkeeping
            NORMAL();
            ZTextWrite(text.substr(static_cast<std::size_t>(h) + 1) + " ");
        }
        NORMAL();
        const int before = cur;
        do {
            r = dropKey(hot, N, cur, menuKeyRead());
        } while (r == kMenuGoOn && cur == before);
    }
    WNREST();
    return r;
}

int menuKeyRead() {
    if (MENUKEY.WAITING != kNoKey) {
        int k = MENUKEY.WAITING;
        // Emptied before returning, so a key left behind is delivered once.
        MENUKEY.WAITING = kNoKey;
        return k;
    }
    int k = 0;
    ZKeyRead(k);
    return k;
}

void menuKeyLeave(int key) { MENUKEY.WAITING = key; }
