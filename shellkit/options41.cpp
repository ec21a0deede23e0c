/*
 * Runs the menus shown during and after a fit and the Options window they share. The two menus
 * loop on MENU and act on the returned item number, redrawing with REPPLT followed by SIMPLT after
 * an action that changes the picture. The Options window only changes the flags of SWITCH and the
 * fixed limits of PLTLAY; its callers redraw once it has closed. SWITCH.NOTZOOMED is set wherever
 * the spectrum or an axis changes, so that an old zoom is not carried over.
 */
#include "shellkit/options41.h"

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/fitdata.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/zwin.h"
#include "shellkit/intprn.h"
#include "shellkit/repplt.h"
#include "shellkit/zoom.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "blocks/pltlay.h"
#include "blocks/shellblk.h"
#include "shellkit/menubar.h"
#include "shellkit/screens.h"
#include "blocks/fittab.h"
#include "blocks/spclst.h"

namespace {

// The order fixes the case numbers in REPMNU, and the item count 6 is passed to MENU separately:
// change all three together.
const std::vector<std::string_view> kInFit = {"Next Spec", "Print    ", "Options  ",
                                              "Zoom     ", "Continue ", "Abort    "};
const std::vector<std::string_view> kPostFit = {"Next Spec", "Print    ", "Options  ", "Zoom     ",
                                                "Return   "};

// Row n is element n - 1. optionAction and optionOn number the same seven rows, so a new or moved
// row must be changed there too.
const char* const kOptionText[7] = {
    "Diff Spec",   "Plot Subs",  "Subs->List", "Spectra->List", "Vel. Scale Cal. [F7]",
    "X autoscale", "Y autoscale"};

// The next fit-table slot, back to 1 after the last.
void nextSlot() {
    // With NTAB 3 the slot runs 1, 2, 3, 1; a slot below 1 or beyond the table also restarts at 1.
    SPCLST.ITAB = (SPCLST.ITAB < 1 || SPCLST.ITAB >= FITTAB.NTAB) ? 1 : SPCLST.ITAB + 1;
}

// NOTZOOMED true means the whole range is shown, so the same menu item zooms in from there and
// otherwise goes back.
void zoomOrWhole() {
    if (SWITCH.NOTZOOMED) {
        ZOOM();
    } else {
        SWITCH.NOTZOOMED = true;
    }
}

// Switching autoscale off: asks for the fixed minimum and maximum.  Esc at
// the minimum leaves autoscale on; Esc at the maximum asks the minimum again.
void fixedLimits(int row, bool& autoOn, real& fixMin, real& fixMax, real zoomMin, real zoomMax,
                 const char* axis) {
    // Shown ahead of the answers; after Esc at the minimum autoOn is still true and the next
    // repaint in OPTIONS41 writes "ON " again.
    ZWinWriteAt(23, row + 1, "OFF");
    // Preset once, outside the loop, so a minimum already entered survives Esc at the maximum;
    // fixMax is preset again on each pass.
    fixMin = zoomMin;
    for (;;) {
        int key = 0;
        MESSAGE(std::string("New minimum ") + axis + "-value?  ");
        GETR(0, 0, fixMin, key, false);
        if (key == 27) return;
        fixMax = zoomMax;
        MESSAGE(std::string("New maximum ") + axis + "-value?  ");
        GETR(0, 0, fixMax, key, false);
        if (key != 27) break;
    }
    // Reached only with both limits accepted, so autoscale is not switched off with half a range.
    SWITCH.NOTZOOMED = true;
    autoOn = false;
    ERRMSG(std::string(axis) + " autoscale OFF");
    MESSAGE(" ");
}

void optionAction(int row) {
    switch (row) {
        case 1:
            SWITCH.DIFFSPEC = !SWITCH.DIFFSPEC;
            break;
        case 2:
            SWITCH.PLOTSUBS = !SWITCH.PLOTSUBS;
            break;
        case 3:
            SWITCH.KEEPSUBS = !SWITCH.KEEPSUBS;
            break;
        case 4:
            SWITCH.SPECLIST = !SWITCH.SPECLIST;
            break;
        case 5:
            SWITCH.NOTZOOMED = true;
            // Swaps the values 1 and 2: 3 - 1 = 2 and 3 - 2 = 1. optionOn shows 2 as ON.
            SWITCH.XSCALE = 3 - SWITCH.XSCALE;
            MESSAGE(" ");
            break;
        case 6:
            // Switching on needs no input and takes effect at once; switching off goes through
            // fixedLimits, which may leave the flag as it was.
            if (!SWITCH.AUTOX) {
                SWITCH.NOTZOOMED = true;
                SWITCH.AUTOX = true;
                MESSAGE(" ");
            } else {
                fixedLimits(6, SWITCH.AUTOX, PLTLAY.FIXXMIN, PLTLAY.FIXXMAX, PLTLAY.ZOOMXMIN,
                            PLTLAY.ZOOMXMAX, "X");
            }
            break;
        case 7:
            if (!SWITCH.AUTOY) {
                SWITCH.NOTZOOMED = true;
                SWITCH.AUTOY = true;
                MESSAGE(" ");
            } else {
                fixedLimits(7, SWITCH.AUTOY, PLTLAY.FIXYMIN, PLTLAY.FIXYMAX, PLTLAY.ZOOMYMIN,
                            PLTLAY.ZOOMYMAX, "Y");
            }
            break;
        default:
            break;
    }
}

}  // namespace

