#include "screenlib/text/zliberrorreport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "screenlib/text/zkey.h"
#include "screenlib/text/zstate.h"
#include "screenlib/text/zstr.h"
#include "screenlib/text/ztext.h"
#include "screenlib/text/ztextattr.h"
#include "screenlib/text/ztextdriver.h"
#include "screenlib/text/zwin.h"

namespace {

// Messages of the library errors, numbered from 1.
constexpr const char* kErrText[kZErrCount] = {
    "Error opening file or device",
    "Error reading/writing file or device",
    "Error closing file or device",
    "Number too large in string to numeric conversion",
    "Graphics not supported on requested printer",
    "Screen mode not supported for load/save operation",
    "Max number of windows exceeded",
    "Window buffer space exceeded",
    "Invalid window co-ordinates",
    "No substring found",
    "More than one decimal point in number",
    "Invalid character detected",
    "Operating system command error in an OS routine",
    "Invalid text co-ordinates for clear operation",
    "Centred string truncated (exceeds screen or window width)",
    "X or Y graphics unit range is invalid",
    "Window destination partly or wholly off-screen",
    "Numeric to string conversion error",
    "All options start with - in a menu",
    "Circle/ellipse radius <=0, height ratio<=0 or arc angle=0",
    "The length of the axis-parallel side of a parallelogram is =<0",
    "Width/height=0 for a rectangle/triangle/parallelogram",
    "No program name specified to ZOsExecute",
    "Too many data values specified for a stacked plot",
    "Too many bytes in char/symbol set during conversion from ASCII",
    "Cannot find suitable screen mode to load screen image file",
    "Incompatible or unsupported image file format when loading",
    "Borders cross in ZGrPolygonSimple - unable to fill polygon",
    "Blank field entered in a numeric input routine",
    "All fields protected on a form",
    "Field types do not match in Forms Manager",
    "Field value is undefined in Forms Manager",
    "Internal character data storage area full in Forms Manager",
    "Requested page size too large for raster image buffer",
    "Cannot load old format (pre v1.43) PC screen image file",
    "Attempt to store an out of range form field value",
    "Non-fatal error in ZSCREEN Form Definition File",
    "Not an ZSCREEN Form Definition file",
    "Failed to select requested graphics colour",
    "Number of files matched by ZOsDirInfo/List exceeds array size",
    "Unknown/unsupported screen mode requested in ZScreenModeN",
    "Unknown colour name/number specified to ZGrColour/ZGrColourN",
    "Contour heights must increase monotonically",
    "Invalid X and/or Y range in ZGrArea/ZGrViewport/ZGrReplayArea",
    "Null menu in IdGrHardcopyDriver or IdScreenMode",
    "No graphics hardcopy driver currently selected",
    "Graph type undefined in IdPgStyles",
    "Invalid dataset number in IdPgStyles",
    "Fill too complex in ZGrPolygonComplex",
    "Form contains no [window] specification in ZFormOpenWindow",
    "A search box contains too many points in ZPgXYZToGrid",
    "Invalid number of buttons specified to IdMessage",
    "Cannot find substitute software font in ZGrCharOut",
    "Mismatched driver/device in hardcopy options file",
    "Source and target file names same in copy command",
    "Edit buffer too small for file in ZWinEditFile",
    "Insuficient checkboxes to form radio button group",
    "Min value greater than max value in ZPgHighLow",
    "Too many grid columns specified in parameter 1 of ZGridDefine",
    "Invalid column type specified in parameter 4 of ZGridDefine",
    "No window open to display grid control in",
    "ZGridEdit start position is outside of grid range",
    "Windows printer not available",
    "Bit image transfer failed in ZGrPrintImage",
    "Return buffer too small in ZOsVariable",
    "Invalid character code in ZGrCharSpace",
};

// The debug log, kept from one call to the next: the file once created, and
// whether none could be created (lines are then lost).  ZLibDebugLogClose
// gives the start values.
struct DebugLog {
    std::FILE* file = nullptr;
    bool failed = false;
};
DebugLog gZDebugLog;

std::string_view message(int n) { return n >= 1 && n <= kZErrCount ? kErrText[n - 1] : ""; }

// Opens the debug log NAME in the current folder for writing from its start.
// The name is the program's own, so it is never opened through a symbolic
// link, and only a regular file of one name that the user owns is emptied (a
// FIFO there would hold the program, a second name or another user's file in
// a shared folder would empty someone else's file): null otherwise, with
// nothing changed.
std::FILE* openDebugLog(const char* name) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_uid != ::geteuid() || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}

constexpr int kKeySpace = 32, kKeyEnter = 13, kKeyEsc = 27, kKeyAltO = 591, kLeftPress = 251;

