#include "spectra/getfil.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "runtime/farray.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zlibinit.h"
#include "screenlib/text/zmenu.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/zwin.h"
#include "shellkit/fipath.h"
#include "shellkit/geti.h"
#include "shellkit/message.h"
#include "blocks/shellblk.h"
#include "shellkit/sholst.h"

namespace {
constexpr int kNameLen = 40;     // file names of the dialogs
constexpr int kListMax = 128;    // names in the selection window
constexpr int kParamMax = 12;    // parameter files offered
constexpr int kColRows = 32;     // rows of one column of the window
constexpr int kColWidth = 25;    // columns of one column of the window
constexpr int kDirNameLen = 60;  // names in the directory browser
constexpr int kDirMax = 200;     // directories in the browser
constexpr int kPathLen = 255;    // a directory path

// True when the directory parts A and B (blank: the current directory)
// name one directory.
bool sameDirectory(const std::string& a, const std::string& b) {
    std::error_code ec;
    const std::filesystem::path pa(a.empty() ? std::string(".") : a);
    const std::filesystem::path pb(b.empty() ? std::string(".") : b);
    return std::filesystem::equivalent(pa, pb, ec) && !ec;
}

// TEXT on the message row with a bell, kept there until a key is pressed
// (the key is taken).
void untilKey(const std::string& text) {
    MESSAGE(text + "  (press a key)");
    ZTextBell(" ");
    ZKeyRead();
}

bool fileExists(std::string_view name) {
    std::error_code ec;
    const std::filesystem::path p{std::string(trimRight(name))};
    return std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec);
}
}  // namespace

bool isPattern(std::string_view name) {
    return trimRight(name).find_first_of("*?") != std::string_view::npos;
}

void GETFIL(std::string_view PROMPT, bool WRITE, FTextRef FNAME, int4& LENGTH) {
    FTextRef field(FNAME.data(), std::min(FNAME.len(), kNameLen));
    const std::string proposal(field.view());
    for (;;) {
        MESSAGE(PROMPT);
        int key = 0;
        GETS(ZTextCursorQuery(1) + 1, ZTextCursorQuery(2), field, kNameLen, key, false);
        LENGTH = field.lenTrim();
        if (key == 27 || LENGTH == 0) {
            LENGTH = 0;
            break;
        }
        // The name passes the gate of typed names: as typed (a leading "~"
        // expanded, in the field so that the name used is the name shown)
        // or refused, the proposal back in the field.
        const TypedName t = typedFileName(field.view(), field.len());
        if (!t.why.empty()) {
            field = proposal;
            untilKey("~Error~:  " + t.why);
            continue;
        }
        field = t.name;
        LENGTH = field.lenTrim();
        if (isPattern(field.view())) {
            if (!WRITE) break;
            FText<kNameLen> chosen;
            int4 n = 1;
            FILLST(trimRight(field.view()), ZTextArray(chosen.data(), kNameLen, 1), n, false);
            if (n == 0) continue;
            field = chosen.view();
            LENGTH = field.lenTrim();
        }
        const bool exists = fileExists(field.view());
        if (!WRITE) {
            if (!exists) {
                untilKey("~Error~:  No such file exists: " + std::string(trimRight(field.view())));
                continue;
            }
            break;
        }
        if (exists) {
            MESSAGE("Write over existing file? (~Y~/~N~) ");
            if (ZKeyYesNo(2))
                MESSAGE(" file updated ");
            else
                LENGTH = 0;
        }
        break;
    }
    MESSAGE(" ");
}

