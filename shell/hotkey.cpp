/*
 * Carries out the hot keys: file commands, the X axis switch, list commands and movement through
 * the spectrum list. HOTKEY selects by key code and changes SPCLST.ICUR or SWITCH before the list
 * and plot are redrawn. Stepping runs its own key loop, so that several quick steps cost one plot.
 */
#include "shell/hotkey.h"

#include <algorithm>

#include "screenlib/text/zkey.h"
#include "screenlib/text/zosdirlist.h"
#include "screenlib/text/ztext.h"
#include "shell/commands.h"
#include "spectra/list.h"
#include "blocks/shellblk.h"
#include "shellkit/shodat.h"
#include "shellkit/sholst.h"
#include "shell/topmnu.h"
#include "shellkit/menubar.h"
#include "blocks/spclst.h"

namespace {
// Put into the variable before each poll; if it is still there afterwards, no key was waiting.
constexpr int kNoKey = -999;

// Idle polls of 1/100 s each after the last step key before the entry is drawn.
constexpr int kStepPausePolls = 30;

int stepOf(int key) {
    if (key == 136 || key == 160) return -1;
    if (key == 137 || key == 162) return 1;
    return 0;
}

void step(int dir) {
    if (dir < 0) {
        SPCLST.ICUR = std::max(SPCLST.ICUR - 1, 1);
    } else {
        SPCLST.ICUR = std::min(SPCLST.ICUR + 1, SPCLST.NSPEC);
    }
    // In an empty list the step down would leave ICUR at 1, so it is put back to 0.
    if (SPCLST.NSPEC <= 0) SPCLST.ICUR = 0;
}

void stepThroughList(int dir) {
    SWITCH.NOTZOOMED = true;
    step(dir);
    SHOLST();
    // Counts polls without a key: 30 of them make about 0.3 s. Each further step sets it back to
    // 0, and the plot waits until the loop ends.
    int idle = 0;
    while (idle < kStepPausePolls) {
        int k = kNoKey;
        ZKeyPoll(k);
        if (k == kNoKey) {
            ++idle;
            ZOsDelay(1);
            continue;
        }
        if (int d = stepOf(k); d != 0) {
            step(d);
            SHOLST();
            idle = 0;
            continue;
        }
        menuKeyLeave(k);  // the menus take it next
        break;
    }
    SHOACT(false);
}
}  // namespace

void HOTKEY(int KEY) {
    switch (KEY) {
        case 172:  // F2 Data Load, F3 Data Save, F4 Parm Load, F5 Parm Save, F6 Change Dir
        case 173:
        case 174:
        case 175:
        case 176:
            // Turns the key code into the odd FILES codes: 172 gives 1, 174 gives 5, 176 gives 9.
            runFiles(2 * (KEY - 172) + 1);
            break;
        case 177:
            SWITCH.XSCALE = 3 - SWITCH.XSCALE;
            SHOACT(false);
            break;
        case 178:
            LIST(1);
            break;
        case 16:
            hardCopyCurrent();
            break;
        case 143:
            LIST(2);
            break;
        case 136:
        case 160:
        case 137:
        case 162:
            stepThroughList(stepOf(KEY));
            break;
        case 133:
            SWITCH.NOTZOOMED = true;
            SPCLST.ICUR = std::min(SPCLST.ICUR + TXTSCR.LSTPAG, SPCLST.NSPEC);
            SHOLST();
            SHOACT(false);
            break;
        case 132:
            SWITCH.NOTZOOMED = true;
            // The limit to NSPEC comes last, so an empty list gives 0 and not 1.
            SPCLST.ICUR = std::min(std::max(SPCLST.ICUR - TXTSCR.LSTPAG, 1), SPCLST.NSPEC);
            SHOLST();
            SHOACT(false);
            break;
        default:
            break;
    }
}
