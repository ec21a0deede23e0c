#include "shell/topmnu.h"

#include <algorithm>
#include <string>

#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "shell/commands.h"
#include "shellkit/intprn.h"
#include "shellkit/shodat.h"
#include "shellkit/geti.h"
#include "shell/hotkey.h"
#include "shellkit/menukeys.h"
#include "shellkit/message.h"
#include "shellkit/options41.h"
#include "blocks/shellblk.h"
#include "shellkit/shgraph.h"
#include "shellkit/sholst.h"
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
                    SHOACT(false);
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

void hardCopyCurrent() {
    NORMAL();
    ZScreenClear();
    INTPRN();
    ZScreenClear();
    SHOACT(true);
    CLSPRN();
    ZScreenClear();
    SHOACT(false);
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
            SHOACT(false);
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
