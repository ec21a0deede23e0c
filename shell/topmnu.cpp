#include "shell/topmnu.h"

#include <algorithm>
#include <string>

#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "shell/commands.h"
#include "shell/geti.h"
#include "shell/hotkey.h"
#include "shell/menukeys.h"
#include "shell/message.h"
#include "shell/options41.h"
#include "blocks/shellblk.h"
#include "shell/shgraph.h"
#include "shell/sholst.h"
#include "shell/zorva4.h"
#include "blocks/spclst.h"

namespace {

const std::vector<std::string_view> kBar = {"Files    ", "Analysis ", "Utilities", "Plot2File",
                                            "Options  "};
const std::vector<std::string_view> kFiles = {"~Data Load        [F2]", "Da~ta Save        [F3]",
                                              "~Edit Data Header     ", "Pa~rm Load        [F4]",
                                              "Parm ~Save        [F5]", "~Change Dir       [F6]",
                                              "~List Save            ", "E~xit                 "};
const std::vector<std::string_view> kAnalysis = {"Flash     ", "LSub      ", "SSub      ",
                                                 "Pick Data ", "Edit Param", "Do Fit    ",
                                                 "MC plot   ", "QSD Plot  ", "HFD Plot  "};
const std::vector<std::string_view> kUtilities = {
    "Add Mask      ", "Clear Mask    ", "Delete  [DEL] ", "Zoom     [F8] ",
    "C~ondense by 2", "Stretch       ", "Exp. Add      "};
const std::vector<std::string_view> kPlot2File = {"Spectra B/W [CTRL+~P] (psplot.ps) ",
                                                  "Parms [~P] (parout.txt)           ",
                                                  "Custom PS Plot (color)            "};

bool graphicsDecor() { return SWITCH.GRAPHICS && SWITCH.GROPEN && !SWITCH.SYSTEM; }

// Runs drop-down B's item S; true when Exit was confirmed.
bool runItem(int b, int s) {
    const int icur = SPCLST.ICUR;
    switch (b) {
        case 1:
            switch (s) {
                case 1:
                    runFiliop();
                    runFiles(1);
                    break;
                case 2:
                    runFiloop();
                    runFiles(3);
                    break;
                case 3:
                    runFiles(2);
                    break;
                case 4:
                    runFiles(5);
                    break;
                case 5:
                    runFiles(7);
                    break;
                case 6:
                    runFiles(9);
                    break;
                case 7:
                    runSavelist();
                    break;
                case 8:
                    return GETYN("ZORVA will close: Are you sure?");
                default:
                    break;
            }
            break;
        case 2:
            switch (s) {
                case 1:
                    runAnalyze(1);
                    break;
                case 2:
                    runAnalyze(2);
                    break;
                case 3:
                    runAnalyze(3);
                    break;
                case 4:
                    runList(4);
                    break;
                case 5:
                    runFiles(6);
                    break;
                case 6:
                    runAnalyze(4);
                    break;
                case 7:
                    runScaplt();
                    break;
                case 8:
                    runQsdplt();
                    break;
                case 9:
                    runHfdplt();
                    break;
                default:
                    break;
            }
            break;
        case 3:
            if (s == 1) {
                runList(3);
                break;
            }
            if (icur <= 0 || icur > kMaxSpec) break;
            switch (s) {
                case 2:
                    CLRMSK(icur);
                    if (SPCLST.INTAB(icur)) runMaktab(0);
                    runShoact(false);
                    break;
                case 3:
                    runList(2);
                    break;
                case 4:
                    runList(1);
                    break;
                case 5:
                    runCndns();
                    break;
                case 6:
                    runStrtch();
                    break;
                case 7:
                    runAddexp();
                    break;
                default:
                    break;
            }
            break;
        case 4:
            switch (s) {
                case 1:
                    hardCopyCurrent();
                    break;
                case 2:
                    runLstpar();
                    break;
                case 3:
                    runPlot(2);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return false;
}

}  // namespace

const std::vector<std::string_view>& barItems() { return kBar; }

const std::vector<std::string_view>& dropItems(int b) {
    switch (b) {
        case 1:
            return kFiles;
        case 2:
            return kAnalysis;
        case 3:
            return kUtilities;
        default:
            return kPlot2File;
    }
}

int dropColumn(int b) { return 10 + 11 * (b - 1); }

int MENU(std::string_view TITLE, const std::vector<std::string_view>& ITEMS, int N, int CUR,
         bool SHOW) {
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

void hardCopyCurrent() {
    NORMAL();
    ZScreenClear();
    runIntprn();
    ZScreenClear();
    runShoact(true);
    runClsprn();
    ZScreenClear();
    runShoact(false);
    SHOLST();
}

void TOPMNU() {
    const std::string_view title = "ver.F          ";
    int bar = 1;
    int drop = 1;
    for (;;) {
        const int r = MENU(title, kBar, 5, bar, false);
        if (r == 0) continue;
        if (r == 5) {
            MENU(title, kBar, 5, 5, true);
            OPTIONS41();
            runShoact(false);
            continue;
        }
        if (r < 0) {
            HOTKEY(-r);
            continue;
        }
        bar = r;
        drop = 1;
        int b = r;
        while (b > 0) {
            MENU(title, kBar, 5, b, true);
            const auto& items = dropItems(b);
            const int s =
                SUBMNU(dropColumn(b), 2, items, static_cast<int>(items.size()), drop, " ");
            if (s > 0) {
                drop = s;
                if (runItem(b, s)) return;
            } else if (s == 0) {
                break;
            } else if (s == -130 || s == -131) {
                const int nb = neighbourDrop(b, -s, bar);
                if (nb == 0) break;
                b = nb;
                bar = nb;
                drop = 1;
            } else {
                HOTKEY(-s);
            }
        }
    }
}
