/*
 * Runs the program's menu loop: TOPMNU asks the bar for a choice, opens the matching drop-down and
 * passes the chosen item to runItem, which calls a routine from a table. Item texts and routines
 * sit in parallel tables, so their order must agree. Negative results from either menu are key
 * codes, which go to HOTKEY except for two that move between drop-downs. Commands share the
 * current entry through SPCLST, and only a confirmed Exit ends the loop.
 */
#include "shell/topmnu.h"

#include <algorithm>
#include <iterator>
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
#include "fitting/prtpar.h"
#include "fitting/qsdplt.h"
#include "fitting/scaplt.h"
#include "shellkit/pspm.h"
#include "spectra/analyze.h"
#include "spectra/files.h"
#include "spectra/interp.h"
#include "spectra/list.h"
#include "spectra/maktab.h"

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

// What each drop-down item runs, in the order of the drop-down: the
// subsystems' routines themselves where they take no argument.  Files/Exit
// (nullptr) is asked in runItem.
using Command = void (*)();
// The numbers given to runFiles are not item numbers: item 3 runs code 2, item 4 runs code 5. Load
// and Save first call FILIOP or FILOOP, then their code.
const Command kFilesRun[] = {[] {
                                 FILIOP();
                                 runFiles(1);
                             },
                             [] {
                                 FILOOP();
                                 runFiles(3);
                             },
                             [] { runFiles(2); },
                             [] { runFiles(5); },
                             [] { runFiles(7); },
                             [] { runFiles(9); },
                             SAVELIST,
                             nullptr};
// Codes and positions differ here as well: item 4 goes to LIST(4), while ANALYZE(4) belongs to
// item 6.
const Command kAnalysisRun[] = {[] { ANALYZE(1); }, [] { ANALYZE(2); }, [] { ANALYZE(3); },
                                [] { LIST(4); },    editParameters,     [] { ANALYZE(4); },
                                SCAPLT,             QSDPLT,             HFDPLT};
// Utilities 2-7 work on the current entry.
const Command kUtilitiesRun[] = {[] { LIST(3); },
                                 [] {
                                     // Read once, so that the mask call and the table test concern
                                     // the same entry.
                                     const int icur = SPCLST.ICUR;
                                     CLRMSK(icur);
                                     if (SPCLST.INTAB(icur)) MAKTAB(0);
                                     SHOACT(false);
                                 },
                                 [] { LIST(2); },
                                 [] { LIST(1); },
                                 CNDNS,
                                 STRTCH,
                                 ADDEXP};
const Command kPlot2FileRun[] = {hardCopyCurrent, LSTPAR, [] { PLOT(2); }};

// The item texts are run-time vectors and cannot be compared here. A new item therefore needs its
// text, its routine and this count changed together.
static_assert(std::size(kFilesRun) == 8 && std::size(kAnalysisRun) == 9 &&
              std::size(kUtilitiesRun) == 7 && std::size(kPlot2FileRun) == 3);

// Runs drop-down B's item S; true when Exit was confirmed.
bool runItem(int b, int s) {
    const Command* table = nullptr;
    std::size_t count = 0;
    switch (b) {
        case 1:
            // Exit is answered before the table is used, so its null entry is not called. A
            // refusal returns false and the drop-down opens again.
            if (s == 8) return GETYN("ZORVA will close: Are you sure?");
            table = kFilesRun;
            count = std::size(kFilesRun);
            break;
        case 2:
            table = kAnalysisRun;
            count = std::size(kAnalysisRun);
            break;
        case 3:
            // Clear Mask indexes INTAB with ICUR, so with ICUR at 0, as at start-up, items 2 to 7
            // do nothing. Add Mask is let through without a current entry.
            if (s != 1 && (SPCLST.ICUR <= 0 || SPCLST.ICUR > kMaxSpec)) return false;
            table = kUtilitiesRun;
            count = std::size(kUtilitiesRun);
            break;
        case 4:
            table = kPlot2FileRun;
            count = std::size(kPlot2FileRun);
            break;
        default:
            return false;
    }
    // Items count from 1 and the table from 0: s = 2 runs table[1]. A number outside the table or
    // a null entry is skipped.
    if (s >= 1 && std::size_t(s) <= count && table[s - 1]) table[s - 1]();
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
        // Drop-down 4 and any other number end here, so the caller must keep b within 1 to 4.
        default:
            return kPlot2File;
    }
}

// Gives columns 10, 21, 32 and 43 for drop-downs 1 to 4.
int dropColumn(int b) { return 10 + 11 * (b - 1); }

void hardCopyCurrent() {
    NORMAL();
    ZScreenClear();
    // The drawing is handed over as a callback for hardCopyOf to run. SHOACT gets true only there;
    // the screen is afterwards rebuilt with false and the list is shown again.
    hardCopyOf([] {
        ZScreenClear();
        SHOACT(true);
    });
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
            // Options has no drop-down table, so it is handled before the general case. The
            // variable bar keeps its earlier value, which the next MENU call receives.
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
        // A drop-down newly opened from the bar starts at its first item.
        drop = 1;
        int b = r;
        while (b > 0) {
            MENU(title, kBar, 5, b, true);
            const auto& items = dropItems(b);
            const int s =
                SUBMNU(dropColumn(b), 2, items, static_cast<int>(items.size()), drop, " ");
            if (s > 0) {
                // Remembers the item: unless Exit was confirmed, the same drop-down opens again
                // with this item as its start.
                drop = s;
                if (runItem(b, s)) return;
            } else if (s == 0) {
                break;
            } else if (s == -130 || s == -131) {
                // The two codes are passed on as positive numbers. A result of 0 returns to the
                // bar; any other opens that drop-down at item 1 and makes it the bar's position.
                const int nb = neighbourDrop(b, -s, bar);
                if (nb == 0) break;
                b = nb;
                bar = nb;
                drop = 1;
            } else {
                // The loop continues with b and drop unchanged, so the same drop-down returns
                // after the hot key's command.
                HOTKEY(-s);
            }
        }
    }
}