// No range check: row must be 1..7.
const char* optionText(int row) { return kOptionText[row - 1]; }

bool optionOn(int row) {
    switch (row) {
        case 1:
            return SWITCH.DIFFSPEC;
        case 2:
            return SWITCH.PLOTSUBS;
        case 3:
            return SWITCH.KEEPSUBS;
        case 4:
            return SWITCH.SPECLIST;
        case 5:
            return SWITCH.XSCALE == 2;
        case 6:
            return SWITCH.AUTOX;
        case 7:
            return SWITCH.AUTOY;
        default:
            return false;
    }
}

void OPTIONS41() {
    NORMAL();
    ZWinOptions("CP");
    ZWinOpen(26, 10, 28, 11);
    ZTextFrameTitle(26, 10, 53, 19, "C", "Options");
    int row = 1;
    for (;;) {
        // The whole list is painted again after each key, which moves the inverse bar and also
        // restores text that optionAction changed.
        for (int i = 1; i <= 7; ++i) {
            if (i == row) {
                INVERT();
            } else {
                NORMAL();
            }
            std::string t = kOptionText[i - 1];
            // Blank-filled to 20, the length of the longest item, so the bar has one width and
            // ends before the state at column 23.
            t.resize(20, ' ');
            ZWinWriteAt(2, i + 1, t);
        }
        NORMAL();
        for (int i = 1; i <= 7; ++i) ZWinWriteAt(23, i + 1, optionOn(i) ? "ON " : "OFF");
        int k = 0;
        ZKeyRead(k);
        if (k == 129) {
            // The bar stops at the first and last row instead of wrapping round.
            row = std::min(row + 1, 7);
        } else if (k == 128) {
            row = std::max(row - 1, 1);
        } else if (k == 13) {
            optionAction(row);
        } else if (k == 27) {
            ZWinClose(1);
            return;
        }
    }
}

void REPMNU(int LEVEL, real) {
    const ScreenPicture picture([LEVEL] {
        REPPLT(false);
        SIMPLT(LEVEL, false);
    });
    // Paired with WNREST after the loop; leave the loop by break, not by return, or the two rows
    // are not restored.
    WNSAVE(1, 1, TXTSCR.COLUMNS, 2);
    int cur = 1;
    for (;;) {
        const int r = MENU("Paused: ", kInFit, 6, cur, false);
        // Only positive results choose an item here; the key codes -16 and -178 that PFMENU
        // accepts are passed over.
        if (r <= 0) continue;
        cur = r;
        bool leave = false;
        switch (r) {
            case 1:
                // With a single slot there is nothing to step to, so the picture and its zoom
                // stay.
                if (FITTAB.NTAB > 1) {
                    nextSlot();
                    SWITCH.NOTZOOMED = true;
                    REPPLT(false);
                    SIMPLT(LEVEL, false);
                }
                break;
            case 2:
                // The plot is drawn twice: with true inside hardCopyOf for the copy, then with
                // false to bring the screen picture back.
                CLRALL();
                hardCopyOf([&] {
                    REPPLT(true);
                    SIMPLT(LEVEL, true);
                });
                CLRALL();
                REPPLT(false);
                SIMPLT(LEVEL, false);
                break;
            case 3:
                OPTIONS41();
                REPPLT(false);
                SIMPLT(LEVEL, false);
                break;
            case 4:
                zoomOrWhole();
                REPPLT(false);
                SIMPLT(LEVEL, false);
                break;
            case 5:
                leave = true;
                break;
            case 6:
                // Any answer but yes keeps the menu running and leaves the fit status alone.
                if (GETYN("Are you sure you want to ABORT?")) {
                    FITSTA.FITSTA = 3;
                    leave = true;
                }
                break;
            default:
                break;
        }
        if (leave) break;
    }
    WNREST();
}

void PFMENU() {
    // Level 0 is passed to SIMPLT here, where REPMNU passes its LEVEL.
    auto redraw = [] {
        REPPLT(false);
        SIMPLT(0, false);
    };
    const ScreenPicture picture(redraw);
    for (;;) {
        MESSAGE(" ");
        // The bar starts on item 1 each time, unlike REPMNU, which returns to the last item
        // chosen.
        const int r = MENU("Post-fit", kPostFit, 5, 1, false);
        if (r == 1) {
            if (FITTAB.NTAB > 1) {
                SWITCH.NOTZOOMED = true;
                nextSlot();
                redraw();
            }
        } else if (r == 2 || r == -16) {
            CLRALL();
            hardCopyOf([] {
                REPPLT(true);
                SIMPLT(0, true);
            });
            CLRALL();
            redraw();
        } else if (r == 3) {
            OPTIONS41();
            redraw();
        } else if (r == 4 || r == -178) {
            zoomOrWhole();
            redraw();
        } else if (r == 5) {
            CLRALL();
            return;
        }
    }
}