// DETAIL cut into lines of at most WIDTH characters, at blanks or after a
// "/" where it can be; at most MAXLINES lines (the last one ends in "...").
std::vector<std::string> wrapDetail(const std::string& detail, int width, int maxlines) {
    std::vector<std::string> out;
    std::string rest = detail;
    while (!rest.empty() && int(out.size()) < maxlines) {
        if (int(rest.size()) <= width) {
            out.push_back(rest);
            rest.clear();
            break;
        }
        std::size_t cut = rest.find_last_of(" /", std::size_t(width - 1));
        if (cut == std::string::npos || cut < std::size_t(width / 2)) cut = std::size_t(width - 1);
        // A blank where the line breaks is dropped, a "/" stays on the line.
        out.push_back(rest.substr(0, rest[cut] == ' ' ? cut : cut + 1));
        rest.erase(0, cut + 1);
    }
    if (!rest.empty() && !out.empty()) {
        std::string& last = out.back();
        if (int(last.size()) > width - 3) last.resize(std::size_t(std::max(width - 3, 0)));
        last += "...";
    }
    return out;
}

// Mode 4: a pop-up the user acknowledges with Space, Enter, O, Alt+O, Esc or
// a left click on its "[OK]" row.  Esc only closes it: the program may hold
// work that is not saved.  What the error concerns (a file's name) stands
// under the message.
void popUp(const std::string& line, const std::string& detail) {
    int len = int(line.size());
    int saved_colour = gZAttr.colour_word;
    ZTextColourNames("BLA", "BW");
    ZWinOptions("FCP");
    int saved_style = gZFrame.style;
    gZFrame.style = 2;
    ZTextDriverCall(19);
    int width = len - 11 < 17 ? 17 : len - 11;
    const int most = std::max(17, gZGeo.cols - 4);
    std::vector<std::string> extra;
    if (!detail.empty()) {
        width = std::min(std::max(width, int(detail.size())), most);
        extra = wrapDetail(detail, width, 3);
    }
    const int n = int(extra.size());
    int before = gZWin.count;
    ZWinOpenTitled(0, 0, width, 6 + n, "Library Error");
    if (gZWin.count == before) {  // no room for the window: recorded only
        gZFrame.style = saved_style;
        ZTextDriverCall(19);
        ZTextColourSet(saved_colour % 16, saved_colour / 16);
        return;
    }
    const ZWindowEntry& w = gZWin.w(gZWin.count);
    ZWinLineCentred(2, std::string_view(line).substr(0, 10));
    ZWinLineCentred(3, len > 11 ? std::string_view(line).substr(11) : std::string_view());
    for (int k = 0; k < n; ++k) ZWinLineCentred(4 + k, extra[std::size_t(k)]);
    ZWinLineCentred(5 + n, "[OK]");
    // Over graphics the frame is a line on the box's outermost pixels, which
    // a dark screen around it swallows: a second line a little inside the
    // box keeps the frame in sight whatever lies around it.
    if (!gZGeo.frame_chars && gHostHandles.cell_w > 0 && gHostHandles.cell_h > 0) {
        const int cw = gHostHandles.cell_w, ch = gHostHandles.cell_h;
        const int H = gZGeo.px_h > 0 ? gZGeo.px_h : hostInstance().framebuffer().height;
        const int dx = std::max(2, cw / 4), dy = 2;
        const int l = (w.left - 2) * cw + dx, r = (w.right + 1) * cw - 1 - dx;
        const int t = H - (w.top - 2) * ch - 1 - dy, b = H - (w.bottom + 1) * ch + dy;
        ZTextFrameLine(l, t, r, t);
        ZTextFrameLine(r, t, r, b);
        ZTextFrameLine(r, b, l, b);
        ZTextFrameLine(l, b, l, t);
    }
    ZKeyFlush();
    for (;;) {
        int key = 0;
        bool locator4 = gZIn.locator_mode == 4;
        if (locator4) gZIn.locator_mode = 3;
        ZKeyRead(key);
        if (locator4) gZIn.locator_mode = 4;
        if (key == kKeySpace || key == kKeyEnter || key == 'O' || key == 'o' || key == kKeyAltO)
            break;
        if (key == kLeftPress && gZIn.pos_row == w.top + 4 + n && gZIn.pos_col >= w.left &&
            gZIn.pos_col <= w.right)
            break;
        if (key == kKeyEsc) break;
    }
    ZWinClose(1);
    gZFrame.style = saved_style;
    ZTextDriverCall(19);
    ZTextColourSet(saved_colour % 16, saved_colour / 16);
}

}  // namespace

std::string ZLibErrorLine(int n) {
    FText<73> line;
    line.setSub(1, 6, "Error=");
    FText<4> num;
    ZStrFromInt(n, num, "(I4)");
    line.setSub(7, 10, num.view());
    line.setSub(11, 11, ":");
    line.setSub(12, 73, message(n));
    return line.trimmed();
}