void FILLST(std::string_view PATTERN, ZTextArray NAMES, int4& N, bool PARAMS) {
    static Arr1<FText<kNameLen>, kListMax> list;  // scratch of one call (static for its size)
    static Arr1<FText<kNameLen>, kParamMax> params;  // scratch of one call (static for its size)
    static Arr1<bool, kListMax> chosen;  // scratch of one call (static for its size)
    ZOsDirFilter("FD");
    const char mark = SWITCH.SYSTEM ? '>' : char(16);
    const int want = std::clamp(N, 1, NAMES.size);
    MESSAGE(want < 2 ? "~ENTER~ to select the file."
                     : "~ENTER~ to select/deselect files, ~ESC~ when done.");
    for (int i = 1; i <= kListMax; ++i) chosen(i) = false;

    int np = 0;
    if (PARAMS) {
        np = kParamMax;
        ZOsDirList(trimRight(CFGPTH.DATADIR.view()), "*.spi", ZTextArray(params), np);
    }
    int nm = kListMax - np;
    ZOsDirList("", PATTERN, ZTextArray(list), nm);
    // The pattern's directory part and the data directory, each joined to
    // the names listed from it.  When both are one directory (the program
    // runs in the data directory), its files are listed once, under the
    // pattern's directory part.
    const std::string dir(PATTERN.substr(0, std::size_t(std::max(dirPartLength(PATTERN), 0))));
    std::string data(CFGPTH.DATADIR.sub(1, std::max(CFGPTH.LDATA, 0)));
    if (np > 0 && sameDirectory(dir, data)) {
        data = dir;
        int kept = 0;
        for (int i = 1; i <= np; ++i) {
            bool listed = false;
            for (int j = 1; j <= nm && !listed; ++j) listed = list(j) == params(i);
            if (!listed) params(++kept) = params(i);
        }
        np = kept;
    }
    for (int i = 1; i <= np; ++i) list(nm + i) = params(i);
    const int count = nm + np;
    if (count == 0) {
        ERRMSG("No matching files!");
        N = 0;
        return;
    }

    NORMAL();
    ZWinOptions("FP");
    ZWinOpenTitled(5, 5, kColWidth * ((count - 1) / kColRows) + kColWidth,
                   std::min(count, kColRows), PATTERN);
    ZWinClear();
    auto draw = [&](int i, bool cursor) {  // i counted from 0
        if (cursor)
            chosen(i + 1) ? INEMPH() : INVERT();
        else
            chosen(i + 1) ? EMPHSZ() : NORMAL();
        std::string t(1, chosen(i + 1) ? mark : ' ');
        t += list(i + 1).sub(1, 20);
        ZWinWriteAt(kColWidth * (i / kColRows) + 1, i % kColRows + 1, t);
    };
    for (int i = 0; i < count; ++i) draw(i, false);
    int cur = 0, nchosen = 0;
    for (;;) {
        draw(cur, true);
        NORMAL();
        int key = 0;
        ZKeyRead(key);
        int next = cur;
        if (key == 13) {
            chosen(cur + 1) = !chosen(cur + 1);
            nchosen += chosen(cur + 1) ? 1 : -1;
            draw(cur, true);
            if (nchosen >= want) break;
            continue;
        }
        if (key == 27) break;
        if (key == 129 && cur < count - 1) next = cur + 1;
        if (key == 128 && cur > 0) next = cur - 1;
        if (key == 130 && cur + kColRows < count) next = cur + kColRows;
        if (key == 131 && cur >= kColRows) next = cur - kColRows;
        if (next != cur) {
            draw(cur, false);
            cur = next;
        }
    }
    NORMAL();

    int n = 0;
    for (int i = 1; i <= count && n < want; ++i) {
        if (!chosen(i)) continue;
        const std::string full = (i <= nm ? dir : data) + list(i).trimmed();
        if (int(full.size()) > NAMES.elem_len) {
            ERRMSG("~Error~:  Name too long: " + full);
            continue;
        }
        NAMES(++n) = full;
    }
    N = n;
    ZWinClose(1);
}

void CHGDIR() {
    static FText<kPathLen> name;  // scratch of one call (static for its size)
    static Arr1<FText<kDirNameLen>, kDirMax> dirs;  // scratch of one call (static for its size)
    name = "*";
    MESSAGE("New Directory: ");
    int key = 0;
    GETS(ZTextCursorQuery(1), ZTextCursorQuery(2), name, kDirNameLen, key, false);
    MESSAGE(" ");
    if (key == 27) return;
    if (name.lenTrim() > 0 && !(name(1) == '*' && name.lenTrim() < 2)) {
        const TypedName t = typedFileName(name.view(), name.len());
        if (!t.why.empty()) {
            ERRMSG("~Error~:  " + t.why);
            return;
        }
        name = t.name;
    }
    if (name(1) == '*' && name.lenTrim() < 2) {
        ZOsDirFilter("D");
        for (;;) {
            ZOsDirCurrent(name);
            int count = kDirMax;
            ZOsDirList("", "", ZTextArray(dirs), count);
            bool up = false;
            for (int i = 1; i <= count; ++i) up = up || dirs(i) == "..";
            if (!up) {
                for (int i = std::min(count + 1, kDirMax); i >= 2; --i) dirs(i) = dirs(i - 1);
                dirs(1) = "..";
                count = std::min(count + 1, kDirMax);
            }
            for (int i = 1; i <= count; ++i) {
                if (dirs(i) == ".") {
                    for (int j = i; j < count; ++j) dirs(j) = dirs(j + 1);
                    --count;
                    break;
                }
            }
            if (count == 0) {
                MESSAGE("No directories found?");
                break;
            }
            const int item = ZMenuSelect(ZTextList(&dirs(1)), count, 0, 0, name.trimmed(),
                                         std::min(count, 18), 1, 1);
            if (ZLibQuery(55) != 21 || item < 1) break;
            ZOsDirChange(dirs(item).trimmed());
        }
        ZOsDirFilter("Files");
    } else {
        ZOsDirChange(expandHome(name.view()));
    }
    ZOsDirCurrent(name);
    MESSAGE("Now in: " + name.trimmed());
    ZOsDelay(10);
    MESSAGE(" ");
}
