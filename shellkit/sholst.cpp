#include "shellkit/sholst.h"

#include <algorithm>
#include <string>

#include "blocks/partab.h"
#include "runtime/ftext.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/fipath.h"
#include "blocks/spclst.h"

int dirPartLength(std::string_view name) {
    FText<kSpNameLen> path;
    int4 lpath = 0;
    FIPATH(name, path, lpath);
    return lpath;
}

int labelLength(std::string_view name) {
    if (name.substr(0, 3) == "Th ") return 3;
    if (name.size() >= 6 && name.substr(0, 3) == "Sub" && name[5] == ':') {
        const auto digitOrBlank = [](char c) { return c == ' ' || (c >= '0' && c <= '9'); };
        if (digitOrBlank(name[3]) && digitOrBlank(name[4])) return 6;
    }
    return 0;
}

namespace {
// NAME as the list shows it: without the directory part of its file name
// (a fit's label kept in front) unless SHOWPATHS; CUT the characters left out.
std::string shownName(std::string_view name, int& cut) {
    cut = 0;
    if (SWITCH.SHOWPATHS) return std::string(name);
    const int label = labelLength(name);
    cut = dirPartLength(name.substr(std::size_t(label)));
    return std::string(name.substr(0, std::size_t(label))) + std::string(name.substr(std::size_t(label + cut)));
}

// N characters of NAME from position P + 1, blank-padded.
std::string namePart(std::string_view name, int p, int n) {
    std::string s;
    if (n <= 0) return s;
    if (p < static_cast<int>(name.size()))
        s = std::string(name.substr(static_cast<std::size_t>(p)));
    s.resize(static_cast<std::size_t>(n), ' ');
    return s;
}
}  // namespace

void SHOLST() {
    const int col = TXTSCR.LSTCOL;
    const int top = TXTSCR.LSTTOP;
    const int bot = TXTSCR.LSTBOT;
    const int cols = TXTSCR.COLUMNS;
    const int pag = std::max(TXTSCR.LSTPAG, 1);
    const int nspec = std::clamp(SPCLST.NSPEC, 0, kMaxSpec);
    const int icur = SPCLST.ICUR;
    const int page = (icur - 1) / pag;

    BRIGHT();
    ZTextWriteAt(col, top, page >= 1 ? "[MORE]" : "      ");
    ZTextWriteAt(col, bot, page < (nspec - 1) / pag ? "[MORE]" : "      ");
    NORMAL();

    for (int i = 1; i <= TXTSCR.LSTPAG; ++i) {
        const int k = page * pag + i;
        const int row = top + i;
        if (k > nspec || k < 1) {
            ZTextWriteAt(
                col, row,
                std::string(static_cast<std::size_t>(std::max(0, std::min(40, cols - col + 1))),
                            ' '));
            continue;
        }
        if (k == icur) {
            EMPHSZ();
            if (SPCLST.INTAB(k)) ZTextAttributes("U");
        } else if (SPCLST.INTAB(k)) {
            EMPHS2();
        } else {
            NORMAL();
        }
        int p = 0;
        const std::string name = shownName(SPCLST.SPNAME(k).view(), p);
        std::string line;
        if (SPCLST.PICK(k) || k == icur) {
            line = (SPCLST.PICK(k) ? ">" : "@") +
                   namePart(name, 0, std::min(40, cols + p - col - 1) - p);
        } else {
            line = " " + namePart(name, 0, std::min(40, cols + p - col + 1) - p);
        }
        // Blank to the right edge, so that a shorter marked line leaves nothing of an earlier one.
        line.resize(
            static_cast<std::size_t>(std::max<int>(static_cast<int>(line.size()), cols - col + 1)),
            ' ');
        ZTextWriteAt(col, row, line);
        // The underline above is outside the style bookkeeping: force the next style to be sent.
        if (k == icur && SPCLST.INTAB(k)) TXTSCR.ISTYLE = -1;
        NORMAL();
    }

    EMPHSZ();
    ZTextWriteAt(col, bot + 1, "CTRL");
    NORMAL();
    ZTextWrite("+");
    EMPHSZ();
    ZTextWrite("UP/DOWN");
    NORMAL();

    if (!SWITCH.HAVEPAR) PARTAB.PARIN = "";
    const std::string_view par = PARTAB.PARIN.view();
    const int p = SWITCH.SHOWPATHS ? 0 : dirPartLength(par);
    // The label's row blanked to the right edge first: a shorter name leaves
    // nothing of an earlier, longer one.
    NORMAL();
    ZTextWriteAt(col, top - 1, std::string(static_cast<std::size_t>(std::max(cols - col + 1, 0)), ' '));
    BRIGHT();
    ZTextAttributes("BU");
    TXTSCR.ISTYLE = -1;
    ZTextWriteAt(col, top - 1, namePart(par, p, std::min(40, cols + p - col + 1) - p));
    NORMAL();
}