namespace {
bool windowUp() { return haveHost() && gHostWin.window_state == 2 && gZGeo.rows > 0; }
}  // namespace

void ZLibErrorReport(int number) {
    gZError.last = number;
    // The detail belongs to this error alone, shown or not.
    std::string detail = std::move(gZError.detail);
    gZError.detail.clear();
    int mode = gZError.mode;
    if (mode == 0) return;
    if ((mode == 3 || mode == 4) && !windowUp()) {
        ZErrorState& e = gZError;
        if (e.pending_count < ZErrorState::kZErrPending) {
            e.pending_detail[e.pending_count] = std::move(detail);
            e.pending[e.pending_count++] = number;
        }
        return;
    }
    // Errors raised while the report is made are recorded, never shown.
    gZError.mode = 0;
    std::string line = ZLibErrorLine(number);
    switch (mode) {
        case 1:
            std::printf(" %s\n", line.c_str());
            if (!detail.empty()) std::printf(" %s\n", detail.c_str());
            std::fflush(stdout);
            break;
        case 2:
            ZLibDebugLogWrite(line);
            if (!detail.empty()) ZLibDebugLogWrite(detail);
            break;
        case 3:
            ZTextBell("");
            ZTextLineClear(gZGeo.rows);
            if (!line.empty())
                ZTextLineCentred(gZGeo.rows, detail.empty() ? line : line + ": " + detail);
            break;
        case 4:
            popUp(line, detail);
            break;
        default:
            break;
    }
    gZError.mode = mode;
    gZError.last = number;
}

void ZLibErrorShowPending() {
    ZErrorState& e = gZError;
    if (e.pending_count == 0 || !windowUp()) return;
    const int n = e.pending_count;
    int numbers[ZErrorState::kZErrPending];
    std::string details[ZErrorState::kZErrPending];
    for (int k = 0; k < n; ++k) {
        numbers[k] = e.pending[k];
        details[k] = e.pending_detail[k];
    }
    e.pending_count = 0;
    const int last = e.last;
    for (int k = 0; k < n; ++k) {
        e.detail = details[k];
        ZLibErrorReport(numbers[k]);
    }
    e.last = last;
}

void ZLibErrorMode(int mode) {
    if (mode >= 0 && mode <= 4) gZError.mode = mode;
}

int ZLibErrorQuery(int index) {
    int v;
    if (index == 1) {
        v = gZError.last;
        gZError.last = 0;
    } else if (index == 2) {
        v = gZError.second;
        gZError.second = 0;
    } else {
        v = gZError.system;
        gZError.system = 0;
    }
    return v;
}

void ZLibErrorText(FTextRef text, int n) { text = message(n); }

void ZLibAbnormalExit(std::string_view text, int code) {
    if (ZStrLength(text) == 0) {
        if (haveHost()) hostInstance().exitProcess(code);
        std::exit(code);
    }
    FText<kZWorkText> work("Abnormal exit (code     ) :");
    FTextRef num(work.data() + 20, 4);
    ZStrFromInt(code, num, "(I4)");
    FTextRef mid(work.data() + 20, 7);
    ZStrJustify(mid, "L");
    int n = ZStrLength(work);
    std::string shown(work.view().substr(0, std::size_t(n)));
    shown += ' ';
    shown += text.substr(0, std::size_t(ZStrLength(text)));
    if (int(shown.size()) > kZWorkText) shown.resize(kZWorkText);
    std::string caption =
        gZGeo.kind == 1 ? gZConfig.title_text.trimmed() : gZConfig.title_graphics.trimmed();
    if (caption.empty()) caption.push_back(' ');
    if (haveHost()) {
        Host& h = hostInstance();
        h.messageBox(caption, shown);
        h.exitProcess(code);
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), shown.c_str());
    std::exit(code);
}

void ZLibDebugLogWrite(std::string_view text) {
    if (!gZDebugLog.file) {
        if (gZDebugLog.failed) return;
        for (const char* name : {"debug", "debug.txt", "debug.dat"}) {
            gZDebugLog.file = openDebugLog(name);
            if (gZDebugLog.file) break;
        }
        if (!gZDebugLog.file) {
            gZDebugLog.failed = true;
            return;
        }
    }
    if (text.size() > 511) text = text.substr(0, 511);
    text = text.substr(0, std::size_t(ZStrLength(text)));
    std::fwrite(text.data(), 1, text.size(), gZDebugLog.file);
    std::fputc('\n', gZDebugLog.file);
    std::fflush(gZDebugLog.file);
}

void ZLibDebugLogClose() {
    if (gZDebugLog.file) std::fclose(gZDebugLog.file);
    gZDebugLog = DebugLog{};
}
