#include "fitting/edtpar.h"

#include <algorithm>

#include "fitting/edtbla.h"
#include "fitting/edtgl2.h"
#include "fitting/edtloc.h"
#include "fitting/edtpage.h"
#include "blocks/partab.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/zwin.h"
#include "shellkit/fipath.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"

namespace {

// Sites that have a page: NSUB within 0..14.
int siteCount() { return std::clamp(static_cast<int>(PARTAB.NSUB()), 0, kMaxSites); }

// Site J as an empty site: three integer slots, no parameters, no area
// fraction, every code 0.
void emptySite(int j) {
    auto& p = PARTAB;
    for (int s = 1; s <= kMaxLocInt; ++s) {
        p.LOCINT(s, j) = 0;
        p.LOCINM(s, j) = "";
    }
    p.LOCINT(kLiCount, j) = 3;
    for (int k = 1; k <= kMaxLocPar; ++k) p.LOCPAR.KON(k, j) = 0;
    p.AFRPAR.KON(1, j) = 0;
    p.AFRPAR.SCALE(1, j) = 1.0f;
}

// A file name of the page edited at column IX, row IY: it passes the gate of
// typed names (as typed, a leading "~" expanded) or is refused with a
// message and NAME keeps what it held.
void fileNameField(int ix, int iy, FText<kParFileLen>& name, int& key) {
    const FText<kParFileLen> before = name;
    GETS(ix, iy, name, kParFileLen, key, true);
    const TypedName t = typedFileName(name.view(), kParFileLen);
    if (t.why.empty())
        name = t.name;
    else
        name = before;
    // The name kept stands in the field while a refusal is said.
    ZTextFieldClear(ix, iy, kParFileLen);
    ZTextWriteAt(ix, iy, name.view());
    if (!t.why.empty()) ERRMSG("~Error~:  " + t.why);
}

}  // namespace

void EDTPAR() {
    ZWinOptions("Popup");
    ZWinOpen(5, 4, 61, std::min(static_cast<int>(TXTSCR.ROWS), 30));
    int pages = siteCount() + 3;
    int page = 1;
    for (;;) {
        int step = 0;
        if (page == 1) {
            step = EDTFIT();
        } else if (page == 2) {
            step = EDTBLA();
        } else if (page == 3) {
            const int n = siteCount();
            step = EDTGL2(1);
            const int m = siteCount();
            for (int j = n + 1; j <= m; ++j) {
                if (n >= 1) {
                    CPYLOC(n, j, true);
                } else {
                    emptySite(j);
                }
            }
            pages = m + 3;
        } else {
            step = EDTLOC(page - 3);
        }
        if (step == 0) break;
        page += step;
        if (page < 1) page = pages;
        if (page > pages) page = 1;
    }
    ZWinClose(1);
}

int EDTFIT() {
    using namespace edtpage;
    auto& fc = FITCTL;
    auto& p = PARTAB;
    const int n = std::clamp(static_cast<int>(fc(kFcCount)), 2, kMaxFitCtl);
    frame("Page 1            FIT CONTROL PARAMETERS            ");
    header(5, {"Name      ", "   Value  "});
    for (int s = 3; s <= n; ++s) {
        ZTextWriteIntAt(kColNum, s + 3, s - 2, 4);
        ZTextWriteAt(kColParen, s + 3, ")");
        ZTextWriteAt(kColName, s + 3, fc.FITCTN(s).view());
        ZTextWriteIntAt(kColInt, s + 3, fc(s), 5);
    }
    ZTextWriteAt(7, n + 5, "    Input File :");
    ZTextWriteAt(25, n + 5, p.PARIN.view());
    ZTextWriteAt(7, n + 6, "    Output File:");
    ZTextWriteAt(25, n + 6, p.PAROUT.view());
    for (int t = 1; t <= kTitleLines; ++t) ZTextWriteAt(7, n + 7 + t, p.PARTTL(t).view());

    int f = 1;
    for (;;) {
        f = std::clamp(f, 3, n + 4);
        int key = 0;
        if (f <= n) {
            GETI(kColInt, f + 3, fc.CTL(f), key, true);
        } else if (f == n + 1) {
            fileNameField(25, n + 5, p.PARIN, key);
        } else if (f == n + 2) {
            fileNameField(25, n + 6, p.PAROUT, key);
        } else {
            const int t = f - n - 2;
            GETS(7, n + 7 + t, p.PARTTL(t), kTitleLen, key, true);
        }
        int step = 0;
        if (leaveKey(key, step)) return step;
        if (key == kUp) --f;
        if (key == kDown) ++f;
    }
}
